#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <malloc.h>
#include <string>
#include <vector>

namespace velmora::bench {

/// A measured figure and its goal.
struct figure {
    std::string what;
    double measured = 0;
    double goal = 0;
    std::string unit;
    std::string peer = {};  ///< What it is compared with, and that one's own figure.
    bool at_least = false;  ///< The goal is a floor, not a ceiling.
};

/// Enters a figure in the table that ends the run, in place of an earlier one of the same name.
void report(const figure& f);

/// The middle one of some measures.
inline double median(std::vector<double> values) {
    std::ranges::nth_element(values, values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2));
    return values[values.size() / 2];
}

/// The CPU time that all threads of this process spend during `work`.
template <class Work>
double cpu_seconds(Work&& work) {
    const std::clock_t before = std::clock();
    work();
    return static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
}

/// The same when `work` has to page its memory in, as in a fresh process. Otherwise a small run would find its memory
/// ready from the run before, and a large one would not.
template <class Work>
double cold_cpu_seconds(Work&& work) {
    malloc_trim(0);
    return cpu_seconds(work);
}

/// The real time that `work` takes.
template <class Work>
double real_seconds(Work&& work) {
    const auto before = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
}

}  // namespace velmora::bench
