// The semivariogram models (spherical, exponential, Gaussian, cubic, with nugget, scale and range)
// and the least-squares fit of nugget and scale to an experimental semivariogram at a given range.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// The unit-sill shape of model 0 spherical, 1 exponential, 2 Gaussian or 3 cubic at a = distance /
// range, rising from 0 at a = 0; 0 for another model.
double semivariogramshape(int model, double a);

// Least squares of y[1..ndata] on the basis 1 and the shape of model at x / range: a[1] the nugget,
// a[2] the scale, by a singular value decomposition with the values below 1e-5 of the largest
// taken as 0 (u, v, w work arrays sized as svdfit wants them, err its flag). chisq is the residual
// sum of squares, r2 and F the fit's; toofew when no degree of freedom is left for F (F is 0 then).
struct Tsemivariogramfit {
  double chisq = 0, r2 = 0, F = 0;
  bool toofew = false;
};
Tsemivariogramfit fitsemivariogram(const TarrayD& x, const TarrayD& y, int ndata, int model, double range,
                                   TarrayD& a, TarrayDD& u, TarrayDD& v, TarrayD& w, std::int32_t& err);

// The nearest fit to the same data with nugget and scale both at least 0: when the least-squares
// a[1], a[2] has a negative one, the best of the fits with the nugget at 0 or the scale at 0 (the
// other one least squares, held at 0 or more) takes its place in a. Returns the residual sum of
// squares of what a then holds.
double nonnegativesemivariogram(const TarrayD& x, const TarrayD& y, int ndata, int model, double range,
                                TarrayD& a);

// The number of pairs among n points, n (n - 1) / 2, in 64 bits: from 46,342 points it passes 2^31.
constexpr std::int64_t paircount(std::int64_t n) { return n < 2 ? 0 : n * (n - 1) / 2; }

// The largest distance sqrt(dx^2 + dy^2) between two of the points (x, y)[1..n]; -2147483647 for
// fewer than two points. The squares are compared and one root taken, which is the same number.
double farthestpair(const TarrayD& x, const TarrayD& y, std::int32_t n);

// The experimental semivariogram of (x, y, z)[1..n] from every pair i > k, made pair by pair with
// no table of them. Bin j of bins holds the distances in [(j - 1) maxd / bins, j maxd / bins), so
// the pair at maxd is in none: meand[j] and means[j] are the mean distance and half squared
// difference of its count[j] pairs (0 where none), and with histogram, histogram[1..bins] counts
// the known distances as a histogram over 0..maxd bins them (all 0 without). A fixed split of the pairs,
// whatever the number of cores, so the sums are the same on every run.
struct Tpairbins {
  TarrayD meand, means;
  std::vector<std::int64_t> count, histogram;
};
Tpairbins semivariogrambins(const TarrayD& x, const TarrayD& y, const TarrayD& z, std::int32_t n,
                            std::int32_t bins, double maxd, bool histogram);

}  // namespace lumo
