#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/geometry.h"

namespace velmora::common {

class gui_events;

/// A toolkit's window, which shows one top-level surface and is owned by it.
///
/// Its operations are called on any thread, with no surface's lock held, and must not wait for another thread. It may
/// call its handler from any thread, also from within them. Once its destructor has returned, no call of the handler
/// is under way and none follows.
class VELMORA_API gui_window {
public:
    virtual ~gui_window() = default;

    /// Asks for a redraw of `r`, in the window's coordinates.
    virtual void need_redraw(const lib::rect& r) = 0;
    /// Carries out the pending redraws at once.
    virtual void redraw_now() = 0;
    /// Starts or stops delivering pointer moves.
    virtual void need_events(bool want) = 0;

protected:
    explicit gui_window(gui_events* handler) : m_handler(handler) {}

    gui_events* m_handler;  ///< The top-level surface.
};

}  // namespace velmora::common
