#include "smil2/timing/dependents.h"

#include "smil2/timing/time_node.h"

#include <unordered_set>
#include <utility>

namespace velmora::smil2 {
namespace {

/// The rules that an event is offered to, in the order of their claims to it.
struct claim {
    bool target_is_active;
    rule_type type;
};
constexpr claim claims[] = {{false, rt_begin}, {false, rt_end}, {true, rt_end}, {true, rt_begin}};

/// A child of a `seq` listens only during its turn, so that a key that ends each slide ends one at a time.
bool listens(const time_node& target, const time_node* oproot) {
    if (target.parent_type() == common::tc_seq && (!target.is_alive() || target.awaits_predecessor())) return false;
    return !oproot || (&target != oproot && !target.is_descendent_of(oproot));
}

template <class Data>
void offer_event(const std::vector<sync_rule*>& rules, q_smil_time timestamp, smil_time time, sync_event e,
                 const Data& data, const time_node* oproot) {
    std::vector<sync_rule*> listeners;
    for (sync_rule* rule : rules)
        if (rule->get_syncbase_event() == e && listens(*rule->get_target(), oproot)) listeners.push_back(rule);

    std::unordered_set<const time_node*> served;
    for (const auto [target_is_active, type] : claims) {
        for (sync_rule* rule : listeners) {
            const time_node* target = rule->get_target();
            if (rule->get_target_attr() != type || target->is_active() != target_is_active) continue;
            if (!served.contains(target) && rule->add_instance(timestamp, time, data)) served.insert(target);
        }
    }
}

}  // namespace

void dependents::add(sync_rule* rule) {
    m_rules.push_back(rule);
}

void dependents::announce(q_smil_time timestamp, sync_event bound, std::optional<smil_time> time,
                          const time_node* oproot) {
    bound_state& listeners = bound == tn_begin ? m_begin : m_end;
    if (listeners.announcing || listeners.announced == time) return;
    const std::optional<smil_time> old_time = std::exchange(listeners.announced, time);

    listeners.announcing = true;
    for (sync_rule* rule : m_rules) {
        if (rule->get_syncbase_event() != bound || rule->is_local_to(oproot)) continue;
        if (!old_time)
            rule->new_instance(timestamp, *time);
        else if (!time)
            rule->cancel_instance(timestamp, *old_time);
        else
            rule->update_instance(timestamp, *time, *old_time);
    }
    listeners.announcing = false;
}

void dependents::close_interval() {
    m_begin.announced.reset();
    m_end.announced.reset();
}

void dependents::raise(q_smil_time timestamp, smil_time time, sync_event e, int data, const time_node* oproot) const {
    offer_event(m_rules, timestamp, time, e, data, oproot);
}

void dependents::raise(q_smil_time timestamp, smil_time time, sync_event e, const std::string& data) const {
    offer_event(m_rules, timestamp, time, e, data, nullptr);
}

}  // namespace velmora::smil2
