#pragma once
// Timing and memory readings for the benchmarks.

#include <QString>

#include <functional>
#include <vector>

namespace redeem::bench {

// Ends a benchmark with `what` when `ok` is false.
void check(bool ok, const QString &what);

// The median wall-clock seconds of `runs` runs of `work`; `prepare` runs
// before each one, outside the clock.
double medianSeconds(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {});

// The wall-clock seconds of one run of `work`; `prepare` runs before it,
// outside the clock.
double secondsOf(const std::function<void()> &work, const std::function<void()> &prepare = {});

// Contenders timed over `runs` runs, taking turns within each run so that
// all of them meet the same load of the machine. A contender returns the
// seconds of its own clocked part.
struct Turns {
    // Each contender's median seconds.
    std::vector<double> medians;
    // For each contender, the median over the runs of the first one's
    // seconds over its seconds in the same run: a spell in which the machine
    // is slower slows a whole run, and drops out of the ratio.
    std::vector<double> ratios;
};
Turns timedInTurns(int runs, const std::vector<std::function<double()>> &contenders);

// This process's peak resident memory so far, in bytes (VmHWM).
qint64 peakResidentBytes();

} // namespace redeem::bench
