#include "smil2/timing/time_state.h"

#include "smil2/timing/time_container.h"

#include <array>

namespace velmora::smil2 {

void time_state::kill(time_node& node, smil_time now, time_node* oproot) const {
    node.set_state(ts_dead, now, oproot);
}

void time_state::reset(time_node& node, smil_time now, time_node* oproot) const {
    node.remove();
    node.set_state(ts_reset, now, oproot);
}

void reset_state::enter(time_node& node, smil_time) const {
    node.clear_timing();
}

void waiting_state::sync_update(time_node& node, smil_time now) const {
    if (!node.m_deferred && !node.m_beginning) node.set_interval(now, find_interval(node));
}

void waiting_state::kill(time_node& node, smil_time now, time_node* oproot) const {
    node.cancel_interval(now, oproot);
    time_state::kill(node, now, oproot);
}

void waiting_state::reset(time_node& node, smil_time now, time_node* oproot) const {
    node.cancel_interval(now, oproot);
    time_state::reset(node, now, oproot);
}

void proactive_state::enter(time_node& node, smil_time now) const {
    sync_update(node, now);
    node.begin_if_due(now);
}

smil_interval proactive_state::find_interval(time_node& node) const {
    if (node.awaits_predecessor()) return static_cast<const seq*>(node.up())->forecast_interval(node);
    return node.calc_first_interval();
}

void active_state::enter(time_node& node, smil_time now) const {
    node.m_active = true;
    node.m_beginning = false;
    node.clear_progress();
    remove_predecessor(node);
    if (!node.passes_tests()) return node.set_state(ts_postactive, now, &node);

    node.m_shown = true;
    node.node_started();
    node.reset_children(node.timestamp(now), &node);
    node.activate(now);
    node.startup_children(node.timestamp(now));
    node.raise_begin_event(node.timestamp(now));
}

void active_state::sync_update(time_node& node, smil_time now) const {
    // What the node's own end sets off comes back here, while the state is being left.
    if (node.is_active()) node.update_active_interval(now);
}

void active_state::exit(time_node& node, smil_time now, time_node* oproot) const {
    const smil_time end = std::clamp(now, node.m_interval.begin, node.m_interval.end);
    node.m_active = false;
    node.end_interruption(end);
    node.fill(end);
    node.kill_children(node.timestamp(end), oproot);
    node.raise_end_event(node.timestamp(end), oproot);
    node.played_interval(end);
}

void active_state::remove_predecessor(const time_node& node) {
    time_node* predecessor = node.predecessor();
    if (!predecessor) return;
    const fill_behavior fill = predecessor->m_attrs.get_fill();
    if (fill != fill_hold && fill != fill_transition) predecessor->remove();
}

void postactive_state::enter(time_node& node, smil_time now) const {
    node.cancel_interval(now, nullptr);
    if (!node.is_root() && node.parent_type() != common::tc_seq) return sync_update(node, now);
    node.set_state(ts_dead, now, nullptr);
    if (time_node* successor = node.next()) successor->raise_update_event(node.timestamp(now));
}

smil_interval postactive_state::find_interval(time_node& node) const {
    const bool used_up = node.m_attrs.get_restart() == restart_never && node.has_played();
    if (used_up || !node.up()->is_active()) return smil_interval::unresolved;
    return node.calc_next_interval(node.m_history.previous);
}

void dead_state::exit(time_node& node, smil_time, time_node*) const {
    node.remove();
}

const time_state& time_state::of(time_state_type type) {
    static constexpr reset_state reset;
    static constexpr proactive_state proactive;
    static constexpr active_state active;
    static constexpr postactive_state postactive;
    static constexpr dead_state dead;
    static constexpr std::array<const time_state*, 5> states{&reset, &proactive, &active, &postactive, &dead};
    return *states[type];
}

const char* time_state_str(time_state_type state) {
    static constexpr std::array names{"reset", "proactive", "active", "postactive", "dead"};
    return state >= ts_reset && state <= ts_dead ? names[state] : "unknown";
}

}  // namespace velmora::smil2
