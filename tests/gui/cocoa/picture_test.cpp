/*
 * Tests what the player draws itself: brushes, images, background images and ink, with their fit,
 * opacity, colour keys and clipping, and how a picture answers the mouse. A test writes its files,
 * plays a document in region "r", 160 by 80 at (20, 10), and reads colours back from the window.
 * `at` gives the picture at a time counted from the start, `advance` moves the clock on from where
 * it is, and `picture` takes what shows now. The two-coloured `flag` makes scaling, cropping and
 * tiling visible as the place of its border.
 */
#include "net/read_limits.h"
#include "stage_test.h"
#include "support/http_server.h"

#include <atomic>

namespace velmora::gui::cocoa {
namespace {

using namespace test;

/// 40 by 20: red on the left, and `right` on the right.
toolkit::image flag(rgb right = blue) {
    const toolkit::image picture = solid({40, 20}, red);
    // The canvas draws into the pixels of the image, although the variable is const.
    toolkit::canvas(picture).fill({{20, 0}, {20, 20}}, to_paint(right));
    return picture;
}

using pictures = stage_test;

TEST_F(pictures, a_brush_blends_with_its_background_and_leaves_when_it_ends) {
    play(layout("backgroundColor='blue'"), "<par dur='2s'><brush region='r' color='#00ff00' mediaOpacity='50%' "
                                           "dur='1s'/><brush region='r' dur='1s'/></par>");
    // Half green over half blue. The second brush lies on top, but without a colour it draws
    // nothing and is only logged.
    EXPECT_EQ(extent_of(picture(), rgb{0x008080}, 1), region_area);
    EXPECT_TRUE(log.contains("<brush> element without color attribute"));
    advance(1100);
    EXPECT_EQ(extent_of(picture(), blue), region_area);
}

TEST_F(pictures, nothing_draws_outside_its_parent_region) {
    play("<root-layout width='200' height='120'/><region id='outer' width='50' height='50'>"
         "<region id='r' left='30' top='30' width='100' height='100' backgroundColor='blue'/></region>",
         "<brush region='r' color='red' left='10' dur='1s'/>");
    // The region starts at 30 and its parent ends at 50, so 20 by 20 of it can show. The brush
    // starts 10 further in, at 40, which leaves 10 columns of background and 10 of red.
    EXPECT_EQ(extent_of(at(0), blue), lib::rect({30, 30}, {10, 20}));
    EXPECT_EQ(extent_of(at(0), red), lib::rect({40, 30}, {10, 20}));
    EXPECT_EQ(pixel(picture(), 100, 100), white);
}

TEST_F(pictures, an_image_follows_fit_and_pan_zoom) {
    write_image("flag.png", flag());
    play(layout(), "<seq><img region='r' src='flag.png' dur='1s'/><img region='r' src='flag.png' fit='fill' dur='1s'/>"
                   "<img region='r' src='flag.png' fit='meet' panZoom='20,0,20,20' dur='1s'/></seq>");
    // At its own size the flag has its blue half from x = 20 + 20. Filled to 160 by 80 it is four
    // times as large, so blue starts at 20 + 80 = 100; the tolerance is wide because scaling
    // blends the border.
    EXPECT_EQ(extent_of(at(500), blue), lib::rect({40, 10}, {20, 20}));
    EXPECT_EQ(extent_of(at(1500), blue, 127), lib::rect({100, 10}, {80, 80}));
    // The panZoom cuts out the blue square of 20 by 20, which meet enlarges to 80 by 80. With no
    // tolerance, a trace of red drawn in from beyond the cut would make the box smaller.
    EXPECT_EQ(extent_of(at(2500), blue, 0), lib::rect({20, 10}, {80, 80}));
}

TEST_F(pictures, a_chroma_key_makes_a_range_of_colours_transparent) {
    write_image("flag.png", flag(rgb{0x08f800}));
    const auto keyed = [](const std::string& attributes) {
        return "<img region='r' src='flag.png' dur='1s' chromaKey='#05ff00' " + attributes + "/>";
    };
    play(layout("backgroundColor='white'"), "<seq>" + keyed("chromaKeyTolerance='#0a0a0a' chromaKeyOpacity='30%'") +
                                                keyed("chromaKeyTolerance='#020a0a' chromaKeyOpacity='0%'") +
                                                keyed("chromaKeyTolerance='#0a0a0a' chromaKeyOpacity='70%'") +
                                                "</seq>");
    // The colour 0x08f800 is off the key 0x05ff00 by 3 in red and 7 in green. A tolerance of 0x0a
    // in each channel takes it in, while 0x02 in red does not, so the second image stays as it is.
    // An opacity of 30% counts as 0 and one of 70% as 1, with one message for both.
    EXPECT_EQ(pixel(at(500), 50, 20), white);
    EXPECT_EQ(pixel(picture(), 30, 20), red);
    EXPECT_EQ(log.count("only chromaKeyOpacity values 0.0 and 1.0"), 1);
    EXPECT_EQ(pixel(at(1500), 50, 20), rgb{0x08f800});
    EXPECT_EQ(pixel(at(2500), 50, 20), rgb{0x08f800});
}

TEST_F(pictures, an_image_takes_pan_zoom_opacity_and_chroma_key_from_its_region) {
    write_image("flag.png", flag(rgb{0x08f800}));
    play(layout("backgroundColor='white' fit='fill' panZoom='0,0,20,20' mediaOpacity='50%'",
                "<region id='keyed' left='20' top='10' width='160' height='80' chromaKey='#08f800' "
                "chromaKeyOpacity='0'/>"),
         "<seq><img region='r' src='flag.png' dur='1s'/><img region='keyed' src='flag.png' dur='1s'/></seq>");
    // The region's panZoom keeps the red half alone, its fit stretches that over the region, and
    // 50% over white gives 0xff8080.
    EXPECT_EQ(extent_of(at(500), rgb{0xff8080}, 10), region_area);
    const toolkit::image keyed = at(1500);
    EXPECT_EQ(pixel(keyed, 30, 20), red);
    // "keyed" has no background, so the white seen through the keyed half is that of "r" below it.
    EXPECT_EQ(pixel(keyed, 50, 20), white);
}

TEST_F(pictures, a_background_image_repeats_as_asked) {
    write_image("flag.png", flag());
    for (const auto& [repeat, covered] : {std::pair{"repeat", lib::size(160, 80)},
                                          {"repeatX", {160, 20}},
                                          {"repeatY", {40, 80}},
                                          {"noRepeat", {40, 20}}}) {
        play(layout("backgroundImage='flag.png' backgroundRepeat='" + std::string(repeat) + "'"), "<par dur='1s'/>");
        EXPECT_EQ(extent_of(at(0), red) | extent_of(at(0), blue), lib::rect({20, 10}, covered)) << repeat;
        // The last tile ends where the covered area ends, with its 20 blue columns last. For
        // repeatX that area ends at x = 180, so x = 159 is red and x = 160 blue, on the last
        // covered row, y = 29.
        EXPECT_EQ(pixel(picture(), 20 + covered.w - 21, 10 + covered.h - 1), red) << repeat;
        EXPECT_EQ(pixel(picture(), 20 + covered.w - 20, 10 + covered.h - 1), blue) << repeat;
    }
}

TEST_F(pictures, a_background_image_reaches_the_window_from_far_outside) {
    write_image("flag.png", flag());
    play(layout("", "<region left='-1000000010' top='-1000000000' backgroundImage='flag.png'/>"), "<par dur='1s'/>");
    // Column 9 of the window is column 1000000019 of the region, and modulo the flag's 40 that is
    // 19, the last red one; the next is 20, the first blue one. A float could not hold such
    // numbers to the pixel.
    EXPECT_EQ(pixel(at(0), 9, 100), red);
    EXPECT_EQ(pixel(picture(), 10, 100), blue);
}

TEST_F(pictures, background_images_from_servers_that_keep_silent_hold_the_start_for_a_while_and_come_when_they_arrive) {
    const net::read_limits usual_limits = net::get_read_limits();
    net::set_read_limits({.silence = std::chrono::hours(1)});  // so that only the loader's own bound ends its wait
    write_image("flag.png", flag());
    // Declared before the server that holds its address, so it outlives it.
    std::atomic<bool> answering = false;
    const http_server late(folder.path(), {.answers = &answering});
    const http_server silent(folder.path(), {.fail_after = 0, .stalls = true});
    std::string silent_regions;
    for (const std::string left : {"0", "60", "120"}) {
        silent_regions += "<region left='" + left + "' top='100' width='20' height='20' backgroundImage='" +
                          silent.url_of("flag.png") + "'/>";
    }
    play(layout("backgroundImage='" + late.url_of("flag.png") + "'", silent_regions), "<par dur='indefinite'/>");
    // The start has gone ahead without the images, so the region is still empty.
    EXPECT_EQ(pixel(at(0), 30, 20), black);
    answering = true;
    // A thread that waits on an atomic is not woken by the store alone.
    answering.notify_all();
    // An EXPECT and not an ASSERT: leaving the test here would skip the return to the usual
    // limits, which hold for the whole process.
    EXPECT_TRUE(comes_to_show({30, 20}, red));
    player().close();  // while the silent server still keeps its clients waiting
    net::set_read_limits(usual_limits);
}

TEST_F(pictures, what_is_never_erased_stays_without_what_lay_above_it) {
    play(layout("backgroundColor='blue'", "<region id='a' left='30' top='20' width='9' height='9' z-index='1'/>"
                                          "<region id='b' left='90' top='20' width='9' height='9' z-index='1'/>"),
         "<par dur='3s'><brush region='r' color='red' erase='never' dur='1s'/>"
         "<brush region='a' color='yellow' dur='2s'/><brush region='b' color='yellow' begin='0.5s' dur='1.5s'/></par>");
    // When the red ends at 1 s both yellow squares lie above it, one from the start and one that
    // came at 0.5 s. They end at 2 s, so at 2.5 s a yellow pixel would mean that they were kept
    // along with the red.
    advance(2500);
    EXPECT_EQ(extent_of(picture(), red), region_area);
    EXPECT_TRUE(extent_of(picture(), yellow).empty());
}

TEST_F(pictures, what_is_never_erased_stays_above_the_background_image) {
    write_image("flag.png", flag());
    play(layout("backgroundColor='black' backgroundImage='flag.png'"),
         "<par dur='3s'><brush region='r' width='40' color='yellow' erase='never' dur='1s'/></par>");
    advance(1500);
    EXPECT_EQ(extent_of(at(2000), yellow), lib::rect({20, 10}, {40, 80}));
    // The yellow keeps the 40 columns it was given, and the image fills the 120 to its right.
    EXPECT_EQ(extent_of(picture(), red) | extent_of(picture(), blue), lib::rect({60, 10}, {120, 80}));
}

TEST_F(pictures, ink_is_stroked_in_window_coordinates) {
    folder.write("a.ink", "<ink><trace><point x='40' y='30'/><point x='150'/><point x=' 1e2px' y='30'/></trace>"
                          "<trace><point x='40' y='70'/></trace></ink>");
    play(layout(), "<img region='r' src='a.ink' dur='1s'>"
                   "<param name='color' value='yellow'/><param name='font-size' value='4'/></img>");
    // The line runs from x = 40 to 100 at y = 30, and a width of 4 adds 2 on each side, hence 38
    // to 102 and 28 to 32. These are window coordinates, without the region's offset. The point
    // that has no y is left out, or the line would reach 150, and a trace of one point draws
    // nothing.
    EXPECT_EQ(extent_of(at(100), yellow), lib::rect({38, 28}, {64, 4}));
}

TEST_F(pictures, bad_files_are_logged_once_and_the_rest_plays) {
    folder.write("bad.png", "\x89PNG and then nothing");
    folder.write("empty.png", "");
    folder.write("bad.ink", "<ink>");
    folder.write("svg.ink", "<svg/>");
    play(layout(), "<par><brush region='r' color='red' dur='1s'/>"
                   "<img region='r' src='bad.png' dur='1s'/><img region='r' src='empty.png' dur='1s'/>"
                   "<img region='r' src='bad.ink' dur='1s'/><img region='r' src='svg.ink' dur='1s'/></par>");
    // Draws once before the check draws again, so that a file tried afresh in each pass would
    // raise the counts below.
    at(100);
    EXPECT_EQ(extent_of(at(200), red), region_area);
    EXPECT_EQ(log.count("could not create NSImage"), 2);
    EXPECT_EQ(log.count("Could not create DOM tree"), 1);
    EXPECT_EQ(log.count("no <ink> found"), 1);
}

TEST_F(pictures, absurd_sizes_are_cut_down) {
    write_image("flag.png", flag());
    play("<root-layout width='2000000000' height='20'/><region id='r' width='2000000000' height='2000000000' "
         "backgroundImage='flag.png' backgroundColor='black' fit='fill'/>",
         "<img region='r' src='flag.png' erase='never' dur='1s'/>");
    // The picture is stretched over two thousand million columns, so its red half covers all that
    // the window can show, and the window must still be wider than 8000.
    EXPECT_EQ(pixel(at(100), 8000, 10), red);
    EXPECT_EQ(log.count("Cannot make a window"), 1);
}

TEST_F(pictures, a_small_picture_answers_for_itself_in_all_its_region_and_for_its_link_only_where_it_shows) {
    write_image("small.png", flag());
    play(layout(), "<par dur='9s'><a href='#followed'><img id='small' region='r' src='small.png' dur='9s'/></a>"
                   "<brush id='clicked' begin='small.activateEvent' dur='9s'/>"
                   "<brush id='entered' begin='small.inBoundsEvent' dur='9s'/>"
                   "<brush id='left' begin='small.outOfBoundsEvent' dur='9s'/>"
                   "<brush id='followed' begin='indefinite' dur='9s'/></par>");
    // The picture is 40 by 20, so its right edge is at x = 60 and its lower one at y = 30. The
    // first point, (30, 20), is on it; the second, (120, 70), is in the region but beside it.
    const lib::point on_picture{region_area.x + 10, region_area.y + 10},
        beside{region_area.x + 100, region_area.y + 60};
    ASSERT_TRUE(comes_to_show(on_picture, red));
    // Moves the pointer between the two calls that frame a move and returns the cursor the second
    // one gives. Advancing by 0 delivers the events without moving the clock, so the starts below
    // share one time.
    const auto move_to = [&](lib::point where) {
        player().player().before_mousemove(0);
        window.send_mouse_moved(where);
        const int cursor = player().player().after_mousemove();
        advance(0);
        return cursor;
    };
    player().trace.take();
    EXPECT_EQ(move_to(beside), 1);
    window.send_mouse_down(beside);
    advance(0);
    EXPECT_EQ(move_to({5, 5}), 0);
    const std::string now = std::to_string(player().now());
    // The whole trace is compared, so it also shows that the click beside the picture did not
    // follow the link.
    EXPECT_EQ(player().trace.take(), now + " start entered, " + now + " start clicked, " + now + " start left");
    window.send_mouse_down(on_picture);
    advance(0);
    EXPECT_THAT(player().trace.take(), testing::HasSubstr("start followed"));
}

TEST_F(pictures, a_still_presentation_draws_nothing) {
    write_image("flag.png", flag());
    play(layout(),
         "<par dur='60s'><img region='r' src='flag.png' transIn='t'/><smilText region='r'>still</smilText></par>",
         "<transition id='t' type='fade' dur='0.2s'/>");
    // The transition takes 0.2 s, so by 0.5 s nothing is left to change and a pass counted from
    // here on was not needed.
    advance(500);
    view.passes = 0;
    advance(10'000);
    EXPECT_EQ(view.passes, 0);
}

}  // namespace
}  // namespace velmora::gui::cocoa
