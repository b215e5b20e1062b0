// The distances of all pairs of points in the plane, summed and counted in equal bins, without a
// matrix of them: the statistic of the correlation length analysis and of each of its simulations.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// For the points (x[i], y[i]), i = 1..N, the distances s = sqrt(dx^2 + dy^2) of the pairs l = 2..N,
// j = 1..l - 1 (dx = x[l] - x[j], dy = y[l] - y[j]): added to sum one after the other in that order,
// and each counted (1 added to counts[b]) in bin b = trunc(bins s / D + 1) when b <= bins.
void pairdistancecounts(const TarrayD& x, const TarrayD& y, std::int32_t N, double D, std::int32_t bins,
                        TarrayD& counts, double& sum);

}  // namespace lumo
