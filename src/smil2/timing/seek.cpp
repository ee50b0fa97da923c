// Bringing the tree to the moment at which a node begins, without waiting for it.

#include "smil2/timing/seek.h"

#include "smil2/timing/scheduler.h"
#include "smil2/timing/time_node.h"
#include "velmora/lib/logger.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <unordered_set>
#include <vector>

namespace velmora::smil2 {
namespace {

std::atomic<seek_budget> standard_budget{seek_budget{}};

}  // namespace

seek_budget seek_budget::standard() {
    return standard_budget.load(std::memory_order_relaxed);
}

void seek_budget::set_standard(seek_budget budget) {
    standard_budget.store(budget, std::memory_order_relaxed);
}

void seek::go_to(time_node* target) {
    m_scheduler.assert_locked();
    m_scheduler.update_horizon(m_scheduler.m_timer->elapsed());
    std::list<time_node*> path;
    lib::node_navigator<time_node>::get_path(target, path);

    for (time_node* step : path) step->set_on_seek_path(true);
    for (time_node* step : path) {
        if (!step->is_root() && !step->is_active()) activate_child(step);
        if (step->is_active() || step == target) continue;
        lib::logger::get_logger()->trace("seek::go_to: %s not active, starting after it", step->get_sig().c_str());
        break;
    }
    for (time_node* step : path) step->set_on_seek_path(false);
    scheduler::sync_playable_clocks(m_scheduler.m_root, target);
}

q_smil_time seek::now() const {
    return m_scheduler.timestamp(m_scheduler.m_horizon);
}

void seek::activate_child(time_node* child) {
    switch (child->parent_type()) {
    case common::tc_seq: return activate_seq_child(child);
    case common::tc_excl: return child->begin_element(now());
    default: return activate_node(child);
    }
}

/// The children before it run without their media.
void seek::activate_seq_child(time_node* child) {
    std::list<time_node*> skipped;
    for (time_node* n = child->predecessor(); n && n->is_alive() && !n->is_active(); n = n->predecessor())
        skipped.push_front(n);

    for (time_node* n : skipped) scheduler::set_ffwd_mode(n, true);
    for (time_node* n : skipped) {
        activate_node(n);
        if (!n->is_active() && !n->has_played())
            lib::logger::get_logger()->debug("activate_seq_child: failed to activate %s", n->get_sig().c_str());
    }
    activate_node(child);
    for (time_node* n : skipped) scheduler::set_ffwd_mode(n, false);
}

/// Lets time bring the node's begin; failing that, ends what it waits for; failing that, begins it.
void seek::activate_node(time_node* node) {
    time_node* const root = m_scheduler.m_root;
    if (!fast_forward_to(node)) {
        node->kill_blockers(now(), root);
        if (!fast_forward_to(node)) node->begin_element(now());
    }
    if (!root->is_active())
        lib::logger::get_logger()->debug("activate_node(%s): Document stopped playing before node went active?",
                                         node->get_sig().c_str());
}

/// Runs the tree until the node has begun or can no longer do so. False when it is still waiting.
bool seek::fast_forward_to(time_node* node) {
    const bool had_played = node->has_played();
    int aimless_steps = 0;
    smil_time furthest = 0;  // on the parent's timeline, which goes back when the parent repeats or restarts
    while (node->is_alive() && node->up()->is_active() && !node->is_active() && node->has_played() == had_played) {
        if (time_node* before = node->predecessor(); before && plays_on_and_on(*before))
            node->kill_blockers(now(), m_scheduler.m_root);

        const scheduler::time_type t = m_scheduler.next_time();
        if (t == scheduler::infinity || !may_begin_by_itself(*node)) return false;
        if (t != m_scheduler.m_horizon) {
            const smil_time reached = node->sync_time(m_scheduler.timestamp(t));
            if (reached <= furthest || !node->get_current_interval().is_valid()) ++aimless_steps;
            furthest = std::max(furthest, reached);
            if (++m_steps > m_budget.steps || aimless_steps > m_budget.aimless_steps) return false;
        }
        m_scheduler.run_next(t);
    }
    return true;
}

/// Whether one of the node's begin rules holds a time that is still to come.
bool seek::has_begin_to_come(const time_node& node) const {
    const smil_time own_now = node.sync_time(now());
    const instance_times times = time_node::seek_view(node).begin_times();
    const auto to_come = times.lower_bound(own_now);
    return to_come != times.end() && to_come->is_definite();
}

/// Whether the passing of time alone can bring the node's begin. A begin that follows another node comes only if
/// that node plays, or can begin by itself in its turn. A node whose rules already hold a time to come needs no more
/// asking, as the child of a seq whose predecessor has just ended: the children before that have nothing new to give.
bool seek::may_begin_by_itself(const time_node& node) const {
    const auto is_due = [this](const time_node& n) VELMORA_REQUIRES(m_scheduler) {
        return n.get_current_interval().is_valid() || n.awaits_predecessor() || has_begin_to_come(n);
    };
    if (is_due(node)) return true;
    std::vector<const time_node*> to_ask{&node};
    std::unordered_set<const time_node*> asked{&node};
    while (!to_ask.empty()) {
        const time_node& waiting = *to_ask.back();
        to_ask.pop_back();
        if (is_due(waiting)) return true;
        for (const sync_rule& rule : time_node::seek_view(waiting).begin_rules()) {
            if (!follows_time(rule)) continue;
            const time_node* base = rule.get_syncbase();
            if (base->is_active()) {
                if (gives_time_to_come(rule, waiting)) return true;
            } else if (asked.insert(base).second) {
                to_ask.push_back(base);
            }
        }
    }
    return false;
}

/// Whether the node plays on until its media or the user ends it, or for ever.
bool seek::plays_on_and_on(time_node& node) const {
    if (!node.is_active() || node.next_pending_time() <= node.sync_time(now())) return false;
    const time_attrs& attrs = *node.get_time_attrs();
    const bool repeats_for_ever = attrs.repeats() && attrs.get_rcount() == time_attrs::indefinite_rcount &&
                                  !attrs.get_rdur().is_definite() && !node.get_interval_end().is_definite();
    return repeats_for_ever || !node.next_pending_time().is_definite();
}

/// Whether the rule gives times as time passes, given that its syncbase plays: not on what the user does.
bool seek::follows_time(const sync_rule& rule) {
    switch (rule.get_syncbase_event()) {
    case tn_begin:
    case tn_end:
    case tn_repeat:
    case tn_begin_event:
    case tn_end_event:
    case tn_repeat_event: return rule.get_offset().is_definite();
    default: return false;
    }
}

/// Whether a rule on a node that plays already gives `waiting` a time as time passes. An end does so if it is known.
/// A begin has given its time already, and gives another only when the node restarts, or to a child when its parent
/// repeats. Waiting for more would run the parent on to its end, and end it, without beginning the child.
bool seek::gives_time_to_come(const sync_rule& rule, const time_node& waiting) {
    time_node* const base = rule.get_syncbase();
    switch (rule.get_syncbase_event()) {
    case tn_end:
    case tn_end_event: return base->get_interval_end().is_definite();
    case tn_begin:
    case tn_begin_event: return base->has_restart_to_come() || (base == waiting.up() && base->has_repeat_to_come());
    default: return true;
    }
}

}  // namespace velmora::smil2
