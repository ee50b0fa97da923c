#include "velmora/lib/timer.h"

#include "velmora/lib/geometry.h"

#include <cmath>

namespace velmora::lib {

timer_control_impl::timer_control_impl(timer* parent, double speed, bool running, bool owns_parent)
    : m_parent(parent), m_owned_parent(owns_parent ? parent : nullptr), m_speed(speed), m_running(running) {
    if (running) m_origin = parent->elapsed();
}

timer::time_type timer_control_impl::elapsed() const {
    const scoped_lock lock(m_lock);
    return m_running ? local_time(m_parent->elapsed()) : m_local;
}

double timer_control_impl::get_realtime_speed() const {
    return get_speed() * m_parent->get_realtime_speed();
}

timer::time_type timer_control_impl::elapsed(time_type parent_time) const {
    const scoped_lock lock(m_lock);
    return m_running ? local_time(parent_time) : m_local;
}

void timer_control_impl::start(time_type t) {
    const scoped_lock lock(m_lock);
    m_origin = m_parent->elapsed();
    m_local = t;
    m_running = true;
}

void timer_control_impl::stop() {
    const scoped_lock lock(m_lock);
    m_local = 0;
    m_running = false;
}

void timer_control_impl::pause() {
    const scoped_lock lock(m_lock);
    rebase();
    m_running = false;
}

void timer_control_impl::resume() {
    const scoped_lock lock(m_lock);
    if (m_running) return;
    m_origin = m_parent->elapsed();
    m_running = true;
}

void timer_control_impl::set_speed(double speed) {
    const scoped_lock lock(m_lock);
    rebase();
    m_speed = speed;
}

void timer_control_impl::set_time(time_type t) {
    const scoped_lock lock(m_lock);
    rebase();
    m_local = t;
}

double timer_control_impl::get_speed() const {
    const scoped_lock lock(m_lock);
    return m_speed;
}

bool timer_control_impl::running() const {
    const scoped_lock lock(m_lock);
    return m_running;
}

timer::time_type timer_control_impl::local_time(time_type parent_time) const {
    const time_type passed = parent_time - m_origin;
    return m_local + (m_speed == 1.0 ? passed : saturate<time_type>(std::floor(m_speed * passed + 0.5)));
}

void timer_control_impl::rebase() {
    if (!m_running) return;
    const time_type now = m_parent->elapsed();
    m_local = local_time(now);
    m_origin = now;
}

}  // namespace velmora::lib
