#include "velmora/net/io_opener.h"

#include "velmora/net/url.h"

#include <algorithm>
#include <utility>

namespace velmora::net {

std::string origin_of(const url& location) {
    if (location.is_local_file()) return {};
    return location.get_protocol() + "://" + location.get_host() + ":" + std::to_string(location.get_port());
}

threaded_io_opener::~threaded_io_opener() {
    threaded_io_opener::finish();
}

void threaded_io_opener::open(const std::string& origin, std::shared_ptr<io_interrupt> interrupt, call open,
                              call deliver) {
    const lib::scoped_lock lock(m_lock);
    m_waiting.push_back({origin, std::move(interrupt), std::move(open), std::move(deliver)});
    // Every opening that may run has a thread that is free for it, unless the bound is reached.
    if (runnable_count() > m_idle && std::ssize(m_threads) < thread_limit) {
        ++m_idle;
        m_threads.emplace_back([this] { serve(); });
    }
    m_work.signal_all();
}

std::deque<threaded_io_opener::opening>::iterator threaded_io_opener::first_runnable() {
    std::map<std::string, int> taken;
    for (auto o = m_waiting.begin(); o != m_waiting.end(); ++o)
        if (has_room(o->origin, taken)) return o;
    return m_waiting.end();
}

int threaded_io_opener::runnable_count() const {
    std::map<std::string, int> taken;
    int count = 0;
    for (const opening& o : m_waiting) count += has_room(o.origin, taken) ? 1 : 0;
    return count;
}

bool threaded_io_opener::has_room(const std::string& origin, std::map<std::string, int>& taken) const {
    const auto running = m_running.find(origin);
    return (running == m_running.end() ? 0 : running->second) + taken[origin]++ < origin_limit;
}

void threaded_io_opener::serve() {
    for (;;) {
        opening next;
        {
            const lib::scoped_lock lock(m_lock);
            auto found = m_waiting.end();
            while (!m_finishing && (found = first_runnable()) == m_waiting.end()) m_work.wait(-1, m_lock);
            if (m_finishing) return;
            next = std::move(*found);
            m_waiting.erase(found);
            --m_idle;
            ++m_running[next.origin];
            m_under_way.push_back(next.interrupt);
        }
        {
            const io_interrupt::scope interruptible(*next.interrupt);
            next.open();
        }
        next.deliver();
        const std::string origin = std::move(next.origin);
        const std::shared_ptr<io_interrupt> interrupt = std::move(next.interrupt);
        next = {};  // what the calls hold goes before the next opening
        const lib::scoped_lock lock(m_lock);
        m_under_way.erase(std::ranges::find(m_under_way, interrupt));
        if (--m_running[origin] == 0) m_running.erase(origin);
        ++m_idle;
        // An opening of the same origin may have waited for this one; this thread takes the first, the others what
        // is left.
        m_work.signal_all();
    }
}

void threaded_io_opener::finish() {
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
    m_running.clear();
}

}  // namespace velmora::net
