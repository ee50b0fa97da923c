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

    time_state_type ident() const { return m_ident; }
    const char* name() const { return time_state_str(m_ident); }
    /// One letter, for the signature of a tree.
    char sig() const { return "reacd"[m_ident]; }

protected:
    constexpr explicit time_state(time_state_type ident) : m_ident(ident) {}
    ~time_state() = default;

private:
    const time_state_type m_ident;
};

}  // namespace velmora::smil2
