#pragma once

#include "smil2/timing/smil_time.h"

namespace velmora::smil2 {

class time_node;

/// The states of a time node.
///
///     reset --parent begins--> proactive --> active <--> postactive --parent ends--> dead --parent begins--> reset
///
/// A child of a `seq` never begins twice: it passes straight through postactive.
enum time_state_type : int { ts_reset, ts_proactive, ts_active, ts_postactive, ts_dead };

const char* time_state_str(time_state_type state);

/// How a node behaves in one state. All nodes share the five instances.
///
/// `now` counts on the timeline of the node's sync node; `oproot` is the node at which an end or a reset started.
class time_state {
public:
    static const time_state& of(time_state_type type);

    virtual void enter(time_node&, smil_time /*now*/) const {}
    /// The node's instance times or its duration may have changed. This alters intervals, but never a state.
    virtual void sync_update(time_node&, smil_time /*now*/) const {}
    virtual void kill(time_node& node, smil_time now, time_node* oproot) const;
    virtual void reset(time_node& node, smil_time now, time_node* oproot) const;
    virtual void exit(time_node&, smil_time /*now*/, time_node* /*oproot*/) const {}

    virtual time_state_type ident() const = 0;
    virtual const char* name() const { return time_state_str(ident()); }
    /// One letter, for the signature of a tree.
    virtual char sig() const { return "reacd"[ident()]; }

protected:
    ~time_state() = default;
};

/// Before the parent begins.
class reset_state final : public time_state {
public:
    time_state_type ident() const override { return ts_reset; }
    void enter(time_node& node, smil_time) const override;
};

/// Waiting for an interval to come about, and then for its begin.
class waiting_state : public time_state {
public:
    void sync_update(time_node& node, smil_time now) const override;
    void kill(time_node& node, smil_time now, time_node* oproot) const override;
    void reset(time_node& node, smil_time now, time_node* oproot) const override;

protected:
    ~waiting_state() = default;

private:
    virtual smil_interval find_interval(time_node& node) const = 0;
};

/// Waiting for the first interval.
class proactive_state final : public waiting_state {
public:
    time_state_type ident() const override { return ts_proactive; }
    void enter(time_node& node, smil_time now) const override;

private:
    smil_interval find_interval(time_node& node) const override;
};

/// Playing an interval.
class active_state final : public time_state {
public:
    time_state_type ident() const override { return ts_active; }
    void enter(time_node& node, smil_time now) const override;
    void sync_update(time_node& node, smil_time now) const override;
    void exit(time_node& node, smil_time now, time_node* oproot) const override;

private:
    static void remove_predecessor(const time_node& node);
};

/// After an interval: holding the fill, and waiting for the next one.
class postactive_state final : public waiting_state {
public:
    time_state_type ident() const override { return ts_postactive; }
    void enter(time_node& node, smil_time now) const override;

private:
    smil_interval find_interval(time_node& node) const override;
};

/// Finished until the parent begins again or repeats. The fill may still show.
class dead_state final : public time_state {
public:
    time_state_type ident() const override { return ts_dead; }
    void exit(time_node& node, smil_time, time_node*) const override;
};

}  // namespace velmora::smil2
