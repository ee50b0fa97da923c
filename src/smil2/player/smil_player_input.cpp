/*
 * Turns the host's mouse moves, clicks, characters and focus commands into events on the time
 * tree, and follows links. A mouse move is a bracket: before_mousemove opens an empty set, the
 * pointed calls fill it, and after_mousemove compares it with the set of the move before, posts
 * the differences and settles the cursor. Clicks and moves share input_takers, which decides who
 * responds to input on a playable. The pointer's state is kept under m_pointer_lock, while focus
 * and links are handled in the player's steps.
 */
#include "smil2/player/smil_player.h"

#include "smil2/layout/smil_layout_manager.h"
#include "velmora/common/embedder.h"
#include "velmora/common/renderer.h"
#include "velmora/common/surface.h"
#include "velmora/lib/document.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::smil2 {

namespace {

/// The cursor over something that can be activated.
constexpr int hand_cursor = 1;

// At most 32 bytes of `text`. A null one gives `otherwise`, but an empty one stays empty.
std::string shortened(const char* text, const char* otherwise = "") {
    return std::string(std::string_view(text ? text : otherwise).substr(0, 32));
}

/// Of the takers of a playable's input, the element's own: the first, before the links around it.
std::vector<common::playable::cookie_type> own_part(std::vector<common::playable::cookie_type> takers) {
    // Without the test, resize would add a cookie of 0 to an empty list.
    if (!takers.empty()) takers.resize(1);
    return takers;
}

}  // namespace

void smil_player::before_mousemove(int cursor) {
    const lib::scoped_lock lock(m_pointer_lock);
    m_pointer.cursor = cursor;
    // An empty set, unlike none, says that a move is under way. What an unfinished move had
    // gathered is dropped.
    m_pointer.now_over.emplace();
}

void smil_player::pointed(cookie_type n, double) {
    point_over(input_takers(n));
}

void smil_player::pointed_beside(cookie_type n, double) {
    point_over(own_part(input_takers(n)));
}

// A set, so a link reached through two of its media counts once.
void smil_player::point_over(const std::vector<cookie_type>& over) {
    const lib::scoped_lock lock(m_pointer_lock);
    if (m_pointer.now_over)
        m_pointer.now_over->insert(over.begin(), over.end());
    else
        lib::logger::get_logger()->debug("smil_player::pointed: m_new_focussed_nodes==NULL, ignoring");
}

int smil_player::after_mousemove() {
    std::vector<const lib::node*> focussed;
    int cursor = 0;
    {
        const lib::scoped_lock lock(m_pointer_lock);
        // Cleared before the early return, so that no node of an earlier move is still named.
        m_pointer.pointed_node = nullptr;
        if (!m_pointer.now_over) {
            lib::logger::get_logger()->debug("after_mousemove: called without corresponding before_mousemove\n");
            return m_pointer.cursor;
        }
        // Compares both sets, so it comes before the new one replaces the old.
        raise_pointer_events(m_pointer.over, *m_pointer.now_over);
        m_pointer.over = *std::exchange(m_pointer.now_over, std::nullopt);
        // Goes by ascending cookie, and the last find is the pointed node: over 4, 9 and 12, where
        // 9 takes no activation, 4 and 12 are focussed and 12 is pointed at.
        for (const cookie_type n : m_pointer.over)
            if (const time_node* node = find_activatable(n)) focussed.push_back(node->dom_node());
        if (!focussed.empty()) {
            m_pointer.cursor = hand_cursor;
            m_pointer.pointed_node = focussed.back();
        }
        cursor = m_pointer.cursor;
    }
    // A find has set the cursor to 1, so 0 means that there was none, and null is reported. Any
    // other cursor from the host, without a find, reports nothing.
    if (cursor == 0) focussed.push_back(nullptr);
    // Done after the lock is released, since callbacks run here may ask for the pointed node,
    // which takes it again.
    for (const lib::node* n : focussed) node_focussed(n);
    m_steps.make_callbacks();
    return cursor;
}

std::string smil_player::get_pointed_node_str() const {
    const lib::node* n = nullptr;
    {
        const lib::scoped_lock lock(m_pointer_lock);
        n = m_pointer.pointed_node;
    }
    if (!n) return {};
    // An area shows within its parent, so the region is read there.
    const lib::node* const placed = n->get_local_name() == "area" && n->up() ? n->up() : n;
    std::string text = shortened(n->get_attribute("id"), "no-id");
    text += " - " + shortened(placed->get_attribute("region"), "no-reg");
    if (const char* href = n->get_attribute("href")) text += " : " + shortened(href);
    // For example "logo - main : b.smil", or "no-id - no-reg" where no attribute is set.
    return text;
}

void smil_player::clicked(cookie_type n, double) {
    for (const cookie_type taker : input_takers(n)) activate(taker);
}

void smil_player::clicked_beside(cookie_type n, double) {
    for (const cookie_type taker : own_part(input_takers(n))) activate(taker);
}

void smil_player::activate(cookie_type n) {
    // Cancelled even where the node turns out to take no activation.
    m_link_rest.cancel();
    if (time_node* node = find_activatable(n)) post(node, &time_node::raise_activate_event);
}

void smil_player::on_char(int ch) {
    m_link_rest.cancel();
    // The map is read in a step because create_playable fills it in steps. A key whose owner takes
    // no activation now goes to the root, like a key without an owner.
    post([this, ch](q_smil_time t) {
        m_steps.assert_in_step();
        const auto owner = m_accesskey_map.find(ch);
        if (time_node* node = owner == m_accesskey_map.end() ? nullptr : find_activatable(owner->second))
            node->raise_activate_event(t);
        else
            m_root->raise_accesskey({t, ch});
    });
}

void smil_player::on_focus_advance() {
    run_step([this] {
        m_steps.assert_in_step();
        const lib::node* const next = next_focus();
        if (!next) lib::logger::get_logger()->trace("on_focus_advance: Nothing to focus on");
        // Null after the last element clears the focus, so the next advance starts again from the
        // first.
        set_focus(next);
    });
}

void smil_player::on_focus_activate() {
    run_step([this] {
        m_steps.assert_in_step();
        if (m_focus)
            activate(m_focus->get_numid());
        else
            lib::logger::get_logger()->trace("on_focus_activate: No current focus");
    });
}

void smil_player::show_link(const lib::node*, const net::url& href, src_playstate source, dst_playstate destination,
                            const char* target) {
    m_steps.assert_in_step();
    lib::logger* const log = lib::logger::get_logger();
    // Only a link that stops its source jumps within the document; one that plays or pauses it
    // opens the same document through m_system.
    if (source == src_stop && href.same_document(m_doc->get_src_url())) {
        follow_internal_link(href);
        return;
    }
    if (!m_system) {
        log->error("This implementation cannot open <%s> in new window", repr(href).c_str());
        return;
    }
    if (source == src_pause) pause();
    // The player to be closed or replaced; null when this one stays.
    common::player* const old = source == src_stop ? this : nullptr;

    if (destination == dst_external) {
        // Queued, as a player must not be deleted within its own step. It copies m_system because
        // close may delete this player, and `this` with it.
        m_steps.queue_callback([system = m_system, old, href] {
            if (old) system->close(old);
            system->show_file(href);
        });
    } else if (lib::view_of(target) == "overlay") {
        m_steps.queue_callback([this, href] { m_system->aux_open(href); });
    } else {
        if (target) log->trace("show_link: ignoring unknown target \"%s\"", target);
        m_steps.queue_callback([this, href, destination, old] { m_system->open(href, destination == dst_play, old); });
    }
}

/// A link that has no region of its own takes the clicks and pointer moves of the media inside it, where they show.
/// Its own playable, which lies over the region of its one item, speaks for it only where that item has no renderer to
/// do so, such as a sound.
std::vector<smil_player::cookie_type> smil_player::input_takers(cookie_type n) const {
    const time_node* const node = find_time_node(n);
    const lib::node* const element = node ? node->dom_node() : nullptr;
    // An unknown cookie or an area answers for itself alone.
    if (!element || element->get_local_name() == "area") return {n};
    if (element->get_local_name() == "a")
        return hears_own_playable(element) ? std::vector{n} : std::vector<cookie_type>{};

    // The element comes first, as own_part relies on, then the links from the inside out: image 7
    // in link 5 in link 3 gives 7, 5, 3 if neither link has its own area.
    std::vector<cookie_type> takers{n};
    for (const lib::node* around = element->up(); around; around = around->up())
        if (around->get_local_name() == "a" && !m_layout_manager->link_has_own_area(around))
            takers.push_back(around->get_numid());
    return takers;
}

bool smil_player::hears_own_playable(const lib::node* link) const {
    if (m_layout_manager->link_has_own_area(link)) return true;
    const lib::node* const item = m_layout_manager->link_sole_item(link);
    const lib::scoped_lock lock(m_pointer_lock);
    // place adds to m_rendered once a renderer gets its surface; until then the link hears its own
    // playable.
    return item && !m_rendered.contains(item->get_numid());
}

time_node* smil_player::find_activatable(cookie_type n) const {
    time_node* const node = find_time_node(n);
    return node && node->wants_activate_event() ? node : nullptr;
}

// From {3, 7} to {7, 9}, 3 is told that it was left, then 9 that it was entered, and 7 hears
// nothing.
void smil_player::raise_pointer_events(const std::set<cookie_type>& before, const std::set<cookie_type>& after) {
    for (const cookie_type n : before) {
        time_node* const left = after.contains(n) ? nullptr : find_time_node(n);
        if (left && left->wants_outofbounds_event()) post(left, &time_node::raise_outofbounds_event);
        if (left && left->wants_focusout_event()) post(left, &time_node::raise_focusout_event);
    }
    for (const cookie_type n : after) {
        time_node* const entered = before.contains(n) ? nullptr : find_time_node(n);
        if (entered && entered->wants_inbounds_event()) post(entered, &time_node::raise_inbounds_event);
        if (entered && entered->wants_focusin_event()) post(entered, &time_node::raise_focusin_event);
    }
}

/// Null after the last element that can be activated.
const lib::node* smil_player::next_focus() const {
    // Entries are ordered by cookie, so upper_bound finds the successor even if the focussed
    // element has no entry. Prefetched media have not begun and are passed over.
    const auto& entries = m_playables.entries();
    const auto next =
        std::find_if(m_focus ? entries.upper_bound(m_focus->get_numid()) : entries.begin(), entries.end(),
                     [this](const auto& entry) { return entry.second.has_begun() && find_activatable(entry.first); });
    return next == entries.end() ? nullptr : next->second.node;
}

void smil_player::set_focus(const lib::node* n) {
    // The old highlight goes first, so focussing the same node again leaves it lit. stop_playable
    // clears the focus before it stops the media, while their surface can still be reached.
    if (m_focus) highlight(m_focus, false);
    m_focus = n;
    if (m_focus) highlight(m_focus, true);
    node_focussed(m_focus);
}

bool smil_player::highlight(const lib::node* n, bool on) {
    const playable_table::entry* const e = m_playables.find(n);
    common::renderer* const renderer = e ? e->playable()->get_renderer() : nullptr;
    common::surface* const surface = renderer ? renderer->get_surface() : nullptr;
    if (surface) surface->highlight(on);
    return surface != nullptr;
}

/// The call comes from inside the tree, so the jump is left to `update`.
void smil_player::follow_internal_link(const net::url& href) {
    // A fragment that names no node leaves m_link_target as it was.
    if (const lib::node* destination = m_doc->get_node(href.get_fragment()))
        m_link_target = find_time_node(destination->get_numid());
    else
        lib::logger::get_logger()->error("Link destination not found: %s", repr(href).c_str());
}

}  // namespace velmora::smil2
