// When a time node is due, and what it does then. `own_pending_time` and `exec` mirror each other: whatever makes the
// node due, running it has to deal with.

#include "smil2/timing/agenda.h"
#include "smil2/timing/excl.h"
#include "smil2/timing/time_node.h"

namespace velmora::smil2 {
namespace {

/// A container whose end has not settled after so many runs at one time is taken to be in a cycle with its children, as
/// through `end="parent.end+1s"`.
constexpr int runs_to_settle = 100;
/// The scheduler runs only the earliest time, so a node that stayed due would freeze the document. After so many runs
/// at one time it has to rest.
constexpr int max_runs_at_once = 200;
constexpr smil_time rest_dur = 10;
/// Where the timeline of a parent that began weeks ago comes to a halt.
constexpr smil_time end_of_time = smil_time::indefinite.count() - 1;

}  // namespace

void time_node::exec(q_smil_time t) {
    if (!is_alive() || is_held()) return;
    const smil_time now = std::min(sync_time(t), end_of_time);
    m_runs = std::exchange(m_last_run, now) == now ? m_runs + 1 : 1;
    reschedule();

    run_pending_update(now);
    if (is_active())
        play_on(now);
    else
        begin_if_due(now);
}

void time_node::raise_update_event(q_smil_time t) {
    if (!is_alive()) return;
    m_update_at = sync_time(t);
    reschedule();
}

void time_node::run_pending_update(smil_time now) {
    if (!m_update_at.is_resolved()) return;
    const smil_time raised_at = std::min(std::exchange(m_update_at, smil_time::unresolved), now);
    if (is_active() && awaits_children()) check_children(raised_at);
    m_state->sync_update(*this, raised_at);
}

void time_node::check_children(smil_time now) {
    if (end_sync_cond()) {
        const smil_time expected = get_implicit_dur();
        m_learned_dur = std::max(own_time(now), expected.is_definite() ? expected : 0);
    } else if (m_runs > runs_to_settle) {
        m_dur_in_doubt = true;
    }
}

bool time_node::awaits_predecessor() const {
    const time_node* before = predecessor();
    return before && before->is_alive();
}

bool time_node::can_begin() const {
    return m_interval.is_valid() && !m_deferred && !awaits_predecessor();
}

bool time_node::begin_cond(q_smil_time t) {
    return can_begin() && m_interval.begin <= sync_time(t);
}

void time_node::begin_if_due(smil_time now) {
    if (!is_alive() || !begin_cond(timestamp(now))) return;
    const smil_time on_time = std::max(m_interval.begin, m_changed_at);
    if (!m_interval.contains(on_time)) return pass_over_interval(now);

    // Media join in where they should be by now. A container starts on time, or its first children would be missed.
    const smil_time begin = !is_time_container() && m_interval.contains(now) ? now : on_time;
    if (excl* group = parent_excl())
        group->interrupt(this, begin);
    else
        set_state(ts_active, begin, this);
}

/// The interval was over before it became known.
void time_node::pass_over_interval(smil_time now) {
    played_interval(now);
    set_state(ts_postactive, now, this);
    m_state->sync_update(*this, now);
}

void time_node::play_on(smil_time now) {
    if (trans_out_time() <= now) {
        m_trans_out_started = true;
        m_context->start_transition(m_node, m_attrs.get_trans_out(), false);
    }
    if (m_interval.end <= now && awaits_eom()) await_overdue_media(now);

    const smil_time restart_at = restart_time();
    if (const smil_time repeat_at = next_repeat_time(); repeat_at <= now && repeat_at < restart_at) {
        repeat(repeat_at);
    } else if (restart_at <= now) {
        finish_interval(restart_at, now);
    } else if (end_cond(timestamp(now))) {
        finish_interval(std::min(m_interval.end, now), now);
    }
}

bool time_node::end_cond(q_smil_time t) {
    if (is_statecommand() && !m_attrs.specified_dur() && !m_attrs.specified_rdur()) return true;
    return m_interval.end <= sync_time(t) && !awaits_last_child() && !awaits_eom();
}

void time_node::finish_interval(smil_time end, smil_time now) {
    set_state(ts_postactive, end, this);
    begin_if_due(now);
    if (excl* group = parent_excl()) group->on_child_normal_end(this, end);
}

/// Whether the interval's end is just the expected end of the media or the children, with no attribute to force it.
bool time_node::ends_with_simple_dur() {
    return m_interval.end == origin() + calc_dur();
}

/// The children that end together with their container have their turn first: one of them may yet go on.
bool time_node::awaits_last_child() {
    return awaits_children() && ends_with_simple_dur();
}

bool time_node::awaits_eom() {
    if (!is_playable() || m_eom || m_attrs.specified_dur() || m_attrs.specified_rdur()) return false;
    return needs_implicit_dur() && m_context->wait_for_eom() && ends_with_simple_dur();
}

/// The end is open again until the media reports it, and whatever depends on it waits too.
void time_node::await_overdue_media(smil_time now) {
    m_dur_in_doubt = true;
    m_learned_dur = m_last_dur = smil_time::unresolved;
    update_active_interval(now);
}

/// Unresolved unless another iteration follows the present one, and that one's length is known.
smil_time time_node::next_repeat_time() {
    if (!m_attrs.repeats() || is_paused() || awaits_children()) return smil_time::unresolved;
    const smil_time dur = calc_dur();
    const bool repeats_remain =
        m_repeat_index + 1.0 < m_attrs.get_rcount() && repeat_offset() + dur < m_attrs.get_rdur();
    const smil_time simple_end = origin() + dur;
    return dur > 0 && repeats_remain && simple_end < m_interval.end ? simple_end : smil_time::unresolved;
}

void time_node::repeat(smil_time now) {
    for (time_node* child = down(); child; child = child->next()) child->remove();
    kill_children(timestamp(now), this);
    reset_children(timestamp(now), this);

    const smil_time dur = own_time(now);
    m_repeat_offset = repeat_offset() + dur;
    ++m_repeat_index;
    if (end_sync_cond_applicable()) {
        m_learned_dur = smil_time::unresolved;
        m_dur_in_doubt = false;
        // A last, partial iteration is measured by the one before it, until its own children know better.
        m_last_dur = m_attrs.get_rcount() - m_repeat_index < 1 ? dur : smil_time::unresolved;
    }

    repeat_playable();
    startup_children(timestamp(now));
    update_active_interval(now);
    raise_repeat_event(timestamp(now));
}

smil_time time_node::restart_time() const {
    return m_next_begin < m_interval.end ? m_next_begin : smil_time::unresolved;
}

smil_time time_node::trans_out_time() const {
    if (!m_transout_rule || m_trans_out_started || m_ffwd || is_paused()) return smil_time::unresolved;
    instance_times times;
    m_transout_rule->get_instance_times(times);
    return times.empty() ? smil_time::unresolved : *times.begin();
}

smil_time time_node::own_pending_time() {
    if (!is_alive()) return smil_time::unresolved;
    smil_time due = smil_time::unresolved;
    if (is_active()) {
        const smil_time end = awaits_last_child() ? smil_time::unresolved : m_interval.end;
        due = std::min({trans_out_time(), next_repeat_time(), restart_time(), end});
    } else if (can_begin()) {
        due = m_interval.begin;
    }
    due = std::min(std::max(due, m_changed_at), m_update_at);
    return m_runs < max_runs_at_once ? due : std::max(due, m_last_run + rest_dur);
}

smil_time time_node::next_pending_time() {
    if (std::exchange(m_pending_time_stale, false)) {
        const smil_time first_child = m_agenda ? m_agenda->earliest() : smil_time::unresolved;
        m_own_pending_time = own_pending_time();
        m_children_pending_time = is_active() && !is_paused() ? origin() + first_child : smil_time::unresolved;
    }
    const smil_time earliest = std::min(m_own_pending_time, m_children_pending_time);
    return earliest.is_definite() ? earliest : smil_time::unresolved;
}

void time_node::get_pending_events(std::vector<time_node*>& nodes) {
    const smil_time earliest = next_pending_time();
    if (!earliest.is_definite()) return;
    if (m_own_pending_time == earliest) nodes.push_back(this);
    if (m_children_pending_time == earliest) m_agenda->get_pending_events(nodes);
}

/// To be called on every change that bears on when the node is due.
void time_node::reschedule() {
    for (time_node* n = this; !std::exchange(n->m_pending_time_stale, true) && !n->is_root(); n = n->up())
        n->up()->m_agenda->invalidate(n);
}

}  // namespace velmora::smil2
