// The test for equal multivariate dispersions: the rows placed in principal-coordinate space, each
// row's distance to the centroid of its own group there, and a one-way analysis of variance of
// those distances with a permutation p from moving the distances between the groups.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// The axes that enter the test: min(M, N), lowered while eigenvalue k (d descending) is below
// 1e-30, so that neither axes without variance nor axes beyond the number of columns count.
std::int32_t dispersionaxes(const TarrayD& d, std::int32_t M, std::int32_t N);

// z[i], i = 1..M: the distance of row i to the centroid of its group g[i] (1..k, sizes groupn) on
// the first `axes` principal coordinates v[i][c] sqrt(d[c]).
TarrayD centroiddistances(const TarrayDD& v, const TarrayD& d, std::int32_t M, std::int32_t axes,
                          const TarrayI& g, std::int32_t k, const TarrayI& groupn);

// The analysis of variance of z[1..n] over the groups g (1..k, sizes groupn): df1 = k - 1,
// df2 = n - k. zero is set when df2 is 0 or MSW < 1e-30: there is no F then.
struct dispersionanova {
  double ssb = 0, ssw = 0, msb = 0, msw = 0, F = 0;
  std::int32_t df1 = 0, df2 = 0;
  bool zero = false;
};
dispersionanova dispersionsums(const TarrayD& z, const TarrayI& g, std::int32_t n, std::int32_t k,
                               const TarrayI& groupn);

// The observed analysis, then P Fisher-Yates shuffles of g, each going on from the last, counting
// the permuted F >= F; an arrangement without spread within the groups reaches F. Nothing is
// permuted when the observed analysis has no F. g is left in the last arrangement. progress(j),
// when given, is called before the j-th shuffle.
struct dispersionresult {
  dispersionanova a;
  std::int64_t count = 0;
  double p = 1;
};
dispersionresult dispersiontest(const TarrayD& z, TarrayI& g, std::int32_t n, std::int32_t k,
                                const TarrayI& groupn, std::int64_t P,
                                const std::function<void(std::int64_t)>& progress = {});

}  // namespace lumo
