#pragma once

#include "velmora/common/animation_notification.h"
#include "velmora/lib/api.h"

namespace velmora::common {

class bgrenderer;
class gui_events;
class region_info;
class surface;

/// A node of a window's tree of surfaces, as the layout manager sees it.
class VELMORA_API surface_template : public animation_notification {
public:
    /// A new child, which this surface owns. The child owns `bgrend`, which may be null; `info` must outlive it.
    virtual surface_template* new_subsurface(const region_info* info, bgrenderer* bgrend) = 0;
    /// The interface for renderers.
    virtual surface* activate() = 0;
    /// Says which renderer draws the region's background image, which must not cover a picture that is kept there.
    virtual void set_background_image(const gui_events* /*renderer*/) {}
    /// Until `release_place`, a renderer that is shown here takes the place among the others that it would have taken
    /// if it had been shown now: one whose media come late stacks in the order in which its element began.
    virtual void hold_place() {}
    virtual void release_place() {}
};

}  // namespace velmora::common
