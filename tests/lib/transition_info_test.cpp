/*
 * Builds a transition node from a list of attributes, turns it into a description and checks the
 * fields. Bad optional values are logged and replaced by defaults, while a missing or unknown type
 * yields no description at all.
 */
#include "velmora/lib/transition_info.h"

#include "support/log_capture.h"
#include "velmora/lib/node.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmora::lib {
namespace {

// Taken by value because the closing null is appended here. The node is gone when this returns, so
// the result has to stand without it.
std::unique_ptr<transition_info> describe(std::vector<const char*> attributes) {
    attributes.push_back(nullptr);
    const std::unique_ptr<node> n(get_builtin_node_factory()->new_node("transition", attributes.data(), nullptr));
    return std::unique_ptr<transition_info>(transition_info::from_node(n.get()));
}

TEST(transition_info, reads_its_attributes) {
    const auto info = describe({"type", "fade", "subtype", "crossfade", "dur", " 2s ", "startProgress", "0.25",
                                "endProgress", "0.5x", "scope", "screen"});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->m_type, 36);
    EXPECT_EQ(info->m_subtype, "crossfade");
    EXPECT_EQ(info->m_dur, 2000);
    EXPECT_EQ(info->m_start_progress, 0.25);
    // Progress is read as a leading number, so the x after 0.5 is ignored, and spaces around the
    // duration are ignored too.
    EXPECT_EQ(info->m_end_progress, 0.5);
    EXPECT_EQ(info->m_scope, scope_screen);
}

TEST(transition_info, replaces_bad_values_by_defaults) {
    const test::log_capture log;
    const auto info = describe({"type", "barWipe", "dur", "long", "endProgress", "x", "scope", "Screen"});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->m_dur, 1000);
    EXPECT_EQ(info->m_end_progress, 1.0);
    EXPECT_EQ(info->m_scope, scope_region);
    EXPECT_TRUE(log.contains("transition: illegal value for dur attribute (long)"));
    // One error each for dur, endProgress and scope; keywords are compared by exact case, so
    // "Screen" is not known.
    EXPECT_EQ(log.count("ERROR"), 3);
}

TEST(transition_info, needs_a_known_type) {
    const test::log_capture log;
    EXPECT_FALSE(describe({}));
    EXPECT_TRUE(log.contains("transition: no `type' attribute"));
    // Unlike the duration, the type is not trimmed, so the leading space makes it unknown.
    EXPECT_FALSE(describe({"type", " fade"}));
    EXPECT_TRUE(log.contains("transition: unknown type=\" fade\""));
    EXPECT_EQ(repr(transition_type(38)), "audioVisualFade");
    // The value 39 lies just past the last known type and must still give a text.
    EXPECT_EQ(repr(transition_type(39)), "<unknown transition type>");
}

}  // namespace
}  // namespace velmora::lib
