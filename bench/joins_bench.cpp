#include "bench/support/cocoa_host.h"
#include "bench/support/figure.h"
#include "bench/support/first_drawn.h"
#include "bench/support/hd_movie.h"
#include "bench/support/recording.h"
#include "support/documents.h"
#include "support/files.h"
#include "support/program.h"
#include "toolkit/main_loop.h"
#include "toolkit/window.h"
#include "velmora/gui/cocoa/velmora_view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

namespace velmora::bench {
namespace {

using clock = std::chrono::steady_clock;

/// A seq of phrases, each a second of one long MP3 beside its text.
std::string talking_book(int phrases) {
    std::string body;
    for (int n = 0; n < phrases; ++n) {
        body += "<par><audio src='book.mp3' clipBegin='" + std::to_string(n) + "s' clipEnd='" + std::to_string(n + 1) +
                "s'/><smilText>Phrase " + std::to_string(n) + "</smilText></par>\n";
    }
    return test::smil_text("<seq id='book'>" + body + "</seq>");
}

/// The longest run of silent frames, in ms. The book is one continuous noise, so that any silence in it lies at a join.
double longest_silence(const std::vector<std::int16_t>& heard) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t frame = 0; frame < heard.size() / channels; ++frame) {
        run = is_silent(heard, frame) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return 1000.0 * static_cast<double>(longest) / samplerate;
}

/// The ms of a line of the trace, or -1.
int time_of(const std::string& trace, const std::string& event) {
    std::istringstream lines(trace);
    int ms = 0;
    for (std::string line; lines >> ms && std::getline(lines, line);)
        if (line == " " + event) return ms;
    return -1;
}

/// Plays the book with its sound recorded, at the pace of real time.
void talking_book_joins(benchmark::State& state) {
    const int phrases = static_cast<int>(state.range(0));
    const test::temp_folder folder;
    const std::string noise =
        "anoisesrc=color=pink:amplitude=0.3:seed=1:sample_rate=44100:duration=" + std::to_string(phrases + 1);
    run_ffmpeg({"-f", "lavfi", "-i", noise, "-ac", "2", folder.path() / "book.mp3"});
    run_ffmpeg({"-i", folder.path() / "book.mp3", "-f", "s16le", folder.path() / "book.raw"});
    const std::filesystem::path document = folder.write("book.smil", talking_book(phrases));
    const std::filesystem::path recording = folder.path() / "sound";

    test::program_result result;
    for (auto _ : state) result = play_recorded(document, recording, {"--trace", "-v"});
    const int begin = time_of(result.out, "start seq book");
    const int end = time_of(result.out, "stop seq book");
    if (result.status != 0 || begin < 0 || end < 0) return state.SkipWithError("the book did not play");

    const std::string book = std::to_string(phrases) + " phrases";
    const std::vector<std::int16_t> heard = heard_frames(samples_of(test::read_file(recording)));
    const std::vector<std::int16_t> whole = samples_of(test::read_file(folder.path() / "book.raw"));
    report({"Longest silence within a talking book of " + book, longest_silence(heard), 2, "ms"});
    report({"Frames that it loses or doubles from its first on, " + book,
            static_cast<double>(frames_out_of_place(left_of(heard), left_of(whole))), 0, "frames"});
    // A card's own buffer, of two blocks of 512 frames, lasts some 23 ms: a callback that takes a good part of it would
    // let the card run dry.
    report({"Longest run of the sound device's callback, " + book, longest_sound_callback(result.err), 2, "ms"});
    report({"Its seq's length beside that of its clips, " + book,
            100.0 * std::abs(end - begin - 1000 * phrases) / (1000 * phrases), 0.2, "%"});
}
BENCHMARK(talking_book_joins)->Arg(30)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Plays a document headless with its sound recorded, at the pace of real time. Returns the trace, or none.
std::optional<std::string> trace_of_recorded(benchmark::State& state, const std::filesystem::path& document,
                                             const std::filesystem::path& recording) {
    test::program_result result;
    for (auto _ : state) result = play_recorded(document, recording, {"--trace"});
    if (result.status == 0) return result.out;
    state.SkipWithError("the document did not play");
    return std::nullopt;
}

/// The frames of `whole` that `heard` loses or plays twice from the first on, the end included.
double frames_lost(const std::vector<std::int16_t>& heard, const std::vector<std::int16_t>& whole) {
    const std::vector<int> left = left_of(heard);
    const std::vector<int> expected = left_of(whole);
    return static_cast<double>(frames_out_of_place(left, expected) + std::abs(std::ssize(expected) - std::ssize(left)));
}

/// How much a seq's length, from its trace, differs from `ms`, in ms.
double length_beside(const std::string& trace, const std::string& seq, int ms) {
    return std::abs(time_of(trace, "stop seq " + seq) - time_of(trace, "start seq " + seq) - ms);
}

/// A seq of contiguous clips of one file that ends with a second of noise, among them one of 10 ms and empty ones.
void clips_of_one_file(benchmark::State& state) {
    const test::temp_folder folder;
    run_ffmpeg({"-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.3:seed=3:sample_rate=44100:duration=2", "-ac",
                "2", "-c:a", "pcm_s16le", folder.path() / "noise.wav"});
    run_ffmpeg({"-i", folder.path() / "noise.wav", "-f", "s16le", folder.path() / "noise.raw"});
    constexpr std::pair<const char*, const char*> clips[] = {
        {"0s", "0.6s"}, {"0.6s", "0.61s"}, {"0.61s", "0.61s"}, {"0.61s", "1.3s"}, {"9s", ""}, {"1.3s", "2s"},
    };
    std::string body;
    for (const auto& [begin, end] : clips)
        body += "<audio src='noise.wav' clipBegin='" + std::string(begin) + "'" +
                (*end ? " clipEnd='" + std::string(end) + "'" : std::string()) + "/>\n";
    const std::filesystem::path document =
        folder.write("clips.smil", test::smil_text("<seq id='clips'>" + body + "</seq>"));
    const std::filesystem::path recording = folder.path() / "sound";
    const std::optional<std::string> trace = trace_of_recorded(state, document, recording);
    if (!trace) return;

    const std::vector<std::int16_t> heard = heard_frames(samples_of(test::read_file(recording)));
    const std::vector<std::int16_t> whole = samples_of(test::read_file(folder.path() / "noise.raw"));
    report({"Frames that contiguous clips of one file lose or double", frames_lost(heard, whole), 0, "frames"});
    report({"Their seq's length beside the sum of the clips", length_beside(*trace, "clips", 2000), 20, "ms"});
}
BENCHMARK(clips_of_one_file)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A seq of ten separate files of a second each, made by one encoder, with the sound recorded.
void separate_files(benchmark::State& state) {
    constexpr int files = 10;
    constexpr std::pair<const char*, const char*> encoders[] = {
        {"mp3", "libmp3lame"}, {"m4a", "aac"}, {"ogg", "libvorbis"}};
    const auto& [extension, encoder] = encoders[state.range(0)];
    const test::temp_folder folder;
    std::string body;
    std::string decoded;
    for (int n = 0; n < files; ++n) {
        const std::filesystem::path file = folder.path() / (std::to_string(n) + "." + extension);
        run_ffmpeg({"-f", "lavfi", "-i",
                    "anoisesrc=color=pink:amplitude=0.3:sample_rate=44100:duration=1:seed=" + std::to_string(n + 10),
                    "-ac", "2", "-c:a", encoder, file});
        // What the file holds: FFmpeg's own decode, as far as the length that the file states.
        const std::filesystem::path raw = folder.path() / (std::to_string(n) + ".raw");
        run_ffmpeg({"-i", file, "-t", "1", "-f", "s16le", raw});
        decoded += test::read_file(raw);
        body += "<audio src='" + file.filename().string() + "'/>\n";
    }
    const std::filesystem::path document =
        folder.write("files.smil", test::smil_text("<seq id='files'>" + body + "</seq>"));
    const std::filesystem::path recording = folder.path() / "sound";
    const std::optional<std::string> trace = trace_of_recorded(state, document, recording);
    if (!trace) return;

    const std::string what = extension;
    const std::vector<std::int16_t> heard = heard_frames(samples_of(test::read_file(recording)));
    report({"Longest silence in a seq of ten separate 1 s files, " + what, longest_silence(heard), 2, "ms"});
    report({"Frames it loses or doubles of what the files hold, " + what, frames_lost(heard, samples_of(decoded)), 0,
            "frames"});
    report({"Its length beside the sum of the files, " + what,
            100.0 * length_beside(*trace, "files", 1000 * files) / (1000 * files), 0.2, "%"});
}
BENCHMARK(separate_files)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int clip_count = 100;
constexpr int frames_per_clip = 10;
constexpr int frame_rate = 25;
constexpr lib::size clip_size{160, 120};

/// The colour of clip `n`'s frames, as red and green: one of a grid that survives compression.
int red_of(int clip) {
    return 40 + 20 * (clip % 10);
}
int green_of(int clip) {
    return 40 + 20 * (clip / 10);
}

/// One movie, of which each clip of `frames_per_clip` frames is a colour of its own.
std::filesystem::path coloured_clips(const test::temp_folder& folder) {
    const std::string clip = "floor(N/" + std::to_string(frames_per_clip) + ")";
    const std::string colours = "geq=r='40+20*mod(" + clip + ",10)':g='40+20*floor(" + clip + "/10)':b='128'";
    const std::filesystem::path movie = folder.path() / "clips.mp4";
    run_ffmpeg({"-f", "lavfi", "-i",
                "color=size=" + std::to_string(clip_size.w) + "x" + std::to_string(clip_size.h) +
                    ":rate=" + std::to_string(frame_rate),
                "-vf", "format=rgb24," + colours, "-frames:v", std::to_string(clip_count * frames_per_clip), "-c:v",
                "libx264", "-pix_fmt", "yuv420p", movie});
    return movie;
}

/// The clip whose colour a pixel has, or none.
std::optional<int> clip_of(std::uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xff);
    const int green = static_cast<int>((pixel >> 8) & 0xff);
    const int column = static_cast<int>(std::lround((red - 40) / 20.0));
    const int row = static_cast<int>(std::lround((green - 40) / 20.0));
    const int clip = 10 * row + column;
    if (column < 0 || column > 9 || row < 0 || clip >= clip_count) return std::nullopt;
    if (std::abs(red - red_of(clip)) > 6 || std::abs(green - green_of(clip)) > 6) return std::nullopt;
    return clip;
}

/// Plays a seq of consecutive clips of one movie in a window of the Cocoa back-end.
void video_clip_joins(benchmark::State& state) {
    const test::temp_folder folder;
    const std::filesystem::path movie = coloured_clips(folder);
    const auto at = [](int frame) { return std::to_string(1000 * frame / frame_rate) + "ms"; };
    std::string clips;
    for (int n = 0; n < clip_count; ++n) {
        clips += "<video id='v" + std::to_string(n) + "' region='r' src='" + movie.string() + "' clipBegin='" +
                 at(n * frames_per_clip) + "' clipEnd='" + at((n + 1) * frames_per_clip) + "'/>\n";
    }
    const std::string layout = "<layout><root-layout width='" + std::to_string(clip_size.w) + "' height='" +
                               std::to_string(clip_size.h) + "'/><region id='r' fit='fill'/></layout>";
    const std::filesystem::path document =
        folder.write("clips.smil", test::smil_text("<seq>" + clips + "</seq>", layout));

    toolkit::window window({1, 1});
    first_drawn_watch view(clip_count, "video", {clip_size.w / 2, clip_size.h / 2}, clip_of);
    window.set_content_view(&view);
    cocoa_host host(view, &view);
    host.open(document);
    for (auto _ : state)
        for (host.player().play(); host.player().is_play_active();) toolkit::main_loop::run_once(100);
    report({"Latest first frame of " + std::to_string(clip_count) + " clips of one movie, after its begin",
            view.greatest_lateness(1000.0 * frames_per_clip / frame_rate), 40, "ms"});
    report({"Clips of them whose first frame was shown before they began", static_cast<double>(view.shown_early()), 0,
            "clips"});
}
BENCHMARK(video_clip_joins)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
