/*
 * Tests whether several samples differ in spread, mean or rank, and marks the pairs that do.
 * Samples hold their data from element 1 on. levenetest and kruskalwallis work from the raw
 * samples; anovapermtest takes an F already computed and counts the shuffles that reach it.
 * anovabayesfactor integrates over g a function that bayesanovafunc builds as a logarithm from
 * Kfunc and pifunc. dunnz reads the mean ranks and tie sum left by kruskalwallis, so that must
 * have run on the same samples first; holmmarks works on a table of pairwise p values.
 */
#include "numlib/severalsampletests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "numlib/bayesfactor.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "numlib/parallelfor.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// Element 0 is not data, so the count is one less than the length; an array of length 0 gives 0,
// not -1.
std::int32_t countof(const TarrayD& s) {
  return s.length() > 0 ? static_cast<std::int32_t>(s.length() - 1) : 0;
}

}  // namespace

// A one-way analysis of variance on the absolute deviations from each sample's centre: the first
// loop finds the centres and mean deviations, the second the sums of squares between and within
// samples.
Tlevene levenetest(const std::vector<TarrayD>& samples, bool medians) {
  const auto k = static_cast<std::int32_t>(samples.size());
  std::int32_t N = 0;
  double total = 0;
  std::vector<double> centre(k), meandev(k);
  for (std::int32_t i = 0; i < k; ++i) {
    const TarrayD& s = samples[i];
    const std::int32_t n = countof(s);
    centre[i] = medians ? median(s) : mean(s);
    double sum = 0;
    for (std::int32_t j = 1; j <= n; ++j)
      sum += std::fabs(s[j] - centre[i]);
    meandev[i] = n > 0 ? sum / n : 0;
    total += sum;
    N += n;
  }
  // The mean over all N deviations, so larger samples weigh more than in a mean of meandev.
  const double Z = total / N;
  double LB = 0, LW = 0;
  for (std::int32_t i = 0; i < k; ++i) {
    const TarrayD& s = samples[i];
    const std::int32_t n = countof(s);
    LB += n * (meandev[i] - Z) * (meandev[i] - Z);
    for (std::int32_t j = 1; j <= n; ++j) {
      const double d = std::fabs(s[j] - centre[i]) - meandev[i];
      LW += d * d;
    }
  }
  Tlevene r;
  const double within = LW / (N - k);
  // Leaves before the division by within, with defined not set.
  if (within == 0) return r;
  r.F = (LB / (k - 1)) / within;
  // The upper tail of F with k - 1 and N - k degrees of freedom, written as an incomplete beta; F
  // = 0 gives the argument 1.
  r.p = incompletebeta((N - k) / 2.0, (k - 1) / 2.0, (N - k) / ((N - k) + r.F * (k - 1)));
  r.defined = true;
  return r;
}

double anovapermtest(const std::vector<TarrayD>& samples, double orgf, double totmean, std::int32_t P,
                     const std::function<void(std::int64_t)>& progress) {
  const auto k = static_cast<std::int32_t>(samples.size());
  std::int32_t N = 0;
  for (const TarrayD& s : samples)
    N += countof(s);
  TarrayD values(N + 1);
  TarrayI labels(N + 1);
  // One shuffle of N labels takes N - 1 draws, none when N is below 2.
  std::vector<double> sizes(k + 1), draws(N > 1 ? N - 1 : 0);
  for (std::int32_t i = 1, pos = 0; i <= k; ++i) {
    const TarrayD& s = samples[i - 1];
    sizes[i] = countof(s);
    for (std::int32_t j = 1; j <= countof(s); ++j) {
      values[++pos] = s[j];
      labels[pos] = i;
    }
  }
  // Whether the arrangement lab reaches the observed F.
  auto reaches = [&](const std::int32_t* lab) {
    // Kept per thread to spare an allocation per arrangement. sums must be zeroed on entry; means
    // is overwritten before it is read.
    thread_local std::vector<double> sums, means;
    sums.assign(static_cast<std::size_t>(k) + 1, 0.0);
    means.resize(static_cast<std::size_t>(k) + 1);
    for (std::int32_t j = 1; j <= N; ++j)
      sums[lab[j]] += values[j];
    double ssb = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
      means[i] = sums[i] / sizes[i];
      // Relabelling leaves the grand mean as it was, so the caller's totmean serves for every
      // arrangement.
      ssb += sizes[i] * (means[i] - totmean) * (means[i] - totmean);
    }
    double ssw = 0;
    for (std::int32_t j = 1; j <= N; ++j) {
      const double d = values[j] - means[lab[j]];
      ssw += d * d;
    }
    const double F = (ssb / (k - 1)) / (ssw / (N - k));
    // An arrangement that equals the observed F counts as reaching it.
    return F >= orgf;
  };
  // The shuffles follow one another on this thread, each from the arrangement the last one left; a
  // block of arrangements is copied out and their F found on the other cores while the next block
  // is shuffled.
  // About 4 million labels a block (16 MB a slot): enough work in each that starting its threads costs
  // nothing beside it.
  const std::int32_t block =
      std::clamp<std::int32_t>((1 << 22) / std::max<std::int32_t>(N + 1, 1), 1, 1 << 16);
  const std::size_t stride = static_cast<std::size_t>(N) + 1;
  // Room for no more arrangements than P asks for: with N = 99 a block could hold 41943, but P =
  // 1000 needs 1000 * 100 labels.
  const std::size_t slotsize = stride * static_cast<std::size_t>(std::clamp(P, 1, block));
  std::vector<std::int32_t> arrangements[2] = {std::vector<std::int32_t>(slotsize),
                                               std::vector<std::int32_t>(slotsize)};
  // char rather than bool, since vector<bool> packs neighbours into one word and the threads write
  // neighbouring results at once.
  std::vector<char> reached[2] = {std::vector<char>(block), std::vector<char>(block)};
  std::int64_t count = 0;
  const Tdrawahead ahead;
  pipelinedbatches(
      P, block,
      [&](std::int64_t first, std::int64_t m, int slot) {
        std::int32_t* out = arrangements[slot].data();
        for (std::int64_t b = 0; b < m; ++b) {
          uniformrandoms(draws.data(), static_cast<std::int64_t>(draws.size()));
          // A Fisher-Yates shuffle from the top down; N = 4 uses draws 0 to 2 for positions 4, 3
          // and 2.
          for (std::int32_t j = N, d = 0; j >= 2; --j, ++d)
            std::swap(labels[j], labels[randomposition(draws[d], j)]);
          // Element 0 is copied too, so that reaches can index the copy from 1.
          std::copy(&labels[0], &labels[0] + stride, out + b * stride);
          if (progress) progress(first + b + 1);
        }
      },
      [&](int slot, std::int64_t m) {
        const std::int32_t* out = arrangements[slot].data();
        parallelfor(m, [&](std::int64_t b) { reached[slot][b] = reaches(out + b * stride); });
      },
      [&](int slot, std::int64_t m) {
        for (std::int64_t b = 0; b < m; ++b)
          count += reached[slot][b];
      });
  return permutationp(count, P);
}

// The logarithm of the inverse gamma density with shape and scale 1/2, the prior on g; g must be
// above 0.
double pifunc(double g) { return -0.5 * std::log(2 * M_PI) - 1.5 * std::log(g) - 0.5 / g; }

// The logarithm of the determinant part of the integrand. At g = 0 it is 0 when totn is the sum of
// n, and an n[i] of 0 adds nothing.
double Kfunc(double g, const TarrayD& n, std::int32_t totn) {
  double lnP = 0, S = 0;
  for (std::ptrdiff_t i = 1; i < n.length(); ++i) {
    lnP -= std::log1p(g * n[i]);
    S += n[i] / (1 + g * n[i]);
  }
  return 0.5 * std::log(double(totn)) + 0.5 * (lnP - std::log(S));
}

double bayesanovafunc(double g, const TarrayD& n, const TarrayD& m, std::int32_t ntot, double sswithin,
                      double sstot) {
  double sb = 0, sbm = 0, sbm2 = 0;
  for (std::ptrdiff_t i = 1; i < n.length(); ++i) {
    // Equals g n / (1 + g n), a weight between 0 and 1: n = 10 and g = 0.1 give 0.5.
    const double b = n[i] / (n[i] + 1 / g);
    sb += b;
    sbm += b * m[i];
    sbm2 += b * m[i] * m[i];
  }
  // The b-weighted sum of squares of the means about their weighted mean; adding a constant to
  // every m leaves it the same in exact arithmetic.
  const double ssg = sbm2 - sbm * sbm / sb;
  return Kfunc(g, n, ntot) + 0.5 * (1.0 - ntot) * std::log((sswithin + ssg / g) / sstot) + pifunc(g);
}

double anovabayesfactor(const TarrayD& n, const TarrayD& m, double sswithin, double sstot, double& midinfs) {
  double N = 0;
  for (std::ptrdiff_t i = 1; i < n.length(); ++i)
    N += n[i];
  const auto ntot = static_cast<std::int32_t>(N);
  // The spread of the weighted means is taken about their own mean: of raw means near 1e15 the
  // difference of the two sums keeps no digit, and may come out negative.
  double centre = 0;
  for (std::ptrdiff_t i = 1; i < m.length(); ++i)
    centre += m[i] / static_cast<double>(m.length() - 1);
  // ssg does not depend on a common shift, so the plain unweighted centre will do.
  TarrayD d(m.length());
  for (std::ptrdiff_t i = 1; i < m.length(); ++i)
    d[i] = m[i] - centre;
  auto logf = [&](double g) { return bayesanovafunc(g, n, d, ntot, sswithin, sstot); };
  // midinfs carries the estimate from one stage to the next, so the stages run in order from 1. It
  // ends as the logarithm of the result, which the caller also receives.
  for (std::int32_t stage = 1; stage <= 13; ++stage)
    midpnt(0.0, 50000.0, stage, logf, midinfs);
  return std::exp(midinfs);
}

Tkruskalwallis kruskalwallis(const std::vector<TarrayD>& samples) {
  Tkruskalwallis r;
  const auto ns = static_cast<std::int32_t>(samples.size());
  for (const TarrayD& s : samples) {
    r.N += countof(s);
    if (countof(s) > 0) ++r.k;
  }
  const std::int32_t N = r.N;
  TarrayD ranks(N + 1), labels(N + 1);
  for (std::int32_t i = 1, pos = 0; i <= ns; ++i)
    for (std::int32_t j = 1; j <= countof(samples[i - 1]); ++j) {
      ranks[++pos] = samples[i - 1][j];
      labels[pos] = i;
    }
  sortpair(N, ranks, labels);
  // Must be read after the sort, when first equal to last means all equal, and before rankties
  // puts ranks in place of the values.
  const bool allequal = N == 0 || ranks[1] == ranks[N];
  rankties(N, ranks, r.T);
  TarrayD R(ns + 1);
  for (std::int32_t j = 1; j <= N; ++j)
    R[static_cast<std::int32_t>(labels[j])] += ranks[j];
  r.meanrank.setlength(ns + 1);
  double sum = 0;
  for (std::int32_t i = 1; i <= ns; ++i) {
    const std::int32_t n = countof(samples[i - 1]);
    if (n == 0) continue;
    r.meanrank[i] = R[i] / n;
    sum += R[i] * R[i] / n;
  }
  const double eN = N;
  if (allequal) return r;  // H = 0; with one run of ties there is nothing to correct by
  // For samples {1, 2} and {3, 4} the rank sums are 3 and 7, sum is 29 and H = 0.6 * 29 - 15 =
  // 2.4.
  r.H = 12 / (eN * (eN + 1)) * sum - 3 * (eN + 1);
  r.Hc = r.H / (1 - r.T / (eN * eN * eN - eN));
  r.tiecorrected = true;
  if (r.k < 2) return r;
  // Chi-square upper tail with k - 1 degrees of freedom, k counting the nonempty samples; an Hc
  // that rounding took below 0 gets p = 1.
  r.p = r.Hc < 0 ? 1 : GAMMQ((r.k - 1) / 2.0, r.Hc / 2);
  r.defined = true;
  return r;
}

bool dunnz(const Tkruskalwallis& kw, const std::vector<TarrayD>& samples, std::int32_t i, std::int32_t j,
           double& z, double& p) {
  const std::int32_t ni = countof(samples[i - 1]), nj = countof(samples[j - 1]);
  // tiecorrected also guarantees at least two differing values, so N - 1 and the variance below
  // are above 0. On false, z and p are left untouched.
  if (!kw.tiecorrected || ni == 0 || nj == 0) return false;
  const double N = kw.N;
  const double var = (N * (N + 1) / 12 - kw.T / (12 * (N - 1))) * (1.0 / ni + 1.0 / nj);
  z = std::fabs(kw.meanrank[i] - kw.meanrank[j]) / std::sqrt(var);
  // Two-sided normal p, not corrected for the number of pairs.
  p = lumo::erfc(z / std::sqrt(2.0));
  return true;
}

// Holm's step-down procedure at level 0.05. p is read below the diagonal (j < i), while marks is
// filled on both sides.
Tarray2<bool> holmmarks(const TarrayDD& p, std::int32_t k, bool countuntested) {
  Tarray2<bool> marks(k + 1, k + 1, false);
  // The pairs taken one by one as the smallest unmarked are the pairs in ascending order of p, equal
  // p in scan order: one sort instead of a scan of all pairs at every step.
  struct Tpair {
    double p;
    std::int32_t i, j;
  };
  std::vector<Tpair> pairs;
  pairs.reserve(static_cast<std::size_t>(k) * (k - 1) / 2);
  for (std::int32_t i = 1; i <= k; ++i)
    for (std::int32_t j = 1; j < i; ++j) {
      if (std::isnan(p[i][j]) && !countuntested) continue;
      // A NaN would break the sort's ordering. As infinity it goes last and is never marked, yet
      // it raises m and so tightens the thresholds of the others.
      pairs.push_back({std::isnan(p[i][j]) ? std::numeric_limits<double>::infinity() : p[i][j], i, j});
    }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Tpair& a, const Tpair& b) { return a.p < b.p; });
  const auto m = static_cast<std::int64_t>(pairs.size());
  for (std::int64_t s = 0; s < m; ++s) {
    const Tpair& q = pairs[static_cast<std::size_t>(s)];
    // With p of 0.01, 0.03 and 0.04 the limits are 0.0167, 0.025 and 0.05: the first is marked,
    // the second fails, and the third stays unmarked though below its own limit.
    if (!(q.p < 0.05 / static_cast<double>(m - s))) break;
    marks[q.i][q.j] = marks[q.j][q.i] = true;
  }
  return marks;
}

}  // namespace lumo
