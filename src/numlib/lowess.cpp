#include "numlib/lowess.h"

#include <algorithm>
#include <cmath>

#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"

namespace lumo {

void lowest(const TarrayD& x, const TarrayD& y, std::int32_t n, double xs, double& ys, std::int32_t nleft,
            std::int32_t nright, TarrayD& w, bool userw, const TarrayD& rw, bool& ok) {
  const double range = x[n] - x[1];
  const double h = std::max(xs - x[nleft], x[nright] - xs);
  const double h9 = 0.999 * h, h1 = 0.001 * h;
  double a = 0;
  std::int32_t j = nleft;
  for (; j <= n; ++j) {
    w[j] = 0;
    const double r = std::fabs(x[j] - xs);
    if (r <= h9) {
      if (r <= h1) {
        w[j] = 1;
      } else {
        const double q = r / h, t = 1 - q * q * q;
        w[j] = t * t * t;
      }
      if (userw) w[j] *= rw[j];
      a += w[j];
    } else if (x[j] > xs) {
      break;
    }
  }
  const std::int32_t nrt = j - 1;
  if (a <= 0) {
    ok = false;
    return;
  }
  ok = true;
  for (j = nleft; j <= nrt; ++j)
    w[j] /= a;
  if (h > 0) {
    double xbar = 0;
    for (j = nleft; j <= nrt; ++j)
      xbar += w[j] * x[j];
    double c = 0;
    for (j = nleft; j <= nrt; ++j)
      c += w[j] * (x[j] - xbar) * (x[j] - xbar);
    // A local line only where the neighbourhood has spread enough to carry a slope.
    if (std::sqrt(c) > 0.001 * range) {
      const double b = (xs - xbar) / c;
      for (j = nleft; j <= nrt; ++j)
        w[j] *= b * (x[j] - xbar) + 1;
    }
  }
  double s = 0;
  for (j = nleft; j <= nrt; ++j)
    s += w[j] * y[j];
  ys = s;
}

void lowess(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, std::int32_t nsteps, double delta,
            TarrayD& ys, TarrayD& rw, TarrayD& res) {
  if (n < 2) {
    ys[1] = y[1];
    return;
  }
  const auto ns = std::max<std::int32_t>(2, std::min<std::int32_t>(n, static_cast<std::int32_t>(f * n)));
  for (std::int32_t iter = 1; iter <= nsteps + 1; ++iter) {
    std::int32_t nleft = 1, nright = ns, last = 0, i = 1;
    for (;;) {
      while (nright < n && x[i] - x[nleft] > x[nright + 1] - x[i]) {
        ++nleft;
        ++nright;
      }
      bool ok = false;
      lowest(x, y, n, x[i], ys[i], nleft, nright, res, iter > 1, rw, ok);
      if (!ok) ys[i] = y[i];
      if (last < i - 1) {
        const double denom = x[i] - x[last];
        for (std::int32_t j = last + 1; j < i; ++j) {
          const double alpha = (x[j] - x[last]) / denom;
          ys[j] = alpha * ys[i] + (1 - alpha) * ys[last];
        }
      }
      last = i;
      const double cut = x[last] + delta;
      std::int32_t j = last + 1;
      for (; j <= n; ++j) {
        if (x[j] > cut) break;
        if (x[j] == x[last]) {
          ys[j] = ys[last];
          last = j;
        }
      }
      i = std::max(last + 1, j - 1);
      if (last >= n) break;
    }
    double sum = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
      res[k] = y[k] - ys[k];
      sum += std::fabs(res[k]);
    }
    if (iter > nsteps) break;
    for (std::int32_t k = 1; k <= n; ++k)
      rw[k] = std::fabs(res[k]);
    sortvector(n, rw);
    const std::int32_t m1 = n / 2 + 1, m2 = n - m1 + 1;
    const double cmad = 3 * (rw[m1] + rw[m2]);
    // A fit exact but for rounding: weights from a vanishing scale would throw out the points that
    // carry the rounding, so the pass stands.
    if (cmad < 1e-7 * (sum / n)) break;
    const double c9 = 0.999 * cmad, c1 = 0.001 * cmad;
    for (std::int32_t k = 1; k <= n; ++k) {
      const double r = std::fabs(res[k]);
      if (r <= c1) {
        rw[k] = 1;
      } else if (r <= c9) {
        const double q = r / cmad, t = 1 - q * q;
        rw[k] = t * t;
      } else {
        rw[k] = 0;
      }
    }
  }
}

void loessbootstrap(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, const TarrayD& ys,
                    const TarrayD& res, TarrayD& lo, TarrayD& hi, const std::function<void(int)>& progress) {
  const std::int32_t R = loessbootreplicates;
  double m = 0;
  for (std::int32_t l = 1; l <= n; ++l)
    m += res[l];
  m /= n;
  // One row of replicate values per point, sized before the loop.
  TarrayDD values(n + 1, R + 1);
  TarrayD by(n + 1), bys(n + 1), brw(n + 1), bres(n + 1);
  for (std::int32_t j = 1; j <= R; ++j) {
    if (j % 200 == 0 && progress) progress((j - 1) * 100 / R);
    for (std::int32_t l = 1; l <= n; ++l) {
      const auto k = static_cast<std::int32_t>(uniformrandom() * n) + 1;
      by[l] = y[l] + res[k] - m;
    }
    lowess2(x, by, n, f, bys, brw, bres);
    for (std::int32_t l = 1; l <= n; ++l)
      values[l][j] = bys[l];
  }
  lo = TarrayD(n + 1);
  hi = TarrayD(n + 1);
  TarrayD v(R + 1);
  for (std::int32_t l = 1; l <= n; ++l) {
    for (std::int32_t j = 1; j <= R; ++j)
      v[j] = values[l][j];
    sortvector(R, v);
    lo[l] = 2 * ys[l] - v[975];
    hi[l] = 2 * ys[l] - v[25];
  }
}

double loesscrossvalidate(const TarrayD& x, const TarrayD& y, std::int32_t n,
                          const std::function<void(int)>& progress) {
  TarrayD p(n + 1);
  for (std::int32_t k = 1; k <= n; ++k)
    p[k] = k;
  for (std::int32_t k = n; k >= 2; --k) {
    const auto r = static_cast<std::int32_t>(uniformrandom() * k) + 1;
    std::swap(p[r], p[k]);
  }
  // Fold i holds positions first[i] .. first[i + 1] - 1 of the random order.
  std::int32_t first[7];
  first[1] = 1;
  for (std::int32_t i = 1; i <= 5; ++i)
    first[i + 1] = first[i] + n / 5 + (i <= n % 5 ? 1 : 0);

  TarrayD tx(n + 1), ty(n + 1), tys(n + 1), trw(n + 1), tres(n + 1);
  double best = 0, bestf = 0.15;
  bool any = false;
  for (std::int32_t c = 1; c <= 81; ++c) {
    if (c % 3 == 0 && progress) progress((c - 1) * 100 / 80);
    const double f = 0.01 * c + 0.14;
    double score = 0;
    for (std::int32_t i = 1; i <= 5; ++i) {
      std::int32_t T = 0;
      for (std::int32_t k = 1; k <= n; ++k)
        if (k < first[i] || k >= first[i + 1]) {
          ++T;
          const auto q = static_cast<std::int32_t>(p[k]);
          tx[T] = x[q];
          ty[T] = y[q];
        }
      sortpair(T, tx, ty);
      lowess2(tx, ty, T, f, tys, trw, tres);
      double sse = 0;
      for (std::int32_t k = first[i]; k < first[i + 1]; ++k) {
        const auto q = static_cast<std::int32_t>(p[k]);
        const double x0 = x[q];
        double pred;
        if (x0 < tx[1]) {
          pred = tx[2] == tx[1] ? tys[1] : ty[1] - (ty[2] - ty[1]) * (tx[1] - x0) / (tx[2] - tx[1]);
        } else if (x0 > tx[T]) {
          pred = tx[T] == tx[T - 1] ? tys[T]
                                    : ty[T] + (ty[T] - ty[T - 1]) * (x0 - tx[T]) / (tx[T] - tx[T - 1]);
        } else {
          // The first training x not below x0.
          const auto up = static_cast<std::int32_t>(std::lower_bound(tx.begin() + 1, tx.begin() + T + 1, x0) -
                                                    tx.begin());
          if (up == 1) {
            pred = tys[1];
          } else {
            const std::int32_t dn = up - 1;
            pred = tys[dn] + (tys[up] - tys[dn]) * (x0 - tx[dn]) / (tx[up] - tx[dn]);
          }
        }
        sse += (y[q] - pred) * (y[q] - pred);
      }
      score += sse / (first[i + 1] - first[i]);
    }
    if (!any || score < best) {
      any = true;
      best = score;
      bestf = f;
    }
  }
  return bestf;
}

}  // namespace lumo
