#include "numlib/pairdistancecounts.h"

#include <cmath>
#include <vector>

// The distances and bins of one point's partners are made several pairs at a time: the file is
// compiled at -O3 without errno, traps or contraction, with a clone for AVX2. Each pair's
// arithmetic is the same in every lane and clone, and the sum still adds the distances one by one
// in the order of the pairs, so the results are those of the plain loop to the bit.

namespace lumo {

__attribute__((target_clones("avx2", "default"))) void pairdistancecounts(const TarrayD& x, const TarrayD& y,
                                                                          std::int32_t N, double D,
                                                                          std::int32_t bins, TarrayD& counts,
                                                                          double& sum) {
  if (N < 2) return;
  (void)x.at(N), (void)y.at(N), (void)counts.at(bins);
  const auto n = static_cast<std::size_t>(N);
  const double* px = x.data() + 1;  // point j at px[j - 1]
  const double* py = y.data() + 1;
  std::vector<double> s(n), bin(n);
  // Whole counts, exact as the repeated adding of 1 is below 2^53; slot 0 takes the pairs past the
  // last bin.
  std::vector<std::int64_t> tally(static_cast<std::size_t>(bins) + 1, 0);
  const double last = bins;
  double total = sum;
  for (std::size_t l = 1; l < n; ++l) {
    const double xl = px[l], yl = py[l];
    double* __restrict sd = s.data();
    double* __restrict bd = bin.data();
    for (std::size_t j = 0; j < l; ++j) {
      const double dx = xl - px[j], dy = yl - py[j];
      const double d = std::sqrt(dx * dx + dy * dy);
      sd[j] = d;
      const double b = std::trunc(last * d / D + 1);
      bd[j] = b <= last ? b : 0.0;
    }
    for (std::size_t j = 0; j < l; ++j) {
      total += sd[j];
      ++tally[static_cast<std::size_t>(bd[j])];
    }
  }
  sum = total;
  for (std::int32_t k = 1; k <= bins; ++k)
    counts[k] += static_cast<double>(tally[static_cast<std::size_t>(k)]);
}

}  // namespace lumo
