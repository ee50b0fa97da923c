#pragma once

#include "lib/event_processor_impl.h"
#include "velmora/lib/timer.h"

#include <algorithm>
#include <atomic>

namespace velmora::test {

/// A clock that moves only when the test says so. Any thread.
class manual_clock final : public lib::timer {
public:
    time_type elapsed() const override { return m_now; }
    double get_realtime_speed() const override { return 1.0; }

    void advance(time_type ms) { m_now += ms; }
    void set(time_type ms) { m_now = ms; }

private:
    std::atomic<time_type> m_now = 0;
};

/// An event processor without a thread: its events fire inside `advance`, each exactly at its due time.
class manual_event_processor final : public lib::event_processor_impl {
public:
    /// Delays count on `t`, a clock that follows `clock`; without one, on `clock` itself.
    explicit manual_event_processor(manual_clock& clock, lib::timer* t = nullptr)
        : event_processor_impl(t ? t : &clock), m_clock(clock) {}
    ~manual_event_processor() override { drain(); }

    /// Lets `ms` pass on the manual clock; with 0 it serves what is due.
    void advance(lib::timer::time_type ms) {
        serve_events();
        while (ms > 0) {
            const auto step = std::clamp(time_to_next_event().value_or(ms), 1U, ms);
            m_clock.advance(step);
            ms -= step;
            serve_events();
        }
    }

    /// Whether no event waits.
    bool idle() { return !time_to_next_event(); }

private:
    void wakeup() override {}
    void wait_event() override {}

    manual_clock& m_clock;
};

}  // namespace velmora::test
