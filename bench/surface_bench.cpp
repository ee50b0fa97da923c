/*
 * Measures how the CPU time for showing and hiding renderers in one region grows with their
 * number, so that a cost per item that rises with the number shows up as a missed goal.
 */
#include "bench/support/figure.h"
#include "support/layout_rig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace velmora::bench {
namespace {

// Draws nothing, so that drawing adds nothing to the time measured.
struct quiet_renderer : common::gui_events {
    void redraw(const lib::rect&, common::gui_window*) override {}
    bool user_event(const lib::point&, int) override { return false; }
    void transition_freeze_end(lib::rect) override {}
};

/// The least CPU time in which `items` renderers are shown in one region and then hidden, each in the order shown.
double show_and_hide_seconds(int items) {
    test::layout_rig rig("<root-layout width='800' height='600'/><region id='r' width='50%'/>", "");
    common::surface& region = rig.surface("r");
    std::vector<quiet_renderer> renderers(items);
    double least = 1e9;
    for (int run = 0; run < 3; ++run) {
        least = std::min(least, cold_cpu_seconds([&] {
                             for (quiet_renderer& r : renderers) region.show(&r);
                             for (quiet_renderer& r : renderers) region.renderer_done(&r);
                         }));
        // Requests left from one run would otherwise be carried into the next.
        rig.window().requests.clear();
    }
    return least;
}

void surface_growth(benchmark::State& state) {
    for (auto _ : state) {
        const double small = show_and_hide_seconds(10'000);
        state.counters["10k_items_ms"] = small * 1000;
        // Ten times the items at the same cost each would give 10; a cost per item that grows in
        // step with their number would give about 100.
        report(
            {"Showing and hiding 100,000 items in one region", show_and_hide_seconds(100'000) / small, 12, "x 10,000"});
    }
}
BENCHMARK(surface_growth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
