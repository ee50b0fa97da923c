/*
 * Finds what one tick of a presentation costs as its running animations grow in number. A
 * generated document is played and advanced tick by tick; the CPU time of a batch of ticks is
 * divided by its length, and the median batch stands for that size. The smaller size is reported
 * in ms, the larger one as a ratio to it.
 */
#include "bench/support/figure.h"
#include "smil2/animation/animation_engine.h"
#include "support/documents.h"
#include "support/playback.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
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
        // The quotes are part of the id, so that it can stand as it is both after id= and after
        // targetElement=.
        const std::string id = "'r" + std::to_string(i) + "'";
        regions += "<region id=" + id + " left='1' top='1' width='20' height='20'/>";
        animations += kinds[i % std::size(kinds)] + (" targetElement=" + id + " dur='1000s'/>");
    }
    return test::smil_text("<par>" + animations + "</par>", "<layout>" + regions + "</layout>");
}

constexpr int runs = 5;
// All 5 runs go on in one presentation, so its animations, of 1000 s each, have to outlast 1,000
// ticks.
constexpr int ticks_a_run = 200;

/// The median over some runs of the CPU time of one tick, in ms.
double ms_a_tick(int animations) {
    test::playback presentation(animated_document(animations));
    presentation.start();
    std::vector<double> runs_ms;
    for (int run = 0; run < runs; ++run) {
        const double seconds = cpu_seconds([&] {
            for (int tick = 0; tick < ticks_a_run; ++tick) presentation.advance(smil2::animation_engine::tick_ms);
        });
        runs_ms.push_back(seconds * 1000 / ticks_a_run);
    }
    return median(runs_ms);
}

void animation_tick(benchmark::State& state) {
    for (auto _ : state) {
        const double small = ms_a_tick(1'000);
        report({"One tick of 1,000 animations", small, 0.3, "ms"});
        // Cost in proportion to the number would give 10; 11 leaves a tenth for anything that
        // grows faster.
        report({"One tick of 10,000 animations, against 1,000", ms_a_tick(10'000) / small, 11, "times"});
    }
}
BENCHMARK(animation_tick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
