#pragma once

#include "velmora/lib/event.h"
#include "velmora/lib/timer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <queue>

namespace velmora::lib {

/// Owns events until they are due. It counts only the forward steps of its timer, so the timer may be set back, and
/// may wrap. It has no lock.
class delta_timer {
public:
    using time_type = timer::time_type;
    using event_queue = std::queue<std::unique_ptr<event>>;

    explicit delta_timer(timer* t) : m_timer(t), m_last_reading(t->elapsed()) {}

    /// Takes ownership of `e`, due `delay` ms after the last update. Events due together keep their order.
    void insert(event* e, time_type delay);
    /// Updates, and moves the due events to `due`.
    void execute(event_queue& due);
    /// Updates, and fires the due events.
    void execute();
    /// Deletes `e` if it waits here.
    bool cancel(event* e) { return take(e) != nullptr; }
    void clear() { m_events.clear(); }
    void write_trace() const;

    /// Reads the timer.
    void update();
    /// The time from the last update until the first event is due.
    std::optional<time_type> time_to_next() const;
    /// The first event that was due at the last update, or null.
    std::unique_ptr<event> take_due();
    /// `e` if it waits here, or null.
    std::unique_ptr<event> take(event* e);
    void take_all(event_queue& events);

private:
    timer* m_timer;
    time_type m_last_reading;
    std::int64_t m_now = 0;                                        ///< The sum of the timer's forward steps.
    std::multimap<std::int64_t, std::unique_ptr<event>> m_events;  ///< By due time, on the scale of `m_now`.
};

}  // namespace velmora::lib
