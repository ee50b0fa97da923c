/*
 * Checks what a surface draws, in what order and clipped to what, and which renderers get a click.
 * The tests build a layout from markup in a layout_rig, put renderers on its surfaces and read
 * rig.drawn, where a background adds "(id)", a highlight "[id]" and a noting_renderer its bare id.
 * One string thus shows a whole stacking order, from the bottom up for a picture and from the top
 * down for a click. Requests for redraws pile up in the window's own list. A renderer has to leave
 * through renderer_done() before it dies, and the last tests check that this holds while another
 * thread draws.
 */
#include "velmora/common/surface.h"

#include "common/redraw_batch.h"
#include "support/eventually.h"
#include "support/layout_rig.h"
#include "support/log_capture.h"
#include "velmora/common/animation_destination.h"
#include "velmora/common/surface_template.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>

namespace velmora::common {
namespace {

using testing::ElementsAre;

/// Shows on an element's surface for as long as it lives, and notes its calls beside those of the backgrounds.
class noting_renderer : public gui_events {
public:
    noting_renderer(test::layout_rig& rig, const std::string& id, bool takes_events = true)
        : m_notes(rig.drawn), m_surface(rig.surface(id)), m_id(id), m_takes_events(takes_events) {
        // With a synchronous window, show() may draw at once, so the members that note() and
        // user_event() read have to be set by now.
        m_surface.show(this);
    }
    // Withdraws while the members still exist, since a redraw on another thread may use them until
    // renderer_done() returns.
    ~noting_renderer() override { m_surface.renderer_done(this); }

    void redraw(const lib::rect& dirty, gui_window*) override { note(dirty); }
    void transition_freeze_end(lib::rect area) override { note(area); }
    bool user_event(const lib::point& where, int) override {
        // An event is noted as an empty rectangle at its point, which a test reads back as
        // last_area.left_top().
        note({where, {}});
        return m_takes_events;
    }

    // From the latest call, in the coordinates of the renderer's own surface: a click at (40, 45)
    // on a surface at (20, 20) leaves (20, 25).
    lib::rect last_area;

private:
    void note(const lib::rect& area) {
        m_notes += m_id;
        last_area = area;
    }

    std::string& m_notes;
    surface& m_surface;
    const std::string m_id;
    const bool m_takes_events;
};

// Runs a test's own code on a call from a surface. It neither shows nor withdraws itself, so the
// test has to pair show() with renderer_done(). It declines events, which lets them go on to
// renderers below.
struct calling_renderer : gui_events {
    explicit calling_renderer(std::function<void()> f) : call(std::move(f)) {}

    void redraw(const lib::rect&, gui_window*) override { call(); }
    void transition_freeze_end(lib::rect) override { call(); }
    bool user_event(const lib::point&, int) override {
        call();
        return false;
    }

    std::function<void()> call;
};

std::string picture(test::layout_rig& rig) {
    rig.drawn.clear();
    rig.window().redraw_all();
    return rig.drawn;
}

// Returns the ids that one event reached, whether or not they took it. The handler's own answer is
// lost here; a test that needs it calls user_event() itself.
std::string receivers(test::layout_rig& rig, lib::point where, int what = user_event_click) {
    rig.drawn.clear();
    rig.window().handler().user_event(where, what);
    return rig.drawn;
}

// Three boxes of 50 by 50 overlap in steps of 10: A at (10, 10), B at (20, 20), C at (30, 30). N
// starts at half of A's width, so at (10 + 25, 10 + 5) = (35, 15), and being 100 wide it sticks
// out of A, which ends at 60. C and N have no colour and add nothing to a picture themselves.
const std::string stacked_regions = R"(
    <root-layout id="root" width="200" height="100" backgroundColor="black"/>
    <region id="A" z-index="2" left="10" top="10" width="50" height="50" backgroundColor="red">
        <region id="N" left="50%" top="5" width="100" z-index="-1"/>
    </region>
    <region id="B" left="20" top="20" width="50" height="50" backgroundColor="blue"/>
    <region id="C" left="30" top="30" width="50" height="50"/>)";
const std::string items = R"(
    <img id="a" region="A"/> <img id="n" region="N"/> <img id="c" region="C"/>
    <img id="x" region="B" backgroundColor="white"/> <img id="y" region="B"/> <img id="z" region="B" z-index="-1"/>)";

TEST(surface, draws_by_z_index_and_then_by_arrival) {
    test::layout_rig rig(stacked_regions, items);
    EXPECT_EQ(picture(rig), "(root)(B)(A)");
    {
        const noting_renderer n(rig, "n"), a(rig, "a"), c(rig, "c"), y(rig, "y"), x(rig, "x"), z(rig, "z");
        const noting_renderer in_region(rig, "B");
        rig.surface("x").highlight(true);
        // Inside B its own renderer comes first, then z with its z-index of -1, then y and x as
        // they were shown. N's z-index is -1 too, yet n follows a: a child region lies above the
        // media of its parent.
        EXPECT_EQ(picture(rig), "(root)(B)Bzy(x)x[x]c(A)an");
    }
    EXPECT_EQ(picture(rig), "(root)(B)(A)");
}

TEST(surface, draws_the_renderers_of_one_region_in_the_order_shown) {
    test::layout_rig rig(stacked_regions, items);
    std::string order;
    calling_renderer p([&] { order += 'p'; }), q([&] { order += 'q'; }), r([&] { order += 'r'; });
    surface& region = rig.surface("C");
    for (calling_renderer* each : {&p, &q, &r}) region.show(each);
    region.renderer_done(&q);
    // q gave up its place with renderer_done() and comes back at the end. p is still there, so
    // showing it again neither moves nor doubles it.
    region.show(&q);
    region.show(&p);
    picture(rig);
    EXPECT_EQ(order, "prq");
    for (calling_renderer* each : {&p, &q, &r}) region.renderer_done(each);
}

TEST(surface, keeps_a_hidden_renderer_in_its_place_unseen) {
    test::layout_rig rig(
        stacked_regions,
        R"(<img id="s" region="B" left="0"/> <img id="t" region="B" left="0" backgroundColor="white"/>)");
    std::string order;
    calling_renderer p([&] { order += 'p'; }), q([&] { order += 'q'; }), r([&] { order += 'r'; });
    surface& region = rig.surface("C");
    region.show(&p);
    region.hide(&q);  // before it was ever shown
    region.show(&r);
    region.hide(&p);
    picture(rig);
    receivers(rig, {50, 50});
    // One r is from the redraw and one from the click; hidden renderers get neither.
    EXPECT_EQ(order, "rr");
    order.clear();
    region.show(&q);
    region.show(&p);
    picture(rig);
    // hide() had kept a place for q between p and r, although q had not been shown by then.
    EXPECT_EQ(order, "pqr");
    for (calling_renderer* each : {&p, &q, &r}) region.renderer_done(each);

    noting_renderer s(rig, "s"), t(rig, "t");
    rig.surface("s").hide(&s);
    EXPECT_EQ(picture(rig), "(root)(B)(t)t(A)");
    // t's background goes with its only visible renderer.
    rig.surface("t").hide(&t);
    EXPECT_EQ(picture(rig), "(root)(B)(A)");
    EXPECT_EQ(receivers(rig, {25, 25}), "");
    rig.surface("s").show(&s);
    rig.surface("t").show(&t);
    EXPECT_EQ(picture(rig), "(root)(B)s(t)t(A)");
}

TEST(surface, stays_in_view_until_its_last_renderer_is_done) {
    const test::log_capture log;
    test::layout_rig rig(stacked_regions, items);
    const noting_renderer first(rig, "y");
    { const noting_renderer second(rig, "y"); }
    // An unknown renderer is logged and changes nothing. The count of 1 shows that the second
    // renderer has left and the first has not.
    rig.surface("y").renderer_done(nullptr);
    EXPECT_TRUE(log.contains("not found in 1 active renderers!"));
    EXPECT_EQ(picture(rig), "(root)(B)y(A)");
}

TEST(surface, clips_requests_and_redraws_to_its_ancestors) {
    test::layout_rig rig(stacked_regions, items);
    const noting_renderer n(rig, "n");
    EXPECT_EQ(rig.surface("n").get_rect(), lib::rect({100, 45}));
    EXPECT_EQ(rig.surface("n").get_global_topleft(), lib::point(35, 15));
    // A ends at (60, 60), so 60 - 35 = 25 columns and 60 - 15 = 45 rows of n can be seen, though
    // its own size stays 100 by 45.
    EXPECT_EQ(rig.window().requests.back(), lib::rect({35, 15}, {25, 45}));
    // In the window this is x 30 to 40 and y 55 to 65. N begins at x 35 and A ends at y 60, which
    // leaves 5 by 5.
    rig.surface("n").need_redraw({{-5, 40}, {10, 10}});
    EXPECT_EQ(rig.window().requests.back(), lib::rect({35, 55}, {5, 5}));

    rig.drawn.clear();
    // The strip ends at y 20, where B begins, so B is left out. Of n it covers x 40 to 60 and y 15
    // to 20, which is (5, 0) with 20 by 5 when seen from (35, 15).
    rig.window().handler().redraw({{40, 0}, {100, 20}}, &rig.window());
    EXPECT_EQ(rig.drawn, "(root)(A)n");
    EXPECT_EQ(n.last_area, lib::rect({5, 0}, {20, 5}));
}

TEST(surface, gives_a_click_to_the_topmost_taker_and_a_move_to_all) {
    test::layout_rig rig(stacked_regions, items);
    const noting_renderer a(rig, "a", false), in_region(rig, "C", false), y(rig, "y"), z(rig, "z");
    // a and C's own renderer decline, y accepts, and z below it hears nothing. A move goes on to z
    // all the same.
    EXPECT_EQ(receivers(rig, {40, 45}), "aCy");
    EXPECT_EQ(y.last_area.left_top(), lib::point(20, 25));
    EXPECT_EQ(receivers(rig, {40, 45}, user_event_mouse_over), "aCyz");
    // The right edge is outside: A covers x 10 to 59. By the same rule (69, 20) is still in B.
    EXPECT_EQ(receivers(rig, {60, 10}), "");
    EXPECT_TRUE(rig.window().handler().user_event({69, 20}, user_event_click));
    EXPECT_FALSE(rig.window().handler().user_event({10, 10}, user_event_click));
}

TEST(surface, puts_links_above_their_media) {
    test::layout_rig rig(stacked_regions, R"(
        <a id="L"> <img id="i" region="B" left="30" z-index="4"/> </a>
        <img id="m" region="A" z-index="3"><area id="H"/></img>)");
    const noting_renderer link(rig, "L", false), i(rig, "i"), m(rig, "m"), hotspot(rig, "H", false);
    // i begins at 20 + 30 = 50. Its link gets the click first and declines, so i gets it too. The
    // link is no larger than its media: (25, 65) is in B but left of i, and reaches neither.
    EXPECT_EQ(receivers(rig, {65, 65}), "Li");
    EXPECT_EQ(receivers(rig, {25, 65}), "");
    EXPECT_EQ(receivers(rig, {15, 15}), "Hm");
}

TEST(surface, keeps_a_link_within_reach_while_its_media_draws_nothing) {
    test::layout_rig rig(stacked_regions,
                         R"(<a id="L"><audio id="i" region="C" left="30" backgroundColor="red"/></a>)");
    {
        const noting_renderer link(rig, "L", false);
        // The link alone holds the media's place but does not bring out its red background.
        EXPECT_EQ(picture(rig), "(root)(B)L(A)");
        { const noting_renderer i(rig, "i"); }
        // i's place begins at 30 + 30 = 60, so this point is inside it. The link must still be
        // reachable after i has come and gone.
        EXPECT_EQ(receivers(rig, {75, 75}), "L");
    }
    const noting_renderer i(rig, "i");
    EXPECT_EQ(picture(rig), "(root)(B)(i)i(A)");
}

TEST(surface, tells_overlapped_renderers_of_a_finished_transition) {
    test::layout_rig rig(stacked_regions + R"(<region id="far" left="150"/>)", items);
    const noting_renderer a(rig, "a"), c(rig, "c"), far(rig, "far");
    rig.surface("a").transition_done();
    // a's box ends at 60 and C begins at 30, so c is told of 30 by 30 at its own origin. far
    // begins at 150 and is not told.
    EXPECT_EQ(rig.drawn, "ca");
    EXPECT_EQ(c.last_area, lib::rect({30, 30}));
}

TEST(surface, follows_an_animated_region) {
    test::layout_rig rig(stacked_regions, items);
    {
        const noting_renderer n(rig, "n"), x(rig, "x"), y(rig, "y");
        EXPECT_EQ(rig.surface("a").get_rect(), lib::rect({50, 50}));
        rig.region("A").set_region_dim("left", 100);
        rig.region("A").set_region_dim("width", 80);
        rig.region("A").set_region_zindex(-1);
        rig.animated("A");
        // The request has to cover both the old box, 10 to 60, and the new one, 100 to 180, or the
        // old picture would stay on screen.
        EXPECT_EQ(rig.window().requests.back(), lib::rect::from_edges(10, 10, 180, 60));
        EXPECT_EQ(rig.surface("a").get_rect(), lib::rect({80, 50}));
        // N's 50% is now taken of 80, so it begins at 100 + 40 = 140 and the click hits its first
        // column.
        EXPECT_EQ(receivers(rig, {140, 20}), "n");

        rig.region("x").set_region_zindex(1);
        rig.animated("x");
        // x was shown before y, so it is the new z-index that puts it on top.
        EXPECT_EQ(picture(rig), "(root)(A)n(B)y(x)x");
    }
    EXPECT_EQ(picture(rig), "(root)(A)(B)");
}

TEST(surface, redraws_a_region_whose_colour_is_animated_where_it_stands_and_follows_it_when_it_moves) {
    test::layout_rig rig(stacked_regions, items);
    const noting_renderer n(rig, "n");
    rig.region("A").set_region_color("backgroundColor", 0x00ff00);
    rig.animated("A");
    EXPECT_EQ(rig.window().requests.back(), lib::rect({10, 10}, {50, 50}));
    EXPECT_EQ(receivers(rig, {40, 20}), "n");

    rig.region("A").set_region_dim("left", 100);
    rig.animated("A");
    EXPECT_EQ(rig.window().requests.back(), lib::rect::from_edges(10, 10, 150, 60));
    EXPECT_EQ(receivers(rig, {40, 20}), "");
    // N has moved along with A, to 100 + 25 = 125.
    EXPECT_EQ(receivers(rig, {140, 20}), "n");
}

TEST(surface, of_a_subregion_made_when_first_asked_for_stacks_as_if_made_at_the_start) {
    // The subregions are asked for against document order, and the media shown in yet another order.
    test::layout_rig rig(R"(<root-layout id="root" width="200" height="100"/><region id="R" width="100"/>)",
                         R"(<img id="a" region="R"/> <img id="b" region="R" z-index="1"/> <img id="c" region="R"/>
                            <img id="d" region="R" left="5"/> <img id="lost" region="nowhere"/>)");
    const std::size_t windows = rig.windows.size();
    const noting_renderer c(rig, "c"), lost(rig, "lost"), d(rig, "d");
    // Claims a place for a before b is shown. The cast to a reference throws if the object is no
    // surface_template.
    dynamic_cast<surface_template&>(*rig.manager->get_animation_notification(rig.element("a"))).hold_place();
    const noting_renderer b(rig, "b");
    const noting_renderer a(rig, "a");
    // lost names no existing region and lands on the root, beneath R. In R, c, d and a stand in
    // order of arrival; b comes last through its z-index, although it was shown before a.
    EXPECT_EQ(picture(rig), "lostcdab");
    EXPECT_EQ(rig.windows.size(), windows);
    EXPECT_EQ(rig.surface("lost").get_gui_window(), rig.surface("root").get_gui_window());
}

TEST(surface, of_a_subregion_defers_to_its_region) {
    test::layout_rig rig(R"(<region id="R" width="80" height="80" fit="meet"/>)",
                         R"(<img id="x" region="R"/> <img id="y" region="R" fit="fill"/>)");
    // x has no fit and takes R's meet: 40 by 20 doubles until the width is full. y's own fill
    // stretches to the whole box.
    EXPECT_EQ(rig.surface("x").get_fit_rect({40, 20}, nullptr, nullptr), lib::rect({80, 40}));
    EXPECT_EQ(rig.surface("y").get_fit_rect({40, 20}, nullptr, nullptr), lib::rect({80, 80}));
    rig.surface("x").keep_as_background();
    EXPECT_EQ(rig.drawn, "{R}");

    const auto data = lib::make_ref<lib::ref_counted_obj>();
    rig.surface("x").set_renderer_private_data(&rig, data.get());
    // Media in one region share this data, which is found by the key's address.
    EXPECT_EQ(rig.surface("y").get_renderer_private_data(&rig), data.get());
    EXPECT_EQ(rig.surface("y").get_renderer_private_data(&data), nullptr);

    rig.surface("x").need_events(true);
    rig.surface("x").need_events(false);
    // Withdrawing through a media's surface leaves events on; doing so through the top surface
    // ends them.
    EXPECT_TRUE(rig.window().wants_events);
    rig.surface("x").get_top_surface()->need_events(false);
    EXPECT_FALSE(rig.window().wants_events);

    calling_renderer left_behind([] {});
    rig.surface("x").show(&left_behind);
    // The surfaces go with a renderer still shown, and must release their reference to data,
    // leaving the test's own.
    rig.manager.reset();
    EXPECT_EQ(data->get_ref_count(), 1);
}

TEST(redraw_batch, merges_requests_until_the_outermost_ends) {
    test::layout_rig rig(stacked_regions, items);
    EXPECT_EQ(rig.window().requests.size(), 1u);
    rig.window().requests.clear();
    {
        const redraw_batch outer;
        rig.surface("A").need_redraw();
        {
            const redraw_batch inner;
            rig.surface("C").need_redraw();
        }
        EXPECT_TRUE(rig.window().requests.empty());
    }
    EXPECT_THAT(rig.window().requests, ElementsAre(lib::rect::from_edges(10, 10, 80, 80)));

    // Ends after the manager is gone, with a request still pending.
    const redraw_batch outlives_the_window;
    rig.surface("A").need_redraw();
    rig.manager.reset();
}

TEST(surface, may_be_called_from_inside_a_synchronous_redraw) {
    test::layout_rig rig(stacked_regions, items);
    auto above = std::make_unique<noting_renderer>(rig, "c");
    surface& y = rig.surface("y");
    calling_renderer below([&] {
        EXPECT_EQ(y.get_clipped_screen_rect(), lib::rect({20, 20}, {50, 50}));
        // Takes c's renderer away in the middle of the pass. If that redraws at once and leads
        // back here, the unique_ptr is already null and nothing more happens. c would be drawn
        // after y, so it must not appear.
        above = nullptr;
    });
    rig.window().synchronous = true;
    y.show(&below);
    y.renderer_done(&below);
    EXPECT_EQ(above, nullptr);
    EXPECT_EQ(rig.drawn.find('c'), std::string::npos);
}

TEST(surface, waits_in_renderer_done_for_a_redraw_under_way) {
    test::layout_rig rig(R"(<region id="R"/>)", "");
    surface& region = rig.surface("R");
    std::atomic<int> inside = 0;
    std::atomic<bool> finished = false;
    const auto is_shown = [&] {
        const int before = inside;
        rig.window().handler().user_event({0, 0}, user_event_click);
        return inside != before;
    };
    calling_renderer slow([&] {
        if (++inside > 1) return;
        // Clicks until none arrives, that is until renderer_done() has taken slow off the region.
        // Those clicks re-enter this function and return at the check above. renderer_done() must
        // remove first and wait second, or each thread would wait for the other.
        EXPECT_TRUE(test::eventually([&] { return !is_shown(); }));
        finished = true;
    });
    region.show(&slow);
    const std::jthread gui([&] { rig.window().redraw_all(); });
    ASSERT_TRUE(test::eventually([&] { return inside > 0; }));
    region.renderer_done(&slow);
    EXPECT_TRUE(finished);
}

TEST(surface, is_drawn_and_clicked_while_another_thread_changes_it) {
    test::layout_rig rig(R"(<region id="A"><region id="N" width="50%"/></region> <region id="B"/>)",
                         R"(<img id="n" region="N"/> <img id="b" region="B"/>)");
    rig.window().synchronous = true;
    std::atomic<int> passes = 0;
    // Declared after the rig and the counter it uses: a jthread asks its function to stop and
    // joins it when destroyed, so it ends before them.
    const std::jthread gui([&](const std::stop_token& stop) {
        for (; !stop.stop_requested(); ++passes) {
            rig.window().redraw_all();
            rig.window().handler().user_event({60, 60}, user_event_mouse_over);
        }
    });
    // Makes at least 2000 rounds, and goes on until the other thread has made 200 passes, so that
    // a slow start cannot leave the two without overlap.
    for (int i = 0; i < 2000 || passes < 200; ++i) {
        surface& target = rig.surface(i % 2 ? "n" : "b");
        std::atomic<bool> done = false;
        const auto renderer = std::make_unique<calling_renderer>([&] {
            target.get_fit_rect(target.get_crop_rect({9, 9}), {9, 9}, nullptr, nullptr);
            target.get_info()->get_mediaopacity();
            EXPECT_FALSE(done);
        });
        target.show(renderer.get());
        rig.region("A").set_region_dim("left", i % 50);
        rig.region("A").set_region_zindex(i % 3 - 1);
        rig.region("n").set_region_opacity("mediaOpacity", 1.0 / (i + 1));
        rig.animated("A");
        target.transition_done();
        target.renderer_done(renderer.get());
        // Set once renderer_done() has returned: a call that comes later fails the expectation
        // above.
        done = true;
    }
}

}  // namespace
}  // namespace velmora::common
