/*
 * Pools two samples into one array with a 0/1 label beside each value, sorts both together,
 * replaces the values by mid-ranks and derives U, its normal deviate and the two-sided p from the
 * rank sums.
 */
#include "numlib/mannwhitney.h"

#include <algorithm>
#include <cmath>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"

namespace lumo {

Tmannwhitney mannwhitney(const TarrayD& x, std::int32_t n1, const TarrayD& y, std::int32_t n2) {
  Tmannwhitney r;
  const std::int32_t N = n1 + n2;
  r.ranks.setlength(N + 1);
  r.labels.setlength(N + 1);
  r.allequal = true;
  for (std::int32_t i = 1; i <= n1; ++i) {
    r.ranks[i] = x[i];
    r.allequal = r.allequal && x[i] == x[1];
  }
  for (std::int32_t j = 1; j <= n2; ++j) {
    r.ranks[n1 + j] = y[j];
    r.labels[n1 + j] = 1;
    r.allequal = r.allequal && y[j] == x[1];
  }
  sortpair(N, r.ranks, r.labels);
  rankties(N, r.ranks, r.ties);
  for (std::int32_t i = 1; i <= N; ++i)
    (r.labels[i] == 0 ? r.sum1 : r.sum2) += r.ranks[i];
  const double en1 = n1, en2 = n2, en = N;
  const double U1 = r.sum1 - en1 * (en1 + 1) / 2;
  r.u = std::min(U1, en1 * en2 - U1);
  // With one tied run the variance of U is 0; no z is defined then.
  if (r.allequal) return r;
  // The 0.5 is the continuity correction. With n1 = n2 = 3 and U = 4 the mean is 4.5 and e becomes
  // 0; its logarithm is not taken, so z stays 0 and p is 1.
  const double e = std::fabs(r.u - en1 * en2 / 2 + 0.5);
  if (e >= 1e-12)
    r.z = std::exp(std::log(e) - 0.5 * (std::log(en1) + std::log(en2) - std::log(en) - std::log(en - 1)) -
                   0.5 * std::log((en * en * en - en - r.ties) / 12));
  r.p = lumo::erfc(r.z / std::sqrt(2.0));
  return r;
}

}  // namespace lumo
