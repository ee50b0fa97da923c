#include "bench/support/figure.h"
#include "smil2/animation/animation_engine.h"
#include "support/documents.h"
#include "support/playback.h"

#include <benchmark/benchmark.h>

#include <iterator>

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

void animation_tick(benchmark::State& state) {
    test::playback presentation(animated_document(1000));
    presentation.start();
    const double seconds = cpu_seconds([&] {
        for (auto _ : state) presentation.advance(smil2::animation_engine::tick_ms);
    });
    report({"One tick of 1,000 animations", seconds * 1000 / static_cast<double>(state.iterations()), 1, "ms"});
}
BENCHMARK(animation_tick)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
