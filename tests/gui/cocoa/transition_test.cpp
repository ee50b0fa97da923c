/*
 * Runs transitions on the manual clock and reads their progress from the pixels of the off-screen
 * window. The documents name one transition, t, which lasts 1 s, so the milliseconds since its
 * start give its progress directly, and the expected edges follow from the width it covers. An
 * outward transition takes up the last second of its item. Many tests end by checking that the
 * view has gone back to its default clipping.
 */
#include "stage_test.h"

namespace velmora::gui::cocoa {
namespace {

using namespace test;

std::string transition(const std::string& type, const std::string& attributes = "") {
    return "<transition id='t' type='" + type + "' dur='1s' " + attributes + "/>";
}

/// A transition a quarter of its way, and a point of the region on each side of its edge.
struct blit_case {
    const char* type;
    // Both points count from the corner of the region, not of the window.
    lib::point uncovered;
    lib::point covered;
};

class blits : public stage_test, public testing::WithParamInterface<blit_case> {};

TEST_P(blits, uncover_the_item_on_the_way_in_and_the_background_on_the_way_out) {
    // Cropping to the region first makes its corner the origin, as the points of the case expect.
    const auto probe = [&](unsigned ms) {
        const toolkit::image shown = at(ms).copy(region_area);
        const auto& [type, uncovered, covered] = GetParam();
        return std::pair(pixel(shown, uncovered.x, uncovered.y), pixel(shown, covered.x, covered.y));
    };
    play(layout("backgroundColor='blue'"),
         "<par dur='5s'><brush region='r' color='red' dur='4s' transIn='t' transOut='t'/></par>",
         transition(GetParam().type));
    EXPECT_EQ(probe(250), std::pair(red, blue));
    // Together the two colours fill the region and nothing beyond it.
    EXPECT_EQ(extent_of(picture(), red) | extent_of(picture(), blue), region_area);
    // At 2000 the way in is over and the way out, which begins at 3000, has not started.
    advance(1750);
    EXPECT_EQ(extent_of(picture(), red), region_area);
    EXPECT_TRUE(view.wantsDefaultClipping());
    // A quarter of the way out the roles are swapped: the uncovered side shows the background and
    // the other still the item.
    EXPECT_EQ(probe(3250), std::pair(blue, red));
    // The brush ended at 4000, while the par keeps the document going until 5000.
    EXPECT_EQ(probe(4500), std::pair(blue, blue));
    EXPECT_TRUE(view.wantsDefaultClipping());
}

// A quarter of 160 is 40, so for the bar and the push the columns 39 and 40 lie on either side of
// the edge. The other shapes use points well inside each part, such as the centre and a corner for
// the iris.
INSTANTIATE_TEST_SUITE_P(kinds, blits,
                         testing::Values(blit_case{"barWipe", {39, 40}, {40, 40}},
                                         blit_case{"fourBoxWipe", {150, 75}, {80, 40}},
                                         blit_case{"pushWipe", {39, 40}, {40, 40}},
                                         blit_case{"irisWipe", {80, 40}, {10, 10}},
                                         blit_case{"bowTieWipe", {80, 76}, {10, 40}}),
                         [](const auto& test) { return test.param.type; });

using transitions = stage_test;

TEST_F(transitions, a_fade_blends_by_its_progress_in_and_out) {
    play(layout("backgroundColor='blue'"), "<brush region='r' color='red' dur='4s' transIn='t' transOut='t'/>",
         transition("fade"));
    // A quarter of red is 0x40 and three quarters of blue are 0xbf; on the way out the shares are
    // exchanged.
    EXPECT_THAT(pixel(at(250), 50, 50), is_near(0x4000bf, 1));
    EXPECT_THAT(pixel(at(3250), 50, 50), is_near(0xbf0040, 1));
}

TEST_F(transitions, smiltext_comes_in_at_once_and_fades_out) {
    play(layout(), "<smilText region='r' dur='2s' textBackgroundColor='red' transIn='t' transOut='t'>.</smilText>",
         transition("fade"));
    EXPECT_EQ(pixel(at(100), 21, 11), red);
    // Half way out, half of the red remains over black. The point lies just inside the region's
    // corner, away from the glyph.
    EXPECT_THAT(pixel(at(1500), 21, 11), is_near(0x800000, 1));
}

TEST_F(transitions, a_push_moves_the_picture_that_it_replaces) {
    write_image("spot.png", solid({20, 20}, yellow));
    play(layout("backgroundColor='blue'"),
         "<seq><img region='r' src='spot.png' dur='1s' fill='transition'/>"
         "<brush region='r' color='red' dur='2s' transIn='t'/></seq>",
         transition("pushWipe"));
    // The brush began at 1000 and is half way in, so the spot has moved by 80, from 20 to 100. The
    // fill keeps the image there to be pushed.
    EXPECT_EQ(extent_of(at(1500), yellow), lib::rect({100, 10}, {20, 20}));
    EXPECT_TRUE(extent_of(at(2500), yellow).empty());
}

TEST_F(transitions, two_at_once_each_keep_their_own_background) {
    write_image("spot.png", solid({4, 4}, yellow));
    play(layout("", "<region id='low' top='100' backgroundColor='blue' z-index='1'/>"),
         "<par><brush region='r' color='red' dur='2s' transIn='t'/>"
         "<img region='low' src='spot.png' dur='2s' transIn='t'/></par>",
         transition("barWipe"));
    // The lower region is 200 wide and its edge stands at 100. This point is uncovered but outside
    // the small spot, so it must show that region's own blue.
    EXPECT_EQ(pixel(at(500), 50, 110), blue);
    EXPECT_EQ(pixel(picture(), 1, 101), yellow);
}

TEST_F(transitions, a_screen_transition_replaces_the_whole_window) {
    play(layout("", "<region id='low' top='100'/>"),
         "<seq><brush region='low' color='blue' dur='1s'/><par dur='5s'><brush region='low' color='yellow'/>"
         "<brush region='r' color='red' dur='4s' transIn='t' transOut='t'/></par></seq>",
         transition("barWipe", "scope='screen'"));
    // The par began at 1000, and a quarter of the window's 200 is 50. Left of that the new picture
    // shows, red from 20 to 50 and yellow below; right of it the blue of the earlier item remains.
    EXPECT_EQ(extent_of(at(1250), red), lib::rect({20, 10}, {30, 80}));
    EXPECT_EQ(extent_of(picture(), yellow), lib::rect({0, 100}, {50, 20}));
    EXPECT_EQ(extent_of(picture(), blue), lib::rect({50, 100}, {150, 20}));
    advance(1500);
    EXPECT_EQ(extent_of(picture(), red), region_area);
    EXPECT_TRUE(extent_of(picture(), blue).empty());

    // On the way out it covers only the item's own region.
    EXPECT_EQ(extent_of(at(4250), red), lib::rect({60, 10}, {120, 80}));
    advance(1000);
    EXPECT_TRUE(extent_of(picture(), red).empty());
    EXPECT_TRUE(view.wantsDefaultClipping());
}

TEST_F(transitions, steps_keep_their_pace_whatever_else_is_drawn) {
    play(layout(), "<brush region='r' color='red' dur='2s' transIn='t'/>", transition("fade"));
    for (unsigned ms = 10; ms <= 100; ms += 10) at(ms);
    // The loop above forced a drawing every 10 ms, which must not count here.
    view.passes = 0;
    advance(800);
    // Between 20 and 25 passes in 800 ms means one step every 33 to 40 ms.
    EXPECT_THAT(view.passes, testing::AllOf(testing::Ge(800 / 40), testing::Le(800 / 33 + 1)));
}

TEST_F(transitions, an_out_transition_takes_over_from_one_that_still_comes_in) {
    play(layout(), "<par dur='2s'><brush region='r' color='red' dur='1.5s' transIn='t' transOut='t'/></par>",
         transition("barWipe"));
    // The way out begins at 500, before the way in is over at 1000. At 750 it has uncovered a
    // quarter, 40 pixels from the left.
    EXPECT_EQ(extent_of(at(750), red), lib::rect({60, 10}, {120, 80}));
    advance(1000);
    EXPECT_TRUE(view.wantsDefaultClipping());
}

TEST_F(transitions, a_type_without_an_engine_shows_the_item_at_once) {
    play(layout(), "<brush region='r' color='red' dur='2s' transIn='t'/>", transition("audioFade"));
    // No time has passed since the start, so the item is whole from its first drawing.
    EXPECT_EQ(extent_of(picture(), red), region_area);
    EXPECT_EQ(log.count("transition type audioFade not yet implemented"), 1);
    EXPECT_TRUE(view.wantsDefaultClipping());
}

}  // namespace
}  // namespace velmora::gui::cocoa
