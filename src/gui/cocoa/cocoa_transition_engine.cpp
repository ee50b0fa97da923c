/*
 * Draws one step of a transition into the current focus, with one update() per kind of geometry.
 * An update() reads the progress, rectangles or polygons from its base class, turns them into
 * window coordinates, and composites two pictures that the view hands out. Rectangles and fades go
 * through blit_rects, polygons through a mask in blit_polygons, and moving pictures through
 * move_part. The function at the end makes the engine for a given transition type.
 */
#include "gui/cocoa/cocoa_transition_engine.h"

#include "gui/cocoa/drawing.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/logger.h"

#include <span>

namespace velmora::gui::cocoa {
namespace {

using toolkit::canvas;
using toolkit::compositing;
using toolkit::image;

// Dereferences without a check, so the surface has to lie in a `cocoa_window`. The transition
// renderer tests `view_of` for null before it makes an engine.
VelmoraView& view_showing(common::surface& dest) {
    return *view_of(dest.get_gui_window());
}

// Goes from the surface's coordinates to the window's before cutting: with the surface at (100,
// 50), a rectangle from (0, 0) to (20, 20) becomes (100, 50) to (120, 70), less what is hidden.
lib::rect visible_part(const common::surface& dest, const lib::rect& r) {
    return r.translated(dest.get_global_topleft()) & dest.get_clipped_screen_rect();
}

/// The picture that a transition uncovers, and where it goes.
struct bitblit {
    image source;
    canvas target;
};

/// An in-transition uncovers the item on the view. An out-transition uncovers the old picture on top of the item, in
/// the transition surface.
bitblit setup_transition_bitblit(bool is_outtrans, VelmoraView& view) {
    if (is_outtrans) return {view.getTransitionOldSource(), canvas(view.getTransitionSurface())};
    return {view.getTransitionNewSource(), canvas::focused()};
}

// The rectangles of an out-transition changed the transition surface, which still has to reach the
// focus. All of the visible surface is brought over, because the item has to show outside the
// rectangles too.
void finalize_transition_bitblit(bool is_outtrans, common::surface& dest) {
    if (is_outtrans)
        blend_area(view_showing(dest).getTransitionNewSource(), canvas::focused(), dest.get_clipped_screen_rect());
}

// With no rectangles, an in-transition draws nothing and an out-transition draws the whole item.
void blit_rects(common::surface& dest, bool is_outtrans, std::span<const lib::rect> rects, double opacity = 1) {
    const auto [source, target] = setup_transition_bitblit(is_outtrans, view_showing(dest));
    for (const lib::rect& r : rects) blend_area(source, target, visible_part(dest, r), opacity);
    finalize_transition_bitblit(is_outtrans, dest);
}

toolkit::path polygon2path(const lib::point& origin, const smil2::polygon& points) {
    toolkit::path shape;
    for (const lib::point& vertex : points) {
        const lib::point p = vertex + origin;
        &vertex == &points.front() ? shape.move_to(p.x, p.y) : shape.line_to(p.x, p.y);
    }
    shape.close();
    return shape;
}

/// Shows the item inside `shape` for an in-transition, and outside it for an out-transition.
void composite_path(VelmoraView& view, const lib::rect& screen_rect, const toolkit::path& shape, bool is_outtrans) {
    const canvas mask(view.getTransitionTmpSurface(), screen_rect);
    // The mask surface is kept between passes, so the whole rectangle is overwritten first. For an
    // out-transition the mask ends up with alpha 1 outside the shape and 0 inside.
    mask.fill(screen_rect, toolkit::color::white(is_outtrans ? 1 : 0), compositing::copy);
    mask.fill(shape, toolkit::color::white(is_outtrans ? 0 : 1), compositing::copy);
    // Source-in scales the item by the alpha already in the mask, which leaves the cut-out item in
    // the mask surface.
    mask.draw(view.getTransitionNewSource(), screen_rect, screen_rect, compositing::source_in);
    canvas::focused().draw(mask.target(), screen_rect, screen_rect);
}

void blit_polygons(common::surface& dest, bool is_outtrans, std::span<const smil2::polygon> polygons) {
    toolkit::path shape;
    // One path for all polygons: masked one by one, an out-transition would show the item inside
    // each polygon again while drawing the others.
    for (const smil2::polygon& points : polygons) shape.append(polygon2path(dest.get_global_topleft(), points));
    composite_path(view_showing(dest), visible_part(dest, dest.get_rect()), shape, is_outtrans);
}

/// The canvas does the clipping: cutting both rectangles would stretch a region that is partly hidden.
void move_part(const common::surface& dest, const image& picture, const lib::rect& from, const lib::rect& to) {
    const lib::point origin = dest.get_global_topleft();
    canvas_for(dest).draw(picture, to.translated(origin), from.translated(origin), compositing::copy);
}

}  // namespace

void cocoa_transition_blitclass_fade::update() {
    // At a progress of 0.25, an in-transition lays the item over the view at a quarter of its
    // strength. An out-transition mixes a quarter of the old picture into the item.
    blit_rects(*m_surface, m_outtrans, {{m_surface->get_rect()}}, m_progress);
}

void cocoa_transition_blitclass_rect::update() {
    blit_rects(*m_surface, m_outtrans, {&m_rect, 1});
}

void cocoa_transition_blitclass_r1r2r3r4::update() {
    VelmoraView& view = view_showing(*m_surface);
    // Both pictures are fetched before anything is drawn, as a snapshot taken after the first move
    // would already contain it.
    image leaving = view.getTransitionOldSource();
    image arriving = view.getTransitionNewSource();
    if (m_outtrans) std::swap(leaving, arriving);
    move_part(*m_surface, leaving, m_old_source, m_old_destination);
    move_part(*m_surface, arriving, m_new_source, m_new_destination);
}

void cocoa_transition_blitclass_rectlist::update() {
    blit_rects(*m_surface, m_outtrans, m_rects);
}

void cocoa_transition_blitclass_poly::update() {
    blit_polygons(*m_surface, m_outtrans, {&m_polygon, 1});
}

void cocoa_transition_blitclass_polylist::update() {
    blit_polygons(*m_surface, m_outtrans, m_polygons);
}

std::unique_ptr<smil2::transition_engine> cocoa_transition_engine(common::surface* dest, bool is_outtrans,
                                                                  const lib::transition_info* info) {
    // For a null engine the transition renderer starts no run, and the item appears without a
    // transition.
    auto engine = cocoa_engines::create(dest, is_outtrans, info);
    if (!engine)
        lib::logger::get_logger()->trace("cocoa_transition_engine: transition type %s not yet implemented",
                                         repr(info->m_type).c_str());
    return engine;
}

}  // namespace velmora::gui::cocoa
