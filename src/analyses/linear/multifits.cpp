/*
 * Multivariate least squares by the normal equations, with the tests built on them. multifit sums
 * X'X and X'Y, solves for the coefficients and forms the residual and regression cross-products E
 * and H; coefficientstats and dropvariable then work from that stored fit without going back to
 * the data. The determinant functions turn such matrices into Wilks' lambda, which raodf and raoF
 * convert to an F value for fprobability. Arrays are one-based, and index 1 of a coefficient row
 * or column is the intercept, so predictor j sits at j + 1.
 */
#include "analyses/linear/multifits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/linearsystems.h"

namespace lumo {

namespace {

// The upper triangle of a square matrix copied into its lower one.
void mirror(TarrayDD& a, int n) {
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j)
      a[i][j] = a[j][i];
}

}  // namespace

// Response i is read from column firsty + i - 1 and predictor j from firstx + j - 1. On false just
// the sums and the solver's output have been written; the means, E and H are not those of this
// fit.
bool multifit(const TarrayDD& data, int n, int firsty, int q, int firstx, int p, Tmultifit& f) {
  const int k = p + 1;
  f.n = n;
  f.p = p;
  f.q = q;
  f.normal = TarrayDD(k + 1, k + 1);
  f.XtY = TarrayDD(k + 1, q + 1);
  TarrayD design(k + 1);
  for (int r = 1; r <= n; ++r) {
    const double* d = data[r];
    design[1] = 1;
    for (int j = 1; j <= p; ++j)
      design[j + 1] = d[firstx + j - 1];
    // X'X is symmetric, so the sums fill the upper triangle, diagonal included, and mirror
    // completes it after the last row.
    for (int a = 1; a <= k; ++a) {
      const double xa = design[a];
      double* m = f.normal[a];
      for (int b = a; b <= k; ++b)
        m[b] += xa * design[b];
      double* xy = f.XtY[a];
      for (int i = 1; i <= q; ++i)
        xy[i] += xa * d[firsty + i - 1];
    }
  }
  mirror(f.normal, k);

  // Gauss solves for the coefficients while it inverts.
  f.inverse = f.normal;
  // Gauss overwrites both of its matrices, so it works on copies: dropvariable still needs normal
  // and XtY as they were summed.
  f.B = f.XtY;
  std::int32_t err = 0;
  Gauss(f.inverse, k, f.B, q, err, true);
  if (err) return false;

  f.ymean = TarrayD(q + 1);
  for (int r = 1; r <= n; ++r)
    for (int i = 1; i <= q; ++i)
      f.ymean[i] += data[r][firsty + i - 1];
  for (int i = 1; i <= q; ++i)
    f.ymean[i] /= n;
  f.sst = TarrayD(q + 1);
  f.E = TarrayDD(q + 1, q + 1);
  f.H = TarrayDD(q + 1, q + 1);
  TarrayD fitted(q + 1), resid(q + 1);
  for (int r = 1; r <= n; ++r) {
    const double* d = data[r];
    for (int i = 1; i <= q; ++i)
      fitted[i] = f.B[1][i];
    for (int j = 1; j <= p; ++j) {
      const double x = d[firstx + j - 1];
      const double* b = f.B[j + 1];
      for (int i = 1; i <= q; ++i)
        fitted[i] += b[i] * x;
    }
    // The residual must be taken before the mean is subtracted, because fitted is then reused as
    // the deviation that goes into H.
    for (int i = 1; i <= q; ++i) {
      const double y = d[firsty + i - 1];
      resid[i] = y - fitted[i];
      fitted[i] -= f.ymean[i];
      f.sst[i] += (y - f.ymean[i]) * (y - f.ymean[i]);
    }
    for (int i = 1; i <= q; ++i)
      for (int l = i; l <= q; ++l) {
        f.E[i][l] += resid[i] * resid[l];
        f.H[i][l] += fitted[i] * fitted[l];
      }
  }
  mirror(f.E, q);
  mirror(f.H, q);
  f.sse = TarrayD(q + 1);
  f.ssr = TarrayD(q + 1);
  for (int i = 1; i <= q; ++i) {
    f.sse[i] = f.E[i][i];
    f.ssr[i] = f.H[i][i];
  }
  return true;
}

// j counts the intercept as 1. The error has n - p - 1 degrees of freedom, so n must exceed p + 1.
// A negative diagonal of the inverse has no square root and gives a missing standard error.
Tcoefficient coefficientstats(const Tmultifit& f, int j, int i) {
  Tcoefficient c;
  const double df = f.n - f.p - 1;
  const double cjj = f.inverse[j][j];
  c.coeff = f.B[j][i];
  c.stderror = cjj < 0 ? missingvalue : std::sqrt(cjj * f.sse[i] / df);
  c.t = c.coeff / c.stderror;
  c.p = tprobability(c.t, df);
  return c;
}

TarrayD matrixcolumn(const TarrayDD& a, int c, int n) {
  TarrayD v(n + 1);
  for (int r = 1; r <= n; ++r)
    v[r] = a[r][c];
  return v;
}

// Squared correlation of y with one predictor. A constant x explains nothing and gives 0 instead
// of a division by zero; the clamp keeps rounding from pushing the correlation beyond 1.
double singlersquared(const TarrayD& y, const TarrayD& x, int n) {
  const double sx = stdev(x);
  if (sx == 0) return 0;
  const double r = std::clamp(covariance(y, x, n) / (stdev(y) * sx), -1.0, 1.0);
  return r * r;
}

// Cross-products that predictor j adds to the full fit, got by solving the normal equations
// without its row and column. With p = 3 and j = 2, index 3 is dropped and 1, 2, 4 become 1, 2, 3.
// Hj is assigned after the reduced system is solved, so a singular one leaves it untouched.
bool dropvariable(const Tmultifit& f, int j, TarrayDD& Hj) {
  const int k = f.p + 1, q = f.q, drop = j + 1;
  // Index a of the full fit is index a' of the reduced one.
  auto reduced = [drop](int a) { return a < drop ? a : a - 1; };
  TarrayDD m(k, k), b(k, q + 1);
  for (int a = 1; a <= k; ++a) {
    if (a == drop) continue;
    for (int c = 1; c <= k; ++c)
      if (c != drop) m[reduced(a)][reduced(c)] = f.normal[a][c];
    for (int i = 1; i <= q; ++i)
      b[reduced(a)][i] = f.XtY[a][i];
  }
  std::int32_t err = 0;
  Gauss(m, k - 1, b, q, err, true);
  if (err) return false;

  // The reduced residuals are R + X1 D with D the full coefficients less the reduced ones, and
  // X1'R = 0, so their cross-products exceed E by D' X1'X1 D.
  TarrayDD D(k + 1, q + 1), MD(k + 1, q + 1);
  // The dropped predictor has coefficient 0 in the reduced fit, so its difference is its full
  // coefficient.
  for (int a = 1; a <= k; ++a)
    for (int i = 1; i <= q; ++i)
      D[a][i] = f.B[a][i] - (a == drop ? 0 : b[reduced(a)][i]);
  for (int a = 1; a <= k; ++a)
    for (int c = 1; c <= k; ++c) {
      const double mac = f.normal[a][c];
      for (int i = 1; i <= q; ++i)
        MD[a][i] += mac * D[c][i];
    }
  Hj = TarrayDD(q + 1, q + 1);
  for (int i = 1; i <= q; ++i)
    for (int l = i; l <= q; ++l) {
      double s = 0;
      for (int a = 1; a <= k; ++a)
        s += D[a][i] * MD[a][l];
      Hj[i][l] = s;
    }
  mirror(Hj, q);
  return true;
}

// Two-sided probability: t = 0 makes the last argument 1 and the result 1, and the sign of t is
// lost in the square.
double tprobability(double t, double df) { return incompletebeta(df / 2, 0.5, df / (df + t * t)); }

double fprobability(double F, double df1, double df2) {
  const double p = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F));
  return p > 1 ? 2 - p : p;
}

// The matrix is taken by value because the decomposition overwrites it. The determinant is kept as
// a sign and a logarithm, so large matrices do not overflow.
Tdeterminant lufactordeterminant(TarrayDD a, int n) {
  Tdeterminant det;
  TarrayI indx(n + 1);
  double d = 1;
  det.ok = ludecompose(a, n, indx, d);
  ludeterminant(a, n, d, det.sign, det.logabs);
  return det;
}

// Subtracting logarithms keeps the ratio finite where the determinants are not: 800 and 802 give
// exp(-2) = 0.135, though exp(800) exceeds a double. A singular E means lambda 0; a singular T
// leaves lambda unwritten.
bool wilkslambda(const Tdeterminant& detE, const TarrayDD& T, int n, double& lambda) {
  const Tdeterminant detT = lufactordeterminant(T, n);
  if (!detT.ok || detT.sign == 0) return false;
  lambda = detE.sign == 0 ? 0 : detE.sign * detT.sign * std::exp(detE.logabs - detT.logabs);
  return true;
}

// For q = 2, h = 3 and dferror = 20: df1 = 6, m = 20, s = sqrt(32 / 8) = 2 and df2 = 40 - 2 = 38.
// The fallback s = 1 covers q and h so small that the denominator is not positive, such as 1 and
// 2.
Traodf raodf(double q, double h, double dferror) {
  Traodf r;
  r.df1 = q * h;
  const double m = dferror - (q - h + 1) / 2;
  const double denom = q * q + h * h - 5;
  r.s = denom > 0 ? std::sqrt((r.df1 * r.df1 - 4) / denom) : 1;
  r.df2 = m * r.s - (r.df1 - 2) / 2;
  return r;
}

double raoF(double lambda, const Traodf& df) {
  const double root = std::pow(lambda, 1 / df.s);
  return (1 - root) / root * df.df2 / df.df1;
}

}  // namespace lumo
