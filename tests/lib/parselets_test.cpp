/*
 * Runs each parselet over a table of texts and compares the number of characters taken, the
 * iterator and the value. A parselet takes the longest prefix it understands and leaves the rest,
 * so a text with a bad tail can still match in part. Times come out in milliseconds. The last two
 * tests cover alternatives and sequences put together from smaller parselets, at compile time and
 * at run time.
 */
#include "lib/value_parselets.h"
#include "support/log_capture.h"
#include "velmora/lib/geometry.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora::lib {
namespace {

// A case with a text and nothing more expects a refusal, because the count starts at -1.
template <class Value>
struct parse_case {
    std::string text;
    int count = -1;
    Value value{};
};

/// Checks the count, the iterator and, after a match, `value_of` the parselet.
template <class P, class Value = typename P::result_type, class Getter = decltype(&P::m_result)>
void expect_parses(std::initializer_list<parse_case<Value>> cases, Getter value_of = &P::m_result) {
    for (const auto& [text, count, value] : cases) {
        SCOPED_TRACE(text);
        // A new parselet for each case keeps one result from leaking into the next.
        P p;
        auto it = text.begin();
        EXPECT_EQ(p.parse(it, text.end()), count);
        // After a refusal the iterator must be where it began, so that a caller can try something
        // else there.
        EXPECT_EQ(it - text.begin(), std::max(count, 0));
        if (count < 0) continue;
        EXPECT_EQ(std::invoke(value_of, p), value);
    }
}

TEST(parselets, read_digits_and_names) {
    // The largest int is taken, and one more is refused instead of wrapping to a negative number.
    expect_parses<int_p>({{"007x", 3, 7}, {"2147483647", 10, 2147483647}, {"2147483648"}, {"-7"}, {""}});
    // The digits are those after a decimal point, read as thousandths: "5" is 500 and "05" is 50.
    // Digits past the third are consumed but cut off, so 123999999999999 gives 123.
    expect_parses<fraction_p>({{"5", 1, 500}, {"05", 2, 50}, {"123999999999999", 15, 123}, {"x"}});
    expect_parses<xml_name_p>({{"1a.b-c_d:e(", 10, "1a.b-c_d:e"}, {" a"}, {"\xe9"}});
}

TEST(parselets, read_numbers) {
    // Placed after "0." the zeros lead to a value too small for a double, which becomes 0; placed
    // after "1" they make one too large, which is refused.
    const std::string zeros(400, '0');
    expect_parses<number_p>({{"  -  12.50", 10, -12.5},
                             {"+.25", 4, 0.25},
                             {"5.", 2, 5},
                             {"1e3", 1, 1},
                             {"0.3333333333333", 15, 0.3333333333333},
                             {"0." + zeros + "1", 403, 0},
                             {"1" + zeros},
                             {"."},
                             {"+-1"},
                             {"inf"}});
    // A minus sign can start the next number without a space before it. The trailing space is not
    // counted, and a comma ends the list.
    expect_parses<number_list_p>({{"1 2-3 ", 5, {1, 2, -3}}, {"1,2", 1, {1}}, {""}});
}

TEST(parselets, read_lengths_and_points) {
    // Halves round upwards, so 10.5 becomes 11 and -10.5 becomes -10.
    expect_parses<region_dim_p, int>({{"10.5px", 6, 11}, {" -10.5 ", 7, -10}, {"auto"}, {"9999999999"}},
                                     [](const auto& p) { return p.m_result.absolute_value; });
    // The -1 marks a length that is not relative: in "50pt" the unit is unknown, so 50 alone is
    // taken as an absolute length.
    expect_parses<region_dim_p, double>({{"50 %", 4, 0.5}, {"50pt", 2, -1}}, [](const auto& p) {
        return p.m_result.is_relative ? p.m_result.relative_value : -1;
    });
    // The brackets are optional, but an opening one must be closed. Fractions are cut towards
    // zero, so 1.9 and -1.9 give 1 and -1.
    expect_parses<point_p, point>(
        {{"(10 , 20 )", 10, {10, 20}}, {"1.9 -1.9", 8, {1, -1}}, {"10,20)", 5, {10, 20}}, {"(10,20"}, {"1 9999999999"}},
        [](const auto& p) { return point(p.m_result.x, p.m_result.y); });
}

TEST(parselets, read_clock_values) {
    // A failed longer form falls back to a shorter one: "01:02.x" has no digit after the point, so
    // just "01" is read, as one second. A unit must touch its number, so "10 s" stops after 10.
    // 597 hours are 2,149,200,000 ms, more than an int holds, and are refused.
    expect_parses<clock_value_p>({{"02:30", 5, 150'000},
                                  {"1:02:03.5", 9, 3'723'500},
                                  {"00:00:01.12345678901", 20, 1123},
                                  {"01:02.x", 2, 1000},
                                  {"1.5min", 6, 90'000},
                                  {"2h", 2, 7'200'000},
                                  {"10 s", 2, 10'000},
                                  {"0.5ms", 5, 1},
                                  {"3m", 1, 3000},
                                  {"-5s", 3, -5000},
                                  {"2147483647ms", 12, 2147483647},
                                  {"2147483648ms"},
                                  {"597:00:00"},
                                  {"99999999999:00"},
                                  {"1:99999999999"},
                                  {"s"}});
    expect_parses<offset_value_p>({{"-1.5s", 5, -1500}, {" + 2s", 5, 2000}, {"- 01:00", 7, -60'000}, {"-"}});
}

TEST(parselets, read_clip_times) {
    const test::log_capture log;
    // At 25 frames a second a frame lasts 40 ms, so one second and 12 frames give 1000 + 480 =
    // 1480. A sub-frame is half a frame, which makes 1.1 frames at the default rate 50 ms.
    expect_parses<mediaclipping_p>({{"10s", 3, 10'000},
                                    {" npt=00:00:10", 13, 10'000},
                                    {"smpte=01:00:00:00", 17, 3'600'000},
                                    {"smpte-25=00:00:01:12", 20, 1480},
                                    {"smpte=00:00:00:01.1", 19, 50},
                                    {"smpte-30-drop=00:00:00:01", 25, 33},
                                    {"smpte-24=00:00:00:29", 20, 968},
                                    {"smpte=00:01"},
                                    {"smpte=9999:00:00"},
                                    {"xyz"}});
    // Checked before the next call because the capture accumulates; it also shows that the refused
    // texts above log nothing.
    EXPECT_EQ(log.text(), "");

    // Minutes 61, frames 30 and sub-frame 2 are each out of range and count as 0 with a message,
    // which leaves the 2 seconds.
    expect_parses<mediaclipping_p>({{"smpte=00:61:02:30.2", 19, 2000}});
    EXPECT_TRUE(log.contains("Failed to parse smpte minutes/seconds. Value out of range [0,59]"));
    EXPECT_TRUE(log.contains("Failed to parse smpte frames. Value out of range [0,29]"));
    EXPECT_TRUE(log.contains("Failed to parse smpte sub-frames. Value out of range [0,1]"));
}

TEST(parselets, choose_the_longest_alternative_and_then_the_first) {
    auto choice = make_or_trio_p(literal_p<'-'>(), make_star(delimiter_p("-+")), literal_cstr_p("-+"));
    const auto& [single, run, literal] = choice.m_result;
    // The run and the literal both take two characters, and the run wins because it comes first.
    // With "-x" the single character and the run tie at one, so the single one wins. Losing
    // alternatives are left unmatched.
    EXPECT_EQ(parse_prefix(choice, "-+x"), 2);
    EXPECT_TRUE(!single.matched && run.matched && !literal.matched);
    EXPECT_EQ(run.value, (std::list{'-', '+'}));
    EXPECT_EQ(parse_prefix(choice, "-x"), 1);
    EXPECT_TRUE(single.matched && !run.matched);
}

TEST(parselets, combine_at_run_time) {
    auto* pair = new list_p;
    pair->push_back(new int_p);
    pair->push_back(new literal_p<':'>);
    pair->push_back(new int_p);
    options_p options;
    options.push_back(new int_p);
    // The pair is added after the plain number yet wins on "1:23" by being longer. On "1:x" the
    // pair fails as a whole and the number takes the 1.
    options.push_back(pair);

    EXPECT_EQ(parse_prefix(options, "1:23"), 4);
    EXPECT_EQ(options.m_result, pair);
    EXPECT_EQ(parse_prefix(options, "1:x"), 1);
    EXPECT_EQ(parse_prefix(options, "x"), -1);
}

}  // namespace
}  // namespace velmora::lib
