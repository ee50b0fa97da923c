/*
 * Drives the renderer base classes and the null GUI by a manual clock and compares the reports
 * that reach the stage. `picture` notes the data it would draw, and `trickle` feeds it in pieces
 * through the host's data source factory. Time moves only when a test advances it, so delivery and
 * end can be checked to the millisecond. Taking the reports also empties them, so an expectation
 * covers what happened since the one before.
 */
#include "velmora/common/renderer_playable.h"

#include "common/stage.h"
#include "support/files.h"
#include "velmora/gui/none_playable.h"
#include "velmora/net/datasource_factory.h"

#include <deque>

namespace velmora::common {
namespace {

class picture : public renderer_playable_dsall {
public:
    using renderer_playable_dsall::renderer_playable_dsall;

    void redraw(const lib::rect&, gui_window*) override {
        // There may be no data yet, and then nothing is noted. The copy is made by size, as the
        // data is not taken to end in a zero.
        if (m_data) drawn.emplace_back(m_data.load(), m_data_size);
    }
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

    // Parses the attributes anew and returns microseconds; an end of -1 means that no end is set.
    std::pair<net::timestamp_t, net::timestamp_t> clip() {
        _init_clip_begin_end();
        return {m_clip_begin, m_clip_end};
    }

    std::vector<std::string> drawn;
};

/// Delivers a piece every 10 ms.
class trickle : public net::datasource, public lib::ref_counted_obj {
public:
    // One call brings one callback, so the reader has to start again for every piece.
    void start(lib::event_processor* evp, lib::event* callback) override { evp->add_event(callback, 10); }
    void stop() override {}
    bool end_of_file() override { return m_pieces.empty(); }
    // Valid only while a piece is left, as `front` of an empty deque is undefined; the same goes
    // for the size and for `readdone`.
    char* get_read_ptr() override { return m_pieces.front().data(); }
    int size() const override { return static_cast<int>(m_pieces.front().size()); }
    // Drops the whole piece, whatever count the reader reports.
    void readdone(int) override { m_pieces.pop_front(); }

private:
    // The empty second piece must not be taken for the end of the data. Four pieces at 10 ms each
    // are complete at 40 ms.
    std::deque<std::string> m_pieces{"one ", "", "two ", "three"};
};

struct trickle_factory : net::raw_datasource_factory {
    net::datasource* new_raw_datasource(const net::url& u) override {
        // Null declines any protocol but http, the one that the tests use for slow data.
        return u.get_protocol() == "http" ? new trickle : nullptr;
    }
};

class renderer_bases : public stage {
protected:
    renderer_bases() { host.get_datasource_factory()->add_raw_factory(new trickle_factory); }

    lib::ref_ptr<picture> image(const std::string& attributes) {
        return make<picture>("<img " + attributes + "/>", &host);
    }
};

TEST_F(renderer_bases, collect_a_resource_and_draw_it_once) {
    const auto p = image("src='http://localhost/a'");
    p->start(0);
    // A second start must neither report again nor fetch the data twice.
    p->start(0);
    evp.advance(39);
    EXPECT_EQ(reports.take(), "started");
    EXPECT_TRUE(p->drawn.empty());
    // The fourth piece arrives at 40 ms: only now is the picture drawn, with all pieces joined,
    // and reported as stopped.
    evp.advance(1);
    EXPECT_EQ(reports.take(), "stopped");
    EXPECT_EQ(p->drawn, std::vector<std::string>{"one two three"});
    p->stop();
    // After the stop the surface no longer asks this picture to draw, so the count stays at 1.
    host.redraw();
    EXPECT_EQ(p->drawn.size(), 1U);
}

TEST_F(renderer_bases, end_at_once_on_empty_or_missing_media) {
    const test::temp_folder folder;
    for (const std::string src : {folder.write("empty.png", ""), folder.path() / "missing.png"}) {
        const auto p = image("src='" + src + "'");
        p->start(0);
        // No time has to pass: media that is empty or missing ends in the same instant, so a
        // document would not wait for it.
        evp.advance(0);
        EXPECT_EQ(reports.take(), "started, stopped") << src;
        // An explicit stop reports once more, even though the playable has already ended.
        p->stop();
        EXPECT_EQ(reports.take(), "stopped") << src;
    }
}

TEST_F(renderer_bases, survive_being_released_while_data_is_on_its_way) {
    auto p = image("src='http://localhost/a'");
    p->start(0);
    p->stop();
    // Gives up the test's reference while a callback is still queued for 10 ms; the advance below
    // delivers it.
    p.reset();
    evp.advance(100);
    EXPECT_EQ(reports.take(), "started, stopped");
}

TEST_F(renderer_bases, let_events_through_only_when_transparent) {
    const auto below = image("");
    const auto above = image("sensitivity='transparent'");
    // False tells the caller to pass the event on to what lies below.
    EXPECT_FALSE(above->user_event({1, 1}, user_event_click));
    below->start(0);
    above->start(0);
    reports.take();
    host.click({1, 1});
    host.move_pointer({1, 1});
    // One report of each kind, not two: the upper picture lets the events through and the lower
    // one takes them.
    EXPECT_EQ(reports.take(), "clicked, pointed");
    above->stop();
    below->stop();
}

TEST_F(renderer_bases, follow_a_sensitivity_that_changes) {
    const lib::node* const node = element("<img sensitivity='transparent'/>");
    const auto renderer = lib::make_ref<picture>(this, 7, node, &evp, &host);
    // Removed after the renderer was built, so the answer below is right only if the sensitivity
    // in force is that of the node now.
    const_cast<lib::node*>(node)->del_attribute("sensitivity");
    EXPECT_TRUE(renderer->user_event({1, 1}, user_event_click));
}

TEST_F(renderer_bases, read_clip_times) {
    using times = std::pair<net::timestamp_t, net::timestamp_t>;
    EXPECT_EQ(image("")->clip(), times(0, -1));
    // `clipBegin` wins over `clip-begin`, and the hyphenated name counts where the other is
    // absent. The "npt=" prefix is accepted, and 3600 s become 3,600,000,000 microseconds.
    EXPECT_EQ(image("clipBegin='1.5s' clip-begin='9s' clip-end='npt=3600s'")->clip(), times(1'500'000, 3'600'000'000));
    EXPECT_FALSE(log.contains("Cannot parse"));
    // A negative or unreadable time falls back to the default and is logged.
    EXPECT_EQ(image("clipBegin='-2s' clipEnd='soon'")->clip(), times(0, -1));
    EXPECT_TRUE(log.contains("Cannot parse clipBegin") && log.contains("Cannot parse clipEnd"));
}

using null_gui = stage;

TEST_F(null_gui, has_hotspots_that_report_events_and_pass_them_on) {
    const auto link = make<gui::none::none_area_renderer>("<a/>");
    const auto part = make<gui::none::none_area_renderer>("<area shape='rect' coords='10,20,110,70'/>");
    link->start(0);
    part->start(0);
    // Hotspots end as soon as they start, but they go on taking events until they are stopped.
    EXPECT_EQ(reports.take(), "started, stopped, started, stopped");
    // Inside both hotspots, so each reports it. The area covers x from 10 up to but not including
    // 110, so the click at 110 below reaches the link alone.
    host.click({109, 69});
    EXPECT_EQ(reports.take(), "clicked, clicked");
    host.click({110, 30});
    host.move_pointer({5, 5});
    EXPECT_EQ(reports.take(), "clicked, pointed");
    part->stop();
    link->stop();
}

TEST_F(null_gui, times_smiltext_by_its_engine) {
    const std::string text = "<smilText>one<tev begin='2s'/>two<tev id='last' begin='4s'/>three</smilText>";
    gui::none::none_playable_factory factory;
    const auto from_start = lib::adopt(factory.new_playable(this, 7, element(text), &evp));
    // Starts 3 s into a text whose last event is at 4 s. Begun at 500 ms on the clock, it
    // therefore ends at 1500 ms.
    const auto from_3s = lib::adopt(factory.new_playable(this, 8, element(text), &evp));
    from_start->start(0);
    EXPECT_EQ(reports.take(), "started");
    evp.advance(500);
    from_3s->start(3);
    EXPECT_EQ(reports.take(), "started");
    evp.advance(1000);
    EXPECT_EQ(reports.take(), "marker last, stopped");
    // Brings the clock to 3999 ms, one short of the last event of the text that began at 0.
    evp.advance(2499);
    EXPECT_EQ(reports.take(), "");
    evp.advance(1);
    EXPECT_EQ(reports.take(), "marker last, stopped");
    from_start->stop();
    EXPECT_EQ(reports.take(), "stopped");
    EXPECT_FALSE(log.contains("No renderer found"));
}

/// Takes the elements with one tag, and marks its playables with a cookie of its own.
struct marking_factory : gui::none::none_playable_factory {
    marking_factory(std::string name, int number) : tag(std::move(name)), mark(number) {}

    playable* new_playable(playable_notification* context, playable::cookie_type, const lib::node* node,
                           lib::event_processor* evp) override {
        // Null for another tag lets the registry ask its next factory; the number replaces the
        // cookie to show who answered.
        return node->get_local_name() == tag ? none_playable_factory::new_playable(context, mark, node, evp) : nullptr;
    }

    std::string tag;
    int mark;
};

TEST_F(null_gui, is_the_last_resort_of_the_playable_registry) {
    global_playable_factory& registry = *host.get_playable_factory();
    registry.add_factory(new marking_factory("text", 1));
    registry.add_factory(new marking_factory("img", 2));
    registry.add_factory(new marking_factory("img", 3));
    const auto made = [&](const char* body) { return lib::adopt(registry.new_playable(this, 0, element(body), &evp)); };
    // The "text" factory declines, and of the two for "img" the one added first wins.
    EXPECT_EQ(made("<img/>")->get_cookie(), 2);
    EXPECT_NE(made("<area/>")->get_renderer(), nullptr);
    EXPECT_EQ(registry.new_aux_audio_playable(this, 0, element("<video/>"), &evp, nullptr), nullptr);

    // The null GUI cannot play audio, so it reports the end without a start and logs the element.
    made("<audio src='http://localhost/a.mp3'/>")->start(0);
    EXPECT_EQ(reports.take(), "stopped");
    EXPECT_TRUE(log.contains("No renderer found for <audio src=\"http://localhost"));
}

}  // namespace
}  // namespace velmora::common
