// A time node's rules, and the events that it raises as a syncbase.

#include "smil2/timing/element_actions.h"
#include "smil2/timing/time_node.h"

namespace velmora::smil2 {

// The rule goes into the list before it is attached, because its syncbase keeps a bare pointer to
// it. The list holds pointers, so the rule stays put when the list grows.
void time_node::add_begin_rule(std::unique_ptr<sync_rule> rule) {
    attach(*m_begin_rules.emplace_back(std::move(rule)), rt_begin);
}

void time_node::add_end_rule(std::unique_ptr<sync_rule> rule) {
    attach(*m_end_rules.emplace_back(std::move(rule)), rt_end);
}

void time_node::set_transout_rule(std::unique_ptr<sync_rule> rule) {
    m_transout_rule = std::move(rule);
    attach(*m_transout_rule, rt_transout);
}

// Ties the rule to both its ends: this node as the target, and the syncbase, which may be any
// node, as the one that will raise it. The rule must already know its syncbase and event.
void time_node::attach(sync_rule& rule, rule_type type) {
    rule.set_target(this, type);
    rule.get_syncbase()->add_dependent(&rule, rule.get_syncbase_event());
}

void time_node::add_dependent(sync_rule* rule, sync_event e) {
    rule->set_syncbase(this, e);
    m_dependents.add(rule);
}

void time_node::raise_begin_event(q_smil_time t) {
    on_add_instance(t, tn_begin_event);
}

// `repeat` counts the index up before it calls this, so the first repeat carries 1.
void time_node::raise_repeat_event(q_smil_time t) {
    on_add_instance(t, tn_repeat_event, m_repeat_index);
}

void time_node::raise_end_event(q_smil_time t, time_node* oproot) {
    // The end becomes the actual one before it is announced: an interval due to end at 12 but cut
    // off at 8 is announced as ending at 8.
    m_interval.end = sync_time(t);
    announce_interval(m_interval.end, oproot);
    on_add_instance(t, tn_end_event, 0, oproot);
    if (is_root()) m_context->done_playback();
    tell_stopped();
}

void time_node::raise_activate_event(q_smil_time t) {
    on_add_instance(t, tn_activate_event);
    if (is_link()) follow_link(*m_node, *m_context);
}

void time_node::raise_inbounds_event(q_smil_time t) {
    on_add_instance(t, tn_inbounds_event);
}

void time_node::raise_outofbounds_event(q_smil_time t) {
    on_add_instance(t, tn_outofbounds_event);
}

void time_node::raise_focusin_event(q_smil_time t) {
    on_add_instance(t, tn_focusin_event);
}

void time_node::raise_focusout_event(q_smil_time t) {
    on_add_instance(t, tn_focusout_event);
}

void time_node::raise_accesskey(std::pair<q_smil_time, int> key) {
    on_add_instance(key.first, tn_accesskey, key.second);
}

void time_node::raise_marker_event(std::pair<q_smil_time, std::string> marker) {
    on_add_instance(marker.first, tn_marker_event, marker.second);
}

void time_node::raise_state_change(std::pair<q_smil_time, std::string> change) {
    on_add_instance(change.first, tn_state_change, change.second);
}

// Puts `t` on the sync node's timeline first: 3 on the own timeline of a node whose origin is 5
// goes out as 8. An unresolved or indefinite time raises nothing.
void time_node::on_add_instance(q_smil_time t, sync_event e, int data, time_node* oproot) {
    const smil_time now = sync_time(t);
    if (now.is_definite()) m_dependents.raise(timestamp(now), now, e, data, oproot);
}

void time_node::on_add_instance(q_smil_time t, sync_event e, const std::string& data) {
    const smil_time now = sync_time(t);
    if (now.is_definite()) m_dependents.raise(timestamp(now), now, e, data);
}

}  // namespace velmora::smil2
