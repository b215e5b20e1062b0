#include "numlib/semivariogram.h"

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

}  // namespace lumo
