/*
 * Fills a region with a brush's colour: start() puts the renderer on its surface, and each redraw
 * paints the whole region.
 */
#include "gui/cocoa/cocoa_fill_renderer.h"

#include "gui/cocoa/drawing.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

namespace velmora::gui::cocoa {

void cocoa_fill_renderer::start(double t) {
    start_transition(t);
    lib::logger* log = lib::logger::get_logger();
    // The exchange lets one start through, so a repeated one runs the transition above but reports
    // nothing.
    if (m_activated.exchange(true))
        return log->trace("cocoa_fill_renderer.start(%p): already started", static_cast<void*>(this));
    if (!m_dest) return log->trace("cocoa_fill_renderer.start(%p): no surface", static_cast<void*>(this));
    show_on_surface();
    m_context->started(m_cookie, 0);
    // Reporting the stop does not take the colour off the surface.
    m_context->stopped(m_cookie, 0);
}

void cocoa_fill_renderer::redraw_body(const lib::rect&, common::gui_window*) {
    const char* color = m_node->get_attribute("color");
    if (!color) return lib::logger::get_logger()->trace("<brush> element without color attribute");
    canvas_for(*m_dest).fill(window_rect(*m_dest), to_toolkit_color(lib::to_color(color), media_opacity(*m_dest)));
}

}  // namespace velmora::gui::cocoa
