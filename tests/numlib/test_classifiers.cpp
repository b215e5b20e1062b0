#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "linalgtesting.h"
#include "numlib/classifiers.h"
#include "numlib/distancerows.h"
#include "numlib/distances.h"

using namespace lumo;
using lumo::test::matrix;

namespace test_classifiers {

TarrayDD euclidean(const TarrayDD& data) {
  TarrayDD d;
  std::int32_t err = 0;
  euclideandist(data, d, static_cast<std::int32_t>(data.length() - 1),
                static_cast<std::int32_t>(data.width() - 1), err);
  return d;
}

std::vector<std::int32_t> items(const TarrayI& a) { return {a.data() + 1, a.data() + a.length()}; }
std::vector<double> items(const TarrayD& a) { return {a.data() + 1, a.data() + a.length()}; }

const TarrayDD fxb = matrix({{0, 0}, {1, 0}, {0, 2}, {5, 5}, {6, 5}, {5, 7}});

// The expansion as first described: every core point appends its whole neighbourhood, repeats
// and rows already in a cluster included, so the list may grow to m * m entries.
std::int32_t dbscanwithrepeats(const TarrayDD& d, std::int32_t m, double eps, std::int32_t minpts,
                               std::vector<std::int32_t>& labels) {
  labels.assign(static_cast<std::size_t>(m) + 1, 0);
  auto neighbourhood = [&](std::int32_t j) {
    std::vector<std::int32_t> nb;
    for (std::int32_t k = 1; k <= m; ++k)
      if (d[j][k] <= eps) nb.push_back(k);
    return nb;
  };
  std::int32_t c = 0;
  for (std::int32_t j = 1; j <= m; ++j) {
    if (labels[j] != 0) continue;
    std::vector<std::int32_t> list = neighbourhood(j);
    if (static_cast<std::int32_t>(list.size()) < minpts) {
      labels[j] = -1;
      continue;
    }
    labels[j] = ++c;
    for (std::size_t p = 0; p < list.size(); ++p) {
      const std::int32_t q = list[p];
      if (labels[q] == -1) labels[q] = c;
      if (labels[q] != 0) continue;
      labels[q] = c;
      const std::vector<std::int32_t> nq = neighbourhood(q);
      if (static_cast<std::int32_t>(nq.size()) >= minpts) list.insert(list.end(), nq.begin(), nq.end());
    }
  }
  return c;
}

TEST(dbscan, clustersnoiseandborderpoints) {
  const TarrayDD d = euclidean(fxb);
  const TarrayDD line = euclidean(matrix({{0}, {1}, {2}, {3}}));
  struct {
    const char* name;
    const TarrayDD& d;
    std::int32_t m;
    double eps;
    std::int32_t minpts;
    std::int32_t clusters;
    std::vector<std::int32_t> labels;
  } cases[] = {
      // R: dbscan::dbscan(dist(X), 2.1, 3)$cluster and (X, 1.5, 3) (noise 0 there).
      {"two clusters", d, 6, 2.1, 3, 2, {1, 1, 1, 2, 2, 2}},
      {"all noise", d, 6, 1.5, 3, 0, {-1, -1, -1, -1, -1, -1}},
      // The largest distance is sqrt(74) = 8.6023: everything in one cluster.
      {"one cluster", d, 6, 8.61, 3, 1, {1, 1, 1, 1, 1, 1}},
      // Row 1 has only itself and row 2 within 1.5, is noise first, then a border point of the
      // cluster seeded from row 2 (R: dbscan(dist(0:3), 1.5, 3) puts all four in cluster 1).
      {"border point", line, 4, 1.5, 3, 1, {1, 1, 1, 1}},
      // MinPts 4: no row has four rows within 1.5, and row 2 is no longer a core point.
      {"no core", line, 4, 1.5, 4, 0, {-1, -1, -1, -1}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TarrayI labels;
    EXPECT_EQ(dbscan(k.d, k.m, k.eps, k.minpts, labels), k.clusters);
    EXPECT_EQ(items(labels), k.labels);
  }
}

// The list that holds each row once gives the labels of the list that takes in whole
// neighbourhoods, on clouds dense enough for clusters to meet through border points.
TEST(dbscan, sameasthelistwithrepeats) {
  std::mt19937 gen(75);
  std::normal_distribution<double> z;
  for (int trial = 0; trial < 6; ++trial) {
    const std::int32_t m = 120;
    TarrayDD x(m + 1, 3);
    for (std::int32_t i = 1; i <= m; ++i) {
      const double shift = (i % 3) * 2.5;
      x[i][1] = z(gen) + shift;
      x[i][2] = z(gen);
    }
    const TarrayDD d = euclidean(x);
    const double eps = 0.3 + 0.15 * trial;
    for (std::int32_t minpts : {3, 5, 9}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " minpts " << minpts);
      TarrayI labels;
      std::vector<std::int32_t> expected;
      const std::int32_t c = dbscanwithrepeats(d, m, eps, minpts, expected);
      EXPECT_EQ(dbscan(d, m, eps, minpts, labels), c);
      expected.erase(expected.begin());
      EXPECT_EQ(items(labels), expected);
    }
  }
}

TEST(dbscan, kdistances) {
  const TarrayDD d = euclidean(fxb);
  // R: sort(dbscan::kNNdist(X, k = 1)) and k = 2 (the row itself is not counted there).
  EXPECT_EQ(items(kdistances(d, 6, 3)), (std::vector<double>{1, 1, 1, 1, 2, 2}));
  const std::vector<double> second = items(kdistances(d, 6, 4));
  const std::vector<double> r{2, 2, 2.23606797749979, 2.23606797749979, 2.23606797749979, 2.23606797749979};
  for (std::size_t i = 0; i < r.size(); ++i)
    EXPECT_NEAR(second[i], r[i], 1e-14) << i;
  // MinPts = m: the second farthest row, at most r6 to r2 at sqrt(4^2 + 7^2) (by hand).
  EXPECT_NEAR(items(kdistances(d, 6, 6)).back(), std::sqrt(65.0), 1e-14);
  // A row with fewer numbers than picks gets NaN, sorted without disturbing the others' values.
  TarrayDD u(4, 4, 0.0);
  u[1][2] = u[2][1] = 1;
  u[1][3] = u[3][1] = std::nan("");
  u[2][3] = u[3][2] = 2;
  const std::vector<double> k = items(kdistances(u, 3, 4));
  EXPECT_EQ(std::count_if(k.begin(), k.end(), [](double v) { return std::isnan(v); }), 2);
  EXPECT_EQ(std::count(k.begin(), k.end(), 2.0), 1);
}

// Distances computed a row at a time are the matrix routine's to the last bit, missing cells and
// all, and so are the clusters, k-distances and neighbour votes read from them.
TEST(distancerows, asthematrix) {
  std::mt19937 gen(75);
  std::normal_distribution<double> z;
  const std::int32_t m = 60, n = 4;
  TarrayDD x(m + 1, n + 1);
  TarrayI group(m + 1, 0);
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t j = 1; j <= n; ++j)
      x[i][j] = (i % 7 == 0 && j == i % n + 1) ? missingvalue : z(gen);
    group[i] = i % 5 == 0 ? 3 : 1 + i % 2;
  }
  for (const char* label : {"Euclidean", "Manhattan"}) {
    SCOPED_TRACE(label);
    const distanceindex& entry = *std::find_if(distanceindices().begin(), distanceindices().end(),
                                               [&](const distanceindex& e) { return e.label == std::string(label); });
    TarrayDD d;
    std::int32_t err = 0;
    entry.distance(x, d, m, n, err, {});
    ASSERT_EQ(err, 0);
    const std::unique_ptr<Tdistancerows> rows = rowwisedistances(entry, x, m, n, err);
    ASSERT_TRUE(rows);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(rows->count(), m);
    std::vector<double> buffer;
    for (std::int32_t i = 1; i <= m; ++i) {
      const double* r = rows->row(i, buffer);
      for (std::int32_t j = 1; j <= m; ++j)
        ASSERT_EQ(r[j], d[i][j]) << i << ", " << j;
    }
    TarrayI a, b;
    EXPECT_EQ(dbscan(*rows, 1.5, 4, a), dbscan(d, m, 1.5, 4, b));
    EXPECT_EQ(items(a), items(b));
    EXPECT_EQ(items(kdistances(*rows, 4)), items(kdistances(d, m, 4)));
    Tknnclassifier onrows(*rows, group, 2), onmatrix(d, m, group, 2);
    EXPECT_EQ(onrows.leaveoneoutcorrect(3, knnweighting::dudani), onmatrix.leaveoneoutcorrect(3, knnweighting::dudani));
    for (std::int32_t u = 5; u <= m; u += 5)
      EXPECT_EQ(onrows.classify(u, 3, knnweighting::none), onmatrix.classify(u, 3, knnweighting::none));
  }
}

// Where the matrix routine stops on a pair without common known values, the rows are refused;
// indices without a row-by-row form are left to their matrix.
TEST(distancerows, refusals) {
  const double u = missingvalue;
  const TarrayDD disjoint = matrix({{1, 2}, {3, u}, {u, 4}});
  const TarrayDD emptyrow = matrix({{1, 2}, {3, 5}, {u, u}});
  const TarrayDD sharing = matrix({{1, u}, {3, u}, {u, 4}, {2, 2}});
  const distanceindex& euclid = distanceindices()[0];
  ASSERT_EQ(std::string(euclid.label), "Euclidean");
  for (const TarrayDD* x : {&disjoint, &emptyrow}) {
    std::int32_t err = 0;
    EXPECT_FALSE(rowwisedistances(euclid, *x, static_cast<std::int32_t>(x->length() - 1), 2, err));
    EXPECT_EQ(err, 1);
  }
  std::int32_t err = 0;
  // Rows 1 and 3 share no known value.
  EXPECT_FALSE(rowwisedistances(euclid, sharing, 4, 2, err));
  EXPECT_EQ(err, 1);
  err = 0;
  const TarrayDD complete = matrix({{1, u}, {3, 1}, {2, 2}});
  const std::unique_ptr<Tdistancerows> rows = rowwisedistances(euclid, complete, 3, 2, err);
  ASSERT_TRUE(rows);
  std::vector<double> buffer;
  // Row 1 against row 2: one common column, (3 - 1)^2 scaled up to 2 columns.
  EXPECT_DOUBLE_EQ(rows->row(1, buffer)[2], std::sqrt(8.0));
  EXPECT_EQ(err, 0);
  EXPECT_FALSE(rowwisedistances(distanceindices()[1], complete, 3, 2, err));  // Gower
  EXPECT_EQ(err, 0);
}

TEST(knn, weights) {
  const double d[] = {1, 2, 3};
  const double same[] = {2, 2, 2};
  const double zero[] = {0, 4};
  struct {
    const char* name;
    const double* dist;
    std::int32_t k;
    knnweighting w;
    std::vector<double> weights;
  } cases[] = {
      // By hand: (3 - d) / (3 - 1); Gou times (3 + 1) / (3 + d).
      {"Dudani", d, 3, knnweighting::dudani, {1, 0.5, 0}},
      {"Gou", d, 3, knnweighting::gou, {1, 0.4, 0}},
      {"None", d, 3, knnweighting::none, {1, 1, 1}},
      {"Dudani K = 1", d, 1, knnweighting::dudani, {1}},
      {"Gou K = 1", d, 1, knnweighting::gou, {1}},
      {"Dudani equal", same, 3, knnweighting::dudani, {1, 1, 1}},
      {"Gou equal", same, 3, knnweighting::gou, {1, 1, 1}},
      {"Inverse", zero, 2, knnweighting::inverse, {1e6, 1 / (4 + 1e-6)}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<double> w(static_cast<std::size_t>(k.k));
    knnweights(k.dist, k.k, k.w, w.data());
    ASSERT_EQ(w.size(), k.weights.size());
    for (std::size_t i = 0; i < w.size(); ++i)
      EXPECT_DOUBLE_EQ(w[i], k.weights[i]) << i;
  }
}

namespace {

// FX-E: rows 1..3 group 1 ("x"), 4..6 group 2 ("y"), 7..9 unknown.
const TarrayDD fxe = matrix({{1.0, 2.0},
                             {1.2, 2.2},
                             {0.8, 1.9},
                             {3.0, 0.5},
                             {3.2, 0.7},
                             {2.9, 0.4},
                             {1.1, 2.1},
                             {3.1, 0.6},
                             {2.0, 1.2}});
constexpr std::int32_t unknown = 2147483647;
const TarrayI fxegroups{0, 1, 1, 1, 2, 2, 2, unknown, unknown, unknown};

}  // namespace

TEST(knn, classifiesandleavesoneout) {
  const TarrayDD d = euclidean(fxe);
  Tknnclassifier knn(d, 9, fxegroups, 2);
  // R: class::knn(train, test, cl, k = 1) gives x, y, y and knn.cv(train, cl, 1) every row right.
  for (knnweighting w : {knnweighting::none, knnweighting::dudani, knnweighting::gou, knnweighting::inverse}) {
    EXPECT_EQ(knn.classify(7, 1, w), 1);
    EXPECT_EQ(knn.classify(8, 1, w), 2);
    EXPECT_EQ(knn.classify(9, 1, w), 2);
    EXPECT_EQ(knn.leaveoneoutcorrect(1, w), 6);
  }
  // K = 2 with Dudani: the second neighbour has weight 0, so the nearest decides.
  EXPECT_EQ(knn.classify(9, 2, knnweighting::dudani), 2);
  EXPECT_EQ(knn.leaveoneoutcorrect(2, knnweighting::dudani), 6);
  // Unknown rows are never neighbours, and the row itself is not its own.
  EXPECT_EQ(knn.classify(7, 5, knnweighting::none), 1);
  EXPECT_EQ(knn.neighbours().size(), 5u);
  for (std::int32_t t : knn.neighbours())
    EXPECT_LE(t, 6);
}

TEST(knn, ties) {
  // Row 5 is unknown, at distance 1 from rows 1 and 2 (group 1) and 3 and 4 (group 2).
  TarrayDD d(6, 6, 5.0);
  for (std::int32_t i = 1; i <= 5; ++i)
    d[i][i] = 0;
  for (std::int32_t t = 1; t <= 4; ++t)
    d[5][t] = 1;
  {
    const TarrayI groups{0, 1, 1, 2, 2, unknown};
    Tknnclassifier knn(d, 5, groups, 2);
    // Of equal distances the later row is taken first.
    EXPECT_EQ(knn.classify(5, 1, knnweighting::none), 2);
    EXPECT_EQ(knn.neighbours(), std::vector<std::int32_t>{4});
    EXPECT_EQ(knn.classify(5, 3, knnweighting::none), 2);
    EXPECT_EQ(knn.neighbours(), (std::vector<std::int32_t>{4, 3, 2}));
    // Equal totals go to the lower group number.
    EXPECT_EQ(knn.classify(5, 4, knnweighting::none), 1);
    EXPECT_EQ(knn.classify(5, 4, knnweighting::dudani), 1);
  }
  {
    // The groups numbered the other way round: the lower number is still the one chosen.
    const TarrayI groups{0, 2, 2, 1, 1, unknown};
    Tknnclassifier knn(d, 5, groups, 2);
    EXPECT_EQ(knn.classify(5, 4, knnweighting::none), 1);
    EXPECT_EQ(knn.classify(5, 1, knnweighting::none), 1);
  }
  {
    // NaN distances are never taken; with no neighbour left there is no decision.
    TarrayDD n(3, 3, std::nan(""));
    const TarrayI groups{0, 1, unknown};
    Tknnclassifier knn(n, 2, groups, 1);
    EXPECT_EQ(knn.classify(2, 1, knnweighting::none), 0);
    EXPECT_TRUE(knn.neighbours().empty());
  }
}

namespace {

// The leave-one-out decision with every group's statistics summed again from the other rows.
std::int32_t leaveoneoutbyrecomputing(const TarrayDD& x, std::int32_t m, std::int32_t n, const TarrayI& group,
                                      std::int32_t G) {
  std::int32_t correct = 0;
  for (std::int32_t t = 1; t <= m; ++t) {
    if (group[t] < 1 || group[t] > G) continue;
    TarrayI reduced = group;
    reduced[t] = unknown;
    Tnaivebayes fit(x, m, n, reduced, G);
    // The priors over m - 1: every group's prior scaled alike, so the decision is that of m.
    if (fit.classify(x[t]) == group[t]) ++correct;
  }
  return correct;
}

}  // namespace

TEST(naivebayes, classifiesandleavesoneout) {
  Tnaivebayes nb(fxe, 9, 2, fxegroups, 2);
  // R: e1071::naiveBayes(train, cl) predicts x, y, x; leaving each row out, every one right.
  EXPECT_EQ(nb.classify(fxe[7]), 1);
  EXPECT_EQ(nb.classify(fxe[8]), 2);
  EXPECT_EQ(nb.classify(fxe[9]), 1);
  EXPECT_EQ(nb.leaveoneoutcorrect(), 6);
  // By hand: group x of a is 1.0, 1.2, 0.8: mean 1, variance 0.04 with divisor 2.
  EXPECT_DOUBLE_EQ(nb.mean[1][1], 1.0);
  EXPECT_NEAR(nb.variance[1][1], 0.04, 1e-15);
  EXPECT_EQ(nb.rows[1], 3);
}

TEST(naivebayes, missingcellsleftout) {
  TarrayDD x = matrix({{1.0, 2.0},
                       {1.2, 2.2},
                       {0.8, 1.9},
                       {3.0, 0.5},
                       {3.2, 2147483647.0},
                       {2.9, 0.4},
                       {1.1, 2.1},
                       {3.1, 0.6},
                       {2.0, 1.2},
                       {2.6, 2147483647.0}});
  const TarrayI groups{0, 1, 1, 1, 2, 2, 2, unknown, unknown, unknown, unknown};
  Tnaivebayes nb(x, 10, 2, groups, 2);
  EXPECT_EQ(nb.known[2][2], 2);
  EXPECT_DOUBLE_EQ(nb.mean[2][2], 0.45);
  EXPECT_EQ(nb.known[2][1], 3);
  // R: naiveBayes with the cell NA (skipped there too) predicts x, y, x, y.
  EXPECT_EQ(nb.classify(x[7]), 1);
  EXPECT_EQ(nb.classify(x[8]), 2);
  EXPECT_EQ(nb.classify(x[9]), 1);
  EXPECT_EQ(nb.classify(x[10]), 2);
  // Leaving out row 4 or 6 leaves group y one known b: its score is undefined and the row goes
  // to x. Row 5, without b, is scored on a alone.
  EXPECT_EQ(nb.leaveoneoutcorrect(), 4);
  EXPECT_EQ(leaveoneoutbyrecomputing(x, 10, 2, groups, 2), 4);
}

TEST(naivebayes, undefinedscores) {
  // Group 2 has a single row (variance 0/0); group 3 is constant in column 1.
  const TarrayDD x = matrix({{1, 1}, {2, 3}, {1.5, 2}, {10, 10}, {0.1, 5}, {0.1, 6}, {0.1, 7}, {0.1, 5}});
  const TarrayI groups{0, 1, 1, 1, 2, 3, 3, 3, unknown};
  Tnaivebayes nb(x, 8, 2, groups, 3);
  EXPECT_TRUE(std::isnan(nb.variance[2][1]));
  EXPECT_EQ(nb.variance[3][1], 0.0);
  // The row lies on group 3's values and on group 2's only row, yet neither can be chosen.
  EXPECT_EQ(nb.classify(x[8]), 1);
  const double onlytwo[] = {0, 10, 10};
  EXPECT_EQ(nb.classify(onlytwo), 1);
  // With group 1 undefined as well, no group is chosen.
  const TarrayI two{0, 1, 2, unknown, unknown, 3, 3, 3, unknown};
  EXPECT_EQ(Tnaivebayes(x, 8, 2, two, 3).classify(x[8]), 0);
}

TEST(naivebayes, manycolumnsdonotunderflow) {
  // FX-E with a and b repeated 200 times, and a row (2.2, 1.0) repeated alike.
  const std::int32_t n = 400;
  TarrayDD x(8, n + 1);
  const double row7[] = {2.2, 1.0};
  for (std::int32_t j = 1; j <= n; ++j) {
    for (std::int32_t i = 1; i <= 6; ++i)
      x[i][j] = fxe[i][(j - 1) % 2 + 1];
    x[7][j] = row7[(j - 1) % 2];
  }
  const TarrayI groups{0, 1, 1, 1, 2, 2, 2, unknown};
  // R: e1071::naiveBayes gives y; the product of 400 densities is 0 for both groups.
  EXPECT_EQ(Tnaivebayes(x, 7, n, groups, 2).classify(x[7]), 2);
  EXPECT_EQ(Tnaivebayes(x, 7, 2, groups, 2).classify(x[7]), 2);
}

// The down-dated statistics of the left-out row's group decide as statistics summed again, also
// with missing cells, columns constant within a group and groups of two rows.
TEST(naivebayes, leaveoneoutasrecomputed) {
  std::mt19937 gen(7501);
  std::normal_distribution<double> z;
  std::uniform_int_distribution<int> pick(0, 9);
  for (int trial = 0; trial < 8; ++trial) {
    const std::int32_t m = 60, n = 4, G = 3;
    TarrayDD x(m + 1, n + 1);
    TarrayI groups(m + 1);
    for (std::int32_t i = 1; i <= m; ++i) {
      groups[i] = i <= 2 ? 3 : 1 + i % 2;  // group 3 has two rows
      for (std::int32_t j = 1; j <= n; ++j)
        x[i][j] = pick(gen) == 0 ? 2147483647.0 : z(gen) * 0.8 + groups[i] * 0.7 * j;
      x[i][4] = groups[i] == 2 ? 0.3 : x[i][4];  // constant in group 2
    }
    x[5][4] = 2147483647.0;
    if (trial % 2) x[7][4] = 4.0;  // group 2 constant but for one row
    const std::int32_t correct = Tnaivebayes(x, m, n, groups, G).leaveoneoutcorrect();
    EXPECT_EQ(correct, leaveoneoutbyrecomputing(x, m, n, groups, G)) << trial;
    EXPECT_GT(correct, 0);
  }
}

}  // namespace test_classifiers
