#include "lib/delta_timer.h"

#include "velmora/lib/geometry.h"
#include "velmora/lib/logger.h"

#include <algorithm>
#include <cinttypes>

namespace velmora::lib {

void delta_timer::insert(event* e, time_type delay) {
    m_events.emplace(m_now + delay, e);
}

void delta_timer::execute(event_queue& due) {
    update();
    while (auto e = take_due()) due.push(std::move(e));
}

void delta_timer::execute() {
    update();
    while (const auto e = take_due()) e->fire();
}

void delta_timer::write_trace() const {
    for (const auto& [due, e] : m_events)
        logger::get_logger()->trace("event %p, due in %" PRId64 " ms", static_cast<void*>(e.get()), due - m_now);
}

void delta_timer::update() {
    const time_type reading = m_timer->elapsed();
    m_now += std::max(static_cast<std::int32_t>(reading - m_last_reading), 0);
    m_last_reading = reading;
}

std::optional<timer::time_type> delta_timer::time_to_next() const {
    if (m_events.empty()) return std::nullopt;
    return saturate<time_type>(m_events.begin()->first - m_now);
}

std::unique_ptr<event> delta_timer::take_due() {
    if (time_to_next() != 0U) return nullptr;
    return std::move(m_events.extract(m_events.begin()).mapped());
}

std::unique_ptr<event> delta_timer::take(event* e) {
    const auto found = std::ranges::find(m_events, e, [](const auto& entry) { return entry.second.get(); });
    if (found == m_events.end()) return nullptr;
    return std::move(m_events.extract(found).mapped());
}

void delta_timer::take_all(event_queue& events) {
    for (auto& [due, e] : m_events) events.push(std::move(e));
    m_events.clear();
}

}  // namespace velmora::lib
