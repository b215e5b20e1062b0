#include "numlib/signedrank.h"

#include <cmath>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"

namespace lumo {

Tsignedrank signedrank(std::int32_t n, TarrayD& d, TarrayD& ranks) {
  Tsignedrank r;
  ranks = TarrayD(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    ranks[i] = std::fabs(d[i]);
  sortpair(n, ranks, d);
  rankties(n, ranks, r.T);
  for (std::int32_t i = 1; i <= n; ++i)
    (d[i] > 0 ? r.Wplus : r.Wminus) += ranks[i];
  r.W = r.Wminus > r.Wplus ? r.Wminus : r.Wplus;
  if (n > 0) {
    const double nn = n;
    const double mu = nn * (nn + 1) / 4;
    const double sigma = std::sqrt(nn * (nn + 1) * (2 * nn + 1) / 24 - r.T / 48);
    r.z = (r.W - mu) / sigma;
  }
  return r;
}

std::int64_t signedrankexactcount(std::int32_t n, const TarrayD& ranks, double W) {
  // ways[s]: the patterns whose doubled S+ is s.
  std::int64_t total = 0;
  std::vector<std::int64_t> twice(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    twice[i] = std::llround(2 * ranks[i]);
    total += twice[i];
  }
  std::vector<std::int64_t> ways(total + 1, 0);
  ways[0] = 1;
  std::int64_t reach = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    reach += twice[i];
    for (std::int64_t s = reach; s >= twice[i]; --s)
      ways[s] += ways[s - twice[i]];
  }
  const std::int64_t W2 = std::llround(2 * W);
  std::int64_t count = 0;
  for (std::int64_t s = 0; s <= total; ++s)
    if (s >= W2 || total - s >= W2) count += ways[s];
  return count;
}

std::int64_t signedrankmontecarlo(std::int32_t n, const TarrayD& d, const TarrayD& ranks, double W,
                                  std::int32_t count) {
  std::int64_t hits = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    double plus = 0, minus = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      const bool positive = d[i] > 0;
      const bool kept = secondrandom() > 0.5;
      (positive == kept ? plus : minus) += ranks[i];
    }
    if ((plus > minus ? plus : minus) >= W) ++hits;
  }
  return hits;
}

}  // namespace lumo
