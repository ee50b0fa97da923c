/*
 * Derives a container's length from its children and decides when their ends allow it to end. The
 * choice of a deciding child is made once, when the children are built; the tally lives from
 * startup_children until a kill or reset, and child_changed keeps it current. A seq adds a
 * forecast with the same lifetime, through which a change in one child reaches another that
 * depends on it.
 */
#include "smil2/timing/time_container.h"

namespace velmora::smil2 {

void time_container::children_built() {
    const time_node* last = lib::node_navigator<time_node>::get_last_child(this);
    // Only the last child is looked at, so one whose parent type is tc_none must not follow
    // children that count.
    m_empty = !last || last->parent_type() == common::tc_none;
    if (!m_empty) m_deciding_child = find_deciding_child();
}

const time_node* time_container::find_deciding_child() {
    const time_attrs& attrs = *get_time_attrs();
    if (attrs.get_endsync_rule() != esr_id) return nullptr;
    // No deciding child is set yet, so counts() tests the parent type alone. Among equal ids the
    // first child wins.
    for (const time_node* child = down(); child; child = child->next())
        if (counts(*child) && child->get_time_attrs()->get_id() == attrs.get_endsync_id()) return child;
    attrs.log_invalid_endsync(attrs.get_endsync_id());
    return nullptr;
}

smil_time time_container::get_implicit_dur() {
    if (m_empty) return 0;
    if (!m_tally) return smil_time::unresolved;
    // While the duration is in doubt, the learned one is returned even if unresolved, and the
    // tally is not asked.
    return learned_dur().is_resolved() || dur_in_doubt() ? learned_dur() : m_tally->expected_end();
}

bool time_container::end_sync_cond() const {
    if (m_empty) return true;
    if (!m_tally) return false;
    // A seek does not wait for media that have no end.
    const bool skips_leaves = in_ffwd_mode() && m_tally->rule() == esr_last && !m_tally->expected_end().is_definite();
    return m_tally->is_met() || (skips_leaves && only_leaves_remain());
}

void time_container::reset() {
    m_tally.reset();
    time_node::reset();
}

void time_container::startup_children(q_smil_time t) {
    time_node::startup_children(t);

    // To wait for one child is to wait for the first of a group of one.
    const endsync_rule rule = m_deciding_child ? esr_first : get_time_attrs()->get_endsync_rule();
    // Media, and an id that named no child, fall back to last.
    m_tally.emplace(rule == esr_first || rule == esr_all ? rule : esr_last);
    for (const time_node* child = down(); child; child = child->next())
        if (counts(*child)) m_tally->update(*child);
    raise_update_event(t);
}

void time_container::kill_children(q_smil_time t, time_node* oproot) {
    // Dropped before the children are killed, so that child_changed returns at once and their ends
    // raise no updates here.
    m_tally.reset();
    time_node::kill_children(t, oproot);
}

void time_container::child_changed(time_node& child, smil_time now) {
    if (!m_tally || !counts(child)) return;
    m_tally->update(child);
    raise_update_event(child.timestamp(now));
}

bool time_container::counts(const time_node& child) const {
    return m_deciding_child ? &child == m_deciding_child : child.parent_type() != common::tc_none;
}

bool time_container::only_leaves_remain() const {
    for (const time_node* child = down(); child; child = child->next())
        if (child->is_time_container() && child->get_current_interval().is_valid()) return false;
    return true;
}

void seq::reset() {
    m_forecast.reset();
    time_container::reset();
}

void seq::startup_children(q_smil_time t) {
    // Made before the children start, as without it forecast_interval can only hand back a child's
    // current interval.
    m_forecast.emplace(*this);
    time_container::startup_children(t);
}

void seq::kill_children(q_smil_time t, time_node* oproot) {
    m_forecast.reset();
    time_container::kill_children(t, oproot);
}

smil_interval seq::forecast_interval(time_node& child) const {
    if (!m_forecast) return child.get_current_interval();
    const smil_time predecessor_end = m_forecast->predecessor_end(child);
    if (!predecessor_end.is_definite()) return smil_interval::unresolved;
    return child.calc_interval_after(predecessor_end, get_last_dur());
}

void seq::child_changed(time_node& child, smil_time now) {
    time_container::child_changed(child, now);
    if (time_node* watched = m_forecast ? m_forecast->update(child) : nullptr)
        watched->sync_update(child.timestamp(now));
}

}  // namespace velmora::smil2
