/*
 * Sets up a GUI player that is its own window factory, so that it sees each window being opened
 * and can keep its handler, size and pointer. Simulated clicks and pointer moves go straight to
 * that handler, while a redraw is requested from the window.
 */
#include "support/headless_player.h"

#include "velmora/common/playable.h"
#include "velmora/lib/parser_factory.h"
#include "velmora/net/file_datasource.h"

namespace velmora::test {

headless_player::headless_player() {
    init_factories();
    set_playable_factory(common::get_global_playable_factory());  // of its own, as a host has: a test adds to it
    set_window_factory(this);
    set_datasource_factory(new net::datasource_factory);
    // Adds to the factory set on the line before, so these two keep this order.
    get_datasource_factory()->add_raw_factory(net::create_posix_datasource_factory());
    set_parser_factory(lib::global_parser_factory::get_parser_factory());
}

headless_player::~headless_player() {
    // Closes the player while this object's members and overrides still exist, before the base
    // class is destroyed.
    close_player();
    set_datasource_factory(nullptr);
}

void headless_player::click(lib::point where) {
    if (m_handler) m_handler->user_event(where, common::user_event_click);
}

void headless_player::move_pointer(lib::point where) {
    if (m_handler) m_handler->user_event(where, common::user_event_mouse_over);
}

void headless_player::redraw() {
    if (m_window) m_window->need_redraw(lib::rect(m_window_size));
}

common::gui_window* headless_player::new_window(const std::string& name, lib::size bounds,
                                                common::gui_events* handler) {
    m_handler = handler;
    m_window_size = bounds;
    return m_window = none_window_factory::new_window(name, bounds, handler);
}

}  // namespace velmora::test
