/*
 * Checks the schema's table of element roles and the names of its kinds, with one row of expected
 * answers per tag.
 */
#include "common/schema.h"

#include <gtest/gtest.h>

namespace velmora::common {
namespace {

TEST(schema, each_kind_of_element_has_its_roles) {
    const struct {
        const char* tag;
        time_container_type container;
        layout_type layout;
        // Flags left out of a row are false, so a row need only run to its last true one.
        bool timed = false;
        bool discrete = false;
        bool animation = false;
        bool command = false;
    } cases[] = {
        {"body", tc_seq, l_none, true},
        {"video", tc_none, l_media, true},
        {"img", tc_none, l_media, true, true},
        {"set", tc_none, l_media, true, false, true},
        {"send", tc_none, l_media, true, true, false, true},
        {"regPoint", tc_none, l_regpoint},
        {"regpoint", tc_none, l_none},
        {"switch", tc_none, l_none},
    };
    const schema& s = *schema::get_instance();
    // Tags are matched by case: "regPoint" has a layout type, while "regpoint" is unknown and gets
    // `l_none`. An element such as "switch" may have no role here at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(s.get_time_type(c.tag), c.container);
        EXPECT_EQ(s.get_layout_type(c.tag), c.layout);
        EXPECT_EQ(s.is_time_element(c.tag), c.timed);
        EXPECT_EQ(s.is_discrete(c.tag), c.discrete);
        EXPECT_EQ(s.is_animation(c.tag), c.animation);
        EXPECT_EQ(s.is_statecommand(c.tag), c.command);
    }
}

TEST(schema, kinds_have_names) {
    EXPECT_STREQ(time_container_type_as_str(tc_seq), "seq");
    EXPECT_STREQ(layout_type_as_str(l_regpoint), "regpoint");
    // Not every layout type has a name of its own; media shares the text "none".
    EXPECT_STREQ(layout_type_as_str(l_media), "none");
}

}  // namespace
}  // namespace velmora::common
