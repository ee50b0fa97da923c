/*
 * Checks by address and content that a kept string stays in place through answers to other
 * questions, the same question on another thread and an equal answer.
 */
#include "python/result_holder.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmora::python {
namespace {

TEST(result_holder, keeps_an_answer_until_the_same_thread_gets_another_to_the_same_question) {
    const std::string coords(100, '1');
    const result_holder<std::string> attributes;
    const char* const first = attributes.keep(coords, "coords").c_str();

    attributes.keep("rect", "shape");
    // Joined at once, so the other thread's answer is complete before the pointer is compared.
    std::thread([&] { attributes.keep("2,2", "coords"); }).join();
    EXPECT_EQ(attributes.keep(coords, "coords").c_str(), first);
    EXPECT_EQ(first, coords);
    EXPECT_EQ(attributes.keep("3,3", "coords"), "3,3");
}

}  // namespace
}  // namespace velmora::python
