#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/event_processor.h"

#include <functional>
#include <memory>

namespace velmora::lib {

/// An object's next call to itself through an event processor, which the object can always withdraw.
///
/// Unlike a kept `event*`, it stays valid when the event fires, when the processor cancels all its events and when the
/// processor is deleted. Any thread.
class VELMORA_API pending_call {
public:
    pending_call();
    pending_call(const pending_call&) = delete;
    pending_call& operator=(const pending_call&) = delete;
    /// Closes.
    ~pending_call();

    /// Calls `function` after `delay` ms, in place of the call that is pending.
    void post(event_processor& evp, timer::time_type delay, event_priority priority, std::function<void()> function);
    /// True from `post` until the call begins, is withdrawn or is dropped by the processor.
    bool is_pending() const;
    /// Withdraws the pending call. One that has begun runs on.
    void cancel();
    /// Withdraws the pending call, ignores all later ones and waits for one that has begun on another thread. The
    /// caller must hold no lock that the call takes.
    void close();

private:
    struct state;
    class call_event;

    std::shared_ptr<state> m_state;
};

}  // namespace velmora::lib
