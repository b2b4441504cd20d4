#pragma once
// Timing and memory readings for the benchmarks.

#include <QString>

#include <functional>
#include <utility>

namespace redeem::bench {

// The median wall-clock seconds of `runs` runs of `work`; `prepare` runs
// before each one, outside the clock.
double medianSeconds(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {});

// The median seconds of `ours` and of `floor`, run in turns so that both
// meet the same load of the machine; `prepare` runs before each, outside
// the clock.
std::pair<double, double> medianSecondsInTurns(int runs, const std::function<void()> &ours,
                                               const std::function<void()> &floor,
                                               const std::function<void()> &prepare = {});

// This process's peak resident memory so far, in bytes (VmHWM).
qint64 peakResidentBytes();

} // namespace redeem::bench
