#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace velmora::test {

/// A file of the CMake target `test_media`. All last 4 s, but for long.mp4 with 16 s and tiny.mp4 with 0.2 s.
///
///     h264_aac.mp4, h264_aac.ts, long.mp4   160x120 H.264 with B-frames; AAC, 48 kHz stereo
///     h264.avi                              160x120 H.264 with B-frames, and no presentation times
///     mpeg4.mp4                             150x110 MPEG-4 with B-frames
///     tiny.mp4                              16x16 MPEG-4; AAC, 48 kHz stereo
///     tone.mp3, tone.wav                    44.1 kHz stereo; 22.05 kHz mono
///
/// Video has 25 frames a second and a key frame every 37. The upper half of a picture spells its number, modulo 256, in
/// eight white or black bars, highest bit first; the lower half has the colour of its second. Sound is `tone_at`.
std::filesystem::path media_file(std::string_view name);

inline constexpr int media_frame_rate = 25;

/// Red, green and blue in each of the four seconds.
inline constexpr std::array<std::array<int, 3>, 4> second_colors{
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}};

/// The number of a picture of that size, where `brightness(x, y)` is any colour channel of a pixel.
template <class Brightness>
int frame_number(int width, int height, Brightness brightness) {
    int number = 0;
    for (int bar = 0; bar < 8; ++bar) number = 2 * number + (brightness((2 * bar + 1) * width / 16, height / 4) > 127);
    return number;
}

/// The sample at `seconds`: a sine of half the full scale, at 440, 880, 1320 and 1760 Hz in the four seconds.
double tone_at(double seconds);

/// How far the first channel of `samples` is from the tone that begins at `seconds`, relative to the tone's strength.
/// It is under 0.03 for the right sound, even compressed, and above that when it is off by one sample.
double tone_error(std::span<const std::int16_t> samples, int samplerate, int channels, double seconds);

/// The second, 0 to 3, whose pitch is the strongest in the first channel of `samples`; -1 for silence.
int tone_second(std::span<const std::int16_t> samples, int samplerate, int channels);

}  // namespace velmora::test
