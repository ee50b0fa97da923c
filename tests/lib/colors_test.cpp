#include "velmora/lib/colors.h"

#include <gtest/gtest.h>

namespace velmora::lib {
namespace {

TEST(colors, are_read_from_names_and_numbers) {
    const std::pair<const char*, color_t> colors[] = {
        {"red", 0x0000ff}, {"orange", 0x00a5ff}, {"#FF8000", 0x0080ff},  {"#ff8000", 0x0080ff}, {"#fff", 0xff0f00},
        {"#", 0},          {"#+ff", 0xff0000},   {"#80ff8000", 0x0080ff}};
    for (const auto& [text, color] : colors) {
        EXPECT_TRUE(is_color(text)) << text;
        EXPECT_EQ(to_color(text), color) << text;
    }
    for (const char* text : {"Red", "#12G4", "#ffffff ", "# ", "#0x", ""}) {
        EXPECT_FALSE(is_color(text)) << text;
        EXPECT_EQ(to_color(text), 0U) << text;
    }
}

TEST(colors, have_a_chroma_range_that_stops_at_the_ends_of_each_channel) {
    color_t low = 0;
    color_t high = 0;
    compute_chroma_range(0xf88008, 0x101010, &low, nullptr);
    compute_chroma_range(0xf88008, 0x101010, nullptr, &high);
    EXPECT_EQ(low, 0xe87000U);
    EXPECT_EQ(high, 0xff9018U);
    EXPECT_TRUE(color_t_in_range(low, low, high));
    EXPECT_TRUE(color_t_in_range(high, low, high));
    for (const color_t outside : {0xe78008, 0xf89108, 0xf88019}) EXPECT_FALSE(color_t_in_range(outside, low, high));
}

}  // namespace
}  // namespace velmora::lib
