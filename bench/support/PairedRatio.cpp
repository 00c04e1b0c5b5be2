/*
 * Turns pairs of timings into benchmark counters. The clock readings give each side's elapsed
 * milliseconds, add() files them in parallel lists with the pair's ratios, and the reporting
 * methods take nearest-rank quantiles from those lists.
 */
#include "support/PairedRatio.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

namespace {

// The q-quantile (0..1) by the nearest rank; 0 for no values.
double quantile(std::vector<double> values, double q) {
    // The list is a copy, so nth_element can reorder it without upsetting the stored pairs.
    if (values.empty()) return 0;
    // Four values at q 0.5 give index 2, the upper middle one; q 1 would give index 4 and is held
    // at 3.
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace

PairedRatio::PairedRatio(std::string first, std::string second)
    : _first(std::move(first)), _second(std::move(second)) {}

PairedRatio::Clock PairedRatio::now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    const double cpu = static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return {wall, cpu};
}

void PairedRatio::add(const Times& first, const Times& second) {
    _firstWall.push_back(first.wall);
    _secondWall.push_back(second.wall);
    _firstCpu.push_back(first.cpu);
    _secondCpu.push_back(second.cpu);
    // A pair with no measurable second time still adds an entry, 0, so pairs() counts it.
    _ratio.push_back(second.wall > 0 ? first.wall / second.wall : 0);
    _cpuRatio.push_back(second.cpu > 0 ? first.cpu / second.cpu : 0);
}

double PairedRatio::ratio(double q) const {
    return quantile(_ratio, q);
}

void PairedRatio::report(benchmark::State& state) const {
    state.counters[_first + "_ms"] = quantile(_firstWall, 0.5);
    state.counters[_second + "_ms"] = quantile(_secondWall, 0.5);
    // The median of the ratios, not the ratio of the medians: pairs 2/1, 9/3 and 4/4 give 2, not
    // 4/3.
    state.counters["ratio"] = quantile(_ratio, 0.5);
    state.counters["ratio_q1"] = quantile(_ratio, 0.25);
    state.counters["ratio_q3"] = quantile(_ratio, 0.75);
    state.counters[_first + "_cpu_ms"] = quantile(_firstCpu, 0.5);
    state.counters[_second + "_cpu_ms"] = quantile(_secondCpu, 0.5);
    state.counters["cpu_ratio"] = quantile(_cpuRatio, 0.5);
    state.counters["cpu_ratio_q1"] = quantile(_cpuRatio, 0.25);
    state.counters["cpu_ratio_q3"] = quantile(_cpuRatio, 0.75);
}
