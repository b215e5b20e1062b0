#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/randomgenerators.h"
#include "numlib/severalsampletests.h"
#include "onebased.h"
#include "support/testdata.h"

using namespace lumo;

namespace test_severalsampletests {

// R's chickwts (weight by feed), the feeds in order of first appearance.
std::vector<TarrayD> chickwts() {
  std::ifstream in(std::string(LUMO_TEST_DATA) + "/chickwts.txt");
  std::string line, feed;
  std::getline(in, line);
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> groups;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    double w = 0;
    cells >> w >> feed;
    if (!groups.count(feed)) order.push_back(feed);
    groups[feed].push_back(w);
  }
  std::vector<TarrayD> s;
  for (const std::string& f : order)
    s.push_back(onebased(groups[f]));
  return s;
}

// R: summary(aov(abs(weight - ave(weight, feed)) ~ feed)) and the same from the medians (FUN = median).
TEST(levenetest, chickwtsandzerowithin) {
  const std::vector<TarrayD> s = chickwts();
  ASSERT_EQ(s.size(), 6u);
  const Tlevene means = levenetest(s, false), medians = levenetest(s, true);
  EXPECT_TRUE(means.defined);
  EXPECT_NEAR(means.F, 0.98733, 1e-5);
  EXPECT_NEAR(means.p, 0.43241, 1e-5);
  EXPECT_TRUE(medians.defined);
  EXPECT_NEAR(medians.F, 0.74926, 1e-5);
  EXPECT_NEAR(medians.p, 0.58961, 1e-5);
  // Two values each: every deviation equals its sample's mean deviation, so nothing is within.
  const std::vector<TarrayD> pairs{vec({1, 2}), vec({3, 5})};
  EXPECT_FALSE(levenetest(pairs, false).defined);
  EXPECT_FALSE(levenetest(pairs, true).defined);
}

TEST(holmmarks, scanorderandstop) {
  struct Tcase {
    const char* what;
    double p21, p31, p32;
    bool m21, m31, m32;
  };
  const Tcase cases[] = {
      // 0.01 < 0.05/3; 0.03 is not below 0.05/2, so 0.04 is never tried against 0.05.
      {"stops at the first failure", 0.01, 0.03, 0.04, true, false, false},
      {"all pass", 0.04, 0.001, 0.02, true, true, true},
      {"none passes the first threshold", 0.02, 0.03, 0.04, false, false, false},
      // Equal p pass or fail together; the strict test leaves 0.05/3 itself unmarked.
      {"equal p all pass", 0.01, 0.01, 0.01, true, true, true},
      {"equal p at the threshold", 0.05 / 3, 0.05 / 3, 0.05 / 3, false, false, false},
      // A pair counted as p = 1 (no values) never passes but takes its place in m.
      {"a pair without values", 0.012, 0.02, 1, true, true, false},
  };
  for (const Tcase& c : cases) {
    TarrayDD p(4, 4, 0.0);
    p[2][1] = p[1][2] = c.p21;
    p[3][1] = p[1][3] = c.p31;
    p[3][2] = p[2][3] = c.p32;
    const Tarray2<bool> m = holmmarks(p, 3);
    EXPECT_EQ(m[2][1], c.m21) << c.what;
    EXPECT_EQ(m[1][2], c.m21) << c.what;
    EXPECT_EQ(m[3][1], c.m31) << c.what;
    EXPECT_EQ(m[3][2], c.m32) << c.what;
    EXPECT_EQ(m[2][3], c.m32) << c.what;
    EXPECT_FALSE(m[1][1] || m[2][2] || m[3][3]) << c.what;
  }
}

// R: kruskal.test(weight ~ feed, chickwts); Dunn by hand from scipy.stats.rankdata (tie term 30).
TEST(kruskalwallis, chickwtsanddunn) {
  const std::vector<TarrayD> s = chickwts();
  const Tkruskalwallis kw = kruskalwallis(s);
  EXPECT_EQ(kw.N, 71);
  EXPECT_EQ(kw.k, 6);
  EXPECT_DOUBLE_EQ(kw.T, 30);
  EXPECT_NEAR(kw.Hc, 37.3427, 1e-4);
  EXPECT_NEAR(kw.p, 5.1128e-07, 1e-10);
  EXPECT_TRUE(kw.defined);
  double z = 0, p = 0;
  ASSERT_TRUE(dunnz(kw, s, 1, 3, z, p));
  EXPECT_NEAR(z, 2.602093441, 1e-8);
  EXPECT_NEAR(p, 0.0092656603, 1e-7);  // erfc is good to 1.2e-7 relative
  ASSERT_TRUE(dunnz(kw, s, 2, 1, z, p));
  EXPECT_NEAR(z, 1.658736045, 1e-8);
}

TEST(kruskalwallis, tiesemptyandequal) {
  // No ties: T = 0 and Hc = H; with two samples Hc is Dunn's z squared. By hand: ranks 1, 2, 3 and
  // 4, 5, 6, H = 12/42 (36/3 + 225/3) - 21 = 3.857142857.
  const std::vector<TarrayD> two{vec({1, 2, 3}), vec({4, 5, 6})};
  const Tkruskalwallis kw = kruskalwallis(two);
  EXPECT_EQ(kw.T, 0);
  EXPECT_NEAR(kw.H, 27.0 / 7, 1e-12);
  EXPECT_DOUBLE_EQ(kw.Hc, kw.H);
  double z = 0, p = 0;
  ASSERT_TRUE(dunnz(kw, two, 1, 2, z, p));
  EXPECT_NEAR(z * z, kw.Hc, 1e-12);

  // A sample without values takes no part: the same test, k = 2, and its pairs have no z.
  const std::vector<TarrayD> withempty{vec({1, 2, 3}), TarrayD(1), vec({4, 5, 6})};
  const Tkruskalwallis kwe = kruskalwallis(withempty);
  EXPECT_EQ(kwe.k, 2);
  EXPECT_DOUBLE_EQ(kwe.Hc, kw.Hc);
  EXPECT_DOUBLE_EQ(kwe.p, kw.p);
  EXPECT_FALSE(dunnz(kwe, withempty, 1, 2, z, p));
  EXPECT_TRUE(dunnz(kwe, withempty, 3, 1, z, p));

  // All values equal: nothing to rank against, H = 0 and no Hc, p or z.
  const std::vector<TarrayD> equal{vec({2, 2}), vec({2, 2, 2})};
  const Tkruskalwallis kq = kruskalwallis(equal);
  EXPECT_EQ(kq.H, 0);
  EXPECT_FALSE(kq.tiecorrected);
  EXPECT_FALSE(kq.defined);
  EXPECT_FALSE(dunnz(kq, equal, 1, 2, z, p));
}

// numpy: the integrand as written (no logarithms) summed at the 3^12 midpoints of 0..50000, which
// is what the 13 stages of the rule come to; scipy.integrate.quad of it gives 1.97506e7, 48.36606 and
// 0.1736986, the rule's own error being 4e-4 at most.
TEST(anovabayesfactor, againstdirectsum) {
  struct Tcase {
    std::vector<TarrayD> s;
    double expected;
  };
  std::vector<Tcase> cases;
  cases.push_back({chickwts(), 19750587.922786124});
  cases.push_back({{vec({1, 2, 3}), vec({4, 5, 6}), vec({7, 8, 9})}, 48.366670219984265});
  cases.push_back(
      {{vec({1, 2, 3, 4}), vec({1.5, 2.5, 3.5, 4.2}), vec({1.2, 2.2, 3.1, 4.1})}, 0.17377418289694135});
  for (const Tcase& c : cases) {
    const auto k = static_cast<std::ptrdiff_t>(c.s.size());
    TarrayD n(k + 1), m(k + 1);
    double total = 0, N = 0;
    for (std::ptrdiff_t i = 1; i <= k; ++i) {
      const TarrayD& v = c.s[i - 1];
      n[i] = double(v.length() - 1);
      for (std::ptrdiff_t j = 1; j < v.length(); ++j)
        m[i] += v[j] / n[i];
      total += m[i] * n[i];
      N += n[i];
    }
    double ssw = 0, sst = 0;
    for (std::ptrdiff_t i = 1; i <= k; ++i)
      for (std::ptrdiff_t j = 1; j < c.s[i - 1].length(); ++j) {
        const double x = c.s[i - 1][j];
        ssw += (x - m[i]) * (x - m[i]);
        sst += (x - total / N) * (x - total / N);
      }
    double midinfs = 0;
    EXPECT_NEAR(anovabayesfactor(n, m, ssw, sst, midinfs), c.expected, 1e-10 * c.expected);
  }
}

// (1, 2, 3), (4, 5, 6), (7, 8, 9) shifted by 1e15: the factor depends on differences only, so it is
// the numpy value of the unshifted case above (the raw sums of squared means gave NaN).
TEST(anovabayesfactor, meansnear1e15) {
  TarrayD n(4, 3.0), m(4);
  for (int i = 1; i <= 3; ++i)
    m[i] = 1e15 + 3 * i - 1;
  double midinfs = 0;
  // Within: 2 per sample; total: 16 + 9 + 4 + 1 + 0 + 1 + 4 + 9 + 16, by hand.
  const double bf = anovabayesfactor(n, m, 6, 60, midinfs);
  EXPECT_NEAR(bf, 48.366670219984265, 1e-10 * 48.366670219984265);
}

// 60 samples of 30 values, sample j holding j + 0.001 i: the integrand's ln reaches about 11922
// (scipy at g from 1e-3 to 4e4), past any double, while its direct product would be 0 times infinity.
TEST(anovabayesfactor, beyondthedoublerange) {
  const int k = 60, per = 30;
  TarrayD n(k + 1, per), m(k + 1);
  double ssw = 0, sst = 0, grand = 0;
  for (int j = 1; j <= k; ++j) {
    m[j] = j + 0.001 * (per - 1) / 2.0;
    grand += m[j] / k;
  }
  for (int j = 1; j <= k; ++j)
    for (int i = 0; i < per; ++i) {
      const double x = j + 0.001 * i;
      ssw += (x - m[j]) * (x - m[j]);
      sst += (x - grand) * (x - grand);
    }
  double midinfs = 0;
  const double bf = anovabayesfactor(n, m, ssw, sst, midinfs);
  EXPECT_FALSE(std::isnan(bf));
  EXPECT_TRUE(std::isinf(bf) && bf > 0);
}

TEST(anovapermtest, exactcountandfloor) {
  // (1,2,3), (4,5,6), (7,8,9): F = 27, reached only by the 6 of the 1680 groupings that keep the
  // three runs together (by hand), so p is near 6/1680; it is a whole number of 1/100000.
  setrandomseed(-2);
  const std::vector<TarrayD> s{vec({1, 2, 3}), vec({4, 5, 6}), vec({7, 8, 9})};
  const double p = anovapermtest(s, 27, 5, 99999);
  EXPECT_NEAR(p, 6.0 / 1680, 6e-4);
  EXPECT_NEAR(p * 100000, std::round(p * 100000), 1e-6);
  // No relabelling reaches chickwts' F (R's p is 5.9e-10): (0 + 1)/100000.
  const std::vector<TarrayD> c = chickwts();
  double total = 0;
  for (const TarrayD& v : c)
    for (std::ptrdiff_t j = 1; j < v.length(); ++j)
      total += v[j];
  EXPECT_DOUBLE_EQ(anovapermtest(c, 15.3648, total / 71, 99999), 0.00001);
  // F = 0 is reached by every relabelling.
  EXPECT_DOUBLE_EQ(anovapermtest(s, 0, 5, 999), 1);
}

// The permutation test as it evaluated each relabelling before drawing the next, on one thread.
double oneafteranotherpermtest(const std::vector<TarrayD>& samples, double orgf, double totmean,
                               std::int32_t P) {
  const auto k = static_cast<std::int32_t>(samples.size());
  std::int32_t N = 0;
  for (const TarrayD& v : samples)
    N += static_cast<std::int32_t>(v.length() - 1);
  TarrayD values(N + 1);
  std::vector<std::int32_t> labels(N + 1);
  std::vector<double> sizes(k + 1), sums(k + 1), means(k + 1), draws(N > 1 ? N - 1 : 0);
  for (std::int32_t i = 1, pos = 0; i <= k; ++i) {
    sizes[i] = static_cast<double>(samples[i - 1].length() - 1);
    for (std::ptrdiff_t j = 1; j < samples[i - 1].length(); ++j) {
      values[++pos] = samples[i - 1][j];
      labels[pos] = i;
    }
  }
  std::int64_t count = 0;
  for (std::int32_t perm = 0; perm < P; ++perm) {
    for (double& u : draws)
      u = uniformrandom();
    for (std::int32_t j = N, d = 0; j >= 2; --j, ++d)
      std::swap(labels[j], labels[1 + static_cast<std::int32_t>(std::trunc(draws[d] * j))]);
    std::fill(sums.begin(), sums.end(), 0.0);
    for (std::int32_t j = 1; j <= N; ++j)
      sums[labels[j]] += values[j];
    double ssb = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
      means[i] = sums[i] / sizes[i];
      ssb += sizes[i] * (means[i] - totmean) * (means[i] - totmean);
    }
    double ssw = 0;
    for (std::int32_t j = 1; j <= N; ++j) {
      const double d = values[j] - means[labels[j]];
      ssw += d * d;
    }
    if ((ssb / (k - 1)) / (ssw / (N - k)) >= orgf) ++count;
  }
  return (static_cast<double>(count) + 1.0) / (static_cast<double>(std::max(P, 0)) + 1.0);
}

// Blocks of relabellings evaluated on other cores give the former count and leave the generator
// where the former loop left it: no permutations, one, counts about and across the block size,
// ties, unequal groups, and samples large enough for blocks of a single relabelling.
TEST(anovapermtest, sameasoneafteranother) {
  struct testcase {
    std::vector<TarrayD> samples;
    std::vector<std::int32_t> counts;
  };
  std::vector<double> big1, big2, big3;
  for (int i = 0; i < 120000; ++i)
    (i % 3 == 0   ? big1
     : i % 3 == 1 ? big2
                  : big3)
        .push_back((i * 7919) % 1000 / 100.0 + (i % 3 == 2 ? 0.01 : 0));
  const testcase cases[] = {
      {{vec({1, 2, 3}), vec({4, 5, 6}), vec({7, 8, 9})}, {0, 1, 63, 64, 65, 129, 999}},
      {{vec({1, 1, 2, 2}), vec({2, 2}), vec({1, 3, 3, 3, 3})}, {200}},  // ties
      {chickwts(), {130}},
      {{onebased(big1), onebased(big2), onebased(big3)}, {3, 40}},  // blocks of 34
  };
  for (const testcase& c : cases) {
    double total = 0;
    std::int32_t N = 0;
    for (const TarrayD& v : c.samples)
      for (std::ptrdiff_t j = 1; j < v.length(); ++j, ++N)
        total += v[j];
    const double M = total / N;
    for (std::int32_t P : c.counts) {
      for (double F : {0.0, 0.5, 1.5, 27.0}) {
        SCOPED_TRACE(testing::Message() << N << " values, P " << P << ", F " << F);
        setrandomseed(-9);
        const double expected = oneafteranotherpermtest(c.samples, F, M, P);
        const double next = uniformrandom();
        setrandomseed(-9);
        std::int64_t last = 0;
        EXPECT_EQ(anovapermtest(c.samples, F, M, P, [&](std::int64_t done) { last = done; }), expected);
        EXPECT_EQ(uniformrandom(), next);
        EXPECT_EQ(last, P);
      }
    }
  }
}

}  // namespace test_severalsampletests
