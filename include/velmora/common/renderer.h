#pragma once

#include "velmora/common/gui_events.h"
#include "velmora/lib/api.h"

namespace velmora::lib {
class transition_info;
}

namespace velmora::common {

class alignment;
class surface;

/// The side of a playable that draws on a surface. What it is given stays the player's, and is valid until the
/// playable is stopped.
class VELMORA_API renderer : public gui_events {
public:
    virtual void set_surface(surface* destination) = 0;
    /// Null leaves the placement to the region's fit.
    virtual void set_alignment(const alignment* align) = 0;
    /// The transition with which the media comes on screen. Comes before the playable's `start`.
    virtual void set_intransition(const lib::transition_info* info) = 0;
    virtual void start_outtransition(const lib::transition_info* info) = 0;
    virtual surface* get_surface() = 0;
};

}  // namespace velmora::common
