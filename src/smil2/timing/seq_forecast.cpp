/*
 * Works out when the watched children of a sequence get their turn: the constructor sums the
 * lengths in between once, and `update` adds a child's end to that sum in a single look-up.
 */
#include "smil2/timing/seq_forecast.h"

#include "smil2/timing/time_node.h"

#include <algorithm>

namespace velmora::smil2 {
namespace {

/// A child that ends with a syncbase has no length of its own, so it cannot be leapt over.
bool is_watched(const time_node& child) {
    const auto is_syncbase_value = [](const sync_value_struct& value) { return value.type == sv_syncbase; };
    return child.is_syncbase() || !child.next() ||
           std::ranges::any_of(child.get_time_attrs()->get_end_list(), is_syncbase_value);
}

}  // namespace

seq_forecast::seq_forecast(time_node& sequence) {
    time_node* child = lib::node_navigator<time_node>::get_last_child(&sequence);
    if (!child) return;
    m_entries.resize(child->position() + 1);
    // Runs from the last child to the first, as each entry builds on its successor's. With A, B of
    // 5000, C of 3000 and a last D, B and C unwatched, C gets {D, 0}, B {D, 3000} and A {D, 8000}.
    for (; child->predecessor(); child = child->predecessor()) {
        const entry& own = m_entries[child->position()];
        m_entries[child->position() - 1] =
            is_watched(*child) ? entry{child, 0} : entry{own.next_watched, child->calc_length() + own.gap};
    }
}

time_node* seq_forecast::update(const time_node& child) {
    const entry& own = m_entries[child.position()];
    if (!own.next_watched) return nullptr;
    // If A ends at 2000 and 8000 lie in between, D's turn comes at 10000. An end equal to the one
    // on record counts as no move.
    const smil_time end = child.get_last_interval().end + own.gap;
    const bool moved = std::exchange(m_entries[own.next_watched->position()].predecessor_end, end) != end;
    return moved ? own.next_watched : nullptr;
}

// The first child's stays unresolved too, since no entry points to it.
smil_time seq_forecast::predecessor_end(const time_node& child) const {
    return m_entries[child.position()].predecessor_end;
}

}  // namespace velmora::smil2
