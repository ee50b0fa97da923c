/*
 * Checks the string helpers: trimming, splitting, ASCII case, number reading, keyword tables and
 * UTF-8. Many cases sit on a boundary between two similar functions, or between an empty string, a
 * null pointer and an absent value. Failure to read a value is reported as an empty optional.
 */
#include "velmora/lib/strings.h"

#include <gmock/gmock.h>

#include <climits>

namespace velmora::lib {
namespace {

using testing::ElementsAre;

TEST(strings, the_two_trims_differ_in_what_is_white_space) {
    EXPECT_EQ(trim(" \v a b \f"), "a b");
    // The overload for std::string leaves \v and \f in place and strips just the space and the
    // newline here, while the one above strips them all.
    EXPECT_EQ(trim(std::string(" \v a b \f\n")), "\v a b \f");
    EXPECT_EQ(trim(nullptr), "");
    EXPECT_EQ(trim(" \t "), "");
}

TEST(strings, splitting_a_list_appends_its_trimmed_nonempty_items) {
    // The entry already in the list shows that splitting appends and does not clear.
    std::list<std::string> items{"kept"};
    split_trim_list(" a ; ;b;; c d ", items, ';');
    split_trim_list("", items, ';');
    EXPECT_THAT(items, ElementsAre("kept", "a", "b", "c d"));
}

TEST(strings, tokens_include_the_empty_ones) {
    // Each delimiter character splits by itself, so the double slash and the final colon each
    // yield an empty token.
    const tokens_vector tokens("a/b//c:", "/:");
    EXPECT_THAT(tokens, ElementsAre("a", "b", "", "c", ""));
    EXPECT_EQ(tokens.join(1, '-'), "b--c-");
    // There are five tokens, so index 5 is just past the end and joins to nothing.
    EXPECT_EQ(tokens.join(5, '-'), "");
    EXPECT_THAT(tokens_vector(nullptr, "/"), ElementsAre(""));
}

TEST(strings, case_is_ascii_only) {
    // The characters @ and [ are the neighbours of A and Z in ASCII, which catches a range that is
    // one too wide.
    EXPECT_EQ(to_lower("@AZ[É"), "@az[É");
    EXPECT_TRUE(equals_ignoring_case("Host", "hOST"));
    EXPECT_FALSE(equals_ignoring_case("Host", "Hosts"));
}

TEST(strings, taking_a_number_leaves_the_rest) {
    std::string_view text = " +12 -.5e1px";
    // Each success removes its number and the spaces before it: first " +12", then " -.5e1", which
    // is -5. The third call fails and must leave "px" untouched.
    EXPECT_EQ(take_number<int>(text), 12);
    EXPECT_EQ(take_number<double>(text), -5);
    EXPECT_EQ(take_number<double>(text), std::nullopt);
    EXPECT_EQ(text, "px");
    EXPECT_EQ(whole_number<double>(" 1.5 "), 1.5);
    EXPECT_EQ(whole_number<int>("1.5"), std::nullopt);
}

TEST(strings, numbers_are_finite_and_in_range) {
    for (const char* text : {"", " ", "-", ".", "+-1", "- 1", "nan", "-inf", "1e999"})
        EXPECT_EQ(leading_number<double>(text), std::nullopt) << text;
    // Integers beyond the range are held at its limits, whereas a double that is too large, such
    // as 1e999 above, is refused.
    EXPECT_EQ(leading_number<int>("99999999999x"), INT_MAX);
    EXPECT_EQ(leading_number<int>("-99999999999"), INT_MIN);
    EXPECT_EQ(leading_number<unsigned>("-1"), std::nullopt);
}

TEST(strings, a_keyword_table_reads_both_ways) {
    // Two names share the value 1, so the way back gives the first of them. The empty name is a
    // real entry and finds 0, while a null pointer finds nothing.
    static constexpr keyword<int> table[] = {{"one", 1}, {"", 0}, {"uno", 1}};
    static_assert(lookup(table, "uno") == 1);
    EXPECT_EQ(lookup(table, std::string("One")), std::nullopt);
    EXPECT_EQ(lookup(table, ""), 0);
    EXPECT_EQ(lookup(table, nullptr), std::nullopt);
    EXPECT_EQ(name_of(table, 1), "one");
    EXPECT_EQ(name_of(table, 2, "other"), "other");
}

TEST(strings, utf8_characters_are_read_whole_or_not_at_all) {
    const struct {
        std::string_view text;
        char32_t code_point;
        std::size_t length;
    } characters[] = {{"k", U'k', 1},
                      {"\u00e9t\u00e9", U'\u00e9', 2},
                      {"\u20ac", U'\u20ac', 3},
                      {"\U0001F600!", U'\U0001F600', 4},
                      {"\U0010FFFF", U'\U0010FFFF', 4}};
    for (const auto& c : characters) {
        const std::optional<utf8_char> read = first_utf8_char(c.text);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->code_point, c.code_point) << c.text;
        EXPECT_EQ(read->length, c.length) << c.text;
        // The way back must give the same bytes, and just those of the first character.
        EXPECT_EQ(to_utf8(c.code_point), c.text.substr(0, c.length));
    }
    // Empty, a lone follower, cut short, overlong, a surrogate, beyond Unicode, a follower that is not one.
    for (const std::string_view bad :
         {"", "\x80", "\xC3", "\xE2\x82", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
          "\xC3"
          "e"})
        EXPECT_EQ(first_utf8_char(bad), std::nullopt) << testing::PrintToString(bad);
}

}  // namespace
}  // namespace velmora::lib
