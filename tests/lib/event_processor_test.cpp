#include "velmora/lib/event_processor.h"

#include "support/eventually.h"
#include "support/manual_clock.h"
#include "velmora/lib/pending_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace velmora::lib {
namespace {

struct events : testing::Test {
    event* post(char name, timer::time_type delay, event_priority priority = ep_low) {
        event* const e = make_event([this, name, alive = alive] { fired += name; });
        evp.add_event(e, delay, priority);
        return e;
    }

    long undeleted() const { return alive.use_count() - 1; }

    std::string fired;
    std::shared_ptr<int> alive = std::make_shared<int>();
    test::manual_clock clock;
    test::manual_event_processor evp{clock};
};

TEST_F(events, fire_by_due_time_then_priority_then_order_of_posting) {
    post('d', 100);
    post('e', 100);
    post('a', 50);
    post('c', 100, ep_med);
    post('b', 100, ep_high);
    evp.add_event(make_event([&] { post('f', 0, ep_high); }), 100);
    post('g', 100);

    evp.advance(99);
    EXPECT_EQ(fired, "a");
    evp.advance(1);
    EXPECT_EQ(fired, "abcdefg");
    EXPECT_EQ(undeleted(), 0);
}

TEST_F(events, keep_their_delay_when_the_clock_is_set_back_or_wraps) {
    clock.set(1000);
    post('a', 50);
    evp.advance(20);
    clock.set(0xfffffff0);
    evp.advance(29);
    EXPECT_EQ(fired, "");
    evp.advance(1);
    EXPECT_EQ(fired, "a");
}

TEST_F(events, are_deleted_unfired_when_cancelled_or_refused) {
    event* const first = post('a', 10);
    event* const second = post('b', 30);
    post('x', 0, static_cast<event_priority>(3));
    EXPECT_FALSE(evp.cancel_event(second, ep_high));
    EXPECT_TRUE(evp.cancel_event(first, ep_low));
    EXPECT_EQ(undeleted(), 1);
    evp.advance(29);
    EXPECT_EQ(fired, "");

    evp.add_event(make_event([&] { evp.cancel_all_events(); }), 1);
    post('y', 1);  // due in the same pass as the event that cancels it
    evp.advance(1);
    EXPECT_EQ(fired, "b");
    EXPECT_EQ(undeleted(), 0);
}

TEST_F(events, may_post_from_their_destructor) {
    evp.add_event(make_event([on_delete = std::shared_ptr<void>(nullptr, [&](void*) { post('a', 0); })] {}), 10);
    evp.cancel_all_events();
    evp.advance(0);
    EXPECT_EQ(fired, "a");
}

TEST_F(events, are_observed_until_the_observer_is_removed) {
    struct bracketing_observer : event_processor_observer {
        explicit bracketing_observer(std::string& t) : text(t) {}
        void before_serve_events() override { text += '('; }
        void after_serve_events() override { text += ')'; }
        std::string& text;
    } observer(fired);
    evp.set_observer(&observer);
    post('a', 0);
    evp.advance(0);
    evp.add_event(make_event([&] { evp.set_observer(nullptr); }), 0);
    evp.advance(0);
    EXPECT_EQ(fired, "(a)(");
}

TEST_F(events, keep_a_counted_target_alive) {
    struct target : ref_counted_obj {
        void call() { ++calls; }
        int calls = 0;
    };
    const auto t = make_ref<target>();
    evp.add_event(new no_arg_callback<target>(t.get(), &target::call), 0);
    evp.add_event(new no_arg_callback<target>(nullptr, &target::call), 0);
    EXPECT_EQ(t->get_ref_count(), 2);
    evp.advance(0);
    EXPECT_EQ(t->calls, 1);
    EXPECT_EQ(t->get_ref_count(), 1);
}

TEST_F(events, of_a_pending_call_can_be_replaced_dropped_and_outlived) {
    auto call = std::make_unique<pending_call>();
    call->post(evp, 10, ep_med, [&] { fired += 'x'; });
    call->post(evp, 20, ep_med, [&] { fired += 'a'; });
    evp.advance(19);
    EXPECT_TRUE(call->is_pending());
    evp.advance(1);
    EXPECT_FALSE(call->is_pending());

    call->post(evp, 10, ep_med, [&] { fired += 'y'; });
    evp.cancel_all_events();
    EXPECT_FALSE(call->is_pending());

    call->post(evp, 10, ep_med, [&] {
        call->post(evp, 0, ep_med, [&] { fired += 'z'; });
        call.reset();
    });
    evp.advance(100);
    EXPECT_EQ(fired, "a");
}

TEST(event_thread, serves_what_is_due_and_drops_the_rest_at_its_end) {
    test::manual_clock clock;
    std::atomic<int> fired = 0;
    const auto alive = std::make_shared<int>();
    std::unique_ptr<event_processor> evp(event_processor_factory(&clock));
    for (const timer::time_type delay : {0, 5, 6}) evp->add_event(make_event([&, alive] { ++fired; }), delay);

    EXPECT_TRUE(test::eventually([&] { return fired == 1; }));
    clock.advance(5);
    EXPECT_TRUE(test::eventually([&] { return fired == 2; }));
    evp.reset();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(alive.use_count(), 1);
}

TEST(event_thread, is_waited_for_when_a_pending_call_closes) {
    test::manual_clock clock;
    const std::unique_ptr<event_processor> evp(event_processor_factory(&clock));
    std::atomic<bool> began = false, ended = false;
    pending_call call;
    call.post(*evp, 0, ep_med, [&] {
        began = true;
        EXPECT_TRUE(test::eventually([&] {
            call.post(*evp, 1, ep_med, [] {});
            return !call.is_pending();  // only a closed call refuses
        }));
        ended = true;
    });

    ASSERT_TRUE(test::eventually([&] { return began.load(); }));
    call.close();
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace velmora::lib
