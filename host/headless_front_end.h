#pragma once

#include "front_end.h"

#include "velmora/gui/none_window.h"
#include "velmora/lib/locks.h"

#include <vector>

namespace velmora::host {

/// Plays with the null GUI: the timeline runs and links can be clicked, but nothing is drawn.
class headless_front_end final : public front_end, private gui::none::none_window_factory {
public:
    explicit headless_front_end(common::gui_player& player) : m_player(player) {}

    common::window_factory* get_window_factory() override { return this; }
    void add_renderers(common::global_playable_factory& registry) override;
    common::gui_screen* get_screen() override { return nullptr; }
    void click(lib::point where) override;
    void move_pointer(lib::point where) override;
    void serve(std::chrono::milliseconds limit) override;
    void wake() override;

private:
    class window;

    common::gui_window* new_window(const std::string& name, lib::size bounds, common::gui_events* handler) override;
    void send_to_first_window(lib::point where, int what);

    common::gui_player& m_player;
    std::vector<common::gui_events*> m_handlers;  ///< Of the open windows.
    lib::critical_section m_lock;
    lib::condition m_wakeup;
    bool m_woken VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::host
