/*
 * Drives a clock from a parent whose time is set by hand, so that each expected value is exact.
 * The clock multiplies the parent's passed time by its speed and adds it to the time already
 * reached. The tests cover rounding and wrap-around, each change of state, and reading while
 * another thread writes.
 */
#include "velmora/lib/timer.h"

#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace velmora::lib {
namespace {

TEST(timer_control, scales_and_rounds_its_parents_time) {
    constexpr struct {
        double speed;
        timer::time_type passed, expected;
    } cases[] = {{1, 200, 200}, {2, 333, 666}, {0.5, 3, 2},          {0.5, 1, 1},
                 {0, 50, 0},    {-1, 50, 0},   {1e30, 1, 0xffffffff}};
    for (const auto& c : cases) {
        test::manual_clock parent;
        parent.set(0xfffffffe);  // about to wrap
        // The clock starts at the parent's present time, so 200 ms across the wrap still count as
        // 200. Half a millisecond rounds up (1.5 gives 2), speeds of 0 and below stand still, and
        // a result that is too large stays at the maximum.
        const timer_control_impl clock(&parent, c.speed);
        parent.advance(c.passed);
        EXPECT_EQ(clock.elapsed(), c.expected) << "speed " << c.speed;
    }
}

TEST(timer_control, keeps_the_time_reached_through_every_change) {
    test::manual_clock parent;
    timer_control_impl clock(&parent, 1.0, false);
    const auto after = [&](timer::time_type ms) {
        parent.advance(ms);
        return clock.elapsed();
    };

    EXPECT_EQ(after(100), 0U);
    clock.start(500);
    EXPECT_EQ(after(200), 700U);
    // The clock is already running, so this changes nothing. At speed 2 the next 100 ms add 200 to
    // 700, giving 900.
    clock.resume();
    clock.set_speed(2);
    EXPECT_EQ(after(100), 900U);
    EXPECT_EQ(clock.elapsed(parent.elapsed() + 5), 910U);
    // The speeds multiply along the chain of parents: 0.25 times 2 is 0.5.
    EXPECT_EQ(timer_control_impl(&clock, 0.25).get_realtime_speed(), 0.5);
    clock.pause();
    // Pauses do not nest: a single resume undoes both.
    clock.pause();
    EXPECT_EQ(after(100), 900U);
    clock.resume();
    EXPECT_EQ(after(10), 920U);
    clock.set_time(50);
    EXPECT_EQ(after(10), 70U);
    clock.stop();
    EXPECT_EQ(after(10), 0U);
}

TEST(timer_control, is_read_whole_while_another_thread_changes_it) {
    // Each start leaves a setting whose parts, mixed with the other's, would give a third time.
    test::manual_clock parent;
    timer_control_impl clock(&parent, 1.0, false);
    constexpr timer::time_type read_at = 1000;
    std::atomic<bool> writing = true;
    std::thread writer([&] {
        for (int n = 0; n < 20'000; ++n) {
            // Read at 1000, the pair 500 and 100 gives 1000 - 500 + 100 = 600, and the pair 0 and
            // 0 gives 1000. A mixture would give 500 or 1100.
            parent.set(n % 2 ? 500 : 0);
            clock.start(n % 2 ? 100 : 0);
        }
        writing = false;
    });
    std::set<timer::time_type> seen;
    while (writing) seen.insert(clock.elapsed(read_at));
    writer.join();
    seen.erase(0);  // before the first start
    for (const timer::time_type t : seen) EXPECT_TRUE(t == 1000 || t == 600) << t;
}

}  // namespace
}  // namespace velmora::lib
