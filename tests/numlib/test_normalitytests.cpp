#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/lumolibUnit.h"
#include "onebased.h"

using namespace lumo;

namespace test_normalitytests {

bool sortedascending(const TarrayD& x) { return std::is_sorted(x.begin() + 1, x.end()); }

void freshgenerator() {
  setrandomseed(-2);
  resetnormalcache(0);
}

TarrayD skewed() { return vec({2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 9.7, 3.0, 2.2}); }

using Ttest = void (*)(TarrayD&, std::int32_t, std::int32_t, double&, double&, double&);
void jarquebera(TarrayD& x, std::int32_t n, std::int32_t N, double& JB, double& p, double& pmc) {
  jarqueberatest(x, n, N, JB, p, pmc);
}
void lilliefors(TarrayD& x, std::int32_t n, std::int32_t N, double& D, double& p, double& pmc) {
  lillieforstest(x, n, N, D, p, pmc);
}
void andersondarling(TarrayD& x, std::int32_t n, std::int32_t N, double& A2, double& p, double& pmc) {
  andersondarlingtest(x, n, N, A2, p, pmc);
}
const struct {
  const char* name;
  Ttest test;
} alltests[] = {
    {"Jarque-Bera", jarquebera}, {"Lilliefors", lilliefors}, {"Anderson-Darling", andersondarling}};

TEST(normalitytests, jarqueberaofonetofive) {
  // S = 0, K = 1.7: JB = (5/6)(1.69/4) and p = exp(-JB/2).
  TarrayD x = vec({1, 2, 3, 4, 5});
  double JB = 0, p = 0, pmc = 0;
  jarqueberatest(x, 5, 0, JB, p, pmc);
  EXPECT_NEAR(JB, 0.352083, 1e-6);
  EXPECT_NEAR(p, 0.838583, 1e-6);
  EXPECT_EQ(pmc, 1);
}

// Expected statistics and p values by hand from the published formulas (computed once in plain Python):
// the moments, the Lilliefors distance with Phi from the error function, Molin and Abdi's polynomial,
// A2 with its small-sample adjustment 0.9855792 and D'Agostino and Stephens' formula. D agrees with
// R's ks.test(x, "pnorm", mean(x), sd(x)) and A2 with the same sum over R's pnorm.
TEST(normalitytests, statisticsandpvalues) {
  const TarrayD original = skewed();
  double JB = 0, p = 0, pmc = 0;
  TarrayD x = original;
  jarqueberatest(x, 10, 0, JB, p, pmc);
  EXPECT_NEAR(JB, 6.4904424643, 1e-6);
  EXPECT_NEAR(p, 0.0389599442, 1e-6);
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(x[i], original[i]);

  // The two tests on sorted data sort the caller's vector.
  struct {
    Ttest test;
    double statistic, p;
  } sorted[] = {{lilliefors, 0.2744084345, 0.0314668}, {andersondarling, 0.8980220377, 0.0133678}};
  for (const auto& c : sorted) {
    x = original;
    double statistic = 0;
    c.test(x, 10, 0, statistic, p, pmc);
    EXPECT_NEAR(statistic, c.statistic, 1e-6);
    EXPECT_NEAR(p, c.p, 1e-6);
    EXPECT_TRUE(sortedascending(x));
  }
}

TEST(normalitytests, montecarlorepeatsafterreseeding) {
  // Null probabilities of the three statistics for samples of 10, from a numpy simulation of
  // 200000 normal samples; the tolerances are about 3.5 standard errors for N = 9999.
  struct result {
    double JB, pJB, D, pD, A2, pA2;
  };
  auto run = [] {
    result r{};
    double p = 0;
    TarrayD x = skewed();
    freshgenerator();
    jarqueberatest(x, 10, 9999, r.JB, p, r.pJB);
    freshgenerator();
    andersondarlingtest(x, 10, 9999, r.A2, p, r.pA2);
    freshgenerator();
    lillieforstest(x, 10, 9999, r.D, p, r.pD);
    EXPECT_TRUE(sortedascending(x));
    return r;
  };
  const result first = run();
  EXPECT_NEAR(first.pJB, 0.0070, 0.003);
  EXPECT_NEAR(first.pD, 0.0327, 0.006);
  EXPECT_NEAR(first.pA2, 0.0128, 0.004);
  const result again = run();
  EXPECT_EQ(again.pJB, first.pJB);
  EXPECT_EQ(again.pD, first.pD);
  EXPECT_EQ(again.pA2, first.pA2);
}

TEST(normalitytests, constantcolumnwritesnopvalue) {
  for (std::int32_t n : {0, 1, 4}) {
    for (const auto& t : alltests) {
      TarrayD x(n + 1, 3.25);
      double stat = 0, p = -5, pmc = -6;
      t.test(x, n, 99, stat, p, pmc);
      EXPECT_EQ(stat, 2147483647.0) << t.name << " n " << n;
      EXPECT_EQ(p, -5) << t.name;
      EXPECT_EQ(pmc, -6) << t.name;
    }
  }
}

TEST(normalitytests, fewmontecarlosamples) {
  const TarrayD original = skewed();
  for (std::int32_t N : {0, 1, -3}) {
    TarrayD x = original;
    double stat = 0, p = 0, pmc = 0;
    lillieforstest(x, 10, N, stat, p, pmc);
    EXPECT_EQ(pmc, 1) << N;
    pmc = 0;
    andersondarlingtest(x, 10, N, stat, p, pmc);
    EXPECT_EQ(pmc, 1) << N;
    pmc = 0;
    jarqueberatest(x, 10, N, stat, p, pmc);
    // One sample is drawn for N = 1; with none the count is 0 and pmc is 1.
    if (N == 1)
      EXPECT_TRUE(pmc == 0.5 || pmc == 1) << pmc;
    else
      EXPECT_EQ(pmc, 1) << N;
  }
  // Nine zeros and a one give JB = 22.7 (by hand), which the one simulated sample of ten does not
  // reach: pmc = (0 + 1) / (1 + 1).
  TarrayD heavy = vec({0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  double stat = 0, p = 0, pmc = 0;
  freshgenerator();
  jarqueberatest(heavy, 10, 1, stat, p, pmc);
  EXPECT_EQ(pmc, 0.5);
}

TEST(normalitytests, farfromnormal) {
  // 990 zeros and 10 ones: the ones lie 9.9 standard deviations out, their Phi rounds to 1 and
  // the guarded logarithms give an adjusted A of about 447 (by hand), so p = 0.
  TarrayD x(1001);
  for (std::int32_t i = 991; i <= 1000; ++i)
    x[i] = 1;
  double A2 = 0, p = -1, pmc = 0;
  andersondarlingtest(x, 1000, 0, A2, p, pmc);
  EXPECT_GT(A2 * (1 + 0.75 / 1000 + 2.25 / 1e6), 100);
  EXPECT_NEAR(A2, 446.280132688840, 1e-6);
  EXPECT_EQ(p, 0);
  // Its Lilliefors distance 0.53 is far beyond the polynomial's range, which then goes negative.
  double D = 0;
  lillieforstest(x, 1000, 0, D, p, pmc);
  EXPECT_NEAR(D, 0.530007857943338, 1e-9);
  EXPECT_EQ(p, 0.0001);
}

TEST(normalitytests, lillieforspstayswithinzeroandone) {
  TarrayD twenty(21);
  twenty[20] = 1;
  std::vector<TarrayD> samples = {vec({1, 2}),          vec({1, 2, 10}), vec({1, 1, 1, 2}),
                                  vec({5, 1, 4, 2, 3}), skewed(),        twenty};
  // Samples at the normal quantiles have a small D, where the polynomial grows beyond 1.
  for (std::int32_t n : {20, 200}) {
    TarrayD q(n + 1);
    for (std::int32_t i = 1; i <= n; ++i)
      q[i] = normalquantile((i - 0.5) / n);
    samples.push_back(q);
  }
  for (TarrayD x : samples) {
    const auto n = static_cast<std::int32_t>(x.high());
    double D = 0, p = -1, pmc = 0;
    lillieforstest(x, n, 0, D, p, pmc);
    EXPECT_GE(p, 0) << n << " D " << D;
    EXPECT_LE(p, 1) << n << " D " << D;
  }
  TarrayD x = samples.back();
  double D = 0, p = -1, pmc = 0;
  lillieforstest(x, 200, 0, D, p, pmc);
  EXPECT_LT(D, 0.01);
  EXPECT_EQ(p, 1);
}

}  // namespace test_normalitytests
