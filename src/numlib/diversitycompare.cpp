/*
 * Turns counts into diversity figures and judges them by resampling. divpermutation takes the
 * figures of two samples, reallocates their pooled individuals with randomtable and passes both
 * columns of each table back to divfigures, so observed and replicated differences come from the
 * same formulas. profilebootstrap instead redraws one sample's individuals with replacement and
 * turns each replicate into a curve through hillnumber. Count arrays are read from index 1, so
 * their length is one more than the number of taxa.
 */
#include "numlib/diversitycompare.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numlib/diversity.h"
#include "numlib/matrixhelpers.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

Tdivfigures divfigures(const TarrayD& x, bool unbiased) {
  Tdivfigures f;
  double largest = 0, pairs = 0;
  for (std::ptrdiff_t r = 1; r < x.length(); ++r) {
    const double v = x[r];
    if (v > 0) ++f.S;
    f.N += static_cast<std::int64_t>(v);
    largest = std::max(largest, v);
    pairs += v * (v - 1);
  }
  const double N = static_cast<double>(f.N), S = f.S;
  double* v = f.value;
  v[pTaxa] = S;
  v[pIndividuals] = N;
  // The formulas below would divide by zero. A sample holding only a count of 0.5 ends here, with
  // S = 1 and N = 0.
  if (f.N == 0) {
    for (int k = pDominance; k <= divpermrows; ++k)
      v[k] = nan;
    return f;
  }
  double H = shannonentropy(x, N), D = simpsonsum(x, N);
  // Counts 3 and 1 give S = 2 and N = 4: H gains 1 / 8, and D is 6 / 12 = 0.5 instead of 10 / 16 =
  // 0.625. Evenness uses the corrected H and can therefore exceed 1.
  if (unbiased) {
    H += (S - 1) / (2 * N);
    D = pairs / (N * (N - 1));
  }
  v[pDominance] = D;
  v[pShannon] = H;
  v[pEvenness] = std::exp(H) / S;
  v[pSimpson] = 1 - D;
  v[pMenhinick] = S / std::sqrt(N);
  v[pMargalef] = f.N > 1 ? (S - 1) / std::log(N) : nan;
  v[pEquitability] = f.S > 1 ? H / std::log(S) : nan;
  v[pFisher] = fisheralpha(N, f.S);
  v[pBerger] = largest / N;
  return f;
}

Tdivpermutation divpermutation(const TarrayD& x1, const TarrayD& x2, bool unbiased, std::int32_t reps,
                               const Tstepfunction& step) {
  Tdivpermutation result;
  const Tdivfigures a = divfigures(x1, unbiased), b = divfigures(x2, unbiased);
  for (double& p : result.p)
    p = nan;
  // Reallocation keeps both sample sizes, so this row is settled here and never counted.
  result.p[pIndividuals] = a.N == b.N ? 1 : 0;

  // The taxa with at least one individual in either sample.
  const std::ptrdiff_t M = std::min(x1.length(), x2.length()) - 1;
  std::vector<std::int32_t> c1, c2;
  for (std::ptrdiff_t r = 1; r <= M; ++r) {
    const auto n1 = static_cast<std::int32_t>(x1[r]), n2 = static_cast<std::int32_t>(x2[r]);
    if (n1 >= 1 || n2 >= 1) {
      c1.push_back(std::max(n1, 0));
      c2.push_back(std::max(n2, 0));
    }
  }
  const auto K = static_cast<std::int32_t>(c1.size());
  TarrayI rowtot(K + 1), coltot(3), jwork;
  for (std::int32_t r = 1; r <= K; ++r) {
    rowtot[r] = c1[r - 1] + c2[r - 1];
    coltot[1] += c1[r - 1];
    coltot[2] += c2[r - 1];
  }
  TarrayII table;
  TarrayD fact;
  // Declared outside the loop, so that what randomtable leaves in these and in fact lasts from one
  // replicate to the next.
  bool key = false;
  std::int32_t ntotal = 0, nrowm = 0, ncolm = 0;

  // Which figures are compared, and their observed absolute differences.
  bool compared[divpermrows + 1] = {};
  double observed[divpermrows + 1] = {};
  for (int k = 1; k <= divpermrows; ++k) {
    compared[k] = k != pIndividuals;
    observed[k] = std::fabs(a.value[k] - b.value[k]);
  }
  // A NaN difference would fail every comparison below and end as the smallest possible p, 1 /
  // (reps + 1).
  compared[pMargalef] = a.N > 1 && b.N > 1;
  compared[pEquitability] = a.S > 1 && b.S > 1;
  std::int32_t count[divpermrows + 1] = {};
  TarrayD s1(K + 1), s2(K + 1);
  for (std::int32_t j = 1; j <= reps; ++j) {
    if (step) step(j - 1, reps);
    std::int32_t ifault = 0;
    randomtable(K, 2, rowtot, coltot, jwork, table, key, ifault, ntotal, nrowm, ncolm, fact);
    if (ifault != 0) {
      result.ifault = ifault;
      return result;
    }
    for (std::int32_t r = 1; r <= K; ++r) {
      s1[r] = table[r][1];
      s2[r] = table[r][2];
    }
    const Tdivfigures ra = divfigures(s1, unbiased), rb = divfigures(s2, unbiased);
    for (int k = 1; k <= divpermrows; ++k) {
      if (!compared[k]) continue;
      double u = ra.value[k], w = rb.value[k];
      // A replicate can put a whole sample into one taxon although the observed samples had more;
      // its equitability then counts as 0, since a NaN would drop the replicate from the count.
      if (k == pEquitability) {
        u = ra.S > 1 ? u : 0;
        w = rb.S > 1 ? w : 0;
      }
      // Ties count: a replicate holding the observed counts in another row order must not fall
      // short of the observed difference by a rounding.
      const double d = std::fabs(u - w), o = observed[k];
      if (d >= o - 1e-12 * std::max(1.0, o)) ++count[k];
    }
  }
  for (int k = 1; k <= divpermrows; ++k)
    if (compared[k]) result.p[k] = (count[k] + 1.0) / (reps + 1.0);
  return result;
}

double hillnumber(const TarrayD& x, double T, double a) {
  // The general exponent 1 / (1 - a) has no value here. The exact test works because order 26 of a
  // profile is 25 / 25.
  if (a == 1) return std::exp(shannonentropy(x, T));
  double s = 0;
  // Absent taxa must be skipped: at order 0 each term is 1, even for a zero count, and the sum is
  // the richness.
  for (std::ptrdiff_t r = 1; r < x.length(); ++r)
    if (x[r] > 0) s += std::pow(x[r] / T, a);
  return std::pow(s, 1 / (1 - a));
}

void profilebootstrap(const TarrayD& x, std::int32_t reps, TarrayD& lo, TarrayD& hi,
                      const Tstepfunction& step) {
  lo = TarrayD(profileorders + 1, nan);
  hi = TarrayD(profileorders + 1, nan);
  const std::ptrdiff_t m = x.length() - 1;
  // Cumulative individuals C[0..m]; a count below 1 holds none.
  std::vector<std::int64_t> C(m + 1, 0);
  for (std::ptrdiff_t r = 1; r <= m; ++r)
    C[r] = C[r - 1] + (x[r] >= 1 ? static_cast<std::int64_t>(x[r]) : 0);
  const std::int64_t total = C[m];
  if (total == 0 || reps < 1) return;
  // The draws run over the individuals there are, and the proportions divide by their number, so
  // that decimal counts leave no draw without a taxon.
  const auto T = static_cast<double>(total);
  std::vector<double> values(static_cast<std::size_t>(profileorders) * reps);
  TarrayD counts(m + 1);
  for (std::int32_t b = 0; b < reps; ++b) {
    if (step) step(b, reps);
    counts.fill(0);
    for (std::int64_t k = 0; k < total; ++k) {
      const std::int64_t v = total <= 2147483647
                                 ? secondrandomint(static_cast<std::int32_t>(total))
                                 : std::min(total - 1, static_cast<std::int64_t>(secondrandom() * T));
      // Bisection keeps C[l] <= v < C[h], so h ends at the taxon holding individual v. Counts 2,
      // 0, 3 give C = 0, 2, 2, 5, and v = 2 lands in taxon 3; an empty taxon is never hit.
      std::ptrdiff_t l = 0, h = m;
      while (h - l > 1) {
        const std::ptrdiff_t mid = (l + h) / 2;
        if (C[mid] >= v + 1)
          h = mid;
        else
          l = mid;
      }
      counts[h] += 1;
    }
    for (int k = 1; k <= profileorders; ++k)
      values[static_cast<std::size_t>(k - 1) * reps + b] = hillnumber(counts, T, profileorder(k));
  }
  // Positions count from 1: 20 replicates give 0.5, raised to 1, and 19.5, cut to 19.
  const std::int32_t plo = std::max(1, static_cast<std::int32_t>(0.025 * reps)),
                     phi = std::max(1, static_cast<std::int32_t>(0.975 * reps));
  for (int k = 1; k <= profileorders; ++k) {
    double* v = values.data() + static_cast<std::size_t>(k - 1) * reps;
    // Each order is sorted by itself, so the limits hold per order and need not follow a single
    // replicate's curve.
    std::sort(v, v + reps);
    lo[k] = v[plo - 1];
    hi[k] = v[phi - 1];
  }
}

}  // namespace lumo
