/*
 * Checks the arithmetic of `region_dim`, which holds an absolute int, a relative double or
 * nothing, and the bounding boxes that `region_dim_spec` reads from coordinates and a shape.
 */
#include "velmora/common/region_dim.h"

#include "support/layout_rig.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <climits>

namespace velmora::common {
namespace {

TEST(region_dim, resolves_by_its_kind_and_refuses_another) {
    // Halves round upwards: 12.5 gives 13, and -1.5 gives -1.
    EXPECT_EQ(region_dim(0.125).get(100), 13);
    EXPECT_EQ(region_dim(-0.5).get(3), -1);
    EXPECT_EQ(region_dim(12).get(640), 12);
    EXPECT_EQ(region_dim(1e12).get(640), INT_MAX);
    EXPECT_THROW(region_dim().get(1), std::runtime_error);
    EXPECT_THROW(region_dim(0.5).get_as_int(), std::runtime_error);
    EXPECT_THROW(region_dim(5).get_as_dbl(), std::runtime_error);
}

TEST(region_dim, computes_within_one_kind) {
    const test::log_capture log;
    // Division cuts towards zero, a divisor of 0 leaves the value alone, and sums stop at INT_MAX
    // instead of overflowing.
    EXPECT_EQ(region_dim(-7) / 2, region_dim(-3));
    EXPECT_EQ(region_dim(7) / 0, region_dim(7));
    EXPECT_EQ(region_dim(0.25) * 3 - 0.5, region_dim(0.25));
    EXPECT_EQ(region_dim(INT_MAX) + 1, region_dim(INT_MAX));
    EXPECT_EQ(region_dim() + region_dim(), region_dim());
    EXPECT_NE(region_dim(1), region_dim(1.0));
    EXPECT_EQ(log.text(), "");

    // Mixing the kinds keeps the left operand and logs one message.
    EXPECT_EQ(region_dim(10) + 0.5, region_dim(10));
    EXPECT_EQ(log.count("region animation: cannot mix percentages and absolute values"), 1);
}

TEST(region_dim_spec, is_the_bounding_box_of_a_shape) {
    const struct {
        const char* coords;
        const char* shape;
        const char* box;
    } cases[] = {
        {"10,20,110,70", "rect", "10,20 100x50"},
        {"10px, 20, 110, 70", nullptr, "10,20 100x50"},
        {"10%, 20%, 50%x, 50%", "panZoomRect", "20,20 100x50"},
        {"-5,12.5%,3em,40", "panZoomRect", "-5,0 200x40"},
        {"50,50,10", "circle", "40,40 20x20"},
        {"50,80,0,5,100,10", "poly", "0,5 100x75"},
        {"110,70,10,20", "rect", "110,70 0x0"},
        {"0,0,100,0", "poly", "0,0 200x100"},
        {"1,2,3,4,5,6,7", "poly", "0,0 200x100"},
        {"1,2,3", "rect", "0,0 200x100"},
        {"1,2,3,4", "star", "0,0 200x100"},
    };
    // In a region of 200x100, a circle at 50,50 with radius 10 gives 40,40 20x20. A rectangle with
    // its corners swapped is empty, whereas a flat or odd polygon, too few numbers or an unknown
    // shape give the whole region.
    for (const auto& [coords, shape, box] : cases) {
        const region_dim_spec spec(coords, shape);
        EXPECT_EQ(test::to_string(spec.select_from({200, 100})), box) << coords;
        // Resolving fixes percentages as pixels, so the corner stays the same even against a
        // region of 1x1.
        EXPECT_EQ(spec.resolved({200, 100}).select_from({1, 1}).left_top(), spec.select_from({200, 100}).left_top());
    }
}

}  // namespace
}  // namespace velmora::common
