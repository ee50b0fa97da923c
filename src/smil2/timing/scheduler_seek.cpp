// Bringing the tree to the moment at which a node begins, without waiting for it.

#include "smil2/timing/scheduler.h"
#include "smil2/timing/time_node.h"
#include "velmora/lib/logger.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace velmora::smil2 {
namespace {

/// How many different times a seek runs through in all, and for one node without nearing a begin that is known.
/// Beside or inside something that repeats for ever, it would not stop by itself.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int max_steps = 500;  // instrumented code would take minutes for the real number
#else
constexpr int max_steps = 1'000'000;
#endif
constexpr int max_aimless_steps = 10'000;

/// Whether the rule gives times as time passes, given that its syncbase plays: not on what the user does.
bool follows_time(const sync_rule& rule) {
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

/// Whether a rule on a node that plays already gives its time as time passes: an end, only if it is known.
bool ends_by_itself(const sync_rule& rule) {
    const sync_event e = rule.get_syncbase_event();
    return (e != tn_end && e != tn_end_event) || rule.get_syncbase()->get_interval_end().is_definite();
}

/// Whether one of the node's begin rules holds a time that is still to come.
bool has_begin_to_come(const time_node& node, q_smil_time now) {
    const smil_time own_now = node.sync_time(now);
    const instance_times times = time_node::seek_view(node).begin_times();
    const auto to_come = times.lower_bound(own_now);
    return to_come != times.end() && to_come->is_definite();
}

/// Whether the passing of time alone can bring the node's begin. A begin that follows another node comes only if
/// that node plays, or can begin by itself in its turn. A node whose rules already hold a time to come needs no more
/// asking, as the child of a seq whose predecessor has just ended: the children before that have nothing new to give.
bool may_begin_by_itself(const time_node& node, q_smil_time now) {
    const auto is_due = [now](const time_node& n) {
        return n.get_current_interval().is_valid() || n.awaits_predecessor() || has_begin_to_come(n, now);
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
                if (ends_by_itself(rule)) return true;
            } else if (asked.insert(base).second) {
                to_ask.push_back(base);
            }
        }
    }
    return false;
}

/// Whether the node plays on until its media or the user ends it, or for ever.
bool plays_on_and_on(time_node& node, q_smil_time now) {
    if (!node.is_active() || node.next_pending_time() <= node.sync_time(now)) return false;
    const time_attrs& attrs = *node.get_time_attrs();
    const bool repeats_for_ever = attrs.repeats() && attrs.get_rcount() == time_attrs::indefinite_rcount &&
                                  !attrs.get_rdur().is_definite() && !node.get_interval_end().is_definite();
    return repeats_for_ever || !node.next_pending_time().is_definite();
}

}  // namespace

void scheduler::start(time_node* node) {
    const std::lock_guard guard(*this);
    m_timer->pause();
    const bool was_running = m_root->is_active();
    if (!was_running) start_afresh();

    if (was_running || node != m_root) {
        time_node_context* context = m_root->get_context();
        const bool wait_for_eom = context->wait_for_eom();
        context->set_wait_for_eom(false);
        if (was_running && node->get_first_interval(true).is_valid())
            goto_previous(node);
        else
            goto_next(node);
        context->set_wait_for_eom(wait_for_eom);
    }
    m_timer->resume();
}

void scheduler::start_afresh() {
    _reset_document();
    m_root->start();
}

void scheduler::goto_previous(time_node* node) {
    start_afresh();
    goto_next(node);
}

void scheduler::goto_next(time_node* node) {
    update_horizon(m_timer->elapsed());
    m_seek_steps = 0;
    std::list<time_node*> path;
    lib::node_navigator<time_node>::get_path(node, path);

    for (time_node* step : path) step->set_on_seek_path(true);
    for (time_node* step : path) {
        if (!step->is_root() && !step->is_active()) activate_child(step);
        if (step->is_active() || step == node) continue;
        lib::logger::get_logger()->trace("goto_next: %s not active, starting after it", step->get_sig().c_str());
        break;
    }
    for (time_node* step : path) step->set_on_seek_path(false);
    sync_playable_clocks(m_root, node);
}

void scheduler::activate_child(time_node* child) {
    switch (child->parent_type()) {
    case common::tc_seq: return activate_seq_child(child);
    case common::tc_excl: return child->begin_element(timestamp(m_horizon));
    default: return activate_node(child);
    }
}

/// The children before it run without their media.
void scheduler::activate_seq_child(time_node* child) {
    std::list<time_node*> skipped;
    for (time_node* n = child->predecessor(); n && n->is_alive() && !n->is_active(); n = n->predecessor())
        skipped.push_front(n);

    for (time_node* n : skipped) set_ffwd_mode(n, true);
    for (time_node* n : skipped) {
        activate_node(n);
        if (!n->is_active() && !n->has_played())
            lib::logger::get_logger()->debug("activate_seq_child: failed to activate %s", n->get_sig().c_str());
    }
    activate_node(child);
    for (time_node* n : skipped) set_ffwd_mode(n, false);
}

/// Lets time bring the node's begin; failing that, ends what it waits for; failing that, begins it.
void scheduler::activate_node(time_node* node) {
    if (!fast_forward_to(node)) {
        node->kill_blockers(timestamp(m_horizon), m_root);
        if (!fast_forward_to(node)) node->begin_element(timestamp(m_horizon));
    }
    if (!m_root->is_active())
        lib::logger::get_logger()->debug("activate_node(%s): Document stopped playing before node went active?",
                                         node->get_sig().c_str());
}

/// Runs the tree until the node has begun or can no longer do so. False when it is still waiting.
bool scheduler::fast_forward_to(time_node* node) {
    const bool had_played = node->has_played();
    int aimless_steps = 0;
    smil_time furthest = 0;  // on the parent's timeline, which goes back when the parent repeats or restarts
    while (node->is_alive() && node->up()->is_active() && !node->is_active() && node->has_played() == had_played) {
        if (time_node* before = node->predecessor(); before && plays_on_and_on(*before, timestamp(m_horizon)))
            node->kill_blockers(timestamp(m_horizon), m_root);

        const time_type t = next_time();
        if (t == infinity || !may_begin_by_itself(*node, timestamp(m_horizon))) return false;
        if (t != m_horizon) {
            const smil_time reached = node->sync_time(timestamp(t));
            if (reached <= furthest || !node->get_current_interval().is_valid()) ++aimless_steps;
            furthest = std::max(furthest, reached);
            if (++m_seek_steps > max_steps || aimless_steps > max_aimless_steps) return false;
        }
        run_next(t);
    }
    return true;
}

}  // namespace velmora::smil2
