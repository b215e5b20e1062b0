/*
 * Computes straight-line fits of paired samples and the statistics drawn from them: bootstrap
 * limits, a permutation p, residual diagnostics, ANOVA sums and tests of equal slopes. fitline
 * chooses the method and gives slope, intercept and errors; linbootstrap repeats the cheaper
 * bootrefit on resamples and hands the replicates to bootlimits, while residualstats, anovastats
 * and permutationp work from the same points. Samples sit in elements 1 to n of their arrays;
 * GRADSOL alone reads element 0, as the statistic to be judged. No results are kept between calls,
 * but linbootstrap and permutationp draw on one random generator, so the order of calls affects
 * their numbers.
 */
#include "analyses/linear/linfits.h"

#include <algorithm>
#include <cmath>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/eigen.h"
#include "numlib/fastlts.h"
#include "numlib/linearsystems.h"
#include "numlib/mathfunctions.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// Holds both kinds of moments: means, deviations, covariance and r about the centroid (divisor n -
// 1), and plain sums about the origin for lines forced through it.
struct Tmoments {
  double meanx = 0, meany = 0, sx = 0, sy = 0, cov = 0, r = 0;
  double sumxx = 0, sumyy = 0, sumxy = 0;
};

// The means need a pass of their own before the deviations can be summed. n must be at least 2. A
// constant x or y makes r 0/0, which is NaN and fails the test for a negative r.
Tmoments moments(const TarrayD& x, const TarrayD& y, int n) {
  Tmoments m;
  for (int i = 1; i <= n; ++i) {
    m.meanx += x[i];
    m.meany += y[i];
    m.sumxx += x[i] * x[i];
    m.sumyy += y[i] * y[i];
    m.sumxy += x[i] * y[i];
  }
  m.meanx /= n;
  m.meany /= n;
  double dxx = 0, dyy = 0, dxy = 0;
  for (int i = 1; i <= n; ++i) {
    dxx += (x[i] - m.meanx) * (x[i] - m.meanx);
    dyy += (y[i] - m.meany) * (y[i] - m.meany);
    dxy += (x[i] - m.meanx) * (y[i] - m.meany);
  }
  m.sx = std::sqrt(dxx / (n - 1));
  m.sy = std::sqrt(dyy / (n - 1));
  m.cov = dxy / (n - 1);
  // Rounding can carry r just past 1 in size, and fitline takes the root of 1 - r * r.
  m.r = std::clamp(m.cov / (m.sx * m.sy), -1.0, 1.0);
  return m;
}

// Reports success through the return value and leaves f.ok to the caller; chi2 and q are dropped.
bool ols(const TarrayD& x, const TarrayD& y, int n, bool zero, Tlinefit& f) {
  double chi2 = 0, q = 0;
  bool err = false;
  linefit(x, y, n, TarrayD(), 0, f.intercept, f.slope, f.sigintercept, f.sigslope, chi2, q, zero, err);
  return !err;
}

// Variance of v[1..n] about its mean, or about 0 through the origin; divisor n - 1.
double spread(const TarrayD& v, int n, bool zero) {
  double m = 0;
  if (!zero) {
    for (int i = 1; i <= n; ++i)
      m += v[i];
    m /= n;
  }
  double s = 0;
  for (int i = 1; i <= n; ++i)
    s += (v[i] - m) * (v[i] - m);
  return s / (n - 1);
}

// The intercept's error of the axis fits: the residual spread and the slope's error carried to x̄.
double axisinterceptse(const TarrayD& x, const TarrayD& y, int n, double slope, double sigslope, double meanx,
                       bool zero) {
  // An intercept fixed at 0 has no error.
  if (zero) return 0;
  // The intercept is left in these residuals on purpose: spread subtracts their mean, which is the
  // intercept of a line through the centroid.
  TarrayD e(n + 1);
  for (int i = 1; i <= n; ++i)
    e[i] = y[i] - slope * x[i];
  // With a spread of 4, n = 16, a mean x of 3 and a slope error of 0.1 this is sqrt(0.25 + 0.09) =
  // 0.583.
  return std::sqrt(spread(e, n, false) / n + meanx * meanx * sigslope * sigslope);
}

}  // namespace

// Expects x and y already transformed with the same rho, and |rho| < 1. With an intercept it
// solves the two normal equations by inverting their matrix; without one, the slope is a plain
// quotient of sums and rho is not used.
Tlinefit praislinreg(const TarrayD& xvec, const TarrayD& yvec, int n, double rho, bool zero) {
  Tlinefit f;
  if (zero) {
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 1; i <= n; ++i) {
      sxy += xvec[i] * yvec[i];
      sxx += xvec[i] * xvec[i];
      syy += yvec[i] * yvec[i];
    }
    f.slope = sxy / sxx;
    // The error of the through-origin least-squares slope, as for the plain fit.
    f.sigslope = std::sqrt(std::fmax(syy - sxy * sxy / sxx, 0) / ((n - 1) * sxx));
    f.ok = true;
    return f;
  }
  // For rho = 0.6 the first row gets 0.8 and the later ones 0.4.
  const double first = std::sqrt(1 - rho * rho);
  // The transformation scales the constant term too, so the intercept's column is not 1. Using
  // these factors keeps f.intercept on the scale of the untransformed data.
  auto c1 = [&](int i) { return i == 1 ? first : 1 - rho; };
  TarrayDD xtx(3, 3), none(3, 1);
  double c1y = 0, xy = 0;
  for (int i = 1; i <= n; ++i) {
    xtx[1][1] += c1(i) * c1(i);
    xtx[1][2] += c1(i) * xvec[i];
    xtx[2][2] += xvec[i] * xvec[i];
    c1y += c1(i) * yvec[i];
    xy += xvec[i] * yvec[i];
  }
  xtx[2][1] = xtx[1][2];
  std::int32_t err = 0;
  // Called without right-hand sides; xtx is read as the inverse from here on.
  Gauss(xtx, 2, none, 0, err, true);
  if (err) {
    f.message = "Matrix not invertible - regression failed";
    return f;
  }
  f.intercept = xtx[1][1] * c1y + xtx[1][2] * xy;
  f.slope = xtx[2][1] * c1y + xtx[2][2] * xy;
  double ssr = 0;
  for (int i = 1; i <= n; ++i) {
    const double r = yvec[i] - f.intercept * c1(i) - f.slope * xvec[i];
    ssr += r * r;
  }
  // Residual variance with n - 2 degrees of freedom times the diagonal of the inverse, so n must
  // exceed 2.
  f.sigintercept = std::sqrt(xtx[1][1] * ssr / (n - 2));
  f.sigslope = std::sqrt(xtx[2][2] * ssr / (n - 2));
  f.ok = true;
  return f;
}

// A result with ok false means no line, with a message only where the method has one to give. Each
// case sets ok itself once slope and errors are in place.
Tlinefit fitline(linmethod method, const TarrayD& x, const TarrayD& y, int n, bool zero) {
  Tlinefit f;
  // Two points leave no degree of freedom for the errors.
  if (n <= 2) return f;
  const Tmoments m = moments(x, y, n);
  switch (method) {
  case linmethod::ols:
    f.ok = ols(x, y, n, zero, f);
    if (zero) f.intercept = 0;
    return f;
  case linmethod::rma: {
    f.slope = zero ? std::sqrt(m.sumyy / m.sumxx) : m.sy / m.sx;
    // The ratio of spreads has no sign, so r supplies it, about the means even for a line through
    // the origin. bootrefit takes its sign from the covariance, which agrees with this.
    if (m.r < 0) f.slope = -f.slope;
    f.intercept = zero ? 0 : m.meany - f.slope * m.meanx;
    if (zero) {
      // The squared correlation about the origin takes the place of r squared, and no degree of
      // freedom goes to an intercept.
      const double K = m.sumxy * m.sumxy / (m.sumyy * m.sumxx);
      f.sigslope = std::fabs(f.slope) * std::sqrt((1 - K) / (n - 1));
    } else {
      // A slope of 2 with r = 0.6 and n = 18 has the error 2 * sqrt(0.64 / 16) = 0.4.
      f.sigslope = std::fabs(f.slope) * std::sqrt((1 - m.r * m.r) / (n - 2));
    }
    f.sigintercept = axisinterceptse(x, y, n, f.slope, f.sigslope, m.meanx, zero);
    f.ok = true;
    return f;
  }
  case linmethod::ma: {
    const double A = zero ? m.sumyy / (n - 1) : m.sy * m.sy;
    const double B = zero ? m.sumxx / (n - 1) : m.sx * m.sx;
    const double C = zero ? m.sumxy / (n - 1) : m.cov;
    // The slope formula divides by C; without covariance the major axis has no slope to report
    // here.
    if (C == 0) return f;
    // The root is at least |A - B|, so the slope takes the sign of C. A = 4, B = 1, C = 2 gives (3
    // + 5) / 4 = 2.
    f.slope = (A - B + std::sqrt((A - B) * (A - B) + 4 * C * C)) / (2 * C);
    f.intercept = zero ? 0 : m.meany - f.slope * m.meanx;
    // e measures distance from the axis and s position along it, both larger by the factor sqrt(1
    // + slope²), which cancels in the ratios of their variances below.
    TarrayD e(n + 1), s(n + 1);
    for (int i = 1; i <= n; ++i) {
      e[i] = y[i] - f.slope * x[i];
      s[i] = f.slope * y[i] + x[i];
    }
    const double ve = spread(e, n, zero), vf = spread(s, n, zero);
    const double df = zero ? n - 1 : n - 2;
    // Points exactly on a line (ve = 0) give an error of 0 through the infinite ratio.
    f.sigslope = std::sqrt((f.slope * f.slope + 1) * (f.slope * f.slope + 1) / df / (vf / ve + ve / vf - 1));
    f.sigintercept = zero ? 0 : std::sqrt(ve / n + m.meanx * m.meanx * f.sigslope * f.sigslope);
    f.ok = true;
    return f;
  }
  case linmethod::robust: {
    bool ltserr = false;
    // The standard errors stay 0 for this method; regresspair takes a slope error of 0 to mean
    // that there is no t or p.
    fastlts(x, y, n, f.slope, f.intercept, ltserr, zero, false, &f.message);
    f.ok = !ltserr;
    return f;
  }
  // Starts from least squares, then alternates between estimating rho from the residuals and
  // refitting the transformed data, until rho moves by 0.001 or less or ten rounds are done.
  case linmethod::prais: {
    if (!ols(x, y, n, zero, f)) return f;
    if (zero) f.intercept = 0;
    // previous must start far from 0, or the loop would end before its first round.
    double rho = 0, previous = missingvalue;
    TarrayD e(n + 1), xs(n + 1), ys(n + 1);
    // Points on a line to within rounding leave no errors to correlate: the line is the fit whatever
    // rho, and rho itself is not available.
    double ssr = 0;
    for (int k = 1; k <= n; ++k)
      ssr += (y[k] - f.slope * x[k] - f.intercept) * (y[k] - f.slope * x[k] - f.intercept);
    // The tolerance is relative to the total sum of squares, about the origin or the mean as the
    // line requires: a total of 100 allows a residual sum of 1e-22.
    if (ssr <= 1e-24 * (zero ? m.sumyy : m.sy * m.sy * (n - 1))) {
      f.rho = missingvalue;
      f.ok = true;
      return f;
    }
    for (int iteration = 0; std::fabs(rho - previous) > 0.001 && iteration < 10; ++iteration) {
      previous = rho;
      // Residuals come from the original data, not the transformed data, which works because
      // praislinreg returns the line on the original scale.
      for (int k = 1; k <= n; ++k)
        e[k] = y[k] - f.slope * x[k] - f.intercept;
      // n residuals make n - 1 neighbouring pairs, regressed through the origin; the slope is the
      // new rho.
      TarrayD lagged(n), next(n);
      for (int k = 1; k < n; ++k) {
        lagged[k] = e[k];
        next[k] = e[k + 1];
      }
      Tlinefit r;
      // A fresh result, not f, so the least-squares line is not mistaken for a finished fit.
      if (!ols(lagged, next, n - 1, true, r)) return Tlinefit{};
      rho = r.slope;
      // The transformation needs sqrt(1 - rho²).
      if (!(std::fabs(rho) < 1)) return Tlinefit{};
      const double first = std::sqrt(1 - rho * rho);
      // The first case has no predecessor and is scaled instead of dropped, which keeps n rows.
      // With rho = 0.5, x values 2 and 3 become 1.732 and 2.
      xs[1] = x[1] * first;
      ys[1] = y[1] * first;
      for (int k = 2; k <= n; ++k) {
        xs[k] = x[k] - rho * x[k - 1];
        ys[k] = y[k] - rho * y[k - 1];
      }
      const Tlinefit step = praislinreg(xs, ys, n, rho, zero);
      if (!step.ok) return step;
      f = step;
    }
    // Set after the loop because f = step overwrites rho with the 0 that praislinreg leaves.
    f.rho = rho;
    f.ok = true;
    return f;
  }
  }
  return f;
}

// Gives the line without its errors, by the same formulas as fitline, and refuses samples without
// a usable line so that linbootstrap can draw again.
bool bootrefit(linmethod method, const TarrayD& x, const TarrayD& y, int n, bool zero, double& intercept,
               double& slope) {
  if (method == linmethod::ols) {
    Tlinefit f;
    if (!ols(x, y, n, zero, f)) return false;
    intercept = zero ? 0 : f.intercept;
    slope = f.slope;
    return true;
  }
  if (method == linmethod::robust) {
    bool ltserr = false;
    fastlts(x, y, n, slope, intercept, ltserr, zero, true);
    return !ltserr;
  }
  // Through the origin the means stay 0, so the sums below become plain sums of squares and
  // products.
  double mx = 0, my = 0;
  if (!zero) {
    for (int i = 1; i <= n; ++i) {
      mx += x[i];
      my += y[i];
    }
    mx /= n;
    my /= n;
  }
  double sxx = 0, syy = 0, sxy = 0;
  for (int i = 1; i <= n; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  if (method == linmethod::rma) {
    const double sx = std::sqrt(sxx / (n - 1)), sy = std::sqrt(syy / (n - 1));
    // Resamples can repeat a single point: with n = 3 this happens in 3 of 27 draws.
    if (sx == 0 || sy == 0) return false;
    slope = sy / sx;
    if (covariance(x, y, n) < 0) slope = -slope;
  } else {
    const double A = syy / (n - 1), B = sxx / (n - 1), C = sxy / (n - 1);
    if (A == 0 || B == 0 || C == 0) return false;
    slope = (A - B + std::sqrt((A - B) * (A - B) + 4 * C * C)) / (2 * C);
  }
  intercept = zero ? 0 : my - slope * mx;
  return true;
}

// The band must be computed first: it needs a[k] and b[k] from the same replicate, and the two
// sorts at the end break that pairing. Both arrays come back sorted.
void bootlimits(TarrayD& a, TarrayD& b, double obsa, double obsb, double minx, double maxx, Tbootresult& r) {
  // The 50th value from either end of 1999 cuts off 50 / 2000 = 2.5 % on each side.
  const int lo = 50, hi = 1950;
  r.bandlo.setlength(bootbandpoints + 1);
  r.bandhi.setlength(bootbandpoints + 1);
  TarrayD line(bootreplicates + 1);
  for (int j = 0; j < bootbandpoints; ++j) {
    const double xj = minx + j * (maxx - minx) / (bootbandpoints - 1);
    for (int k = 1; k <= bootreplicates; ++k)
      line[k] = a[k] + b[k] * xj;
    sortvector(bootreplicates, line);
    r.bandlo[j + 1] = line[lo];
    r.bandhi[j + 1] = line[hi];
  }
  sortvector(bootreplicates, a);
  sortvector(bootreplicates, b);
  // Basic limits: the replicate quantiles reflected about the observed value.
  r.alo = 2 * obsa - a[hi];
  // The low quantile makes the high limit: with obsa = 3 and a[50] = 2.2 the limit is 3.8.
  r.ahi = 2 * obsa - a[lo];
  r.blo = 2 * obsb - b[hi];
  r.bhi = 2 * obsb - b[lo];
}

// Resamples whole cases with replacement. A refused resample leaves i where it is, so its slot is
// written again by the next attempt.
Tbootresult linbootstrap(linmethod method, const TarrayD& x, const TarrayD& y, int n, bool zero, double obsa,
                         double obsb, double minx, double maxx, const Tstepfunction& step) {
  Tbootresult r;
  TarrayD xs(n + 1), ys(n + 1), a(bootreplicates + 1), b(bootreplicates + 1);
  int i = 1;
  // The limit on attempts ends the search on data whose resamples keep failing; ok then stays
  // false and no limits are computed.
  for (int attempt = 1; i <= bootreplicates && attempt < 9999; ++attempt) {
    if (step) step(i - 1, bootreplicates);
    for (int j = 1; j <= n; ++j) {
      // Maps a number from 0 up to but not including 1 onto 1..n: 0.37 with n = 10 gives 4. One
      // index serves x and y, which keeps the pairs together.
      const int k = static_cast<int>(uniformrandom() * n) + 1;
      xs[j] = x[k];
      ys[j] = y[k];
    }
    if (bootrefit(method, xs, ys, n, zero, a[i], b[i])) ++i;
  }
  r.ok = i > bootreplicates;
  if (r.ok) bootlimits(a, b, obsa, obsb, minx, maxx, r);
  return r;
}

// Shuffling y changes neither mean nor variance, so comparing squared covariances ranks the
// shuffles as r squared would, on both sides. y is passed by value, so the caller's order
// survives.
double permutationp(const TarrayD& x, TarrayD y, int n, const Tstepfunction& step) {
  const double c0 = covariance(x, y, n);
  int count = 0;
  for (int t = 0; t < 9999; ++t) {
    if (step) step(t, 9999);
    for (int k = n; k >= 2; --k) {
      const int j = static_cast<int>(uniformrandom() * k) + 1;
      std::swap(y[j], y[k]);
    }
    // A shuffle that reproduces the observed statistic (the same pairs, or x reversed against y)
    // counts, whatever the order of the sums leaves in the last digits.
    const double c = covariance(x, y, n);
    // With an observed covariance of 0 each shuffle counts and p becomes 1.
    if (c * c >= c0 * c0 * (1 - 1e-12)) ++count;
  }
  // The observed order counts as one arrangement, so p cannot fall below 0.0001.
  return (count + 1) / 10000.0;
}

void anovastats(const TarrayD& x, const TarrayD& y, int n, double slope, double intercept, double meany,
                double& regSS, double& resSS) {
  regSS = resSS = 0;
  for (int i = 1; i <= n; ++i) {
    const double fit = slope * x[i] + intercept;
    resSS += (y[i] - fit) * (y[i] - fit);
    regSS += (fit - meany) * (fit - meany);
  }
}

// Here a is the slope and b the intercept. Statistics that cannot be had stay missing, and the
// rows must be in their natural order because the Durbin-Watson part compares neighbours.
Tresidualstats residualstats(const TarrayD& x, const TarrayD& y, int n, double a, double b) {
  Tresidualstats s;
  // stdev takes no count, so x is copied into an array that holds just the n points.
  TarrayD e(n + 1), e2(n + 1), xs(n + 1);
  double ss = 0;
  for (int i = 1; i <= n; ++i) {
    e[i] = y[i] - (a * x[i] + b);
    e2[i] = e[i] * e[i];
    xs[i] = x[i];
    ss += e2[i];
  }
  s.SEE = std::sqrt(ss / (n - 2));

  const double sx = stdev(xs), se = stdev(e2);
  // Squared residuals of equal size have no trend in x to measure; the statistic and its p stay
  // missing.
  if (se != 0) {
    const double r = std::clamp(covariance(xs, e2, n) / (sx * se), -1.0, 1.0);
    // n times the squared correlation of e² with x, judged as chi-squared with one degree of
    // freedom: n = 50 and r = 0.2 give 2 and p of about 0.157.
    s.breusch = n * r * r;
    s.breuschp = GAMMQ(0.5, s.breusch / 2);
  }

  // Points exactly on the line leave no residuals whose serial correlation could be measured.
  if (ss == 0) {
    s.durbin = missingvalue;
    return s;
  }
  double num = 0;
  for (int i = 2; i <= n; ++i)
    num += (e[i] - e[i - 1]) * (e[i] - e[i - 1]);
  // Residuals 1, -1, 1, -1 give 12 / 4 = 3; runs of like signs bring the value towards 0.
  s.durbin = num / ss;
  // The exact p needs n by n matrices and their eigenvalues, work that grows with the cube of n.
  if (n > 400) return s;

  // The statistic is e'Ae / e'e with e = My, M = I - H the residual maker of the line with an
  // intercept; its null distribution has the weights of the eigenvalues of the symmetric MAM.
  TarrayDD xtx(3, 3), none(3, 1);
  for (int i = 1; i <= n; ++i) {
    xtx[1][1] += 1;
    xtx[1][2] += x[i];
    xtx[2][2] += x[i] * x[i];
  }
  xtx[2][1] = xtx[1][2];
  std::int32_t err = 0;
  Gauss(xtx, 2, none, 0, err, false);
  TarrayDD M(n + 1, n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // The element of H for rows i and j: (1, x[i]) times the inverse times (1, x[j]).
      const double h = xtx[1][1] + xtx[1][2] * x[j] + x[i] * (xtx[2][1] + xtx[2][2] * x[j]);
      M[i][j] = (i == j ? 1 : 0) - h;
    }
  // MA with the tridiagonal Durbin-Watson matrix A, then (MA)M.
  TarrayDD MA(n + 1, n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // A has the diagonal 1, 2, ..., 2, 1 and -1 beside it, so that e'Ae is the sum of squared
      // steps between neighbours.
      const double diag = (j == 1 || j == n) ? 1 : 2;
      double v = M[i][j] * diag;
      if (j > 1) v -= M[i][j - 1];
      if (j < n) v -= M[i][j + 1];
      MA[i][j] = v;
    }
  TarrayDD MAM(n + 1, n + 1);
  for (int i = 1; i <= n; ++i) {
    double* out = MAM[i];
    for (int k = 1; k <= n; ++k) {
      const double f = MA[i][k];
      const double* row = M[k];
      for (int j = 1; j <= n; ++j)
        out[j] += f * row[j];
    }
  }
  TarrayD d;
  TarrayDD v(n + 1, n + 1);
  std::int32_t iter = 0;
  eigensymmetric(MAM, n, d, v, iter, false);
  sorteigen(d, v, n);
  // GRADSOL expects the statistic in element 0. Passing n - 2 leaves out the last two eigenvalues,
  // which must be the zeros that M produces for intercept and slope, hence the sort before.
  d[0] = s.durbin;
  s.durbinp = GRADSOL(d, n - 2, 0, 12);
  return s;
}

// Finds where A[0] falls among the sorted weights, then adds up integrals over the gaps between
// paired weights on one side of it. The weights may rise or fall; the scan runs upwards either
// way.
double GRADSOL(TarrayD& A, int M, double C, int N) {
  const double y = A[0];
  int k = A[1] > A[M] ? -1 : 1;
  const int first = k == 1 ? 1 : M, last = k == 1 ? M : 1;
  int nu = 0;
  bool found = false;
  for (int i = first;; i += k) {
    if (A[i] >= y) {
      nu = i;
      found = true;
      break;
    }
    if (i == last) break;
  }
  if (!found) {
    if (C >= 0) return 1;
    nu = last + k;
  }
  // A value at or below the smallest weight cannot be undercut.
  if (nu == first && C <= 0) return 0;
  // nu now counts the weights on the index-1 side of the value: for 1, 2, 3, 4, 5 and y = 2.5 the
  // scan stops at 3 and nu becomes 2, leaving h = 3.
  if (k == 1) nu -= 1;
  int h = M - nu;
  // With C = 0 the side holding fewer weights is taken, which means fewer integrals.
  const double decision = C == 0 ? h - nu : C * (A[1] - A[M]);
  int D, j1, j2, j3, j4;
  if (decision >= 0) {
    D = 2;
    h = nu;
    k = -k;
    j1 = 0;
    j2 = 2;
    j3 = 3;
    j4 = 1;
  } else {
    D = -2;
    nu = nu + 1;
    j1 = M - 2;
    j2 = M - 1;
    j3 = M + 1;
    j4 = M;
  }
  // The N angles are the odd multiples of phi: for N = 12, 7.5, 22.5 and so on to 172.5 degrees.
  const double phi = 2 * std::atan(1.0) / N;
  double S = (k + 1) / 2.0;
  double sigma = static_cast<double>(k) / N;
  // An odd number of weights on the chosen side leaves one without a partner; a second pass pairs
  // it with A[0], the value itself.
  const int passes = h % 2 + 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (; D > 0 ? j2 <= nu : j2 >= nu; j2 += D) {
      const double u = (A[j4] + A[j2]) / 2, v = (A[j4] - A[j2]) / 2;
      double partial = 0;
      for (int i = 1; i <= 2 * N - 1; i += 2) {
        const double x = u - v * std::cos(i * phi);
        double P = C == 0 ? 1 : std::exp(-C / (x - y));
        // The two products skip the weights that bound the current interval, or in the second pass
        // the single one left over.
        for (int j = 1; j <= j1; ++j)
          P *= (x - y) / (x - A[j]);
        for (int j = j3; j <= M; ++j)
          P *= (x - y) / (x - A[j]);
        partial += std::sqrt(std::fabs(P));
      }
      // Successive intervals enter with alternating sign.
      sigma = -sigma;
      S += sigma * partial;
      j1 += D;
      j3 += D;
      j4 += D;
    }
    if (D == 2)
      j3 -= 1;
    else
      j1 += 1;
    j2 = 0;
    nu = 0;
  }
  return S;
}

namespace {

// The reduced (or major) axis slope of variances sxx, syy and covariance sxy; a reduced axis slope
// is negative also for a covariance of exactly 0.
double axisslope(bool majoraxis, double sxx, double syy, double sxy) {
  // Has no value for sxy = 0, where it divides by 0; compareslopes hides results that are not
  // finite.
  if (majoraxis) return (syy - sxx + std::sqrt((syy - sxx) * (syy - sxx) + 4 * sxy * sxy)) / (2 * sxy);
  const double b = std::sqrt(syy / sxx);
  return sxy > 0 ? b : -b;
}

}  // namespace

// Reweights the pairs around the current slope, takes the axis slope of the weighted sums and
// repeats, starting from the pooled slope. Element 0 of the arrays is unused, so k is the length
// less 1.
Tcommonslope commonslope(bool majoraxis, const TarrayI& n, const TarrayD& sxx, const TarrayD& syy,
                         const TarrayD& sxy, double pooledxx, double pooledyy, double pooledxy) {
  const int k = static_cast<int>(n.length()) - 1;
  Tcommonslope c;
  c.initial = axisslope(majoraxis, pooledxx, pooledyy, pooledxy);
  // Residual variance about the line of slope b and variance along the fitted axis of pair i, both
  // with n - 2 degrees of freedom.
  auto spreads = [&](int i, double b, double& e, double& f) {
    // Takes a variance from divisor n - 1 to n - 2: 1.1 for n = 12.
    const double scale = (n[i] - 1.0) / (n[i] - 2.0);
    e = (syy[i] - 2 * b * sxy[i] + b * b * sxx[i]) * scale;
    f = (majoraxis ? b * b * syy[i] + 2 * b * sxy[i] + sxx[i] : syy[i] + 2 * b * sxy[i] + b * b * sxx[i]) *
        scale;
  };
  double b = c.initial, change = 0;
  // A fixed number of reweightings: the test below only judges the last one.
  for (int iteration = 0; iteration < 500; ++iteration) {
    double wxx = 0, wyy = 0, wxy = 0;
    for (int i = 1; i <= k; ++i) {
      double e, f;
      spreads(i, b, e, f);
      // Pairs lying close to the line weigh more: n = 20, e = 0.5, f = 8 give 42.5 for the reduced
      // and 37.5 for the major axis.
      const double w = n[i] * (majoraxis ? 1 / e - 1 / f : 1 / e + 1 / f);
      wxx += w * sxx[i];
      wyy += w * syy[i];
      wxy += w * sxy[i];
    }
    const double next = axisslope(majoraxis, wxx, wyy, wxy);
    change = std::fabs(b - next);
    b = next;
  }
  // Written as a negation, this also counts a NaN as converged; the caller has to test the slope
  // for being finite.
  c.converged = !(change > 1e-4);
  if (!c.converged) b = c.initial;
  c.slope = b;
  double chi2 = 0;
  for (int i = 1; i <= k; ++i) {
    double e, f;
    spreads(i, b, e, f);
    const double scale = (n[i] - 1.0) / (n[i] - 2.0);
    const double cov =
        (majoraxis ? b * syy[i] + sxy[i] - b * sxx[i] - b * b * sxy[i] : syy[i] - b * b * sxx[i]) * scale;
    // Squared correlation between residuals and axis scores at the common slope; it is 0 when that
    // slope is the pair's own.
    double r2 = cov * cov / (e * f);
    // Keeps the logarithm finite for a correlation of 1.
    if (r2 >= 1) r2 = 0.999999999999999;
    chi2 -= (n[i] - 2.5) * std::log(1 - r2);
  }
  c.chi2 = chi2;
  c.p = chi2 < 0 ? 1 : GAMMQ((k - 1) / 2.0, chi2 / 2);
  return c;
}

// Compares what separate slopes explain with what one common slope explains. Element 0 is unused
// here as well.
Tslopetest equalslopes(const TarrayI& n, const TarrayD& sumx, const TarrayD& sumy, const TarrayD& sumxx,
                       const TarrayD& sumyy, const TarrayD& sumxy) {
  const int k = static_cast<int>(n.length()) - 1;
  double Sxx = 0, Syy = 0, Sxy = 0, separate = 0, N = 0;
  for (int i = 1; i <= k; ++i) {
    // Turns plain sums into sums about the pair's own means, so that each pair keeps its own
    // intercept.
    const double sxx = sumxx[i] - sumx[i] * sumx[i] / n[i], syy = sumyy[i] - sumy[i] * sumy[i] / n[i];
    const double sxy = sumxy[i] - sumx[i] * sumy[i] / n[i];
    Sxx += sxx;
    Syy += syy;
    Sxy += sxy;
    separate += sxy * sxy / sxx;
    N += n[i];
  }
  // The separate slopes against one common slope, both within the pairs' own intercepts.
  const double between = separate - Sxy * Sxy / Sxx, residual = Syy - separate;
  // Each pair spends two degrees of freedom, on slope and intercept: three pairs with 30 points
  // give 2 and 24.
  const double df1 = k - 1, df2 = N - 2 * k;
  Tslopetest t;
  // Pairs exactly on their lines leave no residual variance to test the slopes against.
  if (!(residual > 0) || df2 < 1) return t;
  t.F = (between / df1) / (residual / df2);
  // The incomplete beta function in this form gives the upper tail of F.
  t.p = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * t.F));
  return t;
}

}  // namespace lumo
