// Tests of a sample against the normal distribution, each with an asymptotic or tabulated p value
// and a Monte Carlo p value from N simulated normal samples of the same size. The simulated samples
// come from the shared generator, so these routines belong to the thread that owns it.
// Zero variance gives the statistic 2147483647 (the missing value) and leaves p and pmc as they were.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// x[1..n] is not changed.
void jarqueberatest(const TarrayD& x, std::int32_t n, std::int32_t N, double& JB, double& p, double& pmc);
// x[1..n] is sorted ascending in place; p from the Molin-Abdi approximation.
void lillieforstest(TarrayD& x, std::int32_t n, std::int32_t N, double& D, double& p, double& pmc);
// x[1..n] is sorted ascending in place; p for the small-sample adjusted statistic (D'Agostino-Stephens).
void andersondarlingtest(TarrayD& x, std::int32_t n, std::int32_t N, double& A2, double& p, double& pmc);

}  // namespace lumo
