/*
 * Checks how loggers are shared by name, how a record is laid out, where each level sends its
 * messages, and when a record ends the process. Output is read back through a capture tied to one
 * logger, while the layout switches are static and so have to be put back after use. The last test
 * writes a byte buffer to a standard stream.
 */
#include "velmora/lib/logger.h"

#include "lib/ostream.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>

#include <iostream>
#include <sstream>

namespace velmora::lib {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

// The level is changed just while the logger is made, then put back. The name must be new, since
// get_logger returns the existing object for a known one.
logger* logger_at_level(const char* name, int level) {
    const int before = logger::default_level;
    logger::set_loggers_level(level);
    logger* const made = logger::get_logger(name);
    logger::set_loggers_level(before);
    return made;
}

TEST(logger, has_one_object_for_each_name) {
    EXPECT_EQ(logger::get_logger(), logger::get_logger(""));
    EXPECT_EQ(logger::get_logger(), logger::get_logger("app_logger"));
    EXPECT_EQ(logger::get_logger(nullptr, 3), logger::get_logger("app_logger:3"));
    EXPECT_NE(logger::get_logger(), logger::get_logger(nullptr, 3));
}

TEST(logger, writes_the_fields_that_are_switched_on) {
    logger* const named = logger::get_logger(std::string(60, 'n').c_str());
    test::log_capture log(named);
    named->warn("x=%d", 5);
    EXPECT_THAT(log.text(), MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2} WARN\tx=5\n"));

    log.clear();
    logger::logdate = logger::logname = true;
    logger::logtime = logger::loglevel = false;
    // Message and name are cut separately: 5000 characters leave 4095, and the 60 of the name
    // leave 48.
    named->trace("%s", std::string(5000, 'x').c_str());
    logger::logdate = logger::logname = false;
    logger::logtime = logger::loglevel = true;
    EXPECT_THAT(log.text().substr(0, 11), MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2} "));
    EXPECT_EQ(log.text().substr(11), std::string(4095, 'x') + '[' + std::string(48, 'n') + "]\n");
}

TEST(logger, routes_messages_by_level) {
    // Static, so that the lambda below can reach it without a capture.
    static std::vector<std::string> shown;
    logger* const routed = logger_at_level("routed", logger::level_trace);
    const test::log_capture log(routed);
    routed->set_show_message([](int level, const char* text) { shown.push_back(std::to_string(level) + text); });
    routed->debug("dropped");
    routed->trace("stream");
    routed->show("callback");
    routed->warn("both");

    // The digit is the level: show has 2 and reaches the callback alone, warn has 3 and reaches
    // both outputs, and trace reaches the stream alone.
    EXPECT_THAT(shown, ElementsAre("2callback", "3both"));
    EXPECT_THAT(log.text(), MatchesRegex("[0-9: ]*TRACE\tstream\n[0-9: ]*WARN\tboth\n"));
}

TEST(logger, aborts_after_a_fatal_record_unless_it_is_silenced) {
    logger_at_level("silent", logger::level_fatal + 1)->fatal("ignored");
    logger::assert_expr(true, "holds");

    // A death test runs its statement in a child process and matches what that writes to stderr,
    // so this redirection leaves the parent's logger as it was.
    const auto to_stderr = [] { logger::get_logger()->set_std_ostream(std::cerr); };
    EXPECT_DEATH((to_stderr(), logger::get_logger()->fatal("the end")), "FATAL\tthe end");
    EXPECT_DEATH((to_stderr(), logger::assert_expr(false, "%d > 2", 1)), "Assertion failed: 1 > 2");
}

TEST(std_ostream, writes_the_rest_of_a_buffer) {
    std::ostringstream text;
    byte_buffer buffer({'a', 'b', 'c'});
    buffer.set_position(1);
    std_ostream(text).write(buffer);
    EXPECT_EQ(text.str(), "bc");
    EXPECT_EQ(buffer.get_position(), 3);
}

}  // namespace
}  // namespace velmora::lib
