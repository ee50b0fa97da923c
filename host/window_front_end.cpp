/*
 * Shows a presentation in a toolkit window, on the display or off it. Pointer actions enter as
 * events of the window, while keys and the view's mouse actions come back through the delegate
 * methods and go on to the player. `serve` runs the main loop, and `wake` ends its wait from
 * another thread.
 */
#include "window_front_end.h"

#include "toolkit/main_loop.h"
#include "velmora/gui/cocoa/cocoa_factories.h"
#include "velmora/lib/logger.h"

namespace velmora::host {

using gui::cocoa::VelmoraView;

// The window factory gets the address of `m_view`, which exists by then because it is declared
// earlier.
window_front_end::window_front_end(common::gui_player& player, bool on_display)
    : m_player(player), m_window_factory(gui::cocoa::create_cocoa_window_factory(&m_view)) {
    m_window.set_content_view(&m_view);
    m_window.set_delegate(this);
    if (on_display && !m_window.open_on_display("Velmora"))
        lib::logger::get_logger()->warn("There is no display: playing off-screen");
}

/// The player has left views for the main thread to remove, and one of them may still be loading a page.
window_front_end::~window_front_end() {
    // One turn without waiting lets the removals that are due run while the window and the view
    // still exist, as members are destroyed after this body.
    toolkit::main_loop::run_once(0);
}

void window_front_end::add_renderers(common::global_playable_factory& registry) {
    registry.add_factory(gui::cocoa::create_cocoa_renderer_factory(&m_player));
}

void window_front_end::serve(std::chrono::milliseconds limit) {
    toolkit::main_loop::run_once(lib::saturate<int>(limit.count()));
}

void window_front_end::wake() {
    // The task is empty because its arrival alone is enough to end the loop's wait.
    toolkit::main_loop::post([] {});
}

void window_front_end::key_down(char32_t character) {
    // Tab and return move and activate the focus instead of reaching the document as characters. A
    // key from `--at` goes straight to `on_char` and does not pass through here.
    if (character == '\t') return m_player.on_focus_advance();
    if (character == '\r') return m_player.on_focus_activate();
    m_player.on_char(static_cast<int>(character));
}

void window_front_end::perform(std::string_view action) {
    // The reset comes before a mouse move is handled and the fix after it, when a result other
    // than 0 selects the hand cursor.
    if (action == VelmoraView::reset_mouse_action) m_player.before_mousemove(0);
    if (action == VelmoraView::fix_mouse_action)
        m_window.set_cursor(m_player.after_mousemove() != 0 ? toolkit::cursor::hand : toolkit::cursor::arrow);
}

}  // namespace velmora::host
