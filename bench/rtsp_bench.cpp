/*
 * Measures playback of a 720p movie from a test RTSP server in two ways. One runs the player
 * program over UDP or TCP and takes the number of displayed frames from its error output. The
 * other opens a video source in this process and compares its time to the first frame with that of
 * ffmpeg on the same URL.
 */
#include "bench/support/figure.h"
#include "bench/support/hd_movie.h"
#include "support/documents.h"
#include "support/media_reader.h"
#include "support/rtsp_server.h"
#include "velmora/lib/strings.h"
#include "velmora/net/rtsp_factory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace velmora::bench {
namespace {

test::rtsp_server serve_720p() {
    return {hd_movie("1280x720"), test::rtsp_server::h264};
}

/// Counts the frames that reach the renderer's screen.
void play_720p_over_rtsp(benchmark::State& state, const std::string& transport) {
    const test::rtsp_server server = serve_720p();
    const test::temp_folder folder;
    std::vector<std::string> command{test::build_dir() / "bin/velmora-play", "--gui", "none", "-v"};
    if (transport == "TCP") command.push_back("--rtsp-tcp");
    command.push_back(folder.write("show.smil", test::smil_text("<video src='" + server.url_of() + "'/>")));

    std::string log;
    for (auto _ : state) log = test::run_program(command).err;
    const std::string_view label = "video_renderer: displayed";
    const auto line = log.find(label);
    if (line == std::string::npos) return state.SkipWithError("the video did not play");
    // A count that can't be parsed becomes 0, which reports the whole movie as lost instead of
    // ending the benchmark with an error.
    const double shown = lib::leading_number<int>(log.substr(line + label.size())).value_or(0);
    report({"Frames lost in 10 s of 720p by RTSP over " + transport, hd_movie_frames - shown, 0, "frames"});
}
BENCHMARK_CAPTURE(play_720p_over_rtsp, udp, "UDP")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(play_720p_over_rtsp, tcp, "TCP")->Iterations(1)->Unit(benchmark::kMillisecond);

void first_frame_over_rtsp(benchmark::State& state) {
    const test::rtsp_server server = serve_720p();
    const std::unique_ptr<net::video_datasource_factory> factory(net::create_live_video_datasource_factory());
    double ours = std::numeric_limits<double>::max();
    double theirs = ours;
    double loading = ours;
    for (auto _ : state) {
        // Running ffmpeg for its version alone gives the cost of loading the program, which is
        // later taken off its time, because our source runs in a process that is already loaded.
        loading = std::min(loading, real_seconds([] { run_ffmpeg({"-version"}); }));
        theirs = std::min(theirs, real_seconds([&] {
                              run_ffmpeg({"-i", server.url_of(), "-frames:v", "1", "-f", "null", "-"});
                          }));
        test::media_reader read;
        lib::ref_ptr<net::video_datasource> video;
        bool has_frame = false;
        ours = std::min(ours, real_seconds([&] {
                            video = lib::adopt(
                                factory->new_video_datasource(net::url(server.url_of()), 0, net::no_clip_end));
                            // A null source leaves has_frame false without being read.
                            has_frame = video && !read.frames(*video, 1).empty();
                        }));
        if (video) video->stop();
        if (!has_frame) return state.SkipWithError("no frame came");
    }
    // With 0.5 s for ffmpeg, 0.1 s for loading it and 0.44 s for ours, the ratio is 0.44 / 0.4 =
    // 1.1, within the goal of 1.2.
    theirs -= loading;
    report({"Time to the first frame of 720p by RTSP", ours / theirs, 1.2, "x",
            "ffmpeg, once loaded: " + std::to_string(std::lround(theirs * 1000)) + " ms"});
}
BENCHMARK(first_frame_over_rtsp)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
