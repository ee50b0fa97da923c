// What a time node presents: its playable, its animation or its state command, from the begin to the end of its fill.

#include "smil2/animation/animate_node.h"
#include "smil2/animation/animation_engine.h"
#include "smil2/timing/element_actions.h"
#include "smil2/timing/time_node.h"
#include "velmora/common/preferences.h"
#include "velmora/lib/geometry.h"
#include "velmora/lib/logger.h"
#include "velmora/smil2/test_attrs.h"

#include <cmath>

namespace velmora::smil2 {
namespace {

/// What media of unknown length are taken to last while a seek passes over them.
constexpr smil_time ffwd_media_dur = 1000;
/// Media that end sooner than this have only been as slow as their report. Repeating them would keep the player busy.
constexpr smil_time shortest_repeated_media = 20;

double seconds(smil_time t) {
    return t.count() / 1000.0;
}

lib::timer::time_type clock_reading(double ms) {
    return lib::saturate<lib::timer::time_type>(ms);
}

}  // namespace

bool time_node::passes_tests() const {
    const bool test_now = common::preferences::get_preferences()->m_dynamic_content_control && !m_on_seek_path;
    return (!test_now || test_attrs(m_node).selected()) && expr_holds(*m_node);
}

void time_node::node_started() {
    if (is_root()) m_context->started_playback();
    tell_started();
}

/// The host hears of what plays, not of what a seek runs through, and of each start that it hears one stop.
void time_node::tell_started() {
    if (m_ffwd || std::exchange(m_told_started, true)) return;
    m_context->node_started(m_node);
}

void time_node::tell_stopped() {
    if (std::exchange(m_told_started, false)) m_context->node_stopped(m_node);
}

void time_node::activate(smil_time now) {
    m_last_dur = calc_dur();
    if (m_attrs.repeats() && m_last_dur > 0 && m_last_dur.is_definite()) {
        m_repeat_index = own_time(now).count() / m_last_dur.count();
        m_repeat_offset = m_repeat_index * m_last_dur.count();
    }
    update_active_interval(now);
    interval_changed(now);
    start_clock();

    if (is_animation()) {
        start_animation();
    } else if (is_statecommand()) {
        start_statecommand(*m_node);
        raise_update_event(timestamp(now));
    } else {
        start_playable(now);
    }
}

void time_node::start_clock() {
    // Most nodes never begin, so a clock is made only now.
    if (!m_timer) {
        lib::timer* parent_clock = is_root() ? m_context->get_timer() : up()->get_timer();
        if (!parent_clock) return;
        m_timer = new lib::timer_control_impl(parent_clock, 1.0, false);
    }
    // Going by the document's clock keeps the two in step when the scheduler runs late. The clock keeps the pace of
    // the timeline that the interval lies on: `speed` has scaled the node's durations already, and what the node
    // presents goes by both.
    const time_node* root = lib::node_navigator<const time_node>::get_root(this);
    const double begun_at = root->sync_time(timestamp(m_interval.begin)).count();
    m_timer.load()->start(clock_reading(m_context->elapsed() - begun_at));
}

void time_node::start_playable(smil_time now) {
    if (!is_playable() || m_ffwd) return;
    m_eom = m_reported_start = m_reported_stop = false;
    if (common::playable* playable = m_context->create_playable(m_node)) {
        playable->wantclicks(wants_activate_event());
        if (m_attrs.get_trans_in())
            m_context->start_playable(m_node, seconds(own_time(now)), m_attrs.get_trans_in());
        else
            playable->start(seconds(own_time(now)));
    } else {
        media_ended(now);
    }
    if (is_link() && m_attrs.get_actuate() == actuate_onload) follow_link(*m_node, *m_context);
}

void time_node::repeat_playable() {
    m_reported_start = m_reported_stop = false;
    if (is_playable() && !m_ffwd) m_context->start_playable(m_node, 0.0, nullptr);
}

void time_node::pause_playable(common::pause_display display) {
    if (is_playable() && !m_ffwd) m_context->pause_playable(m_node, display);
}

void time_node::resume_playable() {
    if (is_playable() && !m_ffwd) m_context->resume_playable(m_node);
}

void time_node::stop_playable() {
    if (!is_playable() || !m_shown) return;
    m_eom = true;
    m_context->stop_playable(m_node);
}

void time_node::sync_playable_clock() {
    if (is_playable() && m_shown) m_context->seek_playable(m_node, seconds(get_simple_time()));
}

void time_node::set_ffwd_mode(bool on) {
    if (std::exchange(m_ffwd, on) == on) return;
    reschedule();
    if (on) {
        stop_playable();
    } else if (is_active()) {
        start_playable(origin() + get_simple_time());
        tell_started();
    }
}

smil_time time_node::get_implicit_dur() {
    if (!m_learned_dur.is_resolved() && !m_dur_in_doubt) {
        m_learned_dur = get_playable_dur();
        if (m_learned_dur.is_resolved()) touch();
    }
    return m_ffwd && !m_learned_dur.is_resolved() ? ffwd_media_dur : m_learned_dur;
}

smil_time time_node::get_playable_dur() {
    const auto [known, dur] = m_context->get_dur(m_node);
    if (!known || !(dur > 0.0)) return smil_time::unresolved;
    return from_seconds(dur);
}

void time_node::on_bom(q_smil_time) {
    lib::logger* log = lib::logger::get_logger();
    if (std::exchange(m_reported_start, true))
        log->debug("time_node::on_bom: renderer emitted second started() callback for %s", get_sig().c_str());
    if (m_reported_stop)
        log->debug("time_node::on_bom: renderer emitted started() callback after stopped() callback for %s",
                   get_sig().c_str());
    m_eom = false;
    if (lib::timer_control* clock = m_timer; clock && is_active() && !is_paused()) clock->resume();
}

void time_node::on_eom(q_smil_time t) {
    if (std::exchange(m_reported_stop, true))
        lib::logger::get_logger()->debug("time_node::on_eom: renderer emitted second stopped() callback for %s",
                                         get_sig().c_str());
    media_ended(sync_time(t));
}

void time_node::media_ended(smil_time now) {
    m_eom = true;
    touch();
    if (!is_playable() || !is_active()) return;
    if (!m_learned_dur.is_resolved()) {
        const smil_time played = own_time(now);
        m_learned_dur = played < (m_attrs.repeats() ? shortest_repeated_media : 0) ? 0 : played;
    }
    raise_update_event(timestamp(now));
}

void time_node::on_pom(q_smil_time) {
    if (lib::timer_control* clock = m_timer) clock->pause();
}

void time_node::on_rom(q_smil_time) {
    if (lib::timer_control* clock = m_timer) clock->resume();
}

void time_node::on_transitioned(q_smil_time) {
    if (!is_active() && m_attrs.get_fill() == fill_transition) remove();
}

void time_node::start_animation() {
    animation_engine* engine = m_context->get_animation_engine();
    if (!engine) return;
    auto* animation = static_cast<animate_node*>(this);
    animation->prepare_interval();
    engine->started(animation);
}

void time_node::stop_animation() {
    if (animation_engine* engine = m_context->get_animation_engine()) engine->stopped(static_cast<animate_node*>(this));
}

/// The children that still play follow when they are killed.
void time_node::fill(smil_time now) {
    if (!m_shown) return;
    if (m_attrs.get_fill() == fill_remove) return remove();
    pause_playable(common::display_show);
    lib::timer_control* clock = m_timer;
    if (!clock) return;
    clock->pause();
    clock->set_time(clock_reading((now - m_interval.begin - m_paused_time).count()));
}

void time_node::remove() {
    if (!m_shown) return;
    for (time_node* child = down(); child; child = child->next()) child->remove();
    stop_presenting();
}

void time_node::stop_presenting() {
    if (!m_shown) return;
    if (is_animation()) stop_animation();
    stop_playable();
    if (lib::timer_control* clock = m_timer) clock->stop();
    m_shown = false;
}

}  // namespace velmora::smil2
