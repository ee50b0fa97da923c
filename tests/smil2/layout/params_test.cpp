/*
 * Checks how the params of an element and of the group that it names merge into one set, how
 * lookups convert the values, and which faults are logged. Each test parses a small document,
 * builds the set from one node and queries it.
 */
#include "velmora/smil2/params.h"

#include "support/documents.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmora::smil2 {
namespace {

TEST(params, of_the_element_override_those_of_its_group) {
    auto doc = test::parse_document(test::smil_text(R"(
        <text id="t" paramGroup="g">
            <param name="color" value="lime"/> <area/> <param name="color" value="blue"/>
            <param value="nameless"/> <param name="empty"/> <param name="weight" value="large"/>
        </text>)",
                                                    R"(
        <paramGroup id="g"> <param name="color" value="red"/> <param name="size" value="12.5pt"/> </paramGroup>)"));
    const test::log_capture log;
    const std::unique_ptr<params> p(params::for_node(doc->get_node("t")));
    // The lookups below run without the document, so the set must not reach back into its nodes.
    doc.reset();

    // Blue, with red in the low byte: the element's later value beats its own lime and the group's
    // red.
    EXPECT_EQ(p->get_color("color", 1), 0xff0000u);
    EXPECT_EQ(p->get_color("missing", 1), 1u);
    EXPECT_EQ(p->get_float("size", 1), 12.5);
    // A value that is no number yields 0; the default of 1 is for names that are missing.
    EXPECT_EQ(p->get_float("weight", 1), 0);
    EXPECT_EQ(p->get_float("missing", 1), 1);
    EXPECT_EQ(p->get_str("empty"), nullptr);
    EXPECT_TRUE(log.contains(R"(<param> missed "name" attribute)"));
    EXPECT_TRUE(log.contains(R"(<param> missed "value" attribute)"));
}

TEST(params, are_null_for_an_element_without_any) {
    const auto doc = test::parse_document(test::smil_text(R"(<text id="bare"/> <text id="lost" paramGroup="g"/>)"));
    const test::log_capture log;
    EXPECT_EQ(params::for_node(doc->get_node("bare")), nullptr);
    EXPECT_EQ(params::for_node(doc->get_node("lost")), nullptr);
    EXPECT_EQ(log.count(R"(param="g": ID not found)"), 1);
}

}  // namespace
}  // namespace velmora::smil2
