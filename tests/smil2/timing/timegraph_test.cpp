/*
 * Plays small documents on a test clock and compares the resulting intervals, written as "id
 * begin-end" in milliseconds, with no end while an element still plays. Tables of cases go through
 * expect_intervals; where events have to be raised or the graph itself is in question, a test
 * drives a timeline or a timegraph directly. The last test instead reads the calls that
 * trace_player logs.
 */
#include "smil2/timing/trace_player.h"
#include "timing_fixture.h"
#include "velmora/smil2/test_attrs.h"

namespace velmora::smil2 {
namespace {

std::string nested(int depth) {
    return depth == 0 ? "<img id='a' dur='1s'/>" : "<par>" + nested(depth - 1) + "</par>";
}

TEST(timegraph, keeps_only_what_passes_its_tests) {
    // An element with this attribute has to fail its test, and a container that fails takes its
    // children with it, so neither x, y nor z may appear.
    const std::string fails = " systemLanguage='tlh'";
    expect_intervals({
        {"<switch> <img id='x'" + fails + "/> <img id='a' dur='1s'/><img id='y'/></switch>", "a 0-1000"},
        {"<switch><img id='a' dur='1s'/><par><switch><img id='x'/></switch></par><switch><img "
         "id='y'/></switch></switch>",
         "a 0-1000"},
        {"<switch" + fails + "><img id='x'/></switch><a" + fails + "><img id='y'/></a><excl><priorityClass" + fails +
             "><img id='z' begin='0s'/></priorityClass></excl><img id='a' dur='1s'/>",
         "a 0-1000"},
    });
}

TEST(timegraph, reorders_a_switch_by_language_when_allowed) {
    // The weight is meant to rank below that of "en": document order then picks "fy", and
    // reordering picks "en".
    test_attrs::add_language("fy", 0.5F);
    const std::string children = "<img id='fy' systemLanguage='fy'/><img id='en' system-language='en'/></switch>";
    expect_intervals({{"<switch>" + children, "fy 0-"}, {"<switch allowReorder='yes'>" + children, "en 0-"}});
    // The language list is not tied to a timeline, so the weight is set back for later tests.
    // Failed expectations above do not abort, so this line is still reached.
    test_attrs::add_language("fy", 0.0F);
}

TEST(timegraph, has_the_first_body_as_its_root_if_any) {
    expect_intervals({{"<smil><head><par id='x'/></head><set id='y'/><body><img id='a' dur='1s'/></body>"
                       "<body><img id='z'/></body></smil>",
                       "a 0-1000"}});
    EXPECT_EQ(test::timeline(test::parse_document("<smil><animate/><par/></smil>")).root(), nullptr);
}

TEST(timegraph, refuses_nesting_that_is_too_deep_to_play) {
    expect_intervals({{nested(100), "a 0-1000"}});

    // A dry run, as a chain of clocks this long is very slow under ThreadSanitizer.
    dummy_time_node_context clockless;
    // Together with the body and the image, max_depth - 2 pars make max_depth levels, which must
    // still be accepted.
    const auto deepest = with_body(nested(timegraph::max_depth - 2));
    // The timegraph is a temporary, so the root has to be detached from it to outlive this
    // statement.
    const auto root = timegraph(&clockless, deepest.get(), common::schema::get_instance()).detach_root();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(scheduler::has_resolved_end(root.get()));

    const test::log_capture log;
    // Taken before the refused build and compared while too_deep still exists, so nodes left over
    // from a partly built tree would show.
    const int nodes_before = time_node::node_counter;
    const test::timeline too_deep(with_body(nested(timegraph::max_depth)));
    EXPECT_EQ(too_deep.root(), nullptr);
    EXPECT_EQ(time_node::node_counter, nodes_before);
    EXPECT_TRUE(log.contains("nested more than"));
}

TEST(timegraph, gives_an_id_to_the_first_element_that_really_has_it) {
    // The begin of "b" means the first image called "aid3", which ends at 1000; with the second
    // one "b" would start at 6000.
    expect_intervals({{"<par><img id='aid3' dur='1s'/><img dur='2s'/><img id='aid3' begin='5s' dur='1s'/>"
                       "<img id='b' begin='aid3.end' dur='1s'/></par>",
                       "aid3 0-1000, b 1000-2000, aid3 5000-6000"}});

    // Enough ids that the table grows several times, each named before the element that looks it up.
    std::string body;
    std::string intervals;
    constexpr int count = 150;
    for (int i = 0; i < count; ++i) {
        // Image i begins when image i - 1 ends, so it plays from 10i to 10i + 10 and the last one
        // ends at 1500. One failed lookup would leave the rest of the chain unplayed. The second
        // "e7" waits for "e149"; if it took over the id, "e8" would in the end wait for itself.
        const std::string begin = i == 0 ? "0s" : "e" + std::to_string(i - 1) + ".end";
        body += "<img id='e" + std::to_string(i) + "' begin='" + begin + "' dur='10ms'/>";
        intervals +=
            (i ? ", e" : "e") + std::to_string(i) + " " + std::to_string(i * 10) + "-" + std::to_string(i * 10 + 10);
    }
    expect_intervals(
        {{"<par>" + body + "<img id='e7' begin='e149.end' dur='10ms'/></par>", intervals + ", e7 1500-1510"}});
}

TEST(timegraph, listens_for_each_event_at_its_source) {
    test::timeline timeline(
        with_body("<par dur='5s'><video id='v'/><smilText id='s'>one <tev id='cue' begin='1s'/></smilText>"
                  "<img id='marked' begin='v.marker(m)'/><img id='cued' begin='cue.tevEvent'/>"
                  "<img id='changed' begin='stateChange(x)'/><img id='hovered' begin='v.inBoundsEvent'/></par>"));
    time_node* video = timeline.node("v");
    EXPECT_TRUE(video->wants_inbounds_event());
    EXPECT_FALSE(video->wants_activate_event());

    timeline.start();
    // A marker of another name must not start "marked", whose interval would then begin at 0 and
    // not at 100.
    video->raise_marker_event({timeline.now(), "other"});
    timeline.play_until(100);
    video->raise_marker_event({timeline.now(), "m"});
    timeline.play_until(200);
    // The cue is a tev inside "s", so its event is raised on the smilText, as a marker that
    // carries the id of the tev.
    timeline.node("s")->raise_marker_event({timeline.now(), "cue"});
    timeline.play_until(300);
    timeline.root()->raise_state_change({timeline.now(), "x"});
    timeline.play_until(400);
    video->raise_inbounds_event(timeline.now());
    timeline.play_until(500);
    EXPECT_EQ(timeline.intervals(), "v 0-, s 0-, marked 100-, cued 200-, changed 300-, hovered 400-");
}

// Gives the remaining callbacks empty bodies so that a trace_player can be created and its own
// logging observed.
class complete_trace_player final : public trace_player {
public:
    using trace_player::trace_player;

    common::playable* create_playable(const lib::node* n) override {
        // The qualified name is needed: a plain call would find the start_playable declared below,
        // which takes three arguments and does nothing. The base call has to come first, as
        // get_playable then returns what it made.
        trace_player::start_playable(n, 0);
        return get_playable(n);
    }

    void document_loaded(lib::document*) override {}
    void document_started() override {}
    void document_stopped() override {}
    void node_started(const lib::node*) override {}
    void node_stopped(const lib::node*) override {}
    void node_focussed(const lib::node*) override {}
    void show_link(const lib::node*, const net::url&, src_playstate, dst_playstate, const char*) override {}
    animation_engine* get_animation_engine() override { return nullptr; }
    bool wait_for_eom() const override { return false; }
    void set_wait_for_eom(bool) override {}
    void start_playable(const lib::node*, double, const lib::transition_info*) override {}
    void seek_playable(const lib::node*, double) override {}
    void wantclicks_playable(const lib::node*, bool) override {}
    void start_transition(const lib::node*, const lib::transition_info*, bool) override {}
    void started_playback() override {}
    void done_playback() override {}
    void stalled(cookie_type, double) override {}
    void unstalled(cookie_type, double) override {}
    void pointed(cookie_type, double) override {}
    void transitioned(cookie_type, double) override {}
    void marker_seen(cookie_type, const char*, double) override {}
};

TEST(trace_player, logs_what_is_asked_of_each_playable) {
    const test::log_capture log;
    complete_trace_player player(with_body("<img id='a' dur='1s'/>").release());
    player.start();
    EXPECT_FALSE(player.is_done());
    player.pause();
    player.stop();
    EXPECT_TRUE(player.is_done());
    // The player is still alive here, so finding "dtr()" shows that stop() already destroyed the
    // playable.
    for (const std::string call : {"ctr()", "pause()", "stop()", "dtr()"})
        EXPECT_EQ(log.count("PLAYABLE: img[a]." + call), 1) << call;
    EXPECT_TRUE(log.contains("PLAYABLE: img[a].start(0.000)"));
}

}  // namespace
}  // namespace velmora::smil2
