/*
 * Checks the arithmetic that turns a time into an animated value, without layout or player. A
 * linear map gives the value within one pass, animation_pass bends or mirrors the time fed to such
 * a map, and animate_f repeats the map over the active duration. The cases concentrate on
 * rounding, zero durations and the limits of int.
 */
#include "smil2/animation/value_functions.h"

#include <gtest/gtest.h>

#include <climits>

namespace velmora::smil2 {
namespace {

template <class T>
linear_map_f<T> evenly(int dur, const std::vector<T>& values) {
    // Without key times, init() spreads the values evenly over the duration.
    linear_map_f<T> f;
    f.init(dur, values);
    return f;
}

TEST(value_functions, whole_numbers_truncate_towards_their_start_and_never_overflow) {
    // A third of 10 is 3.33, which is cut to 3 going up and gives 10 - 3 = 7 going down. Colours
    // do so for each channel.
    EXPECT_EQ(evenly<int>(3000, {0, 10}).at(1000), 3);
    EXPECT_EQ(evenly<int>(3000, {10, 0}).at(1000), 7);
    EXPECT_EQ(evenly<lib::color_t>(1000, {0x0000FF, 0xFF0000}).at(500), 0x7F0080U);
    // The span from INT_MIN to INT_MAX does not fit an int, nor does the accumulated sum below,
    // which has to stop at INT_MAX.
    EXPECT_EQ(evenly<int>(INT_MAX, {INT_MIN, INT_MAX}).at(INT_MAX - 1), INT_MAX - 3);
    EXPECT_EQ(animate_f(evenly<int>(1, {0, INT_MAX}), 1, INT_MAX, true).at(INT_MAX), INT_MAX);
}

TEST(value_functions, the_later_of_two_values_on_one_millisecond_stays) {
    linear_map_f<int> f;
    // Key time 0.0004 of 1000 ms is cut to 0 and meets the first key there, so 2 replaces 1.
    f.init(1000, {1, 2, 3}, {0, 0.0004, 1});
    EXPECT_EQ(f.at(0), 2);
    EXPECT_EQ(evenly<int>(0, {1, 2, 3}).at(0), 3);
}

TEST(value_functions, time_eases_and_reverses) {
    // Accelerating over the first half raises the cruising speed to 1 / (1 - 0.25) = 4/3. At 250
    // of 1000 that gives 4/3 x 0.25 x 0.25 = 0.083, and at 750 it gives 4/3 x 0.5 = 0.667.
    // Reversing mirrors the time: 750 in a pass of 500 falls on 250.
    const struct {
        animation_pass pass;
        int t;
        int key_time;
    } cases[] = {
        {{500, 0, 0, true}, 750, 250},        {{500, 0, 0, true}, 1000, 0},
        {{1000, 0.5, 0, false}, 250, 83},     {{1000, 0.5, 0, false}, 750, 667},
        {{1000, 0.05, 0, false}, 1000, 1000}, {{1000, 0, 0.5, false}, 0, 0},
        {{1000, 0, 0.5, false}, 500, 667},    {{1000, 0, 0.5, false}, 750, 917},
        {{0, 0.5, 0.5, true}, 7, 0},          {{INT_MAX, 0, 0, true}, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(c.pass.key_time(c.t), c.key_time) << c.t;
}

TEST(value_functions, passes_repeat_accumulate_and_freeze) {
    // Times past the end count as the end: 9000 of 2500 is two passes and a half, so 5, or 25
    // accumulated. At 3000 of 3000 the last pass shows its end, not a new start.
    const struct {
        int active_dur, t, plain, accumulated;
    } cases[] = {{2500, 1000, 0, 10},  {2500, 1500, 5, 15}, {2500, 9000, 5, 25},
                 {3000, 3000, 10, 30}, {300, 9000, 3, 3},   {0, 0, 10, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(animate_f(evenly<int>(1000, {0, 10}), 1000, c.active_dur, false).at(c.t), c.plain) << c.t;
        EXPECT_EQ(animate_f(evenly<int>(1000, {0, 10}), 1000, c.active_dur, true).at(c.t), c.accumulated) << c.t;
    }
}

TEST(value_functions, distance_counts_the_parts_that_show) {
    EXPECT_NEAR(dist(lib::color_t{0x0000FF}, lib::color_t{0xFF0000}), 360.624, 0.001);
    common::region_dim_spec a("0,0,10,10", "panZoomRect");
    common::region_dim_spec b("3,0,10,17", "panZoomRect");
    a.right = 0;
    b.right = 99;
    // The differing right edges do not count, because left and width already determine the
    // rectangle.
    EXPECT_EQ(dist(a, b), 7);
}

TEST(value_functions, a_bezier_map_runs_from_corner_to_corner) {
    const double ease_in[] = {1, 0, 1, 0};
    std::map<double, double> curve;
    create_bezier_map(ease_in, curve);
    EXPECT_EQ(curve.size(), 21U);
    EXPECT_EQ(curve.at(0), 0);
    // At curve parameter 0.5 the control points give x = 0.375 + 0.375 + 0.125 = 0.875 and y =
    // 0.125. at() throws for a missing key, so that point must be among the samples exactly.
    EXPECT_EQ(curve.at(0.875), 0.125);
    EXPECT_EQ(curve.at(1), 1);
}

}  // namespace
}  // namespace velmora::smil2
