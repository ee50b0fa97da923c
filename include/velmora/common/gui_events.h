#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/geometry.h"

namespace velmora::common {

class gui_window;

/// The values of `what` in `gui_events::user_event`.
enum user_event_kind : int { user_event_click, user_event_mouse_over };

/// Something that draws into a window or takes its input: a top-level surface, in the window's coordinates, or a
/// renderer, in those of its surface. `surface` says which threads call a renderer.
class VELMORA_API gui_events {
public:
    virtual ~gui_events() = default;

    virtual void redraw(const lib::rect& dirty, gui_window* window) = 0;
    /// Returns whether the event was handled. A handled click goes to nothing further below.
    virtual bool user_event(const lib::point& where, int what = user_event_click) = 0;
    /// A transition has finished over `area`.
    virtual void transition_freeze_end(lib::rect area) = 0;
};

}  // namespace velmora::common
