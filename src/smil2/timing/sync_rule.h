#pragma once

#include "smil2/timing/q_smil_time.h"
#include "smil2/timing/sync_event.h"

#include <set>
#include <string>
#include <vector>

namespace velmora::smil2 {

/// What a rule gives times for.
enum rule_type : int { rt_begin, rt_end, rt_transout };

const char* rule_type_str(rule_type type);

using instance_times = std::multiset<smil_time>;

/// An edge of the timegraph: it turns what happens to its syncbase into instance times for its target, which owns it.
///
/// Times that come in count on the timeline of the syncbase's sync node, times that go out on that of the target's.
class sync_rule {
public:
    virtual ~sync_rule() = default;

    virtual void get_instance_times(instance_times&) const {}
    /// The subtree of the given node starts afresh; with null, the whole tree.
    virtual void reset(time_node*) {}
    /// Whether the rule keeps times that a reset takes away.
    virtual bool holds_times() const { return false; }

    /// The syncbase has got an interval, has lost it, or has changed it.
    virtual void new_instance(q_smil_time /*timestamp*/, smil_time /*instance*/) {}
    virtual void cancel_instance(q_smil_time /*timestamp*/, smil_time /*instance*/) {}
    virtual void update_instance(q_smil_time /*timestamp*/, smil_time /*instance*/, smil_time /*old_instance*/) {}

    /// The syncbase has raised its event. Returns whether the rule waits for the event with this `data`.
    virtual bool add_instance(q_smil_time /*timestamp*/, smil_time /*instance*/, int /*data*/) { return false; }
    virtual bool add_instance(q_smil_time /*timestamp*/, smil_time /*instance*/, const std::string& /*data*/) {
        return false;
    }

    /// Both nodes are in their tree by the time of these calls.
    virtual void set_target(time_node* target, rule_type type) = 0;
    virtual void set_syncbase(time_node* syncbase, sync_event e) = 0;
    virtual time_node* get_target() const = 0;
    virtual time_node* get_syncbase() const = 0;
    virtual rule_type get_target_attr() const = 0;
    virtual sync_event get_syncbase_event() const = 0;
    /// As in "img.begin=previous.end + offset".
    virtual std::string to_string() const = 0;
    /// What the rule adds to the times of its syncbase.
    virtual smil_time get_offset() const = 0;

    /// Whether both ends of the rule lie below `n`, so that its times go when `n` starts afresh.
    bool is_local_to(const time_node* n) const;
};

/// What all rules share: their two nodes, and the way of a time from one to the other.
class sync_rule_impl : public sync_rule {
public:
    sync_rule_impl(time_node* syncbase, sync_event e, smil_time offset = 0)
        : m_syncbase(syncbase), m_syncbase_event(e), m_offset(offset) {}

    void set_target(time_node* target, rule_type type) final;
    void set_syncbase(time_node* syncbase, sync_event e) final;
    time_node* get_target() const final { return m_target; }
    time_node* get_syncbase() const final { return m_syncbase; }
    rule_type get_target_attr() const final { return m_target_attr; }
    sync_event get_syncbase_event() const final { return m_syncbase_event; }
    std::string to_string() const final;
    smil_time get_offset() const final { return m_offset; }

protected:
    /// A rule keeps times on the nearest timeline that both of its nodes share. There they stay right while the
    /// containers in between repeat or pause.
    smil_time to_ref(smil_time syncbase_time) const;
    smil_time from_ref(smil_time ref_time) const;

    /// Has the target look at its interval again.
    void update_target(q_smil_time timestamp) const;

private:
    void eval_refnode();
    smil_time ref_origin() const;

    time_node* m_syncbase;
    time_node* m_target = nullptr;
    const time_node* m_refnode = nullptr;
    sync_event m_syncbase_event;
    rule_type m_target_attr = rt_begin;
    const smil_time m_offset;
};

/// A fixed time on the parent's timeline.
class offset_rule final : public sync_rule_impl {
public:
    offset_rule(time_node* parent, smil_time offset) : sync_rule_impl(parent, tn_begin, offset) {}

    void get_instance_times(instance_times& result) const override { result.insert(get_offset()); }
};

/// A rule that collects the times that its syncbase reports.
class collecting_rule : public sync_rule_impl {
public:
    using sync_rule_impl::sync_rule_impl;

    void get_instance_times(instance_times& result) const override;
    bool holds_times() const override { return !m_instances.empty(); }

protected:
    struct instance {
        smil_time reported;
        smil_time on_ref;
    };

    /// Forgets times that are long past, so that a document can run for ever.
    void append(q_smil_time timestamp, smil_time reported);

    std::vector<instance> m_instances;  ///< The oldest first.
};

/// Follows the begin or the end of the syncbase's intervals.
class model_rule : public collecting_rule {
public:
    using collecting_rule::collecting_rule;

    void reset(time_node* n) override;
    void new_instance(q_smil_time timestamp, smil_time time) override;
    void cancel_instance(q_smil_time timestamp, smil_time time) override;
    void update_instance(q_smil_time timestamp, smil_time time, smil_time old_time) override;

protected:
    virtual void instances_changed(q_smil_time timestamp) { update_target(timestamp); }

private:
    /// Only the latest instance can still change.
    bool holds(smil_time time) const { return !m_instances.empty() && m_instances.back().reported == time; }
    void log_missing(const std::string& call) const;
};

/// Gives the start of a node's outgoing transition, which has no bearing on its interval.
class transout_rule final : public model_rule {
public:
    transout_rule(time_node* node, smil_time transition_dur) : model_rule(node, tn_end, 0 - transition_dur) {}

private:
    void instances_changed(q_smil_time) override {}
};

/// Waits for an event of the syncbase that carries the given data.
class event_rule final : public collecting_rule {
public:
    event_rule(time_node* syncbase, sync_event e, smil_time offset, int iparam = 0, std::string sparam = {})
        : collecting_rule(syncbase, e, offset), m_iparam(iparam), m_sparam(std::move(sparam)) {}

    void reset(time_node*) override { m_instances.clear(); }
    bool add_instance(q_smil_time timestamp, smil_time time, int data) override;
    bool add_instance(q_smil_time timestamp, smil_time time, const std::string& data) override;

private:
    bool accept(q_smil_time timestamp, smil_time time);

    const int m_iparam;
    const std::string m_sparam;
};

/// Gives no times, but has its target updated when the syncbase changes or loses an interval.
class trigger_rule final : public sync_rule_impl {
public:
    trigger_rule(time_node* syncbase, sync_event e) : sync_rule_impl(syncbase, e) {}

    void new_instance(q_smil_time, smil_time) override;
    void cancel_instance(q_smil_time timestamp, smil_time) override { update_target(timestamp); }
    void update_instance(q_smil_time timestamp, smil_time, smil_time) override { update_target(timestamp); }
};

}  // namespace velmora::smil2
