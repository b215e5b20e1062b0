// The semivariogram models (spherical, exponential, Gaussian, cubic, with nugget, scale and range)
// and the least-squares fit of nugget and scale to an experimental semivariogram at a given range.
#pragma once

#include <cstdint>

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

}  // namespace lumo
