/*
 * Builds layouts from SMIL text and checks the windows, surfaces and alignments that the layout
 * manager derives from them. The rig parses the document and holds the manager, and the tests then
 * ask it for the surface or region of an element. Such a question can create a subregion for a
 * medium, so several tests compare region_node::node_counter before and after. Captured logs show
 * whether a layout problem was reported, and how often.
 */
#include "smil2/layout/region_node.h"
#include "smil2/layout/smil_layout_manager.h"
#include "support/documents.h"
#include "support/layout_rig.h"
#include "support/log_capture.h"
#include "velmora/common/alignment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velmora::smil2 {
namespace {

const std::string layout_problem = "Problem with layout in SMIL document";

std::string windows_of(const test::layout_rig& rig) {
    std::string text;
    // Windows are listed in the order in which the rig holds them, so the expected texts fix that
    // order too.
    for (const test::noting_window* window : rig.windows)
        text += window->name + ' ' + std::to_string(window->size.w) + 'x' + std::to_string(window->size.h) + ';';
    return text;
}

TEST(layout_manager, chooses_the_layout) {
    const auto layout = [](const std::string& id, const std::string& attributes) {
        // The line breaks put white space between elements, which the search for a layout has to
        // step over.
        return "\n<layout " + attributes + "><root-layout id='" + id + "'/></layout>\n";
    };
    const std::string foreign = layout("css", "type='text/css'");
    // The language test fails for this layout. Outside a switch it is used all the same; inside
    // one it is passed over in favour of the next.
    const std::string unselected = layout("x", "systemLanguage='tlh'");
    const struct {
        std::string head;
        std::string window;
        int problems;
    } cases[] = {
        {"", "topLayout", 0},
        {unselected, "x", 0},
        {foreign + "<switch>" + layout("b", "") + "</switch>", "topLayout", 1},
        {"<switch>" + foreign + "</switch>", "topLayout", 0},
        {"<switch><meta/>" + foreign + unselected + layout("b", "type='text/smil-basic-layout'") + "</switch>", "b", 1},
    };
    for (const auto& [head, window, problems] : cases) {
        const test::log_capture log;
        const test::layout_rig rig(test::parse_document(test::smil_text("", head)));
        // A root-layout without a size, and a document without a layout, both give 800 by 600.
        EXPECT_EQ(windows_of(rig), window + " 800x600;") << head;
        EXPECT_EQ(log.count(layout_problem), problems) << head;
    }
}

TEST(layout_manager, has_a_window_for_a_document_without_head_or_body) {
    const test::log_capture log;
    const test::layout_rig rig(test::parse_document("<smil id='s'/>"));
    EXPECT_TRUE(log.contains("Document has no <body> section, nothing to play"));
    // The root element still has a surface to draw on, but there is no region to animate.
    EXPECT_EQ(rig.surface("s").get_rect(), lib::rect({800, 600}));
    EXPECT_EQ(rig.manager->get_animation_destination(rig.element("s")), nullptr);
}

TEST(layout_manager, opens_a_window_for_each_outermost_top_layout) {
    const test::log_capture log;
    const test::layout_rig rig(R"(
        <topLayout id="top" width="100" height="50"><region id="a" left="50%"/></topLayout>
        <region id="b" left="10"><topLayout id="nested" width="30" height="20"/></region>
        <root-layout id="root" left="7" width="300" height="200"/>)",
                               "");
    // The root-layout's window comes first although it is written last. The topLayout nested in a
    // region opens none and is shown inside that region, at its left of 10.
    EXPECT_EQ(windows_of(rig), "root 300x200;top 100x50;");
    EXPECT_EQ(rig.surface("a").get_gui_window(), rig.windows[1]);
    // A left of 50% in a width of 100 starts at 50 and leaves 50 for the region's width.
    EXPECT_EQ(rig.surface("a").get_clipped_screen_rect(), lib::rect({50, 0}, {50, 50}));
    EXPECT_EQ(rig.surface("nested").get_clipped_screen_rect(), lib::rect({10, 0}, {30, 20}));
    EXPECT_EQ(log.count(layout_problem), 1);
}

TEST(layout_manager, finds_the_surface_of_each_element) {
    const test::log_capture log;
    const test::layout_rig rig(R"(
        <root-layout id="root" width="300" height="200"/>
        <region id="main" left="1"/> <regPoint id="p"/>
        <region id="first" regionName="main" left="2"/> <region id="second" regionName="main" left="3"/>)",
                               R"(
        <img id="by_name" region="main"/> <img id="by_id" region="second" left="10"><area id="area"/></img>
        <img id="lost" region="nowhere"/> <img id="placed" left="40"/> <img id="plain"/>
        <img id="unselected" region="second" left="10" systemLanguage="tlh"/>)");
    // A regionName takes precedence over an id, so "main" is the first region of that name (2) and
    // not the one with that id (1). The image's own left adds to its region's: 3 + 10 = 13. Its
    // area is placed in the region alone, at 3. An unknown region falls back to the root, at 0,
    // and an unselected image gets no subregion, so its left of 10 has no effect.
    const std::pair<const char*, int> lefts[] = {{"by_name", 2}, {"by_id", 13},  {"area", 3},
                                                 {"lost", 0},    {"placed", 40}, {"unselected", 3}};
    for (const auto& [id, left] : lefts) {
        EXPECT_EQ(rig.surface(id).get_global_topleft().x, left) << id;
        // One side is a std::string so that the texts are compared and not the pointers.
        EXPECT_EQ(rig.surface(id).get_info()->is_subregion(), id != std::string("unselected")) << id;
    }
    // With neither a region nor a position of its own, the image shares the root's surface.
    EXPECT_EQ(&rig.surface("plain"), &rig.surface("root"));
    EXPECT_EQ(rig.windows.size(), 1u);
    EXPECT_TRUE(log.contains("Using first region main only"));
    EXPECT_TRUE(log.contains("Returning default rendering surface for node plain"));
    EXPECT_FALSE(log.contains("ERROR"));
}

TEST(layout_manager, makes_the_subregion_of_a_medium_when_first_asked_for_from_the_documents_values) {
    const test::layout_rig rig(R"(<root-layout width="300" height="200"/>
        <region id="R" soundLevel="50%" mediaOpacity="0.5"/>)",
                               R"(<img id="a" region="R"/> <img id="b" region="R" soundLevel="20%"/>)");
    // The counter covers every region node alive, so the tests compare it with a value taken after
    // the layout was built.
    const int made_at_the_start = region_node::node_counter;
    // These run-time changes come before the subregion exists and must not leak into it: it starts
    // from the documented 50% and 0.5.
    rig.region("R").set_region_soundlevel(0.9);
    rig.region("R").set_region_opacity("mediaOpacity", 0.1);
    const common::animation_destination& a = rig.region("a");
    EXPECT_EQ(region_node::node_counter, made_at_the_start + 1);
    EXPECT_TRUE(a.is_subregion());
    EXPECT_EQ(a.get_soundlevel(), 0.5);
    EXPECT_EQ(a.get_mediaopacity(), 0.5);
    // Asking again returns the same object and does not count as another region.
    EXPECT_EQ(&rig.region("a"), &a);
    // The medium's own level replaces the region's. Multiplied, 50% and 20% would give 0.1.
    EXPECT_EQ(rig.region("b").get_soundlevel(), 0.2);
    EXPECT_EQ(region_node::node_counter, made_at_the_start + 2);
}

TEST(layout_manager, makes_each_subregion_once_for_threads_that_ask_at_once) {
    constexpr int items = 50;
    std::string body;
    for (int i = 0; i < items; ++i) body += "<img id='i" + std::to_string(i) + "' region='R'/>";
    const test::layout_rig rig(R"(<region id="R" width="100"/>)", body);
    const int made_at_the_start = region_node::node_counter;
    // Each thread fills a vector of its own, so the manager is the one thing they share. The outer
    // vector keeps its size, so the references held by the threads stay valid.
    std::vector<std::vector<common::surface*>> found(8);
    std::vector<std::thread> threads;
    for (auto& surfaces : found) {
        threads.emplace_back([&] {
            for (int i = 0; i < items; ++i) surfaces.push_back(&rig.surface("i" + std::to_string(i)));
        });
    }
    // The results may be read only once every thread has finished.
    for (std::thread& t : threads) t.join();
    for (const auto& surfaces : found) EXPECT_EQ(surfaces, found.front());
    // Eight threads ask 400 times, yet 50 subregions are made.
    EXPECT_EQ(region_node::node_counter, made_at_the_start + items);
}

TEST(layout_manager, finds_a_subregion_without_making_it) {
    const test::layout_rig rig(R"(<region id="R" width="100"/>)", R"(<img id="a" region="R" left="5"/>)");
    auto& manager = dynamic_cast<smil_layout_manager&>(*rig.manager);
    const lib::node* a = rig.element("a");
    const region_node* region = manager.find_region_node_for(rig.element("R"), true);
    const int made_at_the_start = region_node::node_counter;
    // As long as the medium has no subregion, finding falls back to the region it plays in and
    // creates nothing.
    EXPECT_EQ(manager.find_region_node_for(a, true), region);
    EXPECT_EQ(manager.find_region(a), region->get_surface_template());
    EXPECT_EQ(region_node::node_counter, made_at_the_start);

    // This is the call that creates the subregion. From here on the same search finds it, and
    // passing false still gives the region itself.
    region_node* own = manager.get_or_make_region_node_for(a, true);
    EXPECT_EQ(region_node::node_counter, made_at_the_start + 1);
    EXPECT_EQ(manager.find_region_node_for(a, true), own);
    EXPECT_EQ(manager.find_region_node_for(a, false), region);
    EXPECT_EQ(manager.find_region(a), own->get_surface_template());
    EXPECT_EQ(manager.get_region_node_for(a, true), own);
    EXPECT_EQ(region_node::node_counter, made_at_the_start + 1);
}

TEST(layout_manager, survives_absurd_nesting_and_frees_every_region) {
    std::string layout;
    // With 50,000 levels, a walk that called itself for each level could exhaust the stack while
    // building, drawing or destroying the regions.
    for (int i = 0; i < 50'000; ++i) layout += "<region>";
    layout += "<region id='deep'/>";
    for (int i = 0; i < 50'000; ++i) layout += "</region>";
    const test::log_capture log;
    {
        // The inner block destroys the rig before the counter is read, so that freeing the regions
        // is part of the test.
        const test::layout_rig rig(layout, "<img id='i' region='deep'/>");
        rig.window().redraw_all();
        EXPECT_FALSE(rig.surface("i").get_clipped_screen_rect().empty());
    }
    // The nesting is reported once, not once for each level.
    EXPECT_EQ(log.count(layout_problem), 1);
    EXPECT_EQ(region_node::node_counter, 0);
}

TEST(layout_manager, aligns_by_the_element_its_region_and_registration_points) {
    // The first pair is the point within an image of 100 by 50, the second the point within a
    // surface of 300 by 200 on which it is laid: midRight is 100,25 and center is 150,100. What
    // the element says overrides its region: with regAlign topRight the image point becomes 100,0
    // while the region's bottomLeft stays at 0,200. Points that are unknown or cannot be parsed
    // fall back to 0,0 and are logged.
    const struct {
        std::string attributes;
        const char* fix_points;
        const char* message = nullptr;
    } cases[] = {
        {"regPoint='center' regAlign='midRight'", "100,25 150,100"},
        {"mediaAlign='bottomRight'", "100,50 300,200"},
        {"regPoint='topMid'", "none"},
        {"region='plain'", "none"},
        {"region='plain' regPoint='topMid'", "0,0 150,0"},
        {"region='aligned'", "50,25 0,200"},
        {"region='aligned' regAlign='topRight'", "100,0 0,200"},
        {"region='plain' regPoint='p'", "0,0 30,20"},
        {"regPoint='p' regAlign='middle'", "50,25 30,20"},
        {"regPoint='vague' regAlign='center'", "50,25 0,0", "cannot parse top=\"auto\""},
        {"regPoint='q' regAlign='center'", "50,25 0,0", "unknown regPoint value: q"},
        {"regPoint='center' mediaAlign='x'", "0,0 150,100", "unknown mediaAlign value: x"},
    };
    const auto text = [](lib::point p) { return std::to_string(p.x) + ',' + std::to_string(p.y); };
    for (const auto& [attributes, fix_points, message] : cases) {
        const test::layout_rig rig(R"(
            <region id="plain"/> <region id="aligned" regPoint="bottomLeft" mediaAlign="center"/>
            <regPoint id="p" left="10%" top="20" regAlign="center"/> <regPoint id="vague" top="auto"/>)",
                                   "<img id='i' " + attributes + "/>");
        // Capturing starts after the layout is built, so what the log holds comes from the request
        // for the alignment.
        const test::log_capture log;
        const std::unique_ptr<common::alignment> a(rig.manager->get_alignment(rig.element("i")));
        // A null alignment reads as "none"; otherwise the returned object is owned here.
        EXPECT_EQ(a ? text(a->get_image_fixpoint({100, 50})) + ' ' + text(a->get_surface_fixpoint({300, 200})) : "none",
                  fix_points)
            << attributes;
        // Cases without a message must leave the log empty, so an unexpected warning fails them as
        // well.
        EXPECT_TRUE(message ? log.contains(message) : log.text().empty()) << attributes << log.text();
    }
}

}  // namespace
}  // namespace velmora::smil2
