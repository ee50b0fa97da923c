/*
 * Checks how a region turns the attributes of its element into a rectangle, colours, opacities, a
 * crop and a background, and how subregions and child regions take values over. Most tests lay out
 * a small document in a rig, fetch a region by id and compare what its getters return; faulty
 * values are read by a bare node instead, with its log captured. The last two tests write animated
 * values through common::animation_destination and check that the document's values stay readable
 * beside them.
 */
#include "smil2/layout/region_node.h"

#include "support/documents.h"
#include "support/layout_rig.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmora::smil2 {
namespace {

/// The region "r", with these attributes, in a window of 400 by 200.
test::layout_rig one_region(const std::string& attributes, const std::string& body = "") {
    return {R"(<region id="r" )" + attributes + R"(/><root-layout width="400" height="200"/>)", body};
}

// Percentages count against the window: 10% of 400 is 40. A missing or auto dimension is what the
// others leave, so top 20 gives height 180, and bottom 10 with height 40 gives top 200 - 10 - 40 =
// 150. With left, width and right all given, right is ignored. A size that would be negative
// becomes 0.
TEST(region_node, completes_its_rectangle_from_the_given_dimensions) {
    // The last case saturates at the bounds of a 32-bit int: right becomes -2147483648, and the
    // width 400 + 2147483648 = 2147484048, which is more than a signed int holds.
    const std::pair<const char*, const char*> cases[] = {
        {"", "0,0 400x200"},
        {R"(left="10%" width="50%" top="20px" height="auto")", "40,20 200x180"},
        {R"(right="30" height="25%")", "0,0 370x50"},
        {R"(left="10" right="30" bottom="10" height="40")", "10,150 360x40"},
        {R"(left="10" width="20" right="30" top="-5")", "10,-5 20x205"},
        {R"(left="500" height="-1")", "500,0 0x0"},
        {R"(right="-99999999999" top="99999999999%")", "0,2147483647 2147484048x0"},
    };
    for (const auto& [attributes, rect] : cases)
        EXPECT_EQ(test::to_string(one_region(attributes).region("r").get_rect()), rect) << attributes;
}

TEST(region_node, falls_back_on_a_default_size) {
    const test::layout_rig sizeless(R"(<root-layout id="root"/><region id="r" width="50%"/>)", "");
    const lib::rect other({10, 10});
    // The size passed in, 10 by 10, does not count for a root without a size: it takes 800 by 600,
    // and r's 50% of that is 400.
    EXPECT_EQ(sizeless.region("root").get_rect(&other), lib::rect({800, 600}));
    EXPECT_EQ(sizeless.region("r").get_rect(), lib::rect({400, 600}));
    // Without any root-layout the window is 640 by 480, and half of its width is 320.
    EXPECT_EQ(test::layout_rig(R"(<region id="r" width="50%"/>)", "").region("r").get_rect(), lib::rect({320, 480}));
}

TEST(region_node, reads_its_attributes) {
    const auto rig = one_region(R"(background-color="#102030" showBackground="whenActive" fit="meetBest" z-index="-3x"
        soundLevel="-6dB" soundAlign="left" panZoom="0,10,50%,50%" backgroundOpacity="50%" mediaOpacity="0.25"
        mediaBackgroundOpacity="0" chromaKeyOpacity="1" chromaKey="red" chromaKeyTolerance="#010203")",
                                R"(<img id="same" region="r"/> <img id="own" region="r" soundLevel="50"/>)");
    const common::region_info& r = rig.region("r");
    EXPECT_EQ(r.get_bgcolor(), 0x302010u);
    EXPECT_FALSE(r.get_transparent() || r.get_showbackground() || r.is_subregion());
    EXPECT_EQ(r.get_fit(), common::fit_meetbest);
    // The trailing x is dropped without costing the attribute its number.
    EXPECT_EQ(r.get_zindex(), -3);
    // Percentages count against the medium's size: half of 200 by 100, moved down by 10.
    EXPECT_EQ(r.get_crop_rect({200, 100}), lib::rect({0, 10}, {100, 50}));
    EXPECT_EQ((std::array{r.get_bgopacity(), r.get_mediaopacity(), r.get_mediabgopacity(), r.get_chromakeyopacity()}),
              (std::array{0.5, 0.25, 0.0, 1.0}));
    EXPECT_TRUE(r.is_chromakey_specified());
    EXPECT_EQ(r.get_chromakey(), 0x0000ffu);
    EXPECT_EQ(r.get_chromakeytolerance(), 0x030201u);
    // A level of -6 dB is 10^(-6/20), about 0.501, and the subregion takes it over from r.
    EXPECT_NEAR(rig.region("same").get_soundlevel(), 0.501, 0.001);
    // The 50 means 50% and replaces the region's level; multiplied by it, the two would give about
    // 0.25.
    EXPECT_EQ(rig.region("own").get_soundlevel(), 0.5);
    EXPECT_EQ(rig.region("own").get_soundalign(), common::sa_left);
}

TEST(region_node, lends_what_it_does_to_media_to_the_subregions_that_say_nothing_of_it) {
    const auto rig = one_region(R"(panZoom="0,10,50%,50%" mediaOpacity="0.25" mediaBackgroundOpacity="0.5"
        chromaKey="red" chromaKeyTolerance="#010203" chromaKeyOpacity="1")",
                                R"(<img id="lent" region="r"/> <img id="elsewhere" left="1"/>
        <img id="own" region="r" panZoom="1,2,3,4" mediaOpacity="50%" mediaBackgroundOpacity="1" chromaKey="lime"
            chromaKeyTolerance="#000000" chromaKeyOpacity="0"/>)");
    // The medium "lent" takes everything from r. "own" gives every value itself, and its zeros, a
    // tolerance of #000000 and a key opacity of 0, must count as given instead of falling back on
    // r's. "elsewhere" names no region, so it shows the defaults: the whole medium, opaque and
    // unkeyed.
    const struct {
        std::string id;
        lib::rect crop;
        std::array<double, 3> opacities;  // media, media background, chroma key
        bool keyed;
        lib::color_t key, tolerance;
    } cases[] = {
        {"r", {{0, 10}, {100, 50}}, {0.25, 0.5, 1}, true, 0x0000ff, 0x030201},
        {"lent", {{0, 10}, {100, 50}}, {0.25, 0.5, 1}, true, 0x0000ff, 0x030201},
        {"own", {{1, 2}, {3, 4}}, {0.5, 1, 0}, true, 0x00ff00, 0},
        {"elsewhere", lib::rect({200, 100}), {1, 1, 0}, false, 0x010000, 0},
    };
    for (const auto& c : cases) {
        const common::region_info& media = rig.region(c.id);
        EXPECT_EQ(media.get_crop_rect({200, 100}), c.crop) << c.id;
        EXPECT_EQ((std::array{media.get_mediaopacity(), media.get_mediabgopacity(), media.get_chromakeyopacity()}),
                  c.opacities)
            << c.id;
        EXPECT_EQ(media.is_chromakey_specified(), c.keyed) << c.id;
        EXPECT_EQ(media.get_chromakey(), c.key) << c.id;
        EXPECT_EQ(media.get_chromakeytolerance(), c.tolerance) << c.id;
    }
}

TEST(region_node, logs_and_ignores_a_faulty_value) {
    const char* const minor = "WARN\tIgnoring minor errors in document";
    // Each case names the line about the value itself and the line for its family of errors.
    // Matching is strict: a capital in Fill, a fraction in a percentage and an empty
    // showBackground are all refused.
    const std::array<const char*, 3> cases[] = {
        {R"(left="12.5%")", "TRACE\t<region id=\"r\">: cannot parse left=\"12.5%\"", "Syntax error in SMIL document"},
        {R"(backgroundColor="rosy")", "Invalid color: rosy", minor},
        {R"(showBackground="")", "ERROR\t<region id=\"r\">: Invalid showBackground value: \n", minor},
        {R"(fit="Fill")", "Invalid fit value: Fill", minor},
        {R"(soundAlign="up")", "Invalid soundAlign value: up", minor},
        {R"(chromaKey="x")", "Invalid chromaKey color: x", minor},
        {R"(chromaKeyTolerance="x")", "Invalid chromaKeytolerance color: x", minor},
        {R"(backgroundRepeat="x")", "Invalid backgroundRepeat value: x", minor},
    };
    for (const auto& [attribute, detail, family] : cases) {
        const auto doc = test::parse_document(test::smil_text(R"(<region id="r" )" + std::string(attribute) + "/>"));
        // Begins after the parsing, so that the log holds what reading the region says.
        const test::log_capture log;
        region_node region(doc->get_node("r"), dimension_inheritance::none);
        EXPECT_FALSE(region.fix_from_dom_node()) << attribute;
        EXPECT_TRUE(log.contains(detail) && log.contains(family)) << log.text();
    }
}

TEST(region_node, inherits_its_background) {
    const test::layout_rig rig(R"(
        <root-layout backgroundImage="root.png" backgroundRepeat="repeatY"/>
        <region id="outer" backgroundColor="red" backgroundImage="inherit" backgroundRepeat="inherit">
            <region id="inner" backgroundColor="inherit" backgroundImage="inherit" backgroundRepeat="inherit"/>
            <region backgroundImage="none"><region id="bare" backgroundImage="inherit"/></region>
        </region>)",
                               "");
    EXPECT_EQ(rig.region("inner").get_bgcolor(), 0x0000ffu);
    // The red is inherited, yet the region still counts as transparent, unlike one that is given a
    // colour of its own.
    EXPECT_TRUE(rig.region("inner").get_transparent());
    // The image comes in two steps: inner asks outer, which itself inherits from the root-layout.
    EXPECT_STREQ(rig.region("inner").get_bgimage(), "root.png");
    EXPECT_EQ(rig.region("inner").get_tiling(), common::tiling_vertical);
    // The parent's "none" ends the chain, so root.png does not reach this region.
    EXPECT_EQ(rig.region("bare").get_bgimage(), nullptr);

    // A root-layout has nothing above it to inherit from, which has to end in no image and no
    // tiling.
    const test::layout_rig selfish(R"(<root-layout id="r" backgroundImage="inherit" backgroundRepeat="inherit"/>)", "");
    EXPECT_EQ(selfish.region("r").get_bgimage(), nullptr);
    EXPECT_FALSE(selfish.surface("r").is_tiled());
}

TEST(region_node, keeps_its_background_image_when_the_attribute_text_goes) {
    const auto rig = one_region(R"(backgroundImage="the first of two pictures.png")");
    auto* element = const_cast<lib::node*>(rig.element("r"));
    element->del_attribute("backgroundImage");
    // The new name is as long as the old one, so it may land in the freed memory and show up
    // through any pointer that the region had kept into the attribute.
    element->set_attribute("backgroundImage", "the later of two pictures.png");
    EXPECT_STREQ(rig.region("r").get_bgimage(), "the first of two pictures.png");
}

TEST(region_node, keeps_the_documents_values_beside_animated_ones) {
    const auto rig = one_region(R"(left="10" backgroundColor="red" mediaOpacity="0.5")");
    common::animation_destination& r = rig.region("r");
    // A double is a fraction and an int a number of pixels: 0.5 of 400 moves the left edge to 200,
    // which leaves a width of 200.
    r.set_region_dim("left", 0.5);
    // There is no such dimension, and the call must leave the rectangle as it is.
    r.set_region_dim("middle", 3);
    r.set_region_color("backgroundColor", 7);
    r.set_region_color("chromaKeyTolerance", 9);
    r.set_region_opacity("mediaOpacity", 0.75);
    r.set_region_panzoom({"1,2,3,4", "panZoomRect"});

    EXPECT_EQ(r.get_rect(), lib::rect({200, 0}, {200, 200}));
    // With true, the getters return the document's value, here 10 pixels, whatever has been
    // animated since.
    EXPECT_EQ(r.get_region_dim("left", true), common::region_dim(10));
    EXPECT_EQ(r.get_bgcolor(), 7u);
    EXPECT_EQ(r.get_region_color("backgroundColor", true), 0x0000ffu);
    EXPECT_EQ(r.get_region_opacity("chromaKeyTolerance", false), 9);
    EXPECT_EQ(r.get_mediaopacity(), 0.75);
    EXPECT_EQ(r.get_region_opacity("mediaOpacity", true), 0.5);
    EXPECT_EQ(r.get_crop_rect({50, 50}), lib::rect({1, 2}, {3, 4}));
    // The document gives no panZoom, so its own value is the default one while the animated one is
    // in force.
    EXPECT_EQ(r.get_region_panzoom(true), common::region_dim_spec());
}

// inner is half of outer, which is half of the root: 400 becomes 200 and then 100. So a root width
// of 800 makes inner 200 wide, and an outer width of 300 makes it 150. Moving outer by 5 changes
// nothing, as a rectangle is relative to its parent's.
TEST(region_node, follows_each_change_of_what_its_rectangle_comes_from) {
    // The rectangle is asked for before each change, as a surface does, and must not be kept past the change.
    const struct {
        const char* region;
        const char* dimension;
        common::region_dim value;
        const char* rect;
    } cases[] = {
        {"inner", "left", 10, "10,0 100x200"}, {"outer", "width", 300, "0,0 150x200"},
        {"outer", "left", 5, "0,0 100x200"},   {"root", "width", 800, "0,0 200x200"},
        {"root", "height", 50, "0,0 100x50"},  {"inner", "width", 0.25, "0,0 50x200"},
    };
    for (const auto& c : cases) {
        const test::layout_rig rig(R"(<root-layout id="root" width="400" height="200"/>
            <region id="outer" width="50%"><region id="inner" width="50%"/></region>)",
                                   "");
        common::animation_destination& inner = rig.region("inner");
        EXPECT_EQ(test::to_string(inner.get_rect()), "0,0 100x200");
        rig.region(c.region).set_region_dim(c.dimension, c.value);
        EXPECT_EQ(test::to_string(inner.get_rect()), c.rect) << c.region << ' ' << c.dimension;
        // Writing the document's value back undoes the change, and the rectangle has to follow in
        // this direction too.
        rig.region(c.region).set_region_dim(c.dimension, rig.region(c.region).get_region_dim(c.dimension, true));
        EXPECT_EQ(test::to_string(inner.get_rect()), "0,0 100x200") << "back from " << c.region << ' ' << c.dimension;
    }
}

}  // namespace
}  // namespace velmora::smil2
