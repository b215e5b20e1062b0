/*
 * Computes the value an F-distributed variable exceeds with a given probability. fcritical
 * rewrites the question as an inverse of the incomplete beta function; betainverse then searches
 * for the answer by evaluating betaincomplete repeatedly, first narrowing a bracket and then
 * taking Newton steps. betaincomplete itself chooses between a power series and two continued
 * fractions, and normalinverse supplies a first guess. Nothing is kept between calls.
 */
#include "graph/grfquantile.h"

#include <cmath>

#include "numlib/mathfunctions.h"

namespace lumo {

namespace {

constexpr double machep = 1.1102230246251565e-16;  // 2^-53
constexpr double maxlog = 709.782712893384;        // ln of the largest double
constexpr double minlog = -708.3964185322641;      // ln of the smallest normal double
constexpr double maxgam = 171.6243769563027;       // beyond it Gamma overflows
// big and biginv are exact reciprocals, so scaling by one and then the other loses nothing.
constexpr double big = 4503599627370496.0;         // 2^52
constexpr double biginv = 2.220446049250313e-16;   // 2^-52
constexpr int fractionsteps = 301;

double gammafunction(double u) { return std::exp(loggamma(u)); }

// Inverse normal, Cephes ndtri: P0/Q0 for |p - 0.5| <= 3/8, P1/Q1 for sqrt(-2 ln p) between 2
// and 8, P2/Q2 beyond it.
const double P0[5] = {-5.99633501014107895267e1, 9.80010754185999661536e1, -5.66762857469070293439e1,
                      1.39312609387279679503e1, -1.23916583867381258016e0};
// The Q tables leave out their leading coefficient, which is 1, and so must go through
// polynomialvalue1; the P tables go through polynomialvalue.
const double Q0[8] = {1.95448858338141759834e0,  4.67627912898881538453e0, 8.63602421390890590575e1,
                      -2.25462687854119370527e2, 2.00260212380060660359e2, -8.20372256168333339912e1,
                      1.59056225126211695515e1,  -1.18331621121330003142e0};
const double P1[9] = {4.05544892305962419923e0,   3.15251094599893866154e1,   5.71628192246421288162e1,
                      4.40805073893200834700e1,   1.46849561928858024014e1,   2.18663306850790267539e0,
                      -1.40256079171354495875e-1, -3.50424626827848203418e-2, -8.57456785154685413611e-4};
const double Q1[8] = {1.57799883256466749731e1,   4.53907635128879210584e1,  4.13172038254672030440e1,
                      1.50425385692907503408e1,   2.50464946208309415979e0,  -1.42182922854787788574e-1,
                      -3.80806407691578277194e-2, -9.33259480895457427372e-4};
const double P2[9] = {3.23774891776946035970e0,  6.91522889068984211695e0,  3.93881025292474443415e0,
                      1.33303460815807542389e0,  2.01485389549179081538e-1, 1.23716634817820021358e-2,
                      3.01581553508235416007e-4, 2.65806974686737550832e-6, 6.23974539184983293730e-9};
const double Q2[8] = {6.02427039364742014255e0,  3.67983563856160859403e0,  1.37702099489081330271e0,
                      2.16236993594496635890e-1, 1.34204006088543189037e-2, 3.28014464682127739104e-4,
                      2.89247864745380683936e-6, 6.79019408009981274425e-9};

// The convergents of a continued fraction whose partial numerators come in pairs; k holds k1..k8 and
// step adds to each after every pair.
double continuedfraction(double x, double k[8], const double step[8]) {
  double pkm2 = 0, qkm2 = 1, pkm1 = 1, qkm1 = 1;
  double ans = 1, r = 1;
  for (int n = 0; n < fractionsteps; ++n) {
    // Each round adds two terms, the first with a negative sign and the second with a positive
    // one. p and q are the numerator and denominator of the convergent, each built from the two
    // before it.
    double xk = -(x * k[0] * k[1]) / (k[2] * k[3]);
    double pk = pkm1 + pkm2 * xk;
    double qk = qkm1 + qkm2 * xk;
    pkm2 = pkm1;
    pkm1 = pk;
    qkm2 = qkm1;
    qkm1 = qk;
    xk = (x * k[4] * k[5]) / (k[6] * k[7]);
    pk = pkm1 + pkm2 * xk;
    qk = qkm1 + qkm2 * xk;
    pkm2 = pkm1;
    pkm1 = pk;
    qkm2 = qkm1;
    qkm1 = qk;
    // When the denominator is zero the previous ratio is kept.
    if (qk != 0) r = pk / qk;
    double t;
    if (r != 0) {
      t = std::fabs((ans - r) / r);
      ans = r;
    } else {
      t = 1;
    }
    if (t < 3 * machep) break;
    // p and q can grow or shrink without limit while their ratio settles. Multiplying all four by
    // the same factor keeps them in range and leaves the ratio as it was.
    if (std::fabs(qk) + std::fabs(pk) > big) {
      pkm2 *= biginv;
      pkm1 *= biginv;
      qkm2 *= biginv;
      qkm1 *= biginv;
    }
    if (std::fabs(qk) < biginv || std::fabs(pk) < biginv) {
      pkm2 *= big;
      pkm1 *= big;
      qkm2 *= big;
      qkm1 *= big;
    }
    // This changes the caller's array, so betafraction1 and betafraction2 build a fresh k on each
    // call.
    for (int i = 0; i < 8; ++i)
      k[i] += step[i];
  }
  return ans;
}

}  // namespace

// Horner's rule with the highest power first; n is the degree, so c holds n + 1 values. With c =
// {2, 3, 4} and x = 10, s runs 2, 23, 234.
double polynomialvalue(double x, const double* c, int n) {
  double s = c[0];
  for (int i = 1; i <= n; ++i)
    s = s * x + c[i];
  return s;
}

// The same with an unwritten leading 1, so c holds only n values: c = {3, 4} at x = 10 gives 13,
// then 134.
double polynomialvalue1(double x, const double* c, int n) {
  double s = x + c[0];
  for (int i = 1; i < n; ++i)
    s = s * x + c[i];
  return s;
}

// Power series for the incomplete beta function, used by betaincomplete when b * x is small. With
// b = 1 the first term is already 0, the loop is skipped, and the sum 1 / a leads to x to the
// power a.
double betaseries(double a, double b, double x) {
  const double ai = 1 / a;
  double u = (1 - b) * x;
  double v = u / (a + 1);
  const double t1 = v;
  double t = u;
  double n = 2, s = 0;
  const double z = machep * ai;
  while (std::fabs(v) > z) {
    u = (n - b) * x / n;
    t *= u;
    v = t / (a + n);
    s += v;
    n += 1;
  }
  // The two leading terms are added last, so that the small ones are not rounded away one by one.
  s += t1 + ai;
  u = a * std::log(x);
  // The gamma functions are multiplied directly while they fit in a double; otherwise the same
  // product is formed from logarithms, and a result too small for a normal double becomes 0.
  if (a + b < maxgam && std::fabs(u) < maxlog)
    return s * gammafunction(a + b) / (gammafunction(a) * gammafunction(b)) * std::pow(x, a);
  t = loggamma(a + b) - loggamma(a) - loggamma(b) + u + std::log(s);
  return t < minlog ? 0 : std::exp(t);
}

double betafraction1(double a, double b, double x) {
  double k[8] = {a, a + b, a, a + 1, 1, b - 1, a + 1, a + 2};
  static const double step[8] = {1, 1, 2, 2, 1, -1, 2, 2};
  return continuedfraction(x, k, step);
}

double betafraction2(double a, double b, double x) {
  double k[8] = {a, b - 1, a, a + 1, 1, a + b, a + 1, a + 2};
  static const double step[8] = {1, -1, 2, 2, 1, 1, 2, 2};
  return continuedfraction(x / (1 - x), k, step);
}

double betaincomplete(double a, double b, double x) {
  if (a <= 0 || b <= 0) return 0;
  if (x <= 0 || x >= 1) return x == 1 ? 1 : 0;
  if (b * x <= 1 && x <= 0.95) return betaseries(a, b, x);
  bool reflected = false;
  // Beyond the mean a / (a + b) the other tail is computed, using that the value at x for (a, b)
  // is 1 minus the value at 1 - x for (b, a). The last lines undo this.
  if (x > a / (a + b)) {
    reflected = true;
    std::swap(a, b);
    x = 1 - x;
  }
  double value;
  if (reflected && b * x <= 1 && x <= 0.95) {
    value = betaseries(a, b, x);
  } else {
    // The sign tells on which side of (a - 1) / (a + b - 2) x lies. For a = 3, b = 5 that is 1/3:
    // x = 0.3 takes the first fraction, x = 0.35 the second.
    const double w =
        x * (a + b - 2) - (a - 1) < 0 ? betafraction1(a, b, x) : betafraction2(a, b, x) / (1 - x);
    const double y = a * std::log(x);
    const double t = b * std::log(1 - x);
    if (a + b < maxgam && std::fabs(y) < maxlog && std::fabs(t) < maxlog) {
      value = std::pow(1 - x, b) * std::pow(x, a) / a * w * gammafunction(a + b) /
              (gammafunction(a) * gammafunction(b));
    } else {
      const double s = y + t + loggamma(a + b) - loggamma(a) - loggamma(b) + std::log(w / a);
      value = s < minlog ? 0 : std::exp(s);
    }
  }
  // A tiny tail gives 1 - machep, so a reflected result stays below 1.
  if (reflected) return value <= machep ? 1 - machep : 1 - value;
  return value;
}

double normalinverse(double p) {
  if (p <= 0) return -1e40;
  if (p >= 1) return 1e40;
  constexpr double expm2 = 0.1353352832366127;  // e^-2
  bool negate = true;
  // The upper tail is folded onto the lower one and the sign turned at the end: 0.975 is worked
  // out as 0.025 and returns about 1.96.
  if (p > 1 - expm2) {
    p = 1 - p;
    negate = false;
  }
  if (p > expm2) {
    const double y = p - 0.5;
    const double y2 = y * y;
    const double x = y + y * (y2 * polynomialvalue(y2, P0, 4) / polynomialvalue1(y2, Q0, 8));
    return x * 2.5066282746310007;
  }
  const double x = std::sqrt(-2 * std::log(p));
  const double x0 = x - std::log(x) / x;
  const double z = 1 / x;
  const double x1 = x < 8 ? z * polynomialvalue(z, P1, 8) / polynomialvalue1(z, Q1, 8)
                          : z * polynomialvalue(z, P2, 8) / polynomialvalue1(z, Q2, 8);
  return negate ? x1 - x0 : x0 - x1;
}

// Finds the x at which betaincomplete(aa, bb, x) equals yy0. a, b and y0 are working copies that
// may be swapped to the other tail; reflected says whether they are, and finish turns the result
// back.
double betainverse(double aa, double bb, double yy0) {
  if (yy0 <= 0) return 0;
  if (yy0 >= 1) return 1;
  // x0 and x1 bracket the answer, and yl and yh are the function's values there; they must be
  // changed together.
  double x0 = 0, yl = 0, x1 = 1, yh = 1;
  bool newtontried = false;
  bool reflected = false;
  double a = aa, b = bb, y0 = yy0;
  double x, y, dithresh;

  // The result before the reflection back to the caller's a and b.
  auto finish = [&](double r) {
    if (reflected) return r <= machep ? 1 - machep : 1 - r;
    return r;
  };

  bool halve;
  // The guess in the other branch divides by 2 * a - 1, which is 0 at a = 0.5, so small parameters
  // start from the mean instead.
  if (aa <= 1 || bb <= 1) {
    dithresh = 1e-6;
    x = a / (a + b);
    y = betaincomplete(a, b, x);
    halve = true;
  } else {
    dithresh = 1e-4;
    // A first guess from the normal approximation.
    double yp = -normalinverse(yy0);
    if (yy0 > 0.5) {
      reflected = true;
      a = bb;
      b = aa;
      y0 = 1 - yy0;
      yp = -yp;
    }
    const double lgm = (yp * yp - 3) / 6;
    const double h = 2 / (1 / (2 * a - 1) + 1 / (2 * b - 1));
    double d =
        yp * std::sqrt(h + lgm) / h - (1 / (2 * b - 1) - 1 / (2 * a - 1)) * (lgm + 5.0 / 6 - 2 / (3 * h));
    d *= 2;
    if (d < minlog) return finish(0);
    x = a / (a + b * std::exp(d));
    y = betaincomplete(a, b, x);
    // A guess whose value is within 20 percent of y0 goes straight to the Newton steps.
    halve = !(std::fabs((y - y0) / y0) < 0.2);
  }

  for (;;) {
    if (halve) {
      bool tonewton = false;
      int dir = 0;
      double di = 0.5;
      for (int i = 0; i < 100; ++i) {
        // The first round uses the x and y already worked out.
        if (i != 0) {
          x = x0 + di * (x1 - x0);
          if (x == 1) x = 1 - machep;
          if (x == 0) {
            di = 0.5;
            x = x0 + di * (x1 - x0);
            if (x == 0) return finish(0);
          }
          y = betaincomplete(a, b, x);
          if (std::fabs((x1 - x0) / (x1 + x0)) < dithresh || std::fabs((y - y0) / y0) < dithresh) {
            tonewton = true;
            break;
          }
        }
        // dir counts moves in a row on the same side, and di is where in the bracket to try next.
        // After a change of side di returns to 0.5; after a long run it moves faster towards the
        // far end, from 0.8 to 0.9 and later from 0.8 to 0.96.
        if (y < y0) {
          x0 = x;
          yl = y;
          if (dir < 0) {
            dir = 0;
            di = 0.5;
          } else if (dir > 3) {
            di = 1 - (1 - di) * (1 - di);
          } else if (dir > 1) {
            di = 0.5 * di + 0.5;
          } else {
            di = (y0 - y) / (yh - yl);
          }
          dir += 1;
          if (x0 > 0.75) {
            // Closer to 1 than to 0: continue on the other tail, where the steps are finer.
            if (reflected) {
              reflected = false;
              a = aa;
              b = bb;
              y0 = yy0;
            } else {
              reflected = true;
              a = bb;
              b = aa;
              y0 = 1 - yy0;
            }
            x = 1 - x;
            y = betaincomplete(a, b, x);
            x0 = 0;
            yl = 0;
            x1 = 1;
            yh = 1;
            dir = 0;
            di = 0.5;
            // The loop's increment makes this 0, so the x and y just computed for the other tail
            // are used as they are.
            i = -1;
          }
        } else {
          x1 = x;
          if (reflected && x1 < machep) return finish(0);
          yh = y;
          if (dir > 0) {
            dir = 0;
            di = 0.5;
          } else if (dir < -3) {
            di = di * di;
          } else if (dir < -1) {
            di = 0.5 * di;
          } else {
            di = (y - y0) / (yh - yl);
          }
          dir -= 1;
        }
      }
      if (!tonewton) {
        if (x0 >= 1) return finish(1 - machep);
        if (x <= 0) return finish(0);
      }
    }

    // Newton steps, once per call.
    if (newtontried) return finish(x);
    // The loop can come back to the halving only once after this: the next arrival here returns x.
    newtontried = true;
    const double lgm = loggamma(a + b) - loggamma(a) - loggamma(b);
    for (int i = 0; i < 8; ++i) {
      if (i != 0) y = betaincomplete(a, b, x);
      // A value outside the bracket's values sends x back to the nearer end; one inside tightens
      // the bracket.
      if (y < yl) {
        x = x0;
        y = yl;
      } else if (y > yh) {
        x = x1;
        y = yh;
      } else if (y < y0) {
        x0 = x;
        yl = y;
      } else {
        x1 = x;
        yh = y;
      }
      if (x == 1 || x == 0) break;
      // The logarithm of the derivative of betaincomplete at x, by which the Newton step is
      // divided.
      double d = (a - 1) * std::log(x) + (b - 1) * std::log(1 - x) + lgm;
      if (d < minlog) return finish(x);
      if (d > maxlog) break;
      d = (y - y0) / std::exp(d);
      double xt = x - d;
      // A step that would leave the bracket is replaced by a point inside it: with x0 = 0.2, x =
      // 0.4 and x1 = 0.6 the next try is 0.25.
      if (xt <= x0) {
        xt = x0 + 0.5 * ((x - x0) / (x1 - x0)) * (x - x0);
        if (xt <= 0) break;
      }
      if (xt >= x1) {
        xt = x1 - 0.5 * ((x1 - x) / (x1 - x0)) * (x1 - x);
        if (xt >= 1) break;
      }
      x = xt;
      if (std::fabs(d / x) < 128 * machep) return finish(x);
    }
    // The Newton steps did not settle, so the bracket is halved again to a far finer tolerance.
    dithresh = 256 * machep;
    halve = true;
  }
}

double fcritical(double df1, double df2, double p) {
  // Written so that a degree of freedom or p that is not a number also gives 0.
  if (!(df1 >= 1 && df2 >= 1 && p > 0 && p <= 1)) return 0;
  const double w = betaincomplete(df2 / 2, df1 / 2, 0.5);
  // w is the value at x = 0.5, so w > p means the answer lies below 0.5 on this tail. A very small
  // p also stays here, because 1 - p would lose its digits.
  if (w > p || p < 0.001) {
    const double x = betainverse(df2 / 2, df1 / 2, p);
    return (df2 - df2 * x) / (df1 * x);
  }
  // For 2 and 18 degrees of freedom at p = 0.05, w is about 0.002, so this tail is used: x is
  // about 0.283 and the result 18 * 0.283 / (2 * 0.717), about 3.55.
  const double x = betainverse(df1 / 2, df2 / 2, 1 - p);
  return df2 * x / (df1 * (1 - x));
}

}  // namespace lumo
