#include "lib/event_processor_impl.h"
#include "velmora/lib/thread.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace velmora::lib {
namespace unix {

/// An event processor with a POSIX thread, which sleeps until the next event is due.
class event_processor final : public event_processor_impl, private thread {
public:
    /// Nobody tells us when the timer is set or resumed, so we look at it every `longest_sleep` microseconds.
    event_processor(timer* t, int longest_sleep) : event_processor_impl(t), m_longest_sleep(longest_sleep) { start(); }

    ~event_processor() override {
        {
            const scoped_lock lock(m_sleep_lock);
            m_closing = true;
            m_wakeup.signal();
        }
        stop();
        assert(!is_running());
        drain();
    }

private:
    void run() override {
        while (!m_closing && !exit_requested()) {
            serve_events();
            wait_event();
        }
    }

    void wakeup() override {
        const scoped_lock lock(m_sleep_lock);
        m_woken = true;
        m_wakeup.signal();
    }

    void wait_event() override {
        const int sleep = sleep_time();
        const timer::time_type before = get_timer()->elapsed();
        const bool slept_out = sleep > 0 && sleep_for(sleep);
        m_timer_stands_still = slept_out && get_timer()->elapsed() == before;
    }

    int sleep_time() {
        const auto delay = time_to_next_event();
        if (delay == 0U) return 0;
        if (!delay || m_timer_stands_still) return m_longest_sleep;
        const double speed = get_timer()->get_realtime_speed();
        if (!(speed > 0)) return m_longest_sleep;
        // Real time ticks in milliseconds: after a shorter sleep, a running timer could seem to stand still.
        return static_cast<int>(std::clamp<double>(std::ceil(*delay / speed) * 1000, 1000, m_longest_sleep));
    }

    /// Returns false when the sleep was cut short.
    bool sleep_for(int microseconds) {
        const scoped_lock lock(m_sleep_lock);
        const bool slept_out = !m_woken && !m_closing && !m_wakeup.wait(microseconds, m_sleep_lock);
        m_woken = false;
        return slept_out;
    }

    const int m_longest_sleep;
    lib::critical_section m_sleep_lock;
    lib::condition m_wakeup;
    bool m_woken VELMORA_GUARDED_BY(m_sleep_lock) = false;
    std::atomic<bool> m_closing = false;
    bool m_timer_stands_still = false;  ///< An event that is nearly due must not make a paused processor poll.
};

}  // namespace unix

event_processor* event_processor_factory(timer* t) {
    return new unix::event_processor(t, 10'000);
}

event_processor* quiet_event_processor_factory(timer* t) {
    return new unix::event_processor(t, 100'000);
}

}  // namespace velmora::lib
