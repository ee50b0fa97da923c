/*
 * Runs openings on threads that are added on demand and leave when idle. A caller queues an
 * opening; a worker takes the first that the limits allow, runs its two calls without the lock,
 * and signals the others, since its end may have made room. Queue, openings under way, threads and
 * idle count share one lock. The load is counted afresh from the openings under way, so no
 * separate slot counters have to be kept in step.
 */
#include "net/io_opener.h"

#include "velmora/net/url.h"

#include <algorithm>
#include <utility>

namespace velmora::net {

std::string origin_of(const url& location) {
    // All local files share the empty origin, and so its limits.
    if (location.is_local_file()) return {};
    return location.get_protocol() + "://" + location.get_host() + ":" + std::to_string(location.get_port());
}

namespace {

constexpr int idle_limit_us =
    std::chrono::duration_cast<std::chrono::microseconds>(threaded_io_opener::idle_limit).count();

}  // namespace

threaded_io_opener::~threaded_io_opener() {
    threaded_io_opener::finish();
}

void threaded_io_opener::open(const std::string& origin, std::shared_ptr<io_interrupt> interrupt, call open,
                              call deliver, opening_urgency urgency) {
    const lib::scoped_lock lock(m_lock);
    m_waiting.push_back({origin, std::move(interrupt), urgency, std::move(open), std::move(deliver)});
    wake_for_runnable();
}

void threaded_io_opener::hasten(const io_interrupt* interrupt) {
    const lib::scoped_lock lock(m_lock);
    // The address of the interrupt identifies an opening, both while it waits and while it runs.
    const auto is_it = [interrupt](const auto& o) { return o.interrupt.get() == interrupt; };
    if (const auto under_way = std::ranges::find_if(m_under_way, is_it); under_way != m_under_way.end())
        under_way->urgency = opening_urgency::begun;
    const auto waiting = std::ranges::find_if(m_waiting, is_it);
    if (waiting == m_waiting.end()) return;
    waiting->urgency = opening_urgency::begun;
    wake_for_runnable();
}

void threaded_io_opener::wake_for_runnable() {
    // Every opening that may run has a thread that is free for it, unless the bound is reached.
    if (runnable_count() > m_idle && std::ssize(m_threads) < thread_limit) {
        // Counted as idle before it has even started, so that the next caller does not add a
        // second thread for the same opening.
        ++m_idle;
        m_threads.emplace_back([this] { serve(); });
    }
    m_work.signal_all();
}

int threaded_io_opener::thread_count() const {
    const lib::scoped_lock lock(m_lock);
    return static_cast<int>(m_threads.size());
}

threaded_io_opener::load threaded_io_opener::present_load() const {
    load now;
    // `take_room` is called for its counting; its answer is of no use here.
    for (const running& r : m_under_way) take_room({r.origin, nullptr, r.urgency, {}, {}}, now);
    return now;
}

// Begun openings are held against the begun ones only, prefetches against all of the origin. With
// four prefetches under way, a begun opening still gets in and makes five, while another prefetch
// is refused. A refusal leaves the counts as they were.
bool threaded_io_opener::take_room(const opening& o, load& now) {
    auto& [begun, all] = now.by_origin[o.origin];
    if (o.urgency == opening_urgency::begun) {
        if (begun >= origin_limit) return false;
        ++begun;
    } else {
        if (all >= origin_limit || now.prefetches >= thread_limit / 2) return false;
        ++now.prefetches;
    }
    ++all;
    return true;
}

std::deque<threaded_io_opener::opening>::iterator threaded_io_opener::first_runnable() {
    const load now = present_load();
    for (const opening_urgency urgency : {opening_urgency::begun, opening_urgency::prefetch}) {
        for (auto o = m_waiting.begin(); o != m_waiting.end(); ++o) {
            // Each candidate is tried on a fresh copy, as only one of them will be taken.
            load trial = now;
            if (o->urgency == urgency && take_room(*o, trial)) return o;
        }
    }
    return m_waiting.end();
}

int threaded_io_opener::runnable_count() const {
    // Unlike in `first_runnable`, the load adds up from one opening to the next: six begun
    // openings of an origin where nothing runs count as four.
    load now = present_load();
    int count = 0;
    for (const opening_urgency urgency : {opening_urgency::begun, opening_urgency::prefetch})
        for (const opening& o : m_waiting) count += o.urgency == urgency && take_room(o, now) ? 1 : 0;
    return count;
}

void threaded_io_opener::serve() {
    for (;;) {
        opening next;
        {
            const lib::scoped_lock lock(m_lock);
            auto found = m_waiting.end();
            while (!m_finishing && (found = first_runnable()) == m_waiting.end()) {
                // After a timeout the queue is looked at once more, since an opening may have come
                // before the thread had the lock again, counting on this thread as idle.
                if (!m_work.wait(idle_limit_us, m_lock) && !m_finishing && first_runnable() == m_waiting.end()) {
                    --m_idle;
                    return leave();
                }
            }
            // `m_idle` still counts this thread; `finish` sets it to 0 after joining.
            if (m_finishing) return;
            next = std::move(*found);
            m_waiting.erase(found);
            --m_idle;
            m_under_way.push_back({next.origin, next.interrupt, next.urgency});
        }
        {
            // The scope ends before `deliver`, which therefore does not run under the interrupt.
            const io_interrupt::scope interruptible(*next.interrupt);
            next.open();
        }
        next.deliver();
        // Kept alive so that its address still identifies the record under way once `next` is
        // emptied.
        const std::shared_ptr<io_interrupt> interrupt = std::move(next.interrupt);
        next = {};  // what the calls hold goes before the next opening
        const lib::scoped_lock lock(m_lock);
        std::erase_if(m_under_way, [&interrupt](const running& r) { return r.interrupt == interrupt; });
        ++m_idle;
        // An opening of the same origin may have waited for this one; this thread takes the first, the others what
        // is left.
        m_work.signal_all();
    }
}

/// Nothing waits for the thread from now on: it touches nothing of this after it has left the lock.
void threaded_io_opener::leave() {
    const auto own = std::ranges::find(m_threads, std::this_thread::get_id(), &std::thread::get_id);
    // Has to come before the erasure, because destroying a joinable `std::thread` ends the
    // process.
    own->detach();
    m_threads.erase(own);
}

void threaded_io_opener::finish() {
    // Both outlive the locked blocks, so that what the dropped calls hold is destroyed without the
    // lock.
    std::vector<std::thread> threads;
    std::deque<opening> dropped;
    {
        const lib::scoped_lock lock(m_lock);
        m_finishing = true;
        dropped.swap(m_waiting);
        for (const running& r : m_under_way) r.interrupt->raise();
        // Taking the threads out under the lock leaves each one to be joined here; with
        // `m_finishing` set, none gets to `leave`.
        threads.swap(m_threads);
        m_work.signal_all();
    }
    // Joined without the lock, which the workers need in order to end.
    for (std::thread& thread : threads) thread.join();
    const lib::scoped_lock lock(m_lock);
    // The opener can be used again from here on.
    m_finishing = false;
    m_idle = 0;
}

}  // namespace velmora::net
