/*
 * Feeds smilText documents to the engine and checks the runs, markers and log messages that come
 * out. A reader client collects runs on every notification, and most tests advance a manual clock
 * between looks at its text. One test uses a real timer and a processor of its own instead, to
 * stop and destroy engines while passes are running. The formatting tests look at single runs, to
 * see which region, style or element supplied each property.
 */
#include "velmora/smil2/smiltext_engine.h"

#include "smiltext_document.h"
#include "support/eventually.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace velmora::smil2 {
namespace {

using testing::ElementsAre;

/// A client that reads the runs as a renderer does.
struct reader : test::smiltext_document, smiltext_notification {
    // The base class is built first, so the element and the event processor exist when the engine
    // is given them. The start is left to each test, which can set the clock or choose an offset
    // before it.
    reader(const std::string& attributes, const std::string& content, bool word_mode = false,
           const std::string& head = "")
        : smiltext_document(attributes, content, head), engine(element(), &evp, this, word_mode) {}

    // Everything from newbegin() to done() happens under the engine's lock, so the list can't
    // change while it is copied. A clear must be honoured before the new runs are added, since
    // those belong after it. Without done() the same runs would count as new on the next pass and
    // be added twice.
    void smiltext_changed() override {
        const std::lock_guard lock(engine);
        if (engine.is_cleared()) runs.clear();
        runs.insert(runs.end(), engine.newbegin(), engine.end());
        engine.done();
        finished = engine.is_finished();
        ++passes;
    }

    void marker_seen(const char* name) override { markers.emplace_back(name); }

    /// Texts in brackets; "/" for a line break, "P" for a paragraph break and "_" for a space.
    std::string shown() const {
        std::string text;
        for (const smiltext_run& run : runs) {
            // Text is bracketed so that empty runs and runs split in two can be told apart. The
            // other commands index the string by their distance from line_break, which needs the
            // line break, paragraph break and space to follow one another in the enum.
            if (run.m_command == smiltext_command::text)
                text += "[" + run.m_data + "]";
            else
                text += "/P_"[static_cast<int>(run.m_command) - static_cast<int>(smiltext_command::line_break)];
        }
        return text;
    }

    // The time is relative to the previous call: 1999 and then 1 reaches 2000 ms.
    std::string shown_after(int ms) {
        evp.advance(ms);
        return shown();
    }

    smiltext_run run_of(const std::string& text) const {
        const auto found = std::ranges::find(runs, text, &smiltext_run::m_data);
        EXPECT_NE(found, runs.end()) << text;
        // A missing text has already failed the test above; the default run merely spares the
        // caller from reading past the end.
        return found == runs.end() ? smiltext_run() : *found;
    }

    std::vector<smiltext_run> runs;
    std::vector<std::string> markers;
    bool finished = false;
    int passes = 0;
    // Last member, so it is destroyed first, while the lists its callbacks write to still exist.
    smiltext_engine engine;
};

TEST(smiltext_engine, turns_content_into_runs) {
    // Outside word mode, neighbouring white space shrinks to one space, and space at either edge
    // of a text becomes a run of its own. Blocks put a paragraph break on both sides, but crawling
    // text, which has a single line, drops the line break and the opening one. With preserved
    // space a newline stays inside the text, whereas word mode turns it into a line break: "a\n\n
    // b" gives two of them.
    const struct {
        const char* attributes;
        const char* content;
        bool word_mode;
        const char* runs;
    } cases[] = {
        {"", "", false, "[]"},
        {"", "  Hello  world \n", false, "_[Hello world]_"},
        {"", "<p>a</p>\n   <div>b<br/>c</div>", false, "P[a]P_P[b]/[c]P"},
        {"", "<span>a</span>\n  <span>b</span>", false, "[a]_[b]"},
        {"textMode='crawl'", "<p>a<br/>b</p>", false, "[a][b]P"},
        {"xml:space='preserve'", " a\n b ", false, "[ a\n b ]"},
        {"", "a<odd>b</odd>", false, "[a][b]"},
        {"", " a b ", true, "_[a]__[b]_"},
        {"", "<span> a b </span>", true, "_[a]__[b]"},
        {"", "<span/>", true, "[]"},
        {"", "<span>a</span> <span>b</span>", true, "[a]_[b]"},
        {"", "<span>a </span><span>b</span>", true, "[a]_[b]"},
        {"", "a<tev next='0s'/> <span>b</span><span> </span>c", true, "[a]_[b]_[c]"},
        {"", "<span>a</span><span>b</span>", true, "[a][b]"},
        {"xml:space='preserve'", "a\n\n  b", true, "[a]_//[  b]"},
        {"xml:space='preserve'", "a \nb ", true, "[a]_[ ]/[b]_[ ]"},
    };
    for (const auto& c : cases) {
        reader text(c.attributes, c.content, c.word_mode);
        // No case has a cue that lies ahead, so the whole text must arrive during start(), without
        // moving the clock.
        text.engine.start(0);
        EXPECT_EQ(text.shown(), c.runs) << c.content;
        EXPECT_TRUE(text.finished);
    }
}

TEST(smiltext_engine, waits_for_each_cue_and_reports_it_when_due) {
    reader text("", "<span id='s'>a</span><tev id='one' begin='2s'/>b<tev id='two' next='1s'/>c");
    // A clock that doesn't stand at zero shows that cues count from start(): the first is due at
    // 2700 on the clock. The second has next='1s' and so comes one second after the first, at 3 s
    // of the text's own time.
    text.clock.set(700);
    text.engine.start(0);
    EXPECT_EQ(text.shown_after(1999), "[a]");
    EXPECT_THAT(text.markers, ElementsAre("s"));
    EXPECT_EQ(text.shown_after(1), "[a][b]");
    EXPECT_EQ(text.shown_after(999), "[a][b]");
    EXPECT_FALSE(text.finished);
    EXPECT_EQ(text.shown_after(1), "[a][b][c]");
    EXPECT_THAT(text.markers, ElementsAre("s", "one", "two"));
    EXPECT_TRUE(text.finished);
    // Once the text is finished, no event may remain queued.
    EXPECT_TRUE(text.evp.idle());
}

TEST(smiltext_engine, starts_part_way) {
    reader text("textMode='replace'", "a<tev begin='1s'/>b<tev begin='2s'/>c");
    // At 1.5 s the cue of b has passed, and replace mode has removed a in its favour. The cue of c
    // at 2 s is then 500 ms away, not 2000.
    text.engine.start(1.5);
    EXPECT_EQ(text.shown_after(499), "[b]");
    EXPECT_EQ(text.shown_after(1), "[c]");
}

TEST(smiltext_engine, walks_the_text_again_from_its_start_when_started_again) {
    reader text("", "<span id='s'>a</span><tev begin='1s'/>b");
    text.engine.start(0);
    EXPECT_EQ(text.shown_after(1000), "[a][b]");
    EXPECT_TRUE(text.finished);
    text.engine.start(0);
    EXPECT_EQ(text.shown(), "[a]");
    EXPECT_FALSE(text.finished);
    EXPECT_EQ(text.shown_after(500), "[a]");
    // The previous walk still has b queued, due in 500 ms. That event must not reach the new walk,
    // which shows b only after its own full second.
    text.engine.start(0);
    EXPECT_EQ(text.shown_after(999), "[a]");
    EXPECT_EQ(text.shown_after(1), "[a][b]");
    // One marker for each of the three starts, including the one that cut a walk short.
    EXPECT_THAT(text.markers, ElementsAre("s", "s", "s"));
    EXPECT_TRUE(text.evp.idle());

    // What shows from the end of the last walk goes at once, though the new one has nothing to show yet.
    reader late("", "<tev begin='1s'/>b");
    late.engine.start(0);
    EXPECT_EQ(late.shown_after(1000), "[b]");
    late.engine.start(0);
    // With no text due yet, an empty run carries the news of the clear to the client. It stays in
    // front of b later, whereas the very first walk had nothing to clear and showed b alone.
    EXPECT_EQ(late.shown(), "[]");
    EXPECT_EQ(late.shown_after(1000), "[][b]");
}

TEST(smiltext_engine, shows_a_clear_at_once) {
    // The clear at 1 s arrives as an empty run because nothing follows it yet. At 2 s b is added
    // behind that run, as the clear was already dealt with by done(). The clear at 3 s empties the
    // list again.
    reader text("", "a<clear begin='1s'/><tev begin='2s'/>b<clear begin='3s'/>");
    text.engine.start(0);
    EXPECT_EQ(text.shown_after(1000), "[]");
    EXPECT_EQ(text.shown_after(1000), "[][b]");
    EXPECT_EQ(text.shown_after(1000), "[]");
}

TEST(smiltext_engine, does_not_wait_for_a_faulty_cue) {
    // Whatever can't be turned into a time, including an event or indefinite, counts as due at
    // once: b appears during start() and the text isn't stuck behind it.
    const std::pair<const char*, const char*> cases[] = {
        {"begin='-1s'", ""},
        {"begin='?'", ""},
        {"begin='x.activateEvent'", "smilText: <tev>: events not yet implemented"},
        {"begin='indefinite'", "Error in smilText timing"},
        {"next='x.end'", "smilText: <tev>: next=\""},
        {"", "smiltext: tev without begin or next attribute ignored"},
    };
    for (const auto& [attributes, message] : cases) {
        reader text("", std::string("a<tev ") + attributes + "/>b");
        text.engine.start(0);
        EXPECT_EQ(text.shown(), "[a][b]") << attributes;
        EXPECT_THAT(text.log.text(), testing::HasSubstr(message));
    }
}

TEST(smiltext_engine, keeps_calling_for_moving_text_without_growing) {
    reader text("textMode='scroll' textRate='auto'", "a<tev begin='9s'/>b");
    text.engine.start(0);
    // Here b doesn't wait for its cue at 9 s. Both runs arrive early and later passes bring no new
    // ones, so the list stays the same however often the client is called.
    EXPECT_EQ(text.shown_after(400), "[a][b]");
    // One pass at the start and one every 40 ms: 1 + 400 / 40 = 11.
    EXPECT_EQ(text.passes, 11);

    // Zero leaves the rate automatic, 10 settles it, and 50 comes too late to change it.
    for (const unsigned int rate : {0, 10, 50}) text.engine.set_rate(rate);
    EXPECT_FALSE(text.engine.is_auto_rate());
    EXPECT_EQ(text.engine.get_params().m_rate, 10);
    EXPECT_EQ(text.shown_after(40 + 1000), "[a][b]");
    // The pass already queued comes after 40 ms, then a rate of 10 gives one every 100 ms: 11 + 1
    // + 10 = 22.
    EXPECT_EQ(text.passes, 22);
}

TEST(smiltext_engine, is_silent_after_stop_and_outlives_its_cancelled_events) {
    reader stopped("textMode='crawl' textRate='20'", "a");
    stopped.engine.start(0);
    stopped.engine.stop();
    stopped.evp.advance(1000);
    EXPECT_EQ(stopped.passes, 1);

    reader cancelled("", "a<tev begin='1s'/>b");
    cancelled.engine.start(0);
    // The processor drops the queued cue without the engine's knowledge, so stop() and the
    // destructor have to cope with an event that is no longer there.
    cancelled.evp.cancel_all_events();
    cancelled.engine.stop();
}

TEST(smiltext_engine, can_be_stopped_and_destroyed_while_another_thread_runs_its_passes) {
    struct counter : smiltext_notification {
        void smiltext_changed() override { ++passes; }
        void marker_seen(const char*) override {}
        // Atomic because the processor's thread counts while the test's thread reads.
        std::atomic<int> passes = 0;
    };
    test::smiltext_document text("textMode='scroll'", "a b", "");
    const std::unique_ptr<lib::timer> real_time(lib::realtime_timer_factory());
    lib::timer_control_impl fast(real_time.get(), 1000);
    const std::unique_ptr<lib::event_processor> evp(lib::event_processor_factory(&fast));
    for (int round = 0; round < 10; ++round) {
        counter client;
        // Declared after its client and destroyed before it in each round, so no pass can reach a
        // client that is gone. The processor and its timers outlive all rounds.
        smiltext_engine engine(text.element(), evp.get(), &client, true);
        engine.start(0);
        // The first pass belongs to start(), so a second one proves that the processor is running
        // them.
        ASSERT_TRUE(test::eventually([&] { return client.passes > 1; }));
        engine.set_rate(30);
        // Odd rounds stop first; even rounds leave it to the destructor to end the passes.
        if (round % 2) engine.stop();
    }
}

TEST(smiltext_formatting, passes_from_region_and_style_through_the_enclosing_elements) {
    // The smilText overrides its region, so red beats lime and end beats center, while mode,
    // alignment and fonts come through from the region. The styles s and t refer to each other,
    // and looking them up must still come to an end.
    reader text("region='r' textColor='red' textPlace='end'",
                "a<div textBackgroundColor='blue' textDirection='rtl' textFontSize='larger'>"
                "<span textBackgroundColor='transparent' textColor='inherit' textWritingMode='rl'>b</span>"
                "<span textStyle='s' textFontWeight='normal'>c</span></div>d",
                false,
                "<layout><region id='r' textFontFamily='serif, monospace' textColor='lime' textMode='jump' "
                "textPlace='center' textAlign='right'/></layout>"
                "<textStyling><textStyle id='s' textStyle='t' textFontWeight='bold' textWritingMode='rl'/>"
                "<textStyle id='t' textStyle='s' textFontFamily='cursive' textDirection='rtlo'/></textStyling>");
    text.engine.start(0);
    EXPECT_EQ(text.engine.get_params().m_mode, smiltext_mode::jump);
    EXPECT_EQ(text.engine.get_params().m_place, smiltext_place::end);

    const smiltext_run b = text.run_of("b");
    // Names are split at the comma alone, which keeps the space before monospace, and a generic
    // family is added as the last resort.
    EXPECT_THAT(b.m_font_families, ElementsAre("serif", " monospace", "sansSerif"));
    EXPECT_EQ(b.m_color, lib::to_color("red"));
    // A transparent background on the span lets the blue of the enclosing div stand.
    EXPECT_EQ(b.m_bg_color, lib::to_color("blue"));
    EXPECT_FALSE(b.m_bg_transparent);
    EXPECT_EQ(b.m_font_size, 14U);
    EXPECT_EQ(b.m_align, smiltext_align::right);
    EXPECT_EQ(b.m_direction, smiltext_direction::ltr);
    EXPECT_EQ(b.m_writing_mode, smiltext_writing_mode::lr_tb);
    EXPECT_TRUE(text.log.contains("<span>: textWritingMode only allowed on smilText, div, p"));

    const smiltext_run c = text.run_of("c");
    // The font family and direction come from t by way of s. The weight on the span itself wins
    // over the bold in s, and the writing mode, refused as an attribute of a span, is accepted
    // from a style.
    EXPECT_THAT(c.m_font_families, ElementsAre("cursive", "sansSerif"));
    EXPECT_EQ(c.m_font_weight, smiltext_font_weight::normal);
    EXPECT_EQ(c.m_direction, smiltext_direction::rtlo);
    EXPECT_EQ(c.m_writing_mode, smiltext_writing_mode::rl_tb);

    // The text d follows the closed div, so the blue must not leak into it.
    EXPECT_TRUE(text.run_of("d").m_bg_transparent);
}

TEST(smiltext_formatting, reads_font_sizes) {
    // The enclosing size is 2, which is what inherit and every refused value give. A fraction is
    // cut off, so 12.9 becomes 12, but an unknown unit spoils the whole value: 12pt is not read as
    // 12.
    const struct {
        const char* value;
        unsigned int size;
        bool faulty;
    } cases[] = {{"xx-large", 20, false}, {"12px", 12, false}, {"12.9", 12, false}, {"inherit", 2, false},
                 {"smaller", 1, false},   {"0", 2, true},      {"12pt", 2, true},   {"-5", 2, true}};
    for (const auto& c : cases) {
        reader text("textFontSize='2'", std::string("<span textFontSize='") + c.value + "'>a</span>");
        text.engine.start(0);
        EXPECT_EQ(text.run_of("a").m_font_size, c.size) << c.value;
        EXPECT_EQ(text.log.contains("incorrect size"), c.faulty) << c.value;
    }
}

TEST(smiltext_formatting, names_a_faulty_value_and_applies_the_rest) {
    // Values are case-sensitive, so "Scroll" is unknown and the mode stays append. The italic
    // style behind two faulty attributes must still take effect.
    reader text("textMode='Scroll' textStyle='none' textFontStyle='italic' xml:space='x'", "a");
    text.engine.start(0);
    EXPECT_EQ(text.engine.get_params().m_mode, smiltext_mode::append);
    EXPECT_EQ(text.run_of("a").m_font_style, smiltext_font_style::italic);
    EXPECT_TRUE(text.log.contains(R"(<smilText id="text">: textMode="Scroll": unknown mode)"));
    EXPECT_TRUE(text.log.contains(R"(textStyle="none": ID not found)"));
    EXPECT_TRUE(text.log.contains(R"(xml:space="x": must be default or preserve)"));
}

}  // namespace
}  // namespace velmora::smil2
