/*
 * Fits one of ten curve equations to n pairs held in elements 1..n and puts bootstrap limits
 * around the result. The straight line and the quadratic are solved directly; the other eight pass
 * through start values from a linearised form of the curve, a check that these are finite, and an
 * iterative fitter. A fit of the whole data also tests the data rules first and returns a message
 * when they fail, while a resample reports plain success or failure. The bootstrap feeds resamples
 * through that second path and evaluates the curves over an even grid. Parameters travel as a, b,
 * c, d, and which of them count depends on the equation and on zeroconst.
 */
#include "numlib/curvefit.h"

#include <algorithm>
#include <cmath>

#include "numlib/descriptivestats.h"
#include "numlib/levenbergUnit.h"
#include "numlib/mathfunctions.h"
#include "numlib/pairbootstrap.h"
#include "numlib/svdfit.h"

namespace lumo {

namespace {

double sqr(double v) { return v * v; }

// Straight-line least squares of Y on X, unweighted; false when x has no spread.
bool line(const TarrayD& X, const TarrayD& Y, int n, bool origin, double& intercept, double& slope) {
  const TarrayD nosig;
  double siga = 0, sigb = 0, chi2 = 0, q = 0;
  bool err = false;
  intercept = 0;
  linefit(X, Y, n, nosig, 0, intercept, slope, siga, sigb, chi2, q, origin, err);
  return !err;
}

// Line fit of f(y) on g(x) over the pairs.
template <class Fx, class Fy>
bool transformedline(const TarrayD& x, const TarrayD& y, int n, Fx fx, Fy fy, double& intercept,
                     double& slope) {
  TarrayD X(n + 1), Y(n + 1);
  for (int i = 1; i <= n; ++i) {
    X[i] = fx(x[i]);
    Y[i] = fy(y[i]);
  }
  // The intercept is fitted in every case, since the callers recover a parameter from it, as a =
  // exp(intercept) for the power curve.
  return line(X, Y, n, false, intercept, slope);
}

// Tests just the parameters that curveuses names, so a leftover value in an unused c or d cannot
// reject a good fit.
bool usedfinite(int eq, bool zeroconst, const Tcurveparams& p) {
  const double v[] = {p.a, p.b, p.c, p.d};
  for (int k = 1; k <= 4; ++k)
    if (curveuses(eq, zeroconst, k) && !std::isfinite(v[k - 1])) return false;
  return true;
}

// Start values of the eight curves that the fitter refines. A resample differs in two rules: the
// logistic transform's offset and the Gaussian spread (about the whole data's centre, divisor n+).
// Hill's exponent starts with the slope's sign in both: started with the other sign, the fitter
// lands on the mirror parameters (a and d exchanged, c negated) of the same curve, and intervals
// taken about the whole data's a, c and d would be meaningless. False when a line fit fails or a
// resampled Gaussian has no weight.
bool startvalues(int eq, bool zeroconst, const TarrayD& x, const TarrayD& y, int n, const Twholedata& whole,
                 bool resample, Tcurveparams& p) {
  double in = 0, slope = 0;
  // Lies 0.1 % above a positive maximum, so that the logarithms below stay finite at the highest
  // point: there 1 - y/top is 1 - 1/1.001, about 0.001, instead of 0.
  const double top = 1.001 * whole.maxy;
  const double maxx = whole.maxx;
  switch (eq) {
  case powercurve:
    // Uses ln y = ln a + b ln x, which has no room for a constant, so c starts at 0. The 1e-9
    // keeps the logarithm finite at zero, where it gives about -20.7.
    if (!transformedline(
            x, y, n, [](double v) { return std::log(v + 1e-9); }, [](double v) { return std::log(v + 1e-9); },
            in, slope))
      return false;
    p.a = std::exp(in);
    p.b = slope;
    p.c = 0;
    return true;
  case exponentialcurve:
    if (!transformedline(
            x, y, n, [](double v) { return v; }, [](double v) { return std::log(v + 1e-9); }, in, slope))
      return false;
    p.a = std::exp(in);
    p.b = slope;
    p.c = 0;
    return true;
  case bertalanffycurve:
    // Uses ln(1 - y/a) = ln b - c x with a fixed at top. Because x is divided by maxx, the slope
    // is -c maxx and must be scaled back: slope -2 with maxx 50 gives c = 0.04.
    if (!transformedline(
            x, y, n, [maxx](double v) { return v / maxx; }, [top](double v) { return std::log(1 - v / top); },
            in, slope))
      return false;
    p.a = top;
    p.b = std::exp(in);
    p.c = -slope / maxx;
    return true;
  case michaeliscurve: {
    // With u = y/x the curve becomes the line y = a - b u. The points (2, 5) and (8, 8) give u =
    // 2.5 and 1, means 1.75 and 6.5, suu 1.125, syy 4.5 and suy -2.25, hence b = 22.5/11.25 = 2
    // and a = 6.5 + 1.75 * 2 = 10. If all pairs are equal this is 0/0, which usedfinite then
    // stops.
    TarrayD u(n + 1);
    double ubar = 0, ybar = 0;
    for (int i = 1; i <= n; ++i) {
      u[i] = y[i] / x[i];
      ubar += u[i];
      ybar += y[i];
    }
    ubar /= n;
    ybar /= n;
    double suu = 0, syy = 0, suy = 0;
    for (int i = 1; i <= n; ++i) {
      suu += sqr(u[i] - ubar);
      syy += sqr(y[i] - ybar);
      suy += (u[i] - ubar) * (y[i] - ybar);
    }
    p.b = (ubar * syy - ybar * suy) / (ybar * suu - ubar * suy);
    p.a = ybar + ubar * p.b;
    return true;
  }
  case logisticcurve: {
    const double offset = resample ? 1e-9 : 1e-6;
    // Uses ln(a/y - 1) = ln b - c x with a fixed at top; the offset avoids a division by zero at y
    // = 0.
    if (!transformedline(
            x, y, n, [maxx](double v) { return v / maxx; },
            [top, offset](double v) { return std::log(top / (v + offset) - 1); }, in, slope))
      return false;
    p.a = top;
    p.b = std::exp(in);
    p.c = -slope / maxx;
    return true;
  }
  case gompertzcurve:
    // Uses ln(-ln(y/a)) = ln(-b) + c x, so b comes out negative and c takes the slope's own sign,
    // unlike in the two curves above that contain exp(-c x).
    if (!transformedline(
            x, y, n, [maxx](double v) { return v / maxx; },
            [top](double v) { return std::log(-std::log(v / top + 1e-9)); }, in, slope))
      return false;
    p.a = top;
    p.b = -std::exp(in);
    p.c = slope / maxx;
    return true;
  case gaussiancurve: {
    double sxy = 0, sy = 0;
    for (int i = 1; i <= n; ++i) {
      sxy += x[i] * y[i];
      sy += y[i];
    }
    if (resample && sy == 0) return false;
    p.a = whole.maxy;
    // The centre is the mean of x weighted by y: x = 1, 2, 3 with y = 1, 2, 1 gives 8/4 = 2. The
    // spread below weights every point with positive y equally, here sqrt(2/2) = 1.
    p.b = sxy / sy;
    const double centre = resample ? whole.b : p.b;
    double ss = 0;
    int positive = 0;
    for (int i = 1; i <= n; ++i)
      if (y[i] > 0) {
        ss += sqr(x[i] - centre);
        ++positive;
      }
    if (resample && positive == 0) return false;
    // On the whole data a single positive y makes the divisor 0; the result is then not finite and
    // usedfinite rejects it.
    p.c = std::sqrt(ss / (resample ? positive : positive - 1));
    return true;
  }
  case hillcurve: {
    const double miny = whole.miny, range = whole.maxy - whole.miny;
    p.d = zeroconst ? 0 : miny;
    // Uses ln((y - d)/(a - y)) = c ln x - c ln b, hence b = exp(-in/slope). The factors 0.999 and
    // 1.001 keep both parts positive at the extremes: with y from 2 to 12 the numerator at 2 and
    // the denominator at 12 are both 0.0002, giving about -8.5 and 8.5. This needs miny > 0, which
    // datacheck ensures.
    if (!transformedline(
            x, y, n, [](double v) { return std::log(v); },
            [miny, range](double v) {
              return std::log(((v - 0.999 * miny) / range) / (1 - (v - 1.001 * miny) / range));
            },
            in, slope))
      return false;
    p.b = std::exp(-in / slope);
    p.c = slope;
    p.a = range + p.d;
    return true;
  }
  default:
    return false;
  }
}

// Refines the start values in p with the fitter, whose outcome is taken whatever it is.
void refine(int eq, bool zeroconst, const TarrayD& x, const TarrayD& y, int n, Tcurveparams& p) {
  // k is the number of free parameters and has to agree with curveuses and curveparamcount.
  // Parameters beyond k keep their start values.
  int k = 3;
  if (eq == michaeliscurve || ((eq == powercurve || eq == exponentialcurve) && zeroconst)) k = 2;
  if (eq == hillcurve && !zeroconst) k = 4;
  const bool fitterzero = (eq == powercurve || eq == exponentialcurve || eq == hillcurve) && zeroconst;
  // This vector counts from 0, unlike the data, so a is par[0].
  TarrayD par{p.a, p.b, p.c, p.d};
  levmarstatus status;
  levmarfit(k, par, x, y, n, eq, fitterzero, levmarcontrol{}, status);
  p.a = par[0];
  p.b = par[1];
  if (k >= 3) p.c = par[2];
  if (k == 4) p.d = par[3];
  if ((eq == powercurve || eq == exponentialcurve) && zeroconst) p.c = 0;
}

// The quadratic by decomposition: coefficients of 1 (or 0 with zeroconst), x and x^2.
bool quadratic(bool zeroconst, const TarrayD& x, const TarrayD& y, int n, Tcurveparams& p,
               std::int32_t& err) {
  TarrayEE u(n + 1, 4), v(4, 4);
  TarrayE w(4), coef(4);
  std::int32_t failed = 0;
  svdfit(x, y, n, coef, 3, u, v, w, failed, [zeroconst](double t, TarrayE& q) {
    // A zero column adds nothing to the fitted values, so both forms can share the same three-term
    // layout.
    q[1] = zeroconst ? 0 : 1;
    q[2] = t;
    q[3] = t * t;
  });
  if (failed) {
    // Written on failure alone, so the caller must clear err beforehand.
    err = 1;
    return false;
  }
  // The terms were given in rising powers while a belongs to x^2, so the order is reversed: y =
  // 2x^2 + 3x + 5 gives coef 5, 3, 2 and a, b, c = 2, 3, 5.
  p.a = coef[3];
  p.b = coef[2];
  p.c = coef[1];
  return true;
}

// The data rules of the curves whose start values take logarithms or divide by x; an empty text
// when the pairs pass.
std::string datacheck(int eq, const TarrayD& x, const TarrayD& y, int n) {
  for (int i = 1; i <= n; ++i) {
    switch (eq) {
    case powercurve:
      if (x[i] < 0 || y[i] < 0) return "Negative values not accepted for this equation";
      break;
    case exponentialcurve:
    case logisticcurve:
    case gompertzcurve:
      if (y[i] < 0) return "Negative y values not accepted for this equation";
      break;
    case michaeliscurve:
      if (x[i] == 0) return "Cannot fit x=0 values";
      break;
    case hillcurve:
      if (x[i] <= 0 || y[i] <= 0) return "Negative or zero values not accepted for this equation";
      break;
    default:
      // Curves without a rule leave at the first pair.
      return {};
    }
  }
  return {};
}

}  // namespace

double curvevalue(int eq, const Tcurveparams& p, double x, bool zeroconst) {
  const double a = p.a, b = p.b, c = p.c, d = p.d;
  switch (eq) {
  case linearcurve:
    return zeroconst ? a * x : a * x + b;
  case quadraticcurve:
    return zeroconst ? a * x * x + b * x : a * x * x + b * x + c;
  case powercurve:
    return zeroconst ? a * std::pow(x, b) : a * std::pow(x, b) + c;
  case exponentialcurve:
    return zeroconst ? a * std::exp(b * x) : a * std::exp(b * x) + c;
  case bertalanffycurve:
    return a * (1 - b * std::exp(-c * x));
  case michaeliscurve:
    // At the pole x = -b the missing-value marker replaces a division by zero.
    return b + x == 0 ? missingvalue : a * x / (b + x);
  case logisticcurve:
    return a / (1 + b * std::exp(-c * x));
  case gompertzcurve:
    return a * std::exp(b * std::exp(c * x));
  case gaussiancurve:
    return a * std::exp(-sqr(x - b) / (2 * c * c));
  case hillcurve: {
    // At x = b, h is 2 and the value lies halfway between d and a. At x = 0 with positive b and c,
    // h is infinite and the value becomes d, or 0 with zeroconst.
    const double h = 1 + std::pow(b / x, c);
    return zeroconst ? a / h : d + (a - d) / h;
  }
  default:
    return 0;
  }
}

// Must equal the number of parameters for which curveuses returns true; a new equation has to be
// entered in both and in refine.
int curveparamcount(int eq, bool zeroconst) {
  switch (eq) {
  case linearcurve:
    return zeroconst ? 1 : 2;
  case quadraticcurve:
  case powercurve:
  case exponentialcurve:
    return zeroconst ? 2 : 3;
  case michaeliscurve:
    return 2;
  case hillcurve:
    return zeroconst ? 3 : 4;
  default:
    return 3;
  }
}

bool curveuses(int eq, bool zeroconst, int parameter) {
  switch (parameter) {
  case 1:
    return true;
  case 2:
    return !(eq == linearcurve && zeroconst);
  case 3:
    if (eq == linearcurve || eq == michaeliscurve) return false;
    if (eq == quadraticcurve || eq == powercurve || eq == exponentialcurve) return !zeroconst;
    return true;
  case 4:
    return eq == hillcurve && !zeroconst;
  default:
    return false;
  }
}

double curverss(int eq, const Tcurveparams& p, const TarrayD& x, const TarrayD& y, int n, bool zeroconst) {
  double rss = 0;
  for (int i = 1; i <= n; ++i)
    rss += sqr(y[i] - curvevalue(eq, p, x[i], zeroconst));
  return rss;
}

// Both ends are included: 0 to 10 in 5 points gives 0, 2.5, 5, 7.5, 10. At least two points are
// needed, because points - 1 is the divisor.
TarrayD curvegrid(double minx, double maxx, int points) {
  TarrayD g(points + 1);
  for (int l = 1; l <= points; ++l)
    g[l] = minx + (l - 1) * (maxx - minx) / (points - 1);
  return g;
}

Tcurvefitresult fitcurve(int eq, bool zeroconst, const TarrayD& x, const TarrayD& y, int n,
                         const Twholedata& whole, Tcurveparams& p, std::int32_t& err) {
  // Work goes on in a copy, so p is unchanged on every failure, and fields the curve does not set
  // keep the caller's values on success.
  Tcurveparams q = p;
  if (eq == linearcurve) {
    double in = 0, slope = 0;
    if (!line(x, y, n, zeroconst, in, slope)) return {};
    q.a = slope;
    q.b = zeroconst ? 0 : in;
  } else if (eq == quadraticcurve) {
    if (!quadratic(zeroconst, x, y, n, q, err)) return {};
  } else {
    // Has to precede startvalues, whose logarithms and divisions rely on these rules.
    if (std::string m = datacheck(eq, x, y, n); !m.empty()) return {false, m};
    if (!startvalues(eq, zeroconst, x, y, n, whole, false, q)) return {};
    if (!usedfinite(eq, zeroconst, q)) return {false, cannotfitmessage};
    refine(eq, zeroconst, x, y, n, q);
  }
  // Finite parameters can still overflow at a data point, as exp(b x) does for b x = 800; the
  // infinite sum of squares reveals it.
  if (!usedfinite(eq, zeroconst, q) || !std::isfinite(curverss(eq, q, x, y, n, zeroconst)))
    return {false, cannotfitmessage};
  p = q;
  return {true, {}};
}

// Does not run datacheck, so the pairs must come from data that already passed it. p is written on
// success alone.
bool fitresample(int eq, bool zeroconst, const TarrayD& x, const TarrayD& y, int n, const Twholedata& whole,
                 Tcurveparams& p) {
  Tcurveparams q;
  if (eq == linearcurve) {
    double in = 0, slope = 0;
    if (!line(x, y, n, zeroconst, in, slope)) return false;
    q.a = slope;
    q.b = zeroconst ? 0 : in;
  } else if (eq == quadraticcurve) {
    std::int32_t err = 0;
    if (!quadratic(zeroconst, x, y, n, q, err)) return false;
  } else {
    if (!startvalues(eq, zeroconst, x, y, n, whole, true, q)) return false;
    if (!usedfinite(eq, zeroconst, q)) return false;
    refine(eq, zeroconst, x, y, n, q);
  }
  // q starts fresh here instead of from the caller's values, so a d that the curve does not use is
  // set to 0 and is the same in each replicate.
  if (!(eq == hillcurve && !zeroconst)) q.d = 0;
  if (!usedfinite(eq, zeroconst, q)) return false;
  p = q;
  return true;
}

bool curvebootstrap(int eq, bool zeroconst, const TarrayD& x, const TarrayD& y, int n,
                    const Twholedata& whole, double minx, double maxx, int points, int replicates,
                    int maxattempts, const Tstepfunction& step, Tcurvebootstrap& out) {
  // Turns a replicate's vector, counted from 1, back into fields; the order must match the
  // assignments to q[1..4] below.
  auto params = [](const TarrayD& q) { return Tcurveparams{q[1], q[2], q[3], q[4]}; };
  Tpairbootstrap b;
  const bool ok = pairbootstrap(
      x, y, n, 4, curvegrid(minx, maxx, points), replicates, maxattempts,
      [&](const TarrayD& xs, const TarrayD& ys, int m, TarrayD& q) {
        Tcurveparams p;
        // Here whole must describe the complete data, including its fitted b, since the start
        // values of each resample take their limits and the Gaussian centre from it.
        if (!fitresample(eq, zeroconst, xs, ys, m, whole, p)) return false;
        q[1] = p.a;
        q[2] = p.b;
        q[3] = p.c;
        q[4] = p.d;
        return true;
      },
      [&](const TarrayD& q, double at) { return curvevalue(eq, params(q), at, zeroconst); }, step, b);
  // out is filled after this test, so a failed run leaves it as it was.
  if (!ok) return false;
  out.lo = params(b.lo);
  out.hi = params(b.hi);
  out.conflo = std::move(b.conflo);
  out.confhi = std::move(b.confhi);
  return true;
}

}  // namespace lumo
