#include "numlib/ripleyk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numlib/mathfunctions.h"

// The loops over a point's partners run several pairs at a time: the file is compiled at -O3 without
// floating-point traps or errno (every argument is made safe before the arithmetic, so no pair
// raises a flag), and the kernel has a clone for AVX2. Each pair's arithmetic is the same in every
// lane and clone, so the results are the same to the bit.

namespace lumo {

namespace {

// arccos on [0, 1] within an ulp of the library's, without a branch: a rational function of c^2
// below 1/2, of (1 - c) / 2 above.
[[gnu::always_inline]] inline double acosunit(double c) {
  constexpr double pS0 = 1.66666666666666657415e-01, pS1 = -3.25565818622400915405e-01,
                   pS2 = 2.01212532134862925881e-01, pS3 = -4.00555345006794114027e-02,
                   pS4 = 7.91534994289814532176e-04, pS5 = 3.47933107596021167570e-05,
                   qS1 = -2.40339491173441421878e+00, qS2 = 2.02094576023350569471e+00,
                   qS3 = -6.88283971605453293030e-01, qS4 = 7.70381505559019352791e-02;
  constexpr double pio2hi = 1.57079632679489655800e+00, pio2lo = 6.12323399573676603587e-17;
  const double zs = c * c, zl = (1 - c) * 0.5;
  const double z = c <= 0.5 ? zs : zl;
  const double p = z * (pS0 + z * (pS1 + z * (pS2 + z * (pS3 + z * (pS4 + z * pS5)))));
  const double q = 1 + z * (qS1 + z * (qS2 + z * (qS3 + z * qS4)));
  const double r = p / q;
  const double s = std::sqrt(z);
  const double as = pio2hi - (c - (pio2lo - c * r)), al = 2 * (s + s * r);
  return c <= 0.5 ? as : al;
}

// Adds to u[q] the angle outside one edge of the circle of radius d[q] about a point: the edge's line
// lies at edge, at distance e from the point's coordinate p across it, below p (side -1) or above it
// (+1). The circle crosses it when p + side d passes the line, by the angle 2 t, t = arccos(e / d);
// the chord's ends along the edge, at c -+ b, b = d sin t, may pass the corners at lo and hi, whose
// angles alo and ahi then stand in for t.
template <int side>
[[gnu::always_inline]] inline void outsideangle(const double* __restrict d, double* __restrict u,
                                                std::size_t m, double e, double p, double edge, double c,
                                                double lo, double hi, double alo, double ahi) {
  for (std::size_t q = 0; q < m; ++q) {
    const double dq = d[q];
    const double reach = side < 0 ? p - dq : p + dq;
    const bool crosses = side < 0 ? reach < edge : reach > edge;
    const double ratio = e / (crosses ? dq : 1.0);
    const double t = acosunit(crosses && ratio < 1.0 ? ratio : 1.0);
    const double b2 = (dq - e) * (dq + e);
    const double b = std::sqrt(b2 > 0.0 ? b2 : 0.0);
    const double add = (c - b < lo ? alo : t) + (c + b > hi ? ahi : t);
    u[q] += crosses ? add : 0.0;
  }
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) void ripleyk(const TarrayD& x, const TarrayD& y,
                                                               std::int32_t N, const TarrayD& dist,
                                                               std::int32_t bins, double A, double minx,
                                                               double maxx, double miny, double maxy,
                                                               TarrayD& kd,
                                                               const std::function<void()>& checkpoint) {
  for (std::int32_t k = 1; k <= bins; ++k)
    kd.at(k) = 0;
  if (bins < 1 || N < 2) return;
  (void)x.at(N), (void)y.at(N);
  const double dlast = dist.at(bins);
  if (!(dlast > 0)) return;
  // A pair falls into the bin of the first distance above it, and K at d_k is the running sum of the
  // bins: no sort of the pairs.
  const double step = dlast / bins;
  const double near2 = dlast * dlast * (1 + 1e-12);  // a margin above rounding; the test below is exact

  // The points ordered along the longer side: the partners of a point within dlast lie in one run of
  // the order, and the other pairs are never looked at.
  const bool alongx = maxx - minx >= maxy - miny;
  const auto n = static_cast<std::size_t>(N);
  std::vector<std::int32_t> order(n);
  for (std::size_t i = 0; i < n; ++i)
    order[i] = static_cast<std::int32_t>(i) + 1;
  const TarrayD& key = alongx ? x : y;
  std::stable_sort(order.begin(), order.end(),
                   [&key](std::int32_t a, std::int32_t b) { return key[a] < key[b]; });
  std::vector<double> px(n), py(n);
  for (std::size_t q = 0; q < n; ++q) {
    px[q] = x[order[q]];
    py[q] = y[order[q]];
  }
  const std::vector<double>& pk = alongx ? px : py;

  std::vector<double> bin(static_cast<std::size_t>(bins) + 1, 0.0);
  std::vector<double> pd(n), pu(n);
  // The key difference of two points is exactly their dx (or dy), so a partner beyond reach is
  // farther than dlast; the slack covers the rounding of reach.
  const double reach = std::sqrt(near2) * (1 + 1e-9);
  std::size_t lo = 0, hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (checkpoint && i % 256 == 255) checkpoint();
    const double xi = px[i], yi = py[i];
    while (pk[i] - pk[lo] > reach)
      ++lo;
    hi = std::max(hi, i + 1);
    while (hi < n && pk[hi] - pk[i] <= reach)
      ++hi;
    // The squared distances below near2 gathered without a branch per pair, the point itself left out.
    std::size_t m = 0;
    for (std::size_t j = lo; j < hi; ++j) {
      const double dx = xi - px[j], dy = yi - py[j];
      const double d2 = dx * dx + dy * dy;
      pd[m] = d2;
      m += static_cast<std::size_t>((d2 < near2) & (j != i));
    }
    for (std::size_t q = 0; q < m; ++q) {
      pd[q] = std::sqrt(pd[q]);
      pu[q] = 0;
    }
    // The outside angle edge by edge, in a fixed order; an edge farther than dlast is never crossed.
    const double a1 = std::atan((maxy - yi) / (xi - minx)), a2 = std::atan((yi - miny) / (xi - minx));
    const double a3 = std::atan((maxy - yi) / (maxx - xi)), a4 = std::atan((yi - miny) / (maxx - xi));
    const double a5 = std::atan((xi - minx) / (yi - miny)), a6 = std::atan((maxx - xi) / (yi - miny));
    const double a7 = std::atan((xi - minx) / (maxy - yi)), a8 = std::atan((maxx - xi) / (maxy - yi));
    if (xi - dlast < minx)
      outsideangle<-1>(pd.data(), pu.data(), m, xi - minx, xi, minx, yi, miny, maxy, a2, a1);
    if (xi + dlast > maxx)
      outsideangle<1>(pd.data(), pu.data(), m, maxx - xi, xi, maxx, yi, miny, maxy, a4, a3);
    if (yi - dlast < miny)
      outsideangle<-1>(pd.data(), pu.data(), m, yi - miny, yi, miny, xi, minx, maxx, a5, a6);
    if (yi + dlast > maxy)
      outsideangle<1>(pd.data(), pu.data(), m, maxy - yi, yi, maxy, xi, minx, maxx, a7, a8);
    for (std::size_t q = 0; q < m; ++q)
      pu[q] = twopi / (twopi - pu[q]);
    for (std::size_t q = 0; q < m; ++q) {
      const double dij = pd[q];
      if (!(dij < dlast)) continue;
      // The first k with dij < d_k, from a guess on the even grid corrected by the grid itself.
      std::int32_t k = static_cast<std::int32_t>(dij / step) + 1;
      k = std::clamp(k, std::int32_t{1}, bins);
      while (k > 1 && dij < dist[k - 1])
        --k;
      while (k < bins && !(dij < dist[k]))
        ++k;
      bin[static_cast<std::size_t>(k)] += pu[q];
    }
  }
  double sum = 0;
  const double scale = A / (static_cast<double>(N) * N);
  for (std::int32_t k = 1; k <= bins; ++k) {
    sum += bin[static_cast<std::size_t>(k)];
    kd[k] = sum * scale;
  }
}

}  // namespace lumo
