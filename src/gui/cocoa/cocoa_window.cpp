/*
 * Links the player's window to a VelmoraView: requests for drawing and events go from the player
 * to the view, while drawing and user events go from the view to the handler.
 */
#include "velmora/gui/cocoa/cocoa_window.h"

#include "velmora/common/gui_events.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/logger.h"

namespace velmora::gui::cocoa {

// The cast from `void*` is unchecked, so `view` has to have been a `VelmoraView*` when it was
// passed in.
cocoa_window::cocoa_window(const std::string&, lib::size, void* view, common::gui_events* handler)
    : gui_window(handler), m_view(static_cast<VelmoraView*>(view)) {}

cocoa_window::~cocoa_window() {
    // Unbinding waits for a redraw or event in progress, so the view does not call a window that
    // is gone.
    if (m_view) m_view->velmoraWindowClosed();
}

void cocoa_window::need_redraw(const lib::rect& r) {
    if (!m_view) return lib::logger::get_logger()->fatal("cocoa_window::need_redraw: no m_view");
    m_view->performOnMainThread(
        [view = m_view, area = VelmoraView::NSRectForVelmoraRect(r)] { view->asyncRedrawForVelmoraRect(area); });
}

void cocoa_window::redraw_now() {
    if (m_view) m_view->requestDisplay();
}

void cocoa_window::need_events(bool) {
    if (m_view) m_view->performOnMainThread([view = m_view] { view->pseudoMouseMove(); });
}

void cocoa_window::redraw(const lib::rect& r) {
    m_handler->redraw(r, this);
}

bool cocoa_window::user_event(const lib::point& where, int what) {
    return m_handler->user_event(where, what);
}

}  // namespace velmora::gui::cocoa
