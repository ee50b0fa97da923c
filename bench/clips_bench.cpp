/*
 * Measures what it costs to play a long MP3 as many short clips, each with a data source of its
 * own. Both benchmarks first encode a file of noise, outside the measured part, and then run
 * through one-second clips of it. One compares the CPU time of clips at the end of the file with
 * that of clips at its start, which shows the price of seeking. The other compares the bytes read
 * with the size of the file, which shows how much is read again for each clip.
 */
#include "bench/support/figure.h"
#include "bench/support/hd_movie.h"
#include "support/files.h"
#include "support/media_reader.h"
#include "velmora/net/ffmpeg_factory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::bench {
namespace {

// Timestamps count microseconds.
constexpr net::timestamp_t second = 1'000'000;

struct encoding {
    int samplerate;
    int channels;
    const char* bitrate;
};

/// An MP3 of `minutes` of noise at a constant bit rate, encoded in one go as a reader's book would be.
std::filesystem::path long_mp3(const test::temp_folder& folder, int minutes, encoding how) {
    const std::filesystem::path file = folder.path() / (std::to_string(minutes) + "min.mp3");
    run_ffmpeg({"-f", "lavfi", "-i",
                "anoisesrc=color=pink:amplitude=0.3:seed=1:sample_rate=" + std::to_string(how.samplerate) +
                    ":duration=" + std::to_string(60 * minutes),
                "-ac", std::to_string(how.channels), "-b:a", how.bitrate, "-compression_level", "9", file});
    return file;
}

/// Reads `clips` consecutive clips of a second from `begin` on, each from a source of its own, as a seq of them plays:
/// the next few are opened while one is read.
void read_clips(const std::filesystem::path& file, net::timestamp_t begin, int clips) {
    // Beside the clip being read, so that up to three sources are open at a time.
    constexpr int opened_ahead = 2;
    const std::unique_ptr<net::audio_datasource_factory> factory(net::get_ffmpeg_audio_datasource_factory());
    const net::url location = net::url::from_filename(file.string());
    test::media_reader read;
    std::deque<lib::ref_ptr<net::audio_datasource>> open;
    // Goes on after the last clip has been opened until the queue is empty too: with 60 clips, the
    // last rounds open nothing and only read what is left.
    for (int next = 0; next < clips || !open.empty();) {
        for (; next < clips && std::ssize(open) <= opened_ahead; ++next) {
            const net::timestamp_t from = begin + next * second;
            // Clips touch without overlapping: the one at index 2 from a begin of 0 runs from
            // 2,000,000 to 3,000,000.
            open.push_back(lib::adopt(factory->new_audio_datasource(location, {44100, 2, 16}, from, from + second)));
        }
        read.samples(*open.front());
        open.front()->stop();
        open.pop_front();
    }
}

void clips_far_into_a_file(benchmark::State& state) {
    constexpr int clips = 60;
    const test::temp_folder folder;
    const std::filesystem::path hour = long_mp3(folder, 60, {22050, 1, "32k"});
    std::vector<double> at_start;
    std::vector<double> at_end;
    for (auto _ : state) {
        at_start.push_back(cpu_seconds([&] { read_clips(hour, 0, clips); }));
        // The last 60 of 3,600 seconds, thus from 3,540 s on. Both ends are measured in the same
        // iteration, so that a slow spell of the machine is likelier to touch both.
        at_end.push_back(cpu_seconds([&] { read_clips(hour, (3600 - clips) * second, clips); }));
    }
    report({"CPU of 60 one-second clips at the end of a one-hour MP3, beside 60 at its start",
            median(at_end) / median(at_start), 1.5, "x",
            "at its start: " + std::to_string(std::lround(median(at_start) * 1000)) + " ms"});
}
BENCHMARK(clips_far_into_a_file)->Iterations(3)->Unit(benchmark::kMillisecond);

void talking_book_reading(benchmark::State& state) {
    constexpr int clips = 600;
    const test::temp_folder folder;
    const std::filesystem::path book = long_mp3(folder, 10, {44100, 2, "128k"});
    double read = 0;
    for (auto _ : state) {
        // Taken after the encoding, as the difference of two readings of a running count.
        const double before = test::bytes_read();
        read_clips(book, 0, clips);
        read = test::bytes_read() - before;
    }
    const auto size = static_cast<double>(std::filesystem::file_size(book));
    // Ten minutes at 128 kbit/s are some 9.6 MB. Reading the whole file for each clip would give a
    // ratio of 600.
    report({"What a book of 600 clips of one 10-minute MP3 reads, beside the file's size", read / size, 2, "x",
            "the file: " + std::to_string(std::lround(size / 1e6)) + " MB"});
}
BENCHMARK(talking_book_reading)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
