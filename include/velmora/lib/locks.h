#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/lock_annotations.h"

#include <pthread.h>

// The GNU dialects define `unix` as a macro.
#pragma push_macro("unix")
#undef unix

namespace velmora::lib {

/// A lock that one thread holds at a time.
class VELMORA_API base_critical_section {
public:
    virtual ~base_critical_section() = default;

    virtual void enter() = 0;
    virtual void leave() = 0;
};

/// Wakes threads that wait for a change.
class VELMORA_API base_condition {
public:
    virtual ~base_condition() = default;

    virtual void signal() = 0;
    virtual void signal_all() = 0;
};

namespace unix {

/// An error-checking POSIX mutex.
class VELMORA_API VELMORA_CAPABILITY("mutex") critical_section : public base_critical_section {
public:
    critical_section();
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;
    ~critical_section() override;

    void enter() override VELMORA_ACQUIRE();
    void leave() override VELMORA_RELEASE();

private:
    friend class condition;

    pthread_mutex_t m_mutex;
};

/// A POSIX condition variable.
class VELMORA_API condition : public base_condition {
public:
    condition();
    condition(const condition&) = delete;
    condition& operator=(const condition&) = delete;
    ~condition() override;

    void signal() override;
    void signal_all() override;

    /// Releases `cs`, which the caller holds, for at most `timeout` microseconds; a negative timeout has no limit.
    /// Returns false when the time ran out. A wake-up may be spurious.
    bool wait(int timeout, critical_section& cs) VELMORA_REQUIRES(cs);

    /// Waits, with `cs` held, for as long as it takes for `ready()` to become true. `ready` runs with `cs` held, and
    /// is marked `VELMORA_REQUIRES(cs)` to read what `cs` guards: the analysis cannot see that `cs` is the caller's.
    template <class Predicate>
    void wait_until(critical_section& cs, Predicate ready) VELMORA_REQUIRES(cs) VELMORA_NO_LOCK_ANALYSIS {
        while (!ready()) wait(-1, cs);
    }

private:
    pthread_cond_t m_condition;
};

}  // namespace unix

/// The system's lock. It is not recursive: entering it twice, or leaving it unentered, is fatal.
class VELMORA_API VELMORA_CAPABILITY("mutex") critical_section final : public unix::critical_section {};

/// The system's condition variable.
class VELMORA_API condition final : public unix::condition {};

/// Holds a lock for a scope.
class [[nodiscard]] VELMORA_SCOPED_CAPABILITY scoped_lock {
public:
    explicit scoped_lock(critical_section& cs) VELMORA_ACQUIRE(cs) : m_cs(cs) { m_cs.enter(); }
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;
    ~scoped_lock() VELMORA_RELEASE() { m_cs.leave(); }

private:
    critical_section& m_cs;
};

/// Holds for a scope an object that is a lock of its own, with `lock()` and `unlock()`, as `std::lock_guard` does, but
/// so that the lock analysis sees it held.
template <class Lockable>
class [[nodiscard]] VELMORA_SCOPED_CAPABILITY lock_guard {
public:
    explicit lock_guard(Lockable& lockable) VELMORA_ACQUIRE(lockable) : m_lockable(lockable) { m_lockable.lock(); }
    lock_guard(const lock_guard&) = delete;
    lock_guard& operator=(const lock_guard&) = delete;
    ~lock_guard() VELMORA_RELEASE() { m_lockable.unlock(); }

private:
    Lockable& m_lockable;
};

}  // namespace velmora::lib

#pragma pop_macro("unix")
