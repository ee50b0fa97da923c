#pragma once

#include "smil2/timing/stale_heap.h"
#include "smil2/timing/time_attrs.h"

#include <optional>
#include <vector>

namespace velmora::smil2 {

class time_node;

/// What the children of a container say about its end, under the rule `first`, `last` or `all`. It is kept up to date
/// child by child, so that a change costs the same in a container of any size.
class endsync_tally {
public:
    explicit endsync_tally(endsync_rule rule) : m_rule(rule) {}

    /// Counts `child` in, in place of what it said before.
    void update(const time_node& child);

    endsync_rule rule() const { return m_rule; }
    /// Whether the children have ended the container's simple duration.
    bool is_met() const;
    /// When they are going to, as far as is known, on the container's timeline.
    smil_time expected_end() const;

private:
    struct vote {
        std::optional<smil_time> end;
        bool decides = false;  ///< Under `first` it ends the container; under the other rules it keeps it going.
    };

    /// A child's end on the heap. It is out of date once the child says another.
    struct end_entry {
        smil_time end;
        int position;
    };

    vote vote_of(const time_node& child) const;
    /// The order of the heap, which has the end that counts on top: the first or the last.
    auto below() const {
        return [this](const end_entry& a, const end_entry& b) {
            return m_rule == esr_first ? b.end < a.end : a.end < b.end;
        };
    }
    auto is_current() const {
        return [this](const end_entry& e) { return m_votes[e.position].end == e.end; };
    }

    const endsync_rule m_rule;
    std::vector<vote> m_votes;  ///< By position.
    stale_heap<end_entry> m_ends;
    int m_known_ends = 0;  ///< The votes with an end.
    int m_deciders = 0;
};

}  // namespace velmora::smil2
