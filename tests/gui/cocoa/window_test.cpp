/*
 * Checks what surrounds a document on the Cocoa side: opening and sizing its window in a host's
 * view, pointer events, redraws and screenshots. The host_window tests need no document; one spy
 * is both the window's delegate and the player's receiver of events, so a single journal shows the
 * order across the two. Their view lies at (10, 20) in the content, which is the difference
 * between window and view coordinates. The documents tests play real documents instead.
 */
#include "stage_test.h"
#include "velmora/gui/cocoa/cocoa_gui_screen.h"
#include "velmora/gui/cocoa/cocoa_window.h"
#include "velmora/smil2/test_attrs.h"

#include <thread>

namespace velmora::gui::cocoa {
namespace {

using namespace test;

/// Notes the actions that reach the window and the events that reach the player, in their order.
struct spy : toolkit::window_delegate, common::gui_events {
    void perform(std::string_view action) override { heard.add(std::string(action)); }
    // Keeps the last area only, so a test has to let earlier redraws pass before it asks for its
    // own.
    void redraw(const lib::rect& dirty, common::gui_window*) override { drawn = dirty; }
    bool user_event(const lib::point& where, int what) override {
        // Just x is noted, which is enough to tell the points used here apart.
        heard.add((what == common::user_event_click ? "click " : "move ") + std::to_string(where.x));
        return true;
    }
    void transition_freeze_end(lib::rect) override {}

    journal heard;
    lib::rect drawn;
};

/// A host whose view lies below and beside controls of its own.
class host_window : public testing::Test {
protected:
    host_window() {
        window.set_content_view(&content);
        window.set_delegate(&listener);
        view.setAutoresizes(true);
        content.addSubview(view);
    }

    std::unique_ptr<common::gui_window> open(lib::size extent = {50, 40}) {
        return std::unique_ptr<common::gui_window>(factory.new_window("", extent, &listener));
    }

    // Declared before the window, so that it outlives the window whose delegate it is.
    spy listener;
    toolkit::window window{{110, 120}};
    toolkit::view content{lib::rect()};
    VelmoraView view{{{10, 20}, {100, 100}}};
    cocoa_window_factory factory{&view};
};

TEST_F(host_window, takes_one_window_at_a_time_and_fits_itself_to_it) {
    const log_capture log;
    EXPECT_EQ(factory.get_default_size(), lib::size(100, 100));
    EXPECT_EQ(cocoa_window_factory(nullptr).get_default_size(), lib::size(640, 480));
    auto first = open();
    // The view shrinks from 100 by 100 to 50 by 40, and the content of 110 by 120 loses the same
    // 50 and 60.
    EXPECT_EQ(window.content_size(), lib::size(60, 60));
    EXPECT_EQ(view.frame(), lib::rect({10, 20}, {50, 40}));
    // The first window is still held, so the factory returns null.
    EXPECT_FALSE(open());
    EXPECT_TRUE(log.contains("cannot open second toplevel window"));

    first.reset();
    // On the full screen the content keeps its size. Otherwise a window of 300 by 300 would make
    // it 310 by 320.
    window.set_full_screen(true);
    EXPECT_TRUE(open({300, 300}));
    EXPECT_EQ(window.content_size(), lib::size(60, 60));
}

TEST_F(host_window, opens_from_another_thread_without_waiting_for_the_main_one) {
    std::unique_ptr<common::gui_window> opened;
    // The join blocks the main thread, so an opening that waited for its loop would hang here.
    std::thread([&] { opened = open(); }).join();
    toolkit::main_loop::run_once();
    EXPECT_EQ(listener.drawn, lib::rect({50, 40}));
}

TEST_F(host_window, brackets_pointer_moves_and_repeats_the_last_on_request) {
    window.send_mouse_moved({15, 25});
    // No window is open yet, so the move reaches the delegate's two actions but no player.
    EXPECT_EQ(listener.heard.take(), "resetMouse:, fixMouse:");
    const auto opened = open();
    // x = 5 lies left of the view and is not heard. The next click, at 12, arrives as 2.
    window.send_mouse_down({5, 25});
    window.send_mouse_down({12, 25});
    // No pointer moves here: the request alone brings the last position again, at the next turn of
    // the loop.
    opened->need_events(false);
    toolkit::main_loop::run_once();
    EXPECT_EQ(listener.heard.take(), "click 2, resetMouse:, move 2, fixMouse:");
}

TEST_F(host_window, redraws_everything_while_a_transition_runs) {
    const auto opened = open();
    const auto drawn_for = [&](const lib::rect& area) {
        // Lets pending redraws pass first, or one of them could be taken for the answer to this
        // request.
        toolkit::main_loop::run_once();
        opened->need_redraw(area);
        toolkit::main_loop::run_once();
        return listener.drawn;
    };
    EXPECT_EQ(drawn_for({{1, 2}, {3, 4}}), lib::rect({1, 2}, {3, 4}));
    view.incrementTransitionCount();
    EXPECT_EQ(drawn_for({{1, 2}, {3, 4}}), view.bounds());
}

using documents = stage_test;

TEST_F(documents, can_test_for_the_back_end) {
    play(layout(), "<brush region='r' color='red' dur='1s' systemComponent='" + std::string(component_uri) + "'/>");
    EXPECT_EQ(pixel(picture(), 50, 50), red);
}

TEST_F(documents, follow_a_click_on_a_link_and_mark_the_focus) {
    play(layout(), "<seq><a href='#next'><brush region='r' color='yellow' dur='9s'/></a>"
                   "<brush id='next' region='r' color='blue' dur='9s'/></seq>");
    player().player().on_focus_advance();
    advance(10);
    EXPECT_EQ(extent_of(picture(), red), region_area);
    // This point is outside the region, so the link is not followed and yellow stays.
    window.send_mouse_down({5, 5});
    EXPECT_EQ(pixel(at(100), 50, 50), yellow);
    window.send_mouse_down({50, 50});
    EXPECT_EQ(pixel(at(300), 50, 50), blue);
}

TEST_F(documents, give_screenshots_of_the_known_types_only) {
    play(layout(), "<brush region='r' color='red' dur='1s'/>");
    cocoa_gui_screen screen(&view);
    char* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(screen.get_screenshot("bmp", &data, &size));
    // The caller owns the buffer. The owner also frees it after the refused calls below have set
    // `data` to null.
    const lib::malloc_ptr owner(data);
    EXPECT_EQ(extent_of(toolkit::decode_image({data, size}), red), region_area);
    for (const char* type : {"JPEG", "jpg"}) EXPECT_FALSE(screen.get_screenshot(type, &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace velmora::gui::cocoa
