/*
 * Paints a region's background in two layers, first the colour and then the picture kept from an
 * earlier item. keep_as_background() copies that picture from what the view shows, and redraw()
 * puts it back.
 */
#include "gui/cocoa/cocoa_background_renderer.h"

#include "gui/cocoa/drawing.h"
#include "velmora/common/region_info.h"
#include "velmora/gui/cocoa/velmora_view.h"

namespace velmora::gui::cocoa {

void cocoa_background_renderer::redraw(const lib::rect&, common::gui_window*) {
    const toolkit::canvas target = canvas_for(*m_dst);
    const lib::rect area = window_rect(*m_dst);
    if (const double opacity = m_src ? m_src->get_bgopacity() : 0; opacity > 0)
        target.fill(area, to_toolkit_color(m_src->get_bgcolor(), opacity));
    target.draw(m_kept, area, m_kept.bounds());
}

void cocoa_background_renderer::keep_as_background() {
    VelmoraView* view = view_of(m_dst->get_gui_window());
    if (!view) return;
    const lib::rect area = window_rect(*m_dst);
    // A picture of another size cannot be updated in part, so the whole area is fetched anew.
    if (m_kept.size() != area.size()) {
        m_kept = view->getOnScreenImageForRect(area);
        return;
    }
    // Outside what this pass draws, the view also shows what lies above the region.
    const toolkit::canvas shown = view->focus();
    // The clip moves from window to picture coordinates: for a region at (40, 30), a clip starting
    // at (50, 60) starts at (10, 30) in the picture.
    toolkit::canvas(m_kept, shown.clip().translated(-area.left_top())).draw(shown.target(), m_kept.bounds(), area);
}

void cocoa_background_renderer::highlight(common::gui_window*) {
    canvas_for(*m_dst).frame(window_rect(*m_dst), {.red = 1});
}

}  // namespace velmora::gui::cocoa
