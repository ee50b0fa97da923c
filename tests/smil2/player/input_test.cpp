/*
 * Checks what clicks, keys, pointer moves and focus steps do to a running presentation: they raise
 * events that begin and end elements, move the focus and follow links. Each test plays a small
 * document on a clock that it advances itself, sends input between the steps, and compares the
 * trace of starts and stops, with their times, or the calls that reached the embedder. Links
 * within the document show up in the trace, links that leave it in the calls to the host.
 */
#include "support/documents.h"
#include "support/log_capture.h"
#include "support/playback.h"
#include "velmora/gui/none_playable.h"

#include <gtest/gtest.h>

namespace velmora::smil2 {
namespace {

using test::playback;

// The region left spans 0 to 100 across and 0 to 50 down. An x of 110 falls into right, and a y of
// 90 is below both regions but still in the window.
constexpr lib::point on_left{10, 10};
constexpr lib::point on_right{110, 10};
constexpr lib::point on_nothing{110, 90};

/// A document with the regions "left" and "right".
std::string page(const std::string& body) {
    return test::smil_text(body, "<layout><root-layout width='200' height='100'/>"
                                 "<region id='left' width='100' height='50'/>"
                                 "<region id='right' left='100' width='100' height='50'/></layout>");
}

class input : public testing::Test {
protected:
    // Drops what the start itself brings, so that a test sees only what its input causes.
    static void start_quietly(playback& p) {
        p.start();
        p.trace.take();
        p.host.take();
    }

    test::log_capture log;
};

TEST_F(input, takes_effect_at_once) {
    playback p(page("<par dur='9s'><img id='button' region='left' accesskey='b' dur='9s'/>"
                    "<img id='a' begin='button.activateEvent' dur='5ms'/>"
                    "<img id='k' begin='accesskey(k); accesskey(b)' dur='5ms'/></par>"));
    start_quietly(p);
    p.advance(1);
    p.click(on_right);
    p.click(on_left);
    p.advance(16);
    p.key('k');
    p.advance(16);
    // The button has this key as its accesskey and is activated, so a starts. The image k, whose
    // begin lists accesskey(b) as well, does not.
    p.key('b');
    p.advance(16);
    // The click at 1 ms starts a at 1 ms and not at the next step, 16 ms later; its 5 ms then end
    // at 6.
    EXPECT_EQ(p.trace.take(), "1 start a, 6 stop a, 17 start k, 22 stop k, 33 start a, 38 stop a");
}

TEST_F(input, takes_access_keys_beyond_ascii_as_characters) {
    playback p(page("<par dur='9s'><img id='button' region='left' accesskey='\u00e9t\u00e9' dur='9s'/>"
                    "<img id='a' begin='button.activateEvent' dur='5ms'/>"
                    "<img id='k' begin='accesskey(\u20ac)' dur='5ms'/></par>"));
    start_quietly(p);
    // U+00C3 is also the first byte of the button's key in UTF-8, so a comparison by bytes would
    // take it for that key. It has to do nothing, which leaves k at 10 ms and a at 20 ms. The
    // button answers to the first character of its accesskey.
    for (const char32_t key : {U'\u00c3', U'\u20ac', U'\u00e9'}) {
        p.key(static_cast<int>(key));
        p.advance(10);
    }
    EXPECT_EQ(p.trace.take(), "10 start k, 15 stop k, 20 start a, 25 stop a");
}

TEST_F(input, raises_events_when_the_pointer_comes_and_goes) {
    playback p(page("<par dur='9s'><img id='l' region='left' dur='9s'/><img id='r' region='right' dur='9s'/>"
                    "<img id='over' begin='l.inBoundsEvent' end='l.outOfBoundsEvent' dur='9s'/>"
                    "<img id='focus' begin='r.focusInEvent' end='r.focusOutEvent; r.activateEvent' dur='9s'/></par>"));
    start_quietly(p);
    // The second move stays within l and must not raise inBoundsEvent again. The cursor is 1 only
    // over r, as an element waits for r's activateEvent, while l has nothing but bounds events.
    const std::pair<lib::point, int> moves[] = {{on_left, 0}, {on_left, 0}, {on_right, 1}, {on_nothing, 0}};
    for (const auto& [where, cursor] : moves) {
        p.advance(100);
        EXPECT_EQ(p.move_pointer(where), cursor);
        EXPECT_EQ(p.player().get_pointed_node_str(), cursor ? "r - right" : "");
    }
    EXPECT_EQ(p.trace.take(), "100 start over, 300 stop over, 300 start focus, 400 stop focus");
    // One report for each move; l gets no focus although the pointer is over it.
    EXPECT_EQ(p.host.take(), "focus -, focus -, focus r, focus -");
}

TEST_F(input, cycles_the_focus_through_what_can_be_activated) {
    playback p(page("<par><img id='a' dur='9s' end='activateEvent'/><img id='plain' dur='9s'/>"
                    "<img id='b' dur='9s' end='activateEvent'/></par>"));
    start_quietly(p);
    // Nothing has the focus yet, so this has no effect.
    p.player().on_focus_activate();
    for (int i = 0; i < 4; ++i) p.player().on_focus_advance();
    // The image "plain" cannot be activated and is passed over. After b comes a step without any
    // focus, and then a again.
    EXPECT_EQ(p.host.take(), "focus a, focus b, focus -, focus a");
    p.advance(50);
    p.player().on_focus_activate();
    p.advance(0);
    EXPECT_EQ(p.trace.take(), "50 stop a");
    // The element that had the focus has ended, so the focus is given up.
    EXPECT_EQ(p.host.take(), "focus -");
}

TEST_F(input, hands_links_that_leave_the_document_to_the_embedder) {
    // A link replaces this document unless its attributes say otherwise. The fragment #i lies
    // within the document, yet with a sourcePlaystate it goes to the embedder as well. A fragment
    // that is missing reaches nobody and is only logged.
    const struct {
        std::string attributes;
        std::string heard;
        bool pauses = false;
    } links[] = {
        {"href='next.smil'", "open /next.smil playing instead"},
        {"href='next.smil' show='new' target='somewhere'", "open /next.smil playing"},
        {"href='next.smil' sourcePlaystate='pause' destinationPlaystate='pause'", "open /next.smil paused", true},
        {"href='#i' sourcePlaystate='play'", "open /test.smil playing"},
        {"href='page.html' external='true'", "close, show_file /page.html"},
        {"href='next.smil' target='overlay'", "aux_open /next.smil"},
        {"href='#missing'", ""},
    };
    for (const auto& link : links) {
        playback p(page("<a " + link.attributes + "><img id='i' region='left' dur='9s'/></a>"));
        start_quietly(p);
        p.click(on_left);
        EXPECT_EQ(p.host.take(), link.heard) << link.attributes;
        EXPECT_EQ(p.player().is_pausing(), link.pauses) << link.attributes;
    }
    EXPECT_EQ(log.count("Link destination not found"), 1);
}

TEST_F(input, follows_a_link_from_each_item_inside_it_and_from_nowhere_else) {
    // The left item is 20 wide in a region of 100, so an x of 50 lies in the region but on no
    // item.
    const std::string items = "<img region='left' width='20' dur='9s'/><img region='right' dur='9s'/>";
    for (const std::string& contents : {items, "<par>" + items + "</par>"}) {
        playback p(page("<par><a href='#t'>" + contents + "</a><img id='t' begin='indefinite' dur='10ms'/></par>"));
        start_quietly(p);
        for (const lib::point where : {lib::point{50, 10}, on_nothing, on_left, on_right}) {
            p.advance(100);
            // Moved before the click, so that the cursor tells whether the click at the same place
            // will follow a link.
            const int cursor = p.move_pointer(where);
            p.click(where);
            EXPECT_EQ(cursor, where == on_left || where == on_right) << contents;
        }
        p.advance(100);
        // The clicks at 100 and 200 ms miss; those at 300 and 400 ms each start t for its 10 ms.
        EXPECT_EQ(p.trace.take(), "300 start t, 310 stop t, 400 start t, 410 stop t") << contents;
    }
}

TEST_F(input, follows_only_the_topmost_of_two_links_whose_items_overlap) {
    // Left and right of the middle, each region shows alone; in it the one above takes the click.
    const std::string overlapping = "<layout><root-layout width='200' height='100'/>"
                                    "<region id='below' width='120' height='100' z-index='1'/>"
                                    "<region id='above' left='80' width='120' height='100' z-index='2'/></layout>";
    // The link is an <a> around the item in one document and an <area> inside it in the other.
    const std::string links[] = {"<a href='#b'><img region='below' dur='9s'/></a>"
                                 "<a href='#a'><img region='above' dur='9s'/></a>",
                                 "<img region='below' dur='9s'><area href='#b'/></img>"
                                 "<img region='above' dur='9s'><area href='#a'/></img>"};
    for (const bool null_gui : {false, true}) {
        for (const std::string& linked : links) {
            playback p(test::smil_text("<par>" + linked + "<img id='b' begin='indefinite' dur='10ms'/>" +
                                           "<img id='a' begin='indefinite' dur='10ms'/></par>",
                                       overlapping));
            // The second round adds the null GUI's playables, and the same order has to hold.
            if (null_gui) p.add_factory(new gui::none::none_playable_factory);
            start_quietly(p);
            // The region below spans 0 to 120 and above spans 80 to 200, so an x of 100 is in
            // both, 10 in below alone and 190 in above alone.
            for (const lib::point where : {lib::point{100, 50}, lib::point{10, 50}, lib::point{190, 50}}) {
                p.advance(100);
                p.click(where);
            }
            p.advance(100);
            EXPECT_EQ(p.trace.take(), "100 start a, 110 stop a, 200 start b, 210 stop b, 300 start a, 310 stop a")
                << null_gui << linked;
        }
    }
}

TEST_F(input, follows_a_link_within_the_document_also_during_a_pause) {
    playback p(page("<img region='left' dur='9s'><area href='#last' coords='0,0,20,20'/></img>"
                    "<img dur='9s'/><img id='last' dur='1s'/>"));
    start_quietly(p);
    p.player().pause();
    // On the image but outside its area of 20 by 20, so no link is followed and the pause holds.
    p.click({30, 30});
    p.advance(100);
    p.click(on_left);
    p.advance(1000);
    // The jump ends the pause too: the target plays through its 1000 ms.
    EXPECT_EQ(p.trace.take(), "100 start last, 1100 stop last, 1100 done");
}

TEST_F(input, loops_through_a_link_that_is_followed_on_load) {
    // The second image lasts 0 s, yet its link is followed, and a starts again in the same
    // instant.
    playback p(page("<img id='a' dur='1s'/><img dur='0s'><area href='#a' actuate='onLoad'/></img>"));
    p.start();
    p.advance(2500);
    EXPECT_EQ(p.trace.take(), "0 start a, 1000 stop a, 1000 start a, 2000 stop a, 2000 start a");
}

TEST_F(input, stays_in_control_of_a_link_that_leads_to_itself) {
    // From 1001 ms on, the image jumps back to its own start after each 1 ms; the player still has
    // to answer to a stop.
    playback p(page("<img dur='1s'/><img id='a' dur='1s'><area begin='1ms' href='#a' actuate='onLoad'/></img>"));
    p.start();
    p.advance(1100);
    EXPECT_TRUE(p.player().is_playing());
    p.player().stop();
    EXPECT_TRUE(p.player().is_done());

    // Here the jump takes no time at all, so advance() returns only if the player does not follow
    // the link without end within one instant.
    playback at_once(page("<par id='p'><img dur='1s'><area href='#p' actuate='onLoad'/></img></par>"));
    at_once.start();
    at_once.advance(100);
    at_once.player().stop();
    EXPECT_TRUE(at_once.player().is_done());
}

}  // namespace
}  // namespace velmora::smil2
