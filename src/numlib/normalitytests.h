// Tests of a sample against the normal distribution, each with an asymptotic or tabulated p value
// and a Monte Carlo p value from N simulated normal samples of the same size. The simulated samples
// come from the shared generator, so these routines belong to the thread that owns it.
// Zero variance gives the statistic 2147483647 (the missing value) and leaves p and pmc as they were.
// The samples are drawn in order on the calling thread and their statistics found on all cores;
// tick, when given, is called with the number of samples done (from the calling thread) and may end
// the test by throwing.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// x[1..n] is not changed.
void jarqueberatest(const TarrayD& x, std::int32_t n, std::int32_t N, double& JB, double& p, double& pmc,
                    const std::function<void(std::int64_t)>& tick = nullptr);
// x[1..n] is sorted ascending in place; p from the Molin-Abdi approximation.
void lillieforstest(TarrayD& x, std::int32_t n, std::int32_t N, double& D, double& p, double& pmc,
                    const std::function<void(std::int64_t)>& tick = nullptr);
// x[1..n] is sorted ascending in place; p for the small-sample adjusted statistic (D'Agostino-Stephens).
void andersondarlingtest(TarrayD& x, std::int32_t n, std::int32_t N, double& A2, double& p, double& pmc,
                         const std::function<void(std::int64_t)>& tick = nullptr);

}  // namespace lumo
