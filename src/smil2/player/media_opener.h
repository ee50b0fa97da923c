#pragma once

#include "velmora/lib/locks.h"
#include "velmora/net/io_interrupt.h"

#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace velmora::smil2 {

/// Runs the calls that open media away from a player's steps, so that a server that is slow to answer holds up neither
/// the timeline nor the other media.
///
/// Each call runs under an `io_interrupt` of its own: raising it makes the call give up waiting for a server.
class media_opener {
public:
    using call = std::function<void()>;

    virtual ~media_opener() = default;

    /// Runs `open` and then `deliver`. An opener that has run `open` by the time this returns may drop `deliver`.
    /// Called inside a step; neither call may wait for one.
    virtual void open(std::shared_ptr<net::io_interrupt> interrupt, call open, call deliver) = 0;
    /// Drops the calls that wait, raises the interrupts of those under way, and returns when none runs any more. Not
    /// from inside a step.
    virtual void finish() = 0;
};

/// Opens on threads of its own, as many as there are openings under way, up to a bound; beyond it the openings wait
/// for a thread in the order in which they came. A thread stays for the next opening until `finish`.
class threaded_media_opener final : public media_opener {
public:
    /// The most openings under way at once.
    static constexpr int thread_limit = 16;

    threaded_media_opener() = default;
    threaded_media_opener(const threaded_media_opener&) = delete;
    threaded_media_opener& operator=(const threaded_media_opener&) = delete;
    /// Finishes.
    ~threaded_media_opener() override;

    void open(std::shared_ptr<net::io_interrupt> interrupt, call open, call deliver) override;
    void finish() override;

private:
    struct opening {
        std::shared_ptr<net::io_interrupt> interrupt;
        call open;
        call deliver;
    };

    void serve();

    lib::critical_section m_lock;
    lib::condition m_work;
    std::deque<opening> m_waiting;
    /// Those of the threads that run an opening.
    std::vector<std::shared_ptr<net::io_interrupt>> m_under_way;
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    bool m_finishing = false;
};

}  // namespace velmora::smil2
