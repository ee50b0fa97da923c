/*
 * Measures how many ms after its due time an event of the real-time event processor fires, by
 * waiting for one event after another and taking the median.
 */
#include "bench/support/figure.h"
#include "velmora/lib/event_processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

namespace velmora::bench {
namespace {

void event_lateness(benchmark::State& state) {
    const std::unique_ptr<lib::timer> clock(lib::realtime_timer_factory());
    const std::unique_ptr<lib::event_processor> evp(lib::event_processor_factory(clock.get()));
    std::vector<double> lateness;
    for (auto _ : state) {
        // Runs through 0 to 24 ms, so that 100 iterations try each delay four times.
        const lib::timer::time_type delay = lateness.size() % 25;
        const double waited = real_seconds([&] {
            std::promise<void> fired;
            // Taken before the promise moves into the event.
            const auto done = fired.get_future();
            evp->add_event(lib::make_event([p = std::move(fired)]() mutable { p.set_value(); }), delay, lib::ep_med);
            done.wait();
        });
        // Includes the time to add the event and to wake this thread.
        lateness.push_back(waited * 1000 - delay);
    }
    std::ranges::sort(lateness);
    report({"Median lateness of an event", lateness[lateness.size() / 2], 1, "ms"});
}
BENCHMARK(event_lateness)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
