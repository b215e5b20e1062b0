/*
 * Fits cubic smoothing splines to weighted points, evaluates them, picks a smoothing factor by
 * leaving points out, and bootstraps limits for the curve. smooth builds a banded system with
 * setupq, solves it with chol1d for trial values of p until the weighted misfit meets its target,
 * and leaves values and derivatives in a. coefficients reorders these for ppvalu and monotone.
 * Cross-validation and the bootstrap run that same sequence on many altered data sets, the
 * bootstrap first sorting each replicate and merging tied x values. Smoothing needs strictly
 * increasing x.
 */
#include "numlib/smoothspline.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// A misfit that is no number never meets the convergence or the stall test, so the secant
// iteration needs a bound of its own; it converges in a handful of steps on sound data.
constexpr int maxsecantsteps = 200;
// Score of a factor that failed. A factor is chosen only on a score strictly below this, so a
// failed one cannot win.
constexpr double rejected = 2147483647.0;

// 36 sum (qu(i) dy(i))^2: the weighted misfit of the solution for p = 0, before the 1/(1+q)^2.
double misfitsum(const TarrayDD& a, const TarrayD& dy, std::int32_t n) {
  double s = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double t = a[i][1] * dy[i];
    s += t * t;
  }
  return 36 * s;
}

}  // namespace

// Column 4 of v gets the interval widths and columns 5 to 7 the diagonal and two off-diagonals of
// the weighted matrix. Columns 1 to 3 serve only to form these, and chol1d overwrites them on each
// call.
void Tsmoothspline::setupq(const TarrayD& x, const TarrayD& dx, const TarrayD& y, std::int32_t npoint,
                           TarrayDD& v, TarrayDD& qty, std::int32_t qtycol) {
  const std::int32_t n = npoint, npm1 = n - 1;
  for (std::int32_t i = 1; i <= npm1; ++i)
    v[i][4] = x[i + 1] - x[i];
  for (std::int32_t i = 2; i <= npm1; ++i) {
    v[i][1] = dx[i - 1] / v[i - 1][4];
    v[i][2] = -dx[i] / v[i][4] - dx[i] / v[i - 1][4];
    v[i][3] = dx[i + 1] / v[i][4];
  }
  v[n][1] = 0;
  for (std::int32_t i = 2; i <= npm1; ++i)
    v[i][5] = v[i][1] * v[i][1] + v[i][2] * v[i][2] + v[i][3] * v[i][3];
  for (std::int32_t i = 3; i <= npm1; ++i)
    v[i - 1][6] = v[i - 1][2] * v[i][1] + v[i - 1][3] * v[i][2];
  // The last rows have no neighbours to couple with, so their off-diagonal entries are zero.
  v[npm1][6] = 0;
  for (std::int32_t i = 4; i <= npm1; ++i)
    v[i - 2][7] = v[i - 2][3] * v[i][1];
  v[npm1 - 1][7] = 0;
  v[npm1][7] = 0;
  // The right-hand side is the change of slope at each interior point: x = 1, 2, 3 with y = 0, 1,
  // 4 has slopes 1 and 3, giving 2.
  double prev = (y[2] - y[1]) / v[1][4];
  for (std::int32_t i = 2; i <= npm1; ++i) {
    const double diff = (y[i + 1] - y[i]) / v[i][4];
    qty[i][qtycol] = diff - prev;
    prev = diff;
  }
}

// Solves for u at the interior points and then forms qu from its slopes. u, qu and qty may be
// columns of one array, as in smooth, but must be different columns; qty and columns 4 to 7 of v
// survive, so the call can be repeated with another p.
void Tsmoothspline::chol1d(double p, TarrayDD& v, const TarrayDD& qty, std::int32_t qtycol, std::int32_t npoint,
                           TarrayDD& u, std::int32_t ucol, TarrayDD& qu, std::int32_t qucol) {
  const std::int32_t n = npoint, npm1 = n - 1;
  const double six1mp = 6 * (1 - p), twop = 2 * p;
  for (std::int32_t i = 2; i <= npm1; ++i) {
    v[i][1] = six1mp * v[i][5] + twop * (v[i - 1][4] + v[i][4]);
    v[i][2] = six1mp * v[i][6] + p * v[i][4];
    v[i][3] = six1mp * v[i][7];
  }
  // Three points leave one unknown, so a single division solves the system.
  if (n - 2 < 2) {
    u[1][ucol] = 0;
    u[2][ucol] = qty[2][qtycol] / v[2][1];
    u[3][ucol] = 0;
  } else {
    // L D L' in place of the symmetric pentadiagonal matrix.
    for (std::int32_t i = 2; i <= n - 2; ++i) {
      // ratio replaces the off-diagonal entry only after the rows below have used the old value.
      // At i = n - 2 the update of v[i + 2][1] lands in row n, outside the system.
      double ratio = v[i][2] / v[i][1];
      v[i + 1][1] -= ratio * v[i][2];
      v[i + 1][2] -= ratio * v[i][3];
      v[i][2] = ratio;
      ratio = v[i][3] / v[i][1];
      v[i + 2][1] -= ratio * v[i][3];
      v[i][3] = ratio;
    }
    u[1][ucol] = 0;
    v[1][3] = 0;
    u[2][ucol] = qty[2][qtycol];
    for (std::int32_t i = 2; i <= n - 2; ++i)
      u[i + 1][ucol] = qty[i + 1][qtycol] - v[i][2] * u[i][ucol] - v[i - 1][3] * u[i - 1][ucol];
    // The back substitution reads u[i + 2], which is u[n] in its first step; zero there is also
    // the natural end condition.
    u[n][ucol] = 0;
    u[npm1][ucol] = u[npm1][ucol] / v[npm1][1];
    for (std::int32_t i = n - 2; i >= 2; --i)
      u[i][ucol] = u[i][ucol] / v[i][1] - u[i + 1][ucol] * v[i][2] - v[i][3] * u[i + 2][ucol];
  }
  // qu is the difference of successive slopes of u, with slope zero outside the range. With unit
  // spacing u = 0, 2, 0 has slopes 2 and -2 and gives qu = 2, -4, 2.
  double prev = 0;
  for (std::int32_t i = 2; i <= n; ++i) {
    qu[i][qucol] = (u[i][ucol] - u[i - 1][ucol]) / v[i - 1][4];
    qu[i - 1][qucol] = qu[i][qucol] - prev;
    prev = qu[i][qucol];
  }
  qu[n][qucol] = -qu[n][qucol];
}

// During the solve column 1 of a holds qu, column 3 u and column 4 the right-hand side; the final
// loops turn them into value, slope, second and third derivative. When err is 1 the columns still
// hold the working values. p = 1 interpolates and p = 0 is the weighted least-squares line.
double Tsmoothspline::smooth(const TarrayD& x, const TarrayD& y, const TarrayD& dy, std::int32_t npoint,
                             double s) {
  err = 0;
  p = 1;
  const std::int32_t n = npoint;
  a.setlength(n + 1, 5);
  a.fill(0);
  if (n < 2) {
    // One point: the constant through it.
    if (n == 1) a[1][1] = y[1];
    return 0;
  }
  if (n == 2) {
    a[1][1] = y[1];
    a[2][1] = y[2];
    a[1][2] = (y[2] - y[1]) / (x[2] - x[1]);
    return 0;
  }

  v.setlength(n + 1, 8);
  v.fill(0);
  setupq(x, dy, y, n, v, a, 4);
  double q = 0, sfq = 0;
  if (s <= 0) {
    chol1d(1, v, a, 4, n, a, 3, a, 1);
    sfq = 0;
  } else {
    chol1d(0, v, a, 4, n, a, 3, a, 1);
    sfq = misfitsum(a, dy, n);
    if (!std::isfinite(sfq)) {
      err = 1;
      return sfq;
    }
    // The straight line already meets the target, so no iteration is needed.
    if (s >= sfq) {
      p = 0;
    } else {
      // utru is three times the integral of the squared piecewise linear u. It scales the first
      // step in q, which is positive because sfq exceeds s here.
      double utru = 0;
      for (std::int32_t i = 2; i <= n; ++i)
        utru += v[i - 1][4] * (a[i - 1][3] * (a[i - 1][3] + a[i][3]) + a[i][3] * a[i][3]);
      const double ooss = 1 / std::sqrt(s);
      double oosf = 1 / std::sqrt(sfq);
      q = -(oosf - ooss) * sfq / (6 * utru * oosf);
      // The line at q = 0 serves as the first of the two points the secant step needs.
      double prevq = 0, prevsf = oosf;
      for (int step = 1;; ++step) {
        if (!std::isfinite(q) || step > maxsecantsteps) {
          err = 1;
          return sfq;
        }
        // q = p/(1 - p) turns the range of p below 1 into an unbounded one. q = 3 gives p = 0.75
        // and 1 - p = 1/4, so the misfit sum is divided by 16.
        p = q / (1 + q);
        chol1d(p, v, a, 4, n, a, 3, a, 1);
        sfq = misfitsum(a, dy, n) / ((1 + q) * (1 + q));
        if (!std::isfinite(sfq)) {
          err = 1;
          return sfq;
        }
        // A misfit within one percent of the target is accepted.
        if (std::fabs(sfq - s) <= 0.01 * s) break;
        oosf = 1 / std::sqrt(sfq);
        // Equal successive values would make the secant's denominator zero.
        if (oosf == prevsf) {
          err = 1;
          return sfq;
        }
        const double change = (q - prevq) / (oosf - prevsf) * (oosf - ooss);
        prevq = q;
        q -= change;
        prevsf = oosf;
      }
    }
  }

  // Interpolation leaves q at 0, from which 6/(1 + q) would be 6 although 1 - p is 0; hence its
  // own case.
  const double six1mp = s <= 0 ? 0 : (p == 0 ? 6 : 6 / (1 + q)), sixp = 6 * p;
  for (std::int32_t i = 1; i <= n; ++i) {
    a[i][1] = y[i] - six1mp * dy[i] * dy[i] * a[i][1];
    a[i][3] = sixp * a[i][3];
  }
  // This needs the previous loop finished for row i + 1. The third derivative comes first because
  // the slope uses it, and it overwrites the right-hand side, which is no longer needed.
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    a[i][4] = (a[i + 1][3] - a[i][3]) / v[i][4];
    a[i][2] = (a[i + 1][1] - a[i][1]) / v[i][4] - (a[i][3] + a[i][4] / 3 * v[i][4]) / 2 * v[i][4];
  }
  return sfq;
}

// Finds left with xt[left] <= x < xt[left + 1]. ilo keeps the last position between calls, so
// queries in rising order need few steps, and a stale position only costs extra steps.
void Tsmoothspline::interv(const TarrayD& xt, std::int32_t lxt, double x, std::int32_t& left,
                           std::int32_t& mflag) {
  auto below = [&] {
    mflag = -1;
    left = 1;
  };
  auto beyond = [&] {
    mflag = x == xt[lxt] ? 0 : 1;
    // At or past the last break, left steps back to the last interval of non-zero width, so the
    // final piece covers the end point and extends beyond it.
    left = lxt;
    while (left > 1) {
      --left;
      if (xt[left] < xt[lxt]) break;
    }
  };
  if (ilo < 1) ilo = 1;
  std::int32_t ihi = ilo + 1;
  if (ihi >= lxt) {
    if (x >= xt[lxt]) return beyond();
    if (lxt <= 1) return below();
    ilo = lxt - 1;
    ihi = lxt;
  }
  if (x >= xt[ihi]) {
    // Step up by 1, 2, 4, .. until x is bracketed.
    for (std::int32_t istep = 1;; istep *= 2) {
      ilo = ihi;
      ihi = ilo + istep;
      if (ihi >= lxt) {
        if (x >= xt[lxt]) return beyond();
        ihi = lxt;
        break;
      }
      if (x < xt[ihi]) break;
    }
  } else if (x >= xt[ilo]) {
    mflag = 0;
    left = ilo;
    return;
  } else {
    for (std::int32_t istep = 1;; istep *= 2) {
      ihi = ilo;
      ilo = ihi - istep;
      if (ilo <= 1) {
        ilo = 1;
        if (x < xt[1]) return below();
        break;
      }
      if (x >= xt[ilo]) break;
    }
  }
  // xt[ilo] <= x < xt[ihi]: bisect.
  for (;;) {
    const std::int32_t middle = (ilo + ihi) / 2;
    // middle equals ilo exactly when the two ends are neighbours.
    if (middle == ilo) break;
    if (x < xt[middle])
      ihi = middle;
    else
      ilo = middle;
  }
  mflag = 0;
  left = ilo;
}

// coef holds plain derivatives, so the factorials enter through c. For k = 4 and jderiv = 0 the
// divisors 4, 3, 2, 1 give c1 + c2 h + c3 h^2/2 + c4 h^3/6; a point before the first break extends
// the first piece.
double Tsmoothspline::ppvalu(const TarrayD& brk, const TarrayDD& coef, std::int32_t l, std::int32_t k, double x,
                             std::int32_t jderiv) {
  const std::int32_t fmmjdr = k - jderiv;
  if (fmmjdr <= 0) return 0;
  std::int32_t i = 1, ndummy = 0;
  interv(brk, l + 1, x, i, ndummy);
  const double h = x - brk[i];
  double value = 0;
  for (std::int32_t m = k, c = fmmjdr; m >= jderiv + 1; --m, --c)
    value = value / c * h + coef[m][i];
  return value;
}

// a is stored by point and coef by derivative, so this transposes it. A single point still yields
// one piece.
TarrayDD Tsmoothspline::coefficients(std::int32_t npoint) const {
  const std::int32_t l = std::max<std::int32_t>(1, npoint - 1);
  TarrayDD coef(5, l + 1);
  for (std::int32_t m = 1; m <= 4; ++m)
    for (std::int32_t i = 1; i <= l && i < a.length(); ++i)
      coef[m][i] = a[i][m];
  return coef;
}

// First compares the slope at the start of each piece with the first slope, then looks for a zero
// of the slope within the pieces.
bool monotone(const TarrayD& brk, const TarrayDD& coef, std::int32_t l) {
  const double s0 = coef[2][1];
  for (std::int32_t i = 2; i <= l; ++i)
    if ((s0 < 0 && coef[2][i] > 0) || (s0 > 0 && coef[2][i] < 0)) return false;
  for (std::int32_t i = 1; i <= l; ++i) {
    const double c2 = coef[2][i], c3 = coef[3][i], c4 = coef[4][i], w = brk[i + 1] - brk[i];
    // The interval is half open, because a zero at the right end is the next piece's h = 0.
    auto inside = [w](double h) { return h >= 0 && h < w; };
    if (c4 == 0) {
      if (c3 != 0 && inside(-c2 / c3)) return false;
    } else {
      // The slope is c2 + c3 h + c4 h^2/2. With 1, -2, 2 the discriminant is 0 and the slope
      // touches zero at h = 1; such a touch also counts as not monotone.
      const double disc = c3 * c3 - 2 * c2 * c4;
      if (disc >= 0) {
        const double r = std::sqrt(disc);
        if (inside((-c3 - r) / c4) || inside((-c3 + r) / c4)) return false;
      }
    }
  }
  return true;
}

// x must be sorted, so that ties are adjacent. Merging in place works because out never passes i;
// entries beyond the returned count are leftovers.
std::int32_t mergeties(std::int32_t n, TarrayD& x, TarrayD& y, TarrayD& dy) {
  std::int32_t out = 0;
  for (std::int32_t i = 1; i <= n;) {
    std::int32_t j = i;
    while (j < n && x[j + 1] == x[i])
      ++j;
    ++out;
    if (j == i) {
      x[out] = x[i];
      y[out] = y[i];
      dy[out] = dy[i];
    } else {
      double sw = 0, swy = 0;
      for (std::int32_t k = i; k <= j; ++k) {
        // Weights are inverse variances: y = 1 and 3 with dy = 1 and 0.5 have weights 1 and 4 and
        // merge to y = 2.6, dy = 1/sqrt(5).
        const double w = 1 / (dy[k] * dy[k]);
        sw += w;
        swy += w * y[k];
      }
      x[out] = x[i];
      y[out] = swy / sw;
      dy[out] = 1 / std::sqrt(sw);
    }
    i = j + 1;
  }
  return out;
}

namespace {

// The root sum of the squared errors at the interior points when each is left out and the other
// n - 1 points are fitted with target f^2 (n - 1), each fit settling on its own p; rejected when a
// fit fails or, with monotonic, a left-out spline is not monotone. step runs before each refit.
template <class Step>
double refitscore(const TarrayD& x, const TarrayD& y, const TarrayD& dy, std::int32_t n, double f, bool monotonic,
                  Step&& step) {
  const std::int32_t m = n - 1;
  TarrayD xs(m + 1), ys(m + 1), dys(m + 1);
  Tsmoothspline fit;
  double E = 0;
  // The end points are never left out, so each prediction lies between remaining points instead of
  // extrapolating.
  for (std::int32_t i = 2; i <= n - 1; ++i) {
    step();
    for (std::int32_t j = 1, o = 0; j <= n; ++j)
      if (j != i) {
        ++o;
        xs[o] = x[j];
        ys[o] = y[j];
        dys[o] = dy[j];
      }
    fit.smooth(xs, ys, dys, m, f * f * m);
    if (fit.err == 1) return rejected;
    const TarrayDD coef = fit.coefficients(m);
    if (monotonic && !monotone(xs, coef, m - 1)) return rejected;
    fit.ilo = 1;
    const double d = fit.ppvalu(xs, coef, m - 1, 4, x[i], 0) - y[i];
    E += d * d;
  }
  // A NaN sum fails this comparison too and is rejected.
  return E < rejected ? std::sqrt(E) : rejected;
}

}  // namespace

// Tries the factors 0, 0.025, .. 10 and returns the one with the least score, or -1 when there are
// fewer than three points or every factor is rejected.
double crossvalidate(const TarrayD& x, const TarrayD& y, const TarrayD& dy, std::int32_t n, bool monotonic,
                     const Tstepfunction& step) {
  if (n < 3) return -1;
  constexpr int K = 401;
  std::vector<double> score(K, rejected);
  // This is the full number of refits; a rejected factor stops early, so done may end below it.
  const double total = static_cast<double>(K) * (n - 2);
  double done = 0;
  std::mutex steplock;
  // Every factor is scored on its own (the fits keep nothing from one to the next), so the scores,
  // and the choice made from them in order below, are the same on any number of cores.
  parallelfor(K, [&](std::int64_t k) {
    score[static_cast<std::size_t>(k)] = refitscore(x, y, dy, n, 0.025 * static_cast<double>(k), monotonic, [&] {
      if (!step) return;
      std::lock_guard<std::mutex> hold(steplock);
      step(done++, total);
    });
  });
  double best = rejected, bestf = -1;
  // The strict comparison keeps the smallest factor when scores are equal.
  for (int k = 0; k < K; ++k)
    if (score[static_cast<std::size_t>(k)] < best) {
      best = score[static_cast<std::size_t>(k)];
      bestf = 0.025 * k;
    }
  return bestf;
}

// Polar method: each accepted pair of uniforms gives two normal values, one returned now and the
// other kept in gset for the next call.
double Tgasdev::operator()() {
  if (iset == 1) {
    iset = 0;
    return gset;
  }
  double a, b, r;
  // Pairs outside the unit circle would distort the distribution, and r = 0 has no logarithm.
  do {
    a = 2 * secondrandom() - 1;
    b = 2 * secondrandom() - 1;
    r = a * a + b * b;
  } while (r >= 1 || r == 0);
  const double fac = std::sqrt(-2 * std::log(r) / r);
  gset = a * fac;
  iset = 1;
  return b * fac;
}

// Draws noisy copies of the data, refits each and takes limits from the sorted replicates. r
// counts the accepted replicates and t the attempts, so a failed factor costs a try but leaves no
// gap in the tables.
bool splinebootstrap(const Tsplineboot& data, Tgasdev& gasdev, const std::function<bool(double&)>& factor,
                     const std::function<void(int)>& progress, Tsplinelimits& out, std::int32_t tries) {
  const std::int32_t n = data.npoints, ni = data.ninterp, nd = std::max<std::int32_t>(0, ni - 1);
  const std::int32_t R = splinebootreplicates, G = splinebandpoints;
  // Replicate values by row, so that each point's replicates sort in place.
  TarrayDD interpv(ni + 1, R + 1), diffv(nd + 1, R + 1), bandv(G + 1, R + 1);
  TarrayD confx(G + 1);
  for (std::int32_t g = 1; g <= G; ++g)
    confx[g] = data.xmin + (g - 1) * (data.xmax - data.xmin) / (G - 1);

  TarrayD bx(n + 1), order(n + 1), by(n + 1), bdy(n + 1), sx(n + 1), interpy(ni + 1);
  Tsmoothspline fit;
  std::int32_t r = 1;
  for (std::int32_t t = 0; r <= R && t < tries; ++t) {
    // A retry of the same replicate can report the same percentage again.
    if (r % 200 == 0 && progress) progress((r - 1) * 100 / R);
    // Each point draws its x noise, if any, before its y noise; both share the second generator,
    // so another order would change the replicates.
    for (std::int32_t i = 1; i <= n; ++i) {
      if (data.xbounds)
        bx[i] = data.dx2[i] == 0 ? data.x[i] + data.dx1[i] * gasdev()
                                 : data.dx1[i] + secondrandom() * (data.dx2[i] - data.dx1[i]);
      else
        bx[i] = data.x[i];
      by[i] = data.y[i] + (data.secondsy ? data.dy2[i] : data.dy[i]) * gasdev();
      order[i] = i;
    }
    // order carries the original indices through the sort, so y and its weight can follow their x.
    sortpair(n, bx, order);
    for (std::int32_t i = 1; i <= n; ++i) {
      const auto k = static_cast<std::int32_t>(order[i]);
      sx[i] = by[k];
      bdy[i] = data.dy[k];
    }
    double f = 0;
    // The negated comparison skips a NaN factor as well as -1, the value crossvalidate returns
    // when it finds none.
    if (!factor(f) || !(f > -1)) continue;
    // Tied replicate x values are merged as the data are, so no interval has zero width.
    const std::int32_t m = mergeties(n, bx, sx, bdy);
    fit.smooth(bx, sx, bdy, m, f * f * m);
    const TarrayDD coef = fit.coefficients(m);
    const std::int32_t l = std::max<std::int32_t>(1, m - 1);
    fit.ilo = 1;
    for (std::int32_t j = 1; j <= ni; ++j)
      interpy[j] = fit.ppvalu(bx, coef, l, 4, data.interpx[j], 0);
    for (std::int32_t j = 1; j <= ni; ++j)
      interpv[j][r] = interpy[j];
    // Differences are taken within a replicate, so their limits reflect how neighbouring values
    // vary together, which the separate limits cannot show.
    for (std::int32_t j = 1; j <= nd; ++j)
      diffv[j][r] = interpy[j + 1] - interpy[j];
    fit.ilo = 1;
    for (std::int32_t g = 1; g <= G; ++g)
      bandv[g][r] = fit.ppvalu(bx, coef, l, 4, confx[g], 0);
    ++r;
  }
  // The tries ran out before all replicates were filled; out is still unchanged.
  if (r <= R) return false;

  TarrayD row(R + 1);
  auto limits = [&](TarrayDD& values, std::int32_t count, TarrayD& lo, TarrayD& hi) {
    lo = TarrayD(count + 1);
    hi = TarrayD(count + 1);
    for (std::int32_t j = 1; j <= count; ++j) {
      for (std::int32_t k = 1; k <= R; ++k)
        row[k] = values[j][k];
      sortvector(R, row);
      // The 25th and 975th smallest values bound the central 95 percent when R is 1000; these
      // fixed positions must be changed along with R.
      lo[j] = row[25];
      hi[j] = row[975];
    }
  };
  limits(interpv, ni, out.interplo, out.interphi);
  limits(diffv, nd, out.difflo, out.diffhi);
  limits(bandv, G, out.conflo, out.confhi);
  out.confx = std::move(confx);
  return true;
}

}  // namespace lumo
