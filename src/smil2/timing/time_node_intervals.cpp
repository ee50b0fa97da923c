// How a time node finds its intervals, and keeps its dependents and its parent informed of them.

#include "smil2/timing/time_node.h"

namespace velmora::smil2 {
namespace {

/// How many nodes an update passes through in one go, on its way down a chain of syncbases.
constexpr int max_update_depth = 32;

instance_times times_of(const std::vector<std::unique_ptr<sync_rule>>& rules) {
    instance_times times;
    for (const auto& rule : rules) rule->get_instance_times(times);
    return times;
}

/// The times that `rules` are going to give if `syncbase` ends at `end`.
instance_times times_after(const std::vector<std::unique_ptr<sync_rule>>& rules, const time_node* syncbase,
                           smil_time end) {
    instance_times times;
    for (const auto& rule : rules) {
        if (rule->get_syncbase() == syncbase && rule->get_syncbase_event() == tn_end)
            times.insert(end + rule->get_offset());
        else
            rule->get_instance_times(times);
    }
    return times;
}

}  // namespace

const smil_interval& time_node::get_first_interval(bool doc_time) const {
    if (doc_time) return m_first_in_doc_time;
    return has_played() ? m_history.first : m_interval;
}

smil_time time_node::calc_dur() {
    return time_calc(*this).calc_dur();
}

bool time_node::needs_implicit_dur() const {
    return !is_time_container() && m_attrs.has_implicit_dur();
}

void time_node::sync_update(q_smil_time t) {
    if (!is_alive() || is_held()) return;
    const smil_time now = sync_time(t);
    if (!now.is_definite()) return;

    // A chain can be as long as the document. The scheduler carries on with it, at the same time on a fresh stack.
    thread_local int depth = 0;
    if (depth == max_update_depth) return raise_update_event(t);
    ++depth;
    m_state->sync_update(*this, now);
    --depth;
}

instance_times time_node::begin_times() const {
    return times_of(m_begin_rules);
}

instance_times time_node::end_times() const {
    instance_times times = times_of(m_end_rules);
    if (auto postponed = times.extract(m_postponement.end)) times.insert(postponed.value() + m_postponement.delay);
    return times;
}

smil_time time_node::parent_dur() const {
    return is_root() ? smil_time::indefinite : up()->get_last_dur();
}

smil_interval time_node::calc_first_interval() {
    return time_calc(*this).calc_first_interval(begin_times(), end_times(), parent_dur());
}

smil_interval time_node::calc_interval_after(smil_time predecessor_end, smil_time parent_dur) {
    return time_calc(*this).calc_first_interval(times_after(m_begin_rules, predecessor(), predecessor_end),
                                                times_after(m_end_rules, predecessor(), predecessor_end), parent_dur);
}

smil_interval time_node::calc_next_interval(const smil_interval& previous) {
    if (!previous.is_valid()) return smil_interval::unresolved;
    return time_calc(*this).calc_next_interval(begin_times(), end_times(), parent_dur(), previous);
}

smil_time time_node::calc_current_interval_end() {
    const interval_progress progress{m_repeat_index, repeat_offset(),
                                     is_paused() ? smil_time::indefinite : m_paused_time};
    const smil_time end =
        time_calc(*this, progress).calc_interval_end(m_interval.begin, end_times(), m_history.previous);
    return std::max(end, m_interval.begin);
}

/// Installs, changes or, with the unresolved one, cancels the current interval.
void time_node::set_interval(smil_time now, const smil_interval& interval) {
    if (interval == m_interval) return;
    m_interval = interval;
    interval_changed(now);
}

void time_node::update_interval_end(smil_time now, smil_time end) {
    set_interval(now, {m_interval.begin, end});
}

void time_node::update_active_interval(smil_time now) {
    update_interval_end(now, calc_current_interval_end());
    if (m_attrs.get_restart() != restart_always || is_root() || parent_type() == common::tc_seq) return;

    const smil_time next_begin = calc_next_interval({m_interval.begin, m_interval.begin}).begin;
    if (std::exchange(m_next_begin, next_begin) == next_begin) return;
    m_changed_at = now;
    reschedule();
}

void time_node::cancel_interval(smil_time now, time_node* oproot) {
    if (!m_interval.is_valid()) return;
    end_interruption(now);
    m_interval = smil_interval::unresolved;
    interval_changed(now, oproot);
}

void time_node::played_interval(smil_time now) {
    if (!has_played()) m_history.first = m_interval;
    if (!m_first_in_doc_time.is_valid())
        m_first_in_doc_time = {timestamp(m_interval.begin).to_doc(), timestamp(m_interval.end).to_doc()};
    m_history.last = m_history.previous = std::exchange(m_interval, smil_interval::unresolved);
    m_postponement = {};
    m_dependents.close_interval();
    if (m_transout_rule) m_transout_rule->reset(nullptr);
    interval_changed(now);
}

void time_node::interval_changed(smil_time now, time_node* oproot) {
    m_changed_at = now;
    reschedule();
    announce_interval(now, oproot);
    if (!is_root()) up()->child_changed(*this, now);
}

void time_node::announce_interval(smil_time now, time_node* oproot) {
    // Telling of the begin can change the end, so each is read when its turn has come.
    for (const sync_event bound : {tn_begin, tn_end}) {
        std::optional<smil_time> time;
        if (m_interval.is_valid() && !m_deferred) time = bound == tn_begin ? m_interval.begin : m_interval.end;
        const bool has_passed = m_state->ident() == ts_active && (bound == tn_begin || !m_active);
        if (time && !has_passed && is_held()) time = smil_time::unresolved;
        m_dependents.announce(timestamp(now), bound, time, oproot);
    }
}

}  // namespace velmora::smil2
