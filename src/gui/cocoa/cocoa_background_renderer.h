#pragma once

#include "toolkit/image.h"
#include "velmora/common/bgrenderer.h"

namespace velmora::gui::cocoa {

/// Paints a region's background colour, the picture that an item left behind, and the mark of the focus.
class cocoa_background_renderer : public common::background_renderer {
public:
    using background_renderer::background_renderer;

    void redraw(const lib::rect& dirty, common::gui_window* window) override;
    /// Main thread only.
    void keep_as_background() override;
    void highlight(common::gui_window* window) override;

private:
    toolkit::image m_kept;
};

}  // namespace velmora::gui::cocoa
