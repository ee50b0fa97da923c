/*
 * Checks the arithmetic of smil_time and how the timing attributes of one element are read. The
 * attribute tests parse a short body, build time_attrs on its node "e" and compare the result with
 * a number or with the text of repr. Faulty values are judged by the captured log and by what
 * survives beside them.
 */
#include "smil2/timing/time_attrs.h"

#include "timing_fixture.h"

namespace velmora::smil2 {
namespace {

/// The attributes of the element "e" in a body.
class parsed {
public:
    explicit parsed(const std::string& body) : m_document(with_body(body)), m_attrs(m_document->get_node("e")) {}

    const time_attrs* operator->() const { return &m_attrs; }

private:
    // Must stay before m_attrs: members are initialised in this order, and m_attrs is built from a
    // node of the document.
    std::unique_ptr<lib::document> m_document;
    time_attrs m_attrs;
};

TEST(smil_time, lets_special_values_win_and_saturates) {
    EXPECT_EQ(smil_time::indefinite + 5, smil_time::indefinite);
    // Indefinite wins on the right of a minus too, without turning into minus_infinity; unresolved
    // in turn beats indefinite.
    EXPECT_EQ(5 - smil_time::indefinite, smil_time::indefinite);
    EXPECT_EQ(smil_time::indefinite - smil_time::unresolved, smil_time::unresolved);
    // The sum of 4'000'000'000 does not fit a signed 32-bit integer, so it has to become a special
    // value and not wrap round to a negative time.
    EXPECT_EQ(smil_time(2'000'000'000) + 2'000'000'000, smil_time::indefinite);
    EXPECT_EQ(smil_time(-2'000'000'000) - 2'000'000'000, smil_time::minus_infinity);
    EXPECT_EQ(repr(smil_interval{-20, smil_time::indefinite}), "[-20, indefinite]");
}

TEST(time_attrs, read_every_kind_of_begin_value) {
    // The hyphen in "a-b.end" belongs to the id, while the one after "begin" starts an offset. In
    // "accesskey(+)+2s" the first plus is the key and the second the sign. An offset without a
    // unit is in seconds, so -1.5 gives -1500.
    const std::pair<std::string, std::string> cases[] = {
        {"- 1.5s", "offset -1500"},
        {"a-b.end", "syncbase a-b.end"},
        {"a-b.begin-1s", "syncbase a-b.begin - 1000"},
        {"click + 2min", "event click + 120000"},
        {"a.b.focusInEvent", "event a.b.focusInEvent"},
        {"a.repeat(3)", "repeat a.repeat(3)"},
        {"b.marker( x ) -1.5", "marker b.marker(x) - 1500"},
        {"accesskey(+)+2s", "accesskey accesskey(+) + 2000"},
        {"accesskey())", "accesskey accesskey())"},
        {"accesskey(\u00e9)", "accesskey accesskey(\u00e9)"},
        {"accesskey(\U0001F600)", "accesskey accesskey(\U0001F600)"},
        {"stateChange(score)", "statechange (score)"},
    };
    for (const auto& [text, meaning] : cases) {
        const parsed attrs("<img id='e' begin='" + text + "'/>");
        // Stops the test on an empty list, for which front() would be undefined.
        ASSERT_EQ(attrs->get_begin_list().size(), 1U) << text;
        const sync_value_struct& value = attrs->get_begin_list().front();
        EXPECT_EQ(repr(value.type) + " " + repr(value), meaning);
    }
}

TEST(time_attrs, read_every_form_of_a_duration) {
    // A bare number is in seconds, and colons part hours, minutes and seconds: "0:01:02.5" is 60 +
    // 2.5 s, hence 62'500. Text after a complete value, as in "5sx", is ignored.
    const std::pair<std::string, smil_time> cases[] = {
        {"5", 5000},
        {" 5s ", 5000},
        {"250ms", 250},
        {"007s", 7000},
        {"0", 0},
        {"999999s", 999'999'000},
        {"1234567", 1'234'567'000},
        {"1.5s", 1500},
        {"2min", 120'000},
        {"1h", 3'600'000},
        {"1:30", 90'000},
        {"0:01:02.5", 62'500},
        {"5sx", 5000},
        {"5 s", 5000},
    };
    for (const auto& [text, dur] : cases) {
        const parsed attrs("<img id='e' dur='" + text + "' repeatDur='" + text + "' min='" + text + "'/>");
        EXPECT_EQ(attrs->get_dur(), dur) << text;
        EXPECT_EQ(attrs->get_rdur(), dur) << text;
        EXPECT_EQ(attrs->get_min(), dur) << text;
    }
}

TEST(time_attrs, log_a_faulty_value_and_keep_the_others) {
    const std::pair<std::string, std::string> cases[] = {
        {"1s2", "end: invalid offset [1s2]"},
        {"(x)", "invalid attr"},
        {"a.repeat(x)", "invalid repeat"},
        {"a.marker)x(", "invalid marker"},
        {"stateChange", "invalid stateChange"},
        {"accesskey a", "Invalid accesskey spec"},
        {"accesskey(", "invalid accesskey spec"},
        {"accesskey()", "invalid accesskey spec"},
        {"accesskey(a)x", "Error in SMIL interaction info in document"},
        {"wallclock(12:00)", "Ignoring wallclock in document"},
    };
    for (const auto& [text, message] : cases) {
        const test::log_capture log;
        // The faulty value comes first, so this holds only if the parser goes on past it to the
        // next one in the list.
        EXPECT_TRUE(parsed("<img id='e' end='" + text + ";indefinite'/>")->end_is_indefinite()) << text;
        EXPECT_TRUE(log.contains(message)) << log.text();
    }

    const test::log_capture log;
    const parsed attrs("<img id='e' dur='-1s' transIn='nothing'/>");
    EXPECT_FALSE(attrs->specified_dur());
    EXPECT_TRUE(log.contains("<img id=\"e\" dur=\"-1s\">: invalid dur attr"));
    EXPECT_TRUE(log.contains("img[e] failed to locate transIn element: [nothing]"));
}

TEST(time_attrs, work_out_the_fill) {
    EXPECT_EQ(parsed("<img id='e'/>")->get_fill(), fill_freeze);
    EXPECT_EQ(parsed("<img id='e' repeatCount='2'/>")->get_fill(), fill_remove);
    // With "auto" the fillDefault does not count: the end alone makes it remove.
    EXPECT_EQ(parsed("<img id='e' fill='auto' fillDefault='hold' end='1s'/>")->get_fill(), fill_remove);
    // The value "default" is looked up through "inherit" to the outer par, whose "hold" counts
    // without its blanks.
    EXPECT_EQ(parsed("<par fillDefault=' hold '><par fillDefault='inherit'><img id='e' fill='default'/></par></par>")
                  ->get_fill(),
              fill_hold);
}

TEST(time_attrs, normalise_time_manipulations) {
    EXPECT_EQ(parsed("<img id='e' speed='-2.004'/>")->get_speed(), -2.0);
    EXPECT_EQ(parsed("<img id='e' speed='0.001'/>")->get_speed(), 0.01);
    EXPECT_EQ(parsed("<img id='e' accelerate='7' decelerate='-1'/>")->get_accelerate(), 1.0);
    // Nothing here takes effect: 0.7 + 0.5 exceeds 1, which voids both values, and "True" is not
    // the lower-case keyword.
    EXPECT_FALSE(parsed("<img id='e' speed='0' accelerate='0.7' decelerate='0.5' autoReverse='True'/>")
                     ->has_time_manipulations());
}

}  // namespace
}  // namespace velmora::smil2
