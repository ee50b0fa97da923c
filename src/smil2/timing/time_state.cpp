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

/// Before the parent begins.
class reset_state final : public time_state {
public:
    constexpr reset_state() : time_state(ts_reset) {}

    void enter(time_node& node, smil_time) const override { node.clear_timing(); }
};

/// Waiting for an interval to come about, and then for its begin.
class waiting_state : public time_state {
public:
    void sync_update(time_node& node, smil_time now) const override {
        if (!node.m_deferred && !node.m_beginning) node.set_interval(now, find_interval(node));
    }

    void kill(time_node& node, smil_time now, time_node* oproot) const override {
        node.cancel_interval(now, oproot);
        time_state::kill(node, now, oproot);
    }

    void reset(time_node& node, smil_time now, time_node* oproot) const override {
        node.cancel_interval(now, oproot);
        time_state::reset(node, now, oproot);
    }

protected:
    using time_state::time_state;
    ~waiting_state() = default;

private:
    virtual smil_interval find_interval(time_node& node) const = 0;
};

/// Waiting for the first interval.
class proactive_state final : public waiting_state {
public:
    constexpr proactive_state() : waiting_state(ts_proactive) {}

    void enter(time_node& node, smil_time now) const override {
        sync_update(node, now);
        node.begin_if_due(now);
    }

private:
    smil_interval find_interval(time_node& node) const override {
        if (node.awaits_predecessor()) return static_cast<const seq*>(node.up())->forecast_interval(node);
        return node.calc_first_interval();
    }
};

/// Playing an interval.
class active_state final : public time_state {
public:
    constexpr active_state() : time_state(ts_active) {}

    void enter(time_node& node, smil_time now) const override {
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

    void sync_update(time_node& node, smil_time now) const override {
        // What the node's own end sets off comes back here, while the state is being left.
        if (node.is_active()) node.update_active_interval(now);
    }

    void exit(time_node& node, smil_time now, time_node* oproot) const override {
        const smil_time end = std::clamp(now, node.m_interval.begin, node.m_interval.end);
        node.m_active = false;
        node.end_interruption(end);
        node.fill(end);
        node.kill_children(node.timestamp(end), oproot);
        node.raise_end_event(node.timestamp(end), oproot);
        node.played_interval(end);
    }

private:
    static void remove_predecessor(const time_node& node) {
        time_node* predecessor = node.predecessor();
        if (!predecessor) return;
        const fill_behavior fill = predecessor->m_attrs.get_fill();
        if (fill != fill_hold && fill != fill_transition) predecessor->remove();
    }
};

/// After an interval: holding the fill, and waiting for the next one.
class postactive_state final : public waiting_state {
public:
    constexpr postactive_state() : waiting_state(ts_postactive) {}

    void enter(time_node& node, smil_time now) const override {
        node.cancel_interval(now, nullptr);
        if (!node.is_root() && node.parent_type() != common::tc_seq) return sync_update(node, now);
        node.set_state(ts_dead, now, nullptr);
        if (time_node* successor = node.next()) successor->raise_update_event(node.timestamp(now));
    }

private:
    smil_interval find_interval(time_node& node) const override {
        const bool used_up = node.m_attrs.get_restart() == restart_never && node.has_played();
        if (used_up || !node.up()->is_active()) return smil_interval::unresolved;
        return node.calc_next_interval(node.m_history.previous);
    }
};

/// Finished until the parent begins again or repeats. The fill may still show.
class dead_state final : public time_state {
public:
    constexpr dead_state() : time_state(ts_dead) {}

    void exit(time_node& node, smil_time, time_node*) const override { node.remove(); }
};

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
