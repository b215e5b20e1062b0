#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"
#include "numlib/repeatedmeasures.h"

using namespace lumo;

namespace test_repeatedmeasures {

// Subjects as rows, treatments as columns, one-based.
TarrayDD subjects(const std::vector<std::vector<double>>& rows) {
  const auto n = static_cast<std::ptrdiff_t>(rows.size()), k = static_cast<std::ptrdiff_t>(rows[0].size());
  TarrayDD y(n + 1, k + 1);
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    for (std::ptrdiff_t j = 1; j <= k; ++j)
      y[i][j] = rows[i - 1][j - 1];
  return y;
}

const TarrayDD fourbythree = subjects({{1, 2, 4}, {2, 3, 5}, {2, 5, 6}, {3, 4, 8}});
// Treatments that differ from each other by constants only: no error variance.
const TarrayDD noerror = subjects({{1, 2, 3, 4}, {2, 3, 4, 5}, {5, 6, 7, 8}, {8, 9, 10, 11}});

double valueat(const std::vector<double>& v, const std::vector<double>& P, double x) {
  for (std::size_t j = 0; j < v.size(); ++j)
    if (v[j] == x) return P[j];
  return -1;
}

// R: summary(aov(y ~ tr + Error(subj/tr))); anova(lm(Y ~ 1), X = ~1, test = "Spherical") gives
// G-G 0.8855, H-F 2.0686 (lowered to 1 here) and G-G Pr 0.002295.
TEST(repeatedmeasures, anovatableandsphericity) {
  const Trmanova a = repmeasanova(fourbythree, 4, 3);
  EXPECT_DOUBLE_EQ(a.ssb, 28.5);
  EXPECT_DOUBLE_EQ(a.ssw, 15.75);
  EXPECT_DOUBLE_EQ(a.sss, 12.25);
  EXPECT_NEAR(a.sse, 3.5, 1e-12);
  EXPECT_DOUBLE_EQ(a.sst, 44.25);
  EXPECT_EQ(a.dfb, 2);
  EXPECT_EQ(a.dfw, 9);
  EXPECT_EQ(a.dfe, 6);
  EXPECT_EQ(a.dfs, 3);
  EXPECT_EQ(a.dft, 11);
  EXPECT_NEAR(a.F, 24.428571, 1e-5);
  EXPECT_NEAR(a.p, 0.001308, 5e-7);
  double gg = 0;
  ASSERT_TRUE(greenhouse_geisser(fourbythree, 4, 3, gg));
  EXPECT_NEAR(gg, 0.8855, 5e-5);
  EXPECT_NEAR(correctedp(a.F, gg, 4, 3), 0.002295, 5e-7);
  EXPECT_EQ(huynhfeldt(gg, 4, 3), 1);
  EXPECT_DOUBLE_EQ(correctedp(a.F, 1, 4, 3), a.p);
  // (n - 1 - (k - 1) eps) is 0 or below: the ratio has no meaning and counts as 1.
  EXPECT_EQ(huynhfeldt(1.0, 3, 3), 1);
  EXPECT_EQ(huynhfeldt(0.5, 2, 3), 1);
}

// Two treatments: the double-centred matrix is c (1, -1; -1, 1), so epsilon is 1.
TEST(repeatedmeasures, twotreatmentsandnoerror) {
  double gg = 0;
  ASSERT_TRUE(greenhouse_geisser(subjects({{1, 3}, {2, 2.5}, {4, 7}, {3, 3.1}}), 4, 2, gg));
  EXPECT_NEAR(gg, 1, 1e-12);

  const Trmanova a = repmeasanova(noerror, 4, 4);
  EXPECT_EQ(a.mse, 0);
  EXPECT_EQ(a.F, 0);
  EXPECT_EQ(a.p, 1);
  EXPECT_FALSE(greenhouse_geisser(noerror, 4, 4, gg));
  setrandomseed(-7);
  EXPECT_EQ(permutest(noerror, 4, 4, a.F, a.G, a.sss, 9999), 1);
}

// 6 of the 1296 within-row arrangements of the fixture reach its F (numpy enumeration), so p is
// near 6/1296 = 0.00463; every p is a multiple of 1/10000 at least 1/10000.
TEST(repeatedmeasures, permutationtest) {
  const Trmanova a = repmeasanova(fourbythree, 4, 3);
  setrandomseed(-11);
  const double p = permutest(fourbythree, 4, 3, a.F, a.G, a.sss, 9999);
  EXPECT_NEAR(p, 6.0 / 1296, 0.003);
  EXPECT_GE(p, 0.0001);
  EXPECT_NEAR(p * 10000, std::round(p * 10000), 1e-6);
  // An observed F far above any arrangement: only the observed itself counts.
  EXPECT_DOUBLE_EQ(permutest(fourbythree, 4, 3, 1e6, a.G, a.sss, 9999), 0.0001);
}

// The permutation test as it drew one row's k - 1 deviates at a time, F from the column means and
// variances in column order, as the window's routine sums them.
double rowbyrowpermutest(const TarrayDD& y, std::int32_t n, std::int32_t k, double F, double G, double sss,
                         std::int32_t P) {
  TarrayDD w = y;
  TarrayD col(n + 1);
  std::vector<double> draws(k - 1);
  const double dfe = n * k - k - n + 1;
  std::int64_t count = 0;
  for (std::int32_t rep = 0; rep < P; ++rep) {
    for (std::int32_t i = 1; i <= n; ++i) {
      for (double& u : draws)
        u = uniformrandom();
      for (std::int32_t l = k, d = 0; l >= 2; --l, ++d)
        std::swap(w[i][l], w[i][static_cast<std::int32_t>(l * draws[d]) + 1]);
    }
    double between = 0, within = 0;
    for (std::int32_t j = 1; j <= k; ++j) {
      for (std::int32_t i = 1; i <= n; ++i)
        col[i] = w[i][j];
      const double m = mean(col);
      between += n * (m - G) * (m - G);
      within += (n - 1) * variance(col);
    }
    const double e = (within - sss) / dfe;
    const double Fp = e == 0 ? 2147483647.0 : (between / (k - 1)) / e;
    if (Fp >= F) ++count;
  }
  return (count + 1.0) / (P + 1.0);
}

// The same p and the generator left at the same place, for small tables, ties, and tall ones whose
// draws span several blocks.
TEST(repeatedmeasures, permutationtestasonerowatatime) {
  struct shape {
    std::int32_t n, k, P;
  };
  for (const shape c :
       {shape{4, 3, 999}, shape{3, 2, 500}, shape{6, 4, 300}, shape{8000, 10, 4}, shape{40000, 3, 3}}) {
    SCOPED_TRACE(testing::Message() << c.n << " x " << c.k);
    TarrayDD y(c.n + 1, c.k + 1);
    for (std::int32_t i = 1; i <= c.n; ++i)
      for (std::int32_t j = 1; j <= c.k; ++j)
        y[i][j] = (i * 7 + j * j * 3) % 5 + 0.5 * j;  // many ties within and across rows
    const Trmanova a = repmeasanova(y, c.n, c.k);
    setrandomseed(-21);
    const double expected = rowbyrowpermutest(y, c.n, c.k, a.F, a.G, a.sss, c.P);
    const double next = uniformrandom();
    setrandomseed(-21);
    EXPECT_EQ(permutest(y, c.n, c.k, a.F, a.G, a.sss, c.P), expected);
    EXPECT_EQ(uniformrandom(), next);
  }
}

// List lengths and the telling rows of the published tables, values and probabilities as printed;
// for k = 3, n = 6 and k = 4, n = 3 the probabilities counted over all arrangements (itertools
// enumeration in Python),
// and for k = 4, n = 4 the last entry 24/331776 to two significant digits.
TEST(repeatedmeasures, friedmanexacttables) {
  struct design {
    int k, n;
    std::size_t length;
  };
  const design designs[] = {{3, 3, 6},  {3, 4, 9},  {3, 5, 12}, {3, 6, 16}, {3, 7, 20}, {3, 8, 24},
                            {3, 9, 29}, {4, 3, 18}, {4, 4, 36}, {4, 5, 46}, {4, 6, 77}, {4, 7, 86}};
  for (const design& d : designs) {
    SCOPED_TRACE(testing::Message() << "k " << d.k << " n " << d.n);
    std::vector<double> v, P;
    ASSERT_TRUE(friedmanexactlist(d.k, d.n, v, P));
    EXPECT_EQ(v.size(), d.length);
    ASSERT_EQ(P.size(), v.size());
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(P[0], 1);
    for (std::size_t j = 1; j < v.size(); ++j) {
      EXPECT_LT(v[j - 1], v[j]);
      EXPECT_GE(P[j - 1], P[j]);
    }
  }
  struct row {
    int k, n;
    double v, P;
  };
  const row rows[] = {
      {3, 3, 0.667, 0.944},       {3, 3, 2, 0.528},         {3, 3, 2.667, 0.361},
      {3, 3, 4.667, 0.194},       {3, 3, 6, 0.028},         {3, 4, 0.5, 0.931},
      {3, 4, 1.5, 0.653},         {3, 4, 2, 0.431},         {3, 4, 3.5, 0.273},
      {3, 4, 4.5, 0.125},         {3, 4, 6, 0.069},         {3, 4, 6.5, 0.042},
      {3, 4, 8, 0.0046},          {3, 5, 0.4, 0.954},       {3, 5, 1.2, 0.691},
      {3, 5, 1.6, 0.522},         {3, 5, 2.8, 0.367},       {3, 5, 3.6, 0.182},
      {3, 5, 4.8, 0.124},         {3, 5, 5.2, 0.093},       {3, 5, 6.4, 0.039},
      {3, 5, 7.6, 0.024},         {3, 5, 8.4, 0.0085},      {3, 5, 10, 0.00077},
      {3, 6, 0.33, 0.956},        {3, 6, 1.33, 0.570},      {3, 9, 14.889, 0.000054},
      {3, 9, 16.222, 0.000011},   {3, 9, 18, 0.0000006},    {4, 3, 0.2, 1},
      {4, 3, 0.6, 0.958},         {4, 3, 1, 0.91},          {4, 3, 1.8, 0.727},
      {4, 3, 2.2, 0.608},         {4, 3, 2.6, 0.524},       {4, 3, 3.4, 0.446},
      {4, 3, 3.8, 0.342},         {4, 3, 4.2, 0.300},       {4, 3, 5, 0.207},
      {4, 3, 5.4, 0.175},         {4, 3, 5.8, 0.148},       {4, 3, 6.6, 0.075},
      {4, 3, 7, 0.054},           {4, 3, 7.4, 0.033},       {4, 3, 8.2, 0.017},
      {4, 3, 9, 0.002},           {4, 4, 12, 0.000072},     {4, 7, 19.286, 0.00000044},
      {4, 7, 19.971, 0.00000012}, {4, 7, 21, 0.0000000052},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "k " << r.k << " n " << r.n << " v " << r.v);
    std::vector<double> v, P;
    ASSERT_TRUE(friedmanexactlist(r.k, r.n, v, P));
    EXPECT_NEAR(valueat(v, P, r.v), r.P, r.P * 1e-9);
  }
  std::vector<double> v, P;
  ASSERT_TRUE(friedmanexactlist(4, 6, v, P));
  EXPECT_EQ(valueat(v, P, 14.4), -1);
  EXPECT_NE(valueat(v, P, 14.6), -1);
  for (const auto& [k, n] : std::vector<std::pair<int, int>>{{5, 3}, {3, 10}, {3, 2}, {4, 8}, {2, 5}}) {
    EXPECT_FALSE(friedmanexactlist(k, n, v, P)) << k << " " << n;
    EXPECT_TRUE(v.empty());
  }
}

// chi2 by hand from the rank sums; the asymptotic p is R pchisq(chi2c, k - 1, lower.tail = FALSE)
// and the exact p the interpolation in the printed (rounded) table.
TEST(repeatedmeasures, friedmantest) {
  struct row {
    const char* name;
    TarrayDD y;
    int n, k;
    double chi2, chi2t, chi2c, p;
    bool hasexact;
    double exactp;
  };
  const row rows[] = {
      {"fixture", fourbythree, 4, 3, 8, 8, 7.294118, 0.0260677, true, 0.0046},
      // 2/3 lies just below the table's 0.667: 1 + (2/3)(0.944 - 1)/0.667.
      {"between entries", subjects({{1, 2, 3}, {3, 1, 2}, {1, 3, 2}}), 3, 3, 2.0 / 3, 2.0 / 3, 0.3, 0.8607080,
       true, 1 + (2.0 / 3) * (0.944 - 1) / 0.667},
      {"ranked alike", subjects({{1, 2, 3}, {4, 5, 6}, {1, 5, 9}}), 3, 3, 6, 6, 5.1, 0.0780817, true, 0.028},
      // 5.8 is an entry of the k = 4, n = 3 table: its probability as counted.
      {"k 4 n 3", subjects({{1, 2, 3, 4}, {1, 3, 2, 4}, {2, 1, 4, 3}}), 3, 4, 5.8, 5.8, 3024.0 / 564,
       0.1471484, true, 0.148},
      // At the table's largest value, 12, its last probability.
      {"k 4 n 4 alike", noerror, 4, 4, 12, 12, 11.560976, 0.0090489, true, 0.000072},
      // Ties within subjects: T = 6 + 6, factor 1 - 12/72 (R friedman.test gives chi2t 1.4); the
      // exact p read at 1.4 between 0.667 and 2.
      {"ties", subjects({{1, 1, 2}, {2, 1, 1}, {1, 2, 3}}), 3, 3, 7.0 / 6, 1.4, 0.9, 0.6376282, true,
       0.944 + (1.4 - 0.667) * (0.528 - 0.944) / (2 - 0.667)},
      {"five treatments", subjects({{1, 2, 3, 4, 5}, {2, 1, 3, 5, 4}, {1, 2, 4, 3, 5}}), 3, 5, 152.0 / 15,
       152.0 / 15, 9.782609, 0.0442532, false, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const Tfriedman f = friedmantest(r.y, r.n, r.k);
    EXPECT_NEAR(f.chi2, r.chi2, 1e-9);
    EXPECT_NEAR(f.chi2t, r.chi2t, 1e-9);
    EXPECT_NEAR(f.chi2c, r.chi2c, 1e-6);
    EXPECT_NEAR(f.p, r.p, 1e-6);
    EXPECT_EQ(f.hasexact, r.hasexact);
    if (r.hasexact) {
      EXPECT_NEAR(f.exactp, r.exactp, 1e-12);
    }
  }
  // Every subject tied throughout: no tie-corrected statistic.
  const Tfriedman tied = friedmantest(subjects({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), 3, 3);
  EXPECT_EQ(tied.chi2, 0);
  EXPECT_FALSE(tied.tiecorrected);
  EXPECT_FALSE(tied.hasexact);
}

// Exact p = (c + 1)/(2^m + 1) with c counted by hand; the normal p from m = 20 on is R
// wilcox.test(d, exact = FALSE, correct = FALSE)$p.value.
TEST(repeatedmeasures, wilcoxonpairs) {
  struct row {
    const char* name;
    std::vector<double> a, b;
    double W, p;
    int m;
  };
  std::vector<double> twenty(20), zeros20(20, 0.0), ties(21), zeros21(21, 0.0);
  for (int i = 1; i <= 20; ++i)
    twenty[i - 1] = (i == 3 || i == 7 || i == 12) ? -i : i;
  const double d2[] = {1, -1, 2, 2, -2, 3, 4, 5, -5, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 15, 16};
  for (int i = 0; i < 21; ++i)
    ties[i] = d2[i];
  const row rows[] = {
      // Differences 1, 1, 3, 1: W 10, 2 of 16 patterns.
      {"fixture", {2, 3, 5, 4}, {1, 2, 2, 3}, 10, 3.0 / 17, 4},
      {"five positive", {2, 3, 4, 5, 6}, {1, 1, 1, 1, 1}, 15, 3.0 / 33, 5},
      {"one difference", {1, 2, 3}, {1, 2, 2}, 1, 1, 1},
      {"none differ", {1, 2, 3}, {1, 2, 3}, 0, 1, 0},
      {"normal", twenty, zeros20, 188, 0.001944297, 20},
      {"normal with ties", ties, zeros21, 0, 0.000415925, 21},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::vector<double>> y;
    for (std::size_t i = 0; i < r.a.size(); ++i)
      y.push_back({r.a[i], r.b[i]});
    const Twilcoxonpair w = wilcoxonpair(subjects(y), static_cast<int>(y.size()), 1, 2);
    EXPECT_EQ(w.m, r.m);
    if (r.W > 0) {
      EXPECT_DOUBLE_EQ(w.W, r.W);
    }
    EXPECT_NEAR(w.p, r.p, 1e-9);
    // The pair read the other way round is the same test.
    const Twilcoxonpair back = wilcoxonpair(subjects(y), static_cast<int>(y.size()), 2, 1);
    EXPECT_DOUBLE_EQ(back.p, w.p);
    EXPECT_DOUBLE_EQ(back.W, w.W);
  }
}

}  // namespace test_repeatedmeasures
