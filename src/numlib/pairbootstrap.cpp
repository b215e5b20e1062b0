/*
 * Refits the curve to resampled pairs until enough replicates succeed, then sorts the replicates
 * of each parameter and each grid point to read off two order statistics as limits. Replicate r
 * fills column r of both tables, and out is touched only after the last one has succeeded.
 */
#include "numlib/pairbootstrap.h"

#include <algorithm>
#include <cmath>

#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"

namespace lumo {

bool pairbootstrap(const TarrayD& x, const TarrayD& y, int n, int count, const TarrayD& grid, int replicates,
                   int maxattempts, const Tresamplefit& refit, const Tresamplecurve& curve,
                   const Tstepfunction& step, Tpairbootstrap& out) {
  const int points = static_cast<int>(grid.length()) - 1;
  TarrayD xs(n + 1), ys(n + 1), q(count + 1);
  TarrayDD params(count + 1, replicates + 1);   // one row per parameter, so each sorts in place
  TarrayDD curves(points + 1, replicates + 1);  // one row per grid point, likewise
  int attempts = 0;
  for (int r = 1; r <= replicates; ++r) {
    if (step) step(r - 1, replicates);
    for (;;) {
      // Counted across all replicates, so one stubborn resample can use up the whole allowance.
      if (++attempts > maxattempts) return false;
      for (int k = 1; k <= n; ++k) {
        const int j = secondrandomint(n) + 1;
        xs[k] = x[j];
        ys[k] = y[j];
      }
      if (!refit(xs, ys, n, q)) continue;
      bool finite = true;
      for (int l = 1; l <= points && finite; ++l) {
        curves[l][r] = curve(q, grid[l]);
        finite = std::isfinite(curves[l][r]);
      }
      // The retry overwrites column r from the first grid point, so nothing of the failed curve
      // remains.
      if (!finite) continue;
      for (int j = 1; j <= count; ++j)
        params[j][r] = q[j];
      break;
    }
  }
  // With 19 replicates 20/40 is 0, raised to 1, and hipos becomes 19: the smallest and largest
  // values.
  const int lopos = std::max(1, (replicates + 1) / 40);
  const int hipos = std::min(replicates, replicates + 1 - lopos);
  TarrayD row(replicates + 1);
  auto order = [&](const double* values, double& lo, double& hi) {
    // Sorting a copy leaves the tables as they were.
    std::copy(values + 1, values + replicates + 1, row.begin() + 1);
    sortvector(replicates, row);
    lo = row[lopos];
    hi = row[hipos];
  };
  out.lo.setlength(count + 1);
  out.hi.setlength(count + 1);
  for (int j = 1; j <= count; ++j)
    order(params[j], out.lo[j], out.hi[j]);
  out.conflo.setlength(points + 1);
  out.confhi.setlength(points + 1);
  for (int l = 1; l <= points; ++l)
    order(curves[l], out.conflo[l], out.confhi[l]);
  return true;
}

}  // namespace lumo
