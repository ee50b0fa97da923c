/*
 * Checks how `fit_media` scales and places a crop of a picture in a region, and how `tile_media`
 * repeats a picture over an area. `placed` joins the source and destination rectangles in one
 * string, so that a single comparison covers both.
 */
#include "common/media_placement.h"

#include "common/smil_alignment.h"
#include "support/layout_rig.h"

#include <gtest/gtest.h>

namespace velmora::common {
namespace {

// Both rectangles are empty and at the origin; a result that is merely zero wide would not match.
const std::string nothing = "0,0 0x0 at 0,0 0x0";

std::string placed(const lib::rect& crop, lib::size picture, lib::size region, fit_t fit,
                   const alignment* align = nullptr) {
    const media_placement placement = fit_media(crop, picture, region, fit, align);
    return test::to_string(placement.source) + " at " + test::to_string(placement.destination);
}

TEST(fit_media, scales_by_the_fit_and_aligns) {
    const smil_alignment centred({0.5, 0.5}, {0.5, 0.5});
    const smil_alignment bottom_right({1.0, 1.0}, {1.0, 1.0});
    // The first point lies in the picture as fractions, the second in the region in pixels. With
    // meet, the picture's centre at x = 25 leaves room for half a width of 25, so the scale is 0.5
    // and the top is 100 - 12.5, cut to 87.
    const smil_alignment off_centre({0.5, 0.5}, {25, 100});
    const smil_alignment on_the_edge({0.5, 0.5}, {0, 0});
    const struct {
        fit_t fit;
        const alignment* align;
        const char* result;
    } cases[] = {
        {fit_fill, nullptr, "0,0 100x50 at 0,0 200x200"},      {fit_meet, nullptr, "0,0 100x50 at 0,0 200x100"},
        {fit_meetbest, nullptr, "0,0 100x50 at 0,0 100x50"},   {fit_slice, nullptr, "0,0 50x50 at 0,0 200x200"},
        {fit_hidden, nullptr, "0,0 100x50 at 0,0 100x50"},     {fit_meet, &centred, "0,0 100x50 at 0,50 200x100"},
        {fit_slice, &centred, "25,0 50x50 at 0,0 200x200"},    {fit_meet, &bottom_right, "0,0 100x50 at 0,100 200x100"},
        {fit_meet, &off_centre, "0,0 100x50 at 0,87 50x25"},   {fit_meet, &on_the_edge, "50,25 50x25 at 0,0 200x100"},
        {fit_scroll, &off_centre, "25,0 75x50 at 0,75 75x50"},
    };
    // Without an alignment, meet takes the smaller of 200/100 and 200/50 and gives 200x100. Slice
    // takes the larger, 4, so 50x50 of the picture fills the region.
    for (const auto& [fit, align, result] : cases)
        EXPECT_EQ(placed(lib::rect({100, 50}), {100, 50}, {200, 200}, fit, align), result);
}

TEST(fit_media, cuts_a_crop_to_the_picture) {
    // The scale of 2 comes from the whole crop, 50 to 100. The 10 columns left of the picture are
    // cut away, which moves the destination to x = 20 and leaves 40 * 2 = 80 of its width.
    EXPECT_EQ(placed({{-10, 25}, {50, 50}}, {100, 50}, {100, 100}, fit_fill), "0,25 40x25 at 20,0 80x50");
    EXPECT_EQ(placed({{100, 0}, {50, 50}}, {100, 50}, {100, 100}, fit_fill), nothing);
}

TEST(fit_media, gives_empty_rectangles_when_nothing_shows) {
    // Puts the picture's left edge at x = 500, beyond a region 200 wide.
    const smil_alignment outside({0.0, 0.0}, {500, 0});
    for (const fit_t fit : {fit_default, fit_fill, fit_meet, fit_meetbest}) {
        EXPECT_EQ(placed(lib::rect({0, 50}), {100, 50}, {200, 200}, fit), nothing);
        EXPECT_EQ(placed(lib::rect({100, 50}), {100, 50}, {0, 200}, fit), nothing);
        EXPECT_EQ(placed(lib::rect({100, 50}), {100, 50}, {200, 200}, fit, &outside), nothing);
    }
}

TEST(fit_media, keeps_a_pixel_of_a_tiny_picture) {
    // At scale 200 the region shows 50/200 of a pixel in height, which must not round down to an
    // empty source.
    EXPECT_EQ(placed(lib::rect({1, 1}), {1, 1}, {200, 50}, fit_slice), "0,0 1x1 at 0,0 200x50");
}

TEST(tile_media, covers_the_area_column_by_column) {
    const auto tiled = [](lib::size picture, tiling repeat) {
        std::string text;
        for (const auto& [source, place] : tile_media(picture, {{5, 5}, {50, 30}}, repeat)) {
            // A tile at the edge is cut and not shrunk: its source starts at 0,0 and has the size
            // of its place.
            EXPECT_EQ(source, lib::rect(place.size()));
            text += test::to_string(place) + ';';
        }
        return text;
    };
    // The area ends at 55,35, so the second column keeps 20 of 30 pixels and the second row 10 of
    // 20.
    EXPECT_EQ(tiled({30, 20}, tiling_default), "5,5 30x20;5,25 30x10;35,5 20x20;35,25 20x10;");
    EXPECT_EQ(tiled({30, 20}, tiling_horizontal), "5,5 30x20;35,5 20x20;");
    EXPECT_EQ(tiled({90, 20}, tiling_vertical), "5,5 50x20;5,25 50x10;");
    // A picture without width gives no tiles, as a step of zero would never reach the end of the
    // area.
    EXPECT_EQ(tiled({0, 20}, tiling_both), "");
}

}  // namespace
}  // namespace velmora::common
