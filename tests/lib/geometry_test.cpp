#include "velmora/lib/geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace velmora::lib {
namespace {

TEST(rect, intersects_and_unites_across_the_origin) {
    const rect a({-10, -10}, {30, 30});
    EXPECT_EQ(a & rect({5, -20}, {100, 15}), rect({5, -10}, {15, 5}));
    EXPECT_EQ(a & rect({50, 0}, {5, 5}), rect({50, 0}, {0, 5}));
    EXPECT_EQ(a | rect({50, 0}, {5, 5}), rect({-10, -10}, {65, 30}));
    EXPECT_EQ(a | rect({500, 500}, {0, 5}), a);
    EXPECT_TRUE(a.contains({-10, 19}));
    EXPECT_FALSE(a.contains({20, 0}));
}

TEST(rect, saturates_in_place_of_wrapping) {
    const rect huge({10, 10}, {UINT_MAX, UINT_MAX});
    EXPECT_EQ(huge & rect(size(100, 100)), rect({10, 10}, {90, 90}));
    EXPECT_EQ(huge.translated({INT_MAX, 0}).left(), INT_MAX);
}

}  // namespace
}  // namespace velmora::lib
