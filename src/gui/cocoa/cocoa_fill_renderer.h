#pragma once

#include "gui/cocoa/cocoa_renderer.h"

namespace velmora::gui::cocoa {

/// Fills its region with the colour of a `brush`.
class cocoa_fill_renderer : public cocoa_renderer<common::renderer_playable> {
public:
    using cocoa_renderer::cocoa_renderer;

    /// Reports the item stopped at once, as a brush has no duration of its own.
    void start(double t) override;
    void seek(double) override {}
    void redraw_body(const lib::rect& dirty, common::gui_window* window) override;
};

}  // namespace velmora::gui::cocoa
