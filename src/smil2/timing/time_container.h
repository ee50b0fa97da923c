#pragma once

#include "smil2/timing/endsync_tally.h"
#include "smil2/timing/seq_forecast.h"
#include "smil2/timing/time_node.h"

#include <optional>

namespace velmora::smil2 {

/// A node that, unless its attributes say otherwise, lasts as long as its children do by its `endsync` rule.
class time_container : public time_node {
public:
    /// Unresolved until the children have been started.
    smil_time get_implicit_dur() override;
    bool end_sync_cond_applicable() const override { return get_time_attrs()->has_implicit_dur(); }
    bool end_sync_cond() const override;

    void reset() override;
    using time_node::reset;
    void startup_children(q_smil_time t) override;
    void kill_children(q_smil_time t, time_node* oproot) override;

    /// Called once, when the container has all of its children.
    virtual void children_built();

protected:
    using time_node::time_node;

    void child_changed(time_node& child, smil_time now) override;

    /// The one child whose end is the container's, in place of the rule. Null for the rule to apply.
    virtual const time_node* find_deciding_child();

private:
    bool counts(const time_node& child) const;
    bool only_leaves_remain() const;

    const time_node* m_deciding_child = nullptr;
    bool m_empty = true;
    std::optional<endsync_tally> m_tally;  ///< Present while the children run.
};

/// Plays its children side by side.
class par final : public time_container {
public:
    par(time_node_context* ctx, const lib::node_interface* n) : time_container(ctx, n, common::tc_par) {}
};

/// Plays its children one after the other, and ends with the last.
class seq final : public time_container {
public:
    seq(time_node_context* ctx, const lib::node_interface* n) : time_container(ctx, n, common::tc_seq) {}

    void reset() override;
    using time_node::reset;
    void startup_children(q_smil_time t) override;
    void kill_children(q_smil_time t, time_node* oproot) override;

    /// The interval of a child whose predecessor has yet to end; unresolved unless it is both known and needed.
    smil_interval forecast_interval(time_node& child) const;

private:
    void child_changed(time_node& child, smil_time now) override;
    const time_node* find_deciding_child() override { return lib::node_navigator<time_node>::get_last_child(this); }

    std::optional<seq_forecast> m_forecast;  ///< Present while the children run.
};

}  // namespace velmora::smil2
