#include "velmora/lib/growing_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace velmora::lib {
namespace {

// For the thread sanitizer too: readers go through the list while it grows.
TEST(growing_list, shows_a_reader_what_was_added_in_order_while_it_grows) {
    constexpr int added = 2000;
    growing_list<std::unique_ptr<int>> list;
    std::atomic<bool> complete = false;
    std::atomic<int> errors = 0;
    std::vector<std::jthread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            for (bool last = false; !last;) {
                last = complete;
                int expected = 0;
                for (const auto& value : list)
                    if (*value != expected++) ++errors;
                if (last && expected != added) ++errors;
            }
        });
    for (int i = 0; i < added; ++i) list.emplace_back(std::make_unique<int>(i));
    complete = true;
    readers.clear();
    EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace velmora::lib
