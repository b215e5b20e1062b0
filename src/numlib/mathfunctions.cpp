/*
 * Evaluates special functions by series and continued fractions and builds a chi-square test and a
 * straight-line fit on them. Both the test and the weighted fit get their probability from GAMMQ,
 * which picks one of two expansions according to where x lies against a + 1; both expansions take
 * their normalising factor from loggamma. Results go back through reference parameters, and
 * several error paths return before writing all of them, so callers must set their own starting
 * values.
 */
#include "numlib/mathfunctions.h"

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "numlib/numlibmessage.h"

namespace lumo {

double loggamma(double x) {
  static const double cof[6] = {76.18009173,  -86.50532033,  24.01409822,
                                -1.231739516, 0.00120858003, -5.36382e-6};
  double u = x - 1;
  double t = u + 5.5;
  double s = 1;
  for (int j = 0; j < 6; ++j)
    s += cof[j] / (u + j + 1);
  return (u + 0.5) * std::log(t) - t + std::log(2.50662827465 * s);
}

void GSER(double a, double x, double& gamser, double& gln) {
  const int itmax = 1000;
  const double eps = 3e-7;
  gln = loggamma(a);
  if (x <= 0) {
    if (x < 0) numlibmessage("Internal error: GSER - x less than 0", messagekind::error);
    gamser = 0;
    return;
  }
  // The terms are x^k / (a (a + 1) .. (a + k)); each comes from the one before by a factor x / ap,
  // so no power or factorial is formed that could overflow.
  double ap = a;
  double term = 1 / a, sum = term;
  bool converged = false;
  for (int n = 1; n <= itmax; ++n) {
    ap += 1;
    term *= x / ap;
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * eps) {
      converged = true;
      break;
    }
  }
  // Running out of terms is only reported: gamser is still computed from the partial sum.
  if (!converged) numlibmessage("Internal error: GSER - a too large, itmax too small", messagekind::error);
  gamser = sum * std::exp(-x + a * std::log(x) - gln);
}

void gammacontfraction(double a, double x, double& gammcf, double& gln) {
  const int itmax = 1000;
  const double eps = 3e-7;
  gln = loggamma(a);
  if (x > 1000) {
    gammcf = 0;
    gln = 0;
    return;
  }
  // Rescaled convergents of the continued fraction.
  double gold = 0, a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1, g = 0;
  for (int i = 1; i <= itmax; ++i) {
    double ana = i - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    double anf = i * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    // Scaling by 1 / a1 brings the denominator to 1, which keeps the recurrences from overflowing
    // and makes b1 * fac the convergent itself. When a1 is 0 the old scale stays and no
    // convergence test is made in that round.
    if (a1 != 0) {
      fac = 1 / a1;
      g = b1 * fac;
      if (std::fabs((g - gold) / g) < eps) break;
      gold = g;
    }
  }
  gammcf = std::exp(-x + a * std::log(x) - gln) * g;
}

double GAMMQ(double a, double x) {
  // Invalid arguments still give a number (a <= 0 forms ln Gamma(0)); the flags that forms are
  // put back, so a caller that checks the flags is not ended by it.
  bool invalid = x < 0 || a <= 0;
  std::fexcept_t flags;
  if (invalid) {
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    std::fputs("pause in GAMMQ - invalid arguments\n", stdout);
    std::fflush(stdout);
  }
  double g, gln;
  // The series converges quickly below a + 1 and the continued fraction above it. The series
  // yields P, hence the complement; the fraction yields Q directly, so small tail probabilities
  // are not lost in a subtraction from 1.
  if (x < a + 1) {
    GSER(a, x, g, gln);
    g = 1 - g;
  } else {
    gammacontfraction(a, x, g, gln);
  }
  if (invalid) {
    volatile double done = g;  // finished before the flags are restored
    g = done;
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
  }
  return g;
}

void chsone(const TarrayD& bins, const TarrayD& ebins, std::int32_t nbins, std::int32_t knstrn, double& df,
            double& chsq, double& prob) {
  const std::int32_t freedom = nbins - knstrn;
  if (freedom <= 0) {
    numlibmessage("Error in chi-square - too few bins", messagekind::error);
    return;
  }
  df = freedom;
  chsq = 0;
  for (std::int32_t i = 1; i <= nbins; ++i) {
    // A bad expected count stops the sum midway: df is already set, chsq holds the partial sum and
    // prob keeps the caller's value.
    if (ebins[i] <= 0) {
      numlibmessage("Error in CHSONE - bad expected number", messagekind::error);
      return;
    }
    const double d = bins[i] - ebins[i];
    chsq += d * d / ebins[i];
  }
  // For example df = 2 and chsq = 6 give GAMMQ(1, 3) = exp(-3), about 0.0498.
  prob = GAMMQ(0.5 * df, 0.5 * chsq);
}

void fresnelintegrals(double x, double& s, double& c) {
  const double eps = 6e-8, fpmin = 1e-30, xmin = 1.5;
  const int maxit = 100;
  const double pi = std::numbers::pi;
  double ax = std::fabs(x);
  double rs, rc;
  // For so small an argument C(x) equals x to working precision and S(x) vanishes; the later
  // branches need not handle x = 0.
  if (ax < std::sqrt(fpmin)) {
    rs = 0;
    rc = ax;
  } else if (ax <= xmin) {
    // Power series; the two sums are built alternately.
    double sum = 0, sums = 0, sumc = ax, sign = 1, fact = pi / 2 * ax * ax, term = ax;
    bool odd = true, converged = false;
    int m = 3;
    for (int k = 1; k <= maxit; ++k) {
      term *= fact / k;
      sum += sign * term / m;
      double test = std::fabs(sum) * eps;
      // Odd k adds a term to S, even k one to C, and sum is swapped to the other series after
      // each. The sign flips only after an S term, which gives + x^3 to S, - x^5 to C, - x^7 to S,
      // + x^9 to C.
      if (odd) {
        sign = -sign;
        sums = sum;
        sum = sumc;
      } else {
        sumc = sum;
        sum = sums;
      }
      if (term < test) {
        converged = true;
        break;
      }
      odd = !odd;
      m += 2;
    }
    if (!converged) return;
    rs = sums;
    rc = sumc;
  } else {
    // Continued fraction of the complementary error function, evaluated by Lentz's method.
    using cplx = std::complex<double>;
    double pix2 = pi * ax * ax;
    cplx bb(1, -pix2);
    cplx cc(1 / fpmin, 0);
    cplx d = 1.0 / bb, h = d;
    int m = -1;
    bool converged = false;
    for (int k = 2; k <= maxit; ++k) {
      m += 2;
      double an = -m * (m + 1.0);
      bb += 4.0;
      d = 1.0 / (an * d + bb);
      cc = bb + an / cc;
      cplx del = cc * d;
      h *= del;
      if (std::fabs(del.real() - 1) + std::fabs(del.imag()) < eps) {
        converged = true;
        break;
      }
    }
    if (!converged) return;
    h *= cplx(ax, -ax);
    cplx cs = cplx(0.5, 0.5) * (1.0 - cplx(std::cos(0.5 * pix2), std::sin(0.5 * pix2)) * h);
    rc = cs.real();
    rs = cs.imag();
  }
  // Both integrals are odd functions, so the work is done on |x| and the signs are put back here.
  if (x < 0) {
    rs = -rs;
    rc = -rc;
  }
  s = rs;
  c = rc;
}

void linefit(const TarrayD& x, const TarrayD& y, std::int32_t n, const TarrayD& sig, std::int32_t weighted,
             double& a, double& b, double& siga, double& sigb, double& chi2, double& q, bool origin,
             bool& err) {
  auto complete = [&](std::int32_t i) { return !ismissing(x[i]) && !ismissing(y[i]); };
  err = false;
  b = 0;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, ss = 0, firstx = 0, firsty = 0, dx = 0, dy = 0;
  std::int32_t k = 0;
  bool spread = false;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!complete(i)) continue;
    // Compared with the first complete pair, one differing x is enough to show spread.
    if (k > 0 && x[i] != firstx) spread = true;
    if (k == 0) {
      firstx = x[i];
      firsty = y[i];
    }
    double w = weighted ? 1 / (sig[i] * sig[i]) : 1;
    sx += w * x[i];
    sy += w * y[i];
    dx += w * (x[i] - firstx);
    dy += w * (y[i] - firsty);
    sxx += w * x[i] * x[i];
    syy += w * y[i] * y[i];
    sxy += w * x[i] * y[i];
    ss += w;
    ++k;
  }
  if (ss == 0) {
    err = true;
    return;
  }

  // Both are taken about their means, summed about the first values: with raw y the rounding of the
  // centred t comes back multiplied by the mean of y, and large means (years, coordinates) lose
  // their digits to it.
  double sxoss = firstx + dx / ss, syoss = firsty + dy / ss, st2 = 0, bsum = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!complete(i)) continue;
    double t = x[i] - sxoss;
    if (weighted) {
      t /= sig[i];
      bsum += t * (y[i] - syoss) / sig[i];
    } else {
      bsum += t * (y[i] - syoss);
    }
    st2 += t * t;
  }
  // With weights, equal x values can leave st2 a rounding error away from 0; they have no spread
  // all the same.
  if (st2 == 0 || !spread) {
    err = true;
    return;
  }

  double fa, fsiga, fsigb;
  if (!origin) {
    b = bsum / st2;
    fa = syoss - sxoss * b;
    // These are the standard errors for known sig. An unweighted fit has used a unit sig, so its
    // errors are scaled further down by the residual standard deviation.
    fsiga = std::sqrt((1 + sx * sx / (ss * st2)) / ss);
    fsigb = std::sqrt(1 / st2);
  } else {
    fa = 0;
    b = sxy / sxx;
    fsiga = 0;
    if (weighted)
      fsigb = 0;
    else  // the slope's standard error; rounding may leave the residual sum just below 0
      fsigb = std::sqrt(std::fmax(syy - sxy * sxy / sxx, 0) / ((k - 1) * sxx));
  }

  double fchi2 = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!complete(i)) continue;
    // Without the origin constraint the residual is formed from centred values, for the same
    // digits that the centred sums protect.
    double r = origin ? y[i] - b * x[i] : (y[i] - syoss) - b * (x[i] - sxoss);
    if (weighted) r /= sig[i];
    fchi2 += r * r;
  }

  double fq = 1;
  if (weighted) {
    // The line uses up two degrees of freedom. With only two pairs it passes through both, and q
    // stays 1.
    if (k > 2) fq = GAMMQ((k - 2) / 2.0, fchi2 / 2);
  } else if (!origin) {
    if (k > 2) {
      double sigdat = std::sqrt(fchi2 / (k - 2));
      fsiga *= sigdat;
      fsigb *= sigdat;
    } else {  // two pairs leave no residual degree of freedom
      fsiga = missingvalue;
      fsigb = missingvalue;
    }
  }
  a = fa;
  siga = fsiga;
  sigb = fsigb;
  chi2 = fchi2;
  q = fq;
}

}  // namespace lumo
