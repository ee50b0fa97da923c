/*
 * Keeps the tree of surfaces in step with what is shown in it: the renderers of each surface, the
 * stacking of its children and the parts of the window to draw again. Methods that change the
 * picture alter the tree under its lock, release it and only then ask the window for a redraw. A
 * subregion stands in its parent's stack only while it, or a subregion inside it, has a renderer.
 * Hiding or removing a renderer also waits for the calls that other threads are making to it.
 */
#include "common/surface_impl.h"

#include "common/redraw_batch.h"
#include "velmora/lib/logger.h"

#include <algorithm>

// The surfaces of a tree share its lock, which the analysis cannot tell from one lock for each.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wthread-safety-precise"
#endif

namespace velmora::common {

// `m_tree` may refer into `m_own_tree`, so that member must stay declared before it. A subregion
// needs a parent, hence the top surface is never hidden, and code that runs only for hidden
// surfaces can use `m_parent` unchecked.
surface_impl::surface_impl(const std::string& name, surface_impl* parent, const lib::rect& bounds,
                           const region_info* info, bgrenderer* bgrend)
    : m_parent(parent), m_info(info), m_is_subregion(parent && info && info->is_subregion()), m_outer_bounds(bounds),
      m_own_tree(parent ? nullptr : std::make_unique<tree>(*this)), m_tree(parent ? parent->m_tree : *m_own_tree),
      m_bg_renderer(bgrend) {
    if (!info) lib::logger::get_logger()->debug("surface_impl(): m_info==NULL for \"%s\"", name.c_str());
    if (bgrend) bgrend->set_surface(this);
}

surface_impl::~surface_impl() = default;

surface_template* surface_impl::new_subsurface(const region_info* info, bgrenderer* bgrend) {
    const lib::rect bounds = info ? info->get_rect(nullptr) : get_rect();
    auto* child = new surface_impl(info ? info->get_name() : std::string(), this, bounds, info, bgrend);
    {
        const lib::scoped_lock lock(m_tree.lock);
        m_children.emplace_back(child);
        // A new subregion has no renderer yet and is therefore hidden. It is owned by `m_children`
        // already, but enters the stack only through `reveal`.
        if (child->is_hidden()) return child;
        child->enter_stack(++m_tree.arrivals);
    }
    need_redraw(bounds);
    return child;
}

void surface_impl::animated() {
    lib::rect dirty;
    {
        const lib::scoped_lock lock(m_tree.lock);
        // Nothing is missed by leaving here: a hidden surface reads its bounds afresh each time,
        // and `enter_stack` reads the z-index.
        if (is_hidden()) return;
        // The old area has to be taken before `clear_cache`, or the place that the surface moved
        // away from would not be drawn again.
        dirty = visible_area();
        // Most animations change a colour or an opacity, and leave the geometry of the tree as it was.
        const lib::rect bounds = m_info ? m_info->get_rect(nullptr) : outer_bounds();
        // The top surface is compared by size alone, since `outer_bounds` drops its origin.
        if (m_parent ? bounds != outer_bounds() : bounds.size() != outer_bounds().size()) {
            clear_cache();
            dirty |= visible_area();
        }
        if (m_parent && m_info && m_info->get_zindex() != m_rank.z) {
            // The rank is the key in the parent's map, so the surface must leave under the old one
            // before it gets another. Its old arrival number keeps its order among siblings of
            // equal z-index.
            leave_stack();
            enter_stack(m_rank.arrival);
        }
    }
    redraw_in_window(dirty);
}

void surface_impl::set_background_image(const gui_events* renderer) {
    const lib::scoped_lock lock(m_tree.lock);
    m_background_image = renderer;
}

// Reserves a place in the stacking order for this surface and the hidden ones right above it. With
// `arrivals` at 7, the surface gets 8 and its hidden parent 9; a sibling of equal z-index that is
// first shown later gets 10 and lies above, even if this one appears last. A number already held
// is kept.
void surface_impl::hold_place() {
    const lib::scoped_lock lock(m_tree.lock);
    for (surface_impl* s = this; s->m_parent && s->is_hidden(); s = s->m_parent)
        if (!s->m_held_arrival) s->m_held_arrival = ++m_tree.arrivals;
}

void surface_impl::release_place() {
    const lib::scoped_lock lock(m_tree.lock);
    // Goes all the way up, because ancestors that held a number may have been revealed since and
    // would stop a walk over hidden ones.
    for (surface_impl* s = this; s->m_parent; s = s->m_parent) s->m_held_arrival = 0;
}

void surface_impl::show(gui_events* renderer) {
    if (!renderer) return;
    {
        const lib::scoped_lock lock(m_tree.lock);
        if (shows(renderer)) {
            // A hidden renderer only loses its mark and so returns at its old place. One that is
            // visible already needs no redraw.
            if (!m_hidden_renderers.erase(renderer)) return;
        } else {
            add_on_top(renderer);
        }
    }
    need_redraw();
}

void surface_impl::hide(gui_events* renderer) {
    if (!renderer) return;
    {
        const lib::scoped_lock lock(m_tree.lock);
        // A renderer not shown so far still takes its place on top, where a later `show` will make
        // it visible.
        if (!shows(renderer)) add_on_top(renderer);
        if (!m_hidden_renderers.insert(renderer).second) return;
        // Layers listed earlier carry the old count, which makes `layer_call` check again whether
        // their renderer is still visible before calling it.
        ++m_tree.departures;
        wait_for_calls_to(renderer);
    }
    need_redraw();
}

void surface_impl::add_on_top(gui_events* renderer) {
    // Must come before the insertion: with a renderer in the list the surface no longer counts as
    // hidden, and `reveal` would return without putting it in the stack.
    reveal();
    m_renderer_places.emplace(renderer, m_renderers.insert(m_renderers.end(), renderer));
}

void surface_impl::renderer_done(gui_events* renderer) {
    lib::rect dirty;
    bool was_shown = false;
    int remaining = 0;
    {
        const lib::scoped_lock lock(m_tree.lock);
        dirty = visible_area();
        if (const auto place = m_renderer_places.find(renderer); place != m_renderer_places.end()) {
            // The list entry goes first, while `place` still holds the iterator to it. Iterators
            // of a `std::list` survive changes to other entries, so the stored ones stay usable.
            m_renderers.erase(place->second);
            m_renderer_places.erase(place);
            m_hidden_renderers.erase(renderer);
            was_shown = true;
            hide_if_unused();
        }
        remaining = static_cast<int>(m_renderers.size());
        ++m_tree.departures;
        wait_for_calls_to(renderer);
    }
    if (!was_shown)
        lib::logger::get_logger()->trace("surface_impl[%p].renderer_done(%p): not found in %d active renderers!",
                                         static_cast<void*>(this), static_cast<void*>(renderer), remaining);
    redraw_in_window(dirty);
}

void surface_impl::need_redraw(const lib::rect& r) {
    lib::rect dirty;
    {
        const lib::scoped_lock lock(m_tree.lock);
        dirty = to_window(r);
    }
    redraw_in_window(dirty);
}

void surface_impl::need_redraw() {
    redraw_in_window(get_clipped_screen_rect());
}

void surface_impl::need_events(bool want) {
    // Only a wish for events is passed up; false stops here.
    if (m_parent && want) m_parent->need_events(true);
}

void surface_impl::transition_done() {
    m_tree.top.transition_freeze_end(get_clipped_screen_rect());
}

void surface_impl::keep_as_background() {
    surface_impl& keeper = region();
    if (!keeper.m_bg_renderer) return;
    keeper.m_bg_renderer->keep_as_background();
    const lib::scoped_lock lock(m_tree.lock);
    // From now on `add_layers` leaves out the renderer set as background image whenever this
    // region draws its background.
    keeper.m_keeps_picture = true;
}

// A region and its subregions share a single slot, so data set under another id replaces what was
// there.
void surface_impl::set_renderer_private_data(renderer_private_id idd, renderer_private_data* data) {
    lib::ref_ptr<renderer_private_data> replaced;  // released after the lock
    surface_impl& keeper = region();
    const lib::scoped_lock lock(m_tree.lock);
    replaced = keeper.m_renderer_data;
    keeper.m_renderer_data = lib::retain(data);
    keeper.m_renderer_id = idd;
}

renderer_private_data* surface_impl::get_renderer_private_data(renderer_private_id idd) {
    const lib::scoped_lock lock(m_tree.lock);
    // The pointer carries no reference of its own, so replacing the data may end its life.
    return region().m_renderer_id == idd ? region().m_renderer_data.get() : nullptr;
}

void surface_impl::highlight(bool on) {
    {
        const lib::scoped_lock lock(m_tree.lock);
        m_highlighting = on;
    }
    need_redraw();
}

void surface_impl::redraw_in_window(const lib::rect& r) {
    // The atomic pointer is read once, so that the test and the use see the same window.
    if (gui_window* window = m_tree.window) return redraw_batch::request(*window, r);
    lib::logger::get_logger()->debug("surface_impl::redraw_in_window: m_gui_window == NULL");
    lib::logger::get_logger()->warn("Programmer error encountered, will attempt to continue");
}

bool surface_impl::shows(const gui_events* renderer) const {
    return m_renderer_places.contains(renderer);
}

bool surface_impl::shows_visibly(const gui_events* renderer) const {
    return shows(renderer) && !m_hidden_renderers.contains(renderer);
}

void surface_impl::wait_for_calls_to(const gui_events* renderer) {
    // Calls by this thread do not count: a renderer that hides or removes itself from within its
    // own `redraw` would otherwise wait for itself forever.
    const auto is_from_other_thread = [&](const renderer_call& call) {
        return call.first == renderer && call.second != std::this_thread::get_id();
    };
    m_tree.call_ended.wait_until(m_tree.lock, [&]() VELMORA_REQUIRES(m_tree.lock) {
        return std::ranges::none_of(m_tree.calls, is_from_other_thread);
    });
}

void surface_impl::reveal() {
    if (!is_hidden()) return;
    // The parent goes first. Once this subregion stood in its stack, the parent would no longer
    // count as hidden and would never enter the stack above.
    m_parent->reveal();
    clear_cache();
    enter_stack(m_held_arrival ? m_held_arrival : ++m_tree.arrivals);
}

void surface_impl::hide_if_unused() {
    if (!is_hidden()) return;
    leave_stack();
    // The parent may have kept its place only for this subregion. The climb ends at the first
    // surface that is not hidden, at the latest at a region.
    m_parent->hide_if_unused();
}

void surface_impl::enter_stack(std::uint64_t arrival) {
    // Compared from left to right: subregions lie below regions whatever their z-index, then
    // z-index decides, then arrival. Arrival numbers are unique in the tree, so no two siblings
    // share a key.
    m_rank = {!m_is_subregion, m_info ? m_info->get_zindex() : 0, arrival};
    m_parent->m_stack.emplace(m_rank, this);
    m_parent->m_stack_changed = true;
}

void surface_impl::leave_stack() {
    m_parent->m_stack.erase(m_rank);
    m_parent->m_stack_changed = true;
}

const std::vector<surface_impl*>& surface_impl::stack_order() {
    // Reads and clears the flag in one step, so the list is rebuilt once after any number of
    // changes.
    if (std::exchange(m_stack_changed, false)) {
        m_stack_order.clear();
        for (const auto& [place, child] : m_stack) m_stack_order.push_back(child);
    }
    return m_stack_order;
}

}  // namespace velmora::common
