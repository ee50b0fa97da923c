/*
 * Times the building, playing and seeking of long generated documents, and measures how much
 * memory grows while one document repeats for a day. The documents are parsed before the measuring
 * begins, so parsing is not in the figures. Each benchmark runs a single iteration and reports its
 * figure with a goal.
 */
#include "bench/support/figure.h"
#include "support/documents.h"
#include "support/timeline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>

namespace velmora::bench {
namespace {

constexpr lib::timer::time_type a_day = 24 * 3'600'000;

/// A container of items, in whose text "#" stands for their number, and then the item "last".
std::unique_ptr<lib::document> long_document(const std::string& container, const std::string& item, int count) {
    std::string items;
    const std::size_t hash = item.find('#');
    for (int i = 0; i < count; ++i)
        items += hash == std::string::npos ? item : std::string(item).replace(hash, 1, std::to_string(i));
    // The closing tag needs the name alone: "seq repeatCount='0.99'" gives "seq", and a container
    // without a space is taken whole.
    const std::string tag = container.substr(0, container.find(' '));
    return test::parse_document(
        test::smil_text("<" + container + ">" + items + "<img id='last' dur='1s'/></" + tag + ">"));
}

double seconds_to_build(int items) {
    const auto document = long_document("seq", "<img dur='1s'/>", items);
    smil2::dummy_time_node_context context;
    // The timegraph is a temporary, so its destruction is part of the time as well.
    const auto build = [&] { smil2::timegraph(&context, document.get(), common::schema::get_instance()); };
    return std::min({cold_cpu_seconds(build), cold_cpu_seconds(build), cold_cpu_seconds(build)});
}

void timegraph_building(benchmark::State& state) {
    for (auto _ : state) {
        const double small = seconds_to_build(10'000);
        // A cost in step with the number of items would give 10.
        report({"Building a timegraph: 100,000 items over 10,000", seconds_to_build(100'000) / small, 15, "times"});
        // The benchmark shows this time, not that of the whole loop, which also parses and builds
        // the larger document.
        state.SetIterationTime(small);
    }
}
BENCHMARK(timegraph_building)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void playing(benchmark::State& state, const std::string& what, const char* container, const char* item) {
    test::timeline timeline(long_document(container, item, 10'000));
    const double seconds = cpu_seconds([&] {
        for (auto _ : state) {
            timeline.start();
            timeline.play_until(a_day);
        }
    });
    report({"Playing " + what, seconds, 1, "s"});
}
BENCHMARK_CAPTURE(playing, seq, "a seq of 10,000 items", "seq", "<img dur='50ms'/>")->Iterations(1);
BENCHMARK_CAPTURE(playing, media, "a seq of 10,000 videos", "seq", "<video lasts='50'/>")->Iterations(1);
BENCHMARK_CAPTURE(playing, late_media, "a seq of 10,000 videos that overrun", "seq",
                  "<video promises='40' lasts='50'/>")
    ->Iterations(1);
BENCHMARK_CAPTURE(playing, forecast, "the same in a seq whose end is needed ahead", "seq repeatCount='0.99'",
                  "<video promises='40' lasts='50'/>")
    ->Iterations(1);
// Item 41 begins at 41 ms and lasts 1 ms, so one item ends as the next begins.
BENCHMARK_CAPTURE(playing, par, "a par of 10,000 items in turn", "par", "<img begin='#ms' dur='1ms'/>")->Iterations(1);

void seeking(benchmark::State& state) {
    test::timeline timeline(long_document("seq", "<video/>", 10'000));
    const double seconds = cpu_seconds([&] {
        // The item "last" comes after the 10,000 videos, so the seek has to get past them all.
        for (auto _ : state) timeline.start("last");
    });
    report({"Seeking through a seq of 10,000 items", seconds, 1, "s"});
}
BENCHMARK(seeking)->Iterations(1)->Unit(benchmark::kMillisecond);

void repeating_for_ever(benchmark::State& state) {
    test::timeline timeline(test::parse_document(
        test::smil_text("<par><seq repeatCount='indefinite'><img dur='0.3s'/><img dur='0.7s'/></seq>"
                        "<img begin='0s;aid7.endEvent' dur='0.5s'/><img begin='aid6.end' dur='0.5s'/></par>")));
    timeline.start();
    // The first minute, 60 rounds of 0.3 s + 0.7 s, is played before memory is read, so that what
    // is allocated once at the beginning does not count as growth.
    timeline.play_until(60'000);
    const auto bytes_in_use = [] { return static_cast<double>(mallinfo2().uordblks); };
    const double before = bytes_in_use();
    for (auto _ : state) timeline.play_until(a_day);
    report({"Growth of a document that repeats for a day", (bytes_in_use() - before) / 1024, 4, "KB"});
}
BENCHMARK(repeating_for_ever)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
