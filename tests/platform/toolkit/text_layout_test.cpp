/*
 * Checks text layout by measuring it and by drawing it on a white picture and looking for the ink.
 * Most tests append runs made by `style_in`, pass the layout to `drawn` and compare the rectangles
 * that `extent_of` finds. Font lookup and the decoding of UTF-16 are tested here too.
 */
#include "toolkit/text_layout.h"

#include "pixels.h"

namespace velmora::toolkit {
namespace {

using namespace test;

text_style style_in(rgb c, paragraph_style paragraph = {}) {
    return {*font::user_font(20), to_paint(c), std::nullopt, paragraph};
}

// The layout gets the width of the picture, 200, so alignment and right-to-left runs can be judged
// by x positions in the picture.
image drawn(text_layout& text) {
    const image picture = solid({200, 100}, white);
    text.set_width(200);
    text.draw(canvas(picture), {});
    return picture;
}

TEST(text_layout, wraps_and_breaks_lines) {
    const auto size_of = [](std::string_view content, bool wraps) {
        text_layout text;
        text.append(content, style_in(black, {.wraps = wraps}));
        text.set_width(100);
        return text.used_size();
    };
    const unsigned line = size_of("word", true).h;
    // The breaks are \n, \r\n taken as one, a lone \r, and a last \n that opens no further line.
    // That gives a, b, an empty line and c: four lines.
    EXPECT_EQ(size_of("a\nb\r\n\rc\n", true).h, 4 * line);
    EXPECT_GT(size_of("several words that do not fit", true).h, line);
    EXPECT_LE(size_of("several words that do not fit", true).w, 100u);
    EXPECT_EQ(size_of("several words that do not fit", false).h, line);
    // A very long line that ends in a byte that is not valid UTF-8 must still be measured, and may
    // exceed the set width as it does not wrap.
    EXPECT_GT(size_of(std::string(100'000, 'm') + "\xff", false).w, 100u);
}

TEST(text_layout, draws_chinese_japanese_and_korean) {
    const auto ink_of = [](std::string_view character) {
        text_layout text;
        text.append(character, style_in(black));
        return extent_of(drawn(text), black);
    };
    // What no font has shows as a box, taller than it is wide; each of these is one stroke across.
    const lib::rect missing = ink_of("\u0378");
    // The strokes below prove something only if the box for a missing character would fail their
    // check, so that is established first.
    ASSERT_GT(missing.h, missing.w);
    for (const char* stroke : {"\u4e00", "\u30fc", "\u3161"}) {
        const lib::rect ink = ink_of(stroke);
        EXPECT_GT(ink.w, 4 * ink.h) << stroke;
    }
}

TEST(text_layout, aligns_whether_or_not_it_wraps) {
    for (const bool wraps : {true, false}) {
        const auto middle_with = [&](text_alignment alignment) {
            text_layout text;
            text.append("MM", style_in(red, {alignment, false, wraps}));
            const lib::rect ink = extent_of(drawn(text), red);
            // The picture is 200 wide, so centred ink has its middle near 100, whatever the width
            // of the letters.
            return (ink.left() + ink.right()) / 2;
        };
        EXPECT_LT(middle_with(text_alignment::left), 30);
        EXPECT_NEAR(middle_with(text_alignment::center), 100, 3);
        EXPECT_GT(middle_with(text_alignment::right), 170);
    }
}

TEST(text_layout, orders_right_to_left_script_and_paints_only_its_own_background) {
    text_style first = style_in(red, {.right_to_left = true});
    first.background = to_paint(yellow);
    text_layout text;
    text.append("אבג", first);
    text.append("אבג", style_in(blue));
    const image picture = drawn(text);
    // With no tolerance, pixels at the edges of the letters, where red blends into yellow, are not
    // taken for background.
    const lib::rect background = extent_of(picture, yellow, 0);
    // The blue run comes second in the text, so in right-to-left order it must end where the
    // yellow of the first run begins, or further left.
    EXPECT_LE(extent_of(picture, blue).right(), background.left());
    // A union that leaves the background unchanged means that the red letters lie wholly within
    // it.
    EXPECT_EQ(background | extent_of(picture, red), background);
    EXPECT_LT(background.w, 60u);
}

TEST(font, knows_installed_and_well_known_families_only) {
    for (const char* family : {"Times", "Monaco", "Helvetica Neue", "dejavu sans"})
        EXPECT_TRUE(font::of_family(family, 0)) << family;
    EXPECT_FALSE(font::of_family("No Such Family", 12));
    EXPECT_FALSE(font::user_font(-1));
    EXPECT_FALSE(font::user_font(1e9));
}

TEST(utf16, pairs_surrogates_and_replaces_a_lone_one) {
    // The length is given because the bytes include zeros. In big-endian order they are 00e9, the
    // pair d83d de00, a lone d83d and one odd byte; the last two together yield a single
    // replacement character.
    EXPECT_EQ(utf16_to_utf8({"\x00\xe9\xd8\x3d\xde\x00\xd8\x3d\x00", 9}, true), "é😀\ufffd");
    EXPECT_EQ(utf16_to_utf8({"\xe9\x00", 2}, false), "é");
}

}  // namespace
}  // namespace velmora::toolkit
