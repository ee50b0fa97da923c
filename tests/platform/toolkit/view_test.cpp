/*
 * Drives views and windows through the real main loop and checks both which drawing passes took
 * place and which pixels came out. `painted_view` records every rectangle it is asked to draw, and
 * window snapshots show the result. The last test covers calls posted from another thread.
 */
#include "toolkit/view.h"

#include "pixels.h"
#include "support/log_capture.h"
#include "toolkit/window.h"

#include <thread>

namespace velmora::toolkit {
namespace {

using namespace test;
using testing::ElementsAre;

struct painted_view : view {
    painted_view(const lib::rect& frame, rgb c) : view(frame), paint(c) {}

    // Fills its whole bounds rather than `dirty`, so any pixel left in the old colour shows that
    // the toolkit clipped the drawing.
    void drawRect(const lib::rect& dirty) override {
        passes.push_back(dirty);
        canvas::focused().fill(bounds(), to_paint(paint));
    }

    rgb paint;
    std::vector<lib::rect> passes;
};

TEST(view, merges_marks_into_one_clipped_pass) {
    window w({40, 40});
    painted_view v({}, red);
    w.set_content_view(&v);
    main_loop::run_once();
    v.paint = blue;
    v.setNeedsDisplayInRect({{2, 2}, {2, 2}});
    // Reaches to x = 110 in a window 40 wide. Joined with the first mark and clipped, it gives x
    // from 2 to 40 and y from 2 to 15, hence 38 by 13.
    v.setNeedsDisplayInRect({{10, 10}, {100, 5}});
    main_loop::run_once();
    // A second turn without new marks must not add a pass.
    main_loop::run_once();
    EXPECT_THAT(v.passes, ElementsAre(lib::rect({40, 40}), lib::rect({2, 2}, {38, 13})));
    EXPECT_EQ(extent_of(w.snapshot(v.bounds()), blue), v.passes.back());
}

TEST(window, stacks_subviews_and_child_windows) {
    window w({40, 40});
    painted_view content({}, red);
    painted_view sub({{10, 10}, {20, 20}}, green);
    painted_view above({}, blue);
    window child({10, 10});
    w.set_content_view(&content);
    content.addSubview(sub);
    child.set_content_view(&above);
    // The child covers a corner of `sub`, from 25 to 30 each way. The green that remains still
    // spans the full frame, so its extent is unchanged.
    w.add_child_window(child, {25, 25});
    main_loop::run_once();
    EXPECT_EQ(extent_of(w.snapshot(content.bounds()), green), sub.frame());
    EXPECT_EQ(extent_of(w.snapshot(content.bounds()), blue), lib::rect({25, 25}, {10, 10}));

    sub.setHidden(true);
    // The point lies inside `sub`. The snapshot must show the content behind it although the main
    // loop has not turned since it was hidden.
    EXPECT_EQ(pixel(w.snapshot(content.bounds()), 15, 15), red);
}

TEST(window, limits_an_absurd_size) {
    const log_capture log;
    // The width is cut to the limit and the zero height raised to 1.
    EXPECT_EQ(window({2'000'000'000, 0}).content_size(), lib::size(window::max_side, 1));
    EXPECT_EQ(log.count("Cannot make a window"), 1);
}

TEST(main_loop, runs_calls_in_order_and_drops_those_for_a_view_that_is_gone) {
    std::vector<int> calls;
    // The view is a temporary, gone at the end of this statement and before the loop turns, so 0
    // must not appear in `calls`.
    view(lib::rect()).performOnMainThread([&] { calls.push_back(0); });
    std::atomic<bool> returned = false;
    const std::jthread other([&] {
        main_loop::post([&] { calls.push_back(1); });
        // Blocks this thread until the main thread has run the call, so both numbers are there
        // when it goes on. A call run on the wrong thread would leave -2.
        main_loop::post_and_wait([&] { calls.push_back(main_loop::is_main_thread() ? 2 : -2); });
        EXPECT_THAT(calls, ElementsAre(1, 2));
        returned = true;
    });
    // The main thread has to keep turning the loop here, or `post_and_wait` would not return and
    // the thread could not be joined.
    EXPECT_TRUE(run_until([&] { return returned.load(); }));
}

}  // namespace
}  // namespace velmora::toolkit
