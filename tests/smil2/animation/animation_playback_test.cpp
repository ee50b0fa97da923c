/*
 * Plays small documents on a controlled clock and compares what a region shows at given times with
 * values worked out by hand. Most tests are tables: check() starts a new presentation for each
 * scenario, and value_at() moves its clock on and turns the attribute into text. The remaining
 * tests steer the player directly or inspect the log. As the clock is carried from one reading to
 * the next, the times within a presentation have to ascend.
 */
#include "support/documents.h"
#include "support/layout_rig.h"
#include "support/log_capture.h"
#include "support/playback.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace velmora::smil2 {
namespace {

/// Plays `body` in a `par` of 10 s, with a region "r" in a root-layout of 200 by 100. "@" stands for targeting "r".
class presentation : public test::playback {
public:
    // The root-layout's 200 by 100 is what percentages resolve against: a left of 10% reads as 20.
    // Playback starts here, so the times passed to value_at() count from construction.
    presentation(const std::string& region_attributes, std::string body)
        : playback(test::smil_text("<par dur='10s'>" + with_targets(std::move(body)) + "</par>",
                                   "<layout><root-layout width='200' height='100'/><region id='r' " +
                                       region_attributes + "/></layout>")) {
        start();
    }

    /// What the region shows of an attribute, `ms` after the start.
    std::string value_at(lib::timer::time_type ms, std::string_view attribute, const std::string& id = "r") {
        // The time is absolute and the clock moves by the difference: at 300, asking for 1000
        // advances 700. Asking twice for the same time advances by nothing.
        advance(ms - now());
        const common::region_info& r = *region(id);
        if (attribute == "left") return std::to_string(r.get_rect().x);
        if (attribute == "width") return std::to_string(r.get_rect().w);
        if (attribute == "z-index") return std::to_string(r.get_zindex());
        // Rounding to whole percents hides floating-point noise, so that 0.3 + 0.5 reads as "80%".
        if (attribute == "mediaOpacity") return std::to_string(std::lround(r.get_mediaopacity() * 100)) + "%";
        // The names are indexed by the enumeration's value, so their order has to match it.
        if (attribute == "soundAlign") return std::array{"default", "both", "left", "right"}[r.get_soundalign()];
        // The crop is taken from a medium of 1000 by 1000, larger than the rectangles tested.
        if (attribute == "panZoom") return test::to_string(r.get_crop_rect({1000, 1000}));
        if (attribute == "backgroundColor") return hex(r.get_bgcolor());
        // Other names, such as "rect", give the whole rectangle as position and size.
        return test::to_string(r.get_rect());
    }

private:
    static std::string with_targets(std::string body) {
        // The search restarts from the beginning after each replacement and ends because the
        // inserted text holds no "@".
        for (std::size_t at; (at = body.find('@')) != std::string::npos;) body.replace(at, 1, "targetElement='r'");
        return body;
    }

    static std::string hex(lib::color_t c) {
        // Room for "#", six hex digits and the terminating null.
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", lib::redc(c), lib::greenc(c), lib::bluec(c));
        return text;
    }
};

struct scenario {
    const char* region;
    std::string body;
    const char* attribute;
    // One presentation serves all these readings, so the times have to be in ascending order.
    std::vector<std::pair<int, std::string>> values;  ///< By the time at which they show.
};

void check(std::initializer_list<scenario> scenarios) {
    for (const scenario& s : scenarios) {
        // A fresh presentation keeps frozen values and the clock of one scenario out of the next.
        presentation p(s.region, s.body);
        for (const auto& [ms, value] : s.values)
            EXPECT_EQ(p.value_at(ms, s.attribute), value) << s.body << " at " << ms;
    }
}

std::string left(const std::string& attributes) {
    return "<animate @ attributeName='left' " + attributes + "/>";
}

TEST(animation, each_family_changes_its_attribute_and_gives_it_back) {
    // Without a freeze the documented value returns at the end: a width going from 20 to 120 is 70
    // halfway and 20 again at 2 s. Percentages are interpolated as such, 10% to 80% being 45%, or
    // 90 pixels, at half time. The motion path is 140 + 60 = 200 long and takes 2 s, so at 1.7 s
    // it has covered 170: 140 across and 30 down.
    check({
        {"width='20'", "<animate @ attributeName='width' to='120' dur='2s'/>", "width", {{1000, "70"}, {2000, "20"}}},
        {"width='10%'",
         "<animate @ attributeName='width' from='10%' to='80%' dur='2s' fill='freeze'/>",
         "width",
         {{1000, "90"}, {2600, "160"}}},
        {"backgroundColor='red'",
         "<set @ attributeName='backgroundColor' to='blue' calcMode='linear' begin='1s' dur='1s'/>",
         "backgroundColor",
         {{950, "#ff0000"}, {1050, "#0000ff"}, {2000, "#ff0000"}}},
        {"backgroundColor='red'",
         "<animateColor @ attributeName='backgroundColor' from='red' to='blue' dur='1s'/>",
         "backgroundColor",
         {{500, "#80007f"}}},
        {"z-index='1'",
         "<animate @ attributeName='z-index' by='2' additive='replace' dur='1s' fill='freeze'/>",
         "z-index",
         {{500, "2"}, {5000, "3"}}},
        {"mediaOpacity='50%'",
         "<animate @ attributeName='mediaOpacity' from='0' to='60%' additive='sum' dur='1s'/>",
         "mediaOpacity",
         {{500, "80%"}, {1000, "50%"}}},
        {"soundAlign='both'",
         "<set @ attributeName='soundAlign' to='left' dur='1s'/>",
         "soundAlign",
         {{50, "left"}, {1000, "both"}}},
        {"panZoom='0,0,100,100'",
         "<animate @ attributeName='panZoom' to='(100,200,300,400)' dur='1s'/>",
         "panZoom",
         {{500, "50,100 200x250"}, {1000, "0,0 100x100"}}},
        {"left='0' top='0' width='30' height='30'",
         "<animateMotion @ path='M 0 0 L 140 0 l 0 60' dur='2s' fill='freeze'/>",
         "rect",
         {{1000, "100,0 30x30"}, {1700, "140,30 30x30"}, {2600, "140,60 30x30"}}},
    });
}

TEST(animation, targets_its_parent_by_default) {
    presentation p("left='7'",
                   "<img id='i' region='r' left='0' dur='5s'><animate attributeName='left' to='40' dur='1s'/></img>");
    // The image's own left moves from 0 to 40 and is 20 at half time, while the region it plays in
    // stays at 7.
    EXPECT_EQ(p.value_at(500, "left", "i"), "20");
    EXPECT_EQ(p.value_at(500, "left"), "7");
}

TEST(animation, spaces_its_values_by_calc_mode_and_key_times) {
    // At 300 ms of 2 s the fraction is 0.15, midway between key times 0.1 and 0.2, hence 70. Key
    // times ending at 0.9 are dropped in linear mode and the values are spaced evenly, which puts
    // 20 at half time, but discrete mode accepts a last key time of 0.25. Paced mode disregards
    // key times: a distance of 30 in 3 s makes 10 a second. Equal paced values have no distance at
    // all and must still give 9. An indefinite duration stays at the first value.
    check({
        {"left='5'",
         left("values='0;20;120;120' keyTimes='0;0.1;0.2;1' dur='2s'"),
         "left",
         {{300, "70"}, {1000, "120"}}},
        {"left='5'", left("values='0;20;120' keyTimes='0;0.1;0.9' dur='2s'"), "left", {{1000, "20"}}},
        {"left='5'",
         left("values='1;2;3' calcMode='discrete' dur='3s'"),
         "left",
         {{950, "1"}, {1000, "2"}, {2950, "3"}}},
        {"left='5'",
         left("values='1;2;3' calcMode='discrete' keyTimes='0;0.1;0.25' dur='2s'"),
         "left",
         {{200, "2"}, {500, "3"}}},
        {"left='5'",
         left("values='0;10;30' calcMode='paced' keyTimes='0;0.9;1' dur='3s'"),
         "left",
         {{1000, "10"}, {2000, "20"}}},
        {"left='5'", left("values='9;9;9' calcMode='paced' dur='3s'"), "left", {{1000, "9"}}},
        {"left='5'", left("values='0;100' calcMode='spline' keySplines='1 0 1 0' dur='1s'"), "left", {{500, "50"}}},
        {"left='5'", left("from='0' to='1000' accelerate='0.5' dur='1s'"), "left", {{250, "83"}}},
        {"left='5'",
         left("from='0' to='100' autoReverse='true' dur='1s'"),
         "left",
         {{1000, "100"}, {1750, "25"}, {2000, "5"}}},
        {"left='5'", left("from='0' to='100' dur='indefinite'"), "left", {{5000, "0"}}},
    });
}

TEST(animation, composes_in_the_order_of_starting_over_the_documents_value) {
    const std::string sum = left("from='0' to='60' dur='2s' additive='sum' fill='freeze'");
    // Later starters work on the result of earlier ones, whatever their order in the document. In
    // the first scenario 20 + 30 + 10 makes 60 at 1 s, and the frozen ends make 20 + 60 + 40 =
    // 120. In the third, "to" heads for 0 from the value beneath it: 100 at first, giving 75, then
    // the documented 20 once the other has ended, giving 5. Motion is applied on top of "left"
    // even though it started earlier. Colour channels saturate: f0 + 20 stays at ff.
    check({
        {"left='20'",
         sum + left("by='40' begin='0.5s' dur='2s' fill='freeze'"),
         "left",
         {{1000, "60"}, {3100, "120"}, {4000, "120"}}},
        {"left='20'", left("values='7' begin='1s' dur='2s'") + sum, "left", {{2000, "7"}, {3050, "80"}}},
        {"left='20'",
         left("values='100' dur='2s'") + left("to='0' additive='sum' begin='1s' dur='2s'"),
         "left",
         {{1500, "75"}, {2500, "5"}, {3000, "20"}}},
        {"left='20'",
         "<animateMotion @ values='30,0' dur='2s'/>" + left("values='7' begin='0.5s' dur='2s'"),
         "left",
         {{1000, "30"}, {2200, "7"}}},
        {"backgroundColor='#f02010'",
         "<animateColor @ attributeName='backgroundColor' by='#200001' dur='1s' fill='freeze'/>",
         "backgroundColor",
         {{2000, "#ff2011"}}},
    });
}

TEST(animation, repeats_restarts_and_freezes_where_it_was_ended) {
    const std::string ramp = "from='0' to='100' fill='freeze' ";
    // Accumulation adds 100 for each finished pass, so 2.5 passes freeze at 250. A freeze keeps
    // the value reached when the interval was cut: 1 s of 4 s leaves 25. When the cut falls
    // exactly between two passes, as with a 1 s ramp ended at 2 s, the end of the finished pass
    // stays (100) and not the start of the next (0). A begin of -1 s means that at 500 ms 1.5 s of
    // the 2 s are done, hence 75.
    check({
        {"left='5'",
         left(ramp + "dur='1s' repeatCount='2.5' accumulate='sum'"),
         "left",
         {{1500, "150"}, {4000, "250"}}},
        {"left='5'", left(ramp + "dur='1s' begin='0s;2s'"), "left", {{1500, "100"}, {2250, "25"}}},
        {"left='5'", left(ramp + "dur='4s' end='1s'"), "left", {{3000, "25"}}},
        {"left='5'", left(ramp + "dur='2s' begin='-1s'"), "left", {{500, "75"}, {3000, "100"}}},
        {"left='5'",
         "<par dur='2s' fill='freeze'>" + left(ramp + "begin='1s' dur='4s'") + "</par>",
         "left",
         {{6000, "25"}}},
        {"left='5'",
         "<par dur='2s' fill='freeze'>" + left(ramp + "dur='1s' repeatCount='indefinite'") + "</par>",
         "left",
         {{6000, "100"}}},
        {"left='5'", left(ramp + "dur='1s' end='0s'"), "left", {{1000, "100"}}},
        {"left='5'", left("to='100' fill='freeze' dur='0s'"), "left", {{1000, "100"}}},
    });
}

TEST(animation, keeps_pace_with_its_interval_whatever_its_speed) {
    const std::string ramp = "from='0' to='100' fill='freeze' ";
    check({
        {"left='5'", left(ramp + "dur='2s' speed='0.5'"), "left", {{250, "25"}, {750, "75"}, {1500, "100"}}},
        {"left='5'", left(ramp + "dur='2s' speed='2'"), "left", {{1000, "25"}, {3000, "75"}, {4500, "100"}}},
        {"left='5'",
         left(ramp + "dur='1s' speed='2' autoReverse='true'"),
         "left",
         {{1000, "50"}, {2000, "100"}, {3000, "50"}, {4500, "0"}}},
        {"left='5'",
         "<par speed='2' dur='3s'>" + left(ramp + "dur='2s'") + "</par>",
         "left",
         {{500, "25"}, {1500, "75"}, {2500, "100"}}},
    });
}

TEST(animation, copes_with_dimensions_of_different_kinds) {
    // Pixels and percentages cannot be interpolated into each other, so the value holds and then
    // jumps: with to='100' over 10% it is still 20 at 950 ms and 100 once frozen. A "by" of
    // another kind adds nothing. Motion first resolves the position to pixels: right 10 and width
    // 40 in 200 give a left of 150, and top 10% gives 10, so half of -100,20 leads to 100,20.
    check({
        {"left='10%'", left("by='20%' dur='1s'"), "left", {{500, "40"}}},
        {"left='10%'", left("to='100' dur='1s' fill='freeze'"), "left", {{950, "20"}, {1050, "100"}}},
        {"left='10%'", left("by='50' dur='1s'"), "left", {{500, "20"}}},
        {"left='5'", left("values='0;50%;10' calcMode='paced' dur='2s'"), "left", {{950, "0"}, {1000, "100"}}},
        {"right='10' width='40' top='10%' height='5'",
         "<animateMotion @ by='-100,20' dur='1s'/>",
         "rect",
         {{500, "100,20 40x5"}, {750, "75,25 40x5"}}},
    });
}

TEST(animation, motion_gives_the_dimensions_back_as_they_were_written) {
    presentation p("top='10%'", "<animateMotion @ to='40,40' dur='1s'/>");
    p.advance(500);
    // An integer makes a dimension in pixels, a fraction a relative one. Motion sets pixels while
    // it runs, halfway from 0 to 40 here.
    EXPECT_EQ(p.region("r")->get_region_dim("left"), common::region_dim(20));
    p.advance(500);
    // Afterwards an omitted left has to be auto again and the top a relative 0.1, not the pixels
    // they amounted to, or the region would no longer follow its parent's size.
    EXPECT_TRUE(p.region("r")->get_region_dim("left").is_auto());
    EXPECT_EQ(p.region("r")->get_region_dim("top"), common::region_dim(0.1));
}

TEST(animation, one_that_is_unusable_is_logged_and_disturbs_no_other) {
    // Elements are left open, since the loop appends the duration and the closing. An empty
    // message demands nothing of the log, as every text contains the empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"<animate @ attributeName='left'", ""},
        {"<animate @ attributeName='soundLevel' to='1'", ""},
        {"<animate attributeName='left' to='1'", ""},
        {"<animate targetElement='x' attributeName='left' to='1'",
         R"(<animate id="no-id" targetElement="x">: target not found)"},
        {"<animate @ to='1'", "attributeName is missing"},
        {"<animate @ attributeName='fit' to='1'", R"(attributeName="fit">: attribute cannot be animated)"},
        {"<animate @ attributeName='left' values=' ; '", "Error in SMIL animation"},
        {"<animate @ attributeName='left' path='M 0 0 L 1 1'", "Error in SMIL animation"},
        {"<animateMotion @ path='M 5 5'", "Error in SMIL animation"},
        {"<animate @ attributeName='panZoom' by='1,1,1,1'", "Error in SMIL animation"},
        {"<animate @ attributeName='soundAlign' to='left'", "Error in SMIL animation"},
        {"<set @ attributeName='soundAlign' values='left'", "Error in SMIL animation"},
    };
    for (const auto& [element, message] : cases) {
        SCOPED_TRACE(element);
        // The capture has to exist before the presentation, whose construction already loads and
        // starts the document.
        const test::log_capture log;
        // The sound animation runs from 1 s to 2 s inside the 3 s of the unusable one. It must
        // reach 50 halfway and give 5 back at 2.5 s, while the other would still be in effect.
        presentation p("left='5'", element + (" dur='3s'/>" + left("from='0' to='100' begin='1s' dur='1s'")));
        EXPECT_EQ(p.value_at(1500, "left"), "50");
        EXPECT_EQ(p.value_at(2500, "left"), "5");
        EXPECT_EQ(p.value_at(2500, "soundAlign"), "default");
        EXPECT_THAT(log.text(), testing::HasSubstr(message));
    }
}

TEST(animation, starts_afresh_after_a_jump_back_and_is_undone_by_stop) {
    presentation p("left='20' width='10'", "<img id='first' dur='1s'/>" + left("by='100' dur='5s'") +
                                               "<set @ attributeName='width' to='99' begin='2s' dur='5s'/>");
    // At 3 s of 5 s the ramp has added 60 to 20, and the width has been 99 since 2 s.
    EXPECT_EQ(p.value_at(3000, "rect"), "80,0 99x100");
    p.player().goto_node(p.node("first"));
    // The clock runs on across the jump, so this is 1 s after it: the ramp has added 20, and the
    // width is 10 again because its animation is not due before 2 s.
    EXPECT_EQ(p.value_at(4000, "rect"), "40,0 10x100");
    p.player().stop();
    // No time passes here; the stop alone has to restore the document's values.
    EXPECT_EQ(p.value_at(4000, "rect"), "20,0 10x100");
}

TEST(animation, shows_its_value_after_a_jump_forward_and_stands_still_in_a_pause) {
    presentation p("left='20'", "<img id='later' begin='3s' dur='5s'/>" + left("by='100' dur='5s'"));
    p.player().goto_node(p.node("later"));
    // The jump lands at 3 s, where "later" begins. Half a second on, 3.5 s of the 5 s ramp are
    // done: 20 + 70.
    EXPECT_EQ(p.value_at(500, "left"), "90");
    p.player().pause();
    EXPECT_EQ(p.value_at(2000, "left"), "90");
    p.player().resume();
    // The 1.5 s spent in the pause do not count: the ramp resumes at 3.5 s and is at 4 s now, 20 +
    // 80.
    EXPECT_EQ(p.value_at(2500, "left"), "100");
}

}  // namespace
}  // namespace velmora::smil2
