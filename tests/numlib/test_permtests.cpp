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


// The permutation loops as they ran before the statistics of a block of permutations were
// evaluated on all cores: one permutation drawn and evaluated after the other.
namespace sequential {

anosimresult anosim(const TarrayDD& c, TarrayI& g, std::int32_t n, std::int64_t P, permutationscheme scheme) {
  anosimresult r;
  std::int32_t nw = 0, nb = 0;
  double T = 0;
  anosimcounts(c, g, n, nw, nb, T);
  anosimranks(c, g, n, nw, nb, r.rb, r.rw, T);
  r.R = anosimr(r.rb, r.rw, n);
  for (std::int64_t k = 1; k <= P; ++k) {
    if (scheme == permutationscheme::shuffle)
      fisheryatesshuffle(g, n);
    else
      randomtranspositions(g, n);
    double rb = 0, rw = 0;
    anosimranks(c, g, n, nw, nb, rb, rw, T);
    if (anosimr(rb, rw, n) >= r.R) ++r.count;
  }
  r.p = permutationp(r.count, P);
  return r;
}

permanovaresult permanova(const TarrayDD& D, TarrayI& g, const TarrayI& groupn, std::int32_t M, std::int32_t pg,
                          bool repeated, std::int64_t P, permutationscheme scheme) {
  permanovaresult r;
  const std::int32_t a = repeated ? groupn[1] : 0;
  const double dfa = pg - 1.0;
  const double dfe = repeated ? (a - 1.0) * (pg - 1.0) : double(M - pg);
  double ssbsub = 0;
  dostat(D, g, groupn, M, a, pg, r.sst, r.ssw, ssbsub);
  r.sse = r.ssw - ssbsub;
  const double error = repeated ? r.sse : r.ssw;
  if (r.ssw == 0 || (repeated && r.sse == 0)) {
    r.zeroerror = true;
    return r;
  }
  r.F = ((r.sst - r.ssw) / dfa) / (error / dfe);
  for (std::int64_t k = 1; k <= P; ++k) {
    if (repeated) {
      for (std::int32_t s = 1; s <= a; ++s)
        for (std::int32_t c = pg; c >= 2; --c) {
          const std::int32_t b = randomposition(uniformrandom(), c) - 1;
          std::swap(g[b * a + s], g[(c - 1) * a + s]);
        }
    } else if (scheme == permutationscheme::transpositions) {
      randomtranspositions(g, M);
    } else {
      fisheryatesshuffle(g, M);
    }
    double sst = 0, ssw = 0, sb = 0;
    dostat(D, g, groupn, M, a, pg, sst, ssw, sb);
    const double e = repeated ? ssw - sb : ssw;
    if (e == 0 || ((sst - ssw) / dfa) / (e / dfe) >= r.F) ++r.count;
  }
  r.p = permutationp(r.count, P);
  return r;
}

twowaypermanovaresult twoway(const TarrayDD& D, TarrayI& A, TarrayI& B, std::int32_t M, std::int32_t nfacA,
                             std::int32_t nfacB, std::int64_t P) {
  // The observed part is the routine's own with no permutation.
  twowaypermanovaresult r = twowaypermanovatest(D, A, B, M, nfacA, nfacB, 0);
  if (r.zeroerror) return r;
  const twowaysizes sizes = countlevels(A, B, M, nfacA, nfacB);
  for (std::int64_t k = 1; k <= P; ++k) {
    for (std::int32_t j = M; j >= 2; --j) {
      const std::int32_t b = randomposition(uniformrandom(), j);
      std::swap(A[b], A[j]);
      std::swap(B[b], B[j]);
    }
    const twowaysums s = twowaysumsofsquares(D, A, B, M, sizes);
    if (s.ssr == 0) {
      ++r.cA;
      ++r.cB;
      ++r.cAB;
      continue;
    }
    const double msr = s.ssr / r.dfR;
    if ((s.ssa / r.dfA) / msr >= r.FA) ++r.cA;
    if ((s.ssb / r.dfB) / msr >= r.FB) ++r.cB;
    if (r.dfAB > 0 && (s.ssab / r.dfAB) / msr >= r.FAB) ++r.cAB;
  }
  r.pA = permutationp(r.cA, P);
  r.pB = permutationp(r.cB, P);
  r.pAB = permutationp(r.cAB, P);
  return r;
}

}  // namespace sequential

namespace {

// n rows of two columns of few distinct values, so that many distances tie, in k groups of n/k
// rows, the groups overlapping; the second factor of the two-way cases has levels.
struct blockcase {
  const char* name;
  std::int32_t n, k, levels;
  std::int64_t P;
  permutationscheme scheme;
  bool repeated;
};

TarrayDD tieddata(std::int32_t n) {
  TarrayDD x(n + 1, 3, 0.0);
  for (std::int32_t i = 1; i <= n; ++i) {
    x[i][1] = (i * 7) % 5;
    x[i][2] = (i * 3) % 4 + (i % 2);
  }
  return x;
}

TarrayI blocklabels(std::int32_t n, std::int32_t k) {
  TarrayI g(n + 1, 0);
  for (std::int32_t i = 1; i <= n; ++i)
    g[i] = 1 + (i - 1) / (n / k);
  return g;
}

const std::vector<blockcase>& blockcases() {
  static const std::vector<blockcase> table = {
      {"smallest", 4, 2, 2, 9999, permutationscheme::shuffle, false},
      {"smallest by transpositions", 4, 2, 2, 999, permutationscheme::transpositions, false},
      {"no permutation", 9, 3, 3, 0, permutationscheme::shuffle, false},
      {"one permutation", 9, 3, 3, 1, permutationscheme::shuffle, false},
      {"nine rows", 9, 3, 3, 9999, permutationscheme::shuffle, false},
      {"repeated measures", 12, 3, 2, 2999, permutationscheme::shuffle, true},
      {"pairs by transpositions", 60, 2, 3, 2500, permutationscheme::transpositions, false},
      {"blocks smaller than the count", 600, 4, 5, 301, permutationscheme::shuffle, false},
  };
  return table;
}

}  // namespace

// From the same seed the blocked evaluation counts what the loop of one permutation after the
// other counted, leaves the labels in the same last arrangement and the generator at the same draw.
TEST(permutationblocks, sameasonepermutationaftertheother) {
  for (const blockcase& c : blockcases()) {
    SCOPED_TRACE(c.name);
    TarrayDD d;
    std::int32_t err = 0;
    euclideandist(tieddata(c.n), d, c.n, 2, err);
    ASSERT_EQ(err, 0);
    const TarrayDD D = squared(d);
    TarrayDD ranked = d;
    rankdistances(ranked, c.n);
    const TarrayI g0 = blocklabels(c.n, c.k);
    TarrayI groupn(c.k + 1, 0);
    for (std::int32_t i = 1; i <= c.n; ++i)
      ++groupn[g0[i]];
    TarrayI B0(c.n + 1, 0);
    for (std::int32_t i = 1; i <= c.n; ++i)
      B0[i] = 1 + (i * 5) % c.levels;

    auto nextdraw = [] { return uniformrandom(); };
    if (!c.repeated) {
      TarrayI g = g0, h = g0;
      setrandomseed(-2);
      const anosimresult want = sequential::anosim(ranked, g, c.n, c.P, c.scheme);
      const double wantnext = nextdraw();
      setrandomseed(-2);
      std::int64_t calls = 0;
      const anosimresult got = anosimtest(ranked, h, c.n, c.P, c.scheme, [&](std::int64_t k) { calls = k; });
      EXPECT_EQ(got.count, want.count);
      EXPECT_EQ(got.p, want.p);
      EXPECT_EQ(got.R, want.R);
      EXPECT_EQ(calls, c.P);
      EXPECT_TRUE(std::equal(g.begin(), g.end(), h.begin()));
      EXPECT_EQ(nextdraw(), wantnext);
    }
    {
      TarrayI g = g0, h = g0;
      setrandomseed(-2);
      const permanovaresult want = sequential::permanova(D, g, groupn, c.n, c.k, c.repeated, c.P, c.scheme);
      const double wantnext = nextdraw();
      setrandomseed(-2);
      const permanovaresult got = permanovatest(D, h, groupn, c.n, c.k, c.repeated, c.P, {}, c.scheme);
      ASSERT_FALSE(want.zeroerror);
      EXPECT_EQ(got.count, want.count);
      EXPECT_EQ(got.p, want.p);
      EXPECT_EQ(got.F, want.F);
      EXPECT_TRUE(std::equal(g.begin(), g.end(), h.begin()));
      EXPECT_EQ(nextdraw(), wantnext);
    }
    if (!c.repeated) {
      TarrayI A = g0, B = B0, A2 = g0, B2 = B0;
      setrandomseed(-2);
      const twowaypermanovaresult want = sequential::twoway(D, A, B, c.n, c.k, c.levels, c.P);
      const double wantnext = nextdraw();
      setrandomseed(-2);
      const twowaypermanovaresult got = twowaypermanovatest(D, A2, B2, c.n, c.k, c.levels, c.P);
      EXPECT_EQ(got.zeroerror, want.zeroerror);
      EXPECT_EQ(std::vector<std::int64_t>({got.cA, got.cB, got.cAB}),
                std::vector<std::int64_t>({want.cA, want.cB, want.cAB}));
      EXPECT_EQ(std::vector<double>({got.pA, got.pB, got.pAB, got.FA, got.FB, got.FAB}),
                std::vector<double>({want.pA, want.pB, want.pAB, want.FA, want.FB, want.FAB}));
      EXPECT_TRUE(std::equal(A.begin(), A.end(), A2.begin()) && std::equal(B.begin(), B.end(), B2.begin()));
      EXPECT_EQ(nextdraw(), wantnext);
    }
  }
}

}  // namespace test_permtests
