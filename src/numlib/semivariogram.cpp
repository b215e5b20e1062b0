#include "numlib/semivariogram.h"

#include <algorithm>
#include <cmath>

#include "numlib/svdfit.h"

namespace lumo {

double semivariogramshape(int model, double a) {
  switch (model) {
  case 0:
    return a <= 1 ? 1.5 * a - 0.5 * a * a * a : 1;
  case 1:
    return 1 - std::exp(-a);
  case 2:
    return 1 - std::exp(-a * a);
  case 3: {
    const double a2 = a * a, a3 = a2 * a, a5 = a3 * a2, a7 = a5 * a2;
    return a <= 1 ? 7 * a2 - 8.75 * a3 + 3.5 * a5 - 0.75 * a7 : 1;
  }
  default:
    return 0;
  }
}

Tsemivariogramfit fitsemivariogram(const TarrayD& x, const TarrayD& y, int ndata, int model, double range,
                                   TarrayD& a, TarrayDD& u, TarrayDD& v, TarrayD& w, std::int32_t& err) {
  auto basis = [model, range](double t, TarrayD& p) {
    p[1] = 1;
    p[2] = semivariogramshape(model, t / range);
  };
  svdfit(x, y, ndata, a, 2, u, v, w, err, basis);
  Tsemivariogramfit fit;
  TarrayD p(3);
  double ymean = 0;
  for (int i = 1; i <= ndata; ++i)
    ymean += y[i];
  ymean /= ndata;
  double sst = 0;
  for (int i = 1; i <= ndata; ++i) {
    basis(x[i], p);
    const double r = y[i] - (a[1] * p[1] + a[2] * p[2]);
    fit.chisq += r * r;
    sst += (y[i] - ymean) * (y[i] - ymean);
  }
  fit.r2 = 1 - fit.chisq / sst;
  const int df = (ndata - 1) - 1;
  fit.toofew = df <= 0;
  if (!fit.toofew) fit.F = ((sst - fit.chisq) / 1) / (fit.chisq / df);
  return fit;
}

double nonnegativesemivariogram(const TarrayD& x, const TarrayD& y, int ndata, int model, double range,
                                TarrayD& a) {
  auto chisq = [&](double nugget, double scale) {
    double sum = 0;
    for (int i = 1; i <= ndata; ++i) {
      const double r = y[i] - (nugget + scale * semivariogramshape(model, x[i] / range));
      sum += r * r;
    }
    return sum;
  };
  if (a[1] >= 0 && a[2] >= 0) return chisq(a[1], a[2]);
  // With two unknowns the constrained minimum lies on one of the two edges of the quadrant, where
  // the free one is a one-variable least squares clamped at 0.
  double sy = 0, sfy = 0, sff = 0;
  for (int i = 1; i <= ndata; ++i) {
    const double f = semivariogramshape(model, x[i] / range);
    sy += y[i];
    sfy += f * y[i];
    sff += f * f;
  }
  const double nuggetonly = ndata > 0 ? std::max(0.0, sy / ndata) : 0;
  const double scaleonly = sff > 0 ? std::max(0.0, sfy / sff) : 0;
  const double c1 = chisq(nuggetonly, 0), c2 = chisq(0, scaleonly);
  if (c1 <= c2) {
    a[1] = nuggetonly;
    a[2] = 0;
    return c1;
  }
  a[1] = 0;
  a[2] = scaleonly;
  return c2;
}

}  // namespace lumo
