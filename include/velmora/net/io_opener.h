#pragma once

#include "velmora/lib/locks.h"
#include "velmora/net/io_interrupt.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velmora::net {

class url;

/// Runs calls that may wait for a server away from the thread that asks for them, so that a server that is slow to
/// answer holds up neither that thread nor the calls that wait for other servers.
///
/// Each call runs under an `io_interrupt` of its own: raising it makes the call give up waiting.
class io_opener {
public:
    using call = std::function<void()>;

    virtual ~io_opener() = default;

    /// Runs `open` and then `deliver`, for a medium of `origin` (see `origin_of`). An opener that has run `open` by the
    /// time this returns may drop `deliver`. Neither call may wait for the caller. Any thread.
    virtual void open(const std::string& origin, std::shared_ptr<io_interrupt> interrupt, call open, call deliver) = 0;
    /// Drops the calls that wait, raises the interrupts of those under way, and returns when none runs any more. Not
    /// from a thread that a call waits for.
    virtual void finish() = 0;
};

/// Where the openings of `location` wait for the same server: its scheme, host and port; empty for a local file.
std::string origin_of(const url& location);

/// Opens on threads of its own. Openings of one origin run a few at a time, in the order in which they came, and never
/// wait for those of another origin: however many hang on a silent server, a local file or a medium from elsewhere
/// opens at once, as long as fewer than `thread_limit / origin_limit` servers are silent at the same time. A thread
/// stays for the next opening until `finish`.
class threaded_io_opener final : public io_opener {
public:
    /// The most openings of one origin under way at once.
    static constexpr int origin_limit = 4;
    /// The most threads, and so the most openings under way at once.
    static constexpr int thread_limit = 64;

    threaded_io_opener() = default;
    threaded_io_opener(const threaded_io_opener&) = delete;
    threaded_io_opener& operator=(const threaded_io_opener&) = delete;
    /// Finishes.
    ~threaded_io_opener() override;

    void open(const std::string& origin, std::shared_ptr<io_interrupt> interrupt, call open, call deliver) override;
    void finish() override;

private:
    struct opening {
        std::string origin;
        std::shared_ptr<io_interrupt> interrupt;
        call open;
        call deliver;
    };

    void serve();
    /// Of the openings that wait, the first whose origin has room for it.
    std::deque<opening>::iterator first_runnable() VELMORA_REQUIRES(m_lock);
    /// How many of those that wait could run now.
    int runnable_count() const VELMORA_REQUIRES(m_lock);
    /// Whether one more opening of `origin` may run beside those running and those `taken` so far, which it counts.
    bool has_room(const std::string& origin, std::map<std::string, int>& taken) const VELMORA_REQUIRES(m_lock);

    lib::critical_section m_lock;
    lib::condition m_work;
    std::deque<opening> m_waiting VELMORA_GUARDED_BY(m_lock);
    /// Those of the threads that run an opening, and how many of them run one of each origin.
    std::vector<std::shared_ptr<io_interrupt>> m_under_way VELMORA_GUARDED_BY(m_lock);
    std::map<std::string, int> m_running VELMORA_GUARDED_BY(m_lock);
    std::vector<std::thread> m_threads VELMORA_GUARDED_BY(m_lock);
    int m_idle VELMORA_GUARDED_BY(m_lock) = 0;
    bool m_finishing VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::net
