#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

#include "linalgtesting.h"
#include "numlib/distances.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"

using namespace lumo;
using namespace lumo::test;

namespace test_permtests {

// Three groups of three rows that separate cleanly.
TarrayDD fixturef2() {
  return matrix(
      {{1, 0, 3}, {2, 1, 4}, {1, 2, 2}, {5, 4, 1}, {6, 5, 0}, {4, 6, 2}, {2, 7, 7}, {3, 8, 9}, {1, 9, 8}});
}
TarrayI groupsof(std::initializer_list<std::int32_t> g) {
  TarrayI a(static_cast<std::ptrdiff_t>(g.size()) + 1);
  std::ptrdiff_t i = 1;
  for (std::int32_t x : g)
    a[i++] = x;
  return a;
}
TarrayI f2groups() { return groupsof({1, 1, 1, 2, 2, 2, 3, 3, 3}); }

// A 4 x 4 matrix with its lower triangle d21, d31, d32, d41, d42, d43.
TarrayDD lower4(std::array<double, 6> v) {
  TarrayDD c(5, 5);
  c[2][1] = v[0];
  c[3][1] = v[1];
  c[3][2] = v[2];
  c[4][1] = v[3];
  c[4][2] = v[4];
  c[4][3] = v[5];
  return c;
}

std::vector<std::int32_t> sortedlabels(const TarrayI& g) {
  std::vector<std::int32_t> v(g.begin() + 1, g.end());
  std::sort(v.begin(), v.end());
  return v;
}

// R: vegan::anosim(vegdist(F2, method), g)$statistic, with the mean ranks from rank(vegdist(...))
// split by whether the pair's rows share a group.
TEST(anosim, meanranksandstatisticoff2) {
  struct expected {
    const char* name;
    bool bray;
    double rw, rb, R;
  };
  for (const expected& e : {expected{"Euclidean", false, 5.0, 23.0, 1.0},
                            expected{"Bray-Curtis", true, 5.4444444444, 22.8518518519, 0.9670781893}}) {
    SCOPED_TRACE(e.name);
    TarrayDD c;
    std::int32_t err = 0;
    if (e.bray)
      braycurtisdist(fixturef2(), c, 9, 3, err, true);
    else
      euclideandist(fixturef2(), c, 9, 3, err);
    ASSERT_EQ(err, 0);
    rankdistances(c, 9);
    TarrayI g = f2groups();
    const anosimresult r = anosimtest(c, g, 9, 0, permutationscheme::shuffle);
    EXPECT_NEAR(r.rw, e.rw, 1e-9);
    EXPECT_NEAR(r.rb, e.rb, 1e-9);
    EXPECT_NEAR(r.R, e.R, 1e-9);
    EXPECT_EQ(r.p, 1.0);
  }
}

TEST(anosim, permutationpisseededandrepeats) {
  TarrayDD c;
  std::int32_t err = 0;
  euclideandist(fixturef2(), c, 9, 3, err);
  rankdistances(c, 9);
  std::vector<std::int64_t> progress;
  double first = 0;
  for (int run = 0; run < 2; ++run) {
    setrandomseed(-2);
    TarrayI g = f2groups();
    const anosimresult r = anosimtest(c, g, 9, 9999, permutationscheme::shuffle, [&](std::int64_t k) {
      if (run == 0) progress.push_back(k);
    });
    // 9!/(3!)^3 = 1680 arrangements, 6 of which give R = 1: p is near 1/280.
    EXPECT_LT(r.p, 0.01);
    EXPECT_GT(r.count, 0);
    EXPECT_DOUBLE_EQ(r.p * 10000, double(r.count + 1));
    EXPECT_EQ(sortedlabels(g), sortedlabels(f2groups()));
    if (run == 0)
      first = r.p;
    else
      EXPECT_EQ(r.p, first);
  }
  // Before every permutation, so that a caller can stop between any two.
  std::vector<std::int64_t> every(9999);
  std::iota(every.begin(), every.end(), std::int64_t{1});
  EXPECT_EQ(progress, every);
}

// Each pair of F2's groups on its own six rows: R = 1 (R: anosim on each pair's rows).
TEST(anosim, pairsbytranspositions) {
  const TarrayDD data = fixturef2();
  const std::array<std::array<int, 2>, 3> pairs{{{2, 1}, {3, 1}, {3, 2}}};
  setrandomseed(-2);
  for (const auto& pr : pairs) {
    TarrayDD sub(7, 4);
    TarrayI h(7);
    int n = 0;
    for (int r = 1; r <= 9; ++r) {
      const int grp = (r - 1) / 3 + 1;
      if (grp != pr[0] && grp != pr[1]) continue;
      ++n;
      for (int k = 1; k <= 3; ++k)
        sub[n][k] = data[r][k];
      h[n] = grp;
    }
    TarrayDD c;
    std::int32_t err = 0;
    euclideandist(sub, c, 6, 3, err);
    rankdistances(c, 6);
    const anosimresult r = anosimtest(c, h, 6, 999, permutationscheme::transpositions);
    EXPECT_NEAR(r.R, 1.0, 1e-12);
    // Two of the 20 splits of six rows into three and three give R = 1.
    EXPECT_GT(r.p, 0.03);
    EXPECT_LT(r.p, 0.2);
  }
}

// By hand: of the three splits of four rows into two pairs, {12|34} gives R = 0.5, {13|24} -0.5
// and {14|23} 0; the shuffle makes each split equally likely, so c/P tends to 1/3.
TEST(anosim, shufflecountconvergestotheexactproportion) {
  TarrayDD c = lower4({3, 4, 1, 5, 4, 2});
  rankdistances(c, 4);
  TarrayI g = groupsof({1, 1, 2, 2});
  setrandomseed(-2);
  const std::int64_t P = 30000;
  const anosimresult r = anosimtest(c, g, 4, P, permutationscheme::shuffle);
  EXPECT_DOUBLE_EQ(r.R, 0.5);
  EXPECT_NEAR(double(r.count) / double(P), 1.0 / 3.0, 0.015);
}

TEST(anosim, degeneratecases) {
  // All distances equal: every rank ties, R = 0 and every permutation counts.
  TarrayDD c = lower4({2, 2, 2, 2, 2, 2});
  rankdistances(c, 4);
  TarrayI g = groupsof({1, 1, 2, 2});
  setrandomseed(-2);
  anosimresult r = anosimtest(c, g, 4, 99, permutationscheme::shuffle);
  EXPECT_EQ(r.rb, r.rw);
  EXPECT_EQ(r.R, 0);
  EXPECT_EQ(r.p, 1);
  // One permutation: p is 0.5 or 1.
  c = lower4({3, 4, 1, 5, 4, 2});
  rankdistances(c, 4);
  for (int k = 0; k < 20; ++k) {
    r = anosimtest(c, g, 4, 1, permutationscheme::shuffle);
    EXPECT_TRUE(r.p == 0.5 || r.p == 1.0) << r.p;
  }
}

TEST(permutationp, countsandnegativecounts) {
  EXPECT_EQ(permutationp(0, 9999), 1e-4);
  EXPECT_EQ(permutationp(1, 1), 1.0);
  EXPECT_EQ(permutationp(0, 1), 0.5);
  EXPECT_EQ(permutationp(0, 0), 1.0);
  EXPECT_EQ(permutationp(0, -5), 1.0);
}

TEST(permutationschemes, positionsstayinrange) {
  for (std::int32_t j : {1, 2, 3, 9, 1000, 1000000}) {
    EXPECT_EQ(randomposition(0.9999999, j), j) << j;
    EXPECT_EQ(randomposition(1.0 / 2147483647.0, j), 1) << j;
  }
}

// Each of the six orders of three labels is equally likely under the shuffle, and the shuffle
// continues from the order it left rather than from the start.
TEST(permutationschemes, shuffleisuniformandcontinues) {
  setrandomseed(-2);
  TarrayI g = groupsof({1, 2, 3});
  std::map<std::vector<std::int32_t>, int> seen;
  const int trials = 60000;
  for (int t = 0; t < trials; ++t) {
    fisheryatesshuffle(g, 3);
    ++seen[std::vector<std::int32_t>(g.begin() + 1, g.end())];
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen)
    EXPECT_NEAR(count / double(trials), 1.0 / 6.0, 0.01);

  setrandomseed(-2);
  TarrayI a = groupsof({1, 1, 2, 2, 3});
  fisheryatesshuffle(a, 5);
  fisheryatesshuffle(a, 5);
  setrandomseed(-2);
  TarrayI c5 = groupsof({1, 1, 2, 2, 3});
  TarrayDD d5(6, 6);
  anosimtest(d5, c5, 5, 2, permutationscheme::shuffle);
  EXPECT_TRUE(std::equal(a.begin() + 1, a.end(), c5.begin() + 1));
}

// The shuffle as first written, one deviate per swap: the shuffle must give the same orders from the
// same seed, for the smallest sizes, tied labels and a long run.
TEST(permutationschemes, shufflesameasoneswapatatime) {
  for (std::int32_t n : {0, 1, 2, 3, 10, 1000}) {
    SCOPED_TRACE(n);
    TarrayI g(n + 1), h(n + 1);
    for (std::int32_t i = 1; i <= n; ++i)
      g[i] = h[i] = 1 + i % 3;
    setrandomseed(-8);
    for (int rep = 0; rep < 5; ++rep)
      fisheryatesshuffle(g, n);
    const double nextg = uniformrandom();
    setrandomseed(-8);
    for (int rep = 0; rep < 5; ++rep)
      for (std::int32_t j = n; j >= 2; --j)
        std::swap(h[1 + static_cast<std::int32_t>(std::trunc(uniformrandom() * j))], h[j]);
    EXPECT_EQ(uniformrandom(), nextg);
    EXPECT_TRUE(std::equal(g.begin() + 1, g.end(), h.begin() + 1));
  }
}

// A transposition draws two positions: n of them use 2n deviates and keep the labels.
TEST(permutationschemes, transpositionsdrawtwopositionseach) {
  setrandomseed(-2);
  TarrayI h = groupsof({1, 1, 1, 2, 2, 2, 3});
  randomtranspositions(h, 7);
  const double next = uniformrandom();
  setrandomseed(-2);
  for (int k = 0; k < 14; ++k)
    uniformrandom();
  EXPECT_EQ(uniformrandom(), next);
  EXPECT_EQ(sortedlabels(h), sortedlabels(groupsof({1, 1, 1, 2, 2, 2, 3})));
}

namespace {

TarrayDD squared(TarrayDD d) {
  for (std::ptrdiff_t i = 0; i < d.length(); ++i)
    for (std::ptrdiff_t j = 0; j < d.width(); ++j)
      d[i][j] *= d[i][j];
  return d;
}
TarrayDD squaredeuclidean(const TarrayDD& data) {
  TarrayDD d;
  std::int32_t err = 0;
  euclideandist(data, d, std::int32_t(data.length() - 1), std::int32_t(data.width() - 1), err);
  EXPECT_EQ(err, 0);
  return squared(d);
}

}  // namespace

// R: adonis2(dist(F2) ~ g): SS 174.888889 + 16.666667 = 191.555556, F 31.48; and
// adonis2(dist(F2) ~ subject + g, by = "terms") with subject = rep(1:3, 3): residual SS 5.777778,
// F of g 60.538462.
TEST(permanova, sumsofsquaresandfoff2) {
  const TarrayDD D = squaredeuclidean(fixturef2());
  const TarrayI groupn{0, 3, 3, 3};
  for (bool repeated : {false, true}) {
    SCOPED_TRACE(repeated);
    TarrayI g = f2groups();
    setrandomseed(-2);
    const permanovaresult r = permanovatest(D, g, groupn, 9, 3, repeated, 999);
    ASSERT_FALSE(r.zeroerror);
    EXPECT_NEAR(r.sst, 191.555555556, 1e-8);
    EXPECT_NEAR(r.ssw, 16.666666667, 1e-8);
    EXPECT_NEAR(r.F, repeated ? 60.538461538 : 31.48, 1e-8);
    if (repeated) {
      EXPECT_NEAR(r.sse, 5.777777778, 1e-8);
    }
    // Every arrangement is a permutation of the labels, so the observed one is reached.
    EXPECT_GT(r.count, 0);
    EXPECT_LT(r.p, 0.05);
    EXPECT_DOUBLE_EQ(r.p * 1000, double(r.count + 1));
    if (repeated) {
      // Labels only move between the blocks of one subject: each subject keeps one of each group.
      for (int s = 1; s <= 3; ++s) {
        std::vector<std::int32_t> v{g[s], g[3 + s], g[6 + s]};
        std::sort(v.begin(), v.end());
        EXPECT_EQ(v, (std::vector<std::int32_t>{1, 2, 3})) << s;
      }
    } else {
      EXPECT_EQ(sortedlabels(g), sortedlabels(f2groups()));
    }
  }
}

// By hand on points 0, 1, 3, 6 on a line with groups {1} and {2, 3, 4}: the single row adds no
// pair, SSW = (4 + 25 + 9)/3 = 38/3, SST = (1 + 9 + 36 + 4 + 25 + 9)/4 = 21,
// F = (21 - 38/3)/((38/3)/2) = 25/19.
TEST(permanova, singlerowgroupandzerowithin) {
  TarrayDD D = squaredeuclidean(matrix({{0}, {1}, {3}, {6}}));
  TarrayI g{0, 1, 2, 2, 2};
  const TarrayI groupn{0, 1, 3};
  setrandomseed(-2);
  permanovaresult r = permanovatest(D, g, groupn, 4, 2, false, 99);
  EXPECT_NEAR(r.sst, 21, 1e-12);
  EXPECT_NEAR(r.ssw, 38.0 / 3.0, 1e-12);
  EXPECT_NEAR(r.F, 25.0 / 19.0, 1e-12);
  EXPECT_GE(r.p, 0.01);

  // Identical rows within each group: nothing is permuted.
  D = squaredeuclidean(matrix({{1, 2}, {1, 2}, {5, 0}, {5, 0}}));
  TarrayI h{0, 1, 1, 2, 2};
  setrandomseed(-2);
  r = permanovatest(D, h, TarrayI{0, 2, 2}, 4, 2, false, 99);
  EXPECT_TRUE(r.zeroerror);
  EXPECT_EQ(r.count, 0);
  const double next = uniformrandom();
  setrandomseed(-2);
  EXPECT_EQ(next, uniformrandom());
}

// A pair's test keeps the labels of the whole table (groups 3 and 1 of sizes 2 and 2 in groupn)
// and permutes by transpositions. By hand for 0, 1 | 5, 6: SST = 104/4 = 26, SSW = 1/2 + 1/2,
// F = 25/(1/2) = 50; of the three splits into two pairs only {12|34} reaches it, so c/P tends to 1/3.
TEST(permanova, pairbytranspositionskeepsthetablelabels) {
  const TarrayDD D = squaredeuclidean(matrix({{0}, {1}, {5}, {6}}));
  TarrayI h{0, 3, 3, 1, 1};
  const TarrayI groupn{0, 2, 7, 2};
  setrandomseed(-2);
  const std::int64_t P = 30000;
  const permanovaresult r =
      permanovatest(D, h, groupn, 4, 2, false, P, {}, permutationscheme::transpositions);
  EXPECT_NEAR(r.F, 50, 1e-12);
  EXPECT_NEAR(double(r.count) / double(P), 1.0 / 3.0, 0.015);
  std::vector<std::int32_t> labels(h.begin() + 1, h.end());
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::int32_t>{1, 1, 3, 3}));
}

}  // namespace test_permtests
