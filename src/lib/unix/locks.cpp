/*
 * Wraps a pthread mutex and condition variable. A thread holds a `critical_section` while it tests
 * shared state and hands it to `condition::wait`, which gives the mutex up during the sleep and
 * holds it again on return. A timeout is no failure: `wait` answers it with false.
 */
#include "velmora/lib/locks.h"

#include "velmora/lib/logger.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>

namespace velmora::lib::unix {
namespace {

void check(int error, const char* operation) {
    // `strerror` may share its text with the other threads.
    if (error != 0)
        logger::get_logger()->fatal("%s failed: %s", operation, std::generic_category().message(error).c_str());
}

/// The deadline is on the monotonic clock, so that setting the date neither shortens nor stretches a wait.
timespec deadline_after(int microseconds) {
    constexpr std::int64_t second = 1'000'000'000;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying, as an `int` would overflow beyond about 2.1 s. With the clock at
    // 10.7 s, a wait of 1'500'000 gives 2'200'000'000 ns here, hence a deadline of 12 s and
    // 200'000'000 ns.
    const std::int64_t nanoseconds = now.tv_nsec + std::int64_t{microseconds} * 1000;
    return {.tv_sec = now.tv_sec + nanoseconds / second, .tv_nsec = nanoseconds % second};
}

}  // namespace

critical_section::critical_section() {
    pthread_mutexattr_t attributes;
    check(pthread_mutexattr_init(&attributes), "unix_critical_section: pthread_mutexattr_init");
    // This type reports an error when the owner enters again or another thread leaves, where a
    // default mutex may deadlock.
    check(pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK),
          "unix_critical_section: pthread_mutexattr_settype");
    check(pthread_mutex_init(&m_mutex, &attributes), "unix_critical_section: pthread_mutex_init");
    check(pthread_mutexattr_destroy(&attributes), "unix_critical_section: pthread_mutexattr_destroy");
}

critical_section::~critical_section() {
    check(pthread_mutex_destroy(&m_mutex), "unix_critical_section: pthread_mutex_destroy");
}

void critical_section::enter() {
    check(pthread_mutex_lock(&m_mutex), "unix_critical_section: pthread_mutex_lock");
}

void critical_section::leave() {
    check(pthread_mutex_unlock(&m_mutex), "unix_critical_section: pthread_mutex_unlock");
}

condition::condition() {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Has to match the clock in `deadline_after`; the default, the date's clock, would find those
    // deadlines long past.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    check(pthread_cond_init(&m_condition, &attributes), "lib::unix::condition(): pthread_cond_init");
    pthread_condattr_destroy(&attributes);
}

condition::~condition() {
    check(pthread_cond_destroy(&m_condition), "lib::unix::~condition(): pthread_cond_destroy");
}

void condition::signal() {
    check(pthread_cond_signal(&m_condition), "lib::unix::condition::signal(): pthread_cond_signal");
}

void condition::signal_all() {
    check(pthread_cond_broadcast(&m_condition), "lib::unix::condition::signal_all(): pthread_cond_broadcast");
}

// The caller must hold `cs`. A negative timeout waits without limit. True may also mean a spurious
// wakeup, so callers test their condition again.
bool condition::wait(int timeout, critical_section& cs) {
    int result = 0;
    if (timeout < 0) {
        result = pthread_cond_wait(&m_condition, &cs.m_mutex);
    } else {
        const timespec deadline = deadline_after(timeout);
        result = pthread_cond_timedwait(&m_condition, &cs.m_mutex, &deadline);
    }
    if (result == ETIMEDOUT) return false;
    check(result, "lib::unix::condition::wait(): pthread_cond_wait");
    return true;
}

}  // namespace velmora::lib::unix
