#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "numlib/lumolibUnit.h"
#include "onebased.h"

using namespace lumo;

namespace test_twosampletests {

TarrayD samplea() { return vec({5.1, 4.9, 6.2, 5.8, 6.0, 5.5}); }
TarrayD sampleb() { return vec({6.8, 7.1, 5.9, 6.6, 7.4}); }

struct spearman {
  double D = 0, zd = 0, probd = 0, rs = 0, probrs = 0;
};
spearman spearmanof(const TarrayD& x, const TarrayD& y) {
  spearman s;
  spearmancorr(x, y, std::int32_t(x.length() - 1), s.D, s.zd, s.probd, s.rs, s.probrs);
  return s;
}
double exactp(const TarrayD& x, const TarrayD& y) {
  double p = -1;
  spearmanexact(x, y, std::int32_t(x.length() - 1), p);
  return p;
}

bool sortedascending(const TarrayD& x) { return std::is_sorted(x.begin() + 1, x.end()); }

// Expected values from R: cor(method = "spearman"), cor.test(method = "spearman", exact = FALSE),
// cor.test(method = "spearman", exact = TRUE), cor(method = "kendall") and
// cor.test(method = "kendall", exact = FALSE, continuity = FALSE).
TEST(spearmancorr, withoutties) {
  const TarrayD x = vec({1, 2, 3, 4, 5, 6, 7, 8}), y = vec({2, 1, 4, 3, 7, 8, 6, 5});
  const spearman s = spearmanof(x, y);
  EXPECT_EQ(s.D, 22);
  EXPECT_NEAR(s.rs, 0.7380952381, 1e-7);
  EXPECT_NEAR(s.rs, 1 - 6 * s.D / (8 * 8 * 8 - 8), 1e-12);
  EXPECT_NEAR(s.probrs, 0.03655276105, 1e-7);
  // zd = (22 - 84) / sqrt(7 * 64 * 81 / 36), by hand.
  EXPECT_NEAR(s.zd, -62 / std::sqrt(1008.0), 1e-12);
  EXPECT_NEAR(s.probd, std::erfc(62 / std::sqrt(1008.0) / std::sqrt(2.0)), 1e-6);

  // Unsorted x with real values: R gives rs 0.842424242424 and p 0.00222003122592.
  const TarrayD x2 = vec({3.1, 0.5, 2.2, 9.0, 4.4, 7.7, 1.3, 5.8, 6.6, 8.1});
  const TarrayD y2 = vec({2, 1, 5, 9, 3, 10, 4, 6, 8, 7});
  const spearman s2 = spearmanof(x2, y2);
  EXPECT_NEAR(s2.rs, 0.842424242424, 1e-9);
  EXPECT_NEAR(s2.probrs, 0.00222003122592, 1e-7);
  EXPECT_EQ(values(x2)[0], 3.1);  // the caller's vectors are not touched
}

TEST(spearmancorr, withties) {
  const TarrayD x = vec({1, 2, 2, 3, 4, 4, 4, 5}), y = vec({3, 1, 2, 2, 5, 6, 4, 6});
  const spearman s = spearmanof(x, y);
  EXPECT_EQ(s.D, 17);  // sum((rank(x) - rank(y))^2) in R
  EXPECT_NEAR(s.rs, 0.7889568541, 1e-7);
}

TEST(spearmancorr, constantsample) {
  const TarrayD x = vec({4, 4, 4, 4, 4, 4}), y = vec({1, 3, 2, 6, 5, 4});
  for (bool xconstant : {true, false}) {
    const spearman s = xconstant ? spearmanof(x, y) : spearmanof(y, x);
    EXPECT_EQ(s.rs, 0);
    EXPECT_EQ(s.probrs, 0);
    EXPECT_EQ(s.zd, 0);
    EXPECT_EQ(s.probd, 0);
    EXPECT_EQ(s.D, 17.5);  // ranks 3.5 against 1..6
    EXPECT_EQ(exactp(x, y), 1);
  }
}

TEST(spearmanexact, countsorderingsasfaraway) {
  // 1848 of the 40320 orderings (R, exact = TRUE); comparing rs'^2 in floating point counts 1665.
  EXPECT_NEAR(exactp(vec({1, 2, 3, 4, 5, 6, 7, 8}), vec({2, 1, 4, 3, 7, 8, 6, 5})), 1848.0 / 40320, 1e-12);
  EXPECT_NEAR(exactp(vec({3, 1, 4, 7, 5, 2, 6}), vec({1, 2, 3, 4, 5, 6, 7})), 0.3535714286, 1e-9);
  // n = 4, rs = 0.8 (D = 2, E = 10): the 8 of 24 orderings with D <= 2 or D >= 18 (by hand).
  EXPECT_NEAR(exactp(vec({1, 2, 3, 4}), vec({1, 2, 4, 3})), 8.0 / 24, 1e-12);
  // n = 3 has no ordering with |rs| below 0.5.
  EXPECT_EQ(exactp(vec({1, 2, 3}), vec({1, 3, 2})), 1);
  // Perfect agreement: only the identity and its reverse.
  EXPECT_NEAR(exactp(vec({1, 2, 3, 4}), vec({10, 20, 30, 40})), 2.0 / 24, 1e-12);
}

TEST(spearmanexact, outsidethirtytwobits) {
  TarrayD x(14), y(14);
  for (int i = 1; i <= 13; ++i) {
    x[i] = i;
    y[i] = 14 - i;
  }
  EXPECT_EQ(exactp(x, y), 2147483647.0);
  EXPECT_EQ(exactp(vec({1}), vec({2})), 2147483647.0);
}

TEST(kendalltau, normalapproximation) {
  double tau = 0, z = 0, p = 0;
  kendalltau(vec({1, 2, 3, 4, 5, 6, 7, 8}), vec({2, 1, 4, 3, 7, 8, 6, 5}), 8, tau, z, p);
  EXPECT_NEAR(tau, 0.5, 1e-12);
  EXPECT_NEAR(p, 0.08326451666, 1e-7);

  kendalltau(vec({3.1, 0.5, 2.2, 9.0, 4.4, 7.7, 1.3, 5.8, 6.6, 8.1}), vec({2, 1, 5, 9, 3, 10, 4, 6, 8, 7}),
             10, tau, z, p);
  EXPECT_NEAR(tau, 0.688888888889, 1e-9);
  EXPECT_NEAR(p, 0.00555891962707, 1e-7);

  // tau-b with ties; R's p corrects the variance for ties, this one does not.
  kendalltau(vec({1, 2, 2, 3, 4, 4, 4, 5}), vec({3, 1, 2, 2, 5, 6, 4, 6}), 8, tau, z, p);
  EXPECT_NEAR(tau, 0.6405126152, 1e-9);

  // Differences whose product underflows still order the pairs.
  kendalltau(vec({1e-200, 2e-200, 3e-200}), vec({3e-200, 2e-200, 1e-200}), 3, tau, z, p);
  EXPECT_NEAR(tau, -1, 1e-12);
}

TEST(kendalltau, undefinedtauismissingthroughout) {
  for (bool xconstant : {true, false}) {
    const TarrayD c = vec({2, 2, 2, 2, 2}), v = vec({1, 2, 3, 4, 5});
    double tau = 0, z = 0, p = 0;
    kendalltau(xconstant ? c : v, xconstant ? v : c, 5, tau, z, p);
    EXPECT_EQ(tau, 2147483647.0);
    EXPECT_EQ(z, 2147483647.0);
    EXPECT_EQ(p, 2147483647.0);
  }
}

// Summary values of samplea and sampleb; expected values from R's t.test and var.test.
TEST(summarytests, tandf) {
  const TarrayD a = samplea(), b = sampleb();
  const double va = variance(a), vb = variance(b), ma = mean(a), mb = mean(b);
  double t = 0, p = 0;
  EXPECT_EQ(pooledttest(va, vb, ma, mb, 6, 5, t, p), p);
  EXPECT_NEAR(t, -3.615134657, 1e-6);
  EXPECT_NEAR(p, 0.005614173861, 1e-6);
  EXPECT_EQ(welchttest(va, vb, ma, mb, 6, 5, t, p), p);
  EXPECT_NEAR(t, -3.576988324, 1e-6);
  EXPECT_NEAR(p, 0.006898430077, 1e-6);

  double F = 0, df1 = 0, df2 = 0;
  ftestvariances(va, vb, 6, 5, F, p, df1, df2);
  EXPECT_NEAR(F, 1.234394904, 1e-6);
  EXPECT_EQ(df1, 4);
  EXPECT_EQ(df2, 5);
  EXPECT_NEAR(p, 0.8052260484, 1e-6);
  // The larger variance goes on top whichever sample holds it.
  ftestvariances(vb, va, 5, 6, F, p, df1, df2);
  EXPECT_NEAR(F, 1.234394904, 1e-6);
  EXPECT_EQ(df1, 4);
  EXPECT_NEAR(p, 0.8052260484, 1e-6);

  // R: 2 * pf(1, 3, 6, lower.tail = FALSE).
  ftestvariances(2.5, 2.5, 7, 4, F, p, df1, df2);
  EXPECT_EQ(F, 1);
  EXPECT_EQ(df1, 3);
  EXPECT_EQ(df2, 6);
  EXPECT_NEAR(p, 0.909449491531, 1e-6);
}

TEST(permutationtests, meansagainstfullenumeration) {
  const TarrayD a = samplea(), b = sampleb();
  const double observed = std::fabs(mean(a) - mean(b));
  // 5 of the 462 splits (R: every combn(11, 6)) reach the observed difference, the observed split
  // among them; the tolerance is about 3.5 Monte Carlo standard errors.
  double p = 0;
  setrandomseed(-2);
  permtestmeans(a, b, observed, p, 9999);
  EXPECT_NEAR(p, 5.0 / 462, 0.0035);
  double again = 0;
  setrandomseed(-2);
  permtestmeans(a, b, observed, again, 9999);
  EXPECT_EQ(again, p);

  permtestmeans(a, b, observed, p, 0);
  EXPECT_EQ(p, 1);
  // Every split puts 0.7 with two of the 0.3s, so every permutation reproduces the observed
  // difference; summed as 0.3 + 0.3 + 0.7 it comes out 3e-17 smaller than as 0.3 + 0.7 + 0.3.
  const TarrayD x = vec({0.3, 0.7, 0.3}), y = vec({0.3, 0.3, 0.3});
  permtestmeans(x, y, std::fabs(mean(x) - mean(y)), p, 500);
  EXPECT_EQ(p, 1);
}

TEST(permutationtests, variances) {
  const TarrayD a = samplea(), b = sampleb();
  const double observed = variance(b) / variance(a);
  // 351 of the 462 splits reach the observed ratio (R, full enumeration); none has a zero variance.
  double p = 0;
  setrandomseed(-2);
  permtestvariances(a, b, observed, p, 9999);
  EXPECT_NEAR(p, 351.0 / 462, 0.015);

  permtestvariances(vec({3, 3, 3}), vec({3, 3}), 1, p, 200);
  EXPECT_EQ(p, 1);
}

TEST(eppssingleton, againstindependentimplementation) {
  // Both quartile rules give 3 and 7 for this pool, so scipy's epps_singleton_2samp applies.
  double W2 = 0, p = 0;
  eppssingleton(6, 6, vec({3.0, 7.0, 0.5, 4.5, 7.0, 9.3}), vec({1.2, 3.0, 3.5, 5.0, 7.0, 8.1}), W2, p);
  EXPECT_NEAR(W2, 1.2384743714, 1e-6);
  EXPECT_NEAR(p, 0.8717243474, 1e-6);

  // Ties within each sample leave the pooled covariance of rank 2: the chi-square has 2 degrees
  // of freedom and rounding noise must not be inverted. scipy's epps_singleton_2samp (the same
  // quartiles 1 and 3 here) gives 32.58756510736827 and 8.388805934508493e-08.
  eppssingleton(6, 6, vec({1, 1, 2, 1, 1, 2}), vec({3, 3, 4, 3, 3, 4}), W2, p);
  EXPECT_NEAR(W2, 32.58756510736827, 1e-6);
  EXPECT_NEAR(p, 8.388805934508493e-08, 1e-12);

  // The same values in another order: no difference at all.
  eppssingleton(5, 5, vec({1.1, 2.3, 3.7, 4.2, 5.9}), vec({5.9, 4.2, 3.7, 2.3, 1.1}), W2, p);
  EXPECT_NEAR(W2, 0, 1e-12);
  EXPECT_NEAR(p, 1, 1e-12);
}

TEST(eppssingleton, undefinedcases) {
  struct {
    TarrayD x, y;
  } cases[] = {
      {vec({1, 2, 2, 2, 2}), vec({2, 2, 2, 3})},  // zero interquartile range
      {vec({1, 1, 1}), vec({5, 5, 5})},           // both samples constant: nothing to invert
      {vec({1}), vec({2, 3, 4})},                 // a sample of one
      // Fewer than five values, which scipy's epps_singleton_2samp refuses too (this gave p 8.6E-15).
      {vec({1.1, 2.5, 3.2, 4.8}), vec({2, 3, 5})},
  };
  for (const auto& c : cases) {
    double W2 = 0, p = 0;
    eppssingleton(std::int32_t(c.x.length() - 1), std::int32_t(c.y.length() - 1), c.x, c.y, W2, p);
    EXPECT_EQ(W2, 2147483647.0);
    EXPECT_EQ(p, 1);
  }
}

TEST(kstwosample, distanceandp) {
  TarrayD a = samplea(), b = sampleb();
  double D = 0, p = 0;
  // D from R's ks.test; p from scipy's special.kolmogorov of the corrected argument.
  EXPECT_EQ(kstwosample(6, 5, a, b, D, p), p);
  EXPECT_NEAR(D, 0.8, 1e-12);
  EXPECT_NEAR(p, 0.02648275956, 1e-7);
  EXPECT_TRUE(sortedascending(a));
  EXPECT_TRUE(sortedascending(b));

  TarrayD x = vec({2, 9, 4, 4}), y = vec({4, 2, 4, 9});
  kstwosample(4, 4, x, y, D, p);
  EXPECT_EQ(D, 0);
  EXPECT_EQ(p, 1);
}

// Expected: itertools.combinations over the pooled values, M + 1 over K + 1.
TEST(twosampletests, exactpermutationtestofthemeans) {
  struct row {
    TarrayD x, y;
    double p;
  };
  const row rows[] = {
      {vec({1, 2, 3, 4, 5}), vec({3, 4, 5, 6, 7}), 33.0 / 253},  // 32 of 252 splits reach 2
      {vec({2.1, 3.4, 1.9, 5.6}), vec({4.4, 6.1, 5.0, 7.2, 3.3}), 16.0 / 127},
      {vec({4.4, 6.1, 5.0, 7.2, 3.3, 8.0}), vec({2.1, 3.4, 1.9, 5.6}), 18.0 / 211},
  };
  for (const row& r : rows) {
    const double d = std::fabs(mean(r.x) - mean(r.y));
    double p = -1;
    exactpermtestmeans(r.x, r.y, d, p);
    EXPECT_NEAR(p, r.p, 1e-15);
  }
}

// The splits come in lexicographic order of their positions, and next() says from where they changed.
TEST(twosampletests, ksubsetsinodometerorder) {
  Tksubsets s(4, 2);
  std::vector<std::vector<std::int32_t>> seen;
  std::vector<std::int32_t> changed;
  for (std::int32_t from = 1; from != 0; from = s.next()) {
    seen.push_back({s.index()[1], s.index()[2]});
    changed.push_back(from);
  }
  EXPECT_EQ(seen, (std::vector<std::vector<std::int32_t>>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  EXPECT_EQ(changed, (std::vector<std::int32_t>{1, 2, 2, 1, 2, 1}));
}

// Expected: every split enumerated with itertools.combinations; splits where either part has a zero
// variance are left out of both counts.
TEST(twosampletests, exactpermutationtestofthevariances) {
  struct row {
    TarrayD x, y;
    double p;
  };
  const row rows[] = {
      {vec({1, 2, 3, 4, 5}), vec({2, 4, 6, 8, 10}), 68.0 / 252},
      {vec({1, 1, 2}), vec({1, 5, 9}), 6.0 / 18},  // {1, 1, 1} and its complement are skipped
      {vec({2.5, 1, 4, 4, 7, 3.5}), vec({1, 9, 2, 6}), 60.0 / 210},
  };
  for (const row& r : rows) {
    const double vx = variance(r.x), vy = variance(r.y);
    double p = -1;
    exactpermtestvariances(r.x, r.y, std::max(vx, vy) / std::min(vx, vy), p);
    EXPECT_NEAR(p, r.p, 1e-15);
  }
}

}  // namespace test_twosampletests
