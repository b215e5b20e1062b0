#include "numlib/discriminant.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/eigen.h"
#include "numlib/linearsystems.h"

namespace lumo {

namespace {

// Eigenvalues of the within-group scatter below this take their direction out of the axes.
constexpr double scattertolerance = 1e-7;
// A leave-one-out scatter W - c e e' whose rank-one update leaves less than this of 1 is singular.
constexpr double downdatetolerance = 1e-10;

// A copy of the symmetric a decomposed with its eigenvalues descending.
void sortedeigen(const TarrayDD& a, int n, TarrayD& d, TarrayDD& v) {
  TarrayDD work = a;
  d = TarrayD(n + 1);
  v = TarrayDD(n + 1, n + 1);
  std::int32_t nrot = 0;
  jacobieigen(work, n, d, v, nrot, false);
  sorteigen(d, v, n);
}

}  // namespace

cvafailure canonicalvariates(TarrayDD& B, int n, int mk, const TarrayI& groups, int ng, Tcvaresult& r,
                             const std::function<void(double done, double total)>& progress) {
  // Two passes over the rows cost: the within-group scatter, then the classifications.
  auto step = [&](double done) {
    if (progress) progress(done, 2.0 * n);
  };
  auto groupof = [&](int i) { return groups[i] >= 1 && groups[i] <= ng ? groups[i] : 0; };
  r = Tcvaresult{};
  const int naxes = std::max(0, std::min(ng - 1, mk));
  r.naxes = naxes;

  TarrayD grand(mk + 1);
  int N = 0;
  for (int i = 1; i <= n; ++i)
    if (groupof(i)) {
      ++N;
      for (int j = 1; j <= mk; ++j)
        grand[j] += B[i][j];
    }
  for (int j = 1; j <= mk; ++j)
    grand[j] = N > 0 ? grand[j] / N : 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= mk; ++j)
      B[i][j] -= grand[j];

  r.nwg = TarrayI(ng + 1);
  r.Gmeans = TarrayDD(ng + 1, mk + 1);
  for (int i = 1; i <= n; ++i)
    if (const int g = groupof(i)) {
      ++r.nwg[g];
      for (int j = 1; j <= mk; ++j)
        r.Gmeans[g][j] += B[i][j];
    }
  for (int g = 1; g <= ng; ++g)
    if (r.nwg[g] > 0)
      for (int j = 1; j <= mk; ++j)
        r.Gmeans[g][j] /= r.nwg[g];

  TarrayDD Bm(mk + 1, mk + 1), W(mk + 1, mk + 1);
  TarrayD e(mk + 1);
  for (int g = 1; g <= ng; ++g) {
    const double w = std::sqrt(static_cast<double>(r.nwg[g]));
    for (int a = 1; a <= mk; ++a)
      e[a] = w * r.Gmeans[g][a];
    for (int a = 1; a <= mk; ++a)
      for (int b = 1; b <= mk; ++b)
        Bm[a][b] += e[a] * e[b];
  }
  for (int i = 1; i <= n; ++i) {
    step(i - 1);
    if (const int g = groupof(i)) {
      for (int a = 1; a <= mk; ++a)
        e[a] = B[i][a] - r.Gmeans[g][a];
      for (int a = 1; a <= mk; ++a) {
        double* row = W[a];
        const double ea = e[a];
        for (int b = a; b <= mk; ++b)
          row[b] += ea * e[b];
      }
    }
  }
  for (int a = 1; a <= mk; ++a)
    for (int b = 1; b < a; ++b)
      W[a][b] = W[b][a];
  const double dfw = N - ng;
  r.covW = TarrayDD(mk + 1, mk + 1);
  for (int a = 1; a <= mk; ++a)
    for (int b = 1; b <= mk; ++b)
      r.covW[a][b] = W[a][b] / dfw;

  // Whitening by the eigenvectors of W, scaled with the eigenvalues of the pooled covariance so that
  // the scores have within-group variance 1.
  TarrayD lambda, mu;
  TarrayDD V, Vs;
  sortedeigen(W, mk, lambda, V);
  sortedeigen(r.covW, mk, mu, Vs);
  TarrayD f(mk + 1), h(mk + 1);
  for (int k = 1; k <= mk; ++k)
    if (lambda[k] >= scattertolerance) {
      f[k] = 1 / std::sqrt(lambda[k]);
      h[k] = mu[k] > 0 ? 1 / std::sqrt(mu[k]) : 0;
    }
  TarrayDD T(mk + 1, mk + 1), M(mk + 1, mk + 1);
  for (int a = 1; a <= mk; ++a)
    for (int l = 1; l <= mk; ++l) {
      double s = 0;
      for (int b = 1; b <= mk; ++b)
        s += Bm[a][b] * V[b][l];
      T[a][l] = s;
    }
  for (int k = 1; k <= mk; ++k)
    for (int l = 1; l <= mk; ++l) {
      double s = 0;
      for (int a = 1; a <= mk; ++a)
        s += V[a][k] * T[a][l];
      M[k][l] = f[k] * s * f[l];
    }
  TarrayD theta;
  TarrayDD U;
  sortedeigen(M, mk, theta, U);

  r.theta = TarrayD(naxes + 1);
  r.percent = TarrayD(naxes + 1);
  double total = 0;
  for (int k = 1; k <= naxes; ++k) {
    r.theta[k] = theta[k];
    total += theta[k];
  }
  for (int k = 1; k <= naxes; ++k)
    r.percent[k] = total == 0 ? 0 : 100 * theta[k] / total;

  r.CV = TarrayDD(mk + 1, naxes + 1);
  for (int a = 1; a <= mk; ++a)
    for (int b = 1; b <= naxes; ++b) {
      double s = 0;
      for (int k = 1; k <= mk; ++k)
        s += V[a][k] * h[k] * U[k][b];
      r.CV[a][b] = s;
    }
  r.CVscores = TarrayDD(n + 1, naxes + 1);
  for (int i = 1; i <= n; ++i)
    for (int b = 1; b <= naxes; ++b) {
      double s = 0;
      for (int j = 1; j <= mk; ++j)
        s += B[i][j] * r.CV[j][b];
      r.CVscores[i][b] = s;
    }
  r.CVvis = TarrayDD(mk + 1, naxes + 1);
  for (int a = 1; a <= mk; ++a)
    for (int b = 1; b <= naxes; ++b) {
      double s = 0;
      for (int k = 1; k <= mk; ++k)
        s += r.covW[a][k] * r.CV[k][b];
      r.CVvis[a][b] = s;
    }

  r.classified = TarrayI(n + 1);
  r.jackknifed = TarrayI(n + 1);
  TarrayDD A = r.covW, rhs(mk + 1, 2);
  std::int32_t err = 0;
  Gauss(A, mk, rhs, 1, err, true);
  if (err) return cvafailure::singular;

  // Distances are taken as (x - m)' A (x - m) from A x and the products A m of the group means, so
  // that a row costs one matrix-vector product whatever the number of groups.
  TarrayDD Am(ng + 1, mk + 1);
  for (int g = 1; g <= ng; ++g)
    for (int a = 1; a <= mk; ++a) {
      double s = 0;
      for (int b = 1; b <= mk; ++b)
        s += A[a][b] * r.Gmeans[g][b];
      Am[g][a] = s;
    }
  TarrayD Ax(mk + 1), Ae(mk + 1);
  auto quadratic = [&](const double* x, int g, double& t) {
    // (x - m_g)' A (x - m_g), and in t the product e' A (x - m_g) with Ae = A e.
    double d = 0;
    t = 0;
    for (int a = 1; a <= mk; ++a) {
      const double y = x[a] - r.Gmeans[g][a], Ay = Ax[a] - Am[g][a];
      d += y * Ay;
      t += Ae[a] * y;
    }
    return d;
  };
  constexpr double none = std::numeric_limits<double>::infinity();
  bool crossvalidated = true;
  for (int i = 1; i <= n; ++i) {
    step(n + i - 1);
    const double* x = B[i];
    for (int a = 1; a <= mk; ++a) {
      double s = 0;
      for (int b = 1; b <= mk; ++b)
        s += A[a][b] * x[b];
      Ax[a] = s;
    }
    double t, best = none;
    for (int g = 1; g <= ng; ++g)
      if (r.nwg[g] > 0)
        if (const double d = quadratic(x, g, t); d < best) {
          best = d;
          r.classified[i] = g;
        }

    const int own = groupof(i);
    if (!own) {
      r.jackknifed[i] = cvaungrouped;
      continue;
    }
    if (!crossvalidated) continue;
    // Leaving the row out moves only its own group's mean and takes a rank-one term off W:
    // W' = W - c e e' with e its offset from that mean and c = n/(n - 1). The inverse follows by
    // Sherman-Morrison; distances are compared up to the common factor of the divisor, and the
    // origin does not enter them, so the copies need no centring of their own. A group left empty
    // takes no part in the search.
    for (int a = 1; a <= mk; ++a)
      Ae[a] = Ax[a] - Am[own][a];
    const int size = r.nwg[own];
    double c = 0, qa = 0, denom = 1;
    if (size > 1) {
      c = static_cast<double>(size) / (size - 1);
      qa = quadratic(x, own, t);
      denom = 1 - c / dfw * qa;
      if (denom < downdatetolerance) {
        crossvalidated = false;
        continue;
      }
    }
    best = none;
    for (int g = 1; g <= ng; ++g) {
      if (r.nwg[g] == 0 || (g == own && size == 1)) continue;
      double d;
      if (g == own) {
        d = c * c * qa / denom;
      } else {
        d = quadratic(x, g, t);
        if (size > 1) d += c / dfw * t * t / denom;
      }
      if (d < best) {
        best = d;
        r.jackknifed[i] = g;
      }
    }
  }
  return crossvalidated ? cvafailure::none : cvafailure::crossvalidation;
}

}  // namespace lumo
