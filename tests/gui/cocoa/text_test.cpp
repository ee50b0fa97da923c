/*
 * Draws text files, smilText and a page, and judges them by where their pixels land. glyphs_of
 * plays a text file and returns the extent of its yellow ink, while play_smiltext starts a
 * smilText whose characters box_at finds by their background colour. box_at moves the clock on
 * through `at`, so its times must not go down within one document; a new play starts again from 0.
 */
#include "stage_test.h"

namespace velmora::gui::cocoa {
namespace {

using namespace test;
using namespace std::string_literals;

class text : public stage_test {
protected:
    /// Where the glyphs of a text file land.
    lib::rect glyphs_of(const std::string& bytes, const std::string& params = "") {
        folder.write("a.txt", bytes);
        play(layout(),
             "<text region='r' src='a.txt' dur='1s'><param name='color' value='yellow'/>" + params + "</text>");
        // The wide tolerance of 150 takes in the blended edges of the glyphs, where box_at can ask
        // for the exact colour of a flat background.
        return extent_of(at(100), yellow, 150);
    }

    // The brush `after` begins with the marker m, which puts the moment of the marker into the
    // trace. Content without such a marker leaves it unstarted.
    void play_smiltext(const std::string& attributes, const std::string& content, const std::string& region = "") {
        play(layout(region), "<par><smilText id='t' region='r' dur='20s' textColor='yellow' " + attributes + ">" +
                                 content + "</smilText><brush id='after' begin='t.marker(m)' dur='1s'/></par>");
    }

    /// The box of a smilText's characters at that time.
    lib::rect box_at(unsigned ms, rgb background = blue) { return extent_of(at(ms), background, 0); }

    // A background has straight edges in one flat colour, so positions can be compared to the
    // pixel. Two colours tell two spans apart.
    static std::string boxed(const std::string& content, const std::string& background = "blue") {
        return "<span textBackgroundColor='" + background + "'>" + content + "</span>";
    }
};

TEST_F(text, every_encoding_gives_the_same_glyphs) {
    const lib::rect expected = glyphs_of("Hé!");
    ASSERT_FALSE(expected.empty());
    // UTF-16 in both byte orders, each with its mark. The s suffix keeps the zero bytes, at which
    // a plain literal would end.
    EXPECT_EQ(glyphs_of("\xff\xfeH\0\xe9\0!\0"s), expected);
    EXPECT_EQ(glyphs_of("\xfe\xff\0H\0\xe9\0!"s), expected);
    EXPECT_FALSE(log.contains("not UTF-8"));
    // Here \xe9 would open a sequence of three bytes in UTF-8, and "!" does not continue it. The
    // width is only bounded, as another character may stand for the byte.
    EXPECT_GE(glyphs_of("H\xe9!").w, expected.w);
    EXPECT_EQ(log.count("not UTF-8"), 1);
}

TEST_F(text, a_file_wraps_and_is_clipped_to_its_region) {
    std::string words;
    for (int i = 0; i < 500; ++i) words += "many words ";
    const lib::rect glyphs = glyphs_of(words, "<param name='font-size' value='22'/>");
    EXPECT_EQ(glyphs & region_area, glyphs);
    // One line at size 22 could not be this high, so the words did wrap.
    EXPECT_GT(glyphs.h, 60u);
}

TEST_F(text, parameters_choose_the_font) {
    const lib::rect plain = glyphs_of("iiii");
    EXPECT_GT(glyphs_of("iiii", "<param name='font-size' value='36'/>").h, 2 * plain.h);
    // The narrow letter makes the width tell: a fixed-pitch font gives each i a full cell.
    EXPECT_GT(glyphs_of("iiii", "<param name='font-family' value='Monaco'/>").w, 2 * plain.w);
    EXPECT_EQ(glyphs_of("iiii", "<param name='font-family' value='Nonesuch'/>"), plain);
    EXPECT_EQ(log.count("param: font-family \"Nonesuch\" unknown"), 1);
}

TEST_F(text, smiltext_appends_clears_and_reports_markers) {
    play_smiltext("", boxed("one ") + "<tev id='m' begin='1s'/>" + boxed(" two", "red") + "<clear begin='2s'/>" +
                          boxed("three", "red"));
    const lib::rect first = box_at(500);
    EXPECT_EQ(first.left_top(), region_area.left_top());
    EXPECT_TRUE(box_at(500, red).empty());
    // The red box starts where the blue one ends, so the second part joined the same line instead
    // of replacing the first.
    EXPECT_EQ(box_at(1500, red).left(), first.right());
    EXPECT_THAT(player().trace.take(), testing::HasSubstr("1000 start after"));
    EXPECT_TRUE(box_at(2500).empty());
    EXPECT_EQ(box_at(2500, red).left_top(), region_area.left_top());
}

TEST_F(text, smiltext_is_aligned_placed_and_ordered) {
    play_smiltext("textAlign='end' textPlace='end'", boxed("word"));
    EXPECT_EQ(box_at(0).right(), region_area.right());
    // The region ends at 90, so one line of 14 pixels has its top at 76.
    EXPECT_EQ(box_at(0).top(), region_area.bottom() - 14);

    play_smiltext("textWritingMode='rl-tb'", boxed("word"));
    EXPECT_EQ(box_at(0).right(), region_area.right());

    // Overridden to run from the right, the dots come to stand left of the letters. The copy keeps
    // the rows above 17, which the dots on the baseline do not reach, so the ink found is that of
    // the M's.
    play_smiltext("", "<span textDirection='rtlo'>MMM..............</span>");
    EXPECT_GT(extent_of(at(0).copy({{0, 0}, {200, 17}}), yellow, 150).left(), region_area.left() + 25);
}

TEST_F(text, chinese_and_japanese_show_their_glyphs_as_a_file_as_smiltext_and_in_a_page) {
    folder.write("a.txt", "\u4e00");
    folder.write("a.xhtml", "<?xml version='1.0'?><html xmlns='http://www.w3.org/1999/xhtml' xml:lang='ja'><body "
                            "style='background: black; color: yellow; font-size: 40px'>\u30fc</body></html>");
    for (const std::string item :
         {"<text region='r' src='a.txt' dur='9s'><param name='color' value='yellow'/>"
          "<param name='font-size' value='40'/></text>",
          "<smilText region='r' dur='9s' textColor='yellow' textFontSize='40px'>\u4e00</smilText>",
          "<text region='r' src='a.xhtml' dur='9s'/>"}) {
        play(layout(), item);
        // Time stands still while the main loop turns, for a page may arrive later than the clock
        // says.
        ASSERT_TRUE(eventually([&] { return advance(0), !extent_of(picture(), yellow, 150).empty(); })) << item;
        // A box stands where a font lacks a character; these are one stroke across.
        const lib::rect ink = extent_of(picture(), yellow, 150);
        EXPECT_GT(ink.w, 4 * ink.h) << item;
        player().close();
    }
}

TEST_F(text, smiltext_backgrounds_keep_their_opacity) {
    play_smiltext("mediaBackgroundOpacity='50%'", boxed("word"), "backgroundColor='red'");
    // Half of blue over half of red is 0x80 in each of the two channels.
    EXPECT_EQ(extent_of(at(0), rgb{0x800080}, 1).left_top(), region_area.left_top());
}

TEST_F(text, smiltext_crawls_and_scrolls_at_its_rate_inside_its_region) {
    play_smiltext("textMode='crawl' textRate='50px' textConceal='initial'", boxed("a few words"));
    EXPECT_TRUE(box_at(0).empty());
    // Two seconds at 50 pixels bring the box 100 in from the right edge. After 3.5 s it would be
    // 175 in, beyond the region's 160, so it is cut off at the left edge.
    EXPECT_EQ(box_at(2000).left(), region_area.right() - 100);
    EXPECT_EQ(box_at(3500).left(), region_area.left());

    play_smiltext("textMode='crawl' textRate='50'", "\n  <p textAlign='right'>" + boxed("word") + "</p>\n");
    EXPECT_EQ(box_at(2000).left(), region_area.right() - 100);

    // The automatic rate takes one line through the region in 11 s: 80 pixels and a line's height, rounded up.
    play_smiltext("textMode='scroll' textConceal='both'", boxed("word"));
    // With a line of 14 pixels, 94 / 11 is about 8.5, rounded up to 9 a second: 45 pixels after 5
    // s.
    EXPECT_EQ(box_at(5000).top(), region_area.bottom() - 5 * 9);
}

TEST_F(text, smiltext_jumps_by_its_rate_when_a_line_does_not_fit) {
    // The region holds five lines, and a `br` takes two.
    play_smiltext("textMode='jump' textRate='3'",
                  boxed("1", "red") + "<br/><p>3</p><p>4</p><p>" + boxed("5") + "</p><tev begin='1s'/>6");
    const auto line = static_cast<int>(box_at(500, red).h);
    // The 5 stands on the fifth line. The 6 needs a sixth, so the text jumps by three lines and
    // the 5 ends up on the second.
    EXPECT_EQ(box_at(500).top(), region_area.top() + 4 * line);
    EXPECT_EQ(box_at(1500).top(), region_area.top() + line);
}

}  // namespace
}  // namespace velmora::gui::cocoa
