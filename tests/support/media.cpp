/*
 * Computes the tone that the test media carry and compares decoded samples with it, either against
 * an exact time or by pitch alone. Both checks look only at the first channel of interleaved
 * samples.
 */
#include "support/media.h"

#include "support/files.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace velmora::test {
namespace {

constexpr double amplitude = 16384;

double phase(int second, double seconds) {
    return 2 * std::numbers::pi * 440 * (1 + second) * seconds;
}

}  // namespace

std::filesystem::path media_file(std::string_view name) {
    return build_dir() / "tests/media" / name;
}

double tone_at(double seconds) {
    // The pitch repeats every four seconds: at 5.5 s it is that of second 1, 880 Hz.
    return amplitude * std::sin(phase(static_cast<int>(seconds) % 4, seconds));
}

double tone_error(std::span<const std::int16_t> samples, int samplerate, int channels, double seconds) {
    double error = 0;
    double strength = 0;
    for (std::size_t frame = 0; frame < samples.size() / channels; ++frame) {
        const double expected = tone_at(seconds + static_cast<double>(frame) / samplerate);
        error += std::pow(samples[frame * channels] - expected, 2);
        strength += std::pow(expected, 2);
    }
    // The root of the squared error over the squared tone; 1 when there is nothing to compare
    // with.
    return strength > 0 ? std::sqrt(error / strength) : 1;
}

int tone_second(std::span<const std::int16_t> samples, int samplerate, int channels) {
    const std::size_t frames = samples.size() / channels;
    int best = -1;
    // A full tone sums to about half of frames times amplitude, so a pitch needs about a fiftieth
    // of that to count as sound.
    double best_strength = static_cast<double>(frames) * amplitude / 100;
    for (int second = 0; second < 4; ++second) {
        std::complex<double> sum;
        for (std::size_t frame = 0; frame < frames; ++frame)
            sum += std::polar(1.0, phase(second, static_cast<double>(frame) / samplerate)) *
                   static_cast<double>(samples[frame * channels]);
        // The magnitude ignores the phase, so the samples may begin anywhere in the tone.
        if (std::abs(sum) <= best_strength) continue;
        best = second;
        best_strength = std::abs(sum);
    }
    return best;
}

}  // namespace velmora::test
