#include "bench/support/figure.h"
#include "support/program.h"

#include <benchmark/benchmark.h>

#include <string>

namespace velmora::bench {
namespace {

/// Prints the microseconds of CPU time that the statement in its first argument takes, while the module knows the
/// owners of as many objects as its second argument says.
constexpr const char* timing_program = R"(
import sys, time, timeit, velmora
parent = velmora.get_builtin_node_factory().new_node_1(("", "par"), [(("", "id"), "main")], None)
child = parent.append_child_2("img")
clock = velmora.realtime_timer_factory()
sources = velmora.datasource_factory()
held = [velmora.create_posix_datasource_factory() for _ in range(int(sys.argv[2]))]
for factory in held:
    sources.add_raw_factory(factory)
print(min(timeit.repeat(sys.argv[1], timer=time.process_time, number=200_000, globals=globals())) / 200_000 * 1e6)
)";

/// The microseconds of a call of `statement`, or a negative number when the program failed.
double call_time(benchmark::State& state, const std::string& statement, int held) {
    const test::program_result timing =
        test::run_program({VELMORA_PYTHON, "-c", timing_program, statement, std::to_string(held)},
                          {"PYTHONPATH=" + (test::build_dir() / "python").string()});
    if (timing.status == 0) return std::stod(timing.out);
    state.SkipWithError(timing.err.c_str());
    return -1;
}

/// The figure includes the native call, so it is an upper bound of what the wrapper adds.
void wrapped_call(benchmark::State& state, const std::string& statement) {
    for (auto _ : state) {
        const double few = call_time(state, statement, 10);
        const double many = call_time(state, statement, 10'000);
        if (few <= 0 || many <= 0) return;
        report({"Python call " + statement, few, 1, "us"});
        report({"Python call " + statement + ", 10,000 objects held over 10", many / few, 1.3, "times"});
    }
}
BENCHMARK_CAPTURE(wrapped_call, number, "clock.elapsed()")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wrapped_call, text, "parent.get_attribute_1('id')")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wrapped_call, object, "child.up_1()")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
