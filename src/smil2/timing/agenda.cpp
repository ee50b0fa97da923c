#include "smil2/timing/agenda.h"

#include "smil2/timing/time_node.h"

namespace velmora::smil2 {

smil_time agenda::earliest() {
    for (time_node* child : m_invalid) refile(*child);
    m_invalid.clear();
    return m_due.empty() ? smil_time::unresolved : m_due.begin()->first.first;
}

void agenda::get_pending_events(std::vector<time_node*>& nodes) const {
    for (const auto& [key, child] : m_due) {
        if (key.first != m_due.begin()->first.first) return;
        child->get_pending_events(nodes);
    }
}

void agenda::refile(time_node& child) {
    const int position = child.position();
    const smil_time time = child.next_pending_time();
    const smil_time old_time = std::exchange(m_times[position], time);
    if (time == old_time) return;
    m_due.erase({old_time, position});
    if (time.is_definite()) m_due.emplace(std::pair(time, position), &child);
}

}  // namespace velmora::smil2
