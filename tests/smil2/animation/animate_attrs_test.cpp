/*
 * Feeds attribute strings to `animate_attrs` and checks the values, key times and splines it reads
 * from them, along with the messages it logs for faulty ones. The `animation` fixture parses a
 * small document around the attributes, and its log is examined after the values have been read,
 * since reading them produces further messages.
 */
#include "smil2/animation/animate_attrs.h"

#include "smil2/animation/animated_values.h"
#include "support/documents.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>

namespace velmora::smil2 {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// An `animate` element in a `par`, which is its target.
struct animation {
    // The attributes go into the markup as they are, so they must be quoted and must hold no
    // characters that XML reserves.
    explicit animation(const std::string& attributes)
        : document(test::parse_document(test::smil_text("<par id='p'><animate id='a' " + attributes + "/></par>"))),
          attrs(document->get_node("a"), document->get_node("p")) {}

    // The element type selects the way the attributes are parsed; the same animation can be read
    // as several types.
    template <class T>
    std::vector<T> values() const {
        std::vector<T> list;
        attrs.get_values(list);
        return list;
    }

    // The order of the members matters: the log has to exist before the document is parsed, and
    // the document before `attrs`, which is built from its nodes.
    test::log_capture log;
    std::unique_ptr<lib::document> document;
    animate_attrs attrs;
};

TEST(animate_attrs, lists_the_values_of_each_kind_of_animation) {
    // A path leaves no values, `values` wins over `to`, and `to` wins over `by`. An empty item is
    // dropped, a percent sign is ignored and x counts as 0. With `by`, the end is the sum: 5 and
    // 10 give 5 and 15, and without `from` the start is 0.
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"values=' 1 ; ;2.5%;x' to='9'", {1, 2.5, 0}},
        {"from='5' to='7' by='9'", {5, 7}},
        {"from='5' by='10'", {5, 15}},
        {"to='7' by='9'", {7}},
        {"by='10'", {0, 10}},
        {"from='5'", {}},
        {"path='M 0 0 L 1 1' values='1'", {}},
    };
    for (const auto& [attributes, values] : cases)
        EXPECT_EQ(animation(std::string("attributeName='soundLevel' ") + attributes).values<double>(), values)
            << attributes;

    EXPECT_THAT(animation("attributeName='coords' from='1,2' to='3,4'").values<std::string>(),
                ElementsAre("1,2", "3,4"));
    // Text cannot be added up, so `by` alone gives no values.
    EXPECT_THAT(animation("attributeName='coords' by='1,2'").values<std::string>(), IsEmpty());
}

TEST(animate_attrs, replaces_faulty_values_and_names_them) {
    // Of the four items only the second is valid, in spite of its spaces and the text after the
    // bracket. The others are no list at all, a bracket left open and three numbers instead of
    // four. Each fault keeps its place with a default value, so the number of items does not
    // change.
    const animation a("attributeName='panZoom' values='x; ( 1, 2 ,30%,4 ) more; (1,2,3,4; 1,2,3'");
    const common::region_dim_spec none;
    EXPECT_THAT(a.values<common::region_dim_spec>(),
                ElementsAre(none, common::region_dim_spec("1,2,30%,4", "panZoomRect"), none, none));
    EXPECT_EQ(a.log.count("WARN\tError in SMIL animation"), 3);
    EXPECT_TRUE(a.log.contains("TRACE\t<animate id=\"a\">: invalid region dim spec\"1,2,3\""));

    // The same attribute read as other types puts a default in place of x as well: auto for a
    // dimension, the origin for a point.
    EXPECT_TRUE(a.values<common::region_dim>().front().is_auto());
    EXPECT_TRUE(a.log.contains("TRACE\t<animate id=\"a\">: invalid region dim \"x\""));
    EXPECT_EQ(repr(a.values<lib::point>().front()), "(0, 0)");
    EXPECT_TRUE(a.log.contains("ERROR\t<animate id=\"a\">: invalid point \"x\""));
}

TEST(animate_attrs, skips_faulty_key_times_and_splines) {
    // Unlike faulty values, faulty entries here are left out: .5s for its unit, one spline for
    // having three numbers, the other for ending in x.
    const animation a("attributeName='left' to='1' keyTimes='0;.5s;1' keySplines='0  .5 .5 1;1 2 3;1 2 3 x'");
    std::vector<double> times;
    std::vector<qtuple> splines;
    a.attrs.get_key_times(times);
    a.attrs.get_key_splines(splines);
    EXPECT_THAT(times, ElementsAre(0, 1));
    EXPECT_THAT(splines, ElementsAre(qtuple{0, 0.5, 0.5, 1}));
    EXPECT_EQ(a.log.count("ERROR\t<animate id=\"a\" keyTimes=\"0;.5s;1\">: invalid keyTime"), 1);
    EXPECT_EQ(a.log.count("invalid keySplines"), 2);
}

TEST(animate_attrs, accepts_only_key_times_that_can_space_the_values) {
    const struct {
        std::vector<double> times;
        // For three values there must be three times, rising from 0 and not above 1; a repeated
        // time is refused. Linear timing must also end at exactly 1, so 0.9 as the last time is
        // good for discrete timing alone.
        bool linear, discrete;
    } cases[] = {{{0, 0.5, 1}, true, true},     {{0, 0.5, 0.9}, false, true}, {{0, 0.5, 1.5}, false, false},
                 {{0.1, 0.5, 1}, false, false}, {{0, 1, 1}, false, false},    {{0, 1}, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(animation("attributeName='left'").attrs.verify_key_times(c.times, 3), c.linear);
        const animation discrete("attributeName='left' calcMode='discrete'");
        EXPECT_EQ(discrete.attrs.verify_key_times(c.times, 3), c.discrete);
        // The message must appear when the times are refused and be absent when they are accepted.
        EXPECT_EQ(discrete.log.contains("<animate id=\"a\">: invalid key times"), !c.discrete);
    }
}

}  // namespace
}  // namespace velmora::smil2
