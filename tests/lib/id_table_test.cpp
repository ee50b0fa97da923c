/*
 * Fills one table with 5000 prefixed ids, then checks lookup, refusal of a duplicate, the empty id
 * as an ordinary key, and clearing.
 */
#include "velmora/lib/id_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::lib {
namespace {

TEST(id_table, finds_each_id_through_many_growths_and_lets_the_first_keep_it) {
    constexpr int count = 5000;
    // The vector gets its full size at once, so the addresses put in the table stay valid; the
    // spare last element stands for ids added outside the loop.
    std::vector<int> values(count + 1);
    id_table<int> table;
    EXPECT_EQ(table.find("a0"), nullptr);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(table.add("a" + std::to_string(i), &values[i]));
    EXPECT_FALSE(table.add("a7", &values[count]));
    EXPECT_TRUE(table.add("", &values[count]));
    EXPECT_EQ(table.size(), count + 1U);

    for (int i = 0; i < count; ++i) ASSERT_EQ(table.find("a" + std::to_string(i)), &values[i]) << i;
    EXPECT_EQ(table.find(""), &values[count]);
    for (const char* absent : {"a", "a5000", "b0", "a00", "A1"}) EXPECT_EQ(table.find(absent), nullptr) << absent;

    table.clear();
    EXPECT_EQ(table.size(), 0U);
    EXPECT_EQ(table.find("a1"), nullptr);
}

}  // namespace
}  // namespace velmora::lib
