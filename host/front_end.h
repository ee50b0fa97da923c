#pragma once

#include "options.h"

#include "velmora/common/gui_player.h"
#include "velmora/common/playable.h"
#include "velmora/common/window_factory.h"

#include <chrono>
#include <memory>

namespace velmora::host {

/// Where a presentation shows and its user's input comes from. Main thread, but for `wake`.
class front_end {
public:
    virtual ~front_end() = default;

    /// It lives as long as this object.
    virtual common::window_factory* get_window_factory() = 0;
    virtual void add_renderers(common::global_playable_factory& registry) = 0;
    /// Null when nothing is drawn.
    virtual common::gui_screen* get_screen() = 0;

    /// Act as the user's pointer does at `where` in the window.
    virtual void click(lib::point where) = 0;
    virtual void move_pointer(lib::point where) = 0;

    /// Draws and passes input on, for at most `limit`. Returns sooner if `wake` was called since it last returned.
    virtual void serve(std::chrono::milliseconds limit) = 0;
    /// Any thread.
    virtual void wake() = 0;
};

/// The front end of that kind, whose input goes to `player`.
std::unique_ptr<front_end> make_front_end(gui_kind kind, common::gui_player& player);

}  // namespace velmora::host
