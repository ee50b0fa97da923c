/*
 * Works out how long a node plays and which begin and end make up its intervals. Durations build
 * up in layers: one iteration, then repeats, then an explicit end, then the min and max limits.
 * The interval searches pick instances from the ordered sets and leave calc_end to turn them into
 * a real end. Repeats and pauses so far come from the progress given at construction.
 */
#include "smil2/timing/time_calc.h"

#include "velmora/lib/geometry.h"

#include <algorithm>
#include <cmath>

namespace velmora::smil2 {
namespace {

/// `dur` times `factor`, rounded.
smil_time scaled(smil_time dur, double factor) {
    if (!dur.is_definite()) return dur;
    return smil_time::saturated(lib::saturate<smil_time::value_type>(std::floor(dur.count() * factor + 0.5)));
}

/// The first end that can go with `begin`. One that has ended the previous interval is used up.
instance_times::const_iterator end_for(smil_time begin, const instance_times& ends, const smil_interval& previous) {
    // After an interval that ended at 5, a begin at 5 with ends at 5 and 9 takes 9. A begin at 6
    // may still take an end at 6.
    return begin == previous.end ? ends.upper_bound(begin) : ends.lower_bound(begin);
}

}  // namespace

smil_time time_calc::time_manipulated(smil_time dur) const {
    if (!dur.is_definite()) return dur;
    const std::int64_t hundredths = std::llround(std::abs(m_attrs.get_speed()) * 100);
    dur = smil_time::saturated(dur.count() * hundredths / 100);
    return m_attrs.auto_reverse() ? dur + dur : dur;
}

smil_time time_calc::calc_dur() const {
    if (m_attrs.has_implicit_dur()) return m_node.get_implicit_dur();
    return m_attrs.get_dur_type() == dt_definite ? time_manipulated(m_attrs.get_dur()) : smil_time::indefinite;
}

// With a count of 3.5, a duration of 4000 and two complete iterations that took 7000, the result
// is 7000 + 1.5 * 4000 = 13000.
smil_time time_calc::calc_active_rad() const {
    smil_time dur = m_attrs.get_dur_type() == dt_definite ? calc_dur() : m_node.get_implicit_dur();
    if (!dur.is_definite()) dur = m_node.get_last_dur();
    if (!dur.is_definite()) return smil_time::unresolved;
    if (m_attrs.get_rcount() == time_attrs::indefinite_rcount) return smil_time::indefinite;
    // Iterations that take their length from media or children need not all be alike.
    return m_progress.repeat_offset + scaled(dur, m_attrs.get_rcount() - m_progress.repeat_index);
}

smil_time time_calc::calc_intermediate_ad() const {
    const smil_time dur = calc_dur();
    if (!m_attrs.repeats()) return dur;
    // Iterations without length would never fill a repeat duration, so the node ends with what the
    // complete ones took.
    if (dur == 0) return m_progress.repeat_offset;
    return m_attrs.specified_rcount() ? std::min(m_attrs.get_rdur(), calc_active_rad()) : m_attrs.get_rdur();
}

smil_time time_calc::calc_preliminary_ad(smil_time begin, smil_time end) const {
    // Pauses lengthen what is played out but not end - begin, since an end is a fixed point on the
    // parent's timeline.
    const smil_time played_out = calc_intermediate_ad() + m_progress.paused_time;
    if (!m_attrs.specified_end() || m_attrs.end_is_indefinite()) return played_out;
    return m_attrs.has_dur_specifier() ? std::min(end - begin, played_out) : end - begin;
}

smil_time time_calc::calc_ad(smil_time begin, smil_time end) const {
    const smil_time at_least_min = std::max(calc_min(), calc_preliminary_ad(begin, end));
    return std::min(m_attrs.get_max() + m_progress.paused_time, at_least_min);
}

// A min can carry the active end past the given one: begin 0, end 3 and min 5 end at 5. So the end
// is not imposed again where calc_ad could weigh it.
smil_time time_calc::calc_end(smil_time begin, smil_time end) const {
    const smil_time active_end = begin + calc_ad(begin, end);
    // An end holds even where it lies further from the begin than a duration can say.
    return (end - begin).is_definite() ? active_end : std::min(active_end, end);
}

smil_interval time_calc::calc_first_interval(const instance_times& begins, instance_times ends,
                                             smil_time parent_dur) const {
    auto begin = begins.begin();
    while (begin != begins.end() && *begin <= parent_dur) {
        const auto end = ends.lower_bound(*begin);
        const smil_interval interval = interval_from(*begin, end, ends);
        // An interval that is over by 0 is passed by and its end used up. With a duration of 8,
        // begins at -10 and -4 and ends at -6 and 2, the first try is -10 to -6 and the second, -4
        // to 2, is returned.
        if (interval.end > 0 || interval.begin == 0) return interval;
        if (end != ends.end()) ends.erase(end);
        // A zero-length interval ends where it begins, so lower_bound would find the same begin
        // again and the loop would not finish.
        begin = interval.is_zero_dur() ? begins.upper_bound(interval.end) : begins.lower_bound(interval.end);
    }
    return smil_interval::unresolved;
}

smil_interval time_calc::calc_next_interval(const instance_times& begins, const instance_times& ends,
                                            smil_time parent_dur, const smil_interval& previous) const {
    const auto begin = previous.is_zero_dur() ? begins.upper_bound(previous.end) : begins.lower_bound(previous.end);
    if (begin == begins.end() || *begin >= parent_dur) return smil_interval::unresolved;
    return interval_from(*begin, end_for(*begin, ends, previous), ends);
}

smil_time time_calc::calc_interval_end(smil_time begin, const instance_times& ends,
                                       const smil_interval& previous) const {
    const auto end = end_for(begin, ends, previous);
    // Having no end left does not withdraw an interval that is under way, as it would in
    // interval_from.
    return calc_end(begin, end == ends.end() ? smil_time::unresolved : *end);
}

smil_time time_calc::calc_min() const {
    if (!m_attrs.min_is_media()) return m_attrs.get_min();
    const smil_time media_dur = m_node.get_implicit_dur();
    return media_dur.is_definite() ? media_dur : 0;
}

/// Once all ends have passed there is no interval, unless another end may yet come.
smil_interval time_calc::interval_from(smil_time begin, instance_times::const_iterator end,
                                       const instance_times& ends) const {
    if (!begin.is_definite()) return smil_interval::unresolved;
    if (end != ends.end()) return {begin, calc_end(begin, *end)};
    if (ends.empty() || m_attrs.end_has_event_conditions()) return {begin, calc_end(begin)};
    return smil_interval::unresolved;
}

}  // namespace velmora::smil2
