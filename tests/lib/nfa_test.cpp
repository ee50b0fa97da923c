/*
 * Builds small automata by chaining calls on an expression, then runs them either as a prefix
 * parser or as a matcher for a whole string. The chained calls change the expression in place, so
 * the order of calls is the order of construction. A global node counter shows whether the
 * explicit free calls release what was built.
 */
#include "lib/nfa.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace velmora::lib {
namespace {

// Returns the length of the longest match, or -1 for none; the iterator must advance by that
// length and stay put on failure.
int longest_prefix(const nfa_expr& e, const std::string& text) {
    e.verify1();
    auto it = text.begin();
    const int count = e.parse(it, text.end());
    EXPECT_EQ(it - text.begin(), std::max(count, 0));
    return count;
}

TEST(nfa, finds_the_longest_prefix) {
    nfa_expr e;
    EXPECT_EQ(longest_prefix(e, "a"), -1);
    e.set_to_char_class("x\xe9").or_expr(nfa_expr().cat_expr("ab").cat_expr(nullptr));
    EXPECT_EQ(longest_prefix(e, "abx"), 2);
    EXPECT_EQ(longest_prefix(e, "a"), -1);
    e.star().star();
    // Four characters match, as ab, then \xe9, then x; the last a starts an ab that never
    // completes. With a star, "a" alone gives the empty match, 0, not -1.
    EXPECT_EQ(longest_prefix(e, "ab\xe9xa"), 4);
    EXPECT_EQ(longest_prefix(e, "a"), 0);
}

TEST(nfa, repeats_within_bounds) {
    for (const auto& [least, most] : {std::pair{0, 0}, {0, 1}, {0, 3}, {1, 3}, {2, 2}}) {
        nfa_expr e;
        e.cat_expr("a").repeat(least, most);
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(nfa_matcher(std::string(n, 'a'), &e).m_matched, least <= n && n <= most) << least << most << n;
    }
    // The count asked for is 5000 and the text has 2000 characters, yet the match stops at the
    // limit on repeats.
    EXPECT_EQ(longest_prefix(nfa_expr().cat_expr("a").power(5000), std::string(2000, 'a')), REPEAT_LIMIT);
}

TEST(nfa, records_adjacent_groups) {
    nfa_expr e;
    e.cat_expr("ab").mark_expr(1).cat_expr(nfa_expr().cat_expr("cd").mark_expr(31)).cat_expr("e");
    const std::unique_ptr<nfa_matcher> matcher(e.create_matcher("abcde"));
    EXPECT_TRUE(matcher->m_matched);
    std::ostringstream text;
    matcher->dump_groups(text);
    EXPECT_EQ(text.str(), "group 0 : abcde\ngroup 1 : ab\ngroup 31 : cd\n");
    EXPECT_FALSE(matcher->match("abcdx"));
}

TEST(nfa, has_independent_clones) {
    const int nodes_before = nfa_node::nfa_nodes_counter;
    nfa_expr e;
    const std::unique_ptr<nfa_expr> copy(e.cat_expr("baa").star().clone());
    e.free();
    // Two rounds of baa make 6, and the seventh character is left. The original is freed first, so
    // shared nodes would show up here.
    EXPECT_EQ(longest_prefix(*copy, "baabaab"), 6);

    std::set<nfa_node*> states;
    copy->get_expr_nodes(states);
    std::ostringstream text;
    text << states;
    EXPECT_EQ(text.str(), "ab$");
    copy->free();
    EXPECT_EQ(nfa_node::nfa_nodes_counter, nodes_before);
}

}  // namespace
}  // namespace velmora::lib
