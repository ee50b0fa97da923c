/*
 * Forwards the reports of a playable to the receiver given at construction, until a cancellation
 * puts null in its place. All reports go through one template that tests the pointer and makes the
 * call while holding the lock that the cancellation also takes, so the receiver cannot be
 * withdrawn between the test and the call.
 */
#include "smil2/player/report_relay.h"

namespace velmora::smil2 {

void report_relay::cancel() {
    const lib::scoped_lock lock(m_lock);
    m_reports = nullptr;
}

// The types are deduced from the member pointer and again from the values, and both must agree
// exactly: an int given for a double would not compile.
template <class... Args>
void report_relay::tell(void (common::playable_notification::*report)(Args...), Args... args) {
    // Under the lock, so that a cancellation returns only once no report is on its way.
    const lib::scoped_lock lock(m_lock);
    if (m_reports) (m_reports->*report)(args...);
}

void report_relay::started(cookie_type n, double t) {
    tell(&playable_notification::started, n, t);
}

void report_relay::stopped(cookie_type n, double t) {
    tell(&playable_notification::stopped, n, t);
}

void report_relay::stalled(cookie_type n, double t) {
    tell(&playable_notification::stalled, n, t);
}

void report_relay::unstalled(cookie_type n, double t) {
    tell(&playable_notification::unstalled, n, t);
}

void report_relay::clicked(cookie_type n, double t) {
    tell(&playable_notification::clicked, n, t);
}

void report_relay::pointed(cookie_type n, double t) {
    tell(&playable_notification::pointed, n, t);
}

void report_relay::transitioned(cookie_type n, double t) {
    tell(&playable_notification::transitioned, n, t);
}

void report_relay::marker_seen(cookie_type n, const char* name, double t) {
    tell(&playable_notification::marker_seen, n, name, t);
}

void report_relay::clicked_beside(cookie_type n, double t) {
    tell(&playable_notification::clicked_beside, n, t);
}

void report_relay::pointed_beside(cookie_type n, double t) {
    tell(&playable_notification::pointed_beside, n, t);
}

}  // namespace velmora::smil2
