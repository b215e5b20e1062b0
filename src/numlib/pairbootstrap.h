// The case bootstrap of a curve fitted to x-y pairs: the pairs resampled with replacement from the
// second random generator, the curve refitted to each resample, and percentile limits of every
// parameter and of the curve along a grid of x. Arrays are one-based; the pairs hold no missing
// value.
#pragma once

#include <functional>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

// Fits resample x[1..n], y[1..n] into params[1..count]; false when the attempt fails.
using Tresamplefit = std::function<bool(const TarrayD& x, const TarrayD& y, int n, TarrayD& params)>;
// The fitted curve of params at x.
using Tresamplecurve = std::function<double(const TarrayD& params, double x)>;

struct Tpairbootstrap {
  TarrayD lo, hi;          // each parameter's replicates sorted, at the lower and upper positions
  TarrayD conflo, confhi;  // the same order statistics of the replicate curves at the grid's points
};

// Draws each resample as n indices 1 + secondrandomint(n) and refits it until `replicates` refits
// have succeeded; every attempt counts against maxattempts over the whole run. A refit whose curve
// is not finite somewhere on grid[1..points] is a failed attempt too, since it would leave no order
// for the band. Positions: (replicates + 1)/40 and replicates + 1 - that, 50 and 1950 of 1999.
// step (when given) gets the replicates done before each replicate and may end the run by
// throwing. False, with out unwritten, when the attempts run out.
bool pairbootstrap(const TarrayD& x, const TarrayD& y, int n, int count, const TarrayD& grid, int replicates,
                   int maxattempts, const Tresamplefit& refit, const Tresamplecurve& curve,
                   const Tstepfunction& step, Tpairbootstrap& out);

}  // namespace lumo
