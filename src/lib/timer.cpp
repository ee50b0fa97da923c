/*
 * Derives a clock from a parent timer: local time is a stored base plus the parent time passed
 * since an origin, scaled by the speed. Changes are made under a lock, while readers take none:
 * they copy the four values and try again if the change counter was odd or has moved. Parents may
 * be such clocks themselves, so reading a running clock walks up the chain.
 */
#include "velmora/lib/timer.h"

#include "velmora/lib/geometry.h"

#include <cmath>
#include <thread>
#include <utility>

namespace velmora::lib {

timer_control_impl::timer_control_impl(timer* parent, double speed, bool running, bool owns_parent)
    : m_parent(parent), m_owned_parent(owns_parent ? parent : nullptr), m_speed(speed), m_running(running) {
    if (running) m_origin = parent->elapsed();
}

timer::time_type timer_control_impl::elapsed() const {
    // The parent is read outside the setting, or a chain of clocks would hold up each other's writers; the setting
    // counts if nobody changed it meanwhile.
    for (;;) {
        const std::uint32_t before = stable_changes();
        const setting seen = read_setting();
        const time_type parent_time = seen.running ? m_parent->elapsed() : 0;
        if (m_changes == before) return seen.time_at(parent_time);
    }
}

double timer_control_impl::get_realtime_speed() const {
    // Speeds multiply along the chain: 2 under a parent at 0.5 gives 1. A paused clock still
    // reports its set speed.
    return get_speed() * m_parent->get_realtime_speed();
}

timer::time_type timer_control_impl::elapsed(time_type parent_time) const {
    return get_setting().time_at(parent_time);
}

void timer_control_impl::start(time_type t) {
    const scoped_lock lock(m_lock);
    put_setting({.origin = m_parent->elapsed(), .local = t, .speed = m_speed, .running = true});
}

void timer_control_impl::stop() {
    const scoped_lock lock(m_lock);
    put_setting({.origin = m_origin, .local = 0, .speed = m_speed, .running = false});
}

void timer_control_impl::pause() {
    const scoped_lock lock(m_lock);
    setting s = rebased();
    s.running = false;
    put_setting(s);
}

void timer_control_impl::resume() {
    const scoped_lock lock(m_lock);
    // Without this, a running clock would get a new origin but keep its old base, and lose the
    // time since the last origin.
    if (m_running) return;
    put_setting({.origin = m_parent->elapsed(), .local = m_local, .speed = m_speed, .running = true});
}

void timer_control_impl::set_speed(double speed) {
    const scoped_lock lock(m_lock);
    // Time already passed keeps the old speed. With origin 1000, base 0 and speed 1, a change to 2
    // at parent time 1500 stores base 500 and origin 1500, so parent time 1600 gives 700 and not
    // 1200.
    setting s = rebased();
    s.speed = speed;
    put_setting(s);
}

void timer_control_impl::set_time(time_type t) {
    const scoped_lock lock(m_lock);
    setting s = rebased();
    s.local = t;
    put_setting(s);
}

double timer_control_impl::get_speed() const {
    return m_speed;
}

bool timer_control_impl::running() const {
    return m_running;
}

timer::time_type timer_control_impl::setting::time_at(time_type parent_time) const {
    if (!running) return local;
    const time_type passed = parent_time - origin;
    // Halves round up: at speed 0.5, a passed time of 5 adds 3.
    return local + (speed == 1.0 ? passed : saturate<time_type>(std::floor(speed * passed + 0.5)));
}

timer_control_impl::setting timer_control_impl::get_setting() const {
    for (;;) {
        const std::uint32_t before = stable_changes();
        const setting seen = read_setting();
        if (m_changes == before) return seen;
    }
}

std::uint32_t timer_control_impl::stable_changes() const {
    for (;;) {
        const std::uint32_t changes = m_changes;
        if (changes % 2 == 0) return changes;
        std::this_thread::yield();
    }
}

timer_control_impl::setting timer_control_impl::read_setting() const {
    return {.origin = m_origin, .local = m_local, .speed = m_speed, .running = m_running};
}

void timer_control_impl::put_setting(const setting& s) {
    // The caller must hold `m_lock`, since two writers could otherwise make the counter even too
    // early. It is odd from before the first store until after the last, which keeps readers from
    // using a mix of old and new values.
    const std::uint32_t before = m_changes;
    m_changes = before + 1;
    m_origin = s.origin;
    m_local = s.local;
    m_speed = s.speed;
    m_running = s.running;
    m_changes = before + 2;
}

timer_control_impl::setting timer_control_impl::rebased() const {
    setting s = read_setting();
    if (!s.running) return s;
    const time_type now = m_parent->elapsed();
    s.local = s.time_at(now);
    s.origin = now;
    return s;
}

}  // namespace velmora::lib
