/*
 * Fits a polynomial through standardised pairs and brings the result back to raw x. fitpolynomial
 * scales the data, polysvdfit solves and measures the fit, and rawcoefficients expands the powers
 * of (x - m)/s. polycriteria judges a finished fit, and polybootstrap repeats fitpolynomial on
 * resampled pairs. Coefficients are one-based throughout, the constant first.
 */
#include "analyses/linear/polyfit.h"

#include <cmath>

#include "numlib/curvefit.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/numtext.h"
#include "numlib/svdfit.h"

namespace lumo {

void polypowers(double x, int order, TarrayD& p) {
  p[1] = 1;
  for (int j = 1; j <= order; ++j)
    p[j + 1] = p[j] * x;
}

double polyvalue(const TarrayD& a, int order, double x) {
  double f = 0, power = 1;
  for (int j = 1; j <= order + 1; ++j) {
    f += a[j] * power;
    power *= x;
  }
  return f;
}

void polysvdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, double& chisq, double& r2,
                double& F, std::int32_t& err, bool quiet) {
  TarrayEE u(ndata + 1, ma + 1), v(ma + 1, ma + 1);
  TarrayE w(ma + 1);
  std::int32_t failed = 0;
  svdfit(
      x, y, ndata, a, ma, u, v, w, failed, [ma](double t, TarrayE& p) { polypowers(t, ma - 1, p); }, quiet);
  if (failed) {
    err = 1;
    return;
  }
  // The mean is taken over the array without a count, so y has to hold just the ndata pairs.
  const double ybar = mean(y);
  double sse = 0, sst = 0;
  for (int i = 1; i <= ndata; ++i) {
    const double r = y[i] - polyvalue(a, ma - 1, x[i]);
    sse += r * r;
    sst += (y[i] - ybar) * (y[i] - ybar);
  }
  chisq = sse;
  r2 = 1 - sse / sst;
  // ma has to be at least 2, as ma - 1 divides the regression sum of squares.
  F = ndata - ma > 0 ? ((sst - sse) / (ma - 1)) / (sse / (ndata - ma)) : 0;
}

// With order 1, c = (0, 2), m = 10, s = 4 and ybar = 5, the slope is 2 / 4 = 0.5 and the constant
// 0.5 * -10 + 5 = 0.
TarrayD rawcoefficients(const TarrayD& c, int order, double m, double s, double ybar) {
  TarrayD a(order + 2, 0.0);
  for (int j = 0; j <= order; ++j) {
    // c_j ((x - m)/s)^j = c_j / s^j * sum_i C(j, i) x^i (-m)^(j - i)
    const double scaled = c[j + 1] / std::pow(s, j);
    double binom = 1;  // C(j, i), from i = 0 up
    for (int i = 0; i <= j; ++i) {
      a[i + 1] += scaled * binom * std::pow(-m, j - i);
      // Steps C(j, i) to C(j, i + 1); for j = 3 the values run 1, 3, 3, 1.
      binom = binom * (j - i) / (i + 1);
    }
  }
  a[1] += ybar;
  return a;
}

std::string polyequation(const TarrayD& a, int order) {
  std::string s;
  for (int j = order; j >= 0; --j) {
    s += formatg(a[j + 1], 4);
    if (j >= 1) s += 'x';
    if (j >= 2) s += std::to_string(j);
    // a[j] is the coefficient of the next term, x^(j - 1). A negative one brings its own minus
    // sign.
    if (j > 0 && !(a[j] < 0)) s += '+';
  }
  return s;
}

bool fitpolynomial(const TarrayD& x, const TarrayD& y, int n, int order, bool quiet, Tpolyfit& fit) {
  const double m = mean(x), s = stdev(x), ybar = mean(y);
  // Written as a negation so that a NaN spread is refused too.
  if (!(s > 0)) return false;
  TarrayD t(n + 1), u(n + 1), c(order + 2);
  for (int i = 1; i <= n; ++i) {
    t[i] = (x[i] - m) / s;
    u[i] = y[i] - ybar;
  }
  std::int32_t err = 0;
  polysvdfit(t, u, n, c, order + 1, fit.chi2, fit.r2, fit.F, err, quiet);
  if (err) return false;
  // Only the coefficients need converting: shifting and scaling x and centring y leave the
  // residuals, and so chi2, r2 and F, unchanged.
  fit.a = rawcoefficients(c, order, m, s, ybar);
  return true;
}

// For n = 10 and order 2, K = 3 and the small-sample correction is 2 * 3 * 4 / 6 = 4, while F has
// 2 and 7 degrees of freedom. Values that are not defined stay 0 with their flag false.
Tpolycriteria polycriteria(const Tpolyfit& fit, int n, int order) {
  Tpolycriteria c;
  const int K = order + 1;
  c.hasaic = n - K - 1 > 0;
  if (c.hasaic) {
    c.aic = fit.chi2 + 2 * K;
    c.aicc = c.aic + 2.0 * K * (K + 1) / (n - K - 1);
  }
  const double df1 = order, df2 = n - 1 - order;
  c.hasF = df2 >= 1;
  if (c.hasF) {
    c.p = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * fit.F));
    if (c.p > 1) c.p = 2 - c.p;
  }
  return c;
}

bool polybootstrap(const TarrayD& x, const TarrayD& y, int n, int order, double minx, double maxx,
                   const Tstepfunction& step, Tpairbootstrap& out) {
  Tpolyfit fit;
  return pairbootstrap(
      x, y, n, order + 1, curvegrid(minx, maxx, polycurvepoints), polybootreplicates, polybootattempts,
      [&](const TarrayD& xs, const TarrayD& ys, int m, TarrayD& q) {
        // Quiet, so that a resample that cannot be fitted shows no message and is just rejected.
        if (!fitpolynomial(xs, ys, m, order, true, fit)) return false;
        for (int j = 1; j <= order + 1; ++j) {
          if (!std::isfinite(fit.a[j])) return false;
          q[j] = fit.a[j];
        }
        return true;
      },
      [order](const TarrayD& q, double at) { return polyvalue(q, order, at); }, step, out);
}

}  // namespace lumo
