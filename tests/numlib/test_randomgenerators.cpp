#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "numlib/randomgenerators.h"

using namespace lumo;

namespace test_randomgenerators {

// What the main window does when it is created.
void startstream() {
  setrandomseed(-2);
  resetnormalcache(0);
}

// First deviates of the stream from seed -2 (the published values of this generator).
const double streamfromminus2[] = {0.34229876815448457, 0.4023811888892116, 0.3078379245977094,
                                   0.8206416609793165, 0.06914422105492289};

// A batch is the same stream as that many single draws, and the stream goes on after it.
TEST(uniformrandom, batchcontinuesthestream) {
  startstream();
  double batch[4] = {};
  uniformrandoms(batch, 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(batch[i], streamfromminus2[i]);
  EXPECT_EQ(uniformrandom(), streamfromminus2[4]);
}

TEST(uniformrandom, streamfromseed) {
  startstream();
  for (double expected : streamfromminus2)
    EXPECT_EQ(uniformrandom(), expected);
  // -1 and 0 both restart from state 1; with 0 also once the table exists (0 is a fixed point of
  // the step, which would otherwise hand out zeros).
  for (std::int32_t seed : {-1, 0}) {
    setrandomseed(seed);
    EXPECT_EQ(uniformrandom(), 0.41599935685098144) << "seed " << seed;
  }
  // The seed furthest from the valid range restarts from 1 as well instead of overflowing.
  setrandomseed(INT32_MIN);
  EXPECT_EQ(uniformrandom(), 0.41599935685098144);
}

TEST(uniformrandom, freshprocesswithoutdrawsrestartsfromone) {
  // Re-executes this test alone, so the generator really is in its start state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setrandomseed(0);
        std::exit(uniformrandom() == 0.41599935685098144 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT({ std::exit(uniformrandom() == 0.41599935685098144 ? 0 : 1); }, testing::ExitedWithCode(0), "");
}

TEST(uniformrandom, congruentialstepreachespublishedcheck) {
  std::int32_t s = 1;
  for (int i = 0; i < 10000; ++i)
    s = congruentialstep(s);
  EXPECT_EQ(s, 1043618065);
}

TEST(uniformrandom, staysinsidetheopeninterval) {
  startstream();
  double lo = 1, hi = 0;
  for (int i = 0; i < 1000000; ++i) {
    double u = uniformrandom();
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  EXPECT_GT(lo, 0);
  EXPECT_LE(hi, 0.9999999);
}

// Expected normal values worked by hand from the polar method on the stream above.
TEST(normalrandom, secondofpairfirstthencache) {
  startstream();
  EXPECT_DOUBLE_EQ(normalrandom(), -1.048294638851978);
  EXPECT_DOUBLE_EQ(normalrandom(), -1.6934989681075567);
  startstream();
  EXPECT_DOUBLE_EQ(normalrandom(), -1.048294638851978);
  resetnormalcache(0);
  EXPECT_DOUBLE_EQ(normalrandom(), 0.9251814321074563);  // a new pair from draws 3 and 4
}

TEST(gammarandom, smallshapes) {
  EXPECT_EQ(gammarandom(0), 0);
  EXPECT_EQ(gammarandom(-3), 0);
  startstream();
  EXPECT_DOUBLE_EQ(gammarandom(1), -std::log(streamfromminus2[0]));
  EXPECT_DOUBLE_EQ(-std::log(streamfromminus2[0]), 1.0720713321831636);
}

TEST(binomialrandom, degenerateprobabilitiesandcounts) {
  struct binomialcase {
    std::int64_t n;
    double p;
    std::int64_t expected;
  } cases[] = {{17, 1, 17},   {17, 0.99999995, 17}, {0, 0.5, 0},
               {17, 5e-8, 0}, {17, 0, 0},           {1000000, 1, 1000000}};
  startstream();
  for (const binomialcase& c : cases)
    EXPECT_EQ(binomialrandom(c.n, c.p), c.expected) << c.n << " " << c.p;
}

TEST(binomialrandom, meanofthirtyusestheinversetransform) {
  startstream();
  std::int64_t k = binomialrandom(100, 0.3);
  EXPECT_GE(k, 0);
  EXPECT_LE(k, 100);
  EXPECT_EQ(uniformrandom(), streamfromminus2[1]);  // exactly one deviate taken

  // Just above a mean of 30 the rejection method takes at least two deviates per draw.
  std::vector<double> stream;
  startstream();
  for (int i = 0; i < 200; ++i)
    stream.push_back(uniformrandom());
  startstream();
  binomialrandom(100, 0.30000001);
  auto at = std::find(stream.begin(), stream.end(), uniformrandom());
  ASSERT_NE(at, stream.end());
  EXPECT_GE(at - stream.begin(), 2);
}

namespace {

// Chi-square statistic of observed counts against binomial probabilities computed from the
// closed form (as R's dbinom), with tail classes pooled until each expects at least 5.
struct chisquareresult {
  double statistic;
  int df;
};

chisquareresult binomialchisquare(std::int64_t n, double p, int draws) {
  std::map<std::int64_t, int> counts;
  for (int i = 0; i < draws; ++i)
    ++counts[binomialrandom(n, p)];
  std::vector<double> expected(n + 1);
  for (std::int64_t k = 0; k <= n; ++k)
    expected[k] = draws * std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                                   k * std::log(p) + (n - k) * std::log1p(-p));
  std::int64_t lo = 0, hi = n;
  double elo = expected[0], ehi = expected[n];
  int olo = counts[0], ohi = counts[n];
  while (elo < 5)
    elo += expected[++lo], olo += counts[lo];
  while (ehi < 5)
    ehi += expected[--hi], ohi += counts[hi];
  double stat = (olo - elo) * (olo - elo) / elo + (ohi - ehi) * (ohi - ehi) / ehi;
  for (std::int64_t k = lo + 1; k < hi; ++k)
    stat += (counts[k] - expected[k]) * (counts[k] - expected[k]) / expected[k];
  return {stat, static_cast<int>(hi - lo)};
}

// R: qchisq(0.999, df) for the degrees of freedom the pooling above gives for the cases below
// (R's dbinom pooled the same way: 24 for (50, 0.3), 112 for (1000, 0.3) and (1000, 0.7)).
double chisquare999(int df) {
  static const std::map<int, double> table = {{24, 51.17860}, {112, 163.99525}};
  auto it = table.find(df);
  return it == table.end() ? 0 : it->second;
}

}  // namespace

TEST(binomialrandom, followsthebinomialdistribution) {
  struct distcase {
    std::int64_t n;
    double p;
  } cases[] = {{50, 0.3}, {1000, 0.3}, {1000, 0.7}};
  for (const distcase& c : cases) {
    startstream();
    chisquareresult r = binomialchisquare(c.n, c.p, 100000);
    double critical = chisquare999(r.df);
    ASSERT_GT(critical, 0) << "no critical value for df " << r.df;
    EXPECT_LT(r.statistic, critical) << "n " << c.n << " p " << c.p << " df " << r.df;
  }
}

// Every draw shares out exactly the n trials, nothing to a weight of 0 or below, and a category's mean
// is n w / W by hand. The rare shares lie beyond the binomial's floor of 1e-7 on either side (50 of
// 9e9 first, and a first share of 1 - 5.6e-9), where a plain chain would give them 0 every time.
TEST(multinomialrandom, sharesoutthetrialsbytheweights) {
  struct Tcase {
    std::int64_t n;
    std::vector<double> w;
    std::size_t watched;
    double mean;  // n w / W of the watched category
  } cases[] = {
      {9000000000, {50, 3e9, 3e9, 3e9 - 50}, 0, 50},
      {9000000000, {9e9 - 50, 50}, 1, 50},
      {1000, {0, 3, -1, 1}, 1, 750},
      {0, {1, 1}, 0, 0},
      {-5, {1, 1}, 0, 0},
  };
  constexpr int draws = 2000;
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.n);
    startstream();
    std::vector<std::int64_t> out(c.w.size(), -1);
    double sum = 0;
    for (int d = 0; d < draws; ++d) {
      multinomialrandom(c.n, c.w.data(), std::int64_t(c.w.size()), out.data());
      std::int64_t total = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_GE(out[i], 0);
        if (c.w[i] <= 0) EXPECT_EQ(out[i], 0) << i;
        total += out[i];
      }
      EXPECT_EQ(total, std::max<std::int64_t>(c.n, 0));
      sum += double(out[c.watched]);
    }
    // Four standard errors of the mean of draws binomial counts.
    const double n = double(std::max<std::int64_t>(c.n, 0)), p = n > 0 ? c.mean / n : 0;
    EXPECT_NEAR(sum / draws, c.mean, 4 * std::sqrt(n * p * (1 - p) / draws) + 1e-12);
  }
}

TEST(gammarandom, followsthegammadistribution) {
  const int draws = 10000;
  // Kolmogorov's asymptotic critical value at 0.001: sqrt(-ln(0.0005) / 2) / sqrt(n).
  const double critical = std::sqrt(-std::log(0.0005) / 2) / std::sqrt(double(draws));
  for (int shape : {3, 10}) {
    startstream();
    std::vector<double> g(draws);
    for (double& x : g)
      x = gammarandom(shape);
    std::sort(g.begin(), g.end());
    double d = 0;
    for (int i = 0; i < draws; ++i) {
      // The gamma distribution function of integer shape in closed form.
      double term = 1, sum = 1;
      for (int k = 1; k < shape; ++k)
        sum += term *= g[i] / k;
      double cdf = 1 - std::exp(-g[i]) * sum;
      d = std::max({d, cdf - double(i) / draws, double(i + 1) / draws - cdf});
    }
    EXPECT_LT(d, critical) << "shape " << shape;
  }
}

namespace {

// Every deviate drawn by 8 threads together must be one of a single thread's stream, none lost
// and none repeated.
void expectsamemultiset(const std::function<void()>& seed, const std::function<double()>& draw) {
  const int threads = 8, each = 100000;
  seed();
  std::vector<double> serial(threads * each);
  for (double& x : serial)
    x = draw();
  seed();
  std::vector<std::vector<double>> parts(threads, std::vector<double>(each));
  std::vector<std::thread> pool;
  for (auto& part : parts)
    pool.emplace_back([&part, &draw] {
      for (double& x : part)
        x = draw();
    });
  for (std::thread& t : pool)
    t.join();
  std::vector<double> together;
  for (auto& part : parts)
    together.insert(together.end(), part.begin(), part.end());
  std::sort(serial.begin(), serial.end());
  std::sort(together.begin(), together.end());
  EXPECT_TRUE(serial == together);
}

}  // namespace

TEST(randomgenerators, concurrentdrawsloseandrepeatnothing) {
  expectsamemultiset(startstream, uniformrandom);
  expectsamemultiset(startstream, normalrandom);
  expectsamemultiset([] { secondrandomseed(12345); }, secondrandom);
}

// Worked by hand: s := s x 134775813 + 1 mod 2^32 before each use.
TEST(secondrandom, streamfromseed) {
  secondrandomseed(100);
  EXPECT_EQ(secondrandom(), 0.13799392920918763);
  EXPECT_EQ(secondrandom(), 0.9982327097095549);
  EXPECT_EQ(secondrandom(), 0.014298257185146213);
  secondrandomseed(100);
  EXPECT_EQ(secondrandomint(10), 1);
  EXPECT_EQ(secondrandomint(10), 9);
  EXPECT_EQ(secondrandomint(10), 0);
}

// A batch of draws is the same stream as one draw after another, for both generators, and goes on
// from where single draws left it.
TEST(randomgenerators, batchdrawscontinuethesamestream) {
  setrandomseed(-7);
  secondrandomseed(99);
  std::vector<double> single;
  for (int i = 0; i < 40; ++i)
    single.push_back(i % 2 ? secondrandom() : uniformrandom());
  setrandomseed(-7);
  secondrandomseed(99);
  std::vector<double> first(20), second(20);
  uniformrandoms(first.data(), 1);
  secondrandoms(second.data(), 1);
  uniformrandoms(first.data() + 1, 19);
  secondrandoms(second.data() + 1, 19);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(first[i], single[2 * i]) << i;
    EXPECT_EQ(second[i], single[2 * i + 1]) << i;
  }
}

}  // namespace test_randomgenerators
