/*
 * Checks where the layout engine puts each word and how fast it moves them. The back-end plays
 * both roles the engine needs: it supplies metrics and bounds, and it records every rendered word
 * with its position as text. Changes reported by the engine are passed back to the layout,
 * followed by a redraw, as a real renderer would do. The last test calls the automatic rate
 * calculation directly, without a document.
 */
#include "velmora/smil2/smiltext_layout_engine.h"

#include "smiltext_document.h"

#include <gtest/gtest.h>

namespace velmora::smil2 {
namespace {

/// A back-end with a 100 by 30 region, whose characters are 10 wide and, at the font size of 10, as high.
struct back_end : test::smiltext_document, smiltext_layout_provider, smiltext_notification {
    back_end(const std::string& attributes, const std::string& content)
        : smiltext_document("textFontSize='10' " + attributes, content, ""), layout(element(), &evp, this, this) {
        // Started in the body, since callbacks may use the picture, the counter and the layout,
        // which are all built by then.
        layout.start(0);
    }

    smiltext_metrics get_smiltext_metrics(const smiltext_run& run) override {
        ++measured;
        // The width depends on the number of characters alone, while ascent and height follow the
        // font size. In a line with sizes 10 and 20 the ascents are 8 and 18, so the smaller word
        // sits 10 lower to share the baseline.
        return {run.m_font_size - 2, 2, run.m_font_size, 10 * static_cast<unsigned int>(run.m_data.size())};
    }

    void render_smiltext(const smiltext_run& run, const lib::rect& box) override {
        picture +=
            (run.m_data == " " ? "_" : run.m_data) + "@" + std::to_string(box.x) + "," + std::to_string(box.y) + " ";
    }

    lib::rect get_smiltext_bounds() override { return lib::rect(lib::size(100, 30)); }
    void marker_seen(const char*) override {}

    void smiltext_changed() override {
        layout.smiltext_changed();
        draw();
    }

    std::string draw() {
        // Each drawing starts afresh, so only the words visible in the latest one are compared.
        picture.clear();
        layout.redraw(get_smiltext_bounds());
        return picture;
    }

    std::string picture;
    int measured = 0;
    smiltext_layout_engine layout;
};

TEST(smiltext_layout, places_and_moves_words) {
    // The words "aaaaaa bbbbb" need 60 + 10 + 50 = 120 of the 100 available, so the second wraps
    // and the space vanishes; with noWrap all three stay on the line. A single word that is too
    // wide is neither split nor moved. Scrolling at 4 for 2.5 s covers 10: the first line leaves,
    // and text that starts concealed at 30 stands at 20.
    const struct {
        const char* attributes;
        const char* content;
        int ms;
        const char* picture;
    } cases[] = {
        {"", "", 0, ""},
        {"", " a  b ", 0, "a@0,0 _@10,0 b@20,0 "},
        {"", "<p>a</p><p>b</p>", 0, "a@0,0 b@0,20 "},
        {"", "<br/>a<br/>b", 0, "a@0,10 b@0,20 "},
        {"", "a<br/><tev begin='1s'/>b", 1000, "a@0,0 b@0,10 "},
        {"", "aaaaaa bbbbb", 0, "aaaaaa@0,0 bbbbb@0,10 "},
        {"textWrapOption='noWrap'", "aaaaaa bbbbb", 0, "aaaaaa@0,0 _@60,0 bbbbb@70,0 "},
        {"", "aaaaaaaaaaaa", 0, "aaaaaaaaaaaa@0,0 "},
        {"", "a<span textFontSize='20'>b</span>", 0, "a@0,10 b@10,0 "},
        {"textAlign='right'", "aa", 0, "aa@80,0 "},
        {"textAlign='center' textPlace='center'", "aa", 0, "aa@40,10 "},
        {"textWritingMode='rl' textAlign='end' textPlace='end'", "a b", 0, "a@90,20 _@80,20 b@70,20 "},
        {"textWritingMode='rl' textAlign='left'", "a b", 0, "a@20,0 _@10,0 b@0,0 "},
        {"", "a<clear begin='1s'/><tev begin='2s'/>b", 1000, ""},
        {"", "a<clear begin='1s'/><tev begin='2s'/><p textAlign='right'>b</p>", 2000, "b@90,0 "},
        {"textMode='scroll' textRate='4'", "a<br/>b<br/>c", 2500, "b@0,0 c@0,10 "},
        {"textMode='scroll' textRate='4' textConceal='initial'", "a", 2500, "a@0,20 "},
        {"textMode='scroll' textRate='-4'", "a", 2500, "a@0,0 "},
        {"textMode='crawl' textRate='30' textConceal='both'", "a", 1000, "a@70,0 "},
        {"textMode='crawl' textRate='30' textWritingMode='rl'", "a", 1000, "a@20,0 "},
        {"textMode='crawl' textRate='5' textAlign='center'", "<p>a</p><p>b</p>", 1000, "a@45,0 b@55,0 "},
        {"textMode='jump' textRate='2'", "a<br/>b<br/>c<br/>d", 1000, "c@0,0 d@0,10 "},
        {"textMode='jump'", "a<br/>b<br/>c<br/>d<clear begin='1s'/>e", 1000, "e@0,0 "},
        {"textMode='crawl' textConceal='both' dur='0.5s'", "aa", 250, "aa@40,0 "},
        {"textMode='crawl' textConceal='both' dur='2min'", "aa", 10000, "aa@90,0 "},
        {"textMode='crawl' textConceal='final'", "aa", 1000, "aa@0,0 "},
        {"textMode='crawl' textConceal='final' dur='indefinite'", "aa", 1000, "aa@0,0 "},
    };
    for (const auto& c : cases) {
        back_end text(c.attributes, c.content);
        // Where no rate is given, dur sets the pace. Concealed at both ends, "aa" travels 100 + 20
        // = 120: half of that in 250 of 500 ms leaves it at 40, and in 2 minutes it does 1 per
        // second, so 90 after ten.
        text.evp.advance(c.ms);
        EXPECT_EQ(text.draw(), c.picture) << c.attributes << ": " << c.content;
    }
}

TEST(smiltext_layout, measures_each_word_once) {
    back_end text("textMode='scroll' textRate='30'", "a b<tev begin='1s'/>c");
    text.evp.advance(5000);
    EXPECT_TRUE(text.layout.is_finished());
    // Three words and the space between a and b; the many passes and redraws of five seconds must
    // not measure them again.
    EXPECT_EQ(text.measured, 4);
}

TEST(smiltext_auto_rate, covers_the_distance_that_place_and_conceal_ask_for) {
    using enum smiltext_conceal;
    const struct {
        smiltext_conceal conceal;
        unsigned int from_start, from_center, from_end;
    } cases[] = {{none, 40, 50, 60}, {initial, 60, 60, 60}, {final, 60, 70, 80}, {both, 80, 80, 80}};
    // Text 600 long in a window of 200 travels 400 when it starts at the near edge, 500 from the
    // centre and 600 from the far edge; over 10 s that is 40, 50 and 60. Concealing the start
    // always begins at the far edge, and concealing the end adds the window's 200.
    for (const auto& c : cases) {
        const auto scroll = [&](smiltext_place place) {
            return smiltext_auto_rate({smiltext_mode::scroll, 0, place, c.conceal}, {}, {1, 600}, {1, 200}, 10);
        };
        const auto crawl = [&](smiltext_align align) {
            // With 595 the quotient is 39.5 instead of 40, so equal results show that the rate
            // isn't rounded down.
            return smiltext_auto_rate({smiltext_mode::crawl, 0, {}, c.conceal}, align, {595, 1}, {200, 1}, 10);
        };
        EXPECT_EQ(scroll(smiltext_place::start), c.from_start);
        EXPECT_EQ(scroll(smiltext_place::center), c.from_center);
        EXPECT_EQ(scroll(smiltext_place::end), c.from_end);
        EXPECT_EQ(crawl(smiltext_align::left), c.from_start);
        EXPECT_EQ(crawl(smiltext_align::center), c.from_center);
        EXPECT_EQ(crawl(smiltext_align::right), c.from_end);
    }
    // Text that fits has no distance to cover.
    EXPECT_EQ(smiltext_auto_rate({.m_mode = smiltext_mode::scroll}, {}, {10, 10}, {50, 50}, 10), 0U);
}

}  // namespace
}  // namespace velmora::smil2
