#include "bench/support/figure.h"
#include "support/documents.h"
#include "support/files.h"
#include "support/program.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::bench {
namespace {

constexpr int runs = 5;
constexpr int small_count = 10'000;
constexpr int large_count = 100'000;

/// `count` brushes in one region, in a seq, or each beginning at the end of the one before it.
std::string brushes(int count, bool chained) {
    std::string items;
    for (int i = 0; i < count; ++i)
        items += chained && i > 0 ? "<brush region='r' color='red' begin='prev.end' dur='1s'/>\n"
                                  : "<brush region='r' color='red' dur='1s'/>\n";
    const std::string container = chained ? "par" : "seq";
    return test::smil_text("<" + container + ">" + items + "</" + container + ">",
                           "<layout><root-layout width='320' height='240'/>"
                           "<region id='r' width='160' height='120'/></layout>");
}

/// What the host spends to open a document and stop it at once: the median of some runs of each.
struct opening_cost {
    double cpu_seconds = 0;
    double peak_megabytes = 0;
};

/// A child forked from this process would count as its own all that this one holds until it runs the host, so a
/// small interpreter runs the host and prints the host's peak, in KB.
constexpr const char* peak_of_child = "import resource, subprocess, sys\n"
                                      "status = subprocess.run(sys.argv[1:]).returncode\n"
                                      "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
                                      "sys.exit(status)\n";

/// The number on the last line of `text`.
double last_number(const std::string& text) {
    const std::size_t begin = text.rfind('\n', text.find_last_not_of('\n'));
    return std::stod(text.substr(begin == std::string::npos ? 0 : begin + 1));
}

opening_cost cost_of_opening(const std::string& text) {
    const test::temp_folder folder;
    const std::string document = folder.write("items.smil", text);
    const std::vector<std::string> host = {
        test::build_dir() / "bin/velmora-play", "--gui", "none", "--at", "0:stop", document};
    std::vector<std::string> measured = {VELMORA_PYTHON, "-c", peak_of_child};
    measured.insert(measured.end(), host.begin(), host.end());
    std::vector<double> seconds;
    std::vector<double> megabytes;
    for (int run = 0; run < runs; ++run) {
        const test::program_result result = test::run_program(host);
        const test::program_result peak = test::run_program(measured);
        if (result.status != 0 || peak.status != 0) return {};
        seconds.push_back(result.cpu_seconds);
        megabytes.push_back(last_number(peak.out) / 1024);
    }
    return {median(seconds), median(megabytes)};
}

/// Opening a document of 100,000 items against one of 10,000, and the memory that each item takes, both over an
/// empty document, in the host's own process.
void opening_items(benchmark::State& state, const std::string& what, bool chained) {
    for (auto _ : state) {
        const opening_cost empty = cost_of_opening(brushes(0, chained));
        const opening_cost small = cost_of_opening(brushes(small_count, chained));
        const opening_cost large = cost_of_opening(brushes(large_count, chained));
        if (empty.cpu_seconds <= 0 || small.cpu_seconds <= empty.cpu_seconds)
            return state.SkipWithError("the host did not open the documents");
        state.counters["10k_ms"] = (small.cpu_seconds - empty.cpu_seconds) * 1000;
        state.counters["100k_ms"] = (large.cpu_seconds - empty.cpu_seconds) * 1000;
        state.counters["empty_mb"] = empty.peak_megabytes;
        state.counters["100k_mb"] = large.peak_megabytes;
        report({"Opening 100,000 items over 10,000, " + what,
                (large.cpu_seconds - empty.cpu_seconds) / (small.cpu_seconds - empty.cpu_seconds), 10, "times"});
        report({"Memory of an item over an empty document, " + what,
                (large.peak_megabytes - empty.peak_megabytes) * 1024 / large_count, 1.2, "KB"});
    }
}
BENCHMARK_CAPTURE(opening_items, seq, "a seq of brushes", false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(opening_items, chain, "a chain of prev.end", true)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
