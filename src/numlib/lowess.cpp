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

namespace lowessunit {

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

// Local fits of lowest run side by side: the fits of L points at once, in P vectors of W lanes, each
// of its sums taken over the same terms in lowest's order, so that every fitted value is lowest's
// to the bit, while the L sums proceed independently. A point outside a fit's neighbourhood adds a
// zero weight, which leaves its sums as they are (they are never -0).
constexpr int W = 4, P = 2, L = P * W;
typedef double Tlane __attribute__((vector_size(W * sizeof(double))));
typedef std::int64_t Tlanemask __attribute__((vector_size(W * sizeof(double))));
// The lanes of one point's weights, as the work vector holds them (a container drops the
// alignment of the bare vector type).
struct alignas(W * sizeof(double)) Tslot {
  Tlane v[P];
};

// A batch of fits and what lowest derives from each window before its sums: the bandwidth h, its
// thresholds h1 and h9, and the points jl..jr (counted from lo) that get a weight: those of the
// window within h9 of xs, with the ties beyond its right end. The unused lanes repeat the last fit.
struct alignas(W * sizeof(double)) Tbatch {
  Tlane xs[P], h[P], hdiv[P], h1[P], h9[P], jl[P], jr[P];
  std::int32_t count = 0, lo = 0, len = 0;
  std::int32_t at[L];
};

Tbatch makebatch(const TarrayD& x, std::int32_t n, const std::int32_t* at, const std::int32_t* nleft,
                 const std::int32_t* nright, std::int32_t count) {
  Tbatch b;
  b.count = count;
  std::int32_t jl[L], jr[L];
  for (int g = 0; g < L; ++g) {
    const int k = g < count ? g : count - 1;
    const double xs = x[at[k]];
    const double h = std::max(xs - x[nleft[k]], x[nright[k]] - xs), h9 = 0.999 * h;
    // lowest stops at the first point right of xs beyond h9 and passes over those left of it;
    // both sets are runs at the ends, the differences being monotone in the sorted x.
    std::int32_t l = nleft[k];
    while (xs - x[l] > h9)
      ++l;
    std::int32_t r = nright[k];
    while (r > at[k] && x[r] - xs > h9)
      --r;
    while (r < n && !(x[r + 1] - xs > h9))
      ++r;
    b.at[g] = at[k];
    b.xs[g / W][g % W] = xs;
    b.h[g / W][g % W] = h;
    b.hdiv[g / W][g % W] = h > 0 ? h : 1;
    b.h1[g / W][g % W] = 0.001 * h;
    b.h9[g / W][g % W] = h9;
    jl[g] = l;
    jr[g] = r;
  }
  b.lo = *std::min_element(jl, jl + L);
  b.len = *std::max_element(jr, jr + L) - b.lo + 1;
  for (int g = 0; g < L; ++g) {
    b.jl[g / W][g % W] = jl[g] - b.lo;
    b.jr[g / W][g % W] = jr[g] - b.lo;
  }
  return b;
}

// The sums of one batch; w holds b.len slots. Only the selected lanes' values are used, and the
// others are kept from invalid operations and overflow (q is clamped to [0.001, 1], divisors to
// non-zero), so the results are the same whatever the instruction set.
template <bool userw>
[[gnu::always_inline]] inline void fitlanes(const double* __restrict px, const double* __restrict py,
                                            const double* __restrict pr, double range, const Tbatch& b,
                                            Tslot* __restrict w, double* s, double* a) {
  const Tlane zero = {}, one = zero + 1;
  const std::int32_t len = b.len;
  Tlane A[P], jv = zero;
  for (int p = 0; p < P; ++p)
    A[p] = zero;
  for (std::int32_t j = 0; j < len; ++j) {
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      const Tlane r = px[j] - b.xs[p];
      const Tlane ar = (Tlane)((Tlanemask)r & 0x7fffffffffffffffLL);
      Tlane rc = ar < b.h1[p] ? b.h1[p] : ar;
      rc = rc > b.h[p] ? b.h[p] : rc;
      const Tlane q = rc / b.hdiv[p], t = 1 - q * q * q;
      Tlane v = ar <= b.h1[p] ? one : t * t * t;
      v = ((jv >= b.jl[p]) & (jv <= b.jr[p])) ? v : zero;
      if constexpr (userw) v *= pr[j];
      A[p] += v;
      w[j].v[p] = v;
    }
    jv += 1;
  }
  Tlane Adiv[P], xbar[P];
  for (int p = 0; p < P; ++p) {
    Adiv[p] = A[p] > 0 ? A[p] : one;
    xbar[p] = zero;
  }
  for (std::int32_t j = 0; j < len; ++j)
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      const Tlane v = w[j].v[p] / Adiv[p];
      w[j].v[p] = v;
      xbar[p] += v * px[j];
    }
  Tlane C[P];
  for (int p = 0; p < P; ++p)
    C[p] = zero;
  for (std::int32_t j = 0; j < len; ++j)
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      const Tlane d = px[j] - xbar[p];
      C[p] += w[j].v[p] * d * d;
    }
  Tlanemask line[P];
  Tlane slope[P];
  for (int g = 0; g < L; ++g) {
    const int p = g / W, l = g % W;
    line[p][l] = A[p][l] > 0 && b.h[p][l] > 0 && std::sqrt(C[p][l]) > 0.001 * range ? -1 : 0;
    slope[p][l] = line[p][l] ? (b.xs[p][l] - xbar[p][l]) / C[p][l] : 0;
  }
  Tlane S[P];
  for (int p = 0; p < P; ++p)
    S[p] = zero;
  for (std::int32_t j = 0; j < len; ++j)
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      const Tlane v = w[j].v[p];
      const Tlane u = line[p] ? v * (slope[p] * (px[j] - xbar[p]) + 1) : v;
      S[p] += u * py[j];
    }
  for (int g = 0; g < L; ++g) {
    s[g] = S[g / W][g % W];
    a[g] = A[g / W][g % W];
  }
}

template <bool userw>
void fitbatchportable(const double* px, const double* py, const double* pr, double range, const Tbatch& b,
                      Tslot* w, double* s, double* a) {
  fitlanes<userw>(px, py, pr, range, b, w, s, a);
}

#if defined(__x86_64__) || defined(__i386__)
template <bool userw>
__attribute__((target("avx2"))) void fitbatchavx2(const double* px, const double* py, const double* pr,
                                                  double range, const Tbatch& b, Tslot* w, double* s,
                                                  double* a) {
  fitlanes<userw>(px, py, pr, range, b, w, s, a);
}
bool detectavx2() {
  __builtin_cpu_init();  // this may run before the constructors that would have done it
  return __builtin_cpu_supports("avx2");
}
const bool hasavx2 = detectavx2();
#else
template <bool userw>
constexpr auto fitbatchavx2 = fitbatchportable<userw>;
constexpr bool hasavx2 = false;
#endif

std::atomic<bool> portableonly{false};

void fitbatch(const TarrayD& x, const TarrayD& y, std::int32_t n, const Tbatch& b, bool userw,
              const TarrayD& rw, std::vector<Tslot>& w, TarrayD& ys) {
  if (w.size() < static_cast<std::size_t>(b.len)) w.resize(static_cast<std::size_t>(b.len));
  const double range = x[n] - x[1];
  const double *px = x.data() + b.lo, *py = y.data() + b.lo, *pr = rw.data() + b.lo;
  double s[L], a[L];
  const bool wide = hasavx2 && !portableonly.load(std::memory_order_relaxed);
  if (userw)
    (wide ? fitbatchavx2<true> : fitbatchportable<true>)(px, py, pr, range, b, w.data(), s, a);
  else
    (wide ? fitbatchavx2<false> : fitbatchportable<false>)(px, py, pr, range, b, w.data(), s, a);
  for (int g = 0; g < b.count; ++g)
    ys[b.at[g]] = a[g] > 0 ? s[g] : y[b.at[g]];
}

// lowess with 2 robustness passes and delta 0 by batches of fits; with need, the last pass fits only the
// points need marks (and the runs of ties they belong to) and leaves the residuals unwritten.
void smoothbatched(const TarrayD& x, const TarrayD& y, std::int32_t n, double f, TarrayD& ys, TarrayD& rw,
                   TarrayD& res, const std::function<void()>& tick, const std::vector<char>* need) {
  if (n < 2) {
    ys[1] = y[1];
    return;
  }
  const std::int32_t ns = neighbours(f, n);
  // With delta 0 the first point of each run of equal x is fitted, the rest copy it; the windows
  // move as lowess moves them and are the same in every pass.
  std::vector<std::int32_t> at, left, right;
  std::vector<char> needed;
  {
    std::int32_t nleft = 1, nright = ns;
    for (std::int32_t i = 1; i <= n;) {
      while (nright < n && x[i] - x[nleft] > x[nright + 1] - x[i]) {
        ++nleft;
        ++nright;
      }
      at.push_back(i);
      left.push_back(nleft);
      right.push_back(nright);
      std::int32_t j = i + 1;
      while (j <= n && x[j] == x[i])
        ++j;
      char wanted = 0;
      if (need)
        for (std::int32_t k = i; k < j; ++k)
          wanted |= (*need)[static_cast<std::size_t>(k)];
      needed.push_back(wanted);
      i = j;
    }
  }
  auto batchesof = [&](bool all) {
    std::vector<Tbatch> batches;
    std::int32_t a[L], l[L], r[L];
    int count = 0;
    for (std::size_t k = 0; k <= at.size(); ++k) {
      if (k < at.size() && (all || needed[k])) {
        a[count] = at[k];
        l[count] = left[k];
        r[count] = right[k];
        ++count;
      }
      if (count == L || (k == at.size() && count > 0)) {
        batches.push_back(makebatch(x, n, a, l, r, count));
        count = 0;
      }
    }
    return batches;
  };
  const std::vector<Tbatch> every = batchesof(true);
  const std::vector<Tbatch> wanted = need ? batchesof(false) : std::vector<Tbatch>();
  std::vector<Tslot> w;
  for (std::int32_t iter = 1; iter <= 3; ++iter) {
    const bool partial = iter == 3 && need;
    std::size_t k = 0;
    for (const Tbatch& b : partial ? wanted : every) {
      if (tick && ++k % 32 == 0) tick();
      fitbatch(x, y, n, b, iter > 1, rw, w, ys);
    }
    for (std::int32_t i = 2; i <= n; ++i)
      if (x[i] == x[i - 1]) ys[i] = ys[i - 1];
    if (partial) break;
    if (!endpass(y, ys, n, iter <= 2, rw, res)) break;
  }
}

}  // namespace lowessunit

using namespace lowessunit;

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
  smoothbatched(x, y, n, f, ys, rw, res, tick, nullptr);
}

void lowessportablebatches(bool on) { portableonly = on; }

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

std::vector<double> loesscvscores(const TarrayD& x, const TarrayD& y, std::int32_t n,
                                  const Tstepfunction& step) {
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
  // for every factor; so are the training points whose smoothed values its predictions read (the
  // bracketing pair or an end), the only ones the last robustness pass needs to fit.
  struct Tfold {
    TarrayD tx, ty;
    std::int32_t T = 0;
    std::vector<std::int32_t> up;  // per held-out point: the first training x not below it
    std::vector<char> need;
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
    const std::int32_t T = fd.T;
    const TarrayD& tx = fd.tx;
    fd.need.assign(static_cast<std::size_t>(T) + 1, 0);
    for (std::int32_t k = first[i]; k < first[i + 1]; ++k) {
      const double x0 = x[static_cast<std::int32_t>(p[k])];
      const auto up =
          static_cast<std::int32_t>(std::lower_bound(tx.begin() + 1, tx.begin() + T + 1, x0) - tx.begin());
      fd.up.push_back(up);
      if (x0 < tx[1]) {
        if (tx[2] == tx[1]) fd.need[1] = 1;
      } else if (x0 > tx[T]) {
        if (tx[T] == tx[T - 1]) fd.need[static_cast<std::size_t>(T)] = 1;
      } else {
        fd.need[static_cast<std::size_t>(up)] = 1;
        if (up > 1) fd.need[static_cast<std::size_t>(up) - 1] = 1;
      }
    }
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
  // The widest neighbourhoods first, so that the cores run out of work together.
  std::vector<std::size_t> order(jobs.size());
  for (std::size_t J = 0; J < order.size(); ++J)
    order[J] = J;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return static_cast<double>(jobs[a].second) * folds[jobs[a].first].T >
           static_cast<double>(jobs[b].second) * folds[jobs[b].first].T;
  });
  std::vector<double> sse(jobs.size(), 0.0);
  std::atomic<int> done{0};
  std::mutex steplock;
  const double total = static_cast<double>(jobs.size());
  auto tick = [&] {
    std::lock_guard<std::mutex> hold(steplock);
    step(done.load(), total);
  };
  parallelfor(static_cast<std::int64_t>(jobs.size()), [&](std::int64_t at) {
    if (step) tick();
    const std::size_t J = order[static_cast<std::size_t>(at)];
    const std::int32_t i = jobs[J].first;
    const Tfold& fd = folds[i];
    const std::int32_t T = fd.T;
    const TarrayD &tx = fd.tx, &ty = fd.ty;
    // A fraction that gives exactly ns points of T.
    const double f = (jobs[J].second + 0.5) / T;
    TarrayD tys(T + 1), trw(T + 1), tres(T + 1);
    smoothbatched(tx, ty, T, f, tys, trw, tres, step ? std::function<void()>(tick) : std::function<void()>(),
                  &fd.need);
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
        const std::int32_t up = fd.up[static_cast<std::size_t>(k - first[i])];
        if (up == 1) {
          pred = tys[1];
        } else {
          const std::int32_t dn = up - 1;
          pred = tys[dn] + (tys[up] - tys[dn]) * (x0 - tx[dn]) / (tx[up] - tx[dn]);
        }
      }
      s += (y[q] - pred) * (y[q] - pred);
    }
    sse[J] = s / (first[i + 1] - first[i]);
    ++done;
  });

  std::vector<double> scores(81);
  for (std::int32_t c = 1; c <= 81; ++c) {
    double score = 0;
    for (std::int32_t i = 1; i <= 5; ++i)
      score += sse[static_cast<std::size_t>(job[c][i])];
    scores[static_cast<std::size_t>(c) - 1] = score;
  }
  return scores;
}

double loesscrossvalidate(const TarrayD& x, const TarrayD& y, std::int32_t n, const Tstepfunction& step) {
  const std::vector<double> scores = loesscvscores(x, y, n, step);
  double best = 0, bestf = 0.15;
  bool any = false;
  for (std::int32_t c = 1; c <= 81; ++c) {
    const double score = scores[static_cast<std::size_t>(c) - 1];
    if (!any || score < best) {
      any = true;
      best = score;
      bestf = 0.01 * c + 0.14;
    }
  }
  return bestf;
}

}  // namespace lumo
