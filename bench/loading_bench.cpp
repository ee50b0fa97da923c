/*
 * Checks that the time to parse a document grows in proportion to its number of sibling elements,
 * by comparing the best CPU times for a slide show of 10,000 images and one ten times as long.
 */
#include "bench/support/figure.h"
#include "support/documents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace velmora::bench {
namespace {

std::string slide_show(int slides) {
    std::string body;
    for (int i = 0; i < slides; ++i) {
        const std::string name = "slide" + std::to_string(i);
        body += "\n  <img id='" + name + "' src='pictures/" + name + ".png' region='main' dur='2s'/>";
    }
    return test::smil_text(body);
}

double seconds_to_load(const std::string& text) {
    // Outlives the timed call, so that freeing the tree is not counted.
    std::unique_ptr<lib::document> doc;
    return cpu_seconds([&] { doc = test::parse_document(text); });
}

void load_siblings(benchmark::State& state) {
    const std::string small = slide_show(10'000);
    const std::string large = slide_show(100'000);
    double best_small = std::numeric_limits<double>::infinity();
    double best_large = best_small;
    for (auto _ : state) {
        // The two sizes take turns, and each keeps its own best.
        best_small = std::min(best_small, seconds_to_load(small));
        best_large = std::min(best_large, seconds_to_load(large));
    }
    state.counters["10k_ms"] = best_small * 1000;
    state.counters["100k_ms"] = best_large * 1000;
    // Proportional growth gives 10; a walk over all earlier siblings for each new one would
    // approach 100.
    report({"Loading 100,000 siblings, against 10,000", best_large / best_small, 15, "times"});
}
BENCHMARK(load_siblings)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
