#include "numlib/allometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "numlib/eigen.h"
#include "numlib/mathfunctions.h"
#include "numlib/randomgenerators.h"
#include "numlib/svd.h"

namespace lumo {

namespace {

void centrecolumns(TarrayDD& a, int M, int N) {
  for (int j = 1; j <= N; ++j) {
    double s = 0;
    for (int i = 1; i <= M; ++i)
      s += a[i][j];
    const double m = s / M;
    for (int i = 1; i <= M; ++i)
      a[i][j] -= m;
  }
}

}  // namespace

Tallometrystatus commonallometry(const TarrayDD& coords, int first, int M, int N, const TarrayD& sizes,
                                 const TarrayI& groups, int ng, int cap,
                                 const std::function<void(double, double)>& step, Tcommonallometry& out) {
  // Size that is constant inside each group leaves the direction 0 / 0.
  {
    std::vector<double> seen(ng + 1, 0);
    std::vector<char> has(ng + 1, 0);
    bool varies = false;
    for (int i = 1; i <= M && !varies; ++i) {
      const int g = groups[i];
      if (g < 1 || g > ng) continue;
      if (!has[g]) {
        has[g] = 1;
        seen[g] = sizes[i];
      } else if (sizes[i] != seen[g]) {
        varies = true;
      }
    }
    if (!varies) return Tallometrystatus::sizeconstant;
  }

  Tcommonallometry r;
  r.M = M;
  r.N = N;
  r.meanshape = TarrayD(N + 1);
  r.landcenter = TarrayDD(M + 1, N + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      r.meanshape[j] += coords[i][j + first - 1];
  for (int j = 1; j <= N; ++j)
    r.meanshape[j] /= M;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      r.landcenter[i][j] = coords[i][j + first - 1] - r.meanshape[j];

  // Within-group centring: rows of no group keep 0.
  TarrayDD X(M + 1, N + 1);
  {
    TarrayDD gmean(ng + 1, N + 1);
    std::vector<int> count(ng + 1, 0);
    for (int i = 1; i <= M; ++i) {
      const int g = groups[i];
      if (g < 1 || g > ng) continue;
      ++count[g];
      for (int j = 1; j <= N; ++j)
        gmean[g][j] += coords[i][j + first - 1];
    }
    for (int i = 1; i <= M; ++i) {
      const int g = groups[i];
      if (g < 1 || g > ng) continue;
      for (int j = 1; j <= N; ++j)
        X[i][j] = coords[i][j + first - 1] - gmean[g][j] / count[g];
    }
  }
  centrecolumns(X, M, N);

  double S = 0;
  for (int i = 1; i <= M; ++i)
    S += sizes[i] * sizes[i];
  r.a = TarrayD(N + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      r.a[j] += X[i][j] * sizes[i];
  double len = 0;
  for (int j = 1; j <= N; ++j) {
    r.a[j] /= S;
    len += r.a[j] * r.a[j];
  }
  len = std::sqrt(len);
  // Shapes that do not vary at all leave a at 0.
  if (len > 0)
    for (int j = 1; j <= N; ++j)
      r.a[j] /= len;

  // Each shape less its part along a: X - (X a) a', row by row rather than through the N x N product.
  TarrayDD R(M + 1, N + 1);
  for (int i = 1; i <= M; ++i) {
    double t = 0;
    for (int j = 1; j <= N; ++j)
      t += X[i][j] * r.a[j];
    for (int j = 1; j <= N; ++j)
      R[i][j] = X[i][j] - t * r.a[j];
  }
  centrecolumns(R, M, N);
  // Values that overflowed on the way (a coordinate of 1e300) leave nothing to decompose.
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (!std::isfinite(R[i][j]))
        throw std::domain_error(std::isnan(R[i][j]) ? "Invalid floating point operation"
                                                    : "Floating point overflow");

  r.d = TarrayD(N + 1);
  r.v = TarrayDD(N + 1, N + 1);
  std::int32_t err = 0;
  if (step)
    svdecompose(R, M, N, r.d, r.v, err, step, false);
  else
    svdecompose(R, M, N, r.d, r.v, err, false, false);
  if (err) return Tallometrystatus::failed;
  for (int k = 1; k <= N; ++k) {
    r.d[k] = r.d[k] * r.d[k] / (M - 1);
    // Or variances that overflow.
    if (!std::isfinite(r.d[k]))
      throw std::domain_error(std::isnan(r.d[k]) ? "Invalid floating point operation"
                                                 : "Floating point overflow");
  }
  sorteigen(r.d, r.v, N);
  r.numcomp = std::min(cap, M - 1);
  for (int k = 1; k <= r.numcomp - 1; ++k)
    r.total += std::fabs(r.d[k]);
  if (r.total == 0) {
    out = std::move(r);
    return Tallometrystatus::zerovariance;
  }
  for (int k = 1; k <= N; ++k) {
    double s = 0;
    for (int j = 1; j <= N; ++j)
      s += r.v[j][k];
    if (s < 0)
      for (int j = 1; j <= N; ++j)
        r.v[j][k] = -r.v[j][k];
  }

  // The straight line of every coordinate on size; the columns of X have zero mean.
  double fit = 0, res = 0;
  TarrayD y(M + 1);
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= M; ++i)
      y[i] = X[i][j];
    double b0 = 0, b1 = 0, e0 = 0, e1 = 0, chi2 = 0, q = 0;
    bool e = false;
    linefit(sizes, y, M, TarrayD(), 0, b0, b1, e0, e1, chi2, q, false, e);
    for (int i = 1; i <= M; ++i) {
      const double f = b0 + b1 * sizes[i];
      fit += f * f;
      res += (y[i] - f) * (y[i] - f);
    }
  }
  r.R2 = fit / (fit + res);
  out = std::move(r);
  return Tallometrystatus::ok;
}

namespace {

// The first principal component of the centred rows of Y over its mean loading, with the share of
// the variance: from the decomposition of Y itself, or of its cross-products when byproducts (the
// same right vectors, and w^2 as its singular values, at a fraction of the work for the many rows
// of a bootstrap).
Tcoefficientstatus firstcomponent(TarrayDD& Y, int M, int N, bool byproducts, TarrayD& w, TarrayDD& V,
                                  TarrayDD& C, TarrayD& coeffs, double* percent, bool quiet,
                                  const std::function<void()>& checkpoint = {}) {
  centrecolumns(Y, M, N);
  std::int32_t err = 0;
  if (byproducts) {
    // Row by row, each product added to its sum in the order of the rows as a sum per pair of
    // columns would add it, so the sums are the same to the bit; the rows are read as they lie.
    for (int j = 1; j <= N; ++j)
      for (int k = j; k <= N; ++k)
        C[j][k] = 0;
    for (int i = 1; i <= M; ++i) {
      // The products of many rows take a good part of a second: a place to end the run.
      if (checkpoint && i % 1024 == 0) checkpoint();
      const double* y = Y[i];
      for (int j = 1; j <= N; ++j) {
        const double a = y[j];
        double* c = C[j];
        for (int k = j; k <= N; ++k)
          c[k] += a * y[k];
      }
    }
    for (int j = 1; j <= N; ++j)
      for (int k = j + 1; k <= N; ++k)
        C[k][j] = C[j][k];
    svdecompose(C, N, N, w, V, err, false, quiet);
    if (err) return Tcoefficientstatus::failed;
    for (int k = 1; k <= N; ++k)
      w[k] /= M - 1;
  } else {
    svdecompose(Y, M, N, w, V, err, false, quiet, checkpoint);
    if (err) return Tcoefficientstatus::failed;
    for (int k = 1; k <= N; ++k)
      w[k] = w[k] * w[k] / (M - 1);
  }
  sorteigen(w, V, N);
  double ubar = 0;
  for (int i = 1; i <= N; ++i)
    ubar += V[i][1];
  ubar /= N;
  if (percent) {
    double total = 0;
    for (int k = 1; k <= N; ++k)
      total += std::fabs(w[k]);
    *percent = w[1] * 100 / total;
  }
  if (ubar == 0) {
    for (int i = 1; i <= N; ++i)
      coeffs[i] = 0;
    return Tcoefficientstatus::zeromean;
  }
  for (int i = 1; i <= N; ++i)
    coeffs[i] = V[i][1] / ubar;
  return Tcoefficientstatus::ok;
}

}  // namespace

Tcoefficientstatus allometrycoefficients(const TarrayDD& logged, int M, int N, TarrayD& coeffs,
                                         double& percent, bool quiet,
                                         const std::function<void()>& checkpoint) {
  TarrayDD X(M + 1, N + 1), V(N + 1, N + 1), C;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      X[i][j] = logged[i][j];
  TarrayD w(N + 1);
  coeffs = TarrayD(N + 1);
  return firstcomponent(X, M, N, false, w, V, C, coeffs, &percent, quiet, checkpoint);
}

bool allometrybootstrap(const TarrayDD& logged, int M, int N, int B, TarrayD& lo, TarrayD& hi, bool quiet,
                        const Tstepfunction& step) {
  // Value b of measurement i at values[(i - 1) B + b - 1].
  std::vector<double> values(static_cast<std::size_t>(N) * B);
  TarrayDD Y(M + 1, N + 1), V(N + 1, N + 1), C(N + 1, N + 1);
  TarrayD w(N + 1), c(N + 1);
  std::function<void()> checkpoint;
  int replicate = 0;
  if (step) checkpoint = [&] { step(replicate - 1, B); };
  for (int b = 1; b <= B; ++b) {
    replicate = b;
    if (step) step(b - 1, B);
    for (int m = 1; m <= M; ++m) {
      const int k = secondrandomint(M);
      for (int j = 1; j <= N; ++j)
        Y[m][j] = logged[k + 1][j];
    }
    if (firstcomponent(Y, M, N, true, w, V, C, c, nullptr, quiet, checkpoint) == Tcoefficientstatus::failed)
      return false;
    for (int i = 1; i <= N; ++i)
      values[static_cast<std::size_t>(i - 1) * B + (b - 1)] = c[i];
  }
  const int plo = std::clamp(static_cast<int>((B + 1) * 0.025), 1, B);
  const int phi = std::clamp(static_cast<int>((B + 1) * 0.975), 1, B);
  lo = TarrayD(N + 1);
  hi = TarrayD(N + 1);
  for (int i = 1; i <= N; ++i) {
    auto begin = values.begin() + static_cast<std::ptrdiff_t>(i - 1) * B;
    std::sort(begin, begin + B);
    lo[i] = begin[plo - 1];
    hi[i] = begin[phi - 1];
  }
  return true;
}

}  // namespace lumo
