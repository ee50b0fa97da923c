#include "velmora/lib/timer.h"

#include "velmora/lib/geometry.h"

#include <cmath>
#include <utility>

namespace velmora::lib {

timer_control_impl::timer_control_impl(timer* parent, double speed, bool running, bool owns_parent)
    : m_parent(parent), m_owned_parent(owns_parent ? parent : nullptr), m_setting{.speed = speed, .running = running} {
    if (running) m_setting.origin = parent->elapsed();
}

timer::time_type timer_control_impl::elapsed() const {
    // The parent is read without the lock, or a chain of clocks would hold all of its locks at once.
    for (setting seen = get_setting();;) {
        if (!seen.running) return seen.local;
        const time_type parent_time = m_parent->elapsed();
        if (const setting before = std::exchange(seen, get_setting()); before == seen) return seen.time_at(parent_time);
    }
}

double timer_control_impl::get_realtime_speed() const {
    return get_speed() * m_parent->get_realtime_speed();
}

timer::time_type timer_control_impl::elapsed(time_type parent_time) const {
    return get_setting().time_at(parent_time);
}

void timer_control_impl::start(time_type t) {
    const scoped_lock lock(m_lock);
    m_setting.origin = m_parent->elapsed();
    m_setting.local = t;
    m_setting.running = true;
}

void timer_control_impl::stop() {
    const scoped_lock lock(m_lock);
    m_setting.local = 0;
    m_setting.running = false;
}

void timer_control_impl::pause() {
    const scoped_lock lock(m_lock);
    rebase();
    m_setting.running = false;
}

void timer_control_impl::resume() {
    const scoped_lock lock(m_lock);
    if (m_setting.running) return;
    m_setting.origin = m_parent->elapsed();
    m_setting.running = true;
}

void timer_control_impl::set_speed(double speed) {
    const scoped_lock lock(m_lock);
    rebase();
    m_setting.speed = speed;
}

void timer_control_impl::set_time(time_type t) {
    const scoped_lock lock(m_lock);
    rebase();
    m_setting.local = t;
}

double timer_control_impl::get_speed() const {
    return get_setting().speed;
}

bool timer_control_impl::running() const {
    return get_setting().running;
}

timer::time_type timer_control_impl::setting::time_at(time_type parent_time) const {
    if (!running) return local;
    const time_type passed = parent_time - origin;
    return local + (speed == 1.0 ? passed : saturate<time_type>(std::floor(speed * passed + 0.5)));
}

timer_control_impl::setting timer_control_impl::get_setting() const {
    const scoped_lock lock(m_lock);
    return m_setting;
}

void timer_control_impl::rebase() {
    if (!m_setting.running) return;
    const time_type now = m_parent->elapsed();
    m_setting.local = m_setting.time_at(now);
    m_setting.origin = now;
}

}  // namespace velmora::lib
