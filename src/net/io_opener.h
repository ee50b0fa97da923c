#pragma once

#include "velmora/lib/locks.h"
#include "velmora/net/io_interrupt.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velmora::net {

class url;

/// Whose wait an opening ends.
enum class opening_urgency {
    begun,     ///< An element that plays, or anything else that somebody waits for now.
    prefetch,  ///< What is opened ahead of its turn: it waits for those that are begun, and holds no slot they need.
};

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
    virtual void open(const std::string& origin, std::shared_ptr<io_interrupt> interrupt, call open, call deliver,
                      opening_urgency urgency = opening_urgency::begun) = 0;
    /// Makes the opening under `interrupt`, prefetched, one that is begun, if it has not ended. Any thread.
    virtual void hasten(const io_interrupt* interrupt) = 0;
    /// Drops the calls that wait, raises the interrupts of those under way, and returns when none runs any more. Not
    /// from a thread that a call waits for.
    virtual void finish() = 0;
};

/// Where the openings of `location` wait for the same server: its scheme, host and port; empty for a local file.
std::string origin_of(const url& location);

/// Opens on threads of its own. Openings of one origin run a few at a time, those that are begun before those that
/// are prefetched, each in the order in which they came; and they never wait for those of another origin: however many
/// hang on a silent server, a local file or a medium from elsewhere opens at once, as long as fewer than
/// `thread_limit / origin_limit` servers are silent at the same time. A prefetch runs only while fewer than
/// `origin_limit` openings of its origin run, and fewer than `thread_limit / 2` prefetches in all, so that it never
/// holds a slot that an opening that is begun needs. A thread waits `idle_limit` for the next opening, and then goes.
class threaded_io_opener final : public io_opener {
public:
    /// The most openings of one origin under way at once that are begun; prefetches only fill what these leave.
    static constexpr int origin_limit = 4;
    /// The most threads, and so the most openings under way at once.
    static constexpr int thread_limit = 64;
    /// How long a thread stays without an opening to run.
    static constexpr std::chrono::milliseconds idle_limit{1000};

    threaded_io_opener() = default;
    threaded_io_opener(const threaded_io_opener&) = delete;
    threaded_io_opener& operator=(const threaded_io_opener&) = delete;
    /// Finishes.
    ~threaded_io_opener() override;

    void open(const std::string& origin, std::shared_ptr<io_interrupt> interrupt, call open, call deliver,
              opening_urgency urgency = opening_urgency::begun) override;
    void hasten(const io_interrupt* interrupt) override;
    void finish() override;
    /// The threads that it has now. Any thread.
    int thread_count() const;

private:
    struct opening {
        std::string origin;
        std::shared_ptr<io_interrupt> interrupt;
        opening_urgency urgency = opening_urgency::begun;
        call open;
        call deliver;
    };
    struct running {
        std::string origin;
        std::shared_ptr<io_interrupt> interrupt;
        opening_urgency urgency;
    };
    /// What runs: for each origin, how many are begun and how many in all; and how many prefetches in all.
    struct load {
        std::map<std::string, std::pair<int, int>> by_origin;
        int prefetches = 0;
    };

    void serve();
    /// Makes sure that a thread is free for each opening that may run, and wakes the threads.
    void wake_for_runnable() VELMORA_REQUIRES(m_lock);
    /// Of the openings that wait, the first that is begun and whose origin has room for it, or else the first such
    /// prefetch.
    std::deque<opening>::iterator first_runnable() VELMORA_REQUIRES(m_lock);
    /// How many of those that wait could run now.
    int runnable_count() const VELMORA_REQUIRES(m_lock);
    load present_load() const VELMORA_REQUIRES(m_lock);
    /// Whether `o` may run beside what `now` runs, which it then counts.
    static bool take_room(const opening& o, load& now);
    /// Lets the thread that calls it end on its own.
    void leave() VELMORA_REQUIRES(m_lock);

    mutable lib::critical_section m_lock;
    lib::condition m_work;
    std::deque<opening> m_waiting VELMORA_GUARDED_BY(m_lock);
    std::vector<running> m_under_way VELMORA_GUARDED_BY(m_lock);
    std::vector<std::thread> m_threads VELMORA_GUARDED_BY(m_lock);
    int m_idle VELMORA_GUARDED_BY(m_lock) = 0;
    bool m_finishing VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::net
