/*
 * Checks that a thread object can be started once, stopped from several threads and deleted by its
 * own thread, and that a condition and a critical section behave under waiting and misuse. The
 * worker type runs a given function, which lets each test decide when the thread ends. Flags set
 * by the thread are atomic, or guarded by the critical section, and are polled with a time limit.
 */
#include "velmora/lib/thread.h"

#include "support/eventually.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <utility>

namespace velmora::lib {
namespace {

struct worker final : posix_thread {
    explicit worker(std::function<void(worker&)> w) : work(std::move(w)) {}
    // The stop belongs in this destructor: work is destroyed right after it, and run may still be
    // about to use it.
    ~worker() override { stop(); }

    // The exchange moves the function into a temporary that lives until the call returns, so the
    // function may delete the worker, and work with it, while it is running.
    void run() override { std::exchange(work, nullptr)(*this); }
    using posix_thread::exit_requested;

    std::function<void(worker&)> work;
};

TEST(thread, runs_once_and_can_be_stopped_at_any_time) {
    worker never_started([](worker&) { FAIL(); });
    // A stop before the start is remembered, so the start below is refused and the function never
    // runs.
    never_started.stop();
    EXPECT_FALSE(never_started.start());

    std::atomic<bool> began = false;
    worker w([&](worker& self) {
        began = true;
        EXPECT_TRUE(test::eventually([&] { return self.exit_requested(); }));
    });
    EXPECT_TRUE(w.start());
    EXPECT_FALSE(w.start());
    // Waiting until the function has begun makes the next check certain, as it then stays in its
    // loop until a stop is asked for.
    ASSERT_TRUE(test::eventually([&] { return began.load(); }));
    EXPECT_TRUE(w.is_running());

    // Two threads stop the same worker at once, and both calls must return.
    std::thread second_stopper([&] { w.stop(); });
    w.stop();
    EXPECT_FALSE(w.is_running());
    second_stopper.join();
}

TEST(thread, may_delete_its_own_object) {
    std::atomic<bool> deleted = false;
    (new worker([&](worker& self) {
        delete &self;
        // The captured reference is still usable here, because the running function is no longer
        // part of the deleted object.
        deleted = true;
    }))->start();
    EXPECT_TRUE(test::eventually([&] { return deleted.load(); }));
}

TEST(thread, is_joined_when_it_answers_a_stop_by_deleting_its_object) {
    std::atomic<bool> began = false, ended = false;
    auto* const w = new worker([&](worker& self) {
        began = true;
        EXPECT_TRUE(test::eventually([&] { return self.exit_requested(); }));
        delete &self;
        ended = true;
    });
    w->start();
    ASSERT_TRUE(test::eventually([&] { return began.load(); }));
    w->stop();
    // Read without polling: stop must not return before the function has ended, even though the
    // object is gone by then.
    EXPECT_TRUE(ended);
}

TEST(condition, times_out_in_microseconds_or_is_signalled) {
    critical_section cs;
    condition changed;
    bool ready = false;
    worker signaller([&](worker&) {
        const scoped_lock lock(cs);
        ready = true;
        changed.signal();
    });

    // Declared after the signaller, so the lock is released first on leaving; the signaller's
    // destructor can then wait for a thread that needs it.
    const scoped_lock lock(cs);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(changed.wait(200'000, cs));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));

    // The section is held here, so ready cannot change until the wait releases it, and no signal
    // is lost. The loop tests ready again because a wait may wake without cause.
    signaller.start();
    while (!ready) ASSERT_TRUE(changed.wait(std::numeric_limits<int>::max(), cs));
}

TEST(critical_section, is_fatal_to_enter_twice) {
    const auto enter_twice = [] {
        logger::get_logger()->set_std_ostream(std::cerr);
        critical_section cs;
        cs.enter();
        cs.enter();
    };
    EXPECT_DEATH(enter_twice(), "unix_critical_section: pthread_mutex_lock failed: ");
}

}  // namespace
}  // namespace velmora::lib
