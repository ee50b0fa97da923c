/*
 * Plays one child at a time and settles what happens when another becomes due. A newcomer enters
 * through `interrupt`, where the class of the playing child decides whether it is refused, queued
 * or given the turn at once. Paused and deferred children wait in the queue until `play_next`
 * finds that nobody plays. `m_latest` names the child that holds the turn or still shows after it,
 * so the steps around it must keep their order.
 */
#include "smil2/timing/excl.h"

#include "velmora/lib/node.h"

#include <algorithm>
#include <ranges>
#include <unordered_map>

namespace velmora::smil2 {

// The binary search needs the queue sorted by falling priority, so a child's priority must not
// change while it waits. With priorities 2, 1, 1 queued, a paused child of 1 goes in at index 1,
// while `push_defer` would put it at index 3.
void excl_queue::push_pause(time_node* n) {
    const auto is_ahead = [n](const time_node* other) { return other->priority() > n->priority(); };
    m_nodes.insert(std::ranges::partition_point(m_nodes, is_ahead), n);
}

void excl_queue::push_defer(time_node* n) {
    const auto is_ahead = [n](const time_node* other) { return other->priority() >= n->priority(); };
    m_nodes.insert(std::ranges::partition_point(m_nodes, is_ahead), n);
}

// `give_turn` leaves the queue alone, so a child that gets its turn must be taken out here, or
// `play_next` would pick it again later. A child that is not queued changes nothing.
void excl_queue::remove(const time_node* n) {
    if (const auto found = std::ranges::find(m_nodes, n); found != m_nodes.end()) m_nodes.erase(found);
}

void excl::children_built() {
    time_container::children_built();
    built_priorities();
}

/// The first class in the document has the highest priority. A child outside any class has priority 0.
void excl::built_priorities() {
    std::list<const lib::node*> elements;
    dom_node()->get_children(elements);
    // Text before the first class would otherwise hide it from the test of the front element.
    elements.remove_if([](const lib::node* n) { return n->is_data_node(); });
    const auto is_class = [](const lib::node* n) { return n->get_local_name() == "priorityClass"; };
    // The single default entry keeps index 0 valid in `answer_to` and `interrupt`.
    if (elements.empty() || !is_class(elements.front())) return m_classes.resize(1);

    std::unordered_map<const lib::node*, int> priorities;
    // Going backwards makes the index grow towards the front: class, video, class gives the two
    // classes 2 and 0.
    for (const lib::node* element : elements | std::views::reverse) {
        if (is_class(element)) priorities[element] = static_cast<int>(m_classes.size());
        m_classes.push_back(is_class(element) ? priority_attrs::create_instance(element) : priority_attrs());
    }
    for (time_node* child = down(); child; child = child->next()) {
        // A `switch` or an `a` may stand between a class and its member.
        const lib::node* element = child->dom_node();
        while (element && element->up() != dom_node()) element = element->up();
        if (const auto found = priorities.find(element); found != priorities.end()) child->set_priority(found->second);
    }
}

time_node* excl::get_active_child() const {
    return m_latest && m_latest->is_active() && !m_latest->is_paused() ? m_latest : nullptr;
}

time_node* excl::get_filled_child() const {
    return m_latest && !m_latest->is_active() && m_latest->m_shown ? m_latest : nullptr;
}

void excl::interrupt(time_node* newcomer, smil_time now) {
    time_node* playing = get_active_child();
    // A child that is about to end is not interrupted. The newcomer stays due, and is back when it has.
    if (playing && playing->get_interval_end() <= now) return;

    // With nobody playing, `int_stop` passes both early returns and leads to `give_turn`.
    const interrupt_type answer = playing ? answer_to(*newcomer, *playing) : int_stop;
    if (answer == int_never) return newcomer->refuse_interval(now);
    if (answer == int_defer) {
        m_queue.push_defer(newcomer);
        return newcomer->defer_interval(now);
    }

    newcomer->m_beginning = true;
    if (answer == int_pause) {
        m_queue.push_pause(playing);
        playing->pause(now, m_classes[playing->priority()].display);
    } else if (playing) {
        stop_child(playing, now);
    }
    give_turn(newcomer, now);
    // If the newcomer did not become active, the queue gets the turn, so a child paused just above
    // can resume at the same `now`.
    play_next(now);
}

void excl::on_child_normal_end(time_node* child, smil_time now) {
    // One that ends while it is paused has lost its place to another.
    if (child != m_latest && child->m_attrs.get_fill() == fill_freeze) child->remove();
    play_next(now);
}

interrupt_type excl::answer_to(const time_node& newcomer, const time_node& playing) const {
    // The playing child's class decides, not the newcomer's: if 1 plays, a newcomer of 2 meets
    // `higher` of class 1, and one of 0 meets its `lower`.
    const priority_attrs& rules = m_classes[playing.priority()];
    if (newcomer.priority() == playing.priority()) return rules.peers;
    return newcomer.priority() > playing.priority() ? rules.higher : rules.lower;
}

void excl::stop_child(time_node* child, smil_time now) {
    child->set_state(ts_postactive, now, child);
    if (child->m_attrs.get_fill() == fill_freeze) child->remove();
    m_latest = nullptr;
}

void excl::give_turn(time_node* child, smil_time now) {
    // This must come before `m_latest` changes, as the filled child is found through it. A child
    // that was just paused is still active, so it is not removed here.
    if (time_node* filled = get_filled_child()) filled->remove();
    m_latest = child;
    if (child->is_paused())
        child->resume(now);
    else if (child->is_deferred())
        child->set_deferred_interval(now);
    else
        child->set_state(ts_active, now, child);
}

/// A child may pass its turn on at once, when its `expr` is false.
void excl::play_next(smil_time now) {
    while (m_queue.front() && !get_active_child()) give_turn(m_queue.front(), now);
}

}  // namespace velmora::smil2
