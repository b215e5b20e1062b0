// The permutation and Monte Carlo tests draw their random numbers in blocks and find their
// statistics on all cores; each must still give exactly what the plain loop gave, one draw at a
// time from the same generator. The plain loops are kept here as the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/distributiontests.h"
#include "numlib/mathfunctions.h"
#include "numlib/normalitytests.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"
#include "numlib/signedrank.h"
#include "numlib/twosampletests.h"

using namespace lumo;

namespace test_montecarloorder {

namespace reference {

// Fisher-Yates from the top down, taking exactly n - 1 draws. For m = 5 a draw of 0.5 gives k = 2
// and swaps w[3] with w[5]. The draw is below 1, so k + 1 never passes m. Callers do not restore w
// between rounds, so each permutation starts from the last one and the order of draws fixes every
// later result.
void reshuffle(TarrayD& w, std::int32_t n) {
  for (std::int32_t m = n; m >= 2; --m) {
    const auto k = static_cast<std::int32_t>(m * uniformrandom());
    std::swap(w[k + 1], w[m]);
  }
}

// The same values summed in another order can differ in the last bits, so a permutation that
// equals the observed split must not be lost to rounding. The slack is relative: an observed 2 is
// reached from 2 - 2e-12, and an observed 0 has no slack.
bool reaches(double statistic, double observed) {
  return statistic >= observed - 1e-12 * std::fabs(observed);
}

// Two-sided test on the absolute difference of means. The first na places of the shuffled pool
// play the first sample, the rest the second.
double permtestmeans(const TarrayD& x, std::int32_t na, const TarrayD& y, std::int32_t nb, double observed,
                     std::int32_t R) {
  const std::int32_t n = na + nb;
  TarrayD w = pooledsamples(x, na, y, nb);
  std::int32_t count = 0;
  for (std::int32_t r = 0; r < R; ++r) {
    reshuffle(w, n);
    if (reaches(std::fabs(rangemean(w, 1, na) - rangemean(w, na + 1, n)), observed)) ++count;
  }
  // The added ones count the observed split as a permutation of its own, so p is never 0: 49 hits
  // in 999 rounds give 50 / 1000 = 0.05, and R = 0 gives 1.
  return (count + 1.0) / (std::max(R, 0) + 1.0);
}

// Sample variance of one stretch of the pool. The divisor is the size less one, so a stretch needs
// at least two values; the test calls this only when both samples have them.
double groupvariance(const TarrayD& w, std::int32_t from, std::int32_t to) {
  double m = 0;
  return rangesumofsquares(w, from, to, m) / (to - from);
}

double permtestvariances(const TarrayD& x, std::int32_t na, const TarrayD& y, std::int32_t nb,
                         double observed, std::int32_t R) {
  const std::int32_t n = na + nb;
  TarrayD w = pooledsamples(x, na, y, nb);
  std::int32_t hits = 0, counted = 0;
  for (std::int32_t r = 0; r < R; ++r) {
    reshuffle(w, n);
    const double va = groupvariance(w, 1, na), vb = groupvariance(w, na + 1, n);
    // A part without spread has no finite ratio. Such a round counts neither as a hit nor in the
    // denominator, but its draws are spent all the same, which keeps the following rounds in step.
    if (va == 0 || vb == 0) continue;
    ++counted;
    // The larger variance goes on top, so the ratio is at least 1 and the test is two-sided. The
    // observed F is formed the same way.
    if (reaches(va > vb ? va / vb : vb / va, observed)) ++hits;
  }
  return (hits + 1.0) / (counted + 1.0);
}

// The Kolmogorov-Smirnov permutations as plainly as they can be put: each shuffle of the pool is
// split, both parts sorted, and D found by the merge walk.
double kstwoperm(std::int32_t n1, std::int32_t n2, std::int32_t P, const TarrayD& x, const TarrayD& y,
                 double dorg) {
  const std::int32_t N = n1 + n2;
  const TarrayD w = pooledsamples(x, n1, y, n2);
  // Indices are shuffled, not values, and w stays as pooled. The order carries over from one
  // permutation to the next, so the array must not be reset inside the loop.
  TarrayI shuffled(N + 1);
  for (std::int32_t k = 1; k <= N; ++k)
    shuffled[k] = k;
  std::int64_t count = 0;
  for (std::int32_t perm = 0; perm < P; ++perm) {
    fisheryatesshuffle(shuffled, N);
    std::vector<double> a, b;
    for (std::int32_t k = 1; k <= N; ++k)
      (k <= n1 ? a : b).push_back(w[shuffled[k]]);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::size_t i = 0, j = 0;
    double F1 = 0, F2 = 0, D = 0;
    // Equal values advance both samples in one step. The walk may stop when one sample runs out:
    // its F is then 1 and the other can only climb towards 1, so the gap no longer grows. For {1,
    // 3} against {2, 4} the gaps are 0.5, 0, 0.5 and D is 0.5.
    while (i < a.size() && j < b.size()) {
      const double av = a[i], bv = b[j];
      if (av <= bv) F1 = double(++i) / n1;
      if (bv <= av) F2 = double(++j) / n2;
      D = std::max(D, std::fabs(F2 - F1));
    }
    if (D >= dorg) ++count;
  }
  return permutationp(count, P);
}

// Gives every difference a random sign and counts how often the larger rank sum reaches W. It
// returns the bare number of hits, not a p-value, and takes n draws of the second generator for
// each pattern.
std::int64_t signedrankmontecarlo(std::int32_t n, const TarrayD& d, const TarrayD& ranks, double W,
                                  std::int32_t count) {
  std::int64_t hits = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    double plus = 0, minus = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      const bool positive = d[i] > 0;
      // A draw above 0.5 keeps the sign and any other flips it. A rank goes to plus when a
      // positive difference keeps its sign or a non-positive one is flipped.
      const bool kept = secondrandom() > 0.5;
      (positive == kept ? plus : minus) += ranks[i];
    }
    if ((plus > minus ? plus : minus) >= W) ++hits;
  }
  return hits;
}

// The normality tests' simulations: one normal deviate per call, each sample heap-sorted.
void standardnormalsample(TarrayD& y, std::int32_t n) {
  for (std::int32_t i = 1; i <= n; ++i)
    y[i] = normalrandom();
  // Sorting comes before the sums because the order of addition affects the last bits, and the
  // results are compared for exact equality. Subtracting the mean and dividing by s leaves the
  // values in ascending order.
  sortvector(n, y);
  double mean = 0;
  const double ss = rangesumofsquares(y, 1, n, mean);
  const double s = std::sqrt(ss / (n - 1));
  for (std::int32_t i = 1; i <= n; ++i)
    y[i] = (y[i] - mean) / s;
}

// Largest gap between the normal curve and the steps of the sample, for z sorted and standardized.
// Each value is held against both sides of its step: with n = 4 the second value is compared with
// 0.25 and 0.5.
double lilliefors(const TarrayD& z, std::int32_t n) {
  double d = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double phi = normaltail(z[i], false);
    d = std::max(d, std::max(std::fabs(phi - double(i - 1) / n), std::fabs(double(i) / n - phi)));
  }
  return d;
}

// Needs z in ascending order, since the sum pairs the i-th value from the bottom with the i-th
// from the top. work holds the lower normal tail of each value, 0.5 at z = 0.
double andersondarling(const TarrayD& z, std::int32_t n) {
  TarrayD work(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    work[i] = lumo::erfc(-z[i] / std::sqrt(2.0)) / 2;
  double sum = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    sum += (2.0 * i - 1) * (std::log(work[i]) + std::log(1 - work[n + 1 - i]));
  return -n - sum / n;
}

// Built from moments with divisor n, which do not depend on the order of the values. Skewness and
// kurtosis do not change with shift or scale either, so the simulation can pass raw deviates
// without sorting or standardizing them.
double jarquebera(const TarrayD& x, std::int32_t n) {
  double mean = 0;
  const double m2 = rangesumofsquares(x, 1, n, mean) / n;
  double m3 = 0, m4 = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double d = x[i] - mean, d3 = d * d * d;
    m3 += d3;
    m4 += d3 * d;
  }
  m3 /= n;
  m4 /= n;
  const double s = m3 / std::pow(m2, 1.5), k = m4 / (m2 * m2);
  return n / 6.0 * (s * s + (k - 3) * (k - 3) / 4);
}

// Share of simulated normal samples whose statistic reaches the observed one, with the observed
// sample counted in. The sorted flag selects sorted, standardized samples for the two tests that
// walk along the distribution curve; without it the deviates are passed as drawn.
template <class Statistic>
double montecarlo(std::int32_t n, std::int32_t N, double observed, bool sorted, Statistic statistic) {
  // Returns before drawing anything, so the generator stays where it was for the test that
  // follows. The unsorted form has no such exit and does simulate when N is 1.
  if (sorted && N <= 1) return 1;
  std::int32_t count = 0;
  TarrayD y(n + 1);
  for (std::int32_t r = 0; r < N; ++r) {
    if (sorted) {
      standardnormalsample(y, n);
    } else {
      for (std::int32_t i = 1; i <= n; ++i)
        y[i] = normalrandom();
    }
    if (statistic(y) >= observed) ++count;
  }
  return (count + 1.0) / (N + 1.0);
}

}  // namespace reference

// Samples of the table: the smallest sizes, ties, a constant sample, lopsided sizes.
struct samplepair {
  const char* name;
  std::vector<double> x, y;
};

// Copies into an array that starts at index 1, one longer than the data, as the numeric routines
// expect.
TarrayD onebased(const std::vector<double>& v) {
  TarrayD a(static_cast<std::int32_t>(v.size()) + 1);
  for (std::size_t i = 0; i < v.size(); ++i)
    a[static_cast<std::int32_t>(i) + 1] = v[i];
  return a;
}

// Repeatable data without the generator under test. With levels > 0 the values are whole numbers
// below levels, so ties abound: seed 7 and 9 levels begin 3, 1, 8. With levels 0 it is a sine wave
// with a slow drift.
std::vector<double> spread(int n, int seed, int levels) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i)
    v.push_back(levels > 0 ? double((i * seed + 3) % levels) : std::sin(i * 0.7 + seed) * 3 + i * 0.01);
  return v;
}

const std::vector<samplepair>& pairs() {
  static const std::vector<samplepair> table = {
      {"smallest", {1, 2}, {3, 5}},
      {"one and two", {4}, {1, 7}},
      {"ties", {1, 1, 2, 2, 3}, {2, 2, 3, 3, 3, 4}},
      {"constant first", {5, 5, 5}, {1, 2, 6, 9}},
      {"all equal", {2, 2, 2}, {2, 2}},
      {"lopsided", spread(7, 3, 0), spread(300, 5, 0)},
      {"many ties", spread(400, 7, 5), spread(350, 11, 5)},
      {"continuous", spread(700, 2, 0), spread(650, 9, 0)},
  };
  return table;
}

TEST(montecarloorder, twosamplepermutationsasonedrawatatime) {
  for (const samplepair& c : pairs()) {
    SCOPED_TRACE(c.name);
    const TarrayD x = onebased(c.x), y = onebased(c.y);
    const auto na = static_cast<std::int32_t>(c.x.size()), nb = static_cast<std::int32_t>(c.y.size());
    const double observed = std::fabs(mean(x) - mean(y));
    for (std::int32_t R : {0, 1, 999}) {
      setrandomseed(-7);
      const double expected = reference::permtestmeans(x, na, y, nb, observed, R);
      // The next draw serves as a fingerprint of the generator's state: the library call must have
      // used up exactly as many draws as the plain loop.
      const double after = uniformrandom();
      setrandomseed(-7);
      double p = -1;
      std::int64_t ticks = 0;
      permtestmeans(x, y, observed, p, R, [&](std::int64_t done) { ticks = done; });
      EXPECT_EQ(p, expected) << R;
      EXPECT_EQ(ticks, R);
      EXPECT_EQ(uniformrandom(), after) << "the generator is left where the plain loop left it";
      // A variance needs two values, so the pair "one and two" is left out here.
      if (na >= 2 && nb >= 2) {
        const double va = variance(x), vb = variance(y);
        // The floor of 1e-300 avoids dividing by zero for a constant sample. F then becomes huge,
        // or 0 when both samples are constant.
        const double F = va > vb ? va / std::max(vb, 1e-300) : vb / std::max(va, 1e-300);
        setrandomseed(-7);
        const double ev = reference::permtestvariances(x, na, y, nb, F, R);
        setrandomseed(-7);
        permtestvariances(x, y, F, p, R);
        EXPECT_EQ(p, ev) << R;
      }
    }
    // The Kolmogorov-Smirnov D of the samples and its permutation p.
    TarrayD xs = x, ys = y;
    double D = 0, pks = 0;
    // Works on the copies, so x and y keep the order in which both permutation loops pool them.
    // Another pooling order would turn the same shuffles into different splits.
    kstwosample(na, nb, xs, ys, D, pks);
    for (std::int32_t P : {0, 1, 2, 999}) {
      setrandomseed(-3);
      const double expected = reference::kstwoperm(na, nb, P, x, y, D);
      const double after = uniformrandom();
      setrandomseed(-3);
      double p = -1;
      std::int64_t ticks = 0;
      kstwoperm(na, nb, P, x, y, D, p, [&](std::int64_t done) { ticks = done; });
      EXPECT_EQ(p, expected) << P;
      EXPECT_EQ(ticks, P);
      EXPECT_EQ(uniformrandom(), after);
    }
  }
}

TEST(montecarloorder, kolmogorovsmirnovlargerthanonebatch) {
  // More shuffles than fit in one batch of the parallel walks, on a pool with ties.
  const TarrayD x = onebased(spread(90, 7, 9)), y = onebased(spread(70, 3, 9));
  TarrayD xs = x, ys = y;
  double D = 0, pks = 0;
  kstwosample(90, 70, xs, ys, D, pks);
  setrandomseed(-11);
  const double expected = reference::kstwoperm(90, 70, 1500, x, y, D);
  setrandomseed(-11);
  double p = -1;
  kstwoperm(90, 70, 1500, x, y, D, p);
  EXPECT_EQ(p, expected);
}

// The shared generator as plainly as it can be put: the congruential step by Schrage's division,
// behind the shuffle table of 32 slots filled after 8 warm-up steps.
struct plaingenerator {
  // state is the bare congruential sequence; held is the last number given out, which chooses the
  // table slot for the next one.
  std::int32_t state, held = 0, table[32] = {};
  explicit plaingenerator(std::int32_t seed) : state(seed) {
    // Of the 40 steps the first 8 (j = 39 to 32) are dropped and the rest fill the table from slot
    // 31 down to 0, so held starts as the newest state.
    for (int j = 39; j >= 0; --j) {
      state = congruentialstep(state);
      if (j < 32) table[j] = state;
    }
    held = table[0];
  }
  double next() {
    state = congruentialstep(state);
    // The divisor is 67108864, which maps held to a slot from 0 to 31: 100000000 goes to slot 1
    // and 2147483646 to slot 31. The slot comes from the previous output, not from the new state,
    // which only refills the slot just emptied.
    const int j = held / (1 + (2147483647 - 1) / 32);
    held = table[j];
    table[j] = state;
    // The cap keeps the result below 1, on which index calculations such as the one in reshuffle
    // rely.
    return std::min(held / 2147483647.0, 0.9999999);
  }
};

TEST(montecarloorder, sharedgeneratorasthedivisionstepgivesit) {
  for (std::int32_t seed : {1, 2, 127773, 2147483646}) {
    SCOPED_TRACE(seed);
    plaingenerator plain(seed);
    // The library is seeded with the negative number and the plain generator with its absolute
    // value.
    setrandomseed(-seed);
    std::vector<double> block(200000);
    uniformrandoms(block.data(), 100000);
    for (int i = 0; i < 100000; ++i)
      ASSERT_EQ(block[i], plain.next()) << i;
    // Single calls after the block show that it also left the state and the table in the right
    // place.
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(uniformrandom(), plain.next()) << i;
  }
}

TEST(montecarloorder, secondgeneratorblocksandjumps) {
  secondrandomseed(12345u);
  std::vector<double> plain;
  for (int i = 0; i < 1000; ++i)
    plain.push_back(secondrandom());
  secondrandomseed(12345u);
  // Returns the seed as it stood before the block and moves the generator 600 draws on. The caller
  // can then rebuild those draws itself, stepping first and dividing by 2^32 afterwards.
  const std::uint32_t start = secondrandomtake(600);
  std::uint32_t seed = start;
  for (int i = 0; i < 600; ++i) {
    seed = secondrandomstep(seed);
    EXPECT_EQ(seed / 4294967296.0, plain[i]) << i;
  }
  // The generator goes on after the block.
  for (int i = 600; i < 1000; ++i)
    EXPECT_EQ(secondrandom(), plain[i]) << i;
  for (std::uint64_t k : {0ull, 1ull, 2ull, 599ull, 999ull}) {
    std::uint32_t s = 12345u;
    for (std::uint64_t i = 0; i < k; ++i)
      s = secondrandomstep(s);
    // A jump of k must land where k single steps do; k = 0 gives the seed back unchanged.
    EXPECT_EQ(secondrandomjump(12345u, k), s) << k;
  }
  secondrandomseed(99u);
  const std::int32_t a = secondrandomint(7), b = secondrandomint(1000);
  std::uint32_t s = secondrandomstep(99u);
  // secondrandomint is one step followed by secondrandomintof on the new seed, so a block of taken
  // seeds can yield the same integers.
  EXPECT_EQ(secondrandomintof(s, 7), a);
  s = secondrandomstep(s);
  EXPECT_EQ(secondrandomintof(s, 1000), b);
}

TEST(montecarloorder, signedrankpatternsasonedrawatatime) {
  const std::vector<std::vector<double>> table = {
      {1.5},
      {-1, 2},
      {1, -1, 2, -2, 3, 3, -4},  // tied absolute values
      spread(50, 3, 0),
      spread(201, 5, 7),
  };
  for (std::size_t t = 0; t < table.size(); ++t) {
    SCOPED_TRACE(t);
    std::vector<double> v;
    // A zero difference has no sign to flip and is dropped before ranking. The last table row does
    // contain zeros.
    for (double a : table[t])
      if (a != 0) v.push_back(a);
    const auto n = static_cast<std::int32_t>(v.size());
    TarrayD d = onebased(v), ranks;
    const Tsignedrank w = signedrank(n, d, ranks);
    // The counts lie at and on either side of 64, with one far beyond it.
    for (std::int32_t count : {1, 63, 64, 65, 3000}) {
      secondrandomseed(777u);
      const std::int64_t expected = reference::signedrankmontecarlo(n, d, ranks, w.W, count);
      const double after = secondrandom();
      secondrandomseed(777u);
      std::atomic<std::int64_t> most{0};
      const std::int64_t hits = signedrankmontecarlo(n, d, ranks, w.W, count, [&](std::int64_t done) {
        std::int64_t seen = most.load();
        // Progress may arrive from several threads and out of order, so only the largest count is
        // kept. A failed exchange reloads seen, and the loop ends once the stored count is at
        // least done.
        while (done > seen && !most.compare_exchange_weak(seen, done)) {
        }
      });
      EXPECT_EQ(hits, expected) << count;
      EXPECT_EQ(most.load(), count);
      EXPECT_EQ(secondrandom(), after);
    }
  }
}

TEST(montecarloorder, normaldeviatesinablock) {
  setrandomseed(-5);
  // Clears a partner left by earlier draws; otherwise the first deviate would not come from the
  // new seed.
  resetnormalcache(0);
  std::vector<double> plain;
  for (int i = 0; i < 101; ++i)
    plain.push_back(normalrandom());
  setrandomseed(-5);
  resetnormalcache(0);
  std::vector<double> block(100);
  normalrandoms(block.data(), 1);  // an odd count leaves the partner cached, as one call does
  // These 99 begin with the cached partner and then use 49 whole pairs, so the last check has to
  // start a new pair.
  normalrandoms(block.data() + 1, 99);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(block[i], plain[i]) << i;
  EXPECT_EQ(normalrandom(), plain[100]);
}

// Blocks of every size about the block routine's look-ahead, from several seeds, with a new seed
// given between blocks (and so a cached normal partner that outlives a seed): the same numbers as
// one call after another, and the stream goes on from the same place.
TEST(montecarloorder, blockdrawsasonecallafteranother) {
  for (std::int32_t seed : {-2, -1, 0, -7, -2147483647}) {
    for (std::int64_t n : {1, 2, 3, 63, 64, 65, 127, 129, 1000}) {
      for (bool normal : {false, true}) {
        SCOPED_TRACE(testing::Message() << seed << " " << n << " " << normal);
        std::vector<double> single, blocks;
        // Draws three blocks of n, singly or in blocks, then one uniform and one normal deviate
        // that show where the generator and the cache were left.
        auto run = [&](bool inblocks, std::vector<double>& out) {
          setrandomseed(seed);
          resetnormalcache(0);
          std::vector<double> b(static_cast<std::size_t>(n));
          for (int r = 0; r < 3; ++r) {
            if (inblocks) {
              normal ? normalrandoms(b.data(), n) : uniformrandoms(b.data(), n);
            } else {
              for (auto& v : b)
                v = normal ? normalrandom() : uniformrandom();
            }
            out.insert(out.end(), b.begin(), b.end());
            // Only the seed changes here, not the normal cache, so with an odd number cached the
            // third block still starts with a partner from the old seed.
            if (r == 1) setrandomseed(-99);
          }
          out.push_back(uniformrandom());
          out.push_back(normalrandom());
        };
        run(false, single);
        run(true, blocks);
        ASSERT_EQ(single.size(), blocks.size());
        for (std::size_t i = 0; i < single.size(); ++i)
          ASSERT_EQ(blocks[i], single[i]) << i;
        if (!normal) continue;
        // The same deviates with the polar method's last step taken afterwards.
        setrandomseed(seed);
        resetnormalcache(0);
        std::vector<double> v(static_cast<std::size_t>(n)), s(v.size());
        for (int r = 0; r < 3; ++r) {
          // Gives the two ingredients of each deviate and leaves the final step to polardeviate,
          // so that step can be done later, apart from the drawing. The results must still match
          // bit for bit.
          normalrandomspolar(v.data(), s.data(), n);
          for (std::int64_t i = 0; i < n; ++i)
            ASSERT_EQ(polardeviate(v[i], s[i]), single[r * n + i]) << r << " " << i;
          if (r == 1) setrandomseed(-99);
        }
        EXPECT_EQ(uniformrandom(), single[3 * n]);
        EXPECT_EQ(normalrandom(), single[3 * n + 1]);
      }
    }
  }
}

// A stream drawing ahead hands its reader the deviates that calls without it give, across its
// blocks (32768 draws) and the places where it must settle: a reseed, a normal deviate and draws
// from another thread in the middle, a table started afresh, and the draws after it ends.
TEST(montecarloorder, drawaheadasonecallafteranother) {
  // What the reader does: take n uniform deviates (0 draws one with uniformrandom), n normal
  // deviates in a block (read from the stream too), or something else that must see the generator
  // where the deviates so far have left it.
  enum kind { take, one, reseed, normal, normals, other };
  struct step {
    kind what;
    // Number of draws for take, normals and other, but the seed for reseed; one and normal ignore
    // it.
    std::int64_t n = 0;
  };
  // The empty script starts and ends a stream without reading it, so whatever was drawn ahead must
  // leave no trace. Other scripts use counts just below, at and above the block size, or run over
  // several blocks.
  const std::vector<std::vector<step>> scripts = {
      {},
      {{take, 1}},
      {{take, 5}, {one}, {take, 127}, {take, 128}, {take, 32767}, {take, 1}, {take, 32768}, {take, 3}},
      {{take, 100000}, {reseed, -5}, {take, 70000}, {normal}, {take, 40000}},
      {{take, 32768 * 8 + 17}, {other, 3}, {take, 32768 * 9}, {other, 40000}, {one}, {take, 65536}},
      {{reseed, 0}, {take, 2}, {reseed, -2147483647}, {one}, {take, 99999}},
      // Odd counts leave a partner cached from one block to the next, and into the single draws.
      {{take, 3}, {normals, 101}, {normals, 64}, {one}, {normals, 99999}, {normal}, {take, 5}, {normals, 65}},
  };
  for (std::size_t t = 0; t < scripts.size(); ++t)
    for (const std::int32_t seed : {-2, -11}) {
      SCOPED_TRACE(testing::Message() << "script " << t << ", seed " << seed);
      auto run = [&](bool ahead) {
        setrandomseed(seed);
        resetnormalcache(0);
        std::vector<double> out;
        {
          // Both are destroyed at the end of this inner block, nested first, so the closing draws
          // below come after the stream has ended.
          std::optional<Tdrawahead> stream, nested;
          if (ahead) {
            stream.emplace();
            nested.emplace();  // does nothing
          }
          for (const step& s : scripts[t]) {
            // Only the block kinds need room in advance. A reseed may carry a negative n, which
            // must not become a size; single draws append to the empty vector.
            std::vector<double> b(s.what == take || s.what == normals || s.what == other ? static_cast<std::size_t>(s.n)
                                                                                          : 0);
            switch (s.what) {
            case take:
              uniformrandoms(b.data(), s.n);
              break;
            case one:
              b.push_back(uniformrandom());
              break;
            case reseed:
              setrandomseed(static_cast<std::int32_t>(s.n));
              break;
            case normal:
              b.push_back(normalrandom());
              break;
            case normals:
              normalrandoms(b.data(), s.n);
              break;
            case other:
              // Joined at once, so the order of draws stays defined although another thread makes
              // them.
              std::thread([&] { uniformrandoms(b.data(), s.n); }).join();
              break;
            }
            out.insert(out.end(), b.begin(), b.end());
          }
        }
        for (int i = 0; i < 3; ++i)
          out.push_back(uniformrandom());
        out.push_back(normalrandom());
        return out;
      };
      const std::vector<double> plain = run(false), streamed = run(true);
      ASSERT_EQ(plain.size(), streamed.size());
      for (std::size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(streamed[i], plain[i]) << i;
    }
}

TEST(montecarloorder, normalitysimulationsasonedrawatatime) {
  const std::vector<std::vector<double>> table = {
      {1, 2, 4},        {1, 1, 1, 2},  // ties
      {3, 3, 3},                       // no spread
      spread(40, 3, 0), spread(333, 7, 6),
  };
  for (std::size_t t = 0; t < table.size(); ++t) {
    SCOPED_TRACE(t);
    const auto n = static_cast<std::int32_t>(table[t].size());
    for (std::int32_t N : {0, 1, 2, 99, 700}) {
      SCOPED_TRACE(N);
      const TarrayD x = onebased(table[t]);
      // The plain loops, in the window's order: Jarque-Bera, Anderson-Darling, Lilliefors.
      double refJB = 0, refA2 = 0, refL = 0;
      // The value -1 marks a p-value that was not worked out.
      double ejb = -1, ea2 = -1, el = -1;
      {
        setrandomseed(-2);
        resetnormalcache(0);
        double JB = 0, p = 0, pmc = -1;
        TarrayD c = x;
        // With 0 simulations the library call supplies just the observed statistic; the reference
        // loop then makes the draws. All three tests share one stream, so their order must be the
        // same here and in the library run below.
        jarqueberatest(c, n, 0, JB, p, pmc);
        refJB = JB;
        // Unlike the two sorted tests, whose reference returns 1 for N of 0 or 1, this one has no
        // early exit and is skipped when N is 0.
        if (JB != missingvalue && N >= 1)
          ejb = reference::montecarlo(n, N, JB, false,
                                      [n](const TarrayD& y) { return reference::jarquebera(y, n); });
        double A2 = 0;
        andersondarlingtest(c, n, 0, A2, p, pmc);
        refA2 = A2;
        if (A2 != missingvalue)
          ea2 = reference::montecarlo(n, N, A2, true,
                                      [n](const TarrayD& y) { return reference::andersondarling(y, n); });
        double L = 0;
        lillieforstest(c, n, 0, L, p, pmc);
        refL = L;
        if (L != missingvalue)
          el = reference::montecarlo(n, N, L, true,
                                     [n](const TarrayD& y) { return reference::lilliefors(y, n); });
      }
      // Seed and cache both go back to the start, so the library run sees the same stream as the
      // reference loops.
      setrandomseed(-2);
      resetnormalcache(0);
      TarrayD c = x;
      double JB = 0, p = 0, mcJB = -1, A2 = 0, mcA2 = -1, L = 0, mcL = -1;
      std::int64_t ticks = 0;
      auto tick = [&](std::int64_t done) { ticks = std::max(ticks, done); };
      jarqueberatest(c, n, N, JB, p, mcJB, tick);
      andersondarlingtest(c, n, N, A2, p, mcA2, tick);
      lillieforstest(c, n, N, L, p, mcL, tick);
      EXPECT_EQ(JB, refJB);
      EXPECT_EQ(A2, refA2);
      EXPECT_EQ(L, refL);
      // Where a statistic is missingvalue the reference loop was not run, so there is no p-value
      // to compare.
      if (JB != missingvalue && N >= 1) {
        EXPECT_EQ(mcJB, ejb);
      }
      if (A2 != missingvalue) {
        EXPECT_EQ(mcA2, ea2);
      }
      if (L != missingvalue) {
        EXPECT_EQ(mcL, el);
      }
      if (JB != missingvalue && N > 1) {
        EXPECT_EQ(ticks, N);
      }
    }
  }
}

}  // namespace test_montecarloorder
