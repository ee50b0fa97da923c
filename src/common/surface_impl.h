#pragma once

#include "velmora/common/bgrenderer.h"
#include "velmora/common/gui_events.h"
#include "velmora/common/region_info.h"
#include "velmora/common/surface.h"
#include "velmora/common/surface_template.h"
#include "velmora/lib/locks.h"

#include <atomic>
#include <compare>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora::common {

/// A node of a window's tree of surfaces.
///
/// One lock guards the whole tree, and under it nothing is called but the regions' getters. To draw or to route an
/// event, the tree lists the layers concerned under that lock and calls them after releasing it. The lock analysis
/// takes `m_tree.lock` for a lock of each surface; the sources of this class tell it that a surface's neighbours in
/// the tree share it (`-Wthread-safety-precise`).
class surface_impl : public surface_template, public surface, public gui_events {
public:
    /// `bounds` is in the coordinates of `parent`. Takes ownership of `bgrend`. Every pointer may be null.
    surface_impl(const std::string& name, surface_impl* parent, const lib::rect& bounds, const region_info* info,
                 bgrenderer* bgrend);
    ~surface_impl() override;

    void animated() override;
    surface_template* new_subsurface(const region_info* info, bgrenderer* bgrend) override;
    surface* activate() override { return this; }
    void set_background_image(const gui_events* renderer) override;
    void hold_place() override;
    void release_place() override;

    void show(gui_events* renderer) override;
    void renderer_done(gui_events* renderer) override;
    void need_redraw(const lib::rect& r) override;
    void need_redraw() override;
    void need_events(bool want) override;
    void transition_done() override;
    void keep_as_background() override;
    lib::rect get_rect() const override;
    lib::rect get_clipped_screen_rect() const override;
    lib::point get_global_topleft() const override;
    lib::rect get_fit_rect(const lib::size& src_size, lib::rect* out_src_rect, const alignment* align) const override;
    lib::rect get_fit_rect(const lib::rect& src_crop_rect, const lib::size& src_size, lib::rect* out_src_rect,
                           const alignment* align) const override;
    lib::rect get_crop_rect(const lib::size& src_size) const override;
    const region_info* get_info() const override { return m_info; }
    surface* get_top_surface() override { return &m_tree.top; }
    bool is_tiled() const override;
    tile_positions get_tiles(lib::size image_size, lib::rect surface_rect) const override;
    gui_window* get_gui_window() override { return m_tree.window; }
    void set_renderer_private_data(renderer_private_id idd, renderer_private_data* data) override;
    renderer_private_data* get_renderer_private_data(renderer_private_id idd) override;
    void highlight(bool on) override;
    void hide(gui_events* renderer) override;

    /// These three take the parent's coordinates.
    void redraw(const lib::rect& dirty, gui_window* window) override;
    bool user_event(const lib::point& where, int what) override;
    void transition_freeze_end(lib::rect area) override;

protected:
    /// For a top-level surface, which keeps the window.
    void set_gui_window(gui_window* window) { m_tree.window = window; }

private:
    /// A call that a thread is making to a renderer.
    using renderer_call = std::pair<const gui_events*, std::thread::id>;

    /// What the surfaces of one window share.
    struct tree {
        explicit tree(surface_impl& top_surface) : top(top_surface) {}

        surface_impl& top;
        std::atomic<gui_window*> window = nullptr;
        lib::critical_section lock;
        lib::condition call_ended;
        std::vector<renderer_call> calls VELMORA_GUARDED_BY(lock);
        std::uint64_t arrivals VELMORA_GUARDED_BY(lock) = 0;
        std::uint64_t departures VELMORA_GUARDED_BY(lock) =
            0;  ///< Of renderers. While it stands still, a list of layers is up to date.
    };

    /// A surface's place among its siblings, from the bottom up.
    struct rank {
        bool is_region = false;
        zindex_t z = 0;
        std::uint64_t arrival = 0;

        auto operator<=>(const rank&) const = default;
    };

    struct layer;
    class layer_call;

    surface_impl& region() { return m_is_subregion ? m_parent->region() : *this; }
    fit_t get_fit() const;
    tiling get_tiling() const { return m_info ? m_info->get_tiling() : tiling_default; }
    void redraw_in_window(const lib::rect& r);
    /// What lies in `area` of the parent, from the bottom up.
    std::vector<layer> layers_in(const lib::rect& area);

    // The rest need the tree's lock.
    void add_layers(const lib::rect& area, std::vector<layer>& layers) VELMORA_REQUIRES(m_tree.lock);
    bool shows(const gui_events* renderer) const VELMORA_REQUIRES(m_tree.lock);
    /// Whether it draws `renderer` and offers it events.
    bool shows_visibly(const gui_events* renderer) const VELMORA_REQUIRES(m_tree.lock);
    /// Whether every renderer that it shows is hidden, so that not even its background draws.
    bool shows_nothing() const VELMORA_REQUIRES(m_tree.lock) { return m_hidden_renderers.size() == m_renderers.size(); }
    /// Waits until no other thread calls `renderer`.
    void wait_for_calls_to(const gui_events* renderer) VELMORA_REQUIRES(m_tree.lock);
    /// Whether this is a subregion without media of its own.
    bool is_vacant() const VELMORA_REQUIRES(m_tree.lock) { return m_is_subregion && m_renderers.empty(); }
    /// A vacant subregion stays in its parent's stack only for the sake of a subregion inside it, such as its link's.
    bool is_hidden() const VELMORA_REQUIRES(m_tree.lock) {
        return is_vacant() && (m_stack.empty() || m_stack.begin()->first.is_region);
    }
    /// Call before something is shown in this surface.
    void reveal() VELMORA_REQUIRES(m_tree.lock);
    /// Puts `renderer`, which it does not show yet, above the others.
    void add_on_top(gui_events* renderer) VELMORA_REQUIRES(m_tree.lock);
    /// Call after something has left this surface.
    void hide_if_unused() VELMORA_REQUIRES(m_tree.lock);
    void enter_stack(std::uint64_t arrival) VELMORA_REQUIRES(m_tree.lock);
    void leave_stack() VELMORA_REQUIRES(m_tree.lock);
    const std::vector<surface_impl*>& stack_order() VELMORA_REQUIRES(m_tree.lock);
    /// In the parent's coordinates.
    const lib::rect& outer_bounds() const VELMORA_REQUIRES(m_tree.lock);
    /// The visible part of `r`, in the window's coordinates.
    lib::rect to_window(const lib::rect& r) const VELMORA_REQUIRES(m_tree.lock);
    lib::rect visible_area() const VELMORA_REQUIRES(m_tree.lock) { return to_window(lib::rect(outer_bounds().size())); }
    void clear_cache() VELMORA_REQUIRES(m_tree.lock);

    // What the walks that draw and the ticks of animations read of every surface comes first, together.
    surface_impl* const m_parent;
    const region_info* const m_info;
    const bool m_is_subregion;
    mutable bool m_bounds_known VELMORA_GUARDED_BY(m_tree.lock) = true;
    bool m_highlighting VELMORA_GUARDED_BY(m_tree.lock) = false;
    bool m_keeps_picture VELMORA_GUARDED_BY(m_tree.lock) = false;
    bool m_stack_changed VELMORA_GUARDED_BY(m_tree.lock) = false;
    mutable lib::rect m_outer_bounds VELMORA_GUARDED_BY(m_tree.lock);
    rank m_rank VELMORA_GUARDED_BY(m_tree.lock);
    /// The children of `m_stack` from the bottom up, side by side; made again after the stack has changed.
    std::vector<surface_impl*> m_stack_order VELMORA_GUARDED_BY(m_tree.lock);
    std::list<gui_events*> m_renderers VELMORA_GUARDED_BY(m_tree.lock);  ///< In the order shown.

    const std::unique_ptr<tree> m_own_tree;  ///< At the top only.
    tree& m_tree;
    const gui_events* m_background_image VELMORA_GUARDED_BY(m_tree.lock) = nullptr;
    std::uint64_t m_held_arrival VELMORA_GUARDED_BY(m_tree.lock) = 0;  ///< What `reveal` takes, unless 0.
    /// Where each renderer stands in `m_renderers`, so that showing and hiding one costs the same with any number.
    std::unordered_map<const gui_events*, std::list<gui_events*>::iterator>
        m_renderer_places VELMORA_GUARDED_BY(m_tree.lock);
    /// Of those shown, the ones that keep their place unseen.
    std::unordered_set<const gui_events*> m_hidden_renderers VELMORA_GUARDED_BY(m_tree.lock);
    std::vector<std::unique_ptr<surface_impl>> m_children VELMORA_GUARDED_BY(m_tree.lock);
    std::map<rank, surface_impl*> m_stack VELMORA_GUARDED_BY(m_tree.lock);  ///< The children that are not hidden.
    lib::ref_ptr<renderer_private_data> m_renderer_data VELMORA_GUARDED_BY(m_tree.lock);
    renderer_private_id m_renderer_id VELMORA_GUARDED_BY(m_tree.lock) = nullptr;
    const std::unique_ptr<bgrenderer> m_bg_renderer;
};

}  // namespace velmora::common
