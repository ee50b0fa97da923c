/*
 * Works out for the renderers where a region lies in the window and how a picture fits into it,
 * and brings parts of pictures from one image to another.
 */
#include "gui/cocoa/drawing.h"

#include "velmora/common/region_info.h"
#include "velmora/gui/cocoa/cocoa_window.h"

#include <algorithm>

namespace velmora::gui::cocoa {

VelmoraView* view_of(common::gui_window* window) {
    // The cast yields null for a null window as well as for one of another type.
    const auto* ours = dynamic_cast<const cocoa_window*>(window);
    return ours ? ours->view() : nullptr;
}

lib::rect window_rect(const common::surface& region) {
    return region.get_rect().translated(region.get_global_topleft());
}

toolkit::canvas canvas_for(const common::surface& region) {
    return toolkit::canvas::focused().clipped(region.get_clipped_screen_rect());
}

// On a target that is not opaque, copying also carries over the source's clear pixels, where
// source-over would leave the old ones visible.
void blend_area(const toolkit::image& source, const toolkit::canvas& target, const lib::rect& area, double fraction) {
    using enum toolkit::compositing;
    // Between opaque images the two give the same pixels, and covering is the faster.
    target.draw(source, area, area, target.target().get_kind() == toolkit::image::opaque ? source_over : copy,
                fraction);
}

double media_opacity(const common::surface& region) {
    const common::region_info* info = region.get_info();
    return info ? std::clamp(info->get_mediaopacity(), 0.0, 1.0) : 1;
}

placement place(const common::surface& region, lib::size extent, const common::alignment* align) {
    const lib::rect crop = region.get_crop_rect(extent);
    lib::rect source = crop;
    const lib::rect destination = region.get_fit_rect(crop, extent, &source, align);
    return {source, destination.translated(region.get_global_topleft())};
}

bool shows_at(const common::surface& region, lib::size extent, const common::alignment* align, lib::point where) {
    // The destination is in window coordinates: for a region at (100, 50), the point (10, 10) is
    // tested as (110, 60). An empty extent is answered before anything is placed.
    return !extent.empty() && place(region, extent, align).destination.contains(where + region.get_global_topleft());
}

}  // namespace velmora::gui::cocoa
