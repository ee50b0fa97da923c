#pragma once

#include "velmora/common/gui_player.h"
#include "velmora/gui/none_window.h"

namespace velmora::test {

/// A GUI player with the null GUI and file data sources; also a complete factories record.
class headless_player : public common::gui_player, private gui::none::none_window_factory {
public:
    headless_player();
    ~headless_player() override;

    /// These go to the window that was opened last, which must still be open.
    void click(lib::point where);
    void move_pointer(lib::point where);
    void redraw();

private:
    common::gui_window* new_window(const std::string& name, lib::size bounds, common::gui_events* handler) override;

    common::gui_events* m_handler = nullptr;
    common::gui_window* m_window = nullptr;
    lib::size m_window_size;
};

}  // namespace velmora::test
