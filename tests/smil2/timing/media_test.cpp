/*
 * Plays short SMIL bodies against a clock that the tests move by hand, and compares the intervals
 * or the calls made for the media with a line of text. Simple cases go through expect_intervals or
 * calls_of; a test that has to act midway holds a timeline, moves it with play_until and reads
 * take_calls, which empties the record. Expected times are in milliseconds, but the number after
 * "start" or "seek" is in seconds.
 */
#include "timing_fixture.h"
#include "velmora/common/preferences.h"
#include "velmora/common/state.h"

namespace velmora::smil2 {
namespace {

TEST(media, end_when_they_say_so_unless_an_attribute_does) {
    // An end later than promised extends the interval (1300 over 1000), while an earlier one does
    // not shorten it (900 still gives 1000). Attributes come before both: max cuts 5000 to 1500,
    // and a repeatCount of 2.5 turns 1000 into 2500.
    expect_intervals({
        {"<video id='a' lasts='1200'/><img id='b' lasts='0'/><img id='c' dur='1s' lasts='0'/>",
         "a 0-1200, b 1200-1200, c 1200-2200"},
        {"<par><video id='a' promises='1000' lasts='1300'/><img id='b' begin='a.end' dur='1s'/></par>",
         "a 0-1300, b 1300-2300"},
        {"<video id='a' promises='1000' lasts='900'/><video id='b' promises='1000' lasts='5000' max='1.5s'/>",
         "a 0-1000, b 1000-2500"},
        {"<video id='a' dur='media' promises='1000'/><video id='b' lasts='1000' repeatCount='2.5'/>",
         "a 0-1000, b 1000-3500"},
        {"<audio id='missing' lasts='1' repeatCount='indefinite'/>", "missing 0-1"},
    });
}

TEST(media, start_at_their_offset_and_again_with_each_repeat) {
    // Three rounds of a second from -1.5 s reach to 1.5 s. At 0 the second round is half over,
    // hence the start at 0.5; the third begins at 500.
    EXPECT_EQ(calls_of("<par><video id='a' begin='-1.5s' dur='1s' repeatCount='3'><area dur='1s'/></video></par>"),
              "0 start a 0.5, 500 start a 0, 1500 stop a");
}

TEST(media, last_their_duration_times_their_speed_and_are_sought_to_the_time_that_they_have_played) {
    test::timeline timeline(with_body("<par><audio id='music' begin='1s' dur='2s' speed='2'/>"
                                      "<seq><img dur='2s'/><img id='t' dur='1s'/></seq></par>"));
    // The seek lands at 2000, one second after music began. The position sent is the time played,
    // 1, not multiplied by the speed, though the speed does stretch the 2 s to four, from 1000 to
    // 5000.
    timeline.start("t");
    timeline.play_until(6000);
    EXPECT_EQ(timeline.take_calls(),
              "1000 start music 0, 2000 start t 0, 2000 seek music 1, 3000 stop t, 5000 stop music");
}

TEST(media, stay_as_long_as_their_fill_says) {
    // Frozen a gives way when b begins at 2000, but held b stays beside c until the seq ends at
    // 5000.
    EXPECT_EQ(calls_of("<seq dur='5s'><img id='a' dur='1s' fill='freeze'/><img id='b' begin='1s' dur='1s' fill='hold'/>"
                       "<img id='c' dur='1s'/></seq>"),
              "0 start a 0, 1000 pause a, 2000 stop a, 2000 start b 0, 3000 pause b, 3000 start c 0, 4000 stop c, "
              "5000 stop b");
    EXPECT_EQ(calls_of("<excl dur='4s'><img id='a' begin='0s' dur='1s' fill='freeze'/><img id='b' begin='2s'/></excl>"),
              "0 start a 0, 1000 pause a, 2000 stop a, 2000 start b 0, 4000 stop b");

    test::timeline timeline(with_body("<img id='a' dur='1s' fill='transition'/><img dur='1s'/>"));
    timeline.start();
    timeline.play_until(1400);
    // The stop waits for this report: a stays paused past 1000, when the next image begins, and
    // goes at 1400.
    timeline.node("a")->on_transitioned(timeline.now());
    EXPECT_EQ(timeline.take_calls(), "0 start a 0, 1000 pause a, 1400 stop a");
}

TEST(media, pause_and_resume_with_an_interrupted_ancestor) {
    // The par is interrupted after one of a's two seconds, so a has one left when it resumes at
    // 2000. The freeze of b yields to the returning par.
    EXPECT_EQ(calls_of("<excl><priorityClass peers='pause' pauseDisplay='hide'><par begin='0s'><video id='a' dur='2s'/>"
                       "</par><img id='b' begin='1s' dur='1s' fill='freeze'/></priorityClass></excl>"),
              "0 start a 0, 1000 pause a hide, 1000 start b 0, 2000 pause b, 2000 stop b, 2000 resume a, 3000 stop a");
}

TEST(media, get_their_transitions_once_in_each_interval) {
    // The out-transition is placed by counting back from the end: 400 ms before 1000, and again
    // before 3000.
    EXPECT_EQ(calls_of("<par><img id='a' begin='0s;2s' dur='1s' transIn='fade' transOut='fade'/></par>"),
              "0 start a 0 transIn, 600 transOut a, 1000 stop a, 2000 start a 0 transIn, 2600 transOut a, 3000 stop a");
    // An interval of 100 ms has no room for those 400, so the transition moves up to the begin,
    // not before it.
    EXPECT_EQ(calls_of("<img id='a' begin='1s' dur='0.1s' transOut='fade'/>"),
              "1000 start a 0, 1000 transOut a, 1100 stop a");
    EXPECT_EQ(calls_of("<img id='a' dur='1s' fill='hold' transOut='fade'/>"), "0 start a 0, 1000 pause a");
}

TEST(node_clock, freezes_at_the_time_that_the_node_has_played) {
    test::timeline timeline(with_body("<par dur='9s' fillDefault='freeze'><img id='early' begin='-1s' dur='3s'/>"
                                      "<par begin='1s' dur='1s'><img id='cut' begin='0.25s' dur='5s'/></par></par>"));
    timeline.start();
    timeline.play_until(5000);
    // Counted from its begin at -1 s, early has played 3000 when it ends at 2000. The parent of
    // cut ends at 2000 as well, 750 after cut began at 1250.
    EXPECT_EQ(timeline.node("early")->get_timer()->elapsed(), 3000U);
    EXPECT_EQ(timeline.node("cut")->get_timer()->elapsed(), 750U);
}

TEST(links, are_followed_as_their_attributes_say) {
    // With show='new' the source plays on whatever its sourcePlaystate says, and nohref leaves a
    // click without effect. A "-" stands for a link without a target.
    const std::pair<std::string, std::string> cases[] = {
        {"href='#x'", "0 link l x stop play -"},
        {"href='#x' sourcePlaystate='pause' destinationPlaystate='pause' target='t'", "0 link l x pause pause t"},
        {"href='#x' sourcePlaystate='pause' show='new' external='true'", "0 link l x play external -"},
        {"href='#x' nohref='nohref'", ""},
    };
    for (const auto& [attributes, call] : cases) {
        test::timeline timeline(with_body("<a id='l' " + attributes + "><img dur='1s'/></a>"));
        timeline.start();
        // Drops the calls of the start, so that the comparison below sees the link alone.
        timeline.take_calls();
        EXPECT_TRUE(timeline.node("l")->wants_activate_event());
        timeline.click("l");
        EXPECT_EQ(timeline.take_calls(), call);
    }
    EXPECT_EQ(calls_of("<a id='l' href='#x' actuate='onLoad' begin='1s' dur='1s'/>"),
              "1000 start l 0, 1000 link l x stop play -, 2000 stop l");
}

/// Writes down the commands, and takes "true" for the only true expression.
class recording_state final : public common::state_component {
public:
    void register_state_test_methods(common::state_test_methods*) override {}
    void declare_state(const lib::node*) override {}
    bool bool_expression(const char* expr) override { return std::string(expr) == "true"; }
    void set_value(const char* var, const char* expr) override { commands += std::string(var) + "=" + expr + ";"; }
    void new_value(const char* ref, const char*, const char* name, const char* expr) override {
        // A newvalue may come without a ref, which is null here and gives "new /n=2".
        commands += std::string("new ") + (ref ? ref : "") + "/" + name + "=" + expr + ";";
    }
    void del_value(const char* ref) override { commands += std::string("del ") + ref + ";"; }
    void send(const lib::node* submission) override { commands += submission->get_local_name() + ";"; }
    std::string string_expression(const char*) override { return ""; }
    void want_state_change(const char*, common::state_change_callback*) override {}

    std::string commands;
};

TEST(state, runs_commands_and_skips_elements_whose_expr_is_false) {
    // Declared before the timeline, and so destroyed after it: the document works with a pointer
    // to this object while it plays.
    recording_state state;
    auto document = test::parse_document(test::smil_text(
        "<setvalue ref='x' value='1'/><setvalue ref='incomplete'/><img id='a' dur='1s' expr='true'/>"
        "<img id='no' dur='1s' expr='false'/><newvalue name='n' value='2'/><delvalue ref='x'/>"
        "<send submission='post'/><send submission='a'/><excl><priorityClass peers='pause'>"
        "<img id='b' begin='0s' dur='2s'/><img id='nor' begin='1s' expr='false'/></priorityClass></excl>",
        "<submission id='post'/>"));
    document->set_state(&state);
    test::timeline timeline(std::move(document));
    timeline.start();
    timeline.play_until(10'000);
    EXPECT_EQ(state.commands, "x=1;new /n=2;del x;submission;");
    // The excl begins at 1000. Were nor not skipped at 2000, it would interrupt b, which instead
    // plays its two seconds through.
    EXPECT_EQ(timeline.intervals(), "a 0-1000, b 1000-3000");
}

TEST(dynamic_content_control, tests_an_element_when_it_begins) {
    bool& dynamic = common::preferences::get_preferences()->m_dynamic_content_control;
    dynamic = true;
    test::timeline timeline(with_body("<img id='no' systemLanguage='tlh' dur='1s'/><img id='a' dur='1s'/>"));
    timeline.start();
    timeline.play_until(10'000);
    // The preference is shared by the whole process, so it is set back before anything else runs.
    dynamic = false;
    // The element is in the tree although its test fails; it is passed over when its turn comes
    // and takes no time, so a starts at 0.
    EXPECT_NE(timeline.node("no"), nullptr);
    EXPECT_EQ(timeline.take_calls(), "0 start a 0, 1000 stop a");
}

}  // namespace
}  // namespace velmora::smil2
