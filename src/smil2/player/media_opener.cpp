#include "smil2/player/media_opener.h"

#include <algorithm>
#include <utility>

namespace velmora::smil2 {

threaded_media_opener::~threaded_media_opener() {
    threaded_media_opener::finish();
}

void threaded_media_opener::open(std::shared_ptr<net::io_interrupt> interrupt, call open, call deliver) {
    const lib::scoped_lock lock(m_lock);
    m_waiting.push_back({std::move(interrupt), std::move(open), std::move(deliver)});
    // Every opening that waits has a thread that is free for it, unless the bound is reached.
    if (std::ssize(m_waiting) > m_idle && std::ssize(m_threads) < thread_limit) {
        ++m_idle;
        m_threads.emplace_back([this] { serve(); });
    }
    m_work.signal();
}

void threaded_media_opener::serve() {
    for (;;) {
        opening next;
        {
            const lib::scoped_lock lock(m_lock);
            m_work.wait_until(m_lock, [this] { return m_finishing || !m_waiting.empty(); });
            if (m_finishing) return;
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
            --m_idle;
            m_under_way.push_back(next.interrupt);
        }
        {
            const net::io_interrupt::scope interruptible(*next.interrupt);
            next.open();
        }
        next.deliver();
        const std::shared_ptr<net::io_interrupt> interrupt = std::move(next.interrupt);
        next = {};  // what the calls hold goes before the next opening
        const lib::scoped_lock lock(m_lock);
        m_under_way.erase(std::ranges::find(m_under_way, interrupt));
        ++m_idle;
    }
}

void threaded_media_opener::finish() {
    std::vector<std::thread> threads;
    std::deque<opening> dropped;
    {
        const lib::scoped_lock lock(m_lock);
        m_finishing = true;
        dropped.swap(m_waiting);
        for (const auto& interrupt : m_under_way) interrupt->raise();
        threads.swap(m_threads);
        m_work.signal_all();
    }
    for (std::thread& thread : threads) thread.join();
    const lib::scoped_lock lock(m_lock);
    m_finishing = false;
    m_idle = 0;
}

}  // namespace velmora::smil2
