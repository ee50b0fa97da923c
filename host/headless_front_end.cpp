/*
 * Lets a presentation run without drawing. Each open window keeps its event handler in a shared
 * list, and pointer actions go to the handler at the front, which has been listed longest. Between
 * actions the main thread sleeps in `serve`, until the limit passes or `wake` sets a flag under
 * the lock and signals.
 */
#include "headless_front_end.h"

#include "velmora/gui/none_video_renderer.h"

namespace velmora::host {

/// Lists its handler for as long as it is open.
class headless_front_end::window final : public gui::none::none_window {
public:
    window(const std::string& name, lib::size bounds, common::gui_events* handler,
           std::vector<common::gui_events*>& handlers)
        : none_window(name, bounds, handler), m_handlers(handlers) {
        m_handlers.push_back(handler);
    }
    ~window() override { std::erase(m_handlers, m_handler); }

private:
    // The list belongs to the front end, so a window has to be destroyed before the front end is.
    std::vector<common::gui_events*>& m_handlers;
};

void headless_front_end::add_renderers(common::global_playable_factory& registry) {
    registry.add_factory(gui::none::create_none_video_factory(&m_player));
}

void headless_front_end::click(lib::point where) {
    send_to_first_window(where, common::user_event_click);
}

void headless_front_end::move_pointer(lib::point where) {
    // The mouse-over has to fall between these two calls, as in a real pointer move. The result of
    // the second is dropped, since there is no cursor to change.
    m_player.before_mousemove(0);
    send_to_first_window(where, common::user_event_mouse_over);
    m_player.after_mousemove();
}

void headless_front_end::serve(std::chrono::milliseconds limit) {
    const lib::scoped_lock lock(m_lock);
    // The flag remembers a `wake` that came before the wait; its signal alone would be lost, and
    // the full limit slept through. The limit is passed in microseconds, so 1 s becomes 1000000,
    // and `saturate` keeps a huge one within an int.
    if (!m_woken) m_wakeup.wait(lib::saturate<int>(std::chrono::microseconds(limit).count()), m_lock);
    m_woken = false;
}

void headless_front_end::wake() {
    const lib::scoped_lock lock(m_lock);
    m_woken = true;
    m_wakeup.signal();
}

common::gui_window* headless_front_end::new_window(const std::string& name, lib::size bounds,
                                                   common::gui_events* handler) {
    return new window(name, bounds, handler, m_handlers);
}

void headless_front_end::send_to_first_window(lib::point where, int what) {
    // With no window open, the action has no effect.
    if (!m_handlers.empty()) m_handlers.front()->user_event(where, what);
}

}  // namespace velmora::host
