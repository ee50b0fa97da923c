#include "velmora/gui/none_window.h"

#include "velmora/lib/logger.h"

namespace velmora::gui::none {

void none_window::need_redraw(const lib::rect& r) {
    if (m_handler) m_handler->redraw(r, this);
}

void none_background_renderer::redraw(const lib::rect&, common::gui_window*) {
    lib::logger::get_logger()->trace("none_background_renderer.redraw(%p) from %p to %p", static_cast<void*>(this),
                                     static_cast<const void*>(m_src), static_cast<void*>(m_dst));
}

void none_background_renderer::keep_as_background() {
    lib::logger::get_logger()->trace("none_background_renderer.keep_as_background(%p)", static_cast<void*>(this));
}

void none_background_renderer::highlight(common::gui_window*) {
    lib::logger::get_logger()->trace("none_background_renderer.highlight(%p) from %p to %p", static_cast<void*>(this),
                                     static_cast<const void*>(m_src), static_cast<void*>(m_dst));
}

common::gui_window* none_window_factory::new_window(const std::string& name, lib::size bounds,
                                                    common::gui_events* handler) {
    return new none_window(name, bounds, handler);
}

common::bgrenderer* none_window_factory::new_background_renderer(const common::region_info* src) {
    return new none_background_renderer(src);
}

common::window_factory* create_none_window_factory() {
    return new none_window_factory;
}

}  // namespace velmora::gui::none
