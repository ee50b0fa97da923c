#pragma once

#include "support/program.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::bench {

/// What the sound device takes: 16-bit stereo frames.
inline constexpr int samplerate = 44100;
inline constexpr int channels = 2;

/// Plays `document` off-screen with `options`, its sound recorded into `recording` by SDL's disk driver at the pace of
/// real time.
test::program_result play_recorded(const std::filesystem::path& document, const std::filesystem::path& recording,
                                   const std::vector<std::string>& options = {});

/// The longest that one call of the sound device's callback took, in ms, from the records of a verbose run, or -1.
double longest_sound_callback(const std::string& records);

/// The frames of 16-bit stereo sound.
std::vector<std::int16_t> samples_of(const std::string& bytes);
bool is_silent(const std::vector<std::int16_t>& samples, std::size_t frame);
/// The recorded frames, from the first sound to the last.
std::vector<std::int16_t> heard_frames(const std::vector<std::int16_t>& recorded);
/// The left channel.
std::vector<int> left_of(const std::vector<std::int16_t>& samples);

/// The frames that `heard` leaves out of `whole`, or plays twice, from the first frame of `whole` on: wherever the two
/// part, they are brought together again, and the shift counts. A start that is lost counts, as heard then begins
/// further into `whole`.
std::int64_t frames_out_of_place(const std::vector<int>& heard, const std::vector<int>& whole);

}  // namespace velmora::bench
