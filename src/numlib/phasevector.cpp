#include "numlib/phasevector.h"

#include <algorithm>
#include <cmath>

#include "numlib/mathfunctions.h"

namespace lumo {

namespace phasevectorunit {

// Angles handled at a time: a block of whole vector widths, so that the polynomials below run on
// vectors with no scalar remainder.
constexpr std::int32_t angleblock = 256;

// The sine and cosine of each angle of a block, every angle in [0, 2 pi): reduced by whole quarter
// turns to |r| <= pi / 4 (the quarter turn in two parts, so that the reduction is exact to the last
// bit), then the minimax polynomials of the standard double kernels. They differ from the library's
// sin and cos by at most one unit in the last place, at a fraction of their cost: the spectrum takes
// one pair for every event, period and simulation.
[[gnu::always_inline]] inline void sincosblock(const double* __restrict theta, double* __restrict s,
                                               double* __restrict c) {
  constexpr double twobypi = 6.36619772367581382433e-01, pio2hi = 1.57079632673412561417e+00,
                   pio2lo = 6.07710050650619224932e-11;
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  for (std::int32_t l = 0; l < angleblock; ++l) {
    const std::int32_t q = static_cast<std::int32_t>(theta[l] * twobypi + 0.5);
    const double qd = q;
    const double r = (theta[l] - qd * pio2hi) - qd * pio2lo;
    const double z = r * r;
    const double sr = r + r * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    const double hz = 0.5 * z, w = 1.0 - hz;
    const double cr =
        w + (((1.0 - w) - hz) + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6))))));
    const bool swap = (q & 1) != 0;
    const double ss = swap ? cr : sr, cc = swap ? sr : cr;
    s[l] = (q & 2) != 0 ? -ss : ss;
    c[l] = ((q + 1) & 2) != 0 ? -cc : cc;
  }
}

}  // namespace phasevectorunit

// The angle, polynomial and sum loops run several events at a time where the processor allows; they
// are element-wise in IEEE arithmetic (no contraction, no reassociation), so every clone gives the
// same bits as the plain one.
__attribute__((target_clones("avx2", "default"))) void phasevector(const double* t, std::int32_t N,
                                                                   double origin, double p, double M,
                                                                   double U, bool wrap, double& R,
                                                                   double& angle) {
  using namespace phasevectorunit;
  const double light = M / (M + 1);
  double S = 0, C = 0, W = 0;
  alignas(64) double theta[angleblock], sine[angleblock], cosine[angleblock];
  for (std::int32_t first = 1; first <= N; first += angleblock) {
    const std::int32_t count = std::min(angleblock, N - first + 1);
    for (std::int32_t l = 0; l < count; ++l) {
      const double a = (t[first + l] - origin) * twopi / p;
      theta[l] = a - twopi * std::trunc(a / twopi);
    }
    for (std::int32_t l = count; l < angleblock; ++l)
      theta[l] = 0;
    sincosblock(theta, sine, cosine);
    // The sums in event order, as one event after the other.
    for (std::int32_t l = 0; l < count; ++l) {
      const double w = wrap && theta[l] < U ? light : 1.0;
      S += w * sine[l];
      C += w * cosine[l];
      W += w;
    }
  }
  S /= W;
  C /= W;
  R = std::sqrt(S * S + C * C);
  angle = std::atan2(S, C);
}

}  // namespace lumo
