#include "numlib/twosampletests.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/ksubsets.h"
#include "numlib/mathfunctions.h"
#include "numlib/matrixhelpers.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// Two-sided p of Student's t with df degrees of freedom.
double tprobability(double t, double df) { return incompletebeta(df / 2, 0.5, df / (df + t * t)); }

std::int32_t samplesize(const TarrayD& v) { return v.length() > 1 ? std::int32_t(v.length() - 1) : 0; }

// Every split of the pooled x[1..na], y[1..nb] into k values (k = na when x is the smaller sample,
// else nb) and the rest, by Tksubsets: visit(z, index, T, S) with the pool z, the split's positions
// index[1..k], the sum T of their values and the sum S of all.
template <class Visit>
void foreachsplit(const TarrayD& x, std::int32_t na, const TarrayD& y, std::int32_t nb, Visit visit) {
  const std::int32_t n = na + nb, k = na < nb ? na : nb;
  const TarrayD z = pooledsamples(x, na, y, nb);
  double S = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    S += z[i];
  // partial[j]: the sum of the first j values of the subset, kept for the entries that stay.
  std::vector<double> partial(static_cast<std::size_t>(k) + 1, 0.0);
  Tksubsets subsets(n, k);
  const std::vector<std::int32_t>& index = subsets.index();
  for (std::int32_t from = 1; from != 0; from = subsets.next()) {
    for (std::int32_t j = from; j <= k; ++j)
      partial[j] = partial[j - 1] + z[index[j]];
    visit(z, index, partial[k], S);
  }
}

// Fisher-Yates on w[1..n], continuing from whatever order w has now; the deviates of one shuffle
// are drawn under one hold of the shared generator, as many calls would draw them.
void reshuffle(TarrayD& w, std::int32_t n) {
  if (n < 2) return;
  thread_local std::vector<double> u;
  u.resize(static_cast<std::size_t>(n - 1));
  uniformrandoms(u.data(), n - 1);
  for (std::int32_t m = n; m >= 2; --m) {
    const auto k = static_cast<std::int32_t>(m * u[static_cast<std::size_t>(n - m)]);
    std::swap(w[k + 1], w[m]);
  }
}

// A permutation that reproduces the observed split sums its values in another order, so its
// statistic may miss the observed one in the last bits; it must still count.
bool reaches(double statistic, double observed) {
  return statistic >= observed - 1e-12 * std::fabs(observed);
}

double groupmean(const TarrayD& w, std::int32_t from, std::int32_t to) { return rangemean(w, from, to); }

// Sample variance of w[from..to] about its own mean.
double groupvariance(const TarrayD& w, std::int32_t from, std::int32_t to) {
  double m = 0;
  return rangesumofsquares(w, from, to, m) / (to - from);
}

// Ranks of the pairs 1..n with tied runs at their mean rank, rx and ry still paired; sf and sg
// are the sums of t^3 - t over the tied runs of x and of y.
struct spearmanranks {
  TarrayD rx, ry;
  double sf = 0, sg = 0;
  double D = 0;         // sum of squared rank differences
  double e = 0;         // n^3 - n
  double fac = 0;       // 0 when x or y is constant
  double expected = 0;  // expected D
};

spearmanranks rankpairs(const TarrayD& x, const TarrayD& y, std::int32_t n) {
  spearmanranks r;
  r.rx.setlength(n + 1);
  r.ry.setlength(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    r.rx[i] = x[i];
    r.ry[i] = y[i];
  }
  sortpair(n, r.rx, r.ry);
  rankties(n, r.rx, r.sf);
  sortpair(n, r.ry, r.rx);
  rankties(n, r.ry, r.sg);
  for (std::int32_t i = 1; i <= n; ++i)
    r.D += (r.rx[i] - r.ry[i]) * (r.rx[i] - r.ry[i]);
  const double en = n;
  r.e = en * en * en - en;
  if (r.e > 0) r.fac = (1 - r.sf / r.e) * (1 - r.sg / r.e);
  r.expected = r.e / 6 - (r.sf + r.sg) / 12;
  return r;
}

double spearmanrs(const spearmanranks& r, double D) {
  return (1 - (6 / r.e) * (D + (r.sf + r.sg) / 12)) / std::sqrt(r.fac);
}

// Visits every assignment of ry[i..n] to rx[i..n], partial holding the squared differences of the
// pairs before i, and counts the orderings whose D lies at least threshold from the expected D.
void countorderings(std::int32_t i, std::int32_t n, const TarrayD& rx, TarrayD& ry, double partial,
                    double expected, double threshold, std::int32_t& count) {
  if (i > n) {
    if (std::fabs(partial - expected) >= threshold) ++count;
    return;
  }
  for (std::int32_t k = i; k <= n; ++k) {
    std::swap(ry[i], ry[k]);
    const double d = rx[i] - ry[i];
    countorderings(i + 1, n, rx, ry, partial + d * d, expected, threshold, count);
    std::swap(ry[i], ry[k]);
  }
}

bool constant(const TarrayD& v, std::int32_t n) {
  for (std::int32_t i = 2; i <= n; ++i)
    if (v[i] != v[1]) return false;
  return true;
}

int sign(double v) { return (v > 0) - (v < 0); }

}  // namespace

TarrayD pooledsamples(const TarrayD& x, std::int32_t na, const TarrayD& y, std::int32_t nb) {
  TarrayD w(na + nb + 1);
  for (std::int32_t i = 1; i <= na; ++i)
    w[i] = x[i];
  for (std::int32_t i = 1; i <= nb; ++i)
    w[na + i] = y[i];
  return w;
}

double pooledttest(double va, double vb, double ma, double mb, std::int32_t na, std::int32_t nb, double& t,
                   double& p) {
  const double df = na + nb - 2.0;
  t = (ma - mb) / std::sqrt(((na - 1.0) * va + (nb - 1.0) * vb) / df * (1.0 / na + 1.0 / nb));
  p = tprobability(t, df);
  return p;
}

void ftestvariances(double va, double vb, std::int32_t na, std::int32_t nb, double& F, double& p, double& df1,
                    double& df2) {
  if (va > vb) {
    F = va / vb;
    df1 = na - 1;
    df2 = nb - 1;
  } else {
    F = vb / va;
    df1 = nb - 1;
    df2 = na - 1;
  }
  p = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F)) + 1 -
      incompletebeta(df1 / 2, df2 / 2, df1 / (df1 + df2 / F));
  if (p > 1) p = 2 - p;
}

double welchttest(double va, double vb, double ma, double mb, std::int32_t na, std::int32_t nb, double& t,
                  double& p) {
  const double a = va / na, b = vb / nb;
  t = (ma - mb) / std::sqrt(a + b);
  const double df = (a + b) * (a + b) / (a * a / (na - 1) + b * b / (nb - 1));
  p = tprobability(t, df);
  return p;
}

void permtestmeans(const TarrayD& x, const TarrayD& y, double observed, double& p, std::int32_t R,
                   const std::function<void(std::int64_t)>& progress) {
  const std::int32_t na = samplesize(x), nb = samplesize(y), n = na + nb;
  p = 1;
  if (na < 1 || nb < 1) return;
  TarrayD w = pooledsamples(x, na, y, nb);
  std::int32_t count = 0;
  const Tdrawahead ahead;
  for (std::int32_t r = 0; r < R; ++r) {
    reshuffle(w, n);
    if (reaches(std::fabs(groupmean(w, 1, na) - groupmean(w, na + 1, n)), observed)) ++count;
    if (progress) progress(r + 1);
  }
  p = (count + 1.0) / (std::max(R, 0) + 1.0);
}

void exactpermtestmeans(const TarrayD& x, const TarrayD& y, double observed, double& p) {
  const std::int32_t na = samplesize(x), nb = samplesize(y), n = na + nb;
  p = 1;
  if (na < 1 || nb < 1) return;
  const std::int32_t k = na < nb ? na : nb;
  std::int64_t K = 0, M = 0;
  foreachsplit(x, na, y, nb, [&](const TarrayD&, const std::vector<std::int32_t>&, double T, double S) {
    ++K;
    if (reaches(std::fabs(T / k - (S - T) / (n - k)), observed)) ++M;
  });
  p = (M + 1.0) / (K + 1.0);
}

void permtestvariances(const TarrayD& x, const TarrayD& y, double observed, double& p, std::int32_t R,
                       const std::function<void(std::int64_t)>& progress) {
  const std::int32_t na = samplesize(x), nb = samplesize(y), n = na + nb;
  p = 1;
  if (na < 2 || nb < 2) return;
  TarrayD w = pooledsamples(x, na, y, nb);
  std::int32_t hits = 0, counted = 0;
  const Tdrawahead ahead;
  for (std::int32_t r = 0; r < R; ++r) {
    reshuffle(w, n);
    if (progress) progress(r + 1);
    const double va = groupvariance(w, 1, na), vb = groupvariance(w, na + 1, n);
    if (va == 0 || vb == 0) continue;
    ++counted;
    if (reaches(va > vb ? va / vb : vb / va, observed)) ++hits;
  }
  p = (hits + 1.0) / (counted + 1.0);
}

void exactpermtestvariances(const TarrayD& x, const TarrayD& y, double observed, double& p) {
  const std::int32_t na = samplesize(x), nb = samplesize(y), n = na + nb;
  p = 1;
  if (na < 2 || nb < 2) return;
  const std::int32_t k = na < nb ? na : nb;
  std::int64_t C = 0, V = 0;
  foreachsplit(x, na, y, nb,
               [&](const TarrayD& z, const std::vector<std::int32_t>& index, double T, double S) {
                 const double mi = T / k, mo = (S - T) / (n - k);
                 double ssin = 0, ssout = 0;
                 // The subset's positions ascend, so one pass over the pool tells them from the others.
                 std::int32_t next = 1;
                 for (std::int32_t i = 1; i <= n; ++i)
                   if (next <= k && index[next] == i) {
                     ssin += (z[i] - mi) * (z[i] - mi);
                     ++next;
                   } else {
                     ssout += (z[i] - mo) * (z[i] - mo);
                   }
                 const double vin = ssin / (k - 1), vout = ssout / (n - k - 1);
                 if (vin == 0 || vout == 0) return;
                 ++C;
                 if (reaches(vin > vout ? vin / vout : vout / vin, observed)) ++V;
               });
  if (C > 0) p = double(V) / double(C);
}

void eppssingleton(std::int32_t na, std::int32_t nb, const TarrayD& x, const TarrayD& y, double& W2,
                   double& p) {
  W2 = missingvalue;
  p = 1;
  // The chi-square approximation, even with the small-sample correction, does not hold below five
  // values a sample (four and three gave p = 8.6E-15 for overlapping samples).
  if (na < eppsminimum || nb < eppsminimum) return;
  const std::int32_t N = na + nb;
  TarrayD w = pooledsamples(x, na, y, nb);
  sortvector(N, w);
  const std::int32_t i1 = N / 4, i3 = 3 * N / 4;
  const double q1 = (w[i1] + w[i1 + 1]) / 2, q3 = (w[i3] + w[i3 - 1]) / 2;
  const double s = (q3 - q1) / 2;
  // A zero spread would put the evaluation points at infinity; two constant samples have a zero
  // covariance matrix, which rounding would fill with noise to invert.
  if (!(s > 0) || (constant(x, na) && constant(y, nb))) return;
  const double t[2] = {0.4 / s, 0.8 / s};

  // g[k] holds component k + 1 of (cos t1 v, sin t1 v, cos t2 v, sin t2 v) for each value.
  auto transform = [&t](const TarrayD& v, std::int32_t n, TarrayD(&g)[4], double(&mean)[4]) {
    for (int k = 0; k < 4; ++k) {
      g[k].setlength(n + 1);
      mean[k] = 0;
    }
    for (std::int32_t i = 1; i <= n; ++i)
      for (int h = 0; h < 2; ++h) {
        g[2 * h][i] = std::cos(t[h] * v[i]);
        g[2 * h + 1][i] = std::sin(t[h] * v[i]);
      }
    for (int k = 0; k < 4; ++k)
      mean[k] = rangemean(g[k], 1, n);
  };
  TarrayD gx[4], gy[4];
  double mx[4], my[4];
  transform(x, na, gx, mx);
  transform(y, nb, gy, my);

  TarrayDD S(5, 5), Sinv;
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) {
      const double sx = (na - 1.0) / na * covariance(gx[k], gx[l], na);
      const double sy = (nb - 1.0) / nb * covariance(gy[k], gy[l], nb);
      S[k + 1][l + 1] = double(N) / na * sx + double(N) / nb * sy;
    }
  std::int32_t rank = 0;
  if (!pseudoinverse(S, 4, Sinv, rank) || rank == 0) return;
  double quadratic = 0;
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l)
      quadratic += (mx[k] - my[k]) * Sinv[k + 1][l + 1] * (mx[l] - my[l]);
  // The form is never negative in exact arithmetic; rounding may leave it a hair below 0 when the
  // two mean vectors coincide.
  W2 = N * std::max(quadratic, 0.0);
  if (na < 25 && nb < 25)
    W2 /= 1 + std::pow(double(N), -0.45) + 10.1 * (std::pow(na, -1.7) + std::pow(nb, -1.7));
  p = GAMMQ(rank / 2.0, W2 / 2);
}

double kstwosample(std::int32_t na, std::int32_t nb, TarrayD& x, TarrayD& y, double& D, double& p) {
  sortvector(na, x);
  sortvector(nb, y);
  std::int32_t j1 = 1, j2 = 1;
  double f1 = 0, f2 = 0;
  D = 0;
  while (j1 <= na && j2 <= nb) {
    const double a = x[j1], b = y[j2];
    if (a <= b) f1 = double(j1++) / na;
    if (b <= a) f2 = double(j2++) / nb;
    D = std::max(D, std::fabs(f2 - f1));
  }
  const double ne = double(na) * nb / (na + nb), root = std::sqrt(ne);
  p = kolmogorovtail((root + 0.12 + 0.11 / root) * D);
  return p;
}

void spearmancorr(const TarrayD& x, const TarrayD& y, std::int32_t n, double& D, double& zd, double& probd,
                  double& rs, double& probrs) {
  const spearmanranks r = rankpairs(x, y, n);
  D = r.D;
  zd = probd = rs = probrs = 0;
  if (r.fac == 0) return;
  const double en = n;
  const double vard = (en - 1) * en * en * (en + 1) * (en + 1) / 36 * r.fac;
  zd = (D - r.expected) / std::sqrt(vard);
  probd = lumo::erfc(std::fabs(zd) / 1.4142136);
  rs = spearmanrs(r, D);
  const double f = (rs + 1) * (1 - rs);
  if (f > 0) probrs = tprobability(rs * std::sqrt((en - 2) / f), en - 2);
}

void spearmanexact(const TarrayD& x, const TarrayD& y, std::int32_t n, double& p) {
  // 13! does not fit in 32 bits.
  if (n < 2 || n > 12) {
    p = missingvalue;
    return;
  }
  spearmanranks r = rankpairs(x, y, n);
  if (r.fac == 0) {
    p = 1;
    return;
  }
  // rs is linear in D and 0 at the expected D, so rs'^2 >= rs^2 is |D' - E| >= |D - E|. Mirror
  // orderings give the same |rs| only in exact arithmetic, while D and E are multiples of 0.25 and
  // so exact in doubles.
  std::int32_t count = 0;
  countorderings(1, n, r.rx, r.ry, 0, r.expected, std::fabs(r.D - r.expected), count);
  std::int32_t orderings = 1;
  for (std::int32_t i = 2; i <= n; ++i)
    orderings *= i;
  p = double(count) / orderings;
}

void kendalltau(const TarrayD& x, const TarrayD& y, std::int32_t n, double& tau, double& z, double& p) {
  // Signs rather than the product a b, which could underflow to 0 or overflow.
  std::int64_t cx = 0, cy = 0, score = 0;
  for (std::int32_t j = 1; j < n; ++j)
    for (std::int32_t k = j + 1; k <= n; ++k) {
      const int a = sign(x[j] - x[k]), b = sign(y[j] - y[k]);
      if (a != 0 && b != 0) {
        ++cx;
        ++cy;
        score += a == b ? 1 : -1;
      } else {
        cx += a != 0;
        cy += b != 0;
      }
    }
  if (cx == 0 || cy == 0) {
    tau = z = p = missingvalue;
    return;
  }
  tau = double(score) / (std::sqrt(double(cx)) * std::sqrt(double(cy)));
  const double en = n;
  z = tau / std::sqrt((4 * en + 10) / (9 * en * (en - 1)));
  p = lumo::erfc(std::fabs(z) / 1.4142136);
}

}  // namespace lumo
