#include "lib/event_processor_impl.h"

#include "velmora/lib/logger.h"

#include <cassert>

namespace velmora::lib {
namespace {

std::array<delta_timer, 3> delta_timers_over(timer* t) {
    assert(t != 0);
    return {delta_timer(t), delta_timer(t), delta_timer(t)};
}

}  // namespace

event_processor_impl::event_processor_impl(timer* t) : m_timer(t), m_waiting(delta_timers_over(t)) {}

void event_processor_impl::add_event(event* e, timer::time_type delay, event_priority priority) {
    std::unique_ptr<event> owned(e);
    const auto queue = queue_of(priority);
    if (!owned || !queue) return;

    const scoped_lock lock(m_lock);
    delta_timer& waiting = m_waiting[*queue];
    waiting.update();
    waiting.insert(owned.release(), delay);
    wakeup();
}

void event_processor_impl::cancel_all_events() {
    delta_timer::event_queue cancelled;
    const scoped_lock lock(m_lock);  // declared last, so left before the events are deleted
    for (delta_timer& waiting : m_waiting) waiting.take_all(cancelled);
}

bool event_processor_impl::cancel_event(event* e, event_priority priority) {
    std::unique_ptr<event> cancelled;
    if (const auto queue = queue_of(priority)) {
        const scoped_lock lock(m_lock);
        cancelled = m_waiting[*queue].take(e);
    }
    return cancelled != nullptr;
}

void event_processor_impl::serve_events() {
    if (event_processor_observer* observer = m_observer) observer->before_serve_events();
    while (const auto e = take_due_event()) e->fire();
    if (event_processor_observer* observer = m_observer) observer->after_serve_events();
}

void event_processor_impl::dump() {
    constexpr std::array names{"high", "med", "low"};
    logger* const log = logger::get_logger();
    const scoped_lock lock(m_lock);
    log->trace("event_processor_impl[%p]::dump():", static_cast<void*>(this));
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        log->trace("%s waiting:", names[i]);
        m_waiting[i].write_trace();
    }
}

std::optional<timer::time_type> event_processor_impl::time_to_next_event() {
    std::optional<timer::time_type> soonest;
    const scoped_lock lock(m_lock);
    for (delta_timer& waiting : m_waiting) {
        waiting.update();
        const auto next = waiting.time_to_next();
        if (next && (!soonest || *next < *soonest)) soonest = next;
    }
    return soonest;
}

void event_processor_impl::drain() {
    while (time_to_next_event()) cancel_all_events();
}

std::optional<std::size_t> event_processor_impl::queue_of(event_priority priority) {
    if (priority < ep_low || priority > ep_high) return std::nullopt;
    return ep_high - priority;
}

std::unique_ptr<event> event_processor_impl::take_due_event() {
    const scoped_lock lock(m_lock);
    for (delta_timer& waiting : m_waiting) {
        waiting.update();
        if (auto e = waiting.take_due()) return e;
    }
    return nullptr;
}

}  // namespace velmora::lib
