#include "real_player.h"
#include "support/log_capture.h"

#include <malloc.h>

#include <filesystem>

/// The sanitizers have this, and an allocator that `mallinfo2` knows nothing of.
extern "C" [[gnu::weak]] std::size_t __sanitizer_get_current_allocated_bytes();

namespace velmora::test {
namespace {

constexpr const char* head = R"(
  <layout>
    <root-layout width='40' height='20' backgroundColor='black'/>
    <region id='left' width='20' fit='fill'/>
    <region id='right' left='20' fit='fill' backgroundImage='a.png'/>
  </layout>
  <transition id='wipe' type='barWipe' dur='9s'/>)";

constexpr const char* body = R"(
  <par>
    <video region='left' src='tiny.mp4' repeatCount='indefinite'/>
    <audio src='tiny.mp4'/>
    <img region='right' src='a.png' dur='9s' transIn='wipe'/>
    <smilText region='right' textMode='crawl' dur='9s'>words</smilText>
    <animate targetElement='right' attributeName='top' from='0' to='9' dur='9s'/>
  </par>)";

bool is_sanitized() {
    return __sanitizer_get_current_allocated_bytes != nullptr;
}

std::int64_t allocated_bytes() {
    if (is_sanitized()) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

std::int64_t count_entries(const char* folder) {
    return std::distance(std::filesystem::directory_iterator(folder), {});
}

struct usage {
    std::int64_t bytes = allocated_bytes();
    std::int64_t threads = count_entries("/proc/self/task");
    std::int64_t descriptors = count_entries("/proc/self/fd");
    /// The stack of a thread that nobody has joined shows only here.
    std::int64_t mappings = std::ranges::count(read_file("/proc/self/maps"), '\n');
};

bool shows_the_video(const real_player& host) {
    toolkit::main_loop::run_once();
    return resembles(pixel(host.window.snapshot({{10, 15}, {1, 1}}), 0, 0), red, 40);
}

/// Every tenth round gets as far as the video's picture; the others end while the media start up. Every hundredth has
/// a new host.
void play_rounds(const net::url& document, int hundreds) {
    for (int i = 0; i < hundreds; ++i) {
        real_player host;
        for (int round = 0; round < 100; ++round) {
            const log_capture log;
            host.open(document);
            host.play();
            toolkit::main_loop::run_once();
            ASSERT_TRUE(round % 10 != 0 || eventually([&] { return shows_the_video(host); }));
            ASSERT_EQ(log.text(), "");
            if (round % 3 != 0) host.stop();
            host.close_player();
            toolkit::main_loop::run_once();
        }
    }
}

// The sanitizers count exactly, and are slow: they get 300.
TEST(rounds, a_thousand_leave_memory_threads_and_descriptors_flat) {
    const media_folder folder;
    const net::url document = folder.write_document(body, head);
    lib::logger::set_loggers_level(lib::logger::level_warn);

    play_rounds(document, 1);  // fills the libraries' caches
    const usage before;
    play_rounds(document, is_sanitized() ? 2 : 9);

    // A thread that has been joined may be listed a moment longer.
    EXPECT_TRUE(eventually([&] { return usage().threads <= before.threads; }));
    const usage after;
    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_LT(after.mappings - before.mappings, 200);
    // The C library counts its own arenas and caches of free blocks as allocated.
    EXPECT_LT(after.bytes - before.bytes, is_sanitized() ? 4'000 : 200'000);
}

}  // namespace
}  // namespace velmora::test
