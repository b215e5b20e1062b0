#include "numlib/multitaper.h"

#include <algorithm>
#include <cmath>

#include "numlib/fft.h"
#include "numlib/numlibmessage.h"

namespace lumo {

namespace {

// Relative machine precision as the eigen-routines take it (twice it in the interval test).
constexpr double machep = 1.25e-15;

void atleast(TarrayD& v, std::ptrdiff_t len) {
  if (v.length() < len) v.setlength(len);
}

// Number of eigenvalues below x1 of the submatrix p..q, counted from p - 1.
std::int32_t sturmcount(const TarrayD& d, const TarrayD& e, const TarrayD& e2, std::int32_t p, std::int32_t q,
                        double x1) {
  std::int32_t s = p - 1;
  double u = 1.0;
  for (std::int32_t i = p; i <= q; ++i) {
    double v;
    if (u != 0.0)
      v = e2[i] / u;
    else
      v = e2[i] == 0.0 ? 0.0 : std::fabs(e[i]) / machep;
    u = d[i] - x1 - v;
    if (u < 0.0) ++s;
  }
  return s;
}

} // namespace

std::int32_t tridiagvalues(std::int32_t n, double eps1, const TarrayD& d, const TarrayD& e, TarrayD& e2,
                           std::int32_t m11, std::int32_t m, TarrayD& w, TarrayI& ind) {
  if (n < 1 || m < 1) return 0;
  if (w.length() <= m) w.setlength(std::ptrdiff_t(m) + 1);
  if (ind.length() <= m) ind.setlength(std::ptrdiff_t(m) + 1);
  // Bisection would never end on a matrix holding infinities or NaNs.
  for (std::int32_t i = 1; i <= n; ++i)
    if (!std::isfinite(d[i]) || !std::isfinite(e[i]) || !std::isfinite(e2[i])) return 3 * n + 1;
  if (m11 < 1 || m11 - 1 + m > n) return 3 * n + 1;

  // Negligible subdiagonals split the matrix; an interval [t1, t2] holds all eigenvalues.
  double xu = d[1], x0 = d[1], u = 0.0, x1;
  for (std::int32_t i = 1; i <= n; ++i) {
    x1 = u;
    u = i != n ? std::fabs(e[i + 1]) : 0.0;
    xu = std::min(d[i] - (x1 + u), xu);
    x0 = std::max(d[i] + (x1 + u), x0);
    if (i == 1 || std::fabs(e[i]) <= machep * (std::fabs(d[i]) + std::fabs(d[i - 1]))) e2[i] = 0.0;
  }
  x1 = std::max(std::fabs(xu), std::fabs(x0)) * machep * n;
  if (x1 == 0.0) x1 = machep; // a zero matrix: keep its eigenvalue 0 inside [t1, t2)
  xu -= x1;
  double t1 = xu;
  x0 += x1;
  double t2 = x0;

  // Narrow [t1, t2] to hold exactly eigenvalues m11 .. m11+m-1, bisecting on the whole matrix
  // until the count below the midpoint is the target.
  auto cut = [&](std::int32_t target) -> bool {
    for (;;) {
      const double v = x1;
      x1 = xu + (x0 - xu) * 0.5;
      if (x1 == v) return false;
      const std::int32_t s = sturmcount(d, e, e2, 1, n, x1);
      if (s < target)
        xu = x1;
      else if (s > target)
        x0 = x1;
      else
        return true;
    }
  };
  const std::int32_t below = m11 - 1;
  if (below != 0) {
    if (!cut(below)) return 3 * n + 1;
    xu = x1;
    t1 = x1;
  }
  const std::int32_t upto = below + m;
  if (upto != n) {
    x0 = t2;
    if (!cut(upto)) return 3 * n + 2;
    t2 = x1;
  }

  TarrayD rv4(std::ptrdiff_t(n) + 1), rv5(std::ptrdiff_t(n) + 1);
  std::int32_t q = 0, r = 0, tag = 0;
  while (r != m && q < n) {
    // Next submatrix p..q with its Gerschgorin interval.
    ++tag;
    const std::int32_t p = q + 1;
    xu = d[p];
    x0 = d[p];
    u = 0.0;
    for (q = p;; ++q) {
      x1 = u;
      u = 0.0;
      double v = 0.0;
      if (q != n) {
        u = std::fabs(e[q + 1]);
        v = e2[q + 1];
      }
      xu = std::min(d[q] - (x1 + u), xu);
      x0 = std::max(d[q] + (x1 + u), x0);
      if (v == 0.0) break;
    }
    x1 = std::max(std::fabs(xu), std::fabs(x0)) * machep;
    if (eps1 <= 0.0) eps1 = -x1;

    std::int32_t m1, m2;
    if (p == q) {
      // Isolated root: wanted when it lies in [t1, t2).
      if (t1 > d[p] || d[p] >= t2) continue;
      m1 = m2 = p;
      rv5[p] = d[p];
    } else {
      x1 *= q - p + 1;
      const double lb = std::max(t1, xu - x1);
      const double ub = std::min(t2, x0 + x1);
      m1 = sturmcount(d, e, e2, p, q, lb) + 1;
      m2 = sturmcount(d, e, e2, p, q, ub);
      if (m1 > m2) continue;
      x0 = ub;
      for (std::int32_t i = m1; i <= m2; ++i) {
        rv5[i] = ub;
        rv4[i] = lb;
      }
      // The k-th eigenvalue, from the largest wanted one down; every Sturm count refines the
      // brackets of the others.
      for (std::int32_t k = m2; k >= m1; --k) {
        xu = lb;
        for (std::int32_t i = k; i >= m1; --i)
          if (xu < rv4[i]) {
            xu = rv4[i];
            break;
          }
        if (x0 > rv5[k]) x0 = rv5[k];
        for (;;) {
          x1 = (xu + x0) * 0.5;
          if (x0 - xu <= 2.0 * machep * (std::fabs(xu) + std::fabs(x0)) + std::fabs(eps1)) break;
          const std::int32_t s = sturmcount(d, e, e2, p, q, x1);
          if (s >= k) {
            x0 = x1;
          } else {
            xu = x1;
            if (s >= m1) {
              rv4[s + 1] = x1;
              if (rv5[s] > x1) rv5[s] = x1;
            } else {
              rv4[m1] = x1;
            }
          }
        }
        rv5[k] = x1;
      }
    }

    // Merge this submatrix's values into w[1..r], ascending, tagged with the submatrix.
    // Rounding can never make the counts exceed m; the bound only keeps w in range.
    m2 = std::min(m2, m1 + (m - r) - 1);
    const std::int32_t s = r;
    r += m2 - m1 + 1;
    std::int32_t j = 1, k = m1;
    for (std::int32_t l = 1; l <= r; ++l) {
      if (j <= s) {
        if (k > m2) break;
        if (rv5[k] >= w[l]) {
          ++j;
          continue;
        }
        for (std::int32_t i = s + l - j; i >= l; --i) {
          w[i + 1] = w[i];
          ind[i + 1] = ind[i];
        }
      }
      w[l] = rv5[k];
      ind[l] = tag;
      ++k;
    }
  }
  return 0;
}

std::int32_t tridiagvectors(std::int32_t n, const TarrayD& d, const TarrayD& e, const TarrayD& e2,
                            std::int32_t m, const TarrayD& w, const TarrayI& ind, TarrayDD& z) {
  if (n < 1 || m < 1) return 0;
  if (z.length() <= n || z.width() <= m) z.setlength(std::ptrdiff_t(n) + 1, std::ptrdiff_t(m) + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t r = 1; r <= m; ++r)
      z[i][r] = 0.0;

  TarrayD rv1(std::ptrdiff_t(n) + 1), rv2(std::ptrdiff_t(n) + 1), rv3(std::ptrdiff_t(n) + 1),
      rv4(std::ptrdiff_t(n) + 1), rv6(std::ptrdiff_t(n) + 1);
  std::int32_t ierr = 0, tag = 0, q = 0;
  const double order = 1.0 - e2[1];
  double x0 = 0.0, eps2 = 0.0, eps3 = 0.0, eps4 = 0.0, uk = 0.0;
  std::int32_t ip = 0;
  while (q < n) {
    const std::int32_t p = q + 1;
    for (q = p; q < n && e2[q + 1] != 0.0; ++q) {
    }
    ++tag;
    std::int32_t s = 0, group = 0;
    for (std::int32_t r = 1; r <= m; ++r) {
      if (ind[r] != tag) continue;
      double x1 = w[r], xu = 1.0;
      bool converged = true;
      if (s == 0 && p == q) {
        rv6[p] = 1.0;
      } else {
        if (s == 0) {
          // eps2 groups close values, eps3 replaces zero pivots and separates equal values,
          // eps4 keeps the start vector small enough not to overflow.
          double norm = std::fabs(d[p]);
          ip = p + 1;
          for (std::int32_t i = ip; i <= q; ++i)
            norm += std::fabs(d[i]) + std::fabs(e[i]);
          eps2 = 1.0e-3 * norm;
          eps3 = machep * norm;
          uk = q - p + 1;
          eps4 = uk * eps3;
          uk = eps4 / std::sqrt(uk);
          s = p;
          group = 0;
        } else if (std::fabs(x1 - x0) >= eps2) {
          group = 0;
        } else {
          ++group;
          if (order * (x1 - x0) <= 0.0) x1 = x0 + order * eps3;
        }

        // Triangular decomposition of (matrix - x1) with interchanges; start vector uk.
        double u = 0.0, v = 0.0;
        for (std::int32_t i = p; i <= q; ++i) {
          rv6[i] = uk;
          if (i != p) {
            if (std::fabs(e[i]) >= std::fabs(u)) {
              xu = u / e[i];
              rv4[i] = xu;
              rv1[i - 1] = e[i];
              rv2[i - 1] = d[i] - x1;
              rv3[i - 1] = i != q ? e[i + 1] : 0.0;
              u = v - xu * rv2[i - 1];
              v = -xu * rv3[i - 1];
              continue;
            }
            xu = e[i] / u;
            rv4[i] = xu;
            rv1[i - 1] = u;
            rv2[i - 1] = v;
            rv3[i - 1] = 0.0;
            u = d[i] - x1 - xu * v;
          } else {
            u = d[i] - x1;
          }
          if (i != q) v = e[i + 1];
        }
        if (u == 0.0) u = eps3;
        rv1[q] = u;
        rv2[q] = 0.0;
        rv3[q] = 0.0;

        for (std::int32_t its = 1;; ++its) {
          for (std::int32_t i = q; i >= p; --i) {
            rv6[i] = (rv6[i] - u * rv2[i] - v * rv3[i]) / rv1[i];
            v = u;
            u = rv6[i];
          }
          // Orthogonal to the earlier vectors of the group of close values.
          std::int32_t j = r;
          for (std::int32_t jj = 1; jj <= group; ++jj) {
            do
              --j;
            while (ind[j] != tag);
            double dot = 0.0;
            for (std::int32_t i = p; i <= q; ++i)
              dot += rv6[i] * z[i][j];
            for (std::int32_t i = p; i <= q; ++i)
              rv6[i] -= dot * z[i][j];
          }
          double norm = 0.0;
          for (std::int32_t i = p; i <= q; ++i)
            norm += std::fabs(rv6[i]);
          if (norm >= 1.0) break;
          if (its == 5) {
            converged = false;
            break;
          }
          if (norm == 0.0) {
            rv6[s] = eps4;
            if (++s > q) s = p;
          } else {
            const double scale = eps4 / norm;
            for (std::int32_t i = p; i <= q; ++i)
              rv6[i] *= scale;
          }
          // Forward elimination on the new right-hand side; rv1[i-1] == e[i] marks a row
          // interchange made in the decomposition.
          for (std::int32_t i = ip; i <= q; ++i) {
            u = rv6[i];
            if (rv1[i - 1] == e[i]) {
              u = rv6[i - 1];
              rv6[i - 1] = rv6[i];
            }
            rv6[i] = u - rv4[i] * rv6[i - 1];
          }
        }
        if (converged) {
          double ss = 0.0;
          for (std::int32_t i = p; i <= q; ++i)
            ss += rv6[i] * rv6[i];
          xu = 1.0 / std::sqrt(ss);
        }
      }
      if (converged) {
        for (std::int32_t i = p; i <= q; ++i)
          z[i][r] = rv6[i] * xu;
      } else {
        ierr = -r; // z[.][r] stays zero
      }
      x0 = x1;
    }
  }
  return ierr;
}

std::int32_t dpsstapers(std::int32_t n, std::int32_t k, TarrayD& lambda, double nw, TarrayD& tapers,
                        TarrayD& sums) {
  if (n < 1 || k < 1) return 1;
  atleast(lambda, std::ptrdiff_t(k) + 1);
  atleast(tapers, std::ptrdiff_t(k) * n);
  atleast(sums, k);

  // The Slepian sequences are the eigenvectors of a tridiagonal matrix; it is negated here so
  // that the best-concentrated sequences belong to its smallest eigenvalues.
  const double W = nw / n;
  const double c = std::cos(6.283185307179586 * W);
  TarrayD d(std::ptrdiff_t(n) + 1), e(std::ptrdiff_t(n) + 1), e2(std::ptrdiff_t(n) + 1);
  for (std::int32_t t = 0; t < n; ++t) {
    const double h = (n - 1) / 2.0 - t;
    d[t + 1] = -c * (h * h);
    e[t + 1] = -double(t) * double(n - t) / 2.0;
    e2[t + 1] = e[t + 1] * e[t + 1];
  }
  const std::int32_t m = std::min(k, n); // a matrix of order n has only n of them
  TarrayD w(std::ptrdiff_t(m) + 1);
  TarrayI ind(std::ptrdiff_t(m) + 1);
  TarrayDD z(std::ptrdiff_t(n) + 1, std::ptrdiff_t(m) + 1);
  // Inverse iteration needs eigenvalues good to about machep times the matrix norm; on the tiny
  // matrices of very short series the absolute 1e-13 is coarser than that, so a vector that did
  // not converge is tried again with the bisection run to machine precision. A failure that
  // remains leaves zero eigenvectors, which become zero tapers below.
  const TarrayD e2in = e2;
  if (tridiagvalues(n, 1e-13, d, e, e2, 1, m, w, ind) != 0 || tridiagvectors(n, d, e, e2, m, w, ind, z) < 0) {
    e2 = e2in;
    if (tridiagvalues(n, 0.0, d, e, e2, 1, m, w, ind) == 0) tridiagvectors(n, d, e, e2, m, w, ind, z);
  }

  // Concentrations from the asymptotic formulas.
  const double pi = 3.141592653589793;
  double dfac = n * pi * W;
  const double drat = 8.0 * dfac;
  dfac = 4.0 * std::sqrt(pi * dfac) * std::exp(-2.0 * dfac);
  for (std::int32_t j = 1; j <= k; ++j) {
    lambda[j] = 1.0 - dfac;
    dfac = dfac * drat / j;
  }
  // The second formula needs a bandwidth below the Nyquist frequency and a logarithm that is
  // not 0; otherwise the first one stands.
  const double arg = 8.0 * n * std::sin(2.0 * pi * W);
  if (arg > 0.0 && arg != 1.0 && std::isfinite(arg)) {
    const double gamma = std::log(arg) + 0.5772156649;
    for (std::int32_t j = 0; j < k; ++j) {
      const double a = pi * (-2.0 * pi * (n * W - j / 2.0 - 0.25) / gamma);
      const double ell = a > 700.0 ? 0.0 : 1.0 / (1.0 + std::exp(a));
      if (ell > lambda[j + 1]) lambda[j + 1] = ell;
    }
  }

  // Mean square 1 for each taper; a vector the iteration could not compute stays zero.
  for (std::int32_t kk = 0; kk < k; ++kk) {
    double* taper = tapers.data() + std::ptrdiff_t(kk) * n;
    double s = 0.0, ss = 0.0;
    for (std::int32_t t = 0; t < n; ++t) {
      taper[t] = kk < m ? z[t + 1][kk + 1] : 0.0;
      s += taper[t];
      ss += taper[t] * taper[t];
    }
    const double rms = std::sqrt(ss / n);
    if (rms > 0.0) {
      for (std::int32_t t = 0; t < n; ++t)
        taper[t] /= rms;
      sums[kk] = s / rms;
    } else {
      sums[kk] = 0.0;
    }
  }
  return 1;
}

void hires(const TarrayD& eigenspectra, const TarrayD& lambda, std::int32_t K, std::int32_t nf, TarrayD& S,
           bool& sqrtproblem) {
  for (std::int32_t f = 0; f < nf; ++f) {
    double sum = 0.0;
    for (std::int32_t k = 0; k < K; ++k)
      sum += eigenspectra[std::ptrdiff_t(k) * nf + f] / (lambda[k + 1] * K);
    // A zero average (a zero window) is a valid 0; only a negative one is a fault.
    if (sum > 0.0) {
      S[f] = std::sqrt(sum);
    } else {
      S[f] = 0.0;
      if (sum < 0.0) sqrtproblem = true;
    }
  }
}

void adaptivespectrum(const TarrayD& eigenspectra, TarrayD& weights, const TarrayD& lambda, std::int32_t K,
                      std::int32_t nf, TarrayD& S, TarrayD& dof, double variance) {
  // Concentrations that are not positive give weight 0 rather than a square root of a
  // negative number.
  TarrayD rootlam(std::max(K, 0)), sk(std::max(K, 0));
  for (std::int32_t k = 0; k < K; ++k)
    rootlam[k] = lambda[k + 1] > 0.0 ? std::sqrt(lambda[k + 1]) : 0.0;
  auto weight = [&](std::int32_t k, double s) {
    const double lam = lambda[k + 1];
    const double den = lam * s + (1.0 - lam);
    return den > 0.0 ? rootlam[k] * s / den : 0.0;
  };
  for (std::int32_t f = 0; f < nf; ++f) {
    double est = 0.0;
    if (variance > 0.0) {
      for (std::int32_t k = 0; k < K; ++k)
        sk[k] = eigenspectra[std::ptrdiff_t(k) * nf + f] / variance;
      est = K >= 2 ? (sk[0] + sk[1]) / 2.0 : K == 1 ? sk[0] : 0.0;
      for (std::int32_t it = 1; it <= 20 && est > 0.0; ++it) {
        double sw2 = 0.0, sws = 0.0;
        for (std::int32_t k = 0; k < K; ++k) {
          const double wk = weight(k, est);
          sw2 += wk * wk;
          sws += wk * wk * sk[k];
        }
        if (!(sw2 > 0.0)) {
          est = 0.0;
          break;
        }
        const double next = sws / sw2;
        if (std::fabs(next - est) / est < 3e-4) break;
        est = next;
      }
    }
    // No power (or no usable weights): estimate 0 with the least degrees of freedom.
    if (!(est > 0.0)) {
      for (std::int32_t k = 0; k < K; ++k)
        weights[std::ptrdiff_t(k) * nf + f] = 0.0;
      S[f] = 0.0;
      dof[f] = 2.0;
      continue;
    }
    double sw2 = 0.0;
    for (std::int32_t k = 0; k < K; ++k) {
      const double wk = weight(k, est);
      weights[std::ptrdiff_t(k) * nf + f] = wk;
      sw2 += wk * wk;
    }
    const double w0 = weights[f];
    S[f] = est * variance;
    dof[f] = w0 != 0.0 ? 2.0 * sw2 / (w0 * w0) : 2.0;
  }
}

void harmonicftest(const TarrayD& re, const TarrayD& im, std::int32_t nf, std::int32_t K, TarrayD& F,
                   const TarrayD& sums) {
  double su = 0.0;
  for (std::int32_t k = 0; k < K; ++k)
    su += sums[k] * sums[k];
  for (std::int32_t f = 0; f < nf; ++f) {
    if (!(su > 0.0)) {
      F[f] = 0.0;
      continue;
    }
    double mur = 0.0, mui = 0.0;
    for (std::int32_t k = 0; k < K; ++k) {
      mur += sums[k] * re[std::ptrdiff_t(k) * nf + f];
      mui += sums[k] * im[std::ptrdiff_t(k) * nf + f];
    }
    mur /= su;
    mui /= su;
    double den = 0.0;
    for (std::int32_t k = 0; k < K; ++k) {
      const double dr = re[std::ptrdiff_t(k) * nf + f] - mur * sums[k];
      const double di = im[std::ptrdiff_t(k) * nf + f] - mui * sums[k];
      den += dr * dr + di * di;
    }
    F[f] = den > 0.0 ? (K - 1) * (mur * mur + mui * mui) * su / den : 0.0;
  }
}

void multitaperspectrum(const TarrayD& x, std::int32_t n, std::int32_t method, std::int32_t K, double /*nw*/,
                        std::int32_t normalisation, double dt, TarrayD& spectrum, TarrayD& dof, TarrayD& F,
                        const TarrayD& lambda, const TarrayD& tapers, const TarrayD& sums, std::int32_t nfft,
                        std::int32_t /*extra*/, bool* sqrtproblem) {
  const std::int32_t nf = nfft / 2 + 1;
  const bool inside = n >= 1 && K >= 1 && nfft >= 2 && nfft >= n && (method != 2 || K >= 2) &&
                      x.length() >= n && tapers.length() >= std::ptrdiff_t(K) * n && sums.length() >= K &&
                      lambda.length() > K && spectrum.length() > nf && dof.length() > nf && F.length() > nf;
  if (!inside) {
    numlibmessage("Error in index", messagekind::error);
    return;
  }
  if (method != 1 && method != 2) return;

  double v = 0.0;
  for (std::int32_t t = 0; t < n; ++t)
    v += x[t] * x[t];
  double anrm, variance;
  switch (normalisation) {
  case 0:
    anrm = 1.0;
    variance = v / n;
    break;
  case 1:
    anrm = n;
    variance = v / (double(n) * n);
    break;
  case 2:
    anrm = 1.0 / dt;
    variance = v * dt * dt;
    break;
  case 3:
    anrm = std::sqrt(double(n));
    variance = v / n;
    break;
  default:
    anrm = 1.0;
    variance = v;
  }
  const double anrm2 = anrm * anrm;

  const std::ptrdiff_t cells = std::ptrdiff_t(K) * nf;
  TarrayD eig(cells), re(cells), im(cells), b(n), amp(std::ptrdiff_t(nfft) + 1);
  for (std::int32_t k = 0; k < K; ++k) {
    const double* taper = tapers.data() + std::ptrdiff_t(k) * n;
    for (std::int32_t t = 0; t < n; ++t)
      b[t] = x[t] * taper[t];
    paddedrealfft(b, n, nfft, amp);
    double* ek = eig.data() + std::ptrdiff_t(k) * nf;
    double* rk = re.data() + std::ptrdiff_t(k) * nf;
    double* ik = im.data() + std::ptrdiff_t(k) * nf;
    for (std::int32_t f = 1; f <= nf - 2; ++f) {
      rk[f] = amp[2 * f];
      ik[f] = amp[2 * f + 1];
      ek[f] = (rk[f] * rk[f] + ik[f] * ik[f]) / anrm2;
    }
    rk[0] = amp[0];
    rk[nf - 1] = amp[1];
    ik[0] = ik[nf - 1] = 0.0;
    ek[0] = rk[0] * rk[0] / anrm2;
    ek[nf - 1] = rk[nf - 1] * rk[nf - 1] / anrm2;
  }

  TarrayD est(nf), ftest(nf);
  if (method == 1) {
    bool problem = false;
    hires(eig, lambda, K, nf, est, problem);
    harmonicftest(re, im, nf, K, ftest, sums);
    for (std::int32_t f = 0; f < nf; ++f) {
      spectrum[f + 1] = est[f];
      dof[f + 1] = K - 1;
      F[f + 1] = ftest[f];
    }
    if (problem) {
      if (sqrtproblem)
        *sqrtproblem = true;
      else
        numlibmessage(hiressqrtproblem, messagekind::error);
    }
  } else {
    TarrayD weights(cells), dofs(nf);
    adaptivespectrum(eig, weights, lambda, K, nf, est, dofs, variance);
    harmonicftest(re, im, nf, K, ftest, sums);
    for (std::int32_t f = 0; f < nf; ++f) {
      spectrum[f + 1] = est[f];
      dof[f + 1] = dofs[f];
      F[f + 1] = ftest[f];
    }
  }
}

} // namespace lumo
