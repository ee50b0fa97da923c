#include "bench/support/figure.h"
#include "support/program.h"

#include <benchmark/benchmark.h>

#include <string>

namespace velmora::bench {
namespace {

/// Prints the microseconds of CPU time that the statement in its first argument takes.
constexpr const char* timing_program = R"(
import sys, time, timeit, velmora
parent = velmora.get_builtin_node_factory().new_node_1(("", "par"), [(("", "id"), "main")], None)
child = parent.append_child_2("img")
clock = velmora.realtime_timer_factory()
print(min(timeit.repeat(sys.argv[1], timer=time.process_time, number=200_000, globals=globals())) / 200_000 * 1e6)
)";

/// The figure includes the native call, so it is an upper bound of what the wrapper adds.
void wrapped_call(benchmark::State& state, const std::string& statement) {
    for (auto _ : state) {
        const test::program_result timing =
            test::run_program({VELMORA_PYTHON, "-c", timing_program, statement},
                              {"PYTHONPATH=" + (test::build_dir() / "python").string()});
        if (timing.status != 0) return state.SkipWithError(timing.err.c_str());
        report({"Python call " + statement, std::stod(timing.out), 1, "us"});
    }
}
BENCHMARK_CAPTURE(wrapped_call, number, "clock.elapsed()")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wrapped_call, text, "parent.get_attribute_1('id')")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wrapped_call, object, "child.up_1()")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
