#include "bench/support/cocoa_host.h"
#include "bench/support/figure.h"
#include "bench/support/first_drawn.h"
#include "bench/support/hd_movie.h"
#include "bench/support/recording.h"
#include "support/documents.h"
#include "support/files.h"
#include "support/http_server.h"
#include "support/program.h"
#include "toolkit/image_codec.h"
#include "toolkit/main_loop.h"
#include "toolkit/window.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/ffmpeg_factory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

/// Plays a 3 s sound from a server that answers each request after 1 s, at the document's start or opened ahead in a
/// seq, behind a brush of 1 s, with the sound recorded.
void sound_from_a_slow_server(benchmark::State& state) {
    const bool ahead = state.range(0) != 0;
    const test::temp_folder folder;
    run_ffmpeg({"-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.3:seed=2:sample_rate=44100:duration=3", "-ac",
                "2", "-c:a", "pcm_s16le", folder.path() / "sound.wav"});
    run_ffmpeg({"-i", folder.path() / "sound.wav", "-f", "s16le", folder.path() / "sound.raw"});
    const test::http_server slow(folder.path(), {.delay = std::chrono::seconds(1)});
    const std::string sound = "<audio src='" + slow.url_of("sound.wav") + "'/>";
    const std::filesystem::path document = folder.write(
        "late.smil", test::smil_text(ahead ? "<seq><brush color='red' dur='1s'/>" + sound + "</seq>" : sound));
    const std::filesystem::path recording = folder.path() / "recorded";

    test::program_result result;
    for (auto _ : state) result = play_recorded(document, recording);
    if (result.status != 0) return state.SkipWithError("the sound did not play");

    const std::vector<int> heard = left_of(heard_frames(samples_of(test::read_file(recording))));
    const std::vector<int> whole = left_of(samples_of(test::read_file(folder.path() / "sound.raw")));
    // What is lost at the end is missing from what was heard.
    const std::int64_t lost =
        frames_out_of_place(heard, whole) + std::max<std::int64_t>(std::ssize(whole) - std::ssize(heard), 0);
    report(
        {std::string("Frames lost of a 3 s sound from a server 1 s slow, ") + (ahead ? "opened ahead" : "at the start"),
         static_cast<double>(lost), 0, "frames"});
}
BENCHMARK(sound_from_a_slow_server)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int picture_count = 10;
constexpr int picture_ms = 300;
constexpr int silent_media = 20;
constexpr lib::size picture_size{40, 30};

/// The picture whose colour a pixel has, or none: picture `n` is red `20 * (n + 1)`.
std::optional<int> picture_of(std::uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xff);
    const int green = static_cast<int>((pixel >> 8) & 0xff);
    const int picture = static_cast<int>(std::lround(red / 20.0)) - 1;
    if (green > 8 || picture < 0 || picture >= picture_count || std::abs(red - 20 * (picture + 1)) > 4)
        return std::nullopt;
    return picture;
}

/// Shows a seq of local pictures beside media from a server that never answers, in a window of the Cocoa back-end.
void pictures_beside_a_silent_server(benchmark::State& state) {
    const test::temp_folder folder;
    folder.write("v.mp4", "");
    const test::http_server silent(folder.path(), {.fail_after = 0, .stalls = true});
    std::string body = "<par><seq>";
    for (int n = 0; n < picture_count; ++n) {
        const std::string name = "p" + std::to_string(n) + ".png";
        char colour[8];
        std::snprintf(colour, sizeof colour, "%02x0000", 20 * (n + 1));
        run_ffmpeg({"-f", "lavfi", "-i",
                    "color=c=0x" + std::string(colour) + ":size=" + std::to_string(picture_size.w) + "x" +
                        std::to_string(picture_size.h),
                    "-frames:v", "1", folder.path() / name});
        body += "<img id='p" + std::to_string(n) + "' region='r' src='" + name + "' dur='" +
                std::to_string(picture_ms) + "ms'/>";
    }
    body += "</seq>";
    for (int n = 0; n < silent_media; ++n) body += "<video region='s' src='" + silent.url_of("v.mp4") + "'/>";
    const std::string layout = "<layout><root-layout width='" + std::to_string(2 * picture_size.w) + "' height='" +
                               std::to_string(picture_size.h) + "'/><region id='r' width='" +
                               std::to_string(picture_size.w) + "' fit='fill'/><region id='s' left='" +
                               std::to_string(picture_size.w) + "'/></layout>";
    const std::filesystem::path document = folder.write("pictures.smil", test::smil_text(body + "</par>", layout));

    toolkit::window window({1, 1});
    first_drawn_watch view(picture_count, "img", {picture_size.w / 2, picture_size.h / 2}, picture_of, "seq");
    window.set_content_view(&view);
    cocoa_host host(view, &view);
    host.player().get_datasource_factory()->add_raw_factory(net::get_ffmpeg_raw_datasource_factory());
    host.open(document);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * picture_count * picture_ms);
    for (auto _ : state)
        for (host.player().play(); !view.has_ended() && std::chrono::steady_clock::now() < give_up;)
            toolkit::main_loop::run_once(100);
    host.player().stop();
    report({"Latest local picture beside " + std::to_string(silent_media) + " media on a silent server",
            view.greatest_lateness(picture_ms), 50, "ms"});
}
BENCHMARK(pictures_beside_a_silent_server)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
