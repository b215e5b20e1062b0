#include "numlib/multinormality.h"

#include <cmath>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/eigen.h"
#include "numlib/linearsystems.h"
#include "numlib/mathfunctions.h"

namespace lumo {

void centredcovariance(const TarrayDD& X, int n, int p, TarrayDD& C) { centredcovariance(X, n, p, C, {}); }

void centredcovariance(const TarrayDD& X, int n, int p, TarrayDD& C, const std::function<void(int row)>& step) {
  C = TarrayDD(p + 1, p + 1, 0.0);
  for (int r = 1; r <= n; ++r) {
    if (step) step(r);
    const double* x = &X[r][0];
    for (int i = 1; i <= p; ++i) {
      const double xi = x[i];
      double* c = &C[i][0];
      for (int j = i; j <= p; ++j)
        c[j] += xi * x[j];
    }
  }
  for (int i = 1; i <= p; ++i)
    for (int j = i; j <= p; ++j) {
      C[i][j] /= n - 1;
      C[j][i] = C[i][j];
    }
}

namespace {

// Doornik and Hansen's transformations of one transformed variable's skewness (D'Agostino) and
// kurtosis (Wilson-Hilferty cube root of a gamma); false when either is undefined for this n.
bool omnibusterms(double n, double sumy2, double sumy3, double sumy4, double& z1, double& z2) {
  const double sqrtb1 = std::sqrt(n) * sumy3 / std::pow(sumy2, 1.5);
  const double b1 = sqrtb1 * sqrtb1;
  const double b2 = n * sumy4 / (sumy2 * sumy2);
  double beta = 3 * (n * n + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2) * (n + 5) * (n + 7) * (n + 9));
  if (beta < 1) beta = 1;
  const double w2 = std::sqrt(2 * (beta - 1)) - 1;
  if (w2 <= 1) return false;
  const double delta = 1 / std::sqrt(std::log(std::sqrt(w2)));
  const double y1 = sqrtb1 * std::sqrt((w2 - 1) / 2 * (n + 1) * (n + 3) / (6 * (n - 2)));
  z1 = delta * std::log(y1 + std::sqrt(y1 * y1 + 1));
  const double d = (n - 3) * (n + 1) * (n * n + 15 * n - 4);
  const double a = (n - 2) * (n + 5) * (n + 7) * (n * n + 27 * n - 70) / (6 * d);
  const double c = (n - 7) * (n + 5) * (n + 7) * (n * n + 2 * n - 5) / (6 * d);
  const double k = (n + 5) * (n + 7) * (n * n * n + 37 * n * n + 11 * n - 313) / (12 * d);
  const double alpha = a + b1 * c;
  const double chi = 2 * k * (b2 - 1 - b1);
  if (alpha <= 0) return false;
  z2 = (std::cbrt(std::fabs(chi) / (2 * alpha)) - 1 + 1 / (9 * alpha)) * std::sqrt(9 * alpha);
  return true;
}

// Sum over all pairs of rows of (x_i' A x_j)^3 for symmetric A = Q diag(mu) Q': with w = Q'x it is
// the sum over axes a, b, c of mu_a mu_b mu_c (sum_i w_ia w_ib w_ic)^2, so only the p^3/6 distinct
// third-order sums are held, never the n x n matrix. A need not be positive definite.
double sumofcubes(const TarrayDD& X, int n, int p, const TarrayD& mu, const TarrayDD& Q,
                  const std::function<void(int row)>& step) {
  std::vector<std::size_t> base(static_cast<std::size_t>(p) * p);
  std::size_t size = 0;
  for (int a = 0; a < p; ++a)
    for (int b = a; b < p; ++b) {
      base[static_cast<std::size_t>(a) * p + b] = size;
      size += static_cast<std::size_t>(p - b);
    }
  std::vector<double> t(size, 0.0), w(static_cast<std::size_t>(p));
  for (int r = 1; r <= n; ++r) {
    if (step) step(r);
    for (int a = 0; a < p; ++a) {
      double s = 0;
      for (int l = 1; l <= p; ++l)
        s += Q[l][a + 1] * X[r][l];
      w[static_cast<std::size_t>(a)] = s;
    }
    for (int a = 0; a < p; ++a)
      for (int b = a; b < p; ++b) {
        const double wab = w[static_cast<std::size_t>(a)] * w[static_cast<std::size_t>(b)];
        double* out = &t[base[static_cast<std::size_t>(a) * p + b]] - b;
        for (int c = b; c < p; ++c)
          out[c] += wab * w[static_cast<std::size_t>(c)];
      }
  }
  double sum = 0;
  for (int a = 0; a < p; ++a)
    for (int b = a; b < p; ++b) {
      const double* in = &t[base[static_cast<std::size_t>(a) * p + b]] - b;
      for (int c = b; c < p; ++c) {
        // the number of orderings of the axes (a, b, c)
        const double times = (a == b && b == c) ? 1 : (a == b || b == c) ? 3 : 6;
        sum += times * mu[a + 1] * mu[b + 1] * mu[c + 1] * in[c] * in[c];
      }
    }
  return sum;
}

}  // namespace

Tmultinormresult multinormtests(const TarrayDD& X, int n, int p,
                                const std::function<void(double done, double total)>& progress) {
  Tmultinormresult r;
  // The four passes over the rows, weighed by their work per row: the covariances, the transformed
  // variables, the third-order sums and the squared distances.
  const double pp2 = double(p) * p, wcov = pp2 / 2, wtrans = pp2, wcubes = pp2 * p / 6, wdist = pp2;
  const double total = double(n) * (wcov + wtrans + wcubes + wdist);
  auto pass = [&](double before, double weight) {
    std::function<void(int)> f;
    if (progress)
      f = [&progress, before, weight, total](int row) { progress(before + weight * (row - 1), total); };
    return f;
  };
  const double nrows = n;
  TarrayDD S;
  centredcovariance(X, n, p, S, pass(0, wcov));
  // A variance that overflowed would make every correlation NaN and the rank seem 0.
  for (int i = 1; i <= p; ++i)
    if (!std::isfinite(S[i][i])) {
      r.fail = Tmultinormfail::overflow;
      return r;
    }
  for (int i = 1; i <= p; ++i)
    if (std::fabs(S[i][i]) < 1e-30) {
      r.fail = Tmultinormfail::zerovariance;
      return r;
    }

  TarrayDD R(p + 1, p + 1, 0.0), H(p + 1, p + 1, 0.0);
  TarrayD lambda(p + 1, 0.0);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j)
      R[i][j] = S[i][j] / (std::sqrt(S[i][i]) * std::sqrt(S[j][j]));
  std::int32_t nrot = 0;
  jacobieigen(R, p, lambda, H, nrot, false);
  sorteigen(lambda, H, p);
  for (int k = 1; k <= p; ++k)
    if (lambda[k] < 1e-10) {
      r.fail = Tmultinormfail::notfullrank;
      r.rank = k - 1;
      return r;
    }

  // T = H diag(1/sqrt(lambda)) H' V, V the inverse standard deviations
  TarrayDD T(p + 1, p + 1, 0.0);
  for (int i = 1; i <= p; ++i)
    for (int l = 1; l <= p; ++l) {
      double s = 0;
      for (int k = 1; k <= p; ++k)
        s += H[i][k] * H[l][k] / std::sqrt(lambda[k]);
      T[i][l] = s / std::sqrt(S[l][l]);
    }
  std::vector<double> s2(static_cast<std::size_t>(p) + 1, 0.0), s3(s2), s4(s2);
  const std::function<void(int)> transformed = pass(nrows * wcov, wtrans);
  for (int row = 1; row <= n; ++row) {
    if (transformed) transformed(row);
    for (int i = 1; i <= p; ++i) {
      double y = 0;
      for (int l = 1; l <= p; ++l)
        y += T[i][l] * X[row][l];
      const double y2 = y * y;
      s2[static_cast<std::size_t>(i)] += y2;
      s3[static_cast<std::size_t>(i)] += y2 * y;
      s4[static_cast<std::size_t>(i)] += y2 * y2;
    }
  }
  r.omnibus = true;
  for (int i = 1; i <= p && r.omnibus; ++i) {
    double z1 = 0, z2 = 0;
    const auto k = static_cast<std::size_t>(i);
    r.omnibus = omnibusterms(n, s2[k], s3[k], s4[k], z1, z2);
    if (r.omnibus) r.Ep += z1 * z1 + z2 * z2;
  }
  if (r.omnibus) r.omnibusp = GAMMQ(p, r.Ep / 2);

  TarrayDD A = S, none;
  std::int32_t err = 0;
  Gauss(A, p, none, 0, err, true);
  if (err != 0) {
    r.fail = Tmultinormfail::singular;
    return r;
  }
  // The inverse as Gauss leaves it is symmetric only up to rounding.
  TarrayDD Asym(p + 1, p + 1, 0.0), Q(p + 1, p + 1, 0.0);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j)
      Asym[i][j] = (A[i][j] + A[j][i]) / 2;
  TarrayD mu(p + 1, 0.0);
  TarrayDD Acopy = Asym;
  std::int32_t iter = 0;
  eigensymmetric(Acopy, p, mu, Q, iter, true);

  const double nn = n;
  r.b1p = sumofcubes(X, n, p, mu, Q, pass(nrows * (wcov + wtrans), wcubes)) / (nn * nn);
  if (r.b1p < 0) {
    r.illconditioned = true;
    r.b1p = 0.0001;
  }
  double sumd2 = 0;
  const std::function<void(int)> distances = pass(nrows * (wcov + wtrans + wcubes), wdist);
  for (int row = 1; row <= n; ++row) {
    if (distances) distances(row);
    double d = 0;
    for (int i = 1; i <= p; ++i) {
      double ax = 0;
      for (int j = 1; j <= p; ++j)
        ax += Asym[i][j] * X[row][j];
      d += X[row][i] * ax;
    }
    sumd2 += d * d;
  }
  r.b2p = sumd2 / nn;
  const double pp = p;
  r.df = pp * (pp + 1) * (pp + 2) / 6;
  r.A = nn * r.b1p / 6;
  r.Ap = GAMMQ(r.df / 2, r.A / 2);
  const double kc = (pp + 1) * (nn + 1) * (nn + 3) / (nn * ((nn + 1) * (pp + 1) - 6));
  r.Ac = nn * r.b1p * kc / 6;
  r.Acp = GAMMQ(r.df / 2, r.Ac / 2);
  r.z = (r.b2p - pp * (pp + 2)) / std::sqrt(8 * pp * (pp + 2) / nn);
  r.zp = 2 * (1 - erfc(-std::fabs(r.z) / std::sqrt(2.0)) / 2);
  return r;
}

}  // namespace lumo
