/*
 * Plays a document with its sound written to a file, and has the steps for judging such a
 * recording. Bytes become samples, silence at both ends is cut off, one channel is kept, and its
 * frames are matched one by one with the whole sound. Where the two part, a search by least
 * difference finds the place at which they go on together.
 */
#include "bench/support/recording.h"

#include "support/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

namespace velmora::bench {
namespace {

/// Where in `whole` the sound of `heard` from `frame` on begins, within `range` frames of `guess`.
std::int64_t best_offset(const std::vector<int>& heard, std::int64_t frame, const std::vector<int>& whole,
                         std::int64_t guess, std::int64_t range) {
    constexpr std::int64_t window = 256;
    // Near the end of `heard` fewer than 256 frames are left, and only those are compared.
    const std::int64_t length = std::min(window, std::ssize(heard) - frame);
    std::int64_t best = guess;
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t start = std::max<std::int64_t>(guess - range, 0);
         start <= guess + range && start + length <= std::ssize(whole); ++start) {
        std::int64_t error = 0;
        // A sum that has reached the least so far cannot win, so the rest of the window is
        // skipped.
        for (std::int64_t m = 0; m < length && error < least; ++m)
            error += std::abs(heard[frame + m] - whole[start + m]);
        // Of equal matches the earliest wins. When no start leaves room for the window, `guess` is
        // returned unchanged.
        if (error < least) std::tie(least, best) = std::pair(error, start);
    }
    return best;
}

}  // namespace

test::program_result play_recorded(const std::filesystem::path& document, const std::filesystem::path& recording,
                                   const std::vector<std::string>& options) {
    std::vector<std::string> command{test::build_dir() / "bin/velmora-play", "--gui", "offscreen"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(document);
    return test::run_program(command,
                             {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording.string(), "SDL_DISKAUDIODELAY"});
}

double longest_sound_callback(const std::string& records) {
    const std::string said = "The sound device's callback ran for ";
    double longest = -1;
    for (std::size_t at = records.find(said); at != std::string::npos; at = records.find(said, at + 1))
        longest = std::max(longest, std::strtod(records.c_str() + at + said.size(), nullptr));
    return longest;
}

std::vector<std::int16_t> samples_of(const std::string& bytes) {
    // An odd last byte makes no sample and is dropped.
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

bool is_silent(const std::vector<std::int16_t>& samples, std::size_t frame) {
    return samples[channels * frame] == 0 && samples[channels * frame + 1] == 0;
}

std::vector<std::int16_t> heard_frames(const std::vector<std::int16_t>& recorded) {
    std::size_t first = 0;
    // With nothing but silence, `first` reaches `end` and the result is empty.
    std::size_t end = recorded.size() / channels;
    while (first < end && is_silent(recorded, first)) ++first;
    while (end > first && is_silent(recorded, end - 1)) --end;
    return {recorded.begin() + static_cast<std::ptrdiff_t>(channels * first),
            recorded.begin() + static_cast<std::ptrdiff_t>(channels * end)};
}

std::vector<int> left_of(const std::vector<std::int16_t>& samples) {
    std::vector<int> left;
    for (std::size_t i = 0; i < samples.size(); i += channels) left.push_back(samples[i]);
    return left;
}

std::int64_t frames_out_of_place(const std::vector<int>& heard, const std::vector<int>& whole) {
    // Decoding is exact, but for rounding.
    constexpr int tolerance = 8;
    constexpr std::int64_t range = samplerate;
    std::int64_t start = 0;
    std::int64_t shifted = 0;
    for (std::int64_t frame = 0; frame < std::ssize(heard); ++frame) {
        const std::int64_t at = start + frame;
        // A frame beyond the end of `whole` counts as a mismatch too, and starts a search.
        if (at < std::ssize(whole) && std::abs(heard[frame] - whole[at]) <= tolerance) continue;
        // If frames 100 to 149 were lost, frame 100 is found at 150: `moved` is 50, 50 is added,
        // and later frames are compared 50 further on. A jump back adds its size too.
        const std::int64_t moved = best_offset(heard, frame, whole, at, range) - frame;
        shifted += std::abs(moved - start);
        start = moved;
    }
    return shifted;
}

}  // namespace velmora::bench
