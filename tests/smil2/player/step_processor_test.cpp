/*
 * Exercises the step processor's promise that events and host steps take turns. One test drives a
 * queue by hand from a second thread while a step runs; the other lets events post themselves
 * without end. Both read the outcome from the journal that note() events write to.
 */
#include "smil2/player/step_processor.h"

#include "support/eventually.h"
#include "support/journal.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace velmora::smil2 {
namespace {

class steps : public testing::Test {
protected:
    lib::event* note(const char* line) {
        return lib::make_event([this, line] { calls.add(line); });
    }

    // Declared before the processor and so destroyed after it, because the events hold this
    // fixture and write here.
    test::journal calls;
    std::shared_ptr<lib::timer> clock = std::make_shared<test::manual_clock>();
    step_processor processor{clock, std::unique_ptr<lib::event_processor>(lib::event_processor_factory(clock.get()))};
};

TEST_F(steps, hold_back_due_events_which_can_still_be_cancelled) {
    const auto manual = std::make_shared<test::manual_clock>();
    auto* const queue = new test::manual_event_processor(*manual);
    step_processor held(manual, std::unique_ptr<lib::event_processor>(queue));
    std::thread server;
    held.run_step([&] {
        lib::event* const unwanted = note("unwanted");
        held.add_event(unwanted, 0, lib::ep_high);
        // Joined only after run_step returns: the event it serves waits for the step to end, so
        // joining inside would hang.
        server = std::thread([&] { queue->serve_events(); });
        EXPECT_TRUE(test::eventually([&] { return queue->idle(); }));  // taken, and waiting for its turn
        held.add_event(note("event"), 0, lib::ep_low);
        EXPECT_TRUE(held.cancel_event(unwanted, lib::ep_high));
        calls.add("step");
    });
    server.join();
    EXPECT_EQ(calls.take(), "step, event");
}

TEST_F(steps, give_the_host_its_turn_among_endless_events) {
    std::atomic<int> fired = 0;
    std::function<void()> again = [&] {
        ++fired;
        processor.add_event(lib::make_event(again), 0, lib::ep_high);
    };
    again();
    ASSERT_TRUE(test::eventually([&] { return fired > 100; }));
    // Cancelling within a step means no event is halfway through posting its successor, so the
    // count must stay put afterwards.
    processor.run_step([&] { processor.cancel_all_events(); });
    const int before = fired;
    processor.add_event(note("last"), 0, lib::ep_low);
    ASSERT_TRUE(test::eventually([&] { return calls.count("last") == 1; }));
    EXPECT_EQ(fired, before);
}

}  // namespace
}  // namespace velmora::smil2
