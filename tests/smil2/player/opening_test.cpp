/*
 * Checks how media are opened apart from the timeline: which are asked for and when, how an
 * element copes with a medium that comes late, fails or is no longer wanted, and how the threaded
 * opener shares its threads among servers. The fixture's tests run on a clock that they advance
 * themselves, and most release each opening by hand, so times are exact. Those of
 * opening_on_threads put real servers or the threaded opener behind the openings. The trace tells
 * what elements do, the media journal what playables are told, and "made" which playables were
 * built.
 */
#include "support/playback.h"

#include "net/io_opener.h"
#include "net/read_limits.h"
#include "support/documents.h"
#include "support/eventually.h"
#include "support/fake_media.h"
#include "support/files.h"
#include "support/headless_player.h"
#include "support/http_server.h"
#include "support/log_capture.h"
#include "support/media.h"
#include "velmora/common/renderer_playable.h"
#include "velmora/common/video_renderer.h"
#include "velmora/gui/none_video_renderer.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/document.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/ffmpeg_factory.h"
#include "velmora/net/io_interrupt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace velmora::smil2 {
namespace {

using test::playback;
using test::smil_text;

/// Fake media, with a line for each one that it makes: "a made", or "a given up" when the player had given up
/// waiting for it by then.
class noting_factory final : public test::fake_media_factory {
public:
    // Both journals have to outlive the factory: one hears what the media are told, the other
    // which of them were built.
    noting_factory(test::journal* calls, test::journal* made) : fake_media_factory(calls), m_made(made) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node* node, lib::event_processor* evp) override {
        // True when the interrupt of the opening that calls this was raised before the playable
        // could be built.
        const bool given_up = net::io_interrupt::scope::is_any_raised();
        m_made->add(std::string(lib::view_of(node->get_attribute("id"))) + (given_up ? " given up" : " made"));
        // The playable is built even for an opening that was given up, so that the player has one
        // to get rid of; the fixture's destructor checks that it did.
        return fake_media_factory::new_playable(context, cookie, node, evp);
    }

private:
    test::journal* const m_made;
};

class opening : public testing::Test {
protected:
    // Runs after the test's body, whose playbacks are locals and destroyed by then, so a playable
    // that still lives here has leaked.
    ~opening() override { EXPECT_EQ(test::fake_media_factory::alive, 0); }

    /// A presentation whose media open when the test says.
    test::manual_opener& open_by_hand(playback& p) {
        p.add_factory(new noting_factory(&p.media, &made));
        return p.open_by_hand();
    }

    test::journal made;
    test::log_capture log;
};

TEST_F(opening, lets_the_timeline_go_on_and_the_media_catch_up_when_they_are_ready) {
    playback p(smil_text("<par><seq><img src='m' id='a' dur='200ms'/><img src='m' id='b' dur='200ms'/></seq>"
                         "<video src='m' id='v' length='1000'/></par>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // a, and b ahead of its turn; v, which has begun and so was asked for before b, keeps waiting
    ASSERT_TRUE(opener.open_next() && opener.open_next(true));
    EXPECT_EQ(made.take(), "a made, b made");
    p.advance(300);
    // The timeline does not wait for v, which counts as started at 0, and a and b keep to their
    // own 200 ms.
    EXPECT_EQ(p.trace.take(), "0 start a, 0 start v, 200 stop a, 200 start b");
    EXPECT_EQ(p.media.take(), "a start, a stop, b start");

    ASSERT_TRUE(opener.open_next());
    p.advance(0);
    EXPECT_EQ(p.media.take(), "v start");  // from its start, 300 ms late, and so it ends late
    p.advance(1000);
    // The medium of v plays its whole 1000 ms from 300 on and so ends at 1300, while b keeps its
    // end at 400.
    EXPECT_EQ(p.trace.take(), "400 stop b, 1300 stop v, 1300 done");
    EXPECT_EQ(made.take(), "v made");
}

// In the first case v comes at 500 with 3000 - 1000 = 2000 ms left, and stops at 2500. A dur of
// 2500 ms fixes the end instead: 1000 of it are over at the jump, so v stops at 1500 however late
// it came. With the jump at 200, v comes at 700 and stops at 2700.
TEST_F(opening, starts_a_medium_that_comes_late_where_its_element_or_a_seek_asked_and_ends_it_when_it_has_played_out) {
    // A jump to b asks v for 1 s into its medium, at the document's start or while v opens; v comes 500 ms later.
    struct {
        const char* attributes;
        bool seeks_while_it_opens;
        const char* media;
        const char* trace;
    } const cases[] = {
        {"", false, "a start, a stop, b start, v start 1, b stop, v pause, v stop",
         "0 start v, 0 start a, 0 stop a, 0 start b, 1000 stop b, 2500 stop v, 2500 done"},
        {" dur='2500ms'", false, "a start, a stop, b start, v start 1, b stop, v stop",
         "0 start v, 0 start a, 0 stop a, 0 start b, 1000 stop b, 1500 stop v, 1500 done"},
        {"", true, "a start, a stop, b start, v start 1, b stop, v pause, v stop",
         "0 start v, 0 start a, 200 stop a, 200 start b, 1200 stop b, 2700 stop v, 2700 done"},
        {" end='1200ms'", true, "a start, a stop, b start, b stop",
         "0 start v, 0 start a, 200 stop a, 200 start b, 400 stop v, 1200 stop b, 1200 done"},
    };
    // In the last case the jump leads to 1000 ms within the par, so an end at 1200 is 200 ms away.
    // The jump happens at 200, v ends at 400, and its medium, which comes at 700, is not started
    // at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        playback p(smil_text(std::string("<par><video src='m' id='v' length='3000'") + c.attributes +
                             "/><seq><img id='a' dur='1s'/><img id='b' dur='1s'/></seq></par>"));
        test::manual_opener& opener = open_by_hand(p);
        if (c.seeks_while_it_opens) {
            p.start();
            p.advance(200);
        }
        // b begins 1000 ms into the par, after the 1 s of a, and so v has to start its medium
        // there.
        p.player().goto_node(p.node("b"));
        p.advance(500);
        while (opener.open_next()) continue;
        p.advance(4000);
        EXPECT_EQ(p.media.take(), c.media);
        EXPECT_EQ(p.trace.take(), c.trace);
    }
}

TEST_F(opening, starts_a_medium_that_comes_after_its_element_froze_where_it_froze_and_one_that_a_user_paused_whole) {
    // At 1500 ms v has been frozen since 1000, so its medium starts at 1 s and is paused there at
    // once. A user's pause at 500 ms is another matter: the medium starts at its beginning and is
    // paused, with all of it still to play.
    const std::pair<bool, const char*> cases[] = {{false, "v start 1, v pause"}, {true, "v start, v pause"}};
    for (const auto& [user_pauses, media] : cases) {
        playback p(smil_text("<par dur='3s'><video src='m' id='v' length='3000' dur='1s' fill='freeze'/></par>"));
        test::manual_opener& opener = open_by_hand(p);
        p.start();
        p.advance(user_pauses ? 500 : 1500);
        if (user_pauses) p.player().pause();
        ASSERT_TRUE(opener.open_next());
        p.advance(0);
        EXPECT_EQ(p.media.take(), media);
        p.close();
    }
}

TEST_F(opening, gives_what_begins_after_the_host_has_taken_its_playable_factory_away_no_playable) {
    playback p(smil_text("<seq><img src='m' id='a' dur='1s'/><img src='m' id='b' dur='1s'/>"
                         "<img src='m' id='c' dur='1s'/></seq>"));
    p.start();
    // c begins 1 s after b, within the two seconds that are opened ahead, so the playables of both
    // were built at 0 ms and play without the factory.
    p.factories().set_playable_factory(nullptr);
    p.advance(3000);
    EXPECT_EQ(p.trace.take(),
              "0 start a, 1000 stop a, 1000 start b, 2000 stop b, 2000 start c, 3000 stop c, 3000 done");
    EXPECT_EQ(p.media.take(), "a start, a stop, b start, b stop, c start, c stop");  // both were prefetched before
}

TEST_F(opening, asks_for_each_medium_by_the_server_that_it_waits_for_so_that_none_waits_behind_another_server) {
    playback p(smil_text("<par><video src='http://127.0.0.1:8001/a.mp4' id='s'/><img src='local.png' id='l' dur='1s'/>"
                         "<video src='http://127.0.0.1:8002/b.mp4' id='o'/><video src='http://127.0.0.1:8001/c.mp4'/>"
                         "</par>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // An origin is scheme, host and port, and empty for a local file. The first and the last video
    // share one, so only these two could hold each other up.
    EXPECT_EQ(opener.origins(), (std::vector<std::string>{"http://127.0.0.1:8001", "", "http://127.0.0.1:8002",
                                                          "http://127.0.0.1:8001"}));
}

TEST_F(opening, makes_what_has_no_medium_to_open_in_the_step_that_begins_it) {
    playback p(smil_text("<par><brush id='b' dur='1s'/><img src='m' id='i' dur='1s'/></par>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // A brush has nothing to load, so it does not go through the opener: it is built and started
    // within start().
    EXPECT_EQ(made.take(), "b made");
    EXPECT_EQ(p.media.take(), "b start");
    // Only the image is left to the opener.
    EXPECT_EQ(opener.waiting(), 1);
}

TEST_F(opening, stacks_media_that_come_late_in_the_order_in_which_their_elements_began) {
    playback p(smil_text("<par><img src='m' id='a' region='r' dur='5s' end='activateEvent'/>"
                         "<img src='m' id='b' region='r' dur='5s' end='activateEvent'/></par>",
                         "<layout><region id='r' width='100' height='100'/></layout>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // With true, b is opened ahead of a, although a was asked for first.
    ASSERT_TRUE(opener.open_next(true));
    p.advance(0);
    ASSERT_TRUE(opener.open_next());
    p.advance(0);
    EXPECT_EQ(made.take(), "b made, a made");
    // The click hits b, which began after a in the document's order and so lies on top, although
    // a's medium came later. Stacked by arrival, a would have been the one to stop.
    p.click({10, 10});
    p.advance(0);
    EXPECT_EQ(p.trace.take(), "0 start a, 0 start b, 0 stop b");
}

TEST_F(opening, hands_an_out_transition_on_to_a_medium_that_comes_during_it_and_none_to_one_that_comes_after) {
    playback p(
        smil_text("<seq><img src='m' id='a' dur='2s' transOut='t'/><img src='m' id='b' dur='2s' transOut='t'/></seq>",
                  "<transition id='t' type='fade' dur='1s'/>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // The out-transition takes the last second of a's 2 s, from 1000 to 2000 ms, so at 1500 it is
    // under way.
    p.advance(1500);
    ASSERT_TRUE(opener.open_next());
    p.advance(0);
    EXPECT_EQ(p.media.take(), "a start, a out");
    // Up to 4000 ms, when b has begun and ended with its opening still held back.
    p.advance(2500);
    EXPECT_EQ(p.trace.take(), "0 start a, 2000 stop a, 2000 start b, 4000 stop b, 4000 done");
    ASSERT_TRUE(opener.open_next());
    p.advance(0);
    // Nothing about b: it was over, transition and all, before its medium came, so the medium is
    // told neither a start nor a transition.
    EXPECT_EQ(p.media.take(), "a stop");
    EXPECT_EQ(made.take(), "a made, b given up");
}

TEST_F(opening, opens_the_next_child_of_a_seq_while_the_one_before_plays) {
    playback p(smil_text("<seq><video src='m' id='a' length='500'/>"
                         "<par><video src='m' id='b' length='500'/><img src='m' id='t' dur='1s'/></par>"
                         "<video src='m' id='c' length='500'/></seq>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // Those are a, which has begun, and both b and t of the par that follows it, since they begin
    // together. c is not among them yet.
    EXPECT_EQ(opener.waiting(), 3);
    while (opener.open_next()) continue;
    EXPECT_EQ(made.take(), "a made, t made, b made");
    p.advance(500);
    EXPECT_EQ(p.media.take(), "a start, a pause, a stop, b start, t start");
    // With the par playing, c has been asked for.
    EXPECT_EQ(opener.waiting(), 1);
    ASSERT_TRUE(opener.open_next());
    // The par lasts as long as its longer child, the 1 s of t, so c starts at 500 + 1000 = 1500.
    p.advance(1000);
    EXPECT_EQ(p.trace.take(),
              "0 start a, 500 stop a, 500 start b, 500 start t, 1000 stop b, 1500 stop t, 1500 start c");
    // The medium of b runs out at 1000 and is paused then; its stop comes only with the end of the
    // par, beside that of t.
    EXPECT_EQ(p.media.take(), "b pause, t stop, b stop, c start");
}

TEST_F(opening, asks_for_what_has_begun_before_what_it_prefetches_and_hastens_a_prefetch_whose_element_begins) {
    playback p(smil_text("<par><seq><img src='m' id='a' dur='200ms'/><img src='m' id='b' dur='200ms'/>"
                         "<img src='m' id='c' dur='200ms'/></seq><video src='m' id='v' length='1000'/></par>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // v stands last in the document and is still asked for before b and c, because it plays from
    // the start while they wait for their turn in the seq.
    EXPECT_EQ(opener.urgencies(), (std::vector<std::string>{"begun", "begun", "prefetch", "prefetch"}));
    ASSERT_TRUE(opener.open_next() && opener.open_next());
    EXPECT_EQ(made.take(), "a made, v made");
    // b begins while its opening still waits, which raises it from a prefetch to one that has
    // begun.
    p.advance(200);
    EXPECT_EQ(opener.urgencies(), (std::vector<std::string>{"begun", "prefetch"}));  // b has begun
    while (opener.open_next()) p.advance(0);
    EXPECT_EQ(made.take(), "b made, c made");
}

TEST_F(opening, opens_ahead_the_items_of_a_seq_that_begin_within_two_seconds_of_the_next_one_and_no_more_than_eight) {
    std::string twelve;
    for (char id = 'a'; id < 'a' + 12; ++id) twelve += std::string("<img src='m' id='") + id + "' dur='100ms'/>";
    // Counted from the start of b, c begins at 10 ms, the par at 1010 and e at 2010, which is
    // beyond two seconds, so e is left out. All of the twelve images would begin in time, the last
    // one 1000 ms after b; there the bound of eight decides, and b to i are opened besides a,
    // which plays.
    const std::pair<std::string, const char*> cases[] = {
        // b's length is known once it has come, and then c's.
        {"<video src='m' id='a' length='1000'/><video src='m' id='b' length='10'/>"
         "<video src='m' id='c' length='1000'/><par><video src='m' id='d' length='500'/><img src='m' id='t' dur='1s'/>"
         "</par><video src='m' id='e' length='1000'/>",
         "a made, b made, c made, t made, d made"},
        {twelve, "a made, b made, c made, d made, e made, f made, g made, h made, i made"},
    };
    for (const auto& [items, openings] : cases) {
        playback p(smil_text("<seq>" + items + "</seq>"));
        test::manual_opener& opener = open_by_hand(p);
        p.start();
        while (opener.open_next()) p.advance(0);
        // The advance(0) between the openings has let the player take in the length of what came
        // and ask for what this brings within reach.
        EXPECT_EQ(made.take(), openings);
        p.close();
    }
}

TEST_F(opening, opens_the_first_item_of_a_seq_that_plays_again_while_its_last_one_plays) {
    playback p(smil_text(
        "<seq repeatCount='2'><video src='m' id='a' length='500'/><video src='m' id='b' length='500'/></seq>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    while (opener.open_next()) continue;
    p.advance(500);
    // The second round is not opened from the start: by now one a and one b have been built.
    EXPECT_EQ(made.take(), "a made, b made");
    // This is another a, for the second round; the first one has been stopped.
    ASSERT_TRUE(opener.open_next());
    EXPECT_EQ(made.take(), "a made");
    p.advance(500);
    // The second a starts at 1000, in the same step that stops b, so its opening cost the timeline
    // nothing.
    EXPECT_EQ(p.trace.take(), "0 start a, 500 stop a, 500 start b, 1000 stop b, 1000 start a");
    EXPECT_EQ(p.media.take(), "a start, a pause, a stop, b start, b pause, b stop, a start");
}

TEST_F(opening, gives_up_what_a_jump_an_end_or_a_stop_leaves_behind_without_a_trace) {
    const std::string sequence =
        smil_text("<seq end='accesskey(x)'><video src='m' id='a' length='500'/>"
                  "<video src='m' id='b' length='500'/><video src='m' id='c' length='500'/></seq>");
    // Each change comes at 100 ms, with a and b asked for and neither of them opened. The openings
    // still run afterwards, but find their interrupts raised.
    const std::pair<std::function<void(playback&)>, const char*> changes[] = {
        {[](playback& p) { p.player().goto_node(p.node("c")); }, "a given up, b given up, c made"},
        {[](playback& p) { p.player().on_char('x'); }, "a given up, b given up"},
        {[](playback& p) { p.player().stop(); }, "a given up, b given up"},
    };
    for (const auto& [change, openings] : changes) {
        playback p(sequence);
        test::manual_opener& opener = open_by_hand(p);
        p.start();
        p.advance(100);
        change(p);
        p.advance(0);
        while (opener.open_next()) continue;
        p.advance(0);
        EXPECT_EQ(made.take(), openings);
        // The playables of a and b were built after they had been given up, so they are told
        // nothing, not even to stop.
        EXPECT_EQ(p.media.take(), std::string(openings).ends_with("c made") ? "c start" : "");
        // Checked while the player still exists: what was given up is destroyed right away and not
        // only when the player closes.
        EXPECT_EQ(test::fake_media_factory::alive, std::string(openings).ends_with("c made") ? 1 : 0);
    }
}

TEST_F(opening, lets_what_a_jump_leaves_ahead_go_unstarted_whether_it_has_come_or_is_still_opening) {
    playback p(
        smil_text("<seq><img src='m' id='a' dur='1s'/><img src='m' id='b' dur='1s'/>"
                  "<img src='m' id='c' dur='1s'/><img src='m' id='d' dur='1s'/><img src='m' id='e' dur='1s'/></seq>"));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // Of the five images d would begin 2 s after b, and it is not asked for.
    ASSERT_TRUE(opener.open_next() && opener.open_next());  // a, and b ahead; c, ahead too, is still opening
    p.advance(100);
    EXPECT_EQ(test::fake_media_factory::alive, 2);
    p.player().goto_node(p.node("e"));
    while (opener.open_next()) continue;
    p.advance(0);
    EXPECT_EQ(made.take(), "a made, b made, c given up, e made");
    // b's playable had come but had not been started, so it goes without any call; a stop sent to
    // it would show up here.
    EXPECT_EQ(p.media.take(), "a start, a stop, e start");
    // Only e's is left: b's went with the jump, and c's once it had been built.
    EXPECT_EQ(test::fake_media_factory::alive, 1);
    p.advance(1000);
    EXPECT_EQ(p.trace.take(), "0 start a, 100 stop a, 100 start e, 1100 stop e, 1100 done");
}

TEST_F(opening, ends_an_element_whose_medium_fails_to_open_once_it_has_failed) {
    playback p(smil_text("<seq><video id='v' src='missing.mp4'/><img id='after' dur='1s'/></seq>"));
    p.add_factory(gui::none::create_none_video_factory(&p.factories()));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    p.advance(250);
    // As long as the opening is held back, its failure is not known and v counts as playing.
    EXPECT_EQ(p.trace.take(), "0 start v");
    ASSERT_TRUE(opener.open_next());
    p.advance(0);
    while (opener.open_next()) continue;
    p.advance(1000);
    // The failure ends v at 250 ms, when it arrives, and the seq goes on from there as after any
    // other end.
    EXPECT_EQ(p.trace.take(), "250 stop v, 250 start after, 1250 stop after, 1250 done");
    EXPECT_TRUE(log.contains("Cannot open video"));
}

TEST_F(opening, says_nothing_of_a_failure_to_open_what_it_has_given_up) {
    playback p(smil_text("<seq><video id='v' src='missing.mp4'/><img id='after' dur='1s'/></seq>"));
    p.add_factory(gui::none::create_none_video_factory(&p.factories()));
    test::manual_opener& opener = open_by_hand(p);
    p.start();
    // v is left before its opening has run, so the failure concerns something that is no longer
    // wanted.
    p.player().goto_node(p.node("after"));
    while (opener.open_next()) continue;
    p.advance(1000);
    EXPECT_EQ(p.trace.take(), "0 start v, 0 stop v, 0 start after, 1000 stop after, 1000 done");
    // The message is still logged, but only at the DEBUG level, and no warning goes with it.
    EXPECT_TRUE(log.contains("DEBUG\tCannot open video"));
    EXPECT_EQ(log.count("WARN"), 0);
}

/// Fake media that something else holds on to, as a late event holds a renderer, and that report whenever the test
/// says.
class held_media_factory final : public test::fake_media_factory {
public:
    using fake_media_factory::fake_media_factory;

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node* node, lib::event_processor* evp) override {
        common::playable* const made = fake_media_factory::new_playable(context, cookie, node, evp);
        // The extra reference keeps the playable alive after the player has let go of it. The
        // context is kept beside it, as that is where a playable reports to.
        held.push_back({lib::retain(made), context});
        return made;
    }

    // In the order in which they were built. Clearing an entry's first member gives the reference
    // back.
    std::vector<std::pair<lib::ref_ptr<common::playable>, common::playable_notification*>> held;
};

TEST_F(opening, hears_nothing_from_a_playable_that_is_still_held_after_its_stop) {
    playback p(smil_text("<seq><video id='a' length='100'/><video id='b' length='100'/>"
                         "<video id='c' length='100'/></seq>"));
    auto* const media = new held_media_factory(&p.media);
    p.add_factory(media);
    p.start();
    // At 150 ms a has played its 100 ms, b is half through, and c has been built ahead, which
    // makes three.
    p.advance(150);
    ASSERT_EQ(media->held.size(), 3U);
    EXPECT_EQ(p.trace.take(), "0 start a, 100 stop a, 100 start b");
    const auto& [a, reports] = media->held[0];
    // The element a is over, so reports under its cookie must neither end b nor start anything
    // again.
    reports->stopped(a->get_cookie());
    reports->started(a->get_cookie());
    p.advance(0);
    EXPECT_EQ(p.trace.take(), "");
    // Until now the test's references alone would have kept the playables of a and b alive.
    for (auto& held : media->held) held.first.reset();
    // At 250 ms b has ended, at 200, and c is playing.
    p.advance(100);
    EXPECT_EQ(test::fake_media_factory::alive, 1);  // c's only
}

/// Reads its "src" from wherever it is, and draws nothing.
class reader final : public common::renderer_playable_dsall {
public:
    using renderer_playable_dsall::renderer_playable_dsall;

    void redraw(const lib::rect&, common::gui_window*) override {}
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}
};

/// Makes readers of "ref" elements, and notes the id of each as it is asked for one.
class reader_factory final : public common::playable_factory {
public:
    // Without a journal nothing is noted.
    explicit reader_factory(common::factories* factory, test::journal* asked = nullptr)
        : m_factory(factory), m_asked(asked) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node* node, lib::event_processor* evp) override {
        // Null leaves the element to another factory, so a test can add fake media for images
        // beside the readers.
        if (node->get_local_name() != "ref") return nullptr;
        if (m_asked) m_asked->add(std::string(lib::view_of(node->get_attribute("id"))));
        return new reader(context, cookie, node, evp, m_factory);
    }
    common::playable* new_aux_audio_playable(common::playable_notification*, common::playable::cookie_type,
                                             const lib::node*, lib::event_processor*, net::audio_datasource*) override {
        return nullptr;
    }

private:
    common::factories* const m_factory;
    test::journal* const m_asked;
};

TEST(opening_on_threads, waits_for_no_silent_server_to_open_local_media_to_play_to_stop_or_to_end) {
    // Only the interrupt makes the openings give up.
    const net::read_limits usual_limits = net::get_read_limits();
    // With an hour of silence allowed, a teardown that waited for the server would hang the test
    // and not merely slow it down.
    net::set_read_limits({.silence = std::chrono::hours(1)});
    test::temp_folder folder;
    test::http_server silent(folder.path(), {.fail_after = 0, .stalls = true});
    std::string slow;
    // Twenty openings that hang, all of them before the two local images in the document.
    for (int n = 0; n < 20; ++n) slow += "<ref src='" + silent.url_of("a" + std::to_string(n) + ".png") + "'/>";
    const std::string text = smil_text("<par>" + slow +
                                       "<seq><img id='a' src='a.png' dur='50ms'/>"
                                       "<img id='b' src='b.png' dur='50ms'/></seq></par>");
    const auto file = folder.write("show.smil", text);

    // The player is torn down once after a stop and once without one, and both have to return
    // while the openings hang.
    for (const bool stops_first : {true, false}) {
        test::journal media;
        test::headless_player host;
        host.get_datasource_factory()->add_raw_factory(net::get_ffmpeg_raw_datasource_factory());
        // Takes the <ref> elements, which are really read; the images go to the fake media.
        host.get_playable_factory()->add_factory(new reader_factory(&host));
        host.get_playable_factory()->add_factory(new test::fake_media_factory(&media));
        const std::unique_ptr<lib::document> document(host.create_document(net::url::from_filename(file)));
        host.set_document(document.get());
        host.restart(false);
        host.play();
        // Needs both at once: a server that is being waited for, and local images that have played
        // through in the meantime.
        EXPECT_TRUE(test::eventually([&] { return silent.has_had_clients() && media.count("b stop") == 1; }));
        if (stops_first) host.stop();
        // The document is declared after the host and so destroyed before it, which means that the
        // player has to be gone by the end of this block.
        host.close_player();
    }
    // The limits hold for the whole process. This line is reached after a failed check too, as the
    // checks above are EXPECT and not ASSERT.
    net::set_read_limits(usual_limits);
}

TEST(opening_on_threads, plays_a_video_again_without_waiting_for_its_server) {
    // A step that opened the video again would wait for the server this long, and then give the video up.
    const net::read_limits usual_limits = net::get_read_limits();
    net::set_read_limits({.silence = std::chrono::seconds(2)});
    test::log_capture log;
    test::temp_folder folder;
    std::filesystem::create_symlink(test::media_file("tiny.mp4"), folder.path() / "v.mp4");
    // Declared outside the block, so that it outlives the server that is given its address.
    std::atomic<bool> answers = true;
    {
        const test::http_server server(folder.path(), {.answers = &answers});
        playback p(smil_text("<video id='v' src='" + server.url_of("v.mp4") + "' dur='1s' repeatCount='3'/>"));
        p.factories().get_datasource_factory()->add_video_factory(net::get_ffmpeg_video_datasource_factory());
        p.add_factory(gui::none::create_none_video_factory(&p.factories()));
        p.start();
        answers = false;  // from now on the server takes requests and answers none
        // The second and third rounds begin at 1000 and 2000 ms, when the server no longer
        // answers, so they have to play from what the first round opened.
        p.advance(3000);
        // One start and one stop at 3 * 1000 ms: the repeats leave no line in the trace and cost
        // no time.
        EXPECT_EQ(p.trace.take(), "0 start v, 3000 stop v, 3000 done");
        EXPECT_FALSE(log.contains("Cannot open video"));
        // The video is closed first; then whatever waits on the flag is woken, so that nothing
        // holds up the server when it is destroyed at the end of the block.
        p.close();
        answers = true;
        answers.notify_all();
    }
    net::set_read_limits(usual_limits);
}

TEST(opening_on_threads, opens_a_narration_beside_a_seq_of_short_clips_before_the_clips_that_it_prefetches) {
    // The server answers each request after 1 s, so that each round of openings of one server takes that long.
    test::temp_folder folder;
    std::string clips;
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "c" + std::to_string(n);
        folder.write(name, name);
        clips += "<ref id='" + name + "' src='SERVER" + name + "' dur='250ms'/>";
    }
    folder.write("n", "narration");
    const test::http_server server(folder.path(), {.delay = std::chrono::seconds(1)});
    std::string text = smil_text("<par><seq>" + clips + "</seq><ref id='n' src='SERVERn' dur='2s'/></par>");
    // The address is known only now that the server runs. Each turn replaces one SERVER, which is
    // six characters long, and the loop ends because the address does not contain that word
    // itself.
    for (std::size_t at; (at = text.find("SERVER")) != std::string::npos;) text.replace(at, 6, server.url_of(""));
    const auto file = folder.write("show.smil", text);

    test::journal asked;
    test::headless_player host;
    host.get_datasource_factory()->add_raw_factory(net::get_ffmpeg_raw_datasource_factory());
    host.get_playable_factory()->add_factory(new reader_factory(&host, &asked));
    const std::unique_ptr<lib::document> document(host.create_document(net::url::from_filename(file)));
    host.set_document(document.get());
    host.restart(false);
    host.play();
    ASSERT_TRUE(test::eventually([&] { return asked.count("n") == 1; }));
    // In the first round, beside c1 and the clips prefetched in the room that they leave, and not behind all the
    // clips: no slot frees before c1 ends.
    const std::string order = asked.take();
    // Each comma before the n follows one clip, so at most three clips were asked for before the
    // narration. The search works because no clip's id contains an n.
    EXPECT_LE(std::ranges::count(order.substr(0, order.find('n')), ','), 3) << order;
    host.close_player();
}

/// Notes the number that the first picture that it shows spells.
class frame_reader final : public common::video_renderer {
public:
    frame_reader(common::playable_notification* context, cookie_type cookie, const lib::node* node,
                 lib::event_processor* evp, common::factories* factory, std::atomic<int>* first)
        : video_renderer(context, cookie, node, evp, factory), m_first(first) {}

    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

protected:
    // The frame is this method's to free, which malloc_ptr does once the pixels have been read.
    void _push_frame(char* frame, int) override {
        const lib::malloc_ptr pixels(frame);
        // Four bytes make a pixel, and green is the second: in a picture 10 wide, pixel (2, 1) has
        // it at (1 * 10 + 2) * 4 + 1 = 49. The cast keeps values above 127 from turning negative.
        const auto green = [&](int x, int y) { return static_cast<unsigned char>(frame[(y * m_size.w + x) * 4 + 1]); };
        // The number is stored only while it is still -1, so later frames leave the first one
        // alone. This cannot be a constant, since a failed exchange writes the current value into
        // it.
        int none = -1;
        m_first->compare_exchange_strong(none, test::frame_number(m_size.w, m_size.h, green));
    }

private:
    std::atomic<int>* const m_first;
};

class frame_reader_factory final : public common::playable_factory {
public:
    explicit frame_reader_factory(common::factories* factory) : m_factory(factory) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node* node, lib::event_processor* evp) override {
        if (node->get_local_name() != "video") return nullptr;
        return new frame_reader(context, cookie, node, evp, m_factory, &first);
    }
    common::playable* new_aux_audio_playable(common::playable_notification*, common::playable::cookie_type,
                                             const lib::node*, lib::event_processor*, net::audio_datasource*) override {
        return nullptr;
    }

    // Stays at -1 until a frame has been pushed. It is shared by all renderers of this factory,
    // which hold a pointer to it, so the factory has to outlive them.
    std::atomic<int> first = -1;

private:
    common::factories* const m_factory;
};

TEST(opening_on_threads, shows_a_late_medium_of_a_frozen_element_at_the_end_of_its_active_duration) {
    test::temp_folder folder;
    std::filesystem::create_symlink(test::media_file("h264_aac.mp4"), folder.path() / "v.mp4");
    // Longer than the 300 ms of the video element, so that the element is already frozen when the
    // first answer comes.
    const test::http_server server(folder.path(), {.delay = std::chrono::milliseconds(500)});
    // The par outlasts the video and so keeps it frozen while its medium is still on the way.
    const auto file = folder.write("show.smil", smil_text("<par dur='5s'><video id='v' src='" + server.url_of("v.mp4") +
                                                          "' dur='300ms' fill='freeze'/></par>"));

    test::headless_player host;
    host.get_datasource_factory()->add_video_factory(net::get_ffmpeg_video_datasource_factory());
    auto* const videos = new frame_reader_factory(&host);
    host.get_playable_factory()->add_factory(videos);
    const std::unique_ptr<lib::document> document(host.create_document(net::url::from_filename(file)));
    host.set_document(document.get());
    host.restart(false);
    host.play();
    // The first frame pushed decides. A medium that simply began to play on arrival would show its
    // opening frame, number 0, and not the one at 300 ms.
    ASSERT_TRUE(test::eventually([&] { return videos->first >= 0; }));
    // Frame 7 is shown from 280 ms to 320 ms, as it would have been frozen had the medium come at once.
    EXPECT_EQ(videos->first, 7);
    host.close_player();
}

TEST(opening_on_threads, runs_what_has_begun_at_once_beside_prefetches_that_hang_and_lets_idle_threads_go) {
    std::atomic<int> hanging = 0, opened = 0;
    // Holds its thread until its interrupt is raised, as a read from a server that does not answer
    // would.
    const auto hang = [&hanging] {
        ++hanging;
        while (!net::io_interrupt::scope::is_any_raised()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const auto open = [&opened] { ++opened; };
    const std::string silent = "http://127.0.0.1:8001";
    constexpr int limit = net::threaded_io_opener::origin_limit;
    constexpr auto prefetch = net::opening_urgency::prefetch;

    // Declared after the counters and so destroyed before them, so that its threads do not write
    // to counters that no longer exist.
    net::threaded_io_opener opener;
    std::vector<std::shared_ptr<net::io_interrupt>> prefetches;
    // The first half hang and take up the server's room for prefetches; the second half would
    // finish at once but have to wait. The conversion to io_opener::call gives the conditional one
    // type for its two different lambdas.
    for (int i = 0; i < 2 * limit; ++i) {
        prefetches.push_back(std::make_shared<net::io_interrupt>());
        opener.open(
            silent, prefetches.back(), i < limit ? net::io_opener::call(hang) : open, [] {}, prefetch);
    }
    ASSERT_TRUE(test::eventually([&] { return hanging == limit; }));
    // All the server's slots are taken by prefetches; one that is begun, and one whose element begins, still run.
    opener.open(silent, std::make_shared<net::io_interrupt>(), open, [] {});
    ASSERT_TRUE(test::eventually([&] { return opened == 1; }));
    // The prefetch at index limit is the first of those that wait. Hastened, it runs although the
    // hanging ones still hold their places.
    opener.hasten(prefetches[limit].get());
    ASSERT_TRUE(test::eventually([&] { return opened == 2; }));
    // None of the hanging prefetches was replaced, and none was started on top of them.
    EXPECT_EQ(hanging, limit);

    for (int i = 0; i < limit; ++i) prefetches[i]->raise();
    // One that had begun and limit prefetches, the hastened one among them, make limit + 1.
    ASSERT_TRUE(test::eventually([&] { return opened == limit + 1; }));  // the rest, once the hanging ones gave up
    // With nothing left to do the threads end, so the opening that follows has to bring up a new
    // one.
    EXPECT_TRUE(test::eventually([&] { return opener.thread_count() == 0; }));
    opener.open("", std::make_shared<net::io_interrupt>(), open, [] {});  // and it goes on after
    EXPECT_TRUE(test::eventually([&] { return opened == limit + 2; }));
}

TEST(opening_on_threads, lets_no_opening_wait_behind_those_that_hang_on_another_server_and_gives_up_on_those_left) {
    struct counts {
        // Atomic, because the opener's threads count while the test reads.
        std::atomic<int> hanging = 0, opened = 0, given_up = 0, delivered = 0;
    } counts;
    const auto hang = [&counts] {
        ++counts.hanging;
        while (!net::io_interrupt::scope::is_any_raised()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Reached only through an interrupt, and the test keeps none of those that it passes in,
        // so it is the opener that has to raise them.
        ++counts.given_up;
    };
    const auto open = [&counts] { ++counts.opened; };
    const auto deliver = [&counts] { ++counts.delivered; };
    const std::string silent = "http://127.0.0.1:8001";
    constexpr int limit = net::threaded_io_opener::origin_limit;

    net::threaded_io_opener opener;
    // Five times what one server may have running at once, so four fifths of them have to wait,
    // although none is a mere prefetch.
    for (int i = 0; i < 5 * limit; ++i) opener.open(silent, std::make_shared<net::io_interrupt>(), hang, deliver);
    ASSERT_TRUE(test::eventually([&] { return counts.hanging == limit; }));
    // A local file, and a medium from another server.
    opener.open("", std::make_shared<net::io_interrupt>(), open, deliver);
    opener.open("http://127.0.0.1:8002", std::make_shared<net::io_interrupt>(), open, deliver);
    // Both ran and were delivered while the first server had no room left, so the bound counts for
    // each origin by itself.
    ASSERT_TRUE(test::eventually([&] { return counts.opened == 2 && counts.delivered == 2; }));

    opener.finish();  // the silent server's openings beyond its bound wait, and are dropped
    EXPECT_EQ(counts.hanging, limit);
    // The counters are read without waiting, because finish() interrupts the openings that run and
    // returns only when they are over.
    EXPECT_EQ(counts.given_up, limit);
    // An opening that ran is delivered even when it was given up: limit from the silent server and
    // the two others. The 4 * limit that did not get to run are not delivered.
    EXPECT_EQ(counts.delivered, limit + 2);

    opener.open(silent, std::make_shared<net::io_interrupt>(), open, deliver);  // and it goes on after
    EXPECT_TRUE(test::eventually([&] { return counts.opened == 3; }));
}

}  // namespace
}  // namespace velmora::smil2
