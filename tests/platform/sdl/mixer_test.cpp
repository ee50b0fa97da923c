/*
 * Drives voices directly, without playables or events, and checks the mixed samples that SDL's
 * disk driver writes. Frames of constant value let a test tell from a sum which voices sounded
 * together. The recorder has to exist before the first voice, and most tests keep their voices in
 * an inner block, so that the device is closed before its file is read.
 */
#include "sdl/mixer.h"

#include "recorder.h"
#include "support/eventually.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>

namespace velmora::gui::sdl {
namespace {

// Returns two values for each frame, left and then right.
samples steady(int frames, std::int16_t left, std::int16_t right) {
    samples result;
    for (int frame = 0; frame < frames; ++frame) result.insert(result.end(), {left, right});
    return result;
}

// An empty queue means that the mixer has taken the frames, not that they have reached the file
// yet. Returns false if that does not happen in time.
bool plays_out(const voice& v) {
    return test::eventually([&] { return v.queued() == 0; });
}

TEST(mixer, sums_its_voices_with_their_gains_and_clips) {
    const recorder device;
    {
        voice background;
        voice accent;
        // Far longer than the accent, so that every accent frame is mixed with a background frame.
        background.write(steady(1'000'000, 100, 30000));
        accent.set_gain(0.5, 2);
        accent.write(steady(1000, 2000, 2000));
        ASSERT_TRUE(plays_out(accent));
        EXPECT_EQ(accent.played(), 1000);
    }
    const samples heard = device.heard();
    // Left is 100 + 0.5 * 2000 = 1100. Right is 30000 + 2 * 2000 = 34000, which does not fit into
    // 16 bits and is clipped to 32767. Each value occurs once for each of the 1000 accent frames.
    EXPECT_EQ(std::ranges::count(heard, 1100), 1000);
    EXPECT_EQ(std::ranges::count(heard, 32767), 1000);
}

TEST(mixer, takes_nothing_from_a_paused_voice) {
    const recorder device;
    {
        voice paused;
        voice other;
        paused.set_paused(true);
        paused.write(steady(10, 5, 5));
        other.write(steady(2000, 1, 1));
        ASSERT_TRUE(plays_out(other));
        EXPECT_EQ(paused.queued(), 10U);
        // Drops the ten frames of 5, which must not turn up in the recording.
        paused.clear();
        paused.write(steady(1, 9, 9));
        paused.set_paused(false);
        ASSERT_TRUE(plays_out(paused));
    }
    samples expected = steady(2000, 1, 1);
    expected.insert(expected.end(), {9, 9});
    EXPECT_EQ(device.heard(), expected);
}

TEST(mixer, lets_a_voice_that_begins_follow_the_last_frame_of_one_that_is_about_to_end) {
    const recorder device;
    {
        voice first;
        voice next;
        voice other;
        next.set_paused(true);
        next.write(steady(700, 7, -7));
        first.write(steady(600, 5, -5));
        // Marks the voice as about to end. That is what makes `next` wait for its last frame
        // instead of being mixed in, which would give frames of 12 and -12.
        first.end();
        // Queued before the last frame is taken, as the timeline queues what follows an end that it has heard of.
        next.set_paused(false);
        ASSERT_TRUE(plays_out(next));
        EXPECT_TRUE(first.has_ended());
        EXPECT_EQ(first.played(), 600);
        // Nothing is about to end, and a voice plays at once beside another.
        next.write(steady(2000, 1, 1));
        other.write(steady(100, 2, 2));
        ASSERT_TRUE(plays_out(other));
        ASSERT_TRUE(plays_out(next));
    }
    samples expected = steady(600, 5, -5);
    const samples second = steady(700, 7, -7);
    expected.insert(expected.end(), second.begin(), second.end());
    const samples heard = from_first_to_last_sound(device.recorded());
    ASSERT_GE(heard.size(), expected.size());
    // Compares only the beginning, since the frames written later follow in the same recording.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin()));
    // 100 frames in which 1 and 2 add up, with two channels each.
    EXPECT_EQ(std::ranges::count(heard, 3), 200);
}

TEST(mixer, plays_what_a_voice_queued_before_its_end_after_the_voice_has_gone) {
    const recorder device;
    voice next;
    next.set_paused(true);
    next.write(steady(300, 7, -7));
    {
        // Goes out of scope right after its end was announced, perhaps with frames still queued.
        // They have to be heard all the same, and before those of `next`, which lives on.
        voice first;
        first.write(steady(600, 5, -5));
        first.end();
    }
    next.set_paused(false);
    ASSERT_TRUE(plays_out(next));
    samples expected = steady(600, 5, -5);
    const samples second = steady(300, 7, -7);
    expected.insert(expected.end(), second.begin(), second.end());
    // The device is still open here, so the file may lag behind what the mixer has taken. Hence
    // the wait for its size before the contents are compared.
    ASSERT_TRUE(
        test::eventually([&] { return from_first_to_last_sound(device.recorded()).size() >= expected.size(); }));
    EXPECT_TRUE(from_first_to_last_sound(device.recorded()) == expected);
}

TEST(mixer, keeps_time_without_a_device_and_says_so_once) {
    using namespace std::chrono_literals;
    const test::log_capture log;
    // An empty configuration leaves ALSA without a device to open. The second driver name is one
    // that SDL does not know.
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
    testing::internal::CaptureStderr();
    for (const char* driver : {"alsa", "no-such-driver"}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        const auto begin = std::chrono::steady_clock::now();
        voice v;
        v.write(steady(voice::samplerate / 5, 1, 1));
        ASSERT_TRUE(plays_out(v));
        // A fifth of a second of frames must take about 200 ms, with 20 ms allowed for inaccuracy.
        // Without that pace, whoever waits for a voice would be told too early that it has played.
        EXPECT_GE(std::chrono::steady_clock::now() - begin, 180ms);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // One message for both voices, though each of them finds no device.
    EXPECT_EQ(log.count("No sound device"), 1);
}

}  // namespace
}  // namespace velmora::gui::sdl
