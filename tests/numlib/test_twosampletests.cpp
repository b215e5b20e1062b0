#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "numlib/lumolibUnit.h"
#include "onebased.h"

using namespace lumo;

namespace {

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

}  // namespace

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
