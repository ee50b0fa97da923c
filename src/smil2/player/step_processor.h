#pragma once

#include "velmora/lib/event_processor.h"
#include "velmora/lib/lock_annotations.h"

#include <functional>
#include <memory>

namespace velmora::smil2 {

/// A player's event processor, and all of its rules about threads.
///
/// Whatever touches the timeline or a playable is a *step*: an event, on the processor's thread, or a command, on the
/// thread that gives it. Steps run one at a time, first come first served. What a step has to tell the host it queues
/// as a *callback*; these are made between steps, in order and with no lock held, so they may give commands and may
/// delete the processor.
///
/// To the lock analysis the steps are a capability, as a sequence is to a sequence checker: what belongs to them is
/// marked `VELMORA_GUARDED_BY` the processor, a function that only a step may call `VELMORA_REQUIRES` it, and the code
/// that a step runs, or that the timeline calls inside one, begins with `assert_in_step`. So a member of the steps
/// that is touched off them fails the thread-safety build.
class VELMORA_CAPABILITY("steps") step_processor final : public lib::event_processor {
public:
    using call = std::function<void()>;

    /// `events` measures delays on `clock` and supplies the thread.
    step_processor(std::shared_ptr<lib::timer> clock, std::unique_ptr<lib::event_processor> events);
    ~step_processor() override;

    /// Runs `step`, then the callbacks. Given from inside a step, it takes its turn among the callbacks instead.
    /// False when the processor is closed, and so perhaps deleted.
    bool run_step(call step);
    /// The same, but the steps ahead of it give up waiting for servers, as they do for `close`.
    bool run_urgent_step(call step);
    /// Whether the calling thread is inside a step.
    bool is_in_step() const;
    /// Checks, while assertions are on, that the calling thread is inside a step.
    void assert_in_step() const VELMORA_ASSERT_CAPABILITY(this);
    void queue_callback(call callback);
    /// For a caller that has queued callbacks without a step.
    void make_callbacks();
    /// Waits until no other thread is making a callback.
    void wait_for_callbacks();
    /// Runs `last_step`, after which no other step and no callback runs. Not from inside a step.
    void close(const call& last_step);

    void add_event(lib::event* e, lib::timer::time_type delay, lib::event_priority priority) override;
    /// These two also cancel an event that is due and waits for its turn.
    void cancel_all_events() override;
    bool cancel_event(lib::event* e, lib::event_priority priority) override;
    /// Does nothing inside a step, whose end the events would wait for.
    void serve_events() override;
    lib::timer* get_timer() const override { return m_clock.get(); }
    void stop_processor_thread() override { m_events->stop_processor_thread(); }
    void set_observer(lib::event_processor_observer* observer) override { m_events->set_observer(observer); }

private:
    class state;

    std::shared_ptr<state> m_state;  ///< Shared with the calls under way, which a callback's deletion must not hurt.
    std::shared_ptr<lib::timer> m_clock;
    std::unique_ptr<lib::event_processor> m_events;
};

}  // namespace velmora::smil2
