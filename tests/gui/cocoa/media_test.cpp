/*
 * Tests how web pages, videos and sounds play in a Cocoa window. Most tests lay out a region "r",
 * 160 by 80 at (20, 10), play a short document in it and compare pixels of the window, or the box
 * around a colour, with sums done by hand. Pages and movies are views of their own and arrive
 * late, so tests wait with `comes_to_show` or `eventually` before they measure. Videos run through
 * two renderers, chosen by a preference that the fixtures set before a test and put back after it.
 * Sounds are driven directly, without a window, through a listener that notes what is reported.
 */
#include "gui/cocoa/cocoa_dsvideo_renderer.h"
#include "smil2/layout/smil_layout_manager.h"
#include "stage_test.h"
#include "support/http_server.h"
#include "support/media.h"
#include "velmora/common/preferences.h"
#include "velmora/gui/cocoa/cocoa_audio_playable.h"

#include <cstring>

namespace velmora::gui::cocoa {
namespace {

using namespace test;
using testing::HasSubstr;

/// In the half of a test video that has the colour of its second, when the video fills the region.
constexpr lib::point lower_half{100, 80};

std::string video(const std::string& attributes = "", const std::string& file = "mpeg4.mp4") {
    return "<video id='v' region='r' fit='fill' src='" + media_file(file).string() + "' " + attributes + "/>";
}

using html = stage_test;

// The first page comes from a file and the second from a server, so there is a gap in which the
// second has yet to arrive. The subviews must be the same ones before and after it, which shows
// that the view was handed on and not made anew.
TEST_F(html, pages_share_their_regions_view_which_goes_with_the_last) {
    folder.write("red.html", "<body style='background: red'>");
    folder.write("blue.htm", "<body style='background: blue'>");
    const http_server server(folder.path());
    play(layout(), "<par dur='3s'><seq><text region='r' src='red.html' dur='1s'/><text region='r' src='" +
                       server.url_of("blue.htm") + "' dur='1s'/></seq></par>");
    ASSERT_TRUE(comes_to_show({100, 50}, red));
    EXPECT_EQ(extent_of(picture(), red), region_area);
    const auto views = view.subviews();
    // At 1 s the first page has ended. Its picture has to stay until the next can be drawn; black
    // here would be a flash of the empty window between the two.
    EXPECT_NE(pixel(at(1000), 100, 50), black);
    ASSERT_TRUE(comes_to_show({100, 50}, blue));
    EXPECT_EQ(view.subviews(), views);
    EXPECT_EQ(pixel(at(2100), 100, 50), black);
}

TEST_F(html, a_page_lies_in_its_place_in_the_stack_of_regions) {
    folder.write("red.html", "<body style='background: red'>");
    play(layout("z-index='1'", "<region id='below' left='20' width='30' height='30'/>"
                               "<region id='above' left='60' top='30' width='40' height='40' z-index='2'/>"),
         "<par dur='3s'><brush region='below' color='lime'/><text region='r' src='red.html'/>"
         "<brush region='above' color='blue'/></par>");
    ASSERT_TRUE(comes_to_show({150, 50}, red));
    EXPECT_EQ(extent_of(picture(), blue), lib::rect({60, 30}, {40, 40}));
    // "below" covers y from 0 to 30 and the page starts at y = 10 above it, so a strip of 30 by 10
    // is left of the green.
    EXPECT_EQ(extent_of(picture(), green), lib::rect({20, 0}, {30, 10}));
}

TEST_F(html, a_page_follows_its_region_as_it_moves_and_grows) {
    folder.write("red.html", "<body style='background: red'>");
    play(layout(), "<par dur='3s'><text region='r' src='red.html'/>"
                   "<animate targetElement='r' attributeName='left' begin='0.5s' to='0' dur='0.5s' fill='freeze'/>"
                   "<animate targetElement='r' attributeName='height' begin='0.5s' to='110' dur='0.5s' "
                   "fill='freeze'/></par>");
    ASSERT_TRUE(comes_to_show({100, 50}, red));
    // The animations end at 1 s and freeze: left goes from 20 to 0 and the height from 80 to 110,
    // while the top stays at 10 and the width at 160.
    advance(1000);
    // The page is laid out again on the main thread, some passes after its region has grown.
    EXPECT_TRUE(eventually([&] {
        advance(0);
        return extent_of(picture(), red) == lib::rect({0, 10}, {160, 110});
    })) << testing::PrintToString(extent_of(picture(), red));
}

// A file counts as a page by its extension, whatever its case, or by its type attribute, where
// case and a charset parameter make no difference. "chapter" has no extension, so there the type
// alone decides.
TEST_F(html, xhtml_is_a_page_in_a_text_or_a_ref) {
    const std::string chapter = "<?xml version='1.0' encoding='UTF-8'?><html xmlns='http://www.w3.org/1999/xhtml'>"
                                "<head><title/></head><body style='background: blue'><p>One</p></body></html>";
    for (const char* name : {"a.xhtml", "a.XHT", "a.html", "chapter"}) folder.write(name, chapter);
    for (const std::string item :
         {"text src='a.xhtml'", "ref src='a.xhtml'", "text src='a.XHT'", "ref src='a.html'",
          "text src='chapter' type='application/xhtml+xml'", "ref src='chapter' type='Text/HTML; charset=utf-8'"}) {
        play(layout("backgroundColor='white'"), "<" + item + " region='r' dur='9s'/>");
        EXPECT_TRUE(comes_to_show({100, 80}, blue)) << item;
        player().close();
    }
    // Without a type, the same file is text.
    play(layout("backgroundColor='white'"),
         "<text src='chapter' region='r' dur='9s'><param name='color' value='blue'/></text>");
    const toolkit::image markup = at(500);
    // Nothing has painted the blue of the body here, so the point is white. The blue that is found
    // belongs to the letters of the markup, coloured by the param.
    EXPECT_EQ(pixel(markup, 100, 80), white);
    EXPECT_FALSE(extent_of(markup, blue).empty());
}

TEST_F(html, a_talking_book_shows_each_part_being_read_at_the_top_of_one_page_that_moves) {
    std::string rows;
    // Thirty rows of 20 pixels make a page of 600, of which the region shows 80, so it can scroll
    // by 520 at most. p5 starts at 100 and p20 at 400, and both can reach the top. p29 starts at
    // 580 and stays 60 below the top, at y = 10 + 60 = 70.
    for (int i = 0; i < 30; ++i) rows += "<p id='p" + std::to_string(i) + "'/>";
    folder.write("book.xhtml", "<?xml version='1.0'?><html xmlns='http://www.w3.org/1999/xhtml'><head><style>"
                               "body { margin: 0 } p { margin: 0; height: 20px } #p5 { background: lime } "
                               "#p20 { background: blue } #p29 { background: red }</style></head><body>" +
                                   rows + "</body></html>");
    std::string pars;
    for (const char* id : {"p5", "p20", "p29"})
        pars += "<par dur='1s'><text region='r' src='book.xhtml#" + std::string(id) + "'/></par>";
    play(layout("backgroundColor='white'"), "<seq>" + pars + "</seq>");
    ASSERT_TRUE(comes_to_show({100, 15}, green));
    EXPECT_EQ(extent_of(picture(), green), lib::rect({20, 10}, {160, 20}));

    // From one part to the next the page moves, with no other picture between; the last one lies where the page ends.
    std::vector<rgb> tops;
    // Steps of 10 ms would catch a blank or half-scrolled picture between two parts. Only changes
    // of colour are kept, so three entries mean two clean moves; the last is white because the row
    // at the top is then p26, which has no colour.
    for (unsigned ms = 10; ms < 2500; ms += 10) {
        const rgb top = pixel(at(ms), 100, 15);
        if (tops.empty() || tops.back() != top) tops.push_back(top);
    }
    EXPECT_EQ(tops, (std::vector<rgb>{green, blue, white}));
    EXPECT_EQ(extent_of(picture(), red), lib::rect({20, 70}, {160, 20}));
}

TEST_F(html, a_page_goes_when_the_player_stops_even_if_its_server_hangs) {
    folder.write("a.html", "text");
    const http_server server(folder.path(), {.fail_after = 0, .stalls = true});
    play(layout(), "<text region='r' src='" + server.url_of("a.html") + "' dur='9s'/>");
    // The view is there although the page has not come, so the stop below has a view to remove
    // while its load still hangs.
    EXPECT_EQ(view.subviews().size(), 1u);
    player().player().stop();
    advance(10);
    EXPECT_TRUE(view.subviews().empty());
    player().close();
}

using frame_video = stage_test;

TEST_F(frame_video, is_fitted_and_blended_into_its_region) {
    play(layout("backgroundColor='blue'"), video("mediaOpacity='50%' clipBegin='1s' clipEnd='2s' dur='indefinite'"));
    // The second of the clip from 1 s to 2 s is green, and half of 0x00ff00 over half of 0x0000ff
    // gives 0x008080. The extent below allows more deviation, as the colours of a compressed video
    // are not exact.
    ASSERT_TRUE(comes_to_show(lower_half, rgb{0x008080}, 1));
    EXPECT_EQ(extent_of(picture(), rgb{0x008080}, 20).w, region_area.w);
}

TEST_F(frame_video, drops_a_frame_of_the_wrong_size) {
    struct fed_renderer : cocoa_dsvideo_renderer {
        using cocoa_dsvideo_renderer::cocoa_dsvideo_renderer;
        // Stands in for the decoder: the size is set by hand because no video is opened. The block
        // comes from malloc and is not freed here; it is handed over to `_push_frame`.
        void feed(int size, int value) {
            m_size = {8, 8};
            _push_frame(static_cast<char*>(std::memset(std::malloc(size), value, size)), size);
        }
    };
    play(layout(), "<par dur='1s'><img id='place' region='r'/></par>");
    common::empty_playable_notification nobody;
    fed_renderer renderer(&nobody, 0, player().node("place"), player().player().get_evp(), &player().factories());
    renderer.set_surface(player().player().get_layout()->get_surface(player().node("place")));
    // A frame of 8 by 8 with 3 bytes a pixel has 192 bytes and is taken. The next two have 168,
    // one row short, and must not replace the white one. Both are dropped, but the log is told
    // once.
    renderer.feed(8 * 8 * 3, 0xff);
    renderer.feed(8 * 7 * 3, 0x80);
    renderer.feed(8 * 7 * 3, 0x80);

    // The renderer is asked to draw outside a display pass, so the test has to lock the focus on
    // the view itself, and keep it while the picture is read.
    const toolkit::focus_lock focus(view.focus());
    renderer.redraw({}, nullptr);
    EXPECT_EQ(extent_of(picture(), white, 0), lib::rect({20, 10}, {8, 8}));
    EXPECT_EQ(log.count("Dropping a video frame"), 1);
}

// Plays video in the movie view. The preference is shared by the whole process, so the destructor
// sets it back, or later tests would play in the movie view too. It sets true and not the value
// found before, which makes true the state that other tests start from.
class movie : public stage_test {
protected:
    movie() { common::preferences::get_preferences()->m_native_video_renderer = false; }
    ~movie() override { common::preferences::get_preferences()->m_native_video_renderer = true; }
};

TEST_F(movie, plays_its_clip_below_the_regions_above_it) {
    play(layout("", "<region id='above' left='30' top='70' width='20' height='40' z-index='1'/>"
                    "<region id='beside' left='190' width='5' height='5'/>"),
         "<par>" + video("clipBegin='2s' dur='indefinite'") +
             "<brush region='above' color='red' dur='2s'/><brush region='beside' color='lime' begin='1s' "
             "dur='9s'/></par>");
    ASSERT_TRUE(comes_to_show(lower_half, yellow));
    advance(1500);
    // The red region runs from y = 70 to 110 and the movie ends at 90, so half of it lies over the
    // movie and half beyond. Its box must be whole across that edge.
    EXPECT_EQ(extent_of(picture(), red), lib::rect({30, 70}, {20, 40}));
    // Takes the clock past the 2 s of the red brush, which must then leave nothing behind on the
    // movie.
    advance(1000);
    EXPECT_TRUE(extent_of(picture(), red).empty());
    player().close();
    EXPECT_TRUE(view.subviews().empty());
}

TEST_F(movie, and_a_page_that_lie_above_another_movie_show_over_their_own_backgrounds) {
    folder.write("red.html", "<body style='background: red'>");
    play(layout("backgroundColor='white' z-index='1'",
                "<region id='first' width='9' height='9'/>"
                "<region id='page' top='100' backgroundColor='white' z-index='1'/>"),
         "<par dur='9s'><video region='first' src='" + media_file("mpeg4.mp4").string() + "'/>" +
             video("clipBegin='3s' dur='9s'") + "<text region='page' src='red.html' dur='9s'/></par>");
    EXPECT_TRUE(comes_to_show(lower_half, yellow));
    EXPECT_TRUE(comes_to_show({100, 110}, red));
}

TEST_F(movie, a_page_above_it_and_a_region_above_the_page_keep_their_order) {
    folder.write("green.html", "<body style='background: lime'>");
    play(layout("", "<region id='page' left='40' top='30' width='80' height='40' z-index='1'/>"
                    "<region id='above' left='60' top='20' width='20' height='20' z-index='2'/>"),
         "<par>" + video("clipBegin='3s' dur='9s'") +
             "<text region='page' src='green.html' dur='9s'/><brush region='above' color='blue' dur='9s'/></par>");
    ASSERT_TRUE(comes_to_show(lower_half, yellow));
    ASSERT_TRUE(comes_to_show({50, 50}, green));
    // The blue region cuts 20 by 10 out of the top of the page, but green remains on both sides of
    // it, so the box around the green is still that of the whole page. A full blue square shows
    // that it lies over the movie and the page alike.
    EXPECT_EQ(extent_of(picture(), green), lib::rect({40, 30}, {80, 40}));
    EXPECT_EQ(extent_of(picture(), blue), lib::rect({60, 20}, {20, 20}));
    player().close();
}

TEST_F(movie, shows_through_the_transitions_of_what_lies_above_it) {
    play(layout("", "<region id='above' z-index='1'/>"),
         "<par>" + video("clipBegin='3s' dur='9s'") +
             "<brush region='above' color='blue' mediaOpacity='50%' begin='1s' dur='3s' transIn='t' "
             "transOut='t'/></par>",
         "<transition id='t' type='fade' dur='1s'/>");
    ASSERT_TRUE(comes_to_show(lower_half, yellow));
    // The brush lasts from 1 s to 4 s with a fade of 1 s at both ends, so 1.5 s and 3.5 s are
    // halfway through one. Half of its 50% opacity leaves 25% blue over 75% yellow: 0xbf, 0xbf,
    // 0x40.
    for (const unsigned ms : {1500, 3500})
        EXPECT_THAT(pixel(at(ms), lower_half.x, lower_half.y), is_near(0xbfbf40, 30)) << ms;
}

TEST_F(movie, is_cropped_by_its_fit) {
    play(layout("backgroundColor='red'"),
         "<video region='r' height='4' clipBegin='3s' dur='9s' src='" + media_file("mpeg4.mp4").string() + "'/>");
    // The point lies in the strip of 4 rows, y from 10 to 14, that the height leaves. Without a
    // fit the picture keeps its own size, so the strip holds its top rows and the yellow of the
    // lower half must stay out of sight.
    ASSERT_TRUE(run_until([&] { return pixel(picture(), 22, 13) != red; }));
    EXPECT_TRUE(extent_of(picture(), yellow).empty());
}

TEST_F(movie, tells_its_duration_hides_on_request_and_stops_at_its_clip_end) {
    // The video begins at "indefinite", so the player does not start it, and the playable made
    // below is the one that shows. `reports` is declared before that playable and so outlives it.
    play(layout(), "<par dur='indefinite'>" + video("clipBegin='1s' clipEnd='1.3s' begin='indefinite'") + "</par>");
    struct listener : common::empty_playable_notification {
        void stopped(cookie_type, double) override { ++stops; }
        int stops = 0;
    } reports;
    const auto item = lib::adopt(player().factories().get_playable_factory()->new_playable(
        &reports, 0, player().node("v"), player().player().get_evp()));
    EXPECT_NEAR(item->get_dur().second, 0.3, 1e-9);
    item->get_renderer()->set_surface(player().player().get_layout()->get_surface(player().node("v")));
    item->start(0);
    ASSERT_TRUE(run_until([&] { return pixel(picture(), lower_half.x, lower_half.y) != black; }));

    item->pause(common::display_hide);
    advance(0);
    EXPECT_EQ(pixel(picture(), lower_half.x, lower_half.y), black);
    item->resume();
    // The clip of 0.3 s runs to its end and reports it once. The last frame must stay in the
    // region until `stop`, hence no black on the next line.
    EXPECT_TRUE(eventually([&] { return advance(200), reports.stops == 1; }));
    EXPECT_NE(pixel(picture(), lower_half.x, lower_half.y), black);
    item->stop();
}

TEST_F(movie, that_cannot_be_opened_ends_at_once) {
    // The video has no dur, so the sequence can move on to the brush only if the failed open is
    // reported as an end.
    play(layout(), "<seq>" + video("", "missing.mp4") + "<brush region='r' color='red' dur='1s'/></seq>");
    EXPECT_EQ(pixel(at(300), 100, 50), red);
    EXPECT_EQ(log.count("cannot open movie"), 1);
}

/// With the movie view or with frames.
class either_video : public stage_test, public testing::WithParamInterface<bool> {
protected:
    either_video() { common::preferences::get_preferences()->m_native_video_renderer = GetParam(); }
    ~either_video() override { common::preferences::get_preferences()->m_native_video_renderer = true; }
};

TEST_P(either_video, that_is_letterboxed_takes_the_clicks_of_its_link_only_where_it_shows) {
    // The picture is 109 by 80 in the middle of the region, which is 160 by 80.
    play(layout(), "<seq><a href='#next'><video region='r' fit='meet' mediaAlign='center' dur='9s' src='" +
                       media_file("mpeg4.mp4").string() +
                       "'/></a><brush id='next' region='r' color='blue' dur='9s'/></seq>");
    ASSERT_TRUE(comes_to_show({100, 70}, red, 1));
    // The picture is centred, with (160 - 109) / 2 = 25.5 pixels free on each side, so it starts
    // near x = 45. A click at x = 25 is in the region but beside the picture. The pixel at x = 30
    // is in that margin too, where blue can come from the next brush alone.
    window.send_mouse_down({25, 70});
    EXPECT_NE(pixel(at(100), 30, 70), blue);
    window.send_mouse_down({100, 70});
    EXPECT_EQ(pixel(at(300), 30, 70), blue);
    player().close();
}

INSTANTIATE_TEST_SUITE_P(renderers, either_video, testing::Bool());

TEST(audio_playable, reports_the_end_of_a_sound_and_at_once_that_of_one_it_cannot_play) {
    // Selects SDL's dummy driver, so the test needs no sound device. It has to be set before the
    // first sound opens one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct listener : common::empty_playable_notification {
        void started(cookie_type, double) override { heard.add("started"); }
        void stopped(cookie_type, double) override { heard.add("stopped"); }
        journal heard;
    } reports;
    const log_capture log;
    manual_clock clock;
    manual_event_processor events(clock);
    const auto document = parse_document(smil_text("<audio id='tone' src='file://" + media_file("tone.wav").string() +
                                                   "'/><audio id='far' src='http://127.0.0.1/a.wav'/>"
                                                   "<audio id='missing' src='file:///missing.wav'/>"));
    for (const char* id : {"far", "missing"}) {
        lib::make_ref<cocoa_audio_playable>(&reports, 0, document->get_node(id), &events)->start(0);
        // Both reports are there as soon as `start` returns, with no turn of the event processor,
        // so a document that waits for such a sound goes on.
        EXPECT_EQ(reports.heard.take(), "started, stopped");
    }
    EXPECT_THAT(log.text(),
                testing::AllOf(HasSubstr("cannot play non-local sound"), HasSubstr("cannot open soundfile")));

    const auto tone = lib::make_ref<cocoa_audio_playable>(&reports, 0, document->get_node("tone"), &events);
    tone->start(2.5);
    tone->pause();
    events.advance(500);
    // Half a second passes on the clock while the sound is paused, and no end may be reported in
    // it.
    EXPECT_EQ(reports.heard.take(), "started");
    tone->resume();
    EXPECT_TRUE(eventually([&] { return events.advance(100), reports.heard.count("stopped") == 1; }));
    EXPECT_TRUE(log.contains("ignoring start time 2.5"));
    EXPECT_FALSE(log.contains("audio playback"));
}

}  // namespace
}  // namespace velmora::gui::cocoa
