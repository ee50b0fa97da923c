/*
 * Plays small documents from start to end on a clock that moves only when a test advances it, then
 * compares what happened with expected text. Three logs carry the evidence: the trace holds node
 * starts and stops with their times, the host log holds what the player tells its host, and the
 * media log holds the calls made on fake media. Taking a log also empties it, so a later check
 * sees just what came after the previous one. The state test swaps in an engine of its own, which
 * writes to a journal in the same way.
 */
#include "support/playback.h"

#include "support/documents.h"
#include "support/fake_media.h"
#include "support/log_capture.h"
#include "velmora/gui/none_playable.h"
#include "velmora/lib/strings.h"

#include <gtest/gtest.h>

namespace velmora::smil2 {
namespace {

using test::playback;
using test::smil_text;

class playing : public testing::Test {
protected:
    // Runs after the locals of the test body are gone, so a fake medium that outlives its playback
    // fails the test here.
    ~playing() override { EXPECT_EQ(test::fake_media_factory::alive, 0); }

    test::log_capture log;
};

TEST_F(playing, runs_a_document_to_its_end_and_again) {
    playback p(smil_text("<img id='a' dur='1s'/><video id='b' length='730'/>"));
    EXPECT_FALSE(p.player().is_playing());
    p.start();
    EXPECT_TRUE(p.player().is_playing());
    p.advance(1500);
    // The video has no dur, so its length of 730 ms supplies one while it plays: it starts at 1000
    // and stops at 1730.
    EXPECT_EQ(p.player().get_dur(p.node("b")), common::duration(true, 0.73));
    p.advance(500);
    EXPECT_EQ(p.trace.take(), "0 start a, 1000 stop a, 1000 start b, 1730 stop b, 1730 done");
    EXPECT_EQ(p.host.take(), "loaded, starting, started, stopped, done");
    EXPECT_EQ(p.media.take(), "a start, a stop, b start, b pause, b stop");
    EXPECT_TRUE(p.player().is_done());
    // Elapsed time falls back to 0 at the end, but the duration learned from the media is kept.
    EXPECT_EQ(p.player().elapsed(), 0U);
    EXPECT_EQ(p.player().get_dur(p.node("b")), common::duration(true, 0.73));

    p.start();
    // The trace clock isn't reset by a new run: after 1500 + 500 ms the second run begins at 2000.
    p.advance(2000);
    EXPECT_EQ(p.trace.take(), "2000 start a, 3000 stop a, 3000 start b, 3730 stop b, 3730 done");
}

TEST_F(playing, stops_once) {
    playback p(smil_text("<img id='a' dur='1s'/>"));
    // Stopping before the start must leave no mark: the host log below holds a single stopped and
    // a single done.
    p.player().stop();
    p.start();
    p.advance(300);
    p.player().stop();
    p.player().stop();
    p.player().pause();
    p.advance(2000);
    EXPECT_EQ(p.host.take(), "loaded, starting, started, stopped, done");
    EXPECT_EQ(p.media.take(), "a start, a stop");
    EXPECT_EQ(p.player().elapsed(), 0U);
    EXPECT_TRUE(p.player().is_done());
}

TEST_F(playing, pauses_the_clock_and_the_media_but_thaws_nothing) {
    // At 400 ms the first video has ended and is merely frozen, so pausing and resuming must touch
    // v alone.
    playback p(smil_text("<par><video id='frozen' dur='0.1s' length='900' fill='freeze'/><video id='v' length='1000'/>"
                         "<img id='k' begin='accesskey(k)' dur='0.2s'/></par>"));
    p.start();
    p.advance(400);
    p.media.take();
    p.trace.take();
    p.player().pause();
    // A key pressed during the pause takes effect on resuming, hence k starts at 400 + 5000 =
    // 5400.
    p.key('k');
    p.advance(5000);
    EXPECT_EQ(p.media.take(), "v pause");
    p.start();
    EXPECT_EQ(p.media.take(), "v resume, k start");
    // v had played 400 of its 1000 ms before the pause, so the remaining 600 end at 6000.
    p.advance(1000);
    EXPECT_EQ(p.trace.take(), "5400 start k, 5600 stop k, 6000 stop v, 6000 done");
}

TEST_F(playing, resets_a_document_that_ends_as_it_starts) {
    playback p(smil_text("<img id='a' dur='0s'/>"));
    p.start();
    // The first run is over before start() returns, so this call begins a second full run instead
    // of being ignored.
    p.start();
    EXPECT_EQ(p.host.take(), "loaded, starting, started, stopped, done, starting, started, stopped, done");
    EXPECT_EQ(test::fake_media_factory::alive, 0);
}

TEST_F(playing, stays_idle_without_a_body) {
    playback p("<smil id='s'><head/></smil>");
    p.start();
    p.key('a');
    p.player().on_focus_advance();
    p.player().on_state_change("x");
    p.player().stopped(p.node("s")->get_numid());
    EXPECT_FALSE(p.player().goto_node(p.node("s")));
    p.player().stop();
    EXPECT_FALSE(p.player().is_playing() || p.player().is_done());
}

TEST_F(playing, passes_on_markers_and_transitions) {
    // The fade out lasts 0.1 s and so begins at 500, before the end at 600; that puts it after a
    // has stopped at 400.
    playback p(smil_text("<par><video id='v' length='600' marker='m' transIn='t' transOut='t'/>"
                         "<img id='a' begin='v.marker(m)' dur='0.1s'/></par>",
                         "<transition id='t' type='fade' dur='0.1s'/>"));
    p.start();
    p.advance(1000);
    EXPECT_EQ(p.trace.take(), "0 start v, 300 start a, 400 stop a, 600 stop v, 600 done");
    EXPECT_EQ(p.media.take(), "v in, v start, a start, a stop, v out, v pause, v stop");
}

TEST_F(playing, repeats_smiltext_that_lasts_as_long_as_its_text) {
    // One pass of the text lasts 0.4 s, the begin of its last tev, unless dur cuts it to 0.3 s.
    // The cue follows 0.2 s into each pass. With a count of 1.5 the second cue would fall at 600,
    // exactly the end, so it is absent; with repeatDur the third would fall at 1000 and is absent
    // too.
    const std::pair<const char*, const char*> cases[] = {
        {"repeatCount='2'",
         "0 start t, 200 start cue, 210 stop cue, 600 start cue, 610 stop cue, 800 stop t, 800 done"},
        {"repeatCount='1.5'", "0 start t, 200 start cue, 210 stop cue, 600 stop t, 600 done"},
        {"repeatDur='1s'",
         "0 start t, 200 start cue, 210 stop cue, 600 start cue, 610 stop cue, 1000 stop t, 1000 done"},
        {"dur='0.3s' repeatCount='2'",
         "0 start t, 200 start cue, 210 stop cue, 500 start cue, 510 stop cue, 600 stop t, "
         "600 done"},
    };
    for (const auto& [attributes, trace] : cases) {
        playback p(smil_text(std::string("<par><smilText id='t' ") + attributes +
                             ">one<tev id='first' begin='0.2s'/>two<tev begin='0.4s'/>three</smilText>"
                             "<img id='cue' begin='first.tevEvent' dur='10ms'/></par>"));
        p.add_factory(new gui::none::none_playable_factory);
        p.start();
        p.advance(2000);
        EXPECT_EQ(p.trace.take(), trace) << attributes;
    }
}

TEST_F(playing, ignores_the_report_of_a_playable_that_has_been_replaced) {
    playback p(smil_text("<par dur='5s'><video id='v' begin='0s; accesskey(r)' length='1000'/></par>"));
    p.start();
    p.advance(400);
    p.player().on_char('r');
    // The report names just the node, which by now has a new playable. It must not end that one,
    // which runs its full second from 400 to 1400.
    p.player().stopped(p.node("v")->get_numid());
    p.advance(2000);
    EXPECT_EQ(p.trace.take(), "0 start v, 400 stop v, 400 start v, 1400 stop v");
}

TEST_F(playing, jumps_forward_and_back_and_out_of_a_pause) {
    playback p(smil_text("<par><video id='v' length='9000'/>"
                         "<seq><img id='a' dur='1s'/><img id='b' dur='1s'/><img id='c' dur='1s'/></seq></par>"));
    // Jumping works without a prior start: it begins playback at 1000 ms, where b starts, and
    // seeks the video to 1 second.
    EXPECT_TRUE(p.player().goto_node(p.node("b")));
    EXPECT_EQ(p.player().elapsed(), 1000U);
    EXPECT_EQ(p.media.count("v seek 1"), 1);
    p.player().pause();
    p.player().goto_node(p.node("c"));
    EXPECT_TRUE(p.player().is_playing());
    EXPECT_EQ(p.media.count("v resume"), 1);

    p.advance(500);
    // Document time goes back to 1000 while the trace clock stands at 500, so b ends one second
    // later, at 1500.
    p.player().goto_node(p.node("b"));
    p.trace.take();
    p.advance(1000);
    EXPECT_EQ(p.trace.take(), "1500 stop b, 1500 start c");
    // Jumps stay within one run, so the host hears of a single start.
    EXPECT_EQ(p.host.count("starting"), 1);
    EXPECT_EQ(p.host.count("done"), 0);
}

TEST_F(playing, takes_animations_off_when_jumping_back) {
    playback p(smil_text("<img id='a' dur='1s'/><img dur='5s' region='r'>"
                         "<set targetElement='r' attributeName='left' to='70' dur='4s'/></img>",
                         "<layout><region id='r' left='10' width='20' height='20'/></layout>"));
    p.start();
    p.advance(2000);
    // The animation runs from 1 s to 5 s, so at 2 s it overrides the region's own left of 10.
    EXPECT_EQ(p.region("r")->get_rect(nullptr).x, 70);
    p.player().goto_node(p.node("a"));
    p.advance(200);
    EXPECT_EQ(p.region("r")->get_rect(nullptr).x, 10);
}

TEST_F(playing, carries_out_a_command_from_inside_an_event_afterwards) {
    playback p(smil_text("<img id='a' dur='1s'/>"));
    p.start();
    // The stop is requested while the player is running one of its events, and still ends the
    // document at 250 rather than 1000.
    p.player().schedule_event(lib::make_event([&] { p.player().stop(); }), 250, lib::ep_low);
    p.advance(1000);
    EXPECT_EQ(p.trace.take(), "0 start a, 250 stop a, 250 done");
}

/// Knows one variable, whose every change it reports.
class one_variable : public common::state_component {
public:
    explicit one_variable(test::journal& calls) : m_calls(calls) {}
    ~one_variable() override { m_calls.add("deleted"); }

    void register_state_test_methods(common::state_test_methods* stm) override { m_calls.add(stm ? "methods" : ""); }
    void declare_state(const lib::node* state) override { m_calls.add(state->get_local_name()); }
    bool bool_expression(const char*) override { return true; }
    // Reports the change at once to the stored listener, so want_state_change must have been
    // called before.
    void set_value(const char* var, const char*) override { m_listener->on_state_change(var); }
    void new_value(const char*, const char*, const char*, const char*) override {}
    void del_value(const char*) override {}
    void send(const lib::node*) override {}
    std::string string_expression(const char*) override { return {}; }
    void want_state_change(const char* ref, common::state_change_callback* cb) override {
        m_calls.add(ref);
        // Holds one listener; a later request replaces it.
        m_listener = cb;
    }

private:
    // Written to even by the destructor, so the journal must outlive the component.
    test::journal& m_calls;
    common::state_change_callback* m_listener = nullptr;
};

struct xpath_only : common::global_state_component_factory {
    common::state_component* new_state_component(const char* uri) override {
        // Creates an engine for a single language and returns null for others, which the player
        // must cope with.
        return lib::view_of(uri).ends_with("REC-xpath-19991116") ? new one_variable(calls) : nullptr;
    }
    void add_factory(state_component_factory*) override {}

    test::journal calls;
};

TEST_F(playing, runs_a_state_engine_for_as_long_as_it_lives) {
    // Declared before the playback, so it is destroyed after it and the journal is still there for
    // late entries.
    xpath_only engines;
    playback p(smil_text("<par dur='1s'><setvalue begin='0.25s' ref='score' value='1'/>"
                         "<img id='a' begin='stateChange(score)'  dur='0.1s'/></par>",
                         "<state/>"));
    p.factories().set_state_component_factory(&engines);
    p.start();
    p.advance(500);
    // Setting the value at 250 raises the state change that starts a at the same moment.
    EXPECT_EQ(p.trace.take(), "250 start a, 350 stop a");
    // Closing deletes the engine, and the document, which is still reachable, must no longer point
    // to it.
    p.close();
    EXPECT_EQ(engines.calls.take(), "state, methods, score, deleted");
    EXPECT_EQ(p.document()->get_state(), nullptr);

    playback other(smil_text("<img dur='1s'/>", "<state language='Klingon'/>"));
    other.start();
    // An unknown language costs the document its state, not its playback: a message is logged and
    // the image plays.
    EXPECT_TRUE(other.player().is_playing());
    EXPECT_TRUE(log.contains("No state support for language Klingon"));
}

}  // namespace
}  // namespace velmora::smil2
