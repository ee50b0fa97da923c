/*
 * Exercises a byte queue between a producer and a consumer. The producer asks for room with
 * get_write_ptr() and reports what it filled with pushdata(); the consumer calls get_read_ptr(),
 * then size(), and hands back what it used with readdone(). The tests pin down the maximum, when
 * storage is moved or reused, and what a reader sees while writes go on.
 */
#include "velmora/net/databuffer.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace velmora::net {
namespace {

// Asks for 7 bytes more than it pushes, so each call also covers a push that is smaller than the
// room obtained.
void write(databuffer& buffer, std::string_view bytes) {
    buffer.pushdata(static_cast<int>(bytes.copy(buffer.get_write_ptr(bytes.size() + 7), bytes.size())));
}

// The limit applies to bytes held, not to room asked for: the first write asks for 17 and gets
// them. Ten bytes are not full, the eleventh makes it so, and reading one ends it.
TEST(databuffer, is_full_only_above_its_maximum) {
    const test::log_capture log;
    databuffer buffer(10);
    write(buffer, "0123456789");
    EXPECT_FALSE(buffer.buffer_full());
    write(buffer, "a");
    EXPECT_TRUE(buffer.buffer_full());
    EXPECT_EQ(buffer.get_write_ptr(1), nullptr);
    buffer.pushdata(0);
    EXPECT_TRUE(log.contains("buffer full but still trying to obtain write pointer"));

    buffer.get_read_ptr();
    buffer.readdone(1);
    EXPECT_FALSE(buffer.buffer_full());
    EXPECT_EQ(buffer.size(), 10);
}

TEST(databuffer, moves_the_unread_bytes_once_enough_are_consumed) {
    // A buffer takes the default when it is constructed. This one keeps 4, while the value set
    // afterwards applies to later buffers.
    databuffer::default_max_unused_size(4);
    databuffer buffer;
    databuffer::default_max_unused_size(1'000'000);
    const auto consume_and_dump = [&buffer](int count) {
        buffer.get_read_ptr();
        buffer.readdone(count);
        std::ostringstream text;
        buffer.dump(text, true);
        return text.str();
    };
    // Four consumed bytes do not exceed the limit of 4, so they stay in front of the unread ones
    // and m_rear is 4. The fifth exceeds it, and the five unread bytes move to the start.
    write(buffer, "0123456789");
    EXPECT_EQ(consume_and_dump(4), "BUFFER SIZE : 10 bytes\nBYTES USED : 6 bytes\nm_rear   : 4\n456789\n");
    EXPECT_EQ(consume_and_dump(1), "BUFFER SIZE : 5 bytes\nBYTES USED : 5 bytes\nm_rear   : 0\n56789\n");
}

TEST(databuffer, shows_a_reader_only_what_its_pointer_reaches) {
    databuffer buffer;
    write(buffer, "abc");
    const char* bytes = buffer.get_read_ptr();
    write(buffer, std::string(1000, 'x'));
    write(buffer, std::string(100'000, 'y'));
    // The buffer holds 101,003 bytes by now, but size() still counts the 3 that the pointer
    // covered, and growing must not have moved those.
    EXPECT_EQ(std::string_view(bytes, buffer.size()), "abc");
    buffer.readdone(3);
    EXPECT_EQ(buffer.size(), 101'000);
}

TEST(databuffer, holds_no_more_than_is_unread_while_a_producer_keeps_a_write_open) {
    databuffer buffer;
    const std::string slot(1000, 'x');
    for (int round = 0; round < 1000; ++round) {
        // The write is opened before the reader empties the buffer and closed after, so at
        // readdone() one is always pending. Space must be reclaimed all the same, or a million
        // bytes would pile up.
        char* room = buffer.get_write_ptr(static_cast<int>(slot.size()));
        buffer.get_read_ptr();
        buffer.readdone(buffer.size());
        buffer.pushdata(static_cast<int>(slot.copy(room, slot.size())));
    }
    std::ostringstream text;
    buffer.dump(text, false);
    // The number after the first colon is the buffer size; stoi() skips the space before it and
    // stops at the word after it.
    EXPECT_LE(std::stoi(text.str().substr(text.str().find(':') + 1)), 10'000) << text.str();
    EXPECT_EQ(buffer.size(), 1000);
}

TEST(databuffer, carries_bytes_between_threads_in_order) {
    std::string sent;
    for (int i = 0; i < 100'000; ++i) sent += std::to_string(i);
    databuffer buffer;
    // Declared after the buffer and the text, the thread is joined before either is destroyed.
    const std::jthread producer([&] {
        for (std::size_t i = 0; i < sent.size(); i += 97) write(buffer, std::string_view(sent).substr(i, 97));
    });

    std::string received;
    while (received.size() < sent.size()) {
        const char* bytes = buffer.get_read_ptr();
        // To be asked after get_read_ptr(), as it tells how far that pointer reaches. Zero is
        // fine: the loop then tries again.
        const int count = buffer.size();
        received.append(bytes, count);
        buffer.readdone(count);
    }
    EXPECT_TRUE(received == sent);
}

}  // namespace
}  // namespace velmora::net
