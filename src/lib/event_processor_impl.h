#pragma once

#include "lib/delta_timer.h"
#include "velmora/lib/event_processor.h"
#include "velmora/lib/locks.h"

#include <array>
#include <atomic>
#include <optional>

namespace velmora::lib {

/// The queues of an event processor; a subclass supplies the thread. Events are fired and deleted outside the lock,
/// so both may post.
class event_processor_impl : public event_processor {
public:
    explicit event_processor_impl(timer* t);

    void add_event(event* e, timer::time_type delay, event_priority priority = ep_low) override;
    void cancel_all_events() override;
    bool cancel_event(event* e, event_priority priority = ep_low) override;
    void serve_events() override;
    timer* get_timer() const override { return m_timer; }
    void stop_processor_thread() override {}
    void set_observer(event_processor_observer* observer) override { m_observer = observer; }

    /// Writes the waiting events to the log.
    void dump();

protected:
    /// Ends the current `wait_event`, or else the next one. Called with the lock held.
    virtual void wakeup() = 0;
    /// Lets time pass until there may be an event to serve.
    virtual void wait_event() = 0;

    /// The time on the processor's timer until an event is due.
    std::optional<timer::time_type> time_to_next_event();
    /// For the subclass's destructor: deletes the waiting events, and those that their destructors post.
    void drain();

private:
    /// The index in `m_waiting` of the queue for `priority`, or none for no priority.
    static std::optional<std::size_t> queue_of(event_priority priority);
    std::unique_ptr<event> take_due_event();

    timer* const m_timer;
    std::atomic<event_processor_observer*> m_observer = nullptr;
    critical_section m_lock;
    std::array<delta_timer, 3> m_waiting VELMORA_GUARDED_BY(m_lock);  ///< High, medium, low.
};

/// As `event_processor_factory`, for an owner that adds an event whenever it has set or resumed the timer. The thread
/// then has no need to watch the timer, and costs next to nothing while it waits.
event_processor* quiet_event_processor_factory(timer* t);

}  // namespace velmora::lib
