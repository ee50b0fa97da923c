#include "smil2/timing/agenda.h"

#include "smil2/timing/time_node.h"

#include <algorithm>

namespace velmora::smil2 {

smil_time agenda::earliest() {
    for (time_node* child : m_invalid) refile(*child);
    m_invalid.clear();
    while (!m_due.empty() && !is_current(m_due.front())) {
        std::ranges::pop_heap(m_due, entry::later);
        m_due.pop_back();
    }
    return m_due.empty() ? smil_time::unresolved : m_due.front().time;
}

void agenda::get_pending_events(std::vector<time_node*>& nodes) const {
    if (m_due.empty()) return;
    // Those that are due first lie at the top of the heap, each below another that is due as soon.
    const smil_time first = m_due.front().time;
    std::vector<entry> due;
    std::vector<std::size_t> to_visit{0};
    while (!to_visit.empty()) {
        const std::size_t at = to_visit.back();
        to_visit.pop_back();
        if (at >= m_due.size() || m_due[at].time != first) continue;
        if (is_current(m_due[at])) due.push_back(m_due[at]);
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
    m_due.push_back({time, position, &child});
    std::ranges::push_heap(m_due, entry::later);
    if (std::ssize(m_due) > 2 * m_due_children + 64) drop_outdated();
}

void agenda::drop_outdated() {
    std::erase_if(m_due, [this](const entry& e) { return !is_current(e); });
    std::ranges::sort(m_due, [](const entry& a, const entry& b) { return entry::later(b, a); });
    const auto repeated =
        std::ranges::unique(m_due, [](const entry& a, const entry& b) { return a.position == b.position; });
    m_due.erase(repeated.begin(), repeated.end());
    std::ranges::make_heap(m_due, entry::later);
}

}  // namespace velmora::smil2
