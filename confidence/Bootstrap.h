#pragma once

#include <cstdint>
#include <vector>

#include "core/base/GrowContainers.h"
#include "confidence/PavrelEngine.h"

namespace pavrel {

// The run time's random generator: a 32-bit state s; each draw sets
// s = s x 134775813 + 1 (mod 2^32) and gives the high 32 bits of s x n,
// a whole number from 0 to n - 1.
class RunTimeRandom
{
public:
    explicit RunTimeRandom(std::uint32_t seed) : m_state(seed) {}

    std::uint32_t Next(std::uint32_t n)
    {
        m_state = m_state * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_state) * n) >> 32);
    }
    std::uint32_t State() const { return m_state; }

private:
    std::uint32_t m_state;
};

// Bootstrap of one group for the arithmetic mean or Pennington's estimator
// with Settings().BootRuns resamples and Settings().Confidence percent
// limits: the group's values inside the limits are sorted, resampled, and
// the sorted estimates give the limits and the three-point median.  Without
// run only the sorted observations are prepared (the frequency view).  A group of
// fewer than two values or of equal values is refused with a trace line.
// Raises when BootRuns < 1, changing nothing.
void BootstrapGroup(PavrelEngine& engine, int slot, bool run, bool pennington,
                    const ProgressLabel& progress = ProgressLabel());

// runs resamples of draws values drawn from the first n entries of values
// (the group's sorted values); the estimates go to Bootstrap().BootEstimates,
// their mean and SD to the bootstrap results.  A Pennington run leaves the
// group's own Pennington statistics as they were.
void RunBootstrap(PavrelEngine& engine, int slot, FloatGrowArray& values, int runs,
                  const ProgressLabel& progress, bool pennington, int draws, int n);

// Sorts the first n values ascending, stably, moving the entries of both
// companions along so that the three stay parallel.
void SortObservations(PavrelEngine& engine, int n, FloatGrowArray& values,
                      FloatGrowArray& companion1, bool tracing, FloatGrowArray& companion2);
// Sorts the first b estimates ascending.
void SortBootstrapEstimates(PavrelEngine& engine, int b, std::vector<double>& estimates);

// The smallest and largest of a sorted range; both 0 for an empty one.
struct ValueRange
{
    double Min = 0, Max = 0;
};
// Smallest (values[first - 1], first counting from 1) and largest
// (values[n - 1]) of sorted values, also kept as the histogram's range.
ValueRange ObservationRange(PavrelEngine& engine, int first, int n, FloatGrowArray& values);
ValueRange EstimateRange(PavrelEngine& engine, int first, int b,
                         const std::vector<double>& estimates);

// Mean and SD of the b estimates; both 0 without estimates.
struct BootstrapSpread
{
    double Mean = 0, SD = 0;
};
// The SD is the group's bootstrap SE (NaN for a single estimate).
BootstrapSpread BootstrapMeanAndSD(PavrelEngine& engine, int slot,
                                   const std::vector<double>& estimates, int b, bool pennington);
// Lower and upper percentile and median of the sorted estimates for the
// confidence percent, each the mean of three neighbouring estimates.
void BootstrapPercentiles(PavrelEngine& engine, int slot, const std::vector<double>& estimates,
                          bool pennington, int confidence);

}  // namespace pavrel
