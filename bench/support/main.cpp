/*
 * Gathers the figures that benchmarks report, runs the benchmarks, and prints the figures as a
 * table against their goals. The exit status sums up the table, so a figure must be reported
 * before the benchmarks have finished.
 */
#include "bench/support/figure.h"
#include "velmora/lib/logger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmora::bench {
namespace {

std::vector<figure>& figures() {
    static std::vector<figure> all;
    return all;
}

/// Returns whether every goal was met.
bool print_figures() {
    bool all_met = true;
    std::printf("\n%-66s %10s %12s %-6s %-6s %s\n", "Figure", "Measured", "Goal", "Unit", "", "Peer");
    for (const figure& f : figures()) {
        const bool met = f.at_least ? f.measured >= f.goal : f.measured <= f.goal;
        std::printf("%-66s %10.4g %s %9.4g %-6s %-6s %s\n", f.what.c_str(), f.measured,
                    f.at_least ? ">=" : "<=", f.goal, f.unit.c_str(), met ? "met" : "MISSED", f.peer.c_str());
        all_met = all_met && met;
    }
    return all_met;
}

}  // namespace

void report(const figure& f) {
    // A benchmark may run more than once; the last figure under a name replaces the earlier one
    // and moves to the end of the table.
    std::erase_if(figures(), [&](const figure& earlier) { return earlier.what == f.what; });
    figures().push_back(f);
}

}  // namespace velmora::bench

int main(int argc, char** argv) {
    velmora::lib::logger::set_loggers_level(velmora::lib::logger::level_warn);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // 1 tells of a missed goal, 2 above of an argument that the library does not know.
    return velmora::bench::print_figures() ? 0 : 1;
}
