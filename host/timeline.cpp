/*
 * Measures the time since the first start and, when tracing, writes one line per event. The
 * player's callbacks set the origin and the time of the last event, and the main thread reads the
 * elapsed time to schedule its actions.
 */
#include "timeline.h"

#include "velmora/lib/node.h"

#include <iostream>

namespace velmora::host {

std::chrono::milliseconds timeline::elapsed() const {
    const lib::scoped_lock lock(m_lock);
    // Rounding down makes 499.9 ms count as 499, so an action due at 500 is not performed early.
    return std::chrono::floor<std::chrono::milliseconds>(m_origin ? clock::now() - *m_origin : clock::duration());
}

void timeline::finish() {
    // The line carries the time of the last recorded event, not the time of this call.
    if (m_trace) write("done");
}

void timeline::document_started() {
    const lib::scoped_lock lock(m_lock);
    // Later starts leave the origin alone, so the time runs on when a link opens another document.
    if (!m_origin) m_origin = clock::now();
}

void timeline::document_stopped() {
    m_last_event = elapsed();
}

void timeline::record(const char* verb, const lib::node& n) {
    if (!m_trace) return;
    m_last_event = elapsed();
    const char* const id = n.get_attribute("id");
    // An `img` with the id "a" that starts at 1500 ms gives "1500 start img a"; a missing or empty
    // id is written as "-".
    write(verb + (' ' + n.get_local_name()) + ' ' + (id && *id ? id : "-"));
}

void timeline::write(const std::string& text) const {
    std::cout << std::to_string(m_last_event.count()) + ' ' + text + '\n' << std::flush;
}

}  // namespace velmora::host
