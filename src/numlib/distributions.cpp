/*
 * Evaluates normal, t, beta, gamma, chi-square, Kolmogorov and studentized range probabilities,
 * some quantiles, and logarithms of Bessel functions, by fitted formulas, continued fractions,
 * bisection and quadrature. The functions keep no state between calls, but several build on one
 * another: erfc serves GETZ and the range integrals, GETZ serves GETCHI2, and invnormal starts
 * tquantile. Routines for the same quantity use different approximations, so exchanging them
 * changes the low digits. Failure is signalled differently from routine to routine: a NaN, an
 * output argument left unchanged, a flag, or a message followed by the last iterate.
 */
#include "numlib/distributions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/numlibmessage.h"
#include "numlib/mathfunctions.h"

namespace lumo {

// Median of the i-th smallest of n uniform values, i from 1 to n. The two ends are exact and
// mirror each other; the rest use Filliben's approximation. For n = 10, i = 1 gives 0.067 and i =
// 5 gives 0.452.
double orderstatmedian(std::int32_t i, std::int32_t n) {
  if (i == 1) return 1 - std::pow(0.5, 1.0 / n);
  if (i == n) return std::pow(0.5, 1.0 / n);
  return (i - 0.3175) / (n + 0.365);
}

// Computes the upper tail at |x| from the polynomial of A&S 26.2.17 and reflects it for negative
// x. The error bound, about 1e-7, is absolute and not relative to a small tail.
double normalcdf(double x) {
  const double z = std::fabs(x);
  const double t = 1 / (1 + 0.2316419 * z);
  const double poly =
      t * (0.319381530 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
  const double upper = std::exp(-z * z / 2) / std::sqrt(6.283185308) * poly;
  const double value = 1 - upper;
  return x < 0 ? 1 - value : value;
}

namespace {

// The rational approximation of A&S 26.2.23 for the quantile of u.
double rationalscore(double u) {
  // The fit covers the lower half, so u above 0.5 is folded to 1 - u and the sign restored at the
  // return. u must lie strictly between 0 and 1 for the logarithm to be finite.
  const double q = u <= 0.5 ? u : 1 - u;
  const double t = std::sqrt(std::log(1 / (q * q)));
  const double a = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                           (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  return u <= 0.5 ? -a : a;
}

}  // namespace

double normalscore(double p) {
  // One correction step: the probability error of the first guess is mapped back through it.
  return rationalscore(2 * p - normalcdf(rationalscore(p)));
}

// A fit in 1 / (1 + |x| / 2) with relative error near 1e-7, reflected by erfc(-x) = 2 - erfc(x).
// Unqualified calls inside this namespace reach this function and not the library's.
double erfc(double x) {
  const double z = std::fabs(x);
  const double t = 1 / (1 + z / 2);
  const double value =
      t * std::exp(-z * z - 1.26551223 +
                   t * (1.00002368 +
                        t * (0.37409196 +
                             t * (0.09678418 +
                                  t * (-0.18628806 +
                                       t * (0.27886807 +
                                            t * (-1.13520398 +
                                                 t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
  return x < 0 ? 2 - value : value;
}

// AS 111 (Beasley and Springer 1977).
double normalquantile(double p) {
  const double q = p - 0.5;
  // The central formula covers p from 0.08 to 0.92. Beyond that the smaller tail is used, so p =
  // 0.95 works with r = 0.05 and the sign is set last.
  if (std::fabs(q) <= 0.42) {
    const double r = q * q;
    return q * (((-25.44106049637 * r + 41.39119773534) * r - 18.61500062529) * r + 2.50662823884) /
           ((((3.13082909833 * r - 21.06224101826) * r + 23.08336743743) * r - 8.47351093090) * r + 1);
  }
  double r = q > 0 ? 1 - p : p;
  if (r <= 0) return 0;
  r = std::sqrt(-std::log(r));
  const double value = (((2.32121276858 * r + 4.85014127135) * r - 2.29796479134) * r - 2.78718931138) /
                       ((1.63706781897 * r + 3.54388924762) * r + 1);
  return q < 0 ? -value : value;
}

// AS 66 (Hill 1973).
double normaltail(double x, bool upper) {
  bool up = upper;
  double z = x;
  // Negative x becomes |x| with the other tail requested, so both formulas below need to yield
  // only the upper tail at z >= 0.
  if (z < 0) {
    up = !up;
    z = -z;
  }
  double value = 0;
  // Past 7 a lower tail is returned as 1, while an upper tail is still computed up to 18.66 and is
  // 0 after that. The lower tail at -10 has been folded into an upper one and so keeps its tiny
  // value.
  if (z <= 7.0 || (up && z <= 18.66)) {
    const double y = 0.5 * z * z;
    if (z > 1.28) {
      value =
          0.398942280385 * std::exp(-y) /
          (z - 3.8052e-8 +
           1.00000615302 /
               (z + 3.98064794e-4 +
                1.98615381364 / (z - 0.151679116635 +
                                 5.29330324926 / (z + 4.8385912808 -
                                                  15.1508972451 / (z + 0.742380924027 +
                                                                   30.789933034 / (z + 3.99019417011))))));
    } else {
      value = 0.5 - z * (0.398942280444 -
                         0.39990348504 * y /
                             (y + 5.75885480458 -
                              29.8213557807 / (y + 2.62433121679 + 48.6959930692 / (y + 5.92885724438))));
    }
  }
  return up ? value : 1 - value;
}

// AS 70 (Odeh and Evans 1974).
void invnormal(double p, double& z) {
  // z keeps its old value for p below 0 or from 1 up, so the caller must have set it. p = 0 gives
  // a large negative finite number.
  if (p < 0 || p >= 1) return;
  if (p == 0) {
    z = -2147483647.0;
    return;
  }
  if (p == 0.5) {
    z = 0;
    return;
  }
  const double q = p < 0.5 ? p : 1 - p;
  const double t = std::sqrt(-2 * std::log(q));
  const double value =
      t + ((((-4.53642210148e-5 * t - 0.0204231210245) * t - 0.342242088547) * t - 1) * t - 0.322232431088) /
              ((((0.0038560700634 * t + 0.10353775285) * t + 0.531103462366) * t + 0.588581570495) * t +
               0.099348462606);
  z = p < 0.5 ? -value : value;
}

// Leaves t unchanged unless 0 < p < 1. One and two degrees of freedom have closed forms, giving 1
// and 0.816 at p = 0.75; higher df correct the normal quantile.
void tquantile(double p, std::int32_t df, double& t) {
  if (p <= 0 || p >= 1) return;
  if (df == 1) {
    const double pi = 3.14159265358979323846;
    t = -std::cos(pi * p) / std::sin(pi * p);
    return;
  }
  if (df < 3) {
    t = 0.707106781 * (2 * p - 1) / std::sqrt(p * (1 - p));
    return;
  }
  // Cornish-Fisher expansion (A&S 26.7.5) to the fourth order.
  double z = 0;
  invnormal(p, z);
  const double z2 = z * z, z3 = z2 * z, z5 = z3 * z2, z7 = z5 * z2, z9 = z7 * z2;
  const double g1 = 0.25 * (z3 + z);
  const double g2 = 0.01041666666667 * (5 * z5 + 16 * z3 + 3 * z);
  const double g3 = 0.00260416666667 * (3 * z7 + 19 * z5 + 17 * z3 - 15 * z);
  const double g4 = 1.085069444e-5 * (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z);
  const double v = df;
  const double tt = z + g1 / v + g2 / (v * v) + g3 / (v * v * v) + g4 / (v * v * v * v);
  // The series runs in powers of 1 / df and is used alone above 6. For 3 to 6 it only supplies the
  // starting point of the Newton steps.
  if (df > 6) {
    t = tt;
    return;
  }
  // Small df: four Newton steps on the closed form of the distribution in theta = arctan(t / sqrt(df)).
  const double pi = 3.14159265358979;
  const double rootdf = std::sqrt(v);
  double theta = std::atan(tt / rootdf);
  for (int step = 0; step < 4; ++step) {
    const double s = std::sin(theta), c = std::cos(theta);
    // f is the distribution function less its target p, scaled by pi for odd df and by 2 for even
    // df, and deriv is its slope in theta. The default case is df = 6.
    double f = 0, deriv = 1;
    switch (df) {
    case 3:
      f = theta + s * c - pi * (p - 0.5);
      deriv = 2 * c * c;
      break;
    case 4:
      f = s * (1 + c * c / 2) - 2 * (p - 0.5);
      deriv = 1.5 * c * c * c;
      break;
    case 5:
      f = theta + s * (c + (2.0 / 3.0) * c * c * c) - pi * (p - 0.5);
      deriv = (8.0 / 3.0) * c * c * c * c;
      break;
    default:
      f = s * (1 + c * c / 2 + 0.375 * c * c * c * c) - 2 * (p - 0.5);
      deriv = 1.875 * c * c * c * c * c;
      break;
    }
    theta -= f / deriv;
  }
  t = rootdf * std::tan(theta);
}

// Continued fraction for the incomplete beta integral, taking two terms per pass until the
// relative change falls below 3e-7. After 100 passes it shows an error and still returns the last
// value, so the message is the only sign of failure.
double betacf(double a, double b, double x) {
  double am = 1, bm = 1, az = 1;
  double bz = 1 - (a + b) * x / (a + 1);
  for (int m = 1; m <= 100; ++m) {
    const double em = m, tem = 2 * em;
    double d = em * (b - em) * x / ((a - 1 + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (a + b + em) * x / ((a + tem) * (a + 1 + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    // Dividing by bpp keeps the recurrence from overflowing and makes its denominator 1, so az is
    // itself the current value of the fraction.
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    if (std::fabs(az - aold) < 3e-7 * std::fabs(az)) return az;
  }
  numlibmessage("Error in betacf", messagekind::error);
  return az;
}

double incompletebeta(double a, double b, double x) {
  // A NaN argument comes of a computation that already failed (an F ratio of overflowed sums): the
  // result is NaN, which the command's own check reports with its cause, and the continued
  // fraction, which never converges on it, is not run to say "Error in betacf" first.
  if (std::isnan(a) || std::isnan(b) || std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
  // At the ends the factor vanishes; it is not formed there, so no ln 0 is taken.
  double f = 0;
  if (x > 0 && x < 1)
    f = std::exp(loggamma(a + b) - loggamma(a) - loggamma(b) + a * std::log(x) + b * std::log(1 - x));
  // The fraction converges fast below this bound; larger x goes through I_x(a, b) = 1 - I_(1-x)(b,
  // a). With a = 2 and b = 3 the bound is 3/7, so x = 0.6 calls betacf(3, 2, 0.4). At x = 0 and x
  // = 1 the zero factor gives exactly 0 and 1.
  if (x < (a + 1) / (a + b + 2)) return f * betacf(a, b, x) / a;
  return 1 - f * betacf(b, a, 1 - x) / b;
}

// From |x| = 3.75 up, |x| is added outside the logarithm and e^|x| is never formed. x = 1000 gives
// about 995.6, although I0(1000) itself overflows a double.
double lnbesseli0(double x) {
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    const double y = (x / 3.75) * (x / 3.75);
    return std::log(
        1 + y * (3.5156229 +
                 y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813))))));
  }
  const double y = 3.75 / ax;
  const double poly =
      0.39894228 +
      y * (0.01328592 +
           y * (0.00225319 +
                y * (-0.00157565 +
                     y * (0.00916281 +
                          y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377)))))));
  return ax - std::log(ax) / 2 + std::log(poly);
}

// Splits the range as lnbesseli0 does. I1 is odd and 0 at 0, so its logarithm needs x > 0.
double lnbesseli1(double x) {
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    const double y = (x / 3.75) * (x / 3.75);
    return std::log(
        x * (0.5 + y * (0.87890594 +
                        y * (0.51498869 +
                             y * (0.15084934 + y * (0.02658733 + y * (0.00301532 + y * 0.00032411)))))));
  }
  const double y = 3.75 / ax;
  const double poly =
      0.39894228 +
      y * (-0.03988024 +
           y * (-0.00362018 +
                y * (0.00163801 +
                     y * (-0.01031555 +
                          y * (0.02282967 + y * (-0.02895312 + y * (0.01787654 - y * 0.00420059)))))));
  return ax - std::log(ax) / 2 + std::log(poly);
}

// Regularised lower incomplete gamma function. The series gives it directly below a + 1; from
// there on the continued fraction gives the upper part, hence the complement. gln is an output not
// needed here.
double incompletegamma(double a, double x) {
  double value = 0, gln = 0;
  if (x < a + 1) {
    GSER(a, x, value, gln);
    return value;
  }
  gammacontfraction(a, x, value, gln);
  return 1 - value;
}

// Normal quantile by bisection on the two-sided area: for p < 0.5 the tail area is matched to 2p
// and the root negated, otherwise the central area is matched to 2p - 1. The tolerance limits
// extreme results: p = 0 ends at the first midpoint with -4.95.
double GETZ(double p) {
  double lower = -0.1, upper = 10, c = 0;
  for (int iter = 1; iter <= 100; ++iter) {
    c = (lower + upper) / 2;
    const double e = erfc(c / 1.414213562);
    if (p < 0.5) {
      const double target = 2 * p;
      if (std::fabs(e - target) <= 1e-5) return -c;
      if (e > target)
        lower = c;
      else
        upper = c;
    } else {
      const double target = 2 * (p - 0.5);
      const double v = 1 - e;
      if (std::fabs(v - target) <= 1e-5) return c;
      if (target < v)
        upper = c;
      else
        lower = c;
    }
  }
  numlibmessage("Error in GETZ: Iter > ItMax", messagekind::error);
  return c;
}

// Finds the chi-square value whose upper tail is p. err is touched only when the bisection runs
// out of steps.
double GETCHI2(double df, double p, std::int32_t& err) {
  if (df > 30) {
    // Wilson-Hilferty.
    const double h = 0.2222222222222222 / df;
    const double w = 1 - h - GETZ(p) * std::sqrt(h);
    return df * w * w * w;
  }
  // Scaled to the smaller tail, 5e-5 for p = 0.05, so that small probabilities keep their relative
  // precision. The tail falls as x grows, so a tail above p raises the lower end.
  const double tolerance = 0.001 * std::min(p, 1 - p);
  double lower = 0, upper = 1000, x = 0;
  for (int iter = 1; iter <= 100; ++iter) {
    x = (lower + upper) / 2;
    const double tail = 1 - incompletegamma(df / 2, x / 2);
    if (std::fabs(tail - p) <= tolerance) return x;
    if (tail > p)
      lower = x;
    else
      upper = x;
  }
  numlibmessage("Error in GETCHI2: Iter > ItMax", messagekind::error);
  err = 1;
  return x;
}

// ln gamma by a Lanczos sum; 0.9189385332046727 is ln sqrt(2 pi). x <= 0 returns a huge negative
// number instead of a NaN.
double loggammalanczos(double x) {
  if (x <= 0) return -1e29;
  const double sum = 0.9999999999995183 + 676.5203681218835 / x - 1259.139216722289 / (x + 1) +
                     771.3234287757674 / (x + 2) - 176.6150291498386 / (x + 3) + 12.50734324009056 / (x + 4) -
                     0.1385710331296526 / (x + 5) + 9.934937113930748e-6 / (x + 6) +
                     1.659470187408462e-7 / (x + 7);
  return std::log(sum) + 0.9189385332046727 - (x + 6.5) + (x - 0.5) * std::log(x + 6.5);
}

// Sums 2 exp(-2 j^2 t^2) with alternating signs. Up to t = 0.22 the result is 1 to within 1e-9, so
// the slowly converging range is skipped. For t = 1 the terms 0.27067 and -0.00067 give 0.2700,
// and the third is small enough to stop.
double kolmogorovtail(double t) {
  if (t <= 0.22) return 1;
  const double a2 = -2 * t * t;
  double fac = 2, sum = 0, previous = 0;
  for (int j = 1; j <= 100; ++j) {
    const double term = fac * std::exp(a2 * j * j);
    sum += term;
    if (std::fabs(term) <= 0.001 * previous || std::fabs(term) <= 1e-8 * sum) return sum;
    fac = -fac;
    previous = std::fabs(term);
  }
  return sum;
}

// AS 190 (Lund and Lund 1983): a grid quadrature about the midpoint, rows k and nodes j worked
// outwards symmetrically, with the published step and truncation controls.
double studentrangeprob(double q, double v, double r, std::int32_t& ifault) {
  const double pcutj = 0.00003, pcutk = 0.0001, step = 0.45, vmax = 120;
  const double cv1 = 0.193064705, cv2 = 0.293525326, cvmax = 0.39894228;
  const double cv[4] = {0.318309886, -0.00268132716, 0.00347222222, 0.0833333333};
  const int jmin = 3, jmax = 15, kmin = 7, kmax = 15;

  double result = 0;
  ifault = 0;
  // Only v and r can be faulty; q <= 0 is a valid input with probability 0.
  if (v < 1 || r < 2) ifault = 1;
  if (q <= 0 || ifault == 1) return result;

  const double g = step * std::pow(r, -0.2);
  const double gmid = 0.5 * std::log(r);
  const double r1 = r - 1;
  double c = std::log(r * g * cvmax);
  double h = 0;
  // Above vmax the deviation is treated as known, and each row needs only its central term.
  // Otherwise c, the logarithm of the constant factor, also takes in the step h of the second
  // integration.
  if (v <= vmax) {
    h = step / std::sqrt(v);
    const double v2 = v * 0.5;
    if (v == 1)
      c = cv1;
    else if (v == 2)
      c = cv2;
    else
      c = std::sqrt(v2) * cv[0] / (1 + ((cv[1] / v2 + cv[2]) / v2 + cv[3]) / v2);
    c = std::log(c * r * g * h);
  }

  // Nodes already computed for the current q, shared by all rows; a negative qw marks one still to do.
  double qw[2 * jmax + 1], vw[2 * jmax + 1];
  for (int i = 0; i <= 2 * jmax; ++i)
    qw[i] = vw[i] = -1;
  double gstep = g, pk1 = 1, pk2 = 1;
  for (int k = 1; k <= kmax; ++k) {
    // Row 1 visits gmid once. Row k visits gmid + (k - 1) g and then gmid - (k - 1) g, since the
    // flip to a negative gstep ends the inner loop.
    gstep -= g;
    do {
      gstep = -gstep;
      const double gk = gmid + gstep;
      double pk = 0;
      // The sides alternate, so pk2 is the previous row's term on this same side; once it is
      // negligible the side is skipped.
      if (!(pk2 <= pcutk && k > kmin)) {
        const double w0 = c - gk * gk * 0.5;
        const double pz = normaltail(gk, true);
        // x is the probability of a normal value between gk - q and gk. Raised to r - 1, it covers
        // the other means when gk is the largest.
        double x = normaltail(gk - q, true) - pz;
        if (x > 0) pk = std::exp(w0 + r1 * std::log(x));
        if (v <= vmax) {
          // Two passes over j: upwards with h > 0 into qw[1..jmax], downwards with h < 0 into the rest.
          for (int jump = 0; jump <= jmax; jump += jmax) {
            for (int j = 1; j <= jmax; ++j) {
              const int jj = j + jump;
              if (qw[jj] <= 0) {
                const double hj = h * j;
                if (j < jmax) qw[jj + 1] = -1;
                const double ehj = std::exp(hj);
                qw[jj] = q * ehj;
                vw[jj] = v * (hj + 0.5 - ehj * ehj * 0.5);
              }
              double pj = 0;
              x = normaltail(gk - qw[jj], true) - pz;
              if (x > 0) pj = std::exp(w0 + r1 * std::log(x) + vw[jj]);
              pk += pj;
              if (pj <= pcutj && (jj > jmin || k > kmin)) break;
            }
            // Two flips per row bring h back to positive for the next one. The break above leaves
            // only the loop over j, so it cannot upset the sign.
            h = -h;
          }
        }
      }
      result += pk;
      if (k > kmin && pk <= pcutk && pk1 <= pcutk) return result;
      pk2 = pk1;
      pk1 = pk;
    } while (gstep > 0);
  }
  return result;
}

namespace {

// The standard normal distribution function of the range integrals, through erfc above.
double rangephi(double z) { return 1 - erfc(z / std::sqrt(2.0)) / 2; }

// Positive Gauss-Legendre nodes and weights; the negative half mirrors them.
const double legendre12x[6] = {0.981560634246719250690549090149, 0.904117256370474856678465866119,
                               0.769902674194304687036893833213, 0.587317954286617447296702418941,
                               0.367831498998180193752691536644, 0.125233408511468915472441369464};
const double legendre12w[6] = {0.047175336386511827194615961485, 0.106939325995318430960254718194,
                               0.160078328543346226334652529543, 0.203167426723065921749064455810,
                               0.233492536538354808760849898925, 0.249147045813402785000562436043};
const double legendre16x[8] = {0.989400934991649932596154173450, 0.944575023073232576077988415535,
                               0.865631202387831743880467897712, 0.755404408355003033895101194847,
                               0.617876244402643748446671764049, 0.458016777657227386342419442984,
                               0.281603550779258913230460501460, 0.950125098376374401853193354250e-1};
const double legendre16w[8] = {0.271524594117540948517805724560e-1, 0.622535239386478928628438369944e-1,
                               0.951585116824927848099251076022e-1, 0.124628971255533872052476282192,
                               0.149595988816576732081501730547,    0.169156519395002538189312079030,
                               0.182603415044923588866763667969,    0.189450610455068496285396723208};

}  // namespace

// Probability that rr independent groups of cc standard normal values all have a range below w.
// prw is the case of a whole group within w / 2 of 0; the integral from w / 2 to 8 adds the rest.
// cc must exceed 1, as cc - 1 is a divisor.
double rangecdf(double w, double rr, double cc) {
  const double half = w * 0.5;
  if (half >= 8) return 1;

  double prw = 2 * rangephi(half) - 1;
  prw = prw >= std::exp(-50 / cc) ? std::pow(prw, cc) : 0;

  const int parts = w > 3 ? 2 : 3;
  const double width = (8 - half) / parts;
  const double cc1 = cc - 1;
  const double cutoff = std::exp(-30 / cc1);
  double lower = half, sum = 0;
  for (int part = 0; part < parts; ++part) {
    const double centre = lower + width / 2, hw = width / 2;
    double partsum = 0;
    for (int jj = 1; jj <= 12; ++jj) {
      // Nodes from the lower end: the negative ones first.
      const int j = jj <= 6 ? jj - 1 : 12 - jj;
      const double u = centre + hw * (jj <= 6 ? -legendre12x[j] : legendre12x[j]);
      const double u2 = u * u;
      // The nodes rise within a part, so once one passes the limit the remaining ones do too.
      if (u2 > 60) break;
      const double diff = rangephi(u) - rangephi(u - w);
      if (diff >= cutoff) partsum += legendre12w[j] * std::exp(-0.5 * u2) * std::pow(diff, cc1);
    }
    sum += partsum * 2 * hw * cc / std::sqrt(2 * 3.14159265358979323846);
    lower += width;
  }

  const double s = prw + sum;
  if (s <= std::exp(-30 / rr)) return 0;
  return std::min(std::pow(s, rr), 1.0);
}

// Averages rangecdf over the distribution of the estimated variance, u / 2 being its ratio to the
// true one; hence q is scaled by sqrt(u / 2). q <= 0 is answered before the parameters are
// checked, and above 25000 degrees of freedom the averaging is skipped.
double studentizedrangecdf(double q, double rr, double cc, double df) {
  if (q <= 0) return 0;
  if (df < 2 || rr < 1 || cc < 2) return std::numeric_limits<double>::quiet_NaN();
  if (df > 25000) return rangecdf(q, rr, cc);

  // Half the width of a panel: panel i spans 2(i - 1)h to 2ih. More degrees of freedom concentrate
  // the weight near u = 2, so the panels narrow.
  const double h = df <= 100 ? 1 : df <= 800 ? 0.5 : df <= 5000 ? 0.25 : 0.125;
  const double f2 = df * 0.5;
  const double lead = f2 * std::log(df) - df * std::log(2.0) - loggammalanczos(f2) + std::log(h);
  double result = 0, intervalsum = 0;
  for (int i = 1; i <= 50; ++i) {
    intervalsum = 0;
    const double centre = (2 * i - 1) * h;
    for (int jj = 1; jj <= 16; ++jj) {
      const int j = jj <= 8 ? jj - 1 : jj - 9;
      const double u = centre + (jj <= 8 ? -legendre16x[j] : legendre16x[j]) * h;
      const double logweight = lead + (f2 - 1) * std::log(u) - df * u / 4;
      if (logweight >= -30)
        intervalsum += rangecdf(q * std::sqrt(u / 2), rr, cc) * legendre16w[j] * std::exp(logweight);
    }
    // A panel below the peak near u = 2 can be negligible too, so stopping waits until the panels
    // reach 2: i = 1 for h = 1, i = 8 for h = 0.125.
    if (i * h >= 1 && intervalsum <= 1e-14) break;
    result += intervalsum;
  }
  // Reached with a sizeable last panel only when all 50 were used without convergence; the answer
  // is then 1 and not the partial sum.
  if (intervalsum > 1e-14) return 1;
  return std::min(result, 1.0);
}

}  // namespace lumo
