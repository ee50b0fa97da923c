/*
 * Steps transition engines by hand and compares what they would draw, as text. The blitters below
 * stand in for real drawing: their update() writes the shape that the engine computed into the
 * shared string "drawn". The factory joins them to the engine of a type, and a run begins that
 * engine and returns the string after a step. Audio transitions yield volumes and no shapes, so
 * they are tested apart, on a manual clock.
 */
#include "common/surface_impl.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "velmora/smil2/audio_transition_engine.h"
#include "velmora/smil2/transition_factory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace velmora::smil2 {
namespace {

/// What the last step drew, as text.
std::string drawn;

std::string text_of(const lib::rect& r) {
    return "[" + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
           std::to_string(r.h) + "]";
}

std::string text_of(const lib::point& p) {
    return "(" + std::to_string(p.x) + " " + std::to_string(p.y) + ")";
}

// Calls itself for a list of polygons, which gives nested braces. The overloads for rect and point
// have to stay above: argument-dependent lookup does not search this namespace, so later ones
// would not be found.
template <class T>
std::string text_of(const std::vector<T>& shapes) {
    std::string text;
    for (const T& shape : shapes) text += text_of(shape);
    return "{" + text + "}";
}

struct fade_blitter : virtual transition_blitclass_fade {
    // Rounds to whole percents, so a progress of 0.999 already reads "100%" although the
    // transition is not done.
    void update() override { drawn = std::to_string(std::lround(m_progress * 100)) + "%"; }
};
struct rect_blitter : virtual transition_blitclass_rect {
    void update() override { drawn = text_of(m_rect); }
};
struct move_blitter : virtual transition_blitclass_r1r2r3r4 {
    void update() override {
        // For a push at 25% the old source starts at x = 0 and its destination at 25, so the old
        // picture moves; for a slide both start at 25, so it stays in place and gets covered.
        drawn = text_of(std::vector{m_old_source, m_old_destination, m_new_source, m_new_destination});
    }
};
struct rectlist_blitter : virtual transition_blitclass_rectlist {
    void update() override { drawn = text_of(m_rects); }
};
struct poly_blitter : virtual transition_blitclass_poly {
    void update() override { drawn = text_of(m_polygon); }
};
struct polylist_blitter : virtual transition_blitclass_polylist {
    void update() override { drawn = text_of(m_polygons); }
};

using factory =
    transition_factory<fade_blitter, rect_blitter, move_blitter, rectlist_blitter, poly_blitter, polylist_blitter>;

lib::transition_info describe(lib::transition_type type, int dur = 1000, double start = 0, double end = 1) {
    lib::transition_info info;
    info.m_type = type;
    info.m_dur = dur;
    info.m_start_progress = start;
    info.m_end_progress = end;
    return info;
}

/// A transition that began at 5000 ms.
struct run {
    explicit run(const lib::transition_info& description, lib::size size = {100, 50})
        : info(description), surface("", nullptr, lib::rect(size), nullptr, nullptr),
          engine(factory::create(&surface, false, &info)) {
        engine->begin(5000);
    }

    // Takes the time since the beginning at 5000. If a step draws nothing, the text of the step
    // before comes back.
    std::string at(int ms) {
        engine->step(5000 + ms);
        return drawn;
    }

    // The engine gets pointers to info and surface, so both are declared before it and destroyed
    // after it. The info is a copy because callers pass temporaries.
    lib::transition_info info;
    common::surface_impl surface;
    std::unique_ptr<transition_engine> engine;
};

TEST(transition_geometry, each_type_has_its_shape_and_its_step_count) {
    const struct {
        lib::transition_type type;
        // The duration is 10000 ms, so one permille is 10 ms.
        int permille;
        // The default surface is 100 by 50. The snake fills an 8 by 8 grid of cells, 12.5 by 6.25
        // each: at 200 permille that is 12 of 64 cells, a full row of 8 and then 4 from the right,
        // hence [0 0 100 6][50 6 50 6]. At 50 permille it is 3 cells, 37.5 wide, cut to 37.
        const char* shape;
        // The duration divided by this is the delay between steps: 300 steps give 10000 / 300 = 33
        // ms. Zero marks a type that keeps the initial delay of 20 ms.
        int steps;
    } cases[] = {
        {lib::tt_bar_wipe, 250, "[0 0 25 50]", 100},
        {lib::tt_box_wipe, 250, "[0 0 25 13]", 100},
        {lib::tt_barn_door_wipe, 250, "[37 0 26 50]", 50},
        {lib::tt_four_box_wipe, 500, "{[0 0 25 13][75 0 25 13][0 37 25 13][75 37 25 13]}", 50},
        {lib::tt_diagonal_wipe, 500, "{(-100 0)(100 0)(0 50)(-100 50)}", 200},
        {lib::tt_bow_tie_wipe, 500, "{{(0 0)(100 0)(50 25)}{(0 50)(100 50)(50 25)}}", 0},
        {lib::tt_bow_tie_wipe, 600, "{{(0 0)(0 10)(40 25)(0 40)(0 50)(100 50)(100 40)(60 25)(100 10)(100 0)}}", 0},
        {lib::tt_iris_wipe, 1000, "{(-5 -30)(105 -30)(105 80)(-5 80)}", 50},
        {lib::tt_misc_shape_wipe, 1000, "{(-5 -30)(105 -30)(105 80)(-5 80)}", 50},
        {lib::tt_triangle_wipe, 500, "{(50 -30)(98 52)(1 52)}", 50},
        {lib::tt_arrow_head_wipe, 500, "{(50 38)(98 52)(50 -30)(1 52)}", 50},
        {lib::tt_pentagon_wipe, 500, "{(50 -9)(82 14)(70 52)(29 52)(17 14)}", 50},
        {lib::tt_hexagon_wipe, 500, "{(50 57)(77 41)(77 8)(50 -7)(22 8)(22 41)}", 50},
        {lib::tt_clock_wipe, 0, "{(50 0)(50 25)(50 0)}", 300},
        {lib::tt_clock_wipe, 125, "{(100 0)(50 25)(50 0)}", 300},
        {lib::tt_clock_wipe, 250, "{(100 25)(50 25)(50 0)(100 0)}", 300},
        {lib::tt_clock_wipe, 500, "{(50 50)(50 25)(50 0)(100 0)(100 50)}", 300},
        {lib::tt_clock_wipe, 750, "{(0 25)(50 25)(50 0)(100 0)(100 50)(0 50)}", 300},
        {lib::tt_clock_wipe, 950, "{(34 0)(50 25)(50 0)(100 0)(100 50)(0 50)(0 0)}", 300},
        {lib::tt_clock_wipe, 1000, "{(0 0)(100 0)(100 50)(0 50)}", 300},
        {lib::tt_snake_wipe, 50, "{[0 0 37 6]}", 64},
        {lib::tt_snake_wipe, 200, "{[0 0 100 6][50 6 50 6]}", 64},
        {lib::tt_snake_wipe, 1000, "{[0 0 100 50]}", 64},
        {lib::tt_waterfall_wipe, 300, "{[0 0 25 50][25 0 12 18]}", 64},
        {lib::tt_push_wipe, 250, "{[0 0 75 50][25 0 75 50][75 0 25 50][0 0 25 50]}", 100},
        {lib::tt_slide_wipe, 250, "{[25 0 75 50][25 0 75 50][75 0 25 50][0 0 25 50]}", 100},
        {lib::tt_fade, 250, "25%", 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(repr(c.type) + " at " + std::to_string(c.permille));
        run transition(describe(c.type, 10000));
        EXPECT_EQ(transition.engine->next_step_delay(), 20);
        // Steps to half the progress first, so that points or rectangles kept from an earlier step
        // would show up in the shape compared next.
        transition.at(c.permille * 5);  // must leave nothing behind
        EXPECT_EQ(transition.at(c.permille * 10), c.shape);
        EXPECT_EQ(transition.engine->next_step_delay(), c.steps ? 10000 / c.steps : 20);
    }
}

TEST(transition_geometry, every_visual_type_runs_on_any_surface_and_says_if_it_has_no_shape) {
    std::string shapeless;
    for (int n = lib::tt_bar_wipe; n <= lib::tt_fade; ++n) {
        const auto type = static_cast<lib::transition_type>(n);
        const test::log_capture log;
        // Covers empty, thin and tiny surfaces, and one whose coordinates overflow an int as soon
        // as something is added to them.
        for (const lib::size size : {lib::size(0, 0), lib::size(1, 0), lib::size(7, 3), lib::size(INT_MAX, INT_MAX)}) {
            run transition(describe(type), size);
            for (int ms = 0; ms <= 1000; ms += 125) transition.at(ms);
            EXPECT_TRUE(transition.engine->is_done());
        }
        if (!log.contains("transitiontype " + repr(type) + " not yet implemented")) continue;
        EXPECT_EQ(drawn, "{}");
        shapeless += std::to_string(n) + " ";
    }
    // Lists the types that log themselves as not implemented and draw an empty list; a type that
    // gains a shape has to leave this string.
    EXPECT_EQ(shapeless, "6 7 8 9 10 22 23 24 25 26 27 28 30 31 32 ");

    const lib::transition_info audio = describe(lib::tt_audio_fade);
    EXPECT_EQ(factory::create(nullptr, false, &audio), nullptr);
}

TEST(transition_engine, progress_keeps_to_its_range_and_ends) {
    // Progress runs linearly from start to end, so 0 to 0.5 is at 25% after half the time, but the
    // end of the duration jumps to 100%. Bounds are held within 0 and 1: an end of 7 acts as 1 and
    // a start of -3 as 0. If the end lies before the start, the transition is complete at once.
    const struct {
        double start, end;
        int ms;
        const char* progress;
        bool done;
    } cases[] = {
        {0, 1, 999, "100%", false},     {0, 1, 1000, "100%", true},   {0.3, 1, 0, "30%", false},
        {0, 0.5, 500, "25%", false},    {0, 0.5, 1001, "100%", true}, {0.8, 0.2, 0, "100%", true},
        {0.8, 0.2, 5000, "100%", true}, {0, 7, 500, "50%", false},    {0, 7, 1000, "100%", true},
        {-3, 1, 0, "0%", false},
    };
    for (const auto& c : cases) {
        run transition(describe(lib::tt_fade, 1000, c.start, c.end));
        EXPECT_EQ(transition.at(c.ms), c.progress) << c.start << " to " << c.end << " at " << c.ms;
        EXPECT_EQ(transition.engine->is_done(), c.done) << c.start << " to " << c.end << " at " << c.ms;
    }
}

TEST(transition_engine, never_goes_back) {
    run transition(describe(lib::tt_fade));
    transition.at(250);
    // The engine was already at 250 ms, so an earlier time must leave the progress at 25% and not
    // lower it to 20%.
    EXPECT_EQ(transition.at(200), "25%");
}

TEST(transition_engine, takes_a_millisecond_without_a_duration) {
    const test::log_capture log;
    run transition(describe(lib::tt_fade, 0));
    // A duration of zero is replaced by 1 ms, so one millisecond completes the transition.
    EXPECT_EQ(transition.at(1), "100%");
    EXPECT_TRUE(transition.engine->is_done());
    EXPECT_EQ(log.count("transition: duration 0.000000, should be greater than zero"), 1);
}

TEST(audio_transition_engine, ramps_in_or_out_and_then_leaves_the_level_alone) {
    test::manual_clock clock;
    const test::manual_event_processor evp(clock);
    const lib::transition_info info = describe(lib::tt_audio_fade, 2000);
    // Set before init(), as the ramps count from here: 3000 + 2000 puts their end at 5000.
    clock.set(3000);
    audio_transition_engine in;
    audio_transition_engine out;
    in.init(&evp, false, &info);
    out.init(&evp, true, &info);

    clock.advance(500);
    // A quarter of the ramp has passed, so the level 0.8 is scaled by 0.25 on the way in and by
    // 0.75 on the way out.
    EXPECT_DOUBLE_EQ(in.get_volume(0.8), 0.2);
    EXPECT_DOUBLE_EQ(out.get_volume(0.8), 0.6);
    EXPECT_FALSE(in.is_done(4999));
    clock.advance(1500);
    // A finished ramp no longer scales, so even the one going out returns the full level and not
    // 0.
    EXPECT_DOUBLE_EQ(out.get_volume(0.8), 0.8);
    EXPECT_TRUE(in.is_done(5000));
}

}  // namespace
}  // namespace velmora::smil2
