#include "common/surface_impl.h"

#include <algorithm>

// The surfaces of a tree share its lock, which the analysis cannot tell from one lock for each.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wthread-safety-precise"
#endif

namespace velmora::common {

/// One thing that a surface shows.
struct surface_impl::layer {
    surface_impl* owner;
    enum { background, media, focus_mark } kind;
    gui_events* renderer;
    lib::rect area;            ///< The part concerned, in the owner's coordinates.
    std::uint64_t departures;  ///< The tree's count when the layer was listed.
};

/// Keeps a layer's renderer from leaving while this thread calls it. False when it has left since it was listed.
class surface_impl::layer_call {
public:
    explicit layer_call(const layer& l) : m_tree(l.owner->m_tree), m_call(l.renderer, std::this_thread::get_id()) {
        const lib::scoped_lock lock(m_tree.lock);
        m_admitted = l.kind != layer::media || l.departures == m_tree.departures || l.owner->shows_visibly(l.renderer);
        if (m_admitted) m_tree.calls.push_back(m_call);
    }
    layer_call(const layer_call&) = delete;
    layer_call& operator=(const layer_call&) = delete;

    ~layer_call() {
        if (!m_admitted) return;
        const lib::scoped_lock lock(m_tree.lock);
        m_tree.calls.erase(std::ranges::find(m_tree.calls, m_call));
        m_tree.call_ended.signal_all();
    }

    explicit operator bool() const { return m_admitted; }

private:
    tree& m_tree;
    const renderer_call m_call;
    bool m_admitted;
};

void surface_impl::redraw(const lib::rect& dirty, gui_window* window) {
    for (const layer& l : layers_in(dirty)) {
        const layer_call call(l);
        if (!call) continue;
        if (l.kind == layer::focus_mark)
            l.owner->m_bg_renderer->highlight(window);
        else
            l.renderer->redraw(l.area, window);
    }
}

bool surface_impl::user_event(const lib::point& where, int what) {
    const std::vector<layer> layers = layers_in({where, {1, 1}});
    bool handled = false;
    for (auto l = layers.rbegin(); l != layers.rend() && !(handled && what == user_event_click); ++l) {
        if (l->kind != layer::media) continue;
        if (const layer_call call{*l}) handled = l->renderer->user_event(l->area.left_top(), what);
    }
    return handled;
}

void surface_impl::transition_freeze_end(lib::rect area) {
    for (const layer& l : layers_in(area)) {
        if (l.kind != layer::media) continue;
        if (const layer_call call{l}) l.renderer->transition_freeze_end(l.area);
    }
}

std::vector<surface_impl::layer> surface_impl::layers_in(const lib::rect& area) {
    std::vector<layer> layers;
    const lib::scoped_lock lock(m_tree.lock);
    add_layers(area, layers);
    return layers;
}

void surface_impl::add_layers(const lib::rect& area, std::vector<layer>& layers) {
    const lib::rect& bounds = outer_bounds();
    const lib::rect overlap = area & bounds;
    if (overlap.empty()) return;
    const lib::rect own_area(overlap.left_top() - bounds.left_top(), overlap.size());
    const auto add = [&](decltype(layer::kind) kind, gui_events* renderer) VELMORA_REQUIRES(m_tree.lock) {
        if (renderer) layers.push_back({this, kind, renderer, own_area, m_tree.departures});
    };

    // A subregion whose media are all hidden keeps its place in the stack, but shows nothing of its own.
    const bool has_background = m_info && !m_info->get_transparent() && !(m_is_subregion && shows_nothing());
    if (has_background) add(layer::background, m_bg_renderer.get());
    const gui_events* in_kept_picture = has_background && m_keeps_picture ? m_background_image : nullptr;
    for (gui_events* renderer : m_renderers)
        if (renderer != in_kept_picture && !m_hidden_renderers.contains(renderer)) add(layer::media, renderer);
    for (surface_impl* child : stack_order()) child->add_layers(own_area, layers);
    if (m_highlighting) add(layer::focus_mark, m_bg_renderer.get());
}

}  // namespace velmora::common
