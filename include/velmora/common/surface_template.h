#pragma once

#include "velmora/common/animation_notification.h"

namespace velmora::common {

class bgrenderer;
class region_info;
class surface;

/// A node of a window's tree of surfaces, as the layout manager sees it.
class surface_template : public animation_notification {
public:
    /// A new child, which this surface owns. The child owns `bgrend`, which may be null; `info` must outlive it.
    virtual surface_template* new_subsurface(const region_info* info, bgrenderer* bgrend) = 0;
    /// The interface for renderers.
    virtual surface* activate() = 0;
};

}  // namespace velmora::common
