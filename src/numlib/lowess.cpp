#include "numlib/lowess.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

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

namespace {

// The residuals of a pass and, unless it is the last (more = false), the robustness weights of the
// next; false when the passes end here.
bool endpass(const TarrayD& y, const TarrayD& ys, std::int32_t n, bool more, TarrayD& rw, TarrayD& res) {
  double sum = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    res[k] = y[k] - ys[k];
    sum += std::fabs(res[k]);
  }
  if (!more) return false;
  for (std::int32_t k = 1; k <= n; ++k)
    rw[k] = std::fabs(res[k]);
  sortvector(n, rw);
  const std::int32_t m1 = n / 2 + 1, m2 = n - m1 + 1;
  const double cmad = 3 * (rw[m1] + rw[m2]);
  // A fit exact but for rounding: weights from a vanishing scale would throw out the points that
  // carry the rounding, so the pass stands.
  if (cmad < 1e-7 * (sum / n)) return false;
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
  return true;
}

std::int32_t neighbours(double f, std::int32_t n) {
  return std::max<std::int32_t>(2, std::min<std::int32_t>(n, static_cast<std::int32_t>(f * n)));
}

// Local fits of lowest run side by side: the fits of G points at once, each of its sums taken in
// lowest's order, so that every fitted value is lowest's to the bit, while the G sums proceed
// independently. A point outside a fit's neighbourhood adds a zero weight, which leaves its sums as
// they are.
constexpr int G = 4;

struct Tbatch {
  std::int32_t count = 0;
  std::int32_t at[G], nleft[G], nright[G];
};

void fitbatch(const TarrayD& x, const TarrayD& y, std::int32_t n, const Tbatch& b, bool userw, const TarrayD& rw,
              std::vector<double>& w, TarrayD& ys) {
  const double range = x[n] - x[1];
  double xs[G], h[G], h9[G], h1[G], a[G], xbar[G], c[G], slope[G], s[G];
  std::int32_t lo = n, hi = 1, from[G];
  for (int g = 0; g < G; ++g) {
    const int k = g < b.count ? g : b.count - 1;  // the unused lanes repeat the last fit
    xs[g] = x[b.at[k]];
    from[g] = b.nleft[k];
    h[g] = std::max(xs[g] - x[b.nleft[k]], x[b.nright[k]] - xs[g]);
    h9[g] = 0.999 * h[g];
    h1[g] = 0.001 * h[g];
    a[g] = xbar[g] = c[g] = s[g] = 0;
    lo = std::min(lo, from[g]);
    // As lowest: right of xs, up to the first point beyond h9 (ties at the window's end taken in).
    std::int32_t j = b.nright[k];
    while (j < n && std::fabs(x[j + 1] - xs[g]) <= h9[g])
      ++j;
    hi = std::max(hi, j);
  }
  const std::int32_t len = hi - lo + 1;
  w.resize(static_cast<std::size_t>(len) * G);
  double* pw = w.data();
  const double* px = x.data() + lo;
  const double* py = y.data() + lo;
  const double* pr = rw.data() + lo;
  for (std::int32_t j = 0; j < len; ++j)
    for (int g = 0; g < G; ++g) {
      const double r = std::fabs(px[j] - xs[g]);
      double v = 0;
      if (lo + j >= from[g] && r <= h9[g]) {
        if (r <= h1[g]) {
          v = 1;
        } else {
          const double q = r / h[g], t = 1 - q * q * q;
          v = t * t * t;
        }
        if (userw) v *= pr[j];
      }
      pw[j * G + g] = v;
      a[g] += v;
    }
  bool line[G];
  for (int g = 0; g < G; ++g)
    line[g] = a[g] > 0 && h[g] > 0;
  for (std::int32_t j = 0; j < len; ++j)
    for (int g = 0; g < G; ++g) {
      double& v = pw[j * G + g];
      if (a[g] > 0) v /= a[g];
      xbar[g] += v * px[j];
    }
  for (std::int32_t j = 0; j < len; ++j)
    for (int g = 0; g < G; ++g) {
      const double d = px[j] - xbar[g];
      c[g] += pw[j * G + g] * d * d;
    }
  for (int g = 0; g < G; ++g) {
    line[g] = line[g] && std::sqrt(c[g]) > 0.001 * range;
    slope[g] = line[g] ? (xs[g] - xbar[g]) / c[g] : 0;
  }
  for (std::int32_t j = 0; j < len; ++j)
    for (int g = 0; g < G; ++g) {
      double v = pw[j * G + g];
      if (line[g]) v *= slope[g] * (px[j] - xbar[g]) + 1;
      s[g] += v * py[j];
    }
  for (int g = 0; g < b.count; ++g)
    ys[b.at[g]] = a[g] > 0 ? s[g] : y[b.at[g]];
}

}  // namespace

void lowess(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, std::int32_t nsteps, double delta,
            TarrayD& ys, TarrayD& rw, TarrayD& res) {
  if (n < 2) {
    ys[1] = y[1];
    return;
  }
  const std::int32_t ns = neighbours(f, n);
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
    if (!endpass(y, ys, n, iter <= nsteps, rw, res)) break;
  }
}

void lowessbatched(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, TarrayD& ys, TarrayD& rw,
                   TarrayD& res, const std::function<void()>& tick) {
  if (n < 2) {
    ys[1] = y[1];
    return;
  }
  const std::int32_t ns = neighbours(f, n);
  // With delta 0 the first point of each run of equal x is fitted, the rest copy it; the windows
  // move as lowess moves them and are the same in every pass.
  std::vector<Tbatch> batches;
  {
    std::int32_t nleft = 1, nright = ns;
    for (std::int32_t i = 1; i <= n;) {
      while (nright < n && x[i] - x[nleft] > x[nright + 1] - x[i]) {
        ++nleft;
        ++nright;
      }
      if (batches.empty() || batches.back().count == G) batches.emplace_back();
      Tbatch& b = batches.back();
      b.at[b.count] = i;
      b.nleft[b.count] = nleft;
      b.nright[b.count] = nright;
      ++b.count;
      std::int32_t j = i + 1;
      while (j <= n && x[j] == x[i])
        ++j;
      i = j;
    }
  }
  std::vector<double> w;
  for (std::int32_t iter = 1; iter <= 3; ++iter) {
    std::size_t k = 0;
    for (const Tbatch& b : batches) {
      if (tick && ++k % 64 == 0) tick();
      fitbatch(x, y, n, b, iter > 1, rw, w, ys);
    }
    for (std::int32_t i = 2; i <= n; ++i)
      if (x[i] == x[i - 1]) ys[i] = ys[i - 1];
    if (!endpass(y, ys, n, iter <= 2, rw, res)) break;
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

double loesscrossvalidate(const TarrayD& x, const TarrayD& y, std::int32_t n, const Tstepfunction& step) {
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

  // Each fold's training set, the points outside it in the random order sorted by x, is the same
  // for every factor.
  struct Tfold {
    TarrayD tx, ty;
    std::int32_t T = 0;
  };
  Tfold folds[6];
  for (std::int32_t i = 1; i <= 5; ++i) {
    Tfold& fd = folds[i];
    fd.tx = TarrayD(n + 1);
    fd.ty = TarrayD(n + 1);
    for (std::int32_t k = 1; k <= n; ++k)
      if (k < first[i] || k >= first[i + 1]) {
        ++fd.T;
        const auto q = static_cast<std::int32_t>(p[k]);
        fd.tx[fd.T] = x[q];
        fd.ty[fd.T] = y[q];
      }
    sortpair(fd.T, fd.tx, fd.ty);
  }
  // The smooth depends on the factor only through the neighbourhood size: one job per fold and size.
  auto size = [](double f, std::int32_t T) {
    return std::max<std::int32_t>(2, std::min<std::int32_t>(T, static_cast<std::int32_t>(f * T)));
  };
  std::vector<std::pair<std::int32_t, std::int32_t>> jobs;  // fold, size
  std::int32_t job[82][6];
  for (std::int32_t c = 1; c <= 81; ++c)
    for (std::int32_t i = 1; i <= 5; ++i) {
      const std::int32_t ns = size(0.01 * c + 0.14, folds[i].T);
      std::int32_t found = -1;
      for (std::int32_t c0 = 1; c0 < c && found < 0; ++c0)
        if (jobs[static_cast<std::size_t>(job[c0][i])].second == ns) found = job[c0][i];
      if (found < 0) {
        found = static_cast<std::int32_t>(jobs.size());
        jobs.emplace_back(i, ns);
      }
      job[c][i] = found;
    }
  std::vector<double> sse(jobs.size(), 0.0);
  std::atomic<int> done{0};
  std::mutex steplock;
  const double total = static_cast<double>(jobs.size());
  auto tick = [&] {
    std::lock_guard<std::mutex> hold(steplock);
    step(done.load(), total);
  };
  parallelfor(static_cast<std::int64_t>(jobs.size()), [&](std::int64_t J) {
    if (step) tick();
    const std::int32_t i = jobs[static_cast<std::size_t>(J)].first;
    const Tfold& fd = folds[i];
    const std::int32_t T = fd.T;
    const TarrayD &tx = fd.tx, &ty = fd.ty;
    // A fraction that gives exactly ns points of T.
    const double f = (jobs[static_cast<std::size_t>(J)].second + 0.5) / T;
    TarrayD tys(T + 1), trw(T + 1), tres(T + 1);
    lowessbatched(tx, ty, T, f, tys, trw, tres, step ? std::function<void()>(tick) : std::function<void()>());
    double s = 0;
    for (std::int32_t k = first[i]; k < first[i + 1]; ++k) {
      const auto q = static_cast<std::int32_t>(p[k]);
      const double x0 = x[q];
      double pred;
      if (x0 < tx[1]) {
        pred = tx[2] == tx[1] ? tys[1] : ty[1] - (ty[2] - ty[1]) * (tx[1] - x0) / (tx[2] - tx[1]);
      } else if (x0 > tx[T]) {
        pred = tx[T] == tx[T - 1] ? tys[T] : ty[T] + (ty[T] - ty[T - 1]) * (x0 - tx[T]) / (tx[T] - tx[T - 1]);
      } else {
        // The first training x not below x0.
        const auto up =
            static_cast<std::int32_t>(std::lower_bound(tx.begin() + 1, tx.begin() + T + 1, x0) - tx.begin());
        if (up == 1) {
          pred = tys[1];
        } else {
          const std::int32_t dn = up - 1;
          pred = tys[dn] + (tys[up] - tys[dn]) * (x0 - tx[dn]) / (tx[up] - tx[dn]);
        }
      }
      s += (y[q] - pred) * (y[q] - pred);
    }
    sse[static_cast<std::size_t>(J)] = s / (first[i + 1] - first[i]);
    ++done;
  });

  double best = 0, bestf = 0.15;
  bool any = false;
  for (std::int32_t c = 1; c <= 81; ++c) {
    double score = 0;
    for (std::int32_t i = 1; i <= 5; ++i)
      score += sse[static_cast<std::size_t>(job[c][i])];
    if (!any || score < best) {
      any = true;
      best = score;
      bestf = 0.01 * c + 0.14;
    }
  }
  return bestf;
}

}  // namespace lumo
