#include "bench/support/figure.h"
#include "bench/support/hd_movie.h"
#include "support/documents.h"
#include "support/files.h"
#include "support/http_server.h"
#include "support/program.h"
#include "toolkit/image_codec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace velmora::bench {
namespace {

constexpr int brush_count = 10;
constexpr int brush_ms = 300;
/// Shots of the movie, from the first brush's end to the last one's.
constexpr int first_shot_ms = 300;
constexpr int shot_interval_ms = 100;
constexpr int shot_count = 26;
/// After the last shot, and long before an opening that hangs gives up.
constexpr int stop_ms = 3300;

/// Ten brushes in a seq, beside a sound from a server that never answers, and maybe a movie.
std::string stalled_sound(const std::string& sound, const std::string& movie) {
    std::string brushes;
    for (int n = 0; n < brush_count; ++n)
        brushes += "<brush id='b" + std::to_string(n) + "' region='left' color='red' dur='300ms'/>";
    return test::smil_text("<par><seq>" + brushes + "</seq><audio begin='1s' src='" + sound + "'/>" +
                               (movie.empty() ? "" : "<video region='right' src='" + movie + "'/>") + "</par>",
                           "<layout><root-layout width='320' height='120'/>"
                           "<region id='left' width='160'/><region id='right' left='160' width='160'/></layout>");
}

/// The greatest distance, in ms, of a brush's start from its due time, as the trace tells. A brush that never started
/// counts as starting at the end.
int latest_brush(const std::string& trace) {
    std::istringstream lines(trace);
    std::vector<int> starts(brush_count, -1);
    int ms = 0;
    for (std::string line; lines >> ms && std::getline(lines, line);) {
        if (line.starts_with(" start brush b")) starts.at(std::stoi(line.substr(line.rfind('b') + 1))) = ms;
        if (line == " done") std::ranges::replace(starts, -1, ms);
    }
    if (starts.front() < 0) return -1;
    int greatest = 0;
    for (int n = 0; n < brush_count; ++n) greatest = std::max(greatest, std::abs(starts[n] - starts[0] - n * brush_ms));
    return greatest;
}

/// The longest that the right half of the window stood still among the shots, in ms.
int longest_still_movie(const test::temp_folder& folder) {
    int longest = 0;
    int still = 0;
    std::vector<std::uint32_t> last;
    for (int n = 0; n < shot_count; ++n) {
        const toolkit::image shot =
            toolkit::decode_image(test::read_file(folder.path() / ("shot" + std::to_string(n) + ".bmp")));
        std::vector<std::uint32_t> pixels;
        for (unsigned y = 0; y < shot.size().h; ++y) {
            const auto row = shot.row(y);
            for (auto pixel = row.begin() + row.size() / 2; pixel != row.end(); ++pixel)
                pixels.push_back(*pixel & 0xffffff);
        }
        still = n > 0 && pixels == last ? still + shot_interval_ms : 0;
        longest = std::max(longest, still);
        last = std::move(pixels);
    }
    return longest + shot_interval_ms;
}

/// Plays the brushes while the sound's server stays silent, with or without a movie beside them.
void opening_a_silent_server(benchmark::State& state) {
    const bool with_movie = state.range(0) != 0;
    const test::temp_folder folder;
    folder.write("a.mp3", "");
    const test::http_server silent(folder.path(), {.fail_after = 0, .stalls = true});
    const std::filesystem::path document = folder.write(
        "freeze.smil", stalled_sound(silent.url_of("a.mp3"), with_movie ? hd_movie("320x240").string() : ""));
    std::vector<std::string> command = {test::build_dir() / "bin/velmora-play", "--gui", "offscreen", "--trace"};
    for (int n = 0; with_movie && n < shot_count; ++n) {
        command.push_back("--at");
        command.push_back(std::to_string(first_shot_ms + n * shot_interval_ms) +
                          ":shot=" + (folder.path() / ("shot" + std::to_string(n) + ".bmp")).string());
    }
    command.insert(command.end(), {"--at", std::to_string(stop_ms) + ":stop", document});

    test::program_result result;
    for (auto _ : state) result = test::run_program(command, {"SDL_AUDIODRIVER=dummy"});
    const int latest = latest_brush(result.out);
    if (result.status != 0 || latest < 0) return state.SkipWithError("the brushes did not play");

    const std::string beside = with_movie ? ", beside a movie" : "";
    report({"Latest brush while a sound's server is silent" + beside, static_cast<double>(latest), 50, "ms"});
    if (with_movie)
        report({"Longest that the movie stood still meanwhile", static_cast<double>(longest_still_movie(folder)),
                shot_interval_ms, "ms"});
}
BENCHMARK(opening_a_silent_server)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
