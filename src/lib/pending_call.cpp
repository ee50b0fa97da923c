/*
 * Runs a posted function later on an event processor, unless it is withdrawn first. The
 * `pending_call` and its events share one `state`, which lives as long as any of them does.
 * `pending` names the event that may still call, so cancelling or posting again only changes that
 * pointer, and an event that no longer matches does nothing when it fires. `close` also waits for
 * calls already under way.
 */
#include "velmora/lib/pending_call.h"

#include "velmora/lib/locks.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace velmora::lib {

struct pending_call::state {
    critical_section lock;
    condition call_ended;
    const event* pending VELMORA_GUARDED_BY(lock) = nullptr;        ///< The one event that may still call.
    std::vector<std::thread::id> calling VELMORA_GUARDED_BY(lock);  ///< The threads that are inside a call.
    bool closed VELMORA_GUARDED_BY(lock) = false;
};

/// Stays on the processor until it is due, withdrawn or not: the processor may be gone when the call is withdrawn.
class pending_call::call_event final : public event {
public:
    call_event(std::shared_ptr<state> s, std::function<void()> function)
        : m_state(std::move(s)), m_function(std::move(function)) {}

    // An event that is dropped without firing must not leave `is_pending` true.
    ~call_event() override {
        const scoped_lock lock(m_state->lock);
        if (m_state->pending == this) m_state->pending = nullptr;
    }

    void fire() override {
        if (!begin_call()) return;
        // Runs without the lock, so the function may itself post, cancel or close.
        m_function();
        end_call();
    }

private:
    bool begin_call() {
        const scoped_lock lock(m_state->lock);
        if (m_state->pending != this) return false;
        // Cleared before the call, so that a `post` from inside the function is not undone
        // afterwards.
        m_state->pending = nullptr;
        m_state->calling.push_back(std::this_thread::get_id());
        return true;
    }

    void end_call() {
        const scoped_lock lock(m_state->lock);
        std::erase(m_state->calling, std::this_thread::get_id());
        m_state->call_ended.signal_all();
    }

    const std::shared_ptr<state> m_state;
    const std::function<void()> m_function;
};

pending_call::pending_call() : m_state(std::make_shared<state>()) {}

pending_call::~pending_call() {
    close();
}

void pending_call::post(event_processor& evp, timer::time_type delay, event_priority priority,
                        std::function<void()> function) {
    // Declared outside the block so that, when closed, the lock is released before the event's
    // destructor takes it.
    auto e = std::make_unique<call_event>(m_state, std::move(function));
    {
        const scoped_lock lock(m_state->lock);
        if (m_state->closed) return;
        // Set before the event is handed over, because it may fire on another thread at once.
        m_state->pending = e.get();
    }
    evp.add_event(e.release(), delay, priority);
}

bool pending_call::is_pending() const {
    const scoped_lock lock(m_state->lock);
    return m_state->pending != nullptr;
}

void pending_call::cancel() {
    const scoped_lock lock(m_state->lock);
    m_state->pending = nullptr;
}

void pending_call::close() {
    const scoped_lock lock(m_state->lock);
    m_state->closed = true;
    m_state->pending = nullptr;
    // Calls on this thread are not waited for: a function that closes its own `pending_call` would
    // otherwise wait for itself.
    m_state->call_ended.wait_until(m_state->lock, [this]() VELMORA_REQUIRES(m_state->lock) {
        return std::ranges::all_of(m_state->calling, [](auto id) { return id == std::this_thread::get_id(); });
    });
}

}  // namespace velmora::lib
