#pragma once

#include "gui/cocoa/cocoa_renderer.h"
#include "toolkit/path.h"

#include <optional>

namespace velmora::gui::cocoa {

/// Strokes an ink document: `<ink>` with a `<trace>` for each stroke and a `<point x y>` for each vertex, in the
/// window's coordinates. The parameters "color" and "font-size" give the pen's colour and width.
class cocoa_ink_renderer : public cocoa_renderer<common::renderer_playable_dsall> {
public:
    cocoa_ink_renderer(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                       lib::event_processor* evp, common::factories* factory);

    void redraw_body(const lib::rect& dirty, common::gui_window* window) override;

private:
    toolkit::path read_strokes() const;

    std::optional<toolkit::path> m_path;  ///< None until the data has arrived.
    toolkit::color m_color;
    double m_line_width = 1;
};

}  // namespace velmora::gui::cocoa
