#pragma once

#include "velmora/lib/api.h"

namespace velmora::common {

/// Hears that an animation has changed a region.
class VELMORA_API animation_notification {
public:
    virtual ~animation_notification() = default;

    /// Asks for a redraw, which a synchronous window carries out within this call.
    virtual void animated() = 0;
};

}  // namespace velmora::common
