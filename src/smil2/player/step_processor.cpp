#include "smil2/player/step_processor.h"

#include "velmora/lib/locks.h"
#include "velmora/net/io_interrupt.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <deque>
#include <thread>
#include <unordered_map>

namespace velmora::smil2 {

namespace {

using call = step_processor::call;
using std::this_thread::get_id;

const std::thread::id no_thread;

/// What a step that is told to hurry may still take to open its media. A file, or a server that is well, needs less.
constexpr std::chrono::milliseconds io_grace{250};

/// A lock that threads get in the order in which they ask: a busy event thread cannot keep the host waiting.
class turns {
public:
    class [[nodiscard]] turn {
    public:
        explicit turn(turns& all) : m_all(all) {
            const lib::scoped_lock lock(m_all.m_lock);
            const std::uint64_t number = m_all.m_next_number++;
            m_all.m_ended.wait_until(m_all.m_lock,
                                     [&]() VELMORA_REQUIRES(m_all.m_lock) { return m_all.m_current_number == number; });
            m_all.m_holder = get_id();
        }
        turn(const turn&) = delete;
        turn& operator=(const turn&) = delete;

        ~turn() {
            const lib::scoped_lock lock(m_all.m_lock);
            m_all.m_holder = no_thread;
            ++m_all.m_current_number;
            m_all.m_ended.signal_all();
        }

    private:
        turns& m_all;
    };

    bool is_ours() const { return m_holder == get_id(); }

private:
    lib::critical_section m_lock;
    lib::condition m_ended;
    std::uint64_t m_next_number VELMORA_GUARDED_BY(m_lock) = 0;
    std::uint64_t m_current_number VELMORA_GUARDED_BY(m_lock) = 0;
    std::atomic<std::thread::id> m_holder;
};

/// Calls that are made in order, by one thread at a time.
class callback_queue {
public:
    void push(call callback) {
        const lib::scoped_lock lock(m_lock);
        if (!m_closed) m_waiting.push_back(std::move(callback));
    }

    /// Leaves the work to the caller that is at it already, if there is one.
    void deliver() {
        if (!begin_delivery()) return;
        while (const call callback = take_next()) callback();
    }

    void wait_for_other_threads() {
        const lib::scoped_lock lock(m_lock);
        const std::uint64_t running = m_taken;
        m_progress.wait_until(
            m_lock, [&]() VELMORA_REQUIRES(m_lock) { return !is_delivering_elsewhere() || m_taken != running; });
    }

    /// Lets another thread finish the queue, but drops what is left for this one.
    void close() {
        const lib::scoped_lock lock(m_lock);
        m_closed = true;
        m_progress.wait_until(m_lock, [this]() VELMORA_REQUIRES(m_lock) { return !is_delivering_elsewhere(); });
        m_waiting.clear();
    }

private:
    bool is_delivering_elsewhere() const VELMORA_REQUIRES(m_lock) {
        return m_deliverer != no_thread && m_deliverer != get_id();
    }

    bool begin_delivery() {
        const lib::scoped_lock lock(m_lock);
        if (m_waiting.empty() || m_deliverer != no_thread) return false;
        m_deliverer = get_id();
        return true;
    }

    /// Ends the delivery when nothing is left.
    call take_next() {
        const lib::scoped_lock lock(m_lock);
        ++m_taken;
        m_progress.signal_all();
        if (m_waiting.empty()) {
            m_deliverer = no_thread;
            return nullptr;
        }
        call next = std::move(m_waiting.front());
        m_waiting.pop_front();
        return next;
    }

    lib::critical_section m_lock;
    lib::condition m_progress;
    std::deque<call> m_waiting VELMORA_GUARDED_BY(m_lock);
    std::thread::id m_deliverer VELMORA_GUARDED_BY(m_lock);
    std::uint64_t m_taken VELMORA_GUARDED_BY(m_lock) = 0;
    bool m_closed VELMORA_GUARDED_BY(m_lock) = false;
};

/// Owns events until they fire. The underlying processor holds only their tickets, so an event can be cancelled up to
/// the moment when its step begins. Events are deleted outside the lock: their destructors may post or cancel.
class waiting_events {
public:
    /// The serial number tells an event from an earlier one at the same address.
    struct ticket {
        lib::event* event;
        std::uint64_t serial;
    };

    ticket add(lib::event* e, lib::event_priority priority) {
        const lib::scoped_lock lock(m_lock);
        m_entries.try_emplace(e, std::unique_ptr<lib::event>(e), ++m_last_serial, priority);
        return {e, m_last_serial};
    }

    std::unique_ptr<lib::event> take(ticket t) {
        return take_if(t.event, [&](const entry& found) { return found.serial == t.serial; });
    }

    std::unique_ptr<lib::event> take(lib::event* e, lib::event_priority priority) {
        return take_if(e, [&](const entry& found) { return found.priority == priority; });
    }

    /// False when there was nothing to delete.
    bool clear() {
        entries dropped;
        const lib::scoped_lock lock(m_lock);
        dropped.swap(m_entries);
        return !dropped.empty();
    }

private:
    struct entry {
        std::unique_ptr<lib::event> event;
        std::uint64_t serial;
        lib::event_priority priority;
    };
    using entries = std::unordered_map<lib::event*, entry>;

    template <class Predicate>
    std::unique_ptr<lib::event> take_if(lib::event* e, Predicate matches) {
        const lib::scoped_lock lock(m_lock);
        const auto found = m_entries.find(e);
        if (found == m_entries.end() || !matches(found->second)) return nullptr;
        return std::move(m_entries.extract(found).mapped().event);
    }

    lib::critical_section m_lock;
    entries m_entries VELMORA_GUARDED_BY(m_lock);
    std::uint64_t m_last_serial VELMORA_GUARDED_BY(m_lock) = 0;
};

}  // namespace

class step_processor::state {
public:
    template <class Step>
    void run(const Step& step) {
        {
            const turns::turn ours(steps);
            const net::io_interrupt::scope interruptible(io);
            if (!closed) step();
        }
        callbacks.deliver();
    }

    void fire(waiting_events::ticket ticket) {
        firing_thread = get_id();
        run([&] {
            if (const auto e = events.take(ticket)) e->fire();
        });
        firing_thread = no_thread;
    }

    turns steps;
    callback_queue callbacks;
    waiting_events events;
    net::io_interrupt io;
    std::atomic<bool> closed = false;
    std::atomic<std::thread::id> firing_thread;
};

step_processor::step_processor(std::shared_ptr<lib::timer> clock, std::unique_ptr<lib::event_processor> events)
    : m_state(std::make_shared<state>()), m_clock(std::move(clock)), m_events(std::move(events)) {}

step_processor::~step_processor() {
    close([] {});
    while (m_state->events.clear()) continue;
    if (m_state->firing_thread != get_id()) return;

    // A thread cannot wait for its own end, so another one does.
    m_events->set_observer(nullptr);
    std::thread([clock = std::move(m_clock), events = std::move(m_events)]() mutable { events.reset(); }).detach();
}

bool step_processor::run_step(call step) {
    const std::shared_ptr<state> shared = m_state;
    if (shared->steps.is_ours())
        shared->callbacks.push([later = shared.get(), step = std::move(step)] { later->run(step); });
    else
        shared->run(step);
    return !shared->closed;
}

bool step_processor::run_urgent_step(call step) {
    m_state->io.raise_after(io_grace);
    return run_step([&io = m_state->io, step = std::move(step)] {
        io.clear();
        step();
    });
}

bool step_processor::is_in_step() const {
    return m_state->steps.is_ours();
}

void step_processor::assert_in_step() const {
    assert(is_in_step() && "only a step of the player may do this");
}

void step_processor::queue_callback(call callback) {
    m_state->callbacks.push(std::move(callback));
}

void step_processor::make_callbacks() {
    const std::shared_ptr<state> shared = m_state;
    if (!shared->steps.is_ours()) shared->callbacks.deliver();
}

void step_processor::wait_for_callbacks() {
    // The other thread's callback may be waiting for this thread's step to end.
    if (!is_in_step()) m_state->callbacks.wait_for_other_threads();
}

void step_processor::close(const call& last_step) {
    assert(!is_in_step() && "a player cannot be deleted from a playable or from one of its events");
    m_state->closed = true;
    m_state->io.raise_after(io_grace);
    m_state->callbacks.close();
    const turns::turn ours(m_state->steps);
    last_step();
}

void step_processor::add_event(lib::event* e, lib::timer::time_type delay, lib::event_priority priority) {
    if (!e) return;
    const waiting_events::ticket ticket = m_state->events.add(e, priority);
    m_events->add_event(lib::make_event([shared = m_state, ticket] { shared->fire(ticket); }), delay, priority);
}

void step_processor::cancel_all_events() {
    m_events->cancel_all_events();
    m_state->events.clear();
}

bool step_processor::cancel_event(lib::event* e, lib::event_priority priority) {
    return m_state->events.take(e, priority) != nullptr;
}

void step_processor::serve_events() {
    if (!is_in_step()) m_events->serve_events();
}

}  // namespace velmora::smil2
