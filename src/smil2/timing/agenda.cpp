#include "smil2/timing/agenda.h"

#include "smil2/timing/time_node.h"

#include <algorithm>

namespace velmora::smil2 {

smil_time agenda::earliest() {
    for (time_node* child : m_invalid) refile(*child);
    m_invalid.clear();
    m_due.drop_outdated_top(entry::later, is_current());
    return m_due.empty() ? smil_time::unresolved : m_due.top().time;
}

void agenda::get_pending_events(std::vector<time_node*>& nodes) const {
    if (m_due.empty()) return;
    // Those that are due first lie at the top of the heap, each below another that is due as soon.
    const std::vector<entry>& heap = m_due.entries();
    const smil_time first = m_due.top().time;
    std::vector<entry> due;
    std::vector<std::size_t> to_visit{0};
    while (!to_visit.empty()) {
        const std::size_t at = to_visit.back();
        to_visit.pop_back();
        if (at >= heap.size() || heap[at].time != first) continue;
        if (is_current()(heap[at])) due.push_back(heap[at]);
        to_visit.push_back(2 * at + 1);
        to_visit.push_back(2 * at + 2);
    }
    std::ranges::sort(due, {}, &entry::position);
    const auto repeated = std::ranges::unique(due, {}, &entry::position);
    due.erase(repeated.begin(), repeated.end());
    for (const entry& e : due) e.child->get_pending_events(nodes);
}

void agenda::refile(time_node& child) {
    const int position = child.position();
    const smil_time time = child.next_pending_time();
    const smil_time old_time = std::exchange(m_times[position], time);
    if (time == old_time) return;
    m_due_children += int{time.is_definite()} - int{old_time.is_definite()};
    if (!time.is_definite()) return;
    m_due.push({time, position, &child}, m_due_children, entry::later, is_current());
}

}  // namespace velmora::smil2
