#include "numlib/multifits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

bool multifit(const TarrayDD& data, int n, int firsty, int q, int firstx, int p, Tmultifit& f) {
  const int k = p + 1;
  f.n = n;
  f.p = p;
  f.q = q;
  // The fit is made on the columns centred on their means, by Householder QR of the centred design:
  // the normal equations of raw columns with large means (years, coordinates) lose about twice the
  // digits of the means' magnitude to cancellation. The constant then follows from the means.
  auto columnmean = [&](int c) {
    const double origin = data[1][c];
    double s = 0;
    for (int r = 2; r <= n; ++r)
      s += data[r][c] - origin;
    return origin + s / n;
  };
  TarrayD xmean(p + 1);
  f.ymean = TarrayD(q + 1);
  for (int j = 1; j <= p; ++j)
    xmean[j] = columnmean(firstx + j - 1);
  for (int i = 1; i <= q; ++i)
    f.ymean[i] = columnmean(firsty + i - 1);
  // Column-major copies, so that each reflection runs along contiguous memory.
  const std::size_t N = n;
  std::vector<double> X(N * p), Y(N * q);
  for (int r = 1; r <= n; ++r) {
    const double* d = data[r];
    for (int j = 1; j <= p; ++j)
      X[(j - 1) * N + (r - 1)] = d[firstx + j - 1] - xmean[j];
    for (int i = 1; i <= q; ++i)
      Y[(i - 1) * N + (r - 1)] = d[firsty + i - 1] - f.ymean[i];
  }
  auto column = [N](std::vector<double>& a, int c) { return a.data() + (c - 1) * N; };
  if (n <= p) return false;
  for (int c = 1; c <= p; ++c) {
    double* v = column(X, c);
    double normc = 0, normk = 0;
    for (std::size_t r = 0; r < N; ++r)
      normc += v[r] * v[r];
    const std::size_t top = c - 1;
    for (std::size_t r = top; r < N; ++r)
      normk += v[r] * v[r];
    normc = std::sqrt(normc);
    normk = std::sqrt(normk);
    // What is left of the column beside the earlier ones: nothing (a constant column, or one that the
    // others explain) makes the fit singular.
    if (normc == 0 || normk <= 1e-10 * normc) return false;
    const double alpha = v[top] > 0 ? -normk : normk;
    v[top] -= alpha;
    double vtv = 0;
    for (std::size_t r = top; r < N; ++r)
      vtv += v[r] * v[r];
    auto reflect = [&](double* w) {
      double s = 0;
      for (std::size_t r = top; r < N; ++r)
        s += v[r] * w[r];
      s *= 2 / vtv;
      for (std::size_t r = top; r < N; ++r)
        w[r] -= s * v[r];
    };
    for (int j = c + 1; j <= p; ++j)
      reflect(column(X, j));
    for (int i = 1; i <= q; ++i)
      reflect(column(Y, i));
    v[top] = alpha;  // R's diagonal; the rest of the reflector is no longer needed
  }
  // R[a][b] (a <= b) is X[(b - 1) N + a - 1]; its inverse by back substitution.
  auto R = [&](int a, int b) { return X[(b - 1) * N + (a - 1)]; };
  TarrayDD Rinv(k, k);
  for (int b = 1; b <= p; ++b) {
    Rinv[b][b] = 1 / R(b, b);
    for (int a = b - 1; a >= 1; --a) {
      double s = 0;
      for (int c = a + 1; c <= b; ++c)
        s += R(a, c) * Rinv[c][b];
      Rinv[a][b] = -s / R(a, a);
    }
  }
  // The slopes R^-1 Q'Y, and the inverse of the centred cross-products, R^-1 R^-T.
  f.B = TarrayDD(k + 1, q + 1);
  for (int i = 1; i <= q; ++i) {
    const double* qty = column(Y, i);
    for (int a = 1; a <= p; ++a) {
      double s = 0;
      for (int c = a; c <= p; ++c)
        s += Rinv[a][c] * qty[c - 1];
      f.B[a + 1][i] = s;
    }
  }
  TarrayDD Sinv(k, k);
  for (int a = 1; a <= p; ++a)
    for (int b = a; b <= p; ++b) {
      double s = 0;
      for (int c = b; c <= p; ++c)
        s += Rinv[a][c] * Rinv[b][c];
      Sinv[a][b] = Sinv[b][a] = s;
    }
  // The inverse of [1 | X]'[1 | X] from that of the centred block.
  f.inverse = TarrayDD(k + 1, k + 1);
  double corner = 1.0 / n;
  for (int a = 1; a <= p; ++a) {
    double s = 0;
    for (int b = 1; b <= p; ++b) {
      s += Sinv[a][b] * xmean[b];
      f.inverse[a + 1][b + 1] = Sinv[a][b];
    }
    f.inverse[1][a + 1] = f.inverse[a + 1][1] = -s;
    corner += xmean[a] * s;
  }
  f.inverse[1][1] = corner;
  for (int i = 1; i <= q; ++i) {
    double c = f.ymean[i];
    for (int j = 1; j <= p; ++j)
      c -= xmean[j] * f.B[j + 1][i];
    f.B[1][i] = c;
  }

  f.sst = TarrayD(q + 1);
  f.E = TarrayDD(q + 1, q + 1);
  f.H = TarrayDD(q + 1, q + 1);
  TarrayD fitted(q + 1), resid(q + 1), xc(p + 1);
  for (int r = 1; r <= n; ++r) {
    const double* d = data[r];
    for (int j = 1; j <= p; ++j)
      xc[j] = d[firstx + j - 1] - xmean[j];
    for (int i = 1; i <= q; ++i) {
      double h = 0;
      for (int j = 1; j <= p; ++j)
        h += f.B[j + 1][i] * xc[j];
      const double yc = d[firsty + i - 1] - f.ymean[i];
      fitted[i] = h;
      resid[i] = yc - h;
      f.sst[i] += yc * yc;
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

double singlersquared(const TarrayD& y, const TarrayD& x, int n) {
  const double sx = stdev(x);
  if (sx == 0) return 0;
  const double r = std::clamp(covariance(y, x, n) / (stdev(y) * sx), -1.0, 1.0);
  return r * r;
}

bool dropvariable(const Tmultifit& f, int j, TarrayDD& Hj) {
  // Leaving out one variable raises the residual cross-products by b b' / c, b its coefficients
  // (one per dependent) and c its diagonal element of the inverse.
  const int q = f.q;
  const double c = f.inverse[j + 1][j + 1];
  if (!(c > 0)) return false;
  Hj = TarrayDD(q + 1, q + 1);
  for (int i = 1; i <= q; ++i)
    for (int l = 1; l <= q; ++l)
      Hj[i][l] = f.B[j + 1][i] * f.B[j + 1][l] / c;
  return true;
}

double tprobability(double t, double df) { return incompletebeta(df / 2, 0.5, df / (df + t * t)); }

double fprobability(double F, double df1, double df2) {
  const double p = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F));
  return p > 1 ? 2 - p : p;
}

Tdeterminant lufactordeterminant(TarrayDD a, int n) {
  Tdeterminant det;
  TarrayI indx(n + 1);
  double d = 1;
  det.ok = ludecompose(a, n, indx, d);
  ludeterminant(a, n, d, det.sign, det.logabs);
  return det;
}

bool wilkslambda(const Tdeterminant& detE, const TarrayDD& T, int n, double& lambda) {
  const Tdeterminant detT = lufactordeterminant(T, n);
  if (!detT.ok || detT.sign == 0) return false;
  lambda = detE.sign == 0 ? 0 : detE.sign * detT.sign * std::exp(detE.logabs - detT.logabs);
  return true;
}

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
