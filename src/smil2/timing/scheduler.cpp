// Running the tree as time passes.

#include "smil2/timing/scheduler.h"

#include "smil2/timing/dummy_time_node_context.h"
#include "smil2/timing/time_node.h"
#include "velmora/lib/logger.h"

#include <cassert>

namespace velmora::smil2 {
namespace {

/// A dry run that has not ended after so many steps is taken never to end.
constexpr int max_dry_run_steps = 1'000'000;

template <class Visit>
void for_each_node(time_node* top, Visit visit) {
    // Taking only the entering steps visits a node once, and a parent before its children.
    for (const auto [entering, n] : lib::walk(top))
        if (entering) visit(*n);
}

}  // namespace

void scheduler::start(time_node* node) {
    const lib::lock_guard guard(*this);
    m_timer->pause();
    const bool was_running = m_root->is_active();
    if (!was_running) start_afresh();

    if (was_running || node != m_root) {
        time_node_context* context = m_root->get_context();
        const bool wait_for_eom = context->wait_for_eom();
        context->set_wait_for_eom(false);
        // A seek only runs forwards, so a node that already has a first interval is reached by
        // starting again from 0.
        if (was_running && node->get_first_interval(true).is_valid()) start_afresh();
        seek(*this, m_seek_budget).go_to(node);
        context->set_wait_for_eom(wait_for_eom);
    }
    m_timer->resume();
}

void scheduler::start_afresh() {
    _reset_document();
    m_root->start();
}

void scheduler::lock() {
    m_lock.enter();
    m_locked = true;
}

void scheduler::unlock() {
    // The flag is cleared while the lock is still held. Afterwards, it could wipe out the `true`
    // of the next holder.
    m_locked = false;
    m_lock.leave();
}

void scheduler::assert_locked() const {
    assert(locked());
}

scheduler::time_type scheduler::exec() {
    // The lock is not recursive, so a call from inside the tree has to turn back here.
    if (locked()) return idle_delay;
    const lib::lock_guard guard(*this);
    return _exec();
}

scheduler::time_type scheduler::_exec() {
    // Time that passes meanwhile is left for the next call, or a slow machine would never return.
    const time_type called_at = m_timer->elapsed();
    time_type next = next_time();
    while (next <= std::min(called_at, m_timer->elapsed()) && next != infinity) next = _exec(called_at);
    const time_type now = m_timer->elapsed();
    // If an event due at 900 runs when the clock shows 1000, `run_next` sets the clock back to
    // 900. An event at 950 then ends the loop above, and the result is about 50. With nothing
    // pending it is `idle_delay`.
    return next <= now ? 0 : std::min(next - now, idle_delay);
}

scheduler::time_type scheduler::_exec(time_type now) {
    assert(locked());
    const time_type t = next_time();
    if (t == infinity || t > now) return t;
    run_next(t);
    return next_time();
}

scheduler::time_type scheduler::next_time() {
    const smil_time earliest = m_root->is_active() ? m_root->next_pending_time() : smil_time::unresolved;
    if (!earliest.is_definite()) return infinity;
    // An event that is overdue runs at the horizon, not at its own time: one due at 200 with the
    // horizon at 500 gives 500.
    return std::max<time_type>(std::max(earliest.count(), 0), m_horizon);
}

void scheduler::run_next(time_type t) {
    // The clock is set before the nodes run, as they start their own clocks by it.
    if (m_timer) {
        const time_type now = m_timer->elapsed();
        // The clock is moved forwards when a seek runs ahead of it, and back after a stall. At
        // 1000, an event for 960 is 40 late and sets it back, while one for 980 is 20 late and
        // does not. A further run at the time of the last one never sets it back.
        if (now < t || (now - t > tolerated_lateness && t > m_last_run)) m_timer->set_time(t);
    }
    m_due.clear();
    // The list is complete before any node runs, so what a node changes in the tree does not
    // disturb the loop. New events at the same time are found by the next call of `next_time`.
    m_root->get_pending_events(m_due);
    for (time_node* node : m_due) node->exec(timestamp(t));
    m_horizon = m_last_run = t;
}

void scheduler::update_horizon(time_type t) {
    // The horizon only rises here. A failed exchange loads the current value, and the loop gives
    // up once that has reached `t`.
    time_type horizon = m_horizon;
    while (horizon < t && !m_horizon.compare_exchange_weak(horizon, t)) continue;
}

void scheduler::set_time(time_type t) {
    // The horizon has to go back with the clock, or `next_time` would hold all events up to the
    // old one.
    m_horizon = m_last_run = t;
    if (m_timer) m_timer->set_time(t);
}

q_smil_time scheduler::timestamp(time_type t) const {
    return m_root->timestamp(smil_time::saturated(t));
}

void scheduler::reset_document() {
    const lib::lock_guard guard(*this);
    _reset_document();
}

void scheduler::_reset_document() {
    assert(locked());
    m_root->reset_tree();
    set_time(0);
}

void scheduler::restart(time_node* node) {
    if (!node->is_active()) return lib::logger::get_logger()->debug("Restart while not active");
    set_time(std::max(m_root->sync_time(node->timestamp(node->get_current_interval().begin)).count(), 0));
    if (lib::timer_control* clock = node->get_timer()) clock->set_time(0);
}

void scheduler::reset(time_node* n) {
    n->reset({n, 0}, n);
}

void scheduler::set_context(time_node* n, time_node_context* ctx) {
    for_each_node(n, [ctx](time_node& each) { each.set_context(ctx); });
}

void scheduler::set_ffwd_mode(time_node* n, bool on) {
    for_each_node(n, [on](time_node& each) { each.set_ffwd_mode(on); });
}

void scheduler::sync_playable_clocks(time_node* n, time_node* except) {
    for_each_node(n, [except](time_node& each) {
        // With a null `except`, no node is left out.
        if (&each != except) each.sync_playable_clock();
    });
}

std::string scheduler::get_state_sig(time_node* n) {
    std::string sig;
    for_each_node(n, [&sig](time_node& each) { sig += each.get_state().sig(); });
    return sig;
}

bool scheduler::has_resolved_end(time_node* n) {
    time_node_context* const context = n->get_context();
    dummy_time_node_context dummy;
    // `dummy` lives only as long as this call, so the old context must be back in the whole
    // subtree before returning.
    set_context(n, &dummy);
    reset(n);

    scheduler dry_run(n, nullptr);
    const lib::lock_guard guard(dry_run);
    n->begin_element(n->timestamp(0));
    time_type t = 0;
    // Each result is passed in as the next `now`, so the run leaps from event to event without a
    // timer. It stops at `infinity` or when the steps are used up.
    for (int step = 0; step < max_dry_run_steps && t != infinity; ++step) t = dry_run._exec(t);
    const bool ended = n->has_played();

    reset(n);
    set_context(n, context);
    return ended;
}

}  // namespace velmora::smil2
