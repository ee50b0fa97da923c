/*
 * Times the player with the null GUI: how soon a document of many images reaches its first
 * element, how far a sequence drifts from its due length, and what a waiting document costs in CPU
 * time. The benchmarks generate a SMIL text and hand it to a host object that writes it to a
 * temporary file; open_and_play is either the measured work or comes just before it. The end of
 * the presentation arrives through an embedder callback, which wakes the waiting benchmark through
 * a flag, a lock and a condition.
 */
#include "bench/support/figure.h"
#include "support/documents.h"
#include "support/fake_media.h"
#include "support/files.h"
#include "support/headless_player.h"
#include "velmora/lib/locks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace velmora::bench {
namespace {

/// A host with the null GUI, for one document in a file.
class presentation final : private common::embedder {
public:
    explicit presentation(const std::string& text) : m_file(m_folder.write("show.smil", text)) {
        m_host.get_playable_factory()->add_factory(new test::fake_media_factory);
        m_host.set_embedder(this);
    }

    /// Returns when the first element has started.
    void open_and_play() {
        m_document.reset(m_host.create_document(net::url::from_filename(m_file)));
        m_host.set_document(m_document.get());
        m_host.restart(false);
        m_host.play();
    }

    void wait_for_the_end() {
        // The flag is tested under the lock that done() takes to set it, so an end that came
        // before this call is not missed and the wait returns at once.
        const lib::scoped_lock lock(m_lock);
        m_ended.wait_until(m_lock, [this] { return m_done; });
    }

private:
    void show_file(const net::url&) override {}
    void close(common::player*) override {}
    void open(net::url, bool, common::player*) override {}
    void done(common::player*) override {
        const lib::scoped_lock lock(m_lock);
        m_done = true;
        m_ended.signal();
    }

    test::temp_folder m_folder;
    std::filesystem::path m_file;
    lib::critical_section m_lock;
    lib::condition m_ended;
    bool m_done = false;
    std::unique_ptr<lib::document> m_document;
    // Declared last so that it is destroyed first, while the document, the lock and the condition
    // still exist.
    test::headless_player m_host;
};

/// A sequence of images that take turns in 100 regions.
std::string slide_show(int items, const std::string& dur) {
    constexpr int region_count = 100;
    std::string regions;
    for (int i = 0; i < region_count; ++i)
        regions += "<region id='r" + std::to_string(i) + "' left='" + std::to_string(i) + "' width='50' height='50'/>";
    std::string slides;
    for (int i = 0; i < items; ++i) {
        slides += "<img id='i" + std::to_string(i) + "' src='slide.png' region='r" + std::to_string(i % region_count) +
                  "' dur='" + dur + "'/>\n";
    }
    return test::smil_text("<seq>" + slides + "</seq>", "<layout>" + regions + "</layout>");
}

/// The best of three.
double seconds_to_first_element(int items) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        presentation show(slide_show(items, "5s"));
        // The text and its file are made before the timing begins, so the figure holds opening and
        // starting but not the writing of the document.
        best = std::min(best, cold_cpu_seconds([&] { show.open_and_play(); }));
    }
    return best;
}

void opening(benchmark::State& state) {
    for (auto _ : state) {
        const double small = seconds_to_first_element(10'000);
        const double large = seconds_to_first_element(100'000);
        report({"From opening 10,000 items to the first one's start", small * 1000, 100, "ms"});
        report({"Opening 100,000 items over 10,000", large / small, 10, "times"});
    }
}
BENCHMARK(opening)->Iterations(1)->Unit(benchmark::kMillisecond);

void drift(benchmark::State& state) {
    for (auto _ : state) {
        presentation show(slide_show(200, "50ms"));
        show.open_and_play();
        const double seconds = real_seconds([&] { show.wait_for_the_end(); });
        // The due length is 200 * 50 ms = 10 s, so the deviation in seconds times 10 is a
        // percentage: 10.1 s gives 1 %.
        report({"Drift over a seq of 200 items of 50 ms", std::abs(seconds - 10) * 10, 2, "%"});
    }
}
BENCHMARK(drift)->Iterations(1)->Unit(benchmark::kMillisecond);

void waiting(benchmark::State& state) {
    for (auto _ : state) {
        constexpr std::chrono::seconds time(3);
        // The indefinite duration keeps the image from ending during the sleep of 3 s, in which
        // 0.03 s of CPU time would make 1 %.
        presentation show(slide_show(1, "indefinite"));
        show.open_and_play();
        malloc_trim(0);  // or the allocator would spend the wait tidying up after earlier benchmarks
        const double seconds = cpu_seconds([&] { std::this_thread::sleep_for(time); });
        report({"Load of a document that only waits", 100 * seconds / time.count(), 1, "% of a core"});
    }
}
BENCHMARK(waiting)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
