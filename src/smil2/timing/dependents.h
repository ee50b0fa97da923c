#pragma once

#include "smil2/timing/q_smil_time.h"
#include "smil2/timing/sync_event.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::smil2 {

class sync_rule;

/// The rules that have one node as their syncbase, and what they have been told of its interval.
///
/// `oproot` is the node whose subtree is being ended or reset, if any. What happens to that subtree is kept from the
/// nodes inside it.
class dependents {
public:
    /// `rule` stays its target's.
    void add(sync_rule* rule);

    /// Tells the rules on `bound`, `tn_begin` or `tn_end`, its present time, or that there is no interval. A change
    /// that comes back here through a cycle of syncbases is not passed on, which cuts the cycle.
    void announce(q_smil_time timestamp, sync_event bound, std::optional<smil_time> time, const time_node* oproot);
    /// What has been announced is final: the next announcement is of a new interval.
    void close_interval();

    /// Gives an event to at most one rule of each target: it begins a target that waits, and ends one that plays.
    void raise(q_smil_time timestamp, smil_time time, sync_event e, int data, const time_node* oproot = nullptr) const;
    void raise(q_smil_time timestamp, smil_time time, sync_event e, const std::string& data) const;

private:
    /// What the rules on the begin or the end have been told.
    struct bound_state {
        std::optional<smil_time> announced;
        bool announcing = false;
    };

    /// Those on the begin, those on the end and those on events, each in the order in which they came.
    std::vector<sync_rule*> m_rules;
    bound_state m_begin;
    bound_state m_end;
};

}  // namespace velmora::smil2
