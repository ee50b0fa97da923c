#include "bench/support/figure.h"
#include "smil2/animation/animation_engine.h"
#include "support/documents.h"
#include "support/playback.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace velmora::bench {
namespace {

/// Each animation has a region of its own, which is the dearest way to have that many.
std::string animated_document(int count) {
    constexpr const char* kinds[] = {
        "<animate attributeName='left' values='0;50;20;90'",
        "<animate attributeName='width' to='80'",
        "<animateColor attributeName='backgroundColor' from='red' to='blue'",
        "<animateMotion path='M 0 0 L 40 0 l 0 60'",
        "<animate attributeName='mediaOpacity' by='-50' accelerate='0.5'",
    };
    std::string regions;
    std::string animations;
    for (int i = 0; i < count; ++i) {
        const std::string id = "'r" + std::to_string(i) + "'";
        regions += "<region id=" + id + " left='1' top='1' width='20' height='20'/>";
        animations += kinds[i % std::size(kinds)] + (" targetElement=" + id + " dur='1000s'/>");
    }
    return test::smil_text("<par>" + animations + "</par>", "<layout>" + regions + "</layout>");
}

constexpr int runs = 5;
constexpr int ticks_a_run = 200;

/// The CPU time of one tick of each presentation, in ms: the median over some runs, which take turns, so that both
/// figures of a ratio are measured in the same conditions.
std::vector<double> ms_a_tick(const std::vector<int>& animations) {
    std::vector<std::unique_ptr<test::playback>> presentations;
    for (const int count : animations) {
        presentations.push_back(std::make_unique<test::playback>(animated_document(count)));
        presentations.back()->start();
    }
    std::vector<std::vector<double>> runs_ms(presentations.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t n = 0; n < presentations.size(); ++n) {
            const double seconds = cpu_seconds([&] {
                for (int tick = 0; tick < ticks_a_run; ++tick)
                    presentations[n]->advance(smil2::animation_engine::tick_ms);
            });
            runs_ms[n].push_back(seconds * 1000 / ticks_a_run);
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& measured : runs_ms) medians.push_back(median(measured));
    return medians;
}

void animation_tick(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<double> ms = ms_a_tick({1'000, 10'000});
        report({"One tick of 1,000 animations", ms[0], 0.3, "ms"});
        report({"One tick of 10,000 animations, against 1,000", ms[1] / ms[0], 11, "times"});
    }
}
BENCHMARK(animation_tick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
