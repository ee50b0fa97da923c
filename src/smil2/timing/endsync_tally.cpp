#include "smil2/timing/endsync_tally.h"

#include "smil2/timing/time_node.h"

#include <algorithm>

namespace velmora::smil2 {

void endsync_tally::update(const time_node& child) {
    if (std::ssize(m_votes) <= child.position()) m_votes.resize(child.position() + 1);
    const vote now = vote_of(child);
    const vote before = std::exchange(m_votes[child.position()], now);
    m_deciders += now.decides - before.decides;
    if (now.end == before.end) return;
    m_known_ends += int{now.end.has_value()} - int{before.end.has_value()};
    if (now.end) m_ends.push({*now.end, child.position()}, m_known_ends, below(), is_current());
    m_ends.drop_outdated_top(below(), is_current());
}

bool endsync_tally::is_met() const {
    return m_rule == esr_first ? m_deciders > 0 : m_deciders == 0;
}

smil_time endsync_tally::expected_end() const {
    if (m_ends.empty()) return m_rule == esr_first ? smil_time::unresolved : 0;
    return std::max<smil_time>(m_ends.top().end, 0);
}

endsync_tally::vote endsync_tally::vote_of(const time_node& child) const {
    const bool interrupted = child.is_paused() || child.is_deferred();
    if (m_rule == esr_first) {
        const bool known = child.has_played() || !interrupted;
        return {known ? child.get_first_interval().end : smil_time::unresolved, child.has_played()};
    }
    const smil_interval& last = child.get_last_interval();
    if (!last.is_valid()) return m_rule == esr_all ? vote{smil_time::unresolved, true} : vote{};
    return {interrupted ? smil_time::unresolved : last.end, child.get_current_interval().is_valid()};
}

}  // namespace velmora::smil2
