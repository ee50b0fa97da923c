/*
 * Measures the video data source alone, without any drawing. One benchmark decodes the whole HD
 * movie and sets its CPU time beside that of ffmpeg on the same machine, so that the figure
 * depends less on the machine's speed. The other leaves a source alone after its first frame and
 * adds up the frames that it has decoded ahead, which bounds the memory held for a client that
 * takes nothing.
 */
#include "bench/support/figure.h"
#include "bench/support/hd_movie.h"
#include "support/media_reader.h"
#include "velmora/net/ffmpeg_factory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace velmora::bench {
namespace {

lib::ref_ptr<net::video_datasource> open_hd_movie() {
    const std::unique_ptr<net::video_datasource_factory> factory(net::get_ffmpeg_video_datasource_factory());
    return lib::adopt(factory->new_video_datasource(net::url::from_filename(hd_movie().string()), 0, net::no_clip_end));
}

void decode_1080p(benchmark::State& state) {
    // The least of the iterations counts on either side, as other work on the machine can only add
    // to a time.
    double ours = std::numeric_limits<double>::max();
    double theirs = ours;
    for (auto _ : state) {
        theirs = std::min(theirs, ffmpeg_decoding_seconds());
        std::size_t frames = 0;
        ours = std::min(ours, cpu_seconds([&] {
                            test::media_reader read;
                            const auto video = open_hd_movie();
                            frames = read.frames(*video).size();
                            video->stop();
                        }));
        // A decoder that drops frames would look faster than it is, so a wrong count voids the
        // result.
        if (frames != hd_movie_frames) return state.SkipWithError("frames were lost");
    }
    report({"CPU to decode 1080p H.264 to RGB", ours / theirs, 1.2, "x",
            "ffmpeg -threads 1: " + std::to_string(std::lround(theirs * 1000)) + " ms"});
}
BENCHMARK(decode_1080p)->Iterations(3)->Unit(benchmark::kMillisecond);

void read_ahead_1080p(benchmark::State& state) {
    double megabytes = 0;
    double frame_megabytes = 0;
    for (auto _ : state) {
        test::media_reader read;
        const auto video = open_hd_movie();
        video->set_pixel_layout(net::pixel_argb);
        read.next_frame(*video);
        // Without an event, the decoder may only be waiting for the demux.
        for (int round = 0; round < 200; ++round) {
            // The sleep gives the decoder's threads real time, while advance moves the clock of
            // the reader's events.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            read.evp.advance(10);
        }
        net::timestamp_t time = 0;
        // Sums the sizes until no frame is ready; frame_megabytes keeps that of the last one.
        for (int size = 0; video->get_frame(0, &time, &size); video->frame_processed(time))
            megabytes += frame_megabytes = size / 1e6;
        video->stop();
    }
    // The goal allows one frame beyond 64 MB: a frame of 1920 by 1080 at four bytes a pixel is 8.3
    // MB, which makes 72.3.
    report({"1080p frames read ahead of an idle client", megabytes, 64 + frame_megabytes, "MB"});
}
BENCHMARK(read_ahead_1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
