/*
 * Measures whether the time to build a layout manager grows in proportion to the document. Each
 * size is laid out both with a few shared regions and with a region for each item, as a search
 * through the regions for each item would show only in the latter. Documents are parsed beforehand
 * and windows come from the factory without a display, so that the layout alone is timed.
 */
#include "bench/support/figure.h"
#include "support/documents.h"
#include "velmora/common/factories.h"
#include "velmora/common/layout_manager.h"
#include "velmora/common/window_factory.h"
#include "velmora/gui/none_window.h"

#include <benchmark/benchmark.h>

namespace velmora::bench {
namespace {

/// The least CPU time in which a document of `items` images, spread over `regions` regions, is laid out.
double layout_seconds(int items, int regions) {
    std::string layout = "<layout>";
    for (int i = 0; i < regions; ++i)
        layout += "<region id='r" + std::to_string(i) + "' left='10%' top='5' width='50%' backgroundColor='teal'/>";
    layout += "<root-layout width='800' height='600'/></layout>";
    std::string body;
    // Items go round the regions in turn: with 10 regions, item 23 lands in r3. With as many
    // regions as items, each has its own.
    for (int i = 0; i < items; ++i) body += "<img src='a.png' dur='1s' region='r" + std::to_string(i % regions) + "'/>";
    const auto doc = test::parse_document(test::smil_text(body, layout));

    const std::unique_ptr<common::window_factory> windows(gui::none::create_none_window_factory());
    common::factories factories;
    factories.set_window_factory(windows.get());
    double least = 1e9;
    for (int run = 0; run < 3; ++run) {
        // Declared outside the timed call, so that destroying the manager is not measured; it also
        // goes before the document and the factories that it was made from.
        std::unique_ptr<common::layout_manager> manager;
        const auto lay_out = [&] { manager.reset(common::create_smil2_layout_manager(&factories, doc.get())); };
        least = std::min(least, cold_cpu_seconds(lay_out));
    }
    return least;
}

void layout_growth(benchmark::State& state) {
    for (auto _ : state) {
        const double shared = layout_seconds(10'000, 10);
        const double own = layout_seconds(10'000, 10'000);
        state.counters["10k_in_10_regions_ms"] = shared * 1000;
        state.counters["10k_in_own_regions_ms"] = own * 1000;
        // Ten times the items should take ten times as long. The goal of 15 leaves room for noise,
        // while quadratic growth would come near 100.
        report({"Layout of 100,000 items in 10 regions", layout_seconds(100'000, 10) / shared, 15, "x 10,000"});
        report({"Layout of 100,000 items, a region each", layout_seconds(100'000, 100'000) / own, 15, "x 10,000"});
    }
}
BENCHMARK(layout_growth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
