#pragma once

#include "front_end.h"

#include "toolkit/window.h"
#include "velmora/gui/cocoa/cocoa_gui_screen.h"
#include "velmora/gui/cocoa/velmora_view.h"

namespace velmora::host {

/// Plays with the Cocoa back-end, in a window that is on the display or off-screen.
class window_front_end final : public front_end, private toolkit::window_delegate {
public:
    /// A window that finds no display stays off-screen, with a notice.
    window_front_end(common::gui_player& player, bool on_display);
    ~window_front_end() override;

    common::window_factory* get_window_factory() override { return m_window_factory.get(); }
    void add_renderers(common::global_playable_factory& registry) override;
    common::gui_screen* get_screen() override { return &m_screen; }
    void click(lib::point where) override { m_window.send_mouse_down(where); }
    void move_pointer(lib::point where) override { m_window.send_mouse_moved(where); }
    void serve(std::chrono::milliseconds limit) override;
    void wake() override;

private:
    void key_down(char32_t character) override;
    void close_requested() override { m_player.stop(); }
    void perform(std::string_view action) override;

    common::gui_player& m_player;
    toolkit::window m_window{common::default_layout_size};
    gui::cocoa::VelmoraView m_view{lib::rect()};
    gui::cocoa::cocoa_gui_screen m_screen{&m_view};
    const std::unique_ptr<common::window_factory> m_window_factory;
};

}  // namespace velmora::host
