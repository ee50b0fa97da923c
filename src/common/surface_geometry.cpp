/*
 * Works out where a surface lies in its window and how an image is laid into it. Each surface
 * caches its bounds in its parent's coordinates; `outer_bounds` refreshes them from the region
 * info, and `to_window` climbs from parent to parent, clipping on the way. The getters for
 * rectangles and positions take the tree's lock themselves, while the cache and the climb expect
 * it to be held.
 */
#include "common/surface_impl.h"

#include "common/media_placement.h"

#include <cassert>

// The surfaces of a tree share its lock, which the analysis cannot tell from one lock for each.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wthread-safety-precise"
#endif

namespace velmora::common {

lib::rect surface_impl::get_rect() const {
    const lib::scoped_lock lock(m_tree.lock);
    return lib::rect(outer_bounds().size());
}

lib::rect surface_impl::get_clipped_screen_rect() const {
    const lib::scoped_lock lock(m_tree.lock);
    return visible_area();
}

lib::point surface_impl::get_global_topleft() const {
    const lib::scoped_lock lock(m_tree.lock);
    lib::point topleft;
    // Adds up offsets without clipping: a surface at (10, 20) in a parent at (5, 5), itself right
    // below the top, gives (15, 25). The top surface's own offset is left out.
    for (const surface_impl* s = this; s->m_parent; s = s->m_parent) topleft += s->outer_bounds().left_top();
    return topleft;
}

lib::rect surface_impl::get_fit_rect(const lib::size& src_size, lib::rect* out_src_rect, const alignment* align) const {
    return get_fit_rect(lib::rect(src_size), src_size, out_src_rect, align);
}

lib::rect surface_impl::get_fit_rect(const lib::rect& src_crop_rect, const lib::size& src_size, lib::rect* out_src_rect,
                                     const alignment* align) const {
    const media_placement placement = fit_media(src_crop_rect, src_size, get_rect().size(), get_fit(), align);
    if (out_src_rect) *out_src_rect = placement.source;
    return placement.destination;
}

lib::rect surface_impl::get_crop_rect(const lib::size& src_size) const {
    return m_info ? m_info->get_crop_rect(src_size) : lib::rect(src_size);
}

bool surface_impl::is_tiled() const {
    const tiling repeat = get_tiling();
    return repeat != tiling_none && repeat != tiling_inherit;
}

tile_positions surface_impl::get_tiles(lib::size image_size, lib::rect surface_rect) const {
    assert(is_tiled());
    return tile_media(image_size, surface_rect, get_tiling());
}

fit_t surface_impl::get_fit() const {
    const fit_t own = m_info ? m_info->get_fit() : fit_default;
    // The default fit defers to the parent, but only one level up: the grandparent is not asked.
    // Where the parent has no info, the default stands.
    return own == fit_default && m_parent && m_parent->m_info ? m_parent->m_info->get_fit() : own;
}

// The result refers to the cached member, which a later call may overwrite, so use it only while
// the lock is held.
const lib::rect& surface_impl::outer_bounds() const {
    // A region can have very many hidden subregions, so `clear_cache` passes them by and they trust no cache.
    if (m_info && (!m_bounds_known || is_hidden())) {
        const lib::rect bounds = m_info->get_rect(nullptr);
        // The top surface has no parent to be placed in, so only its size counts.
        m_outer_bounds = m_parent ? bounds : lib::rect(bounds.size());
        m_bounds_known = true;
    }
    return m_outer_bounds;
}

lib::rect surface_impl::to_window(const lib::rect& r) const {
    if (!m_parent) return r;
    const lib::rect& bounds = outer_bounds();
    // Moves `r` into the parent and cuts it to this surface. With bounds at (10, 10) sized 100 by
    // 100, a 20 by 20 rectangle at (90, 90) moves to (100, 100) and is cut to 10 by 10.
    const lib::rect in_parent = r.translated(bounds.left_top()) & bounds;
    return m_parent->to_window(in_parent & lib::rect(m_parent->outer_bounds().size()));
}

void surface_impl::clear_cache() {
    m_bounds_known = false;
    for (const auto& [place, child] : m_stack) child->clear_cache();
}

}  // namespace velmora::common
