#include "platform/toolkit/pixels.h"
#include "support/documents.h"
#include "support/program.h"
#include "toolkit/image_codec.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/strings.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <initializer_list>

namespace velmora::host {
namespace {

using namespace test;
using testing::HasSubstr;

const std::string player = build_dir() / "bin/velmora-play";

/// A document with a green window of 200 by 100, and the region "r" of 100 by 100 in its middle.
std::string write_document(const temp_folder& folder, const std::string& body) {
    return folder.write("a.smil",
                        smil_text(body, "<layout><root-layout width='200' height='100' backgroundColor='lime'/>"
                                        "<region id='r' left='50' width='100'/></layout>"));
}

/// Gives each of `keys` a key of its own in the display's keyboard map, on a key code that has nothing yet. Without
/// one, xdotool lends a key code to a character only while it types it, and a player that reads the key after the loan
/// has ended, as a busy one does, gets nothing.
void map_keys(Display* display, std::initializer_list<KeySym> keys) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int per_code = 0;
    const lib::c_handle<KeySym, XFree> map(XGetKeyboardMapping(display, first, last - first + 1, &per_code));
    const auto is_free = [&](int code) {
        const KeySym* symbols = map.get() + (code - first) * per_code;
        return std::all_of(symbols, symbols + per_code, [](KeySym k) { return k == NoSymbol; });
    };
    int code = last;
    for (KeySym key : keys) {
        if (XKeysymToKeycode(display, key) != 0) continue;
        while (code >= first && !is_free(code)) --code;
        ASSERT_GE(code, first) << "no free key code";
        XChangeKeyboardMapping(display, code--, 1, &key, 1);
    }
    XSync(display, False);
}

/// An X server of the test's own, without a window manager.
class on_display : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eventually([&] { return server.out().ends_with('\n'); })) << server.err();
        display = ":" + lib::trim(server.out());
        environment = {"DISPLAY=" + display, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        const lib::c_handle<Display, XCloseDisplay> connection(XOpenDisplay(display.c_str()));
        ASSERT_TRUE(connection);
        map_keys(connection.get(), {XK_eacute});
    }

    void TearDown() override {
        server.kill(SIGTERM);  // so that it removes its socket
        server.wait();
    }

    toolkit::image screen() const {
        return toolkit::decode_image(run_program({"ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-i",
                                                  display, "-frames:v", "1", "-c:v", "bmp", "-f", "image2pipe", "-"})
                                         .out);
    }

    [[nodiscard]] bool comes_to_show(rgb c) const {
        return eventually([&] { return extent_of(screen(), c).size() == lib::size(100, 100); });
    }

    /// Returns what xdotool prints: without `deeds`, the window's id.
    std::string user(std::vector<std::string> deeds) const {
        deeds.insert(deeds.begin(), {"xdotool", "search", "--name", "Velmora"});
        const program_result result = run_program(deeds, environment);
        EXPECT_EQ(result.status, 0);
        return result.out;
    }

    /// Sends what a window manager sends for a click on the close button.
    void close_window() const {
        const lib::c_handle<Display, XCloseDisplay> connection(XOpenDisplay(display.c_str()));
        ASSERT_TRUE(connection);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = std::stoul(user({}));
        event.xclient.message_type = XInternAtom(connection.get(), "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection.get(), "WM_DELETE_WINDOW", False));
        XSendEvent(connection.get(), event.xclient.window, False, NoEventMask, &event);
    }

    const temp_folder folder;
    program server{{"Xvfb", "-displayfd", "1", "-screen", "0", "400x300x24", "-nolisten", "tcp", "-noreset"}};
    std::string display;
    std::vector<std::string> environment;
};

TEST_F(on_display, the_window_takes_clicks_and_keys) {
    const std::string document = write_document(folder, R"smil(<par end="accesskey(q)">
        <brush id="red" region="r" color="red" dur="indefinite"/>
        <brush id="blue" region="r" color="blue" begin="red.activateEvent" dur="indefinite"/>
        <brush region="r" color="yellow" begin="blue.activateEvent" dur="indefinite"/>
        <brush region="r" color="white" begin="accesskey(é)" dur="indefinite"/></par>)smil");

    program play({player, document}, environment);
    ASSERT_TRUE(comes_to_show(red)) << play.err();
    EXPECT_EQ(extent_of(screen(), green).size(), lib::size(200, 100));
    user({"windowfocus", "--sync", "mousemove", "--window", "%1", "100", "50", "click", "1"});
    ASSERT_TRUE(comes_to_show(blue));
    // The pointer leaves the focus on what it is over, so it moves away first.
    user({"mousemove", "--window", "%1", "10", "50", "key", "--window", "0", "Tab", "Tab", "Return"});
    ASSERT_TRUE(eventually([&] { return !extent_of(screen(), yellow).empty(); }));
    user({"key", "--window", "0", "eacute"});
    ASSERT_TRUE(comes_to_show(white));
    user({"key", "--window", "0", "q"});
    const program_result result = play.wait();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

TEST_F(on_display, closing_the_window_ends_a_presentation_that_plays_or_is_paused) {
    const std::string document = write_document(folder, "<brush region='r' color='red' dur='indefinite'/>");
    for (const char* action : {"0:play", "0:pause"}) {
        program play({player, "--trace", "--at", action, document}, environment);
        ASSERT_TRUE(comes_to_show(red)) << play.err();
        close_window();
        ASSERT_TRUE(eventually([&] { return play.out().ends_with(" done\n"); })) << action;
        EXPECT_EQ(play.wait().status, 0);
    }
}

TEST(window_host, without_a_display_plays_off_screen_and_takes_shots) {
    const temp_folder folder;
    const std::string document = write_document(folder, R"(<par>
        <brush id="red" region="r" color="red" end="red.inBoundsEvent"/>
        <brush id="blue" region="r" color="blue" left="50" end="blue.activateEvent"/></par>)");
    const std::string shot = folder.path() / "shot.JPG";
    const program_result result =
        run_program({player, "--at", "200:shot=" + shot, "--at", "200:move=60,9", "--at", "200:click=120,9", document},
                    {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.err, HasSubstr("no display"));
    const toolkit::image picture = toolkit::decode_image(read_file(shot));
    ASSERT_EQ(picture.size(), lib::size(200, 100));
    EXPECT_THAT(pixel(picture, 10, 10), is_near(green, 8));
    EXPECT_THAT(pixel(picture, 120, 10), is_near(blue, 8));
}

TEST_F(on_display, follows_a_link_from_each_of_its_pictures_and_from_nowhere_else) {
    run_program({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red:s=40x20", "-frames:v", "1",
                 folder.path() / "red.png"});
    const std::string two_pictures = "<par><img region='r' src='red.png' dur='indefinite'/>"
                                     "<img region='s' src='red.png' dur='indefinite'/></par>";
    // Without a region, the picture lies in a corner of the window.
    const std::string one_picture = "<img src='red.png' dur='indefinite'/>";
    struct pictures {
        std::string contents;
        lib::size extent;  ///< Of the red on the screen, once they all show.
        std::vector<std::pair<lib::point, bool>> clicks;
    };
    const pictures cases[] = {
        {two_pictures, {190, 90}, {{{20, 10}, true}, {{160, 80}, true}, {{100, 50}, false}}},
        {one_picture, {40, 20}, {{{20, 10}, true}, {{100, 50}, false}}},
    };
    for (const auto& [contents, extent, clicks] : cases) {
        const std::string document = folder.write(
            "a.smil", smil_text("<par end='accesskey(q)'><a href='#t'>" + contents +
                                    "</a><brush id='t' begin='indefinite' dur='indefinite'/></par>",
                                "<layout><root-layout width='200' height='100'/><region id='r' width='40' height='20'/>"
                                "<region id='s' left='150' top='70' width='40' height='20'/></layout>"));
        for (const auto& [where, follows] : clicks) {
            program play({player, "--trace", document}, environment);
            // The pictures are read off the timeline, and a click before they show would fall beside them.
            ASSERT_TRUE(eventually([&] { return extent_of(screen(), red).size() == extent; })) << play.err();
            user({"windowfocus", "--sync", "mousemove", "--window", "%1", std::to_string(where.x),
                  std::to_string(where.y), "click", "1"});
            if (follows) {
                EXPECT_TRUE(eventually([&] { return play.out().find("start brush t") != std::string::npos; }));
            }
            // The key comes after the click, so the presentation ends with the click handled.
            user({"key", "--window", "0", "q"});
            const program_result result = play.wait();
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.out.find("start brush t") != std::string::npos, follows)
                << contents << " " << where.x << "," << where.y;
        }
    }
}

TEST(window_host, plays_the_example_from_its_last_scene_without_a_complaint) {
    const program_result result = run_program(
        {player, "--gui", "offscreen", "--trace", "--at", "0:goto=night", build_dir() / "examples/welcome.smil"},
        {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, HasSubstr("start video"));
}

}  // namespace
}  // namespace velmora::host
