/*
 * Measures drawing from end to end: a movie played by the player program, the same movie in a
 * window of this process, transitions between photographs, a presentation in which nothing
 * changes, and a long web page moved to a part of itself. The movie benchmarks run at the pace of
 * real time. Those on a test stage advance its clock themselves, so that their iteration counts
 * and step lengths decide which part of the presentation is measured.
 */
#include "bench/support/cocoa_host.h"
#include "bench/support/figure.h"
#include "bench/support/hd_movie.h"
#include "gui/cocoa/stage.h"
#include "support/program.h"
#include "toolkit/image_codec.h"
#include "toolkit/web_view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::bench {
namespace {

constexpr const char* hd_layout = "<root-layout width='1920' height='1080' backgroundColor='black'/>"
                                  "<region id='r' fit='fill' backgroundColor='navy'/>";

std::filesystem::path write_movie_document(const test::temp_folder& folder) {
    return folder.write("movie.smil", test::smil_text("<video region='r' src='" + hd_movie().string() + "'/>",
                                                      "<layout>" + std::string(hd_layout) + "</layout>"));
}

void play_1080p(benchmark::State& state) {
    const test::temp_folder folder;
    double ours = std::numeric_limits<double>::max();
    double theirs = ours;
    double megabytes = 0;
    for (auto _ : state) {
        theirs = std::min(theirs, ffmpeg_decoding_seconds());
        // A process of its own, so that its CPU time and peak memory hold nothing of the
        // benchmark's.
        const test::program_result run = test::run_program(
            {test::build_dir() / "bin/velmora-play", "--gui", "offscreen", write_movie_document(folder)});
        if (run.status != 0) return state.SkipWithError("the movie did not play");
        ours = std::min(ours, run.cpu_seconds);
        // The worst run counts for memory, whereas the best one counts for CPU time.
        megabytes = std::max(megabytes, run.peak_megabytes);
    }
    report({"CPU to play 1080p H.264 off-screen", ours / theirs, 2, "x",
            "ffmpeg -threads 1: " + std::to_string(std::lround(theirs * 1000)) + " ms"});
    report({"Memory to play 1080p H.264 off-screen", megabytes, 300, "MB"});
}
BENCHMARK(play_1080p)->Iterations(2)->Unit(benchmark::kMillisecond);

/// Counts the passes that leave a picture other than the one before.
class frame_counting_view : public gui::cocoa::VelmoraView {
public:
    frame_counting_view() : VelmoraView({}) {}

    int frames = 0;

protected:
    void drawRect(const lib::rect& dirty) override {
        // The picture has to be drawn before its corner can be read back.
        VelmoraView::drawRect(dirty);
        // The movie spells its time in its top left corner.
        const toolkit::image corner = getOnScreenImageForRect(lib::rect({256, 64}));
        std::vector<std::uint32_t> pixels;
        for (unsigned y = 0; y < corner.size().h; ++y)
            pixels.insert(pixels.end(), corner.row(y).begin(), corner.row(y).end());
        // A corner of a single colour holds no spelled time, as before the first frame, and is not
        // counted.
        const bool is_background = std::ranges::count(pixels, pixels.front()) == std::ssize(pixels);
        // The exchange returns the previous corner and stores this one, so that a second pass over
        // the same frame adds nothing. A background corner stops the test before the exchange and
        // leaves the last frame's pixels in place.
        if (!is_background && std::exchange(m_last_pixels, pixels) != pixels) ++frames;
    }

private:
    // Empty at first, so that the first frame differs from it and is counted.
    std::vector<std::uint32_t> m_last_pixels;
};

void show_1080p_frames(benchmark::State& state) {
    const test::temp_folder folder;
    toolkit::window window({1, 1});
    frame_counting_view view;
    window.set_content_view(&view);
    cocoa_host host(view);
    host.open(write_movie_document(folder));
    for (auto _ : state)
        for (host.player().play(); host.player().is_play_active();) toolkit::main_loop::run_once(100);
    report({.what = "Frames of 1080p H.264 drawn",
            .measured = 100.0 * view.frames / hd_movie_frames,
            .goal = 99,
            .unit = "%",
            .at_least = true});
}
BENCHMARK(show_1080p_frames)->Iterations(1)->Unit(benchmark::kMillisecond);

/// From one photograph to the next, each scaled down to fill the window.
void step_1080p(benchmark::State& state, const std::string& type) {
    test::stage stage;
    stage.folder.write("photo.bmp",
                       encode_image(toolkit::image({3000, 2000}, toolkit::image::opaque), toolkit::image_type::bmp));
    // The first photograph stays under the second through fill='transition', so that each step has
    // two pictures to combine.
    stage.play(hd_layout,
               "<seq><img region='r' src='photo.bmp' dur='1s' fill='transition'/>"
               "<img region='r' src='photo.bmp' dur='9s' transIn='t'/></seq>",
               "<transition id='t' type='" + type + "' dur='2s'/>");
    // The second photograph begins at 1000 ms, so this is 100 ms into its transition of 2 s.
    stage.advance(1100);
    std::vector<double> steps;
    for (auto _ : state) {
        // Advancing is left out of the measured time, which holds the drawing alone.
        stage.player().advance(33);
        steps.push_back(cpu_seconds([&] { stage.view.display(); }));
    }
    // The slowest step counts, not the mean: one that takes longer than the 33 ms between steps is
    // a visible hitch.
    report({"Slowest step of a 1080p " + type, 1000 * std::ranges::max(steps), 33, "ms"});
}
// 50 steps of 33 ms reach 1,750 ms into the transition, short of its end at 2,000. Many more would
// time plain pictures, unless the transition is made longer as well.
BENCHMARK_CAPTURE(step_1080p, fade, "fade")->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step_1080p, iris, "irisWipe")->Iterations(50)->Unit(benchmark::kMillisecond);

void stand_still(benchmark::State& state) {
    test::stage stage;
    stage.play(hd_layout,
               "<par dur='indefinite'><brush region='r' color='red'/><smilText region='r'>Still</smilText></par>");
    // Forgets the passes that the start itself needed.
    stage.view.passes = 0;
    for (auto _ : state) stage.advance(60'000);
    // The goal is none at all, so a single needless pass in the minute misses it.
    report({"Drawing passes in a minute of a still presentation", static_cast<double>(stage.view.passes), 0, ""});
}
BENCHMARK(stand_still)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A talking book that keeps a whole book in one page moves it on the main thread, from the part being read to the
/// next, with nothing loaded again.
void move_a_long_page(benchmark::State& state) {
    constexpr int paragraphs = 3000;
    const test::temp_folder folder;
    std::string book = "<body>";
    for (int p = 0; p < paragraphs; ++p) {
        book += "<p id='p" + std::to_string(p) + "'>";
        for (int s = 0; s < 3; ++s)
            book += "<span id='s" + std::to_string(p) + "_" + std::to_string(s) +
                    "'>Some years ago, never mind how long precisely, I thought I would sail about a little.</span> ";
        book += "</p>";
    }
    // The parts are later asked for as fragments of this same URL, which is what lets the view
    // move without loading.
    const net::url page = net::url::from_filename(folder.write("book.html", book));
    toolkit::web_view web(lib::rect({640, 480}));
    web.loadRequest(page);
    while (web.isLoading()) toolkit::main_loop::run_once(10);
    double slowest = 0;
    int at = 0;
    for (auto _ : state) {
        // 977 shares no factor with 3,000, so no paragraph comes twice in the 20 iterations and
        // the jumps go both ways: 977, 1954, 2931, then back to 908. Paragraph 0, at which the
        // page would rightly not be scrolled, is not reached.
        at = (at + 977) % paragraphs;
        const net::url part = page.add_fragment("s" + std::to_string(at) + "_1");
        // Elapsed time rather than CPU time, since the main thread is held up by waiting too.
        slowest = std::max(slowest, real_seconds([&] {
                               web.loadRequest(part);
                               // Part of the measured time, so that work put off until the next
                               // drawing is counted.
                               web.displayIfNeeded();
                           }));
        // A page still loading was fetched anew, and one at the top has not moved; the time of
        // either would mean nothing.
        if (web.isLoading() || web.scrollTop() == 0) return state.SkipWithError("the page did not move");
    }
    report({"Main thread's time to move a page of " + std::to_string(paragraphs) + " paragraphs to a part",
            1000 * slowest, 16, "ms"});
}
BENCHMARK(move_a_long_page)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
