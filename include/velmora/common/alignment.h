#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/geometry.h"

namespace velmora::common {

/// Where media lies in its region: the image's fix point lands on the surface's. Any thread.
class VELMORA_API alignment {
public:
    virtual ~alignment() = default;

    virtual lib::point get_image_fixpoint(lib::size image_size) const = 0;
    virtual lib::point get_surface_fixpoint(lib::size surface_size) const = 0;
};

}  // namespace velmora::common
