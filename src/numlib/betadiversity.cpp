#include "numlib/betadiversity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumo {

Tbetadiversity betadiversity(const TarrayDD& a, std::int32_t rows, const std::vector<std::int32_t>& cols) {
  Tbetadiversity r;
  const auto K = static_cast<std::int32_t>(cols.size());
  std::vector<std::int64_t> S(K, 0);
  std::int64_t gamma = 0, T = 0, G = 0;
  double E = 0;
  for (std::int32_t t = 1; t <= rows; ++t) {
    const double* row = a[t];
    std::int64_t e = 0;
    bool before = false;
    for (std::int32_t k = 0; k < K; ++k) {
      const bool here = row[cols[k]] > 0;
      if (here) {
        ++e;
        ++S[k];
      }
      if (k > 0 && here != before) ++G;
      before = here;
    }
    if (e > 0) {
      ++gamma;
      T += e;
      E += static_cast<double>(e) * std::log10(static_cast<double>(e));
    }
  }
  double F = 0, sum = 0;
  std::int64_t Smax = 0;
  for (std::int64_t s : S) {
    if (s > 0) F += static_cast<double>(s) * std::log10(static_cast<double>(s));
    sum += static_cast<double>(s);
    Smax = std::max(Smax, s);
  }
  r.present = gamma > 0;
  double* v = r.value;
  if (!r.present) {
    std::fill(v, v + betaindices, std::numeric_limits<double>::quiet_NaN());
    return r;
  }
  const double alpha = sum / K, g = static_cast<double>(gamma), Tt = static_cast<double>(T);
  const double G2 = static_cast<double>(G) / 2;
  v[bWhittaker] = g / alpha - 1;
  v[bHarrison] = (g / alpha - 1) / (K - 1);
  v[bCody] = G2;
  v[bRoutledge] = std::log10(Tt) - E / Tt - F / Tt;
  v[bWilsonShmida] = G2 / alpha;
  v[bMourelle] = G2 / alpha / (K - 1);
  v[bHarrison2] = (g / static_cast<double>(Smax) - 1) / (K - 1);
  v[bWilliams] = 1 - static_cast<double>(Smax) / g;
  return r;
}

}  // namespace lumo
