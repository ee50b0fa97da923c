#include "smil2/player/pending_playable.h"

#include "velmora/common/renderer.h"

#include <utility>

namespace velmora::smil2 {

pending_playable::pending_playable(common::playable_notification* reports, cookie_type cookie)
    : m_cookie(cookie), m_reports(reports) {}

void pending_playable::set_made(lib::ref_ptr<common::playable> made) {
    const lib::scoped_lock lock(m_lock);
    m_made = std::move(made);
    m_is_made = true;
}

bool pending_playable::is_made() const {
    const lib::scoped_lock lock(m_lock);
    return m_is_made;
}

lib::ref_ptr<common::playable> pending_playable::take_made() {
    const lib::scoped_lock lock(m_lock);
    return std::move(m_made);
}

void pending_playable::cancel() {
    m_interrupt->raise();
    const lib::scoped_lock lock(m_lock);
    m_reports = nullptr;
}

bool pending_playable::is_cancelled() const {
    const lib::scoped_lock lock(m_lock);
    return !m_reports;
}

void pending_playable::pass_on(common::playable& made) const {
    common::renderer* const renderer = made.get_renderer();
    made.wantclicks(m_wantclicks);
    if (renderer && m_intransition) renderer->set_intransition(m_intransition);
    made.start(m_offset);
    // It comes in the middle of its way out, which it begins from the start.
    if (renderer && m_outtransition) renderer->start_outtransition(m_outtransition);
    if (m_paused) made.pause(m_display);
}

void pending_playable::start(double t) {
    m_started = true;
    m_offset = t;
}

void pending_playable::stop() {
    m_started = false;
    cancel();
}

void pending_playable::pause(common::pause_display d) {
    m_paused = true;
    m_display = d;
}

void pending_playable::resume() {
    m_paused = false;
}

template <class... Args>
void pending_playable::tell(void (common::playable_notification::*report)(Args...), Args... args) {
    // Under the lock, so that a cancellation returns only once no report is on its way.
    const lib::scoped_lock lock(m_lock);
    if (m_reports) (m_reports->*report)(args...);
}

void pending_playable::started(cookie_type n, double t) {
    tell(&playable_notification::started, n, t);
}

void pending_playable::stopped(cookie_type n, double t) {
    tell(&playable_notification::stopped, n, t);
}

void pending_playable::stalled(cookie_type n, double t) {
    tell(&playable_notification::stalled, n, t);
}

void pending_playable::unstalled(cookie_type n, double t) {
    tell(&playable_notification::unstalled, n, t);
}

void pending_playable::clicked(cookie_type n, double t) {
    tell(&playable_notification::clicked, n, t);
}

void pending_playable::pointed(cookie_type n, double t) {
    tell(&playable_notification::pointed, n, t);
}

void pending_playable::transitioned(cookie_type n, double t) {
    tell(&playable_notification::transitioned, n, t);
}

void pending_playable::marker_seen(cookie_type n, const char* name, double t) {
    tell(&playable_notification::marker_seen, n, name, t);
}

void pending_playable::clicked_beside(cookie_type n, double t) {
    tell(&playable_notification::clicked_beside, n, t);
}

void pending_playable::pointed_beside(cookie_type n, double t) {
    tell(&playable_notification::pointed_beside, n, t);
}

}  // namespace velmora::smil2
