#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "linalgtesting.h"
#include "numlib/lumolibUnit.h"
#include "onebased.h"

using namespace lumo;
using lumo::test::matrix;

namespace test_matrixhelpers {

void expectmatrixnear(const TarrayDD& a, const TarrayDD& expected, double tolerance) {
  ASSERT_EQ(a.length(), expected.length());
  ASSERT_EQ(a.width(), expected.width());
  for (std::ptrdiff_t i = 1; i < a.length(); ++i)
    for (std::ptrdiff_t j = 1; j < a.width(); ++j)
      EXPECT_NEAR(a[i][j], expected[i][j], tolerance) << "element " << i << "," << j;
}

TarrayDD loadings() {
  return matrix({{0.8, 0.3}, {0.7, 0.4}, {0.75, 0.2}, {0.2, 0.85}, {0.3, 0.7}, {0.25, 0.8}});
}

TarrayDD product(const TarrayDD& a, const TarrayDD& b) {
  TarrayDD c(a.length(), b.width());
  for (std::ptrdiff_t i = 1; i < a.length(); ++i)
    for (std::ptrdiff_t j = 1; j < b.width(); ++j)
      for (std::ptrdiff_t k = 1; k < a.width(); ++k)
        c[i][j] += a[i][k] * b[k][j];
  return c;
}

TarrayDD transposed(const TarrayDD& a) {
  TarrayDD t(a.width(), a.length());
  for (std::ptrdiff_t i = 1; i < a.length(); ++i)
    for (std::ptrdiff_t j = 1; j < a.width(); ++j)
      t[j][i] = a[i][j];
  return t;
}

TarrayDD identity(int n) {
  TarrayDD a(n + 1, n + 1);
  for (int i = 1; i <= n; ++i)
    a[i][i] = 1;
  return a;
}

// Expected inverses from R's MASS::ginv.
TEST(pseudoinverse, singularandregular) {
  TarrayDD a = matrix({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}), ainv;
  std::int32_t rank = 0;
  EXPECT_TRUE(pseudoinverse(a, 3, ainv, rank));
  EXPECT_EQ(rank, 2);
  expectmatrixnear(ainv,
                   matrix({{-0.0333333333333339, -0.0666666666666666, 0.833333333333334},
                           {0.0666666666666671, 0.1333333333333332, -0.666666666666667},
                           {0.0333333333333332, 0.0666666666666667, 0.166666666666667}}),
                   1e-10);

  // Row 3 is the sum of rows 1 and 2.
  a = matrix({{2, 1, 0, 3}, {1, 1, 1, 2}, {3, 2, 1, 5}, {0, 4, 1, 4}});
  EXPECT_TRUE(pseudoinverse(a, 4, ainv, rank));
  EXPECT_EQ(rank, 3);
  expectmatrixnear(
      ainv,
      matrix({{0.0952380952380952, 0.0476190476190478, 0.1428571428571431, -0.1904761904761908},
              {0.0476190476190472, -0.1428571428571423, -0.0952380952380953, 0.2380952380952382},
              {-0.7619047619047622, 0.9523809523809520, 0.1904761904761908, -0.1428571428571427},
              {0.1428571428571431, -0.0952380952380955, 0.0476190476190475, 0.0476190476190477}}),
      1e-10);

  a = identity(3);
  EXPECT_TRUE(pseudoinverse(a, 3, ainv, rank));
  EXPECT_EQ(rank, 3);
  expectmatrixnear(ainv, identity(3), 1e-14);

  a = TarrayDD(3, 3);
  EXPECT_TRUE(pseudoinverse(a, 2, ainv, rank));
  EXPECT_EQ(rank, 0);
  expectmatrixnear(ainv, TarrayDD(3, 3), 0);
}

TEST(randomtable, marginsandhypergeometricmeans) {
  const TarrayI rowtot = {0, 10, 20, 30}, coltot = {0, 15, 45};
  TarrayI jwork;
  TarrayII table;
  TarrayD fact;
  bool key = false;
  std::int32_t ifault = -1, ntotal = 0, nrowm = 0, ncolm = 0;
  const int tables = 2000;
  double sums[4][3] = {};
  for (int k = 0; k < tables; ++k) {
    randomtable(3, 2, rowtot, coltot, jwork, table, key, ifault, ntotal, nrowm, ncolm, fact);
    ASSERT_EQ(ifault, 0);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_EQ(table[i][1] + table[i][2], rowtot[i]);
      ASSERT_GE(table[i][1], 0);
      ASSERT_GE(table[i][2], 0);
    }
    for (int j = 1; j <= 2; ++j)
      ASSERT_EQ(table[1][j] + table[2][j] + table[3][j], coltot[j]);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j)
        sums[i][j] += table[i][j];
  }
  EXPECT_TRUE(key);
  EXPECT_EQ(ntotal, 60);
  EXPECT_EQ(nrowm, 2);
  EXPECT_EQ(ncolm, 1);
  EXPECT_NEAR(fact[61], std::lgamma(61.0), 1e-9);
  // Each cell is hypergeometric: mean r c / N, variance r c (N - r)(N - c) / (N^2 (N - 1)).
  const double N = 60;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      const double r = rowtot[i], c = coltot[j];
      const double variance = r * c * (N - r) * (N - c) / (N * N * (N - 1));
      EXPECT_NEAR(sums[i][j] / tables, r * c / N, 4 * std::sqrt(variance / tables)) << i << "," << j;
    }
}

TEST(randomtable, badmarginsdrawnothing) {
  const struct {
    std::int32_t nrow, ncol;
    TarrayI rowtot, coltot;
    std::int32_t ifault;
  } cases[] = {
      {1, 2, {0, 5}, {0, 2, 3}, 1},
      {2, 1, {0, 2, 3}, {0, 5}, 2},
      {2, 2, {0, 0, 5}, {0, 2, 3}, 3},
      {2, 2, {0, 2, 3}, {0, 5, 0}, 4},
      {2, 2, {0, 100000, 100001}, {0, 100000, 100001}, 5},
      {2, 2, {0, 2, 3}, {0, 2, 4}, 6},
  };
  for (const auto& c : cases) {
    TarrayI jwork;
    TarrayII table;
    TarrayD fact;
    bool key = false;
    std::int32_t ifault = 0, ntotal = 0, nrowm = 0, ncolm = 0;
    randomtable(c.nrow, c.ncol, c.rowtot, c.coltot, jwork, table, key, ifault, ntotal, nrowm, ncolm, fact);
    EXPECT_EQ(ifault, c.ifault);
    EXPECT_EQ(table.length(), 0) << "ifault " << c.ifault;
    EXPECT_EQ(fact.length(), 0) << "ifault " << c.ifault;
    // A later call with the key set does not draw from a faulty setup either.
    randomtable(c.nrow, c.ncol, c.rowtot, c.coltot, jwork, table, key, ifault, ntotal, nrowm, ncolm, fact);
    EXPECT_EQ(table.length(), 0) << "ifault " << c.ifault;
  }
}

TEST(varimaxrotate, againstindependentrotation) {
  TarrayDD a = loadings(), t;
  TarrayD h;
  lumo::test::messagerecorder messages;
  varimaxrotate(2, 6, a, t, h);
  EXPECT_TRUE(messages.texts.empty());
  // R: varimax(L, normalize = TRUE, eps = 1e-12)$loadings.
  expectmatrixnear(a,
                   matrix({{0.8073232, 0.2796949},
                           {0.7098813, 0.3821892},
                           {0.7548130, 0.1809899},
                           {0.2214086, 0.8446764},
                           {0.3175875, 0.6921981},
                           {0.2701296, 0.7934293}}),
                   1e-5);
  expectmatrixnear(product(loadings(), t), a, 1e-12);
  expectmatrixnear(product(transposed(t), t), identity(2), 1e-12);
  const std::vector<double> communalities = {0.73, 0.65, 0.6025, 0.7625, 0.58, 0.7025};
  for (int i = 1; i <= 6; ++i)
    EXPECT_NEAR(h[i], communalities[i - 1], 1e-12);
}

TEST(varimaxrotate, onefactorisleftalone) {
  TarrayDD a = matrix({{0.5}, {-0.3}, {0.9}}), t;
  TarrayD h;
  varimaxrotate(1, 3, a, t, h);
  expectmatrixnear(a, matrix({{0.5}, {-0.3}, {0.9}}), 1e-15);
  EXPECT_EQ(t[1][1], 1);
  EXPECT_NEAR(h[1], 0.25, 1e-15);
  EXPECT_NEAR(h[2], 0.09, 1e-15);
  EXPECT_NEAR(h[3], 0.81, 1e-15);
}

TEST(varimaxrotate, sweepcapreportsandkeepsrotation) {
  TarrayDD a = loadings(), t;
  TarrayD h;
  lumo::test::messagerecorder messages;
  varimaxrotate(2, 6, a, t, h, 1);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Varimax did not converge");
  // The first sweep's rotation, de-normalised as usual; the second sweep, cut here, would only
  // have found every pair in place.
  EXPECT_NEAR(a[1][1], 0.8073232, 1e-5);
  EXPECT_NEAR(a[1][2], 0.2796949, 1e-5);
  expectmatrixnear(product(loadings(), t), a, 1e-12);
  expectmatrixnear(product(transposed(t), t), identity(2), 1e-12);
  EXPECT_NEAR(h[1], 0.73, 1e-12);
}

TEST(rankdistances, lowertriangleonly) {
  TarrayDD d = matrix({{0, -1, -2, -3}, {3, 0, -4, -5}, {1, 3, 0, -6}, {2, 5, 1, 0}});
  rankdistances(d, 4);
  // R: rank(c(3, 1, 3, 2, 5, 1)).
  expectmatrixnear(d, matrix({{0, -1, -2, -3}, {4.5, 0, -4, -5}, {1.5, 4.5, 0, -6}, {3, 6, 1.5, 0}}), 0);

  double rb = 0, rw = -1;
  anosimranks(d, TarrayI{0, 1, 1, 2, 2}, 4, 2, 4, rb, rw, 21);
  EXPECT_EQ(rw, 3);  // (4.5 + 1.5) / 2
  EXPECT_EQ(rb, 3.75);
  anosimranks(d, TarrayI{0, 1, 2, 3, 4}, 4, 0, 6, rb, rw, 21);
  EXPECT_EQ(rw, 0);
  EXPECT_EQ(rb, 3.5);
}

// On a matrix big enough for the sort to report, three values each tied many times: every pair
// takes the mean rank of its value's run (counted here), step hears the whole work in order, inorder
// is handed each pair once with its rank, ranks ascending, and a step that throws ends the ranking.
TEST(rankdistances, tiesatmeanrankwithprogressandstop) {
  const int n = 400;
  TarrayDD d(n + 1, n + 1, 0.0);
  double count[3] = {0, 0, 0};
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j) {
      d[i][j] = (i * 7 + j * 3) % 3;
      ++count[(i * 7 + j * 3) % 3];
    }
  const TarrayDD original = d;
  std::vector<double> done;
  double total = 0;
  std::vector<std::pair<int, int>> visited;
  std::vector<double> visitedranks;
  rankdistances(
      d, n,
      [&](double k, double t) {
        done.push_back(k);
        total = t;
      },
      [&](std::int32_t i, std::int32_t j, double rank) {
        visited.emplace_back(i, j);
        visitedranks.push_back(rank);
      });
  const double mean[3] = {(1 + count[0]) / 2, count[0] + (1 + count[1]) / 2,
                          count[0] + count[1] + (1 + count[2]) / 2};
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j)
      ASSERT_EQ(d[i][j], mean[static_cast<int>(original[i][j])]) << i << " " << j;
  EXPECT_EQ(d[1][2], 0);  // the upper triangle is left alone
  ASSERT_EQ(visited.size(), static_cast<std::size_t>(n * (n - 1) / 2));
  EXPECT_TRUE(std::is_sorted(visitedranks.begin(), visitedranks.end()));
  for (std::size_t k = 0; k < visited.size(); ++k)
    ASSERT_EQ(visitedranks[k], d[visited[k].first][visited[k].second]) << k;
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(std::adjacent_find(visited.begin(), visited.end()), visited.end());
  EXPECT_TRUE(std::all_of(visited.begin(), visited.end(), [](const auto& p) { return p.second < p.first; }));
  ASSERT_GT(done.size(), 2u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_EQ(done.back(), total);

  TarrayDD e = original;
  int calls = 0;
  EXPECT_THROW(rankdistances(e, n,
                             [&](double, double) {
                               if (++calls == 2) throw std::runtime_error("stop");
                             }),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
}

TEST(convexhull, giftwrapordering) {
  const double m = 2147483647.0;
  const struct {
    std::vector<double> x, y, hx, hy;
  } cases[] = {
      // Collinear (1,0) and (0.5,2) lose to the corners met first; the missing and repeated
      // points are skipped (by hand; the vertex set of R's chull).
      {{0, 2, 2, 0, 1, 1, 3, 0.5, m, 2}, {0, 0, 2, 2, 1, 0, 1, 2, 5, 0}, {0, 2, 3, 2, 0}, {0, 0, 1, 2, 2}},
      // A square and its centre, the lowest first corner not the leftmost.
      {{1, 0, 0.5, 1, 0}, {0, 0, 0.5, 1, 1}, {1, 1, 0, 0}, {0, 1, 1, 0}},
      // A point on the edge from the start comes first in the collection and is a vertex.
      {{0, 1, 2, 1}, {0, 0, 0, 1}, {0, 1, 2, 1}, {0, 0, 0, 1}},
      {{4, m}, {m, 2}, {}, {}},
      {{}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    TarrayD hx, hy;
    convexhull(onebased(c.x), onebased(c.y), hx, hy);
    EXPECT_EQ(hx.length(), std::ptrdiff_t(c.hx.size()) + 1);
    EXPECT_EQ(hy.length(), std::ptrdiff_t(c.hy.size()) + 1);
    EXPECT_EQ(values(hx), c.hx);
    EXPECT_EQ(values(hy), c.hy);
  }
}

// The hull area by the monotone chain, by hand: points on the edges, repeats, missing values, all on
// one line, far from the origin.
TEST(convexhullarea, collinearandrepeated) {
  const double m = 2147483647.0;
  const struct {
    const char* name;
    std::vector<double> x, y;
    double area;
  } cases[] = {
      // The 4 x 3 rectangle with points along every edge, a repeated corner and an inner point.
      {"edges", {0, 1, 2, 4, 4, 4, 2, 0, 0, 0, 2}, {0, 0, 0, 0, 1, 3, 3, 3, 2, 0, 1}, 12},
      // (1, 1) and (2, 2) at one angle from (0, 0): the triangle up to (2, 2).
      {"one angle", {0, 1, 2, 0}, {0, 1, 2, 2}, 2},
      {"missing skipped", {0, 2, m, 2, 0}, {0, 0, 5, 2, 2}, 4},
      {"one line", {0, 1, 2, 3, 1}, {0, 1, 2, 3, 1}, 0},
      {"two places", {1, 1, 5}, {1, 1, 5}, 0},
      // The unit square shifted by 10^6: the shoelace about a vertex keeps the digits.
      {"far", {1e6, 1e6 + 1, 1e6 + 1, 1e6}, {1e6, 1e6, 1e6 + 1, 1e6 + 1}, 1},
      {"empty", {}, {}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convexhullarea(onebased(c.x), onebased(c.y)), c.area) << c.name;
}

TEST(shapirowilk, againstR) {
  // R: shapiro.test. N = 3 has the exact p; 5, 7 and 15 reach the three coefficient and p forms.
  const struct {
    std::vector<double> x;
    double w, pw;
  } cases[] = {
      {{1, 2, 4}, 0.96428571, 0.6368868},
      {{1.5, 2.25, 2.5, 3, 4.75}, 0.92501907, 0.5628204},
      {{1.9, 2.1, 2.8, 3.3, 3.4, 4.4, 5.6}, 0.94013668, 0.6399514},
      {{0.12, 0.35, 0.48, 0.51, 0.77, 0.93, 1.05, 1.44, 1.62, 2.05, 2.31, 2.9, 3.7, 4.4, 6.1},
       0.87737543,
       0.04336217},
  };
  for (const auto& c : cases) {
    const auto N = std::int32_t(c.x.size());
    bool init = false;
    TarrayD a;
    double w = 0, pw = 0;
    shapirowilk(init, onebased(c.x), N, N, N / 2, a, w, pw);
    EXPECT_TRUE(init);
    EXPECT_NEAR(w, c.w, 1e-6) << "N " << N;
    EXPECT_NEAR(pw, c.pw, 1e-6) << "N " << N;
    // The kept coefficients give the same again, and a negative w asks for the p of -w only.
    double w2 = 0, pw2 = 0;
    shapirowilk(init, onebased(c.x), N, N, N / 2, a, w2, pw2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(pw2, pw);
    w2 = -w;
    shapirowilk(init, TarrayD(N + 1), N, N, N / 2, a, w2, pw2);
    EXPECT_NEAR(w2, w, 1e-15);
    EXPECT_NEAR(pw2, pw, 1e-12);
  }
}

TEST(shapirowilk, earlyreturns) {
  const struct {
    std::vector<double> x;
    std::int32_t N1, N2;
  } cases[] = {
      {{3, 3, 3, 3, 3}, 5, 2},  // no range
      {{1, 2}, 2, 1},           // N = 2
      {{1, 2, 4, 8}, 4, 1},     // N2 below N div 2
      {{1, 2, 4, 8}, 3, 2},     // censored with N < 20
  };
  for (const auto& c : cases) {
    bool init = false;
    TarrayD a;
    double w = 0, pw = 0;
    shapirowilk(init, onebased(c.x), std::int32_t(c.x.size()), c.N1, c.N2, a, w, pw);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(pw, 1);
  }
}

TEST(polyvalue, horner) {
  const double c[] = {1, 2, 3};
  EXPECT_EQ(polyvalue(c, 3, 2), 17);
  EXPECT_EQ(polyvalue(c, 1, 2), 1);
}

}  // namespace test_matrixhelpers
