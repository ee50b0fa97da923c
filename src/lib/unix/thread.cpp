#include "velmora/lib/thread.h"

#include "velmora/lib/locks.h"
#include "velmora/lib/logger.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace velmora::lib::unix {

struct thread::state {
    explicit state(thread* t) : owner(t) {}

    /// The state of the thread that the caller runs on; null on a foreign thread.
    static thread_local const state* current;

    thread* const owner;
    std::atomic<bool> running = false;
    std::atomic<bool> exit_requested = false;
    std::atomic<bool> joinable = false;  ///< Whoever clears it joins or detaches the thread.
    lib::critical_section lock;          ///< Held while joining, so that every caller of `stop` waits for the end.
    pthread_t handle VELMORA_GUARDED_BY(lock){};
    bool started VELMORA_GUARDED_BY(lock) = false;
};

thread_local const thread::state* thread::state::current = nullptr;

thread::thread() : m_state(std::make_shared<state>(this)) {}

thread::~thread() {
    if (!is_current())
        thread::stop();
    else if (m_state->joinable.exchange(false))
        pthread_detach(pthread_self());  // nobody can join it once its object is gone
}

bool thread::start() {
    if (is_current()) return false;
    const std::shared_ptr<state> s = m_state;  // the new thread may delete this object before we return
    const scoped_lock lock(s->lock);
    if (s->started || s->exit_requested) return false;
    s->started = true;
    s->running = true;
    s->joinable = true;

    if (const int error = pthread_create(&s->handle, nullptr, threadproc, new std::shared_ptr(s))) {
        errno = error;
        std::perror("pthread_create()");
        std::abort();
    }
    return true;
}

void thread::stop() {
    const std::shared_ptr<state> s = m_state;
    if (is_current()) {
        s->exit_requested = true;
        logger::get_logger()->debug("thread::stop(%p) called by self", reinterpret_cast<void*>(pthread_self()));
        return;
    }
    const scoped_lock lock(s->lock);
    // Claimed ahead of the request, which the thread may answer by deleting this object.
    const bool ours_to_join = s->joinable.exchange(false);
    s->exit_requested = true;
    if (!ours_to_join) return;
    if (const int error = pthread_join(s->handle, nullptr)) {
        errno = error;
        std::perror("pthread_join() in unix::thread::stop()");
    }
}

void thread::terminate() {
    std::abort();
}

bool thread::is_running() const {
    return m_state->running;
}

bool thread::is_current() const {
    return m_state.get() == state::current;
}

void thread::signal_exit_thread() {
    std::abort();
}

bool thread::exit_requested() const {
    return m_state->exit_requested;
}

void* thread::threadproc(void* argument) {
    const std::unique_ptr<std::shared_ptr<state>> reference(static_cast<std::shared_ptr<state>*>(argument));
    state& s = **reference;
    state::current = &s;
    if (!s.exit_requested) s.owner->run();
    s.running = false;
    return nullptr;
}

}  // namespace velmora::lib::unix
