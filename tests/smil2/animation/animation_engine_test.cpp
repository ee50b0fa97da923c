/*
 * Feeds started and stopped calls to an animation engine and reads region positions back after
 * single ticks of a hand-driven clock. The rig prepares the intervals itself, so no document is
 * played and the tests decide when an animation counts as running. A region's expected left is its
 * documented value plus the amounts of the animations then started on it, and a stop has to take
 * its share away again.
 */
#include "smil2/animation/animation_engine.h"

#include "smil2/animation/animate_node.h"
#include "smil2/timing/dummy_time_node_context.h"
#include "support/layout_rig.h"
#include "support/manual_clock.h"
#include "velmora/common/animation_destination.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmora::smil2 {
namespace {

/// An engine whose animations are started and stopped by hand. Each adds its own amount to the left of region "r".
struct engine_rig {
    // The timer is set before the interval is prepared. The region "r" passed here is the fallback
    // target: "far" names "q" itself and moves that region instead.
    std::unique_ptr<animate_node> prepared(const std::string& id) {
        std::unique_ptr<animate_node> node(
            animate_node::new_instance(&context, layout.element(id), layout.element("r")));
        node->set_timer(new lib::timer_control_impl(&clock));
        node->prepare_interval();
        return node;
    }

    int left_after_tick() {
        evp.advance(animation_engine::tick_ms);
        return layout.region("r").get_rect().x;
    }

    test::layout_rig layout{
        "<region id='r' left='100' width='10'/><region id='q' left='200' width='10'/>",
        "<set id='one' attributeName='left' values='1' additive='sum' dur='9s'/>"
        "<set id='ten' attributeName='left' values='10' additive='sum' dur='9s'/>"
        "<set id='far' targetElement='q' attributeName='left' values='5' additive='sum' dur='9s'/>"};
    test::manual_clock clock;
    test::manual_event_processor evp{clock};
    dummy_time_node_context context;
    // Members are built in this order, and prepared() already uses the layout, clock and context.
    // The engine comes last so that it is destroyed before the animations it was given as plain
    // pointers.
    const std::unique_ptr<animate_node> one = prepared("one");
    const std::unique_ptr<animate_node> ten = prepared("ten");
    animation_engine engine{&evp, layout.manager.get()};
};

TEST(animation_engine, redraws_on_each_tick_and_ticks_only_while_an_animation_runs) {
    engine_rig rig;
    auto& redraws = rig.layout.window().requests;
    redraws.clear();
    rig.engine.started(rig.one.get());
    rig.engine.started(rig.ten.get());
    EXPECT_EQ(rig.left_after_tick(), 111);
    EXPECT_EQ(redraws.size(), 1U);

    rig.engine.stopped(rig.one.get());
    rig.engine.stopped(rig.ten.get());
    // The two stops together add one redraw request, before any further tick.
    EXPECT_EQ(redraws.size(), 2U);
    EXPECT_EQ(rig.left_after_tick(), 100);
    EXPECT_TRUE(rig.evp.idle());
}

TEST(animation_engine, takes_unpaired_starts_and_stops) {
    engine_rig rig;
    rig.engine.started(rig.one.get());
    // A second start of the same animation counts once, giving 100 + 1, and stopping one that was
    // not started changes nothing.
    rig.engine.started(rig.one.get());
    rig.engine.stopped(rig.ten.get());
    rig.engine.stopped(rig.ten.get());
    EXPECT_EQ(rig.left_after_tick(), 101);

    rig.evp.cancel_all_events();
    rig.engine.reset();
    EXPECT_EQ(rig.left_after_tick(), 100);
    // The cancelled tick cannot serve this start, so after a reset the engine has to schedule a
    // new one.
    rig.engine.started(rig.ten.get());
    EXPECT_EQ(rig.left_after_tick(), 110);
}

TEST(animation_engine, follows_what_starts_and_stops_between_its_ticks) {
    engine_rig rig;
    const std::unique_ptr<animate_node> far = rig.prepared("far");
    const auto left_of_q = [&] { return rig.layout.region("q").get_rect().x; };
    rig.engine.started(rig.one.get());
    rig.engine.started(far.get());
    EXPECT_EQ(rig.left_after_tick(), 101);
    EXPECT_EQ(left_of_q(), 205);

    // The only animation of "r" goes, and the region after it takes its place.
    rig.engine.stopped(rig.one.get());
    EXPECT_EQ(rig.left_after_tick(), 100);
    EXPECT_EQ(left_of_q(), 205);

    rig.engine.started(rig.ten.get());
    rig.engine.started(rig.one.get());
    EXPECT_EQ(rig.left_after_tick(), 111);
    rig.engine.stopped(rig.ten.get());
    EXPECT_EQ(rig.left_after_tick(), 101);
    rig.engine.stopped(far.get());
    EXPECT_EQ(left_of_q(), 200);
}

TEST(animation_engine, ticks_while_another_thread_prepares_an_interval) {
    engine_rig rig;
    rig.engine.started(rig.one.get());
    // Declared after the rig, the thread is stopped and joined before the rig goes, even when the
    // assertion below returns early.
    const std::jthread timeline([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) rig.one->prepare_interval();
    });
    for (int tick = 0; tick < 500; ++tick) ASSERT_EQ(rig.left_after_tick(), 101);
}

}  // namespace
}  // namespace velmora::smil2
