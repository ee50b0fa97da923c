/*
 * Carries a time node from waiting through playing to its end, by way of shared state objects that
 * hold no data of their own. Everything they change lies in the node, which they reach through its
 * public operations and `state_door`. Waiting states look for an interval and install it; the
 * active state shows the node, runs its children and, on leaving, files the interval away as
 * history. From there a node looks for a further interval or, as the root or a child of a `seq`,
 * goes on to dead.
 */
#include "smil2/timing/time_state.h"

#include "smil2/timing/time_container.h"

#include <array>

namespace velmora::smil2 {

/// What the states use of a node beyond its public operations, the one way into it that they have.
class state_door {
public:
    explicit state_door(time_node& node) : m_node(node) {}

    void set_state(time_state_type state, smil_time now, time_node* oproot) const {
        m_node.set_state(state, now, oproot);
    }
    void clear_timing() const { m_node.clear_timing(); }
    bool is_beginning() const { return m_node.m_beginning; }

    smil_interval calc_first_interval() const { return m_node.calc_first_interval(); }
    /// The interval that follows the last one, or the moment at which an `excl` refused the node.
    smil_interval calc_next_interval() const { return m_node.calc_next_interval(m_node.m_history.previous); }
    void set_interval(smil_time now, const smil_interval& interval) const { m_node.set_interval(now, interval); }
    void update_active_interval(smil_time now) const { m_node.update_active_interval(now); }
    void cancel_interval(smil_time now, time_node* oproot) const { m_node.cancel_interval(now, oproot); }
    void played_interval(smil_time now) const { m_node.played_interval(now); }
    void begin_if_due(smil_time now) const { m_node.begin_if_due(now); }

    /// The node is active from here on, with nothing of an earlier interval left over.
    void begin_active() const {
        m_node.m_active = true;
        m_node.m_beginning = false;
        m_node.clear_progress();
    }
    void end_active() const { m_node.m_active = false; }
    bool passes_tests() const { return m_node.passes_tests(); }
    // Until `m_shown` is set, `fill` and `remove` return at once.
    void show() const {
        m_node.m_shown = true;
        m_node.node_started();
    }
    void activate(smil_time now) const { m_node.activate(now); }
    void end_interruption(smil_time now) const { m_node.end_interruption(now); }
    void fill(smil_time now) const { m_node.fill(now); }
    void remove() const { m_node.remove(); }

private:
    time_node& m_node;
};

// Does not remove what the node presents, so a fill can outlast the kill.
void time_state::kill(time_node& node, smil_time now, time_node* oproot) const {
    state_door(node).set_state(ts_dead, now, oproot);
}

void time_state::reset(time_node& node, smil_time now, time_node* oproot) const {
    const state_door door(node);
    door.remove();
    door.set_state(ts_reset, now, oproot);
}

void reset_state::enter(time_node& node, smil_time) const {
    state_door(node).clear_timing();
}

void waiting_state::sync_update(time_node& node, smil_time now) const {
    const state_door door(node);
    // A deferred node has to keep the interval that it will begin later, so no new search may
    // replace it. Finding the same interval again changes nothing and tells nobody; finding an
    // unresolved one withdraws the current one.
    if (!node.is_deferred() && !door.is_beginning()) door.set_interval(now, find_interval(node));
}

void waiting_state::kill(time_node& node, smil_time now, time_node* oproot) const {
    // Dependents must hear that the pending interval is off, and a deferred node has to leave the
    // queue of its `excl`.
    state_door(node).cancel_interval(now, oproot);
    time_state::kill(node, now, oproot);
}

void waiting_state::reset(time_node& node, smil_time now, time_node* oproot) const {
    state_door(node).cancel_interval(now, oproot);
    time_state::reset(node, now, oproot);
}

void proactive_state::enter(time_node& node, smil_time now) const {
    sync_update(node, now);
    state_door(node).begin_if_due(now);
}

smil_interval proactive_state::find_interval(time_node& node) const {
    // The cast relies on `awaits_predecessor` holding only for children of a `seq`.
    if (node.awaits_predecessor()) return static_cast<const seq*>(node.up())->forecast_interval(node);
    return state_door(node).calc_first_interval();
}

void active_state::enter(time_node& node, smil_time now) const {
    const state_door door(node);
    door.begin_active();
    // Comes before the tests, so a node that fails them still clears away its predecessor.
    remove_predecessor(node);
    if (!door.passes_tests()) return door.set_state(ts_postactive, now, &node);

    door.show();
    node.reset_children(node.timestamp(now), &node);
    door.activate(now);
    // Has to follow `activate`, which sets the duration that children read as `parent_dur` and
    // makes the clock that theirs run on.
    node.startup_children(node.timestamp(now));
    node.raise_begin_event(node.timestamp(now));
}

void active_state::sync_update(time_node& node, smil_time now) const {
    // What the node's own end sets off comes back here, while the state is being left.
    if (node.is_active()) state_door(node).update_active_interval(now);
}

void active_state::exit(time_node& node, smil_time now, time_node* oproot) const {
    const state_door door(node);
    const smil_interval& interval = node.get_current_interval();
    // A late call must not stretch the interval: with 1000 to 5000, a `now` of 5200 ends it at
    // 5000.
    const smil_time end = std::clamp(now, interval.begin, interval.end);
    door.end_active();
    // `fill` subtracts the paused time, so the pause is closed first. A node begun at 1000, paused
    // at 3000 and ended at 5000 freezes its clock at 2000. `played_interval` comes last because it
    // clears the interval whose begin `fill` reads.
    door.end_interruption(end);
    door.fill(end);
    node.kill_children(node.timestamp(end), oproot);
    node.raise_end_event(node.timestamp(end), oproot);
    door.played_interval(end);
}

void active_state::remove_predecessor(const time_node& node) {
    time_node* predecessor = node.predecessor();
    if (!predecessor) return;
    const fill_behavior fill = predecessor->get_time_attrs()->get_fill();
    // A held fill stays, and a transition fill is left for `on_transitioned` to remove.
    if (fill != fill_hold && fill != fill_transition) state_door(*predecessor).remove();
}

void postactive_state::enter(time_node& node, smil_time now) const {
    const state_door door(node);
    door.cancel_interval(now, nullptr);
    if (!node.is_root() && node.parent_type() != common::tc_seq) return sync_update(node, now);
    door.set_state(ts_dead, now, nullptr);
    if (time_node* successor = node.next()) successor->raise_update_event(node.timestamp(now));
}

smil_interval postactive_state::find_interval(time_node& node) const {
    const bool used_up = node.get_time_attrs()->get_restart() == restart_never && node.has_played();
    // `enter` sends the root straight to dead, so a node that gets here has a parent.
    if (used_up || !node.up()->is_active()) return smil_interval::unresolved;
    return state_door(node).calc_next_interval();
}

void dead_state::exit(time_node& node, smil_time, time_node*) const {
    state_door(node).remove();
}

const time_state& time_state::of(time_state_type type) {
    static constexpr reset_state reset;
    static constexpr proactive_state proactive;
    static constexpr active_state active;
    static constexpr postactive_state postactive;
    static constexpr dead_state dead;
    // Indexed by the enum's value, so the order must match `time_state_type`; `type` is not
    // range-checked.
    static constexpr std::array<const time_state*, 5> states{&reset, &proactive, &active, &postactive, &dead};
    return *states[type];
}

const char* time_state_str(time_state_type state) {
    static constexpr std::array names{"reset", "proactive", "active", "postactive", "dead"};
    return state >= ts_reset && state <= ts_dead ? names[state] : "unknown";
}

}  // namespace velmora::smil2
