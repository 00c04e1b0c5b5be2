#pragma once
// Two sides of a comparison (the engine against raw GL, a decoder against plain libpng, a tree
// against RapidJSON's DOM) timed turn about inside one benchmark, so that a slow moment of a
// shared machine weighs on both sides of a pair alike and cannot move the ratio.
//
// Each run() times one turn of each side, the order swapped from one call to the next, and keeps
// both times. report() gives the medians of each side and the median ratio of the pairs (first
// over second) with its quartiles as the spread, as benchmark counters, for the wall time:
//   "<first>_ms", "<second>_ms", "ratio", "ratio_q1", "ratio_q3",
// and for the calling thread's CPU time:
//   "<first>_cpu_ms", "<second>_cpu_ms", "cpu_ratio", "cpu_ratio_q1", "cpu_ratio_q3".
// Work that one thread does alone (a decoder, a parser) is compared best by its CPU time, which a
// loaded machine does not stretch while the thread waits for a core; work handed to other threads
// (llvmpipe's rasteriser) shows only in the wall time. Benchmarks using it run with
// UseManualTime(): measure() runs the whole benchmark, or a loop hands each run()'s result to
// SetIterationTime() and calls report() at the end.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class PairedRatio {
  public:
    PairedRatio(std::string first, std::string second);

    // One turn of each side; returns the pair's wall time in seconds.
    template <class First, class Second>
    double run(First&& first, Second&& second) {
        Times a, b;
        if (_firstLeads) {
            a = timed(first);
            b = timed(second);
        } else {
            b = timed(second);
            a = timed(first);
        }
        _firstLeads = !_firstLeads;
        add(a, b);
        return (a.wall + b.wall) * 1e-3;
    }

    // The benchmark's iterations, one pair each, as its manual time; then report().
    template <class First, class Second>
    void measure(benchmark::State& state, First&& first, Second&& second) {
        for (auto _ : state) state.SetIterationTime(run(first, second));
        report(state);
    }

    // The q-quantile (0..1) of the pairs' wall-time ratios, first over second; 0 without pairs.
    double ratio(double q) const;
    size_t pairs() const { return _ratio.size(); }
    // Sets the counters named above.
    void report(benchmark::State& state) const;

  private:
    struct Times {
        double wall = 0, cpu = 0;  // milliseconds
    };
    struct Clock {
        double wall, cpu;
    };
    static Clock now();
    template <class F>
    static Times timed(F& f) {
        const Clock start = now();
        f();
        const Clock end = now();
        return {end.wall - start.wall, end.cpu - start.cpu};
    }
    void add(const Times& first, const Times& second);

    std::string _first, _second;
    std::vector<double> _firstWall, _secondWall, _firstCpu, _secondCpu, _ratio, _cpuRatio;
    bool _firstLeads = true;
};
