// What an excl does to a child that has to give way: it pauses it, puts it off or refuses it.

#include "smil2/timing/excl.h"
#include "smil2/timing/time_node.h"

namespace velmora::smil2 {
namespace {

/// Visits the nodes below `top` whose time stops and goes on with its own: not those that are paused themselves.
template <class Visit>
void for_each_held_by(time_node& top, Visit visit) {
    for (time_node* child = top.down(); child; child = child->next()) {
        if (!child->is_alive()) continue;
        visit(*child);
        if (!child->is_paused()) for_each_held_by(*child, visit);
    }
}

}  // namespace

void time_node::pause(smil_time now, common::pause_display display) {
    pause_playable(display);
    if (lib::timer_control* clock = m_timer) clock->pause();
    m_paused_at = now;
    m_interval.end = calc_current_interval_end();
    interval_changed(now);

    for_each_held_by(*this, [&](time_node& n) {
        if (n.is_active() && !n.is_paused()) n.pause_playable(display);
        n.announce_interval(n.sync_time(timestamp(now)));
    });
}

void time_node::resume(smil_time now) {
    end_interruption(now);
    m_interval.end = calc_current_interval_end();
    interval_changed(now);
    resume_playable();
    if (lib::timer_control* clock = m_timer) clock->resume();

    for_each_held_by(*this, [&](time_node& n) {
        if (n.is_active() && !n.is_paused()) n.resume_playable();
        n.announce_interval(n.sync_time(timestamp(now)));
        n.raise_update_event(timestamp(now));
    });
}

/// The node keeps its interval, but nothing depends on it until it may begin.
void time_node::defer_interval(smil_time now) {
    m_deferred = true;
    interval_changed(now);
}

/// The interval begins now, and keeps its length.
void time_node::set_deferred_interval(smil_time now) {
    const instance_times ends = end_times();
    const smil_time delay = now - m_interval.begin;
    if (const auto end = ends.lower_bound(m_interval.begin); end != ends.end()) m_postponement = {*end, delay};
    m_interval = {now, m_interval.end + delay};
    end_interruption(now);
    set_state(ts_active, now, this);
}

void time_node::refuse_interval(smil_time now) {
    m_history.previous = {now, now};
    cancel_interval(now, nullptr);
    set_state(ts_postactive, now, this);
}

/// Takes the node out of the queue of its `excl`, if it is paused or deferred.
void time_node::end_interruption(smil_time now) {
    if (!is_paused() && !m_deferred) return;
    if (is_paused()) m_paused_time += std::max<smil_time>(now - m_paused_at, 0);
    m_paused_at = smil_time::unresolved;
    m_deferred = false;
    parent_excl()->remove(this);
}

}  // namespace velmora::smil2
