#pragma once

#include "toolkit/canvas.h"
#include "velmora/common/surface.h"
#include "velmora/lib/colors.h"

// What the renderers share. They all draw in window coordinates, into the current focus, on the main thread.

namespace velmora::gui::cocoa {

class VelmoraView;

/// Null when `window` is null or belongs to another back-end.
VelmoraView* view_of(common::gui_window* window);

/// The whole of `region`, in window coordinates.
lib::rect window_rect(const common::surface& region);

/// The current focus, clipped to the visible part of `region`.
toolkit::canvas canvas_for(const common::surface& region);

/// Makes `area` of `target` show what `source` shows there, wholly or by that fraction.
void blend_area(const toolkit::image& source, const toolkit::canvas& target, const lib::rect& area,
                double fraction = 1);

/// From 0 to 1.
double media_opacity(const common::surface& region);

constexpr toolkit::color to_toolkit_color(lib::color_t c, double opacity = 1) {
    return {lib::redf(c), lib::greenf(c), lib::bluef(c), opacity};
}

/// Which part of a picture shows where.
struct placement {
    lib::rect source;
    lib::rect destination;  ///< In window coordinates.
};

/// Places a picture of size `extent` by the region's panZoom and fit, and by `align`.
placement place(const common::surface& region, lib::size extent, const common::alignment* align);

/// Whether the picture that `place` puts in the region shows at `where`, in the region's coordinates.
bool shows_at(const common::surface& region, lib::size extent, const common::alignment* align, lib::point where);

}  // namespace velmora::gui::cocoa
