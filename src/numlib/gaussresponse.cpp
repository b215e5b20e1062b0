/*
 * Fits one bell curve to the pairs of one taxon. A scan for the largest abundance and weighted
 * sums over the pairs give the start values, and levmarfit then refines the three parameters
 * together. Two cases bypass the fitter; whichever path set the curve, the same closing loops
 * score it by R^2.
 */
#include "numlib/gaussresponse.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/levenbergUnit.h"

namespace lumo {

Tgaussianresponse gaussianresponse(const TarrayD& x, const TarrayD& y, int n, double minx, double maxx,
                                   const std::function<void()>& evaluating) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  Tgaussianresponse r;
  if (n < 1) {
    r.a = r.u = r.t = r.r2 = nan;
    return r;
  }
  double ymax = -2147483647.0;
  for (int i = 1; i <= n; ++i)
    ymax = std::max(ymax, y[i]);

  if (ymax == 0) {
    r.a = 0;
    // With a = 0 neither u nor t alters the flat curve, but t must not be 0, since the residual
    // loop divides by it.
    r.u = 1;
    r.t = 1;
  } else {
    double sxy = 0, sy = 0;
    for (int i = 1; i <= n; ++i) {
      sxy += x[i] * y[i];
      sy += y[i];
    }
    // For x = 1, 2, 3 with y = 1, 2, 1 this is 8 / 4 = 2, and t0 below becomes sqrt(2 / 3).
    const double u0 = sxy / sy;
    // The spread of the gradient where the taxon is present, unweighted, divisor the count.
    double ss = 0;
    int k = 0;
    for (int i = 1; i <= n; ++i)
      if (y[i] > 0) {
        ss += (x[i] - u0) * (x[i] - u0);
        ++k;
      }
    const double t0 = std::sqrt(ss / k);
    if (t0 == 0) {
      r.a = ymax;
      r.u = u0;
      r.t = (maxx - minx) / 100;
    } else {
      TarrayD p{ymax, u0, t0};
      levmarstatus status;
      // Whatever the fitter ends with is the result; at worst the start values.
      levmarcontrol control;
      control.evaluating = evaluating;
      levmarfit(3, p, x, y, n, 8, false, control, status);
      r.a = p[0];
      r.u = p[1];
      r.t = p[2];
      r.fitted = true;
    }
  }

  double ybar = 0;
  for (int i = 1; i <= n; ++i)
    ybar += y[i];
  ybar /= n;
  double rss = 0, tss = 0;
  for (int i = 1; i <= n; ++i) {
    const double d = (x[i] - r.u) / r.t;
    const double e = y[i] - r.a * std::exp(-d * d / 2);
    rss += e * e;
    tss += (y[i] - ybar) * (y[i] - ybar);
  }
  r.r2 = tss > 0 ? 1 - rss / tss : nan;
  return r;
}

}  // namespace lumo
