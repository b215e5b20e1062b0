/*
 * Carries a test of equal spread from principal coordinates to a permutation p. The axis count
 * limits how many coordinates centroiddistances reads, its distances become the values of a
 * one-way analysis of variance, and dispersiontest repeats that analysis with the group numbers
 * shuffled. Group sizes are handed in rather than counted, so groupn has to agree with g. Vectors
 * are one-based, which is why their sizes carry a + 1.
 */
#include "numlib/dispersion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/permtests.h"

namespace lumo {

std::int32_t dispersionaxes(const TarrayD& d, std::int32_t M, std::int32_t N) {
  std::int32_t k = std::min(M, N);
  // d descends, so the scan can come from the end and stop at the first eigenvalue large enough:
  // 5, 2, 0, 0 gives 2 axes when M and N are at least 4. Negative eigenvalues, whose roots could
  // not be taken, fall away as well.
  while (k > 0 && d[k] < 1e-30)
    --k;
  return k;
}

TarrayD centroiddistances(const TarrayDD& v, const TarrayD& d, std::int32_t M, std::int32_t axes,
                          const TarrayI& g, std::int32_t k, const TarrayI& groupn) {
  std::vector<double> scale(static_cast<std::size_t>(axes) + 1, 0.0);
  for (std::int32_t c = 1; c <= axes; ++c)
    scale[static_cast<std::size_t>(c)] = std::sqrt(d[c]);
  TarrayDD C(k + 1, axes + 1, 0.0);
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t c = 1; c <= axes; ++c)
      C[g[i]][c] += v[i][c] * scale[static_cast<std::size_t>(c)];
  for (std::int32_t h = 1; h <= k; ++h)
    if (groupn[h] > 0)
      for (std::int32_t c = 1; c <= axes; ++c)
        C[h][c] /= groupn[h];
  TarrayD z(M + 1, 0.0);
  for (std::int32_t i = 1; i <= M; ++i) {
    double s = 0;
    for (std::int32_t c = 1; c <= axes; ++c) {
      const double e = v[i][c] * scale[static_cast<std::size_t>(c)] - C[g[i]][c];
      s += e * e;
    }
    z[i] = std::sqrt(s);
  }
  return z;
}

namespace {

// The sums of one arrangement; means is scratch of k + 1 values.
dispersionanova sums(const TarrayD& z, const TarrayI& g, std::int32_t n, std::int32_t k,
                     const TarrayI& groupn, double zbar, std::vector<double>& means) {
  std::fill(means.begin(), means.end(), 0.0);
  for (std::int32_t i = 1; i <= n; ++i)
    means[static_cast<std::size_t>(g[i])] += z[i];
  dispersionanova a;
  for (std::int32_t h = 1; h <= k; ++h)
    if (groupn[h] > 0) {
      double& m = means[static_cast<std::size_t>(h)];
      m /= groupn[h];
      a.ssb += groupn[h] * (m - zbar) * (m - zbar);
    }
  for (std::int32_t i = 1; i <= n; ++i) {
    const double e = z[i] - means[static_cast<std::size_t>(g[i])];
    a.ssw += e * e;
  }
  a.df1 = k - 1;
  a.df2 = n - k;
  a.msb = a.ssb / a.df1;
  if (a.df2 > 0) a.msw = a.ssw / a.df2;
  // Settled before the division below, so F stays 0 when there is no spread to divide by.
  a.zero = a.df2 == 0 || a.msw < 1e-30;
  if (!a.zero) a.F = a.msb / a.msw;
  return a;
}

double grandmean(const TarrayD& z, std::int32_t n) {
  double s = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    s += z[i];
  return s / n;
}

}  // namespace

dispersionanova dispersionsums(const TarrayD& z, const TarrayI& g, std::int32_t n, std::int32_t k,
                               const TarrayI& groupn) {
  std::vector<double> means(static_cast<std::size_t>(k) + 1, 0.0);
  return sums(z, g, n, k, groupn, grandmean(z, n), means);
}

dispersionresult dispersiontest(const TarrayD& z, TarrayI& g, std::int32_t n, std::int32_t k,
                                const TarrayI& groupn, std::int64_t P,
                                const std::function<void(std::int64_t)>& progress) {
  dispersionresult r;
  std::vector<double> means(static_cast<std::size_t>(k) + 1, 0.0);
  // Shuffling moves group numbers and not values, so one grand mean serves each arrangement.
  const double zbar = grandmean(z, n);
  r.a = sums(z, g, n, k, groupn, zbar, means);
  if (r.a.zero) return r;
  for (std::int64_t j = 1; j <= P; ++j) {
    if (progress) progress(j);
    // A shuffle of g keeps the size of each group, so groupn still holds.
    fisheryatesshuffle(g, n);
    const dispersionanova s = sums(z, g, n, k, groupn, zbar, means);
    if (s.zero || s.F >= r.a.F) ++r.count;
  }
  r.p = permutationp(r.count, P);
  return r;
}

}  // namespace lumo
