#pragma once

#include "smil2/timing/sync_rule.h"
#include "smil2/timing/time_attrs.h"

namespace velmora::smil2 {

/// What the interval calculation needs to know of a node.
class schedulable {
public:
    virtual ~schedulable() = default;

    virtual const time_attrs* get_time_attrs() const = 0;
    /// The duration of the media, or of the children.
    virtual smil_time get_implicit_dur() = 0;
    /// The simple duration as it was when the present iteration began.
    virtual smil_time get_last_dur() const = 0;
};

/// How far a node has come in the interval that it is playing.
struct interval_progress {
    int repeat_index = 0;     ///< The iterations that are complete.
    smil_time repeat_offset;  ///< What they took together.
    smil_time paused_time;    ///< Indefinite while the node is paused.
};

/// SMIL's arithmetic of durations and intervals, for one node. Begins and ends count on its parent's timeline.
class time_calc {
public:
    explicit time_calc(schedulable& node, interval_progress progress = {})
        : m_node(node), m_attrs(*node.get_time_attrs()), m_progress(progress) {}

    /// `dur` multiplied by the speed, and doubled by `autoReverse`.
    smil_time time_manipulated(smil_time dur) const;
    /// The simple duration.
    smil_time calc_dur() const;
    /// The active duration that `repeatCount` gives.
    smil_time calc_active_rad() const;
    /// The active duration that the simple duration and both repeat attributes give.
    smil_time calc_intermediate_ad() const;
    /// The active duration before `min` and `max`. `end` is the end instance that applies, if any.
    smil_time calc_preliminary_ad(smil_time begin, smil_time end = smil_time::unresolved) const;
    /// The active duration, pauses included.
    smil_time calc_ad(smil_time begin, smil_time end = smil_time::unresolved) const;
    smil_time calc_end(smil_time begin, smil_time end = smil_time::unresolved) const;

    /// The first interval that reaches into the parent's simple duration, or the unresolved one.
    smil_interval calc_first_interval(const instance_times& begins, instance_times ends, smil_time parent_dur) const;
    /// The interval that follows `previous`, or the unresolved one.
    smil_interval calc_next_interval(const instance_times& begins, const instance_times& ends, smil_time parent_dur,
                                     const smil_interval& previous) const;
    /// The end of an interval that has begun.
    smil_time calc_interval_end(smil_time begin, const instance_times& ends, const smil_interval& previous) const;

private:
    smil_time calc_min() const;
    smil_interval interval_from(smil_time begin, instance_times::const_iterator end, const instance_times& ends) const;

    schedulable& m_node;
    const time_attrs& m_attrs;
    const interval_progress m_progress;
};

}  // namespace velmora::smil2
