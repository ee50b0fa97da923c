#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/event.h"
#include "velmora/lib/timer.h"

namespace velmora::lib {

/// Among the events that are due, those of a higher priority fire first.
enum event_priority : int { ep_low, ep_med, ep_high };

/// Hears, on the processor's thread, of each pass over the due events.
class VELMORA_API event_processor_observer {
public:
    virtual ~event_processor_observer() = default;

    virtual void before_serve_events() = 0;
    virtual void after_serve_events() = 0;
};

/// Runs events at their due time, one at a time, on a thread of its own. Deleting it finishes the current pass and
/// drops the events that still wait; it must not be deleted from one of its own events.
class VELMORA_API event_processor {
public:
    virtual ~event_processor() = default;

    /// Takes ownership of `e` and fires it after `delay` ms of the processor's timer. Any thread.
    virtual void add_event(event* e, timer::time_type delay, event_priority priority = ep_low) = 0;
    /// Deletes every event that has not begun to fire. Any thread.
    virtual void cancel_all_events() = 0;
    /// Deletes `e` and returns true if it still waits at that priority. Any thread.
    virtual bool cancel_event(event* e, event_priority priority = ep_low) = 0;
    /// One pass: fires events until none is due. Only for the processor's own thread.
    virtual void serve_events() = 0;
    virtual timer* get_timer() const = 0;
    /// Does nothing: the thread ends when the processor is deleted.
    virtual void stop_processor_thread() = 0;
    /// The observer stays the caller's; null removes it.
    virtual void set_observer(event_processor_observer* observer) = 0;
};

/// A new, running processor, owned by the caller. `t` must outlive it.
VELMORA_API event_processor* event_processor_factory(timer* t);

}  // namespace velmora::lib
