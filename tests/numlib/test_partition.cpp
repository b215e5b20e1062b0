#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "linalgtesting.h"
#include "numlib/distances.h"
#include "numlib/partition.h"
#include "numlib/randomgenerators.h"

using namespace lumo;
using lumo::test::matrix;

namespace test_partition {

// The data as the k-means routines read them, [variable][row].
TarrayDD transposed(const TarrayDD& a) {
  TarrayDD t(a.width(), a.length());
  for (std::ptrdiff_t i = 1; i < a.length(); ++i)
    for (std::ptrdiff_t j = 1; j < a.width(); ++j)
      t[j][i] = a[i][j];
  return t;
}

TarrayDD euclidean(const TarrayDD& data) {
  TarrayDD d;
  std::int32_t err = 0;
  euclideandist(data, d, static_cast<std::int32_t>(data.length() - 1),
                static_cast<std::int32_t>(data.width() - 1), err);
  EXPECT_EQ(err, 0);
  return d;
}

TarrayI ints(const std::vector<int>& v) {
  TarrayI a(static_cast<std::ptrdiff_t>(v.size()) + 1, 0);
  for (std::size_t i = 0; i < v.size(); ++i)
    a[static_cast<std::ptrdiff_t>(i) + 1] = v[i];
  return a;
}

std::vector<int> elements(const TarrayI& a) { return {a.begin() + 1, a.end()}; }

const TarrayDD fxb = matrix({{0, 0}, {1, 0}, {0, 2}, {5, 5}, {6, 5}, {5, 7}});

// R: set.seed(1); Y <- round(matrix(rnorm(60), 30, 2), 2)
const TarrayDD fx30 =
    matrix({{-0.63, 1.36}, {0.18, -0.1},  {-0.84, 0.39},  {1.6, -0.05},   {0.33, -1.38}, {-0.82, -0.41},
            {0.49, -0.39}, {0.74, -0.06}, {0.58, 1.1},    {-0.31, 0.76},  {1.51, -0.16}, {0.39, -0.25},
            {-0.62, 0.7},  {-2.21, 0.56}, {1.12, -0.69},  {-0.04, -0.71}, {-0.02, 0.36}, {0.94, 0.77},
            {0.82, -0.11}, {0.59, 0.88},  {0.92, 0.4},    {0.78, -0.61},  {0.07, 0.34},  {-1.99, -1.13},
            {0.62, 1.43},  {-0.06, 1.98}, {-0.16, -0.37}, {-1.47, -1.04}, {-0.48, 0.57}, {0.42, -0.14}});

// Two partitions are the same up to the numbering of their clusters.
bool samepartition(const std::vector<int>& a, const std::vector<int>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a.size(); ++j)
      if ((a[i] == a[j]) != (b[i] == b[j])) return false;
  return true;
}

TEST(partition, kmeansfromgivencentres) {
  // R: kmeans(Y, Y[c(3, 17, 25), ], algorithm = "Lloyd", iter.max = 1000): $cluster, $tot.withinss,
  // $totss.
  const TarrayDD xx = transposed(fx30);
  TarrayDD z(3, 4);
  const int start[] = {3, 17, 25};
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 2; ++k)
      z[k][j] = fx30[start[j - 1]][k];
  TarrayI c;
  kmeanspasses(xx, 3, z, c);
  EXPECT_EQ(elements(c), (std::vector<int>{3, 2, 1, 2, 2, 1, 2, 2, 3, 3, 2, 2, 3, 1, 2,
                                           2, 3, 3, 2, 3, 2, 2, 3, 1, 3, 3, 2, 1, 3, 2}));
  EXPECT_NEAR(withinss(xx, c, z), 15.5125672727, 1e-9);
  EXPECT_NEAR(totalss(xx), 43.0890833333, 1e-9);
}

TEST(partition, kmeanstiesandemptiedclusters) {
  {
    // 2 is as near to 1 as to 3 and goes to the first centre; the next centres are 1 and 4.
    const TarrayDD xx = transposed(matrix({{0}, {2}, {4}}));
    TarrayDD z = matrix({{1, 3}});
    TarrayI c;
    EXPECT_EQ(kmeanspasses(xx, 2, z, c), 2);
    EXPECT_EQ(elements(c), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(z[1][1], 1);
    EXPECT_EQ(z[1][2], 4);
    EXPECT_EQ(withinss(xx, c, z), 2);
  }
  {
    // The centre at 20 wins no row: its cluster stays empty with an undefined centre.
    const TarrayDD xx = transposed(matrix({{0}, {1}, {10}, {11}}));
    TarrayDD z = matrix({{0.5, 20, 10.5}});
    TarrayI c;
    kmeanspasses(xx, 3, z, c);
    EXPECT_EQ(elements(c), (std::vector<int>{1, 1, 3, 3}));
    EXPECT_TRUE(std::isnan(z[1][2]));
    EXPECT_EQ(withinss(xx, c, z), 1);
  }
  {
    // One cluster: one pass, every row in it, the within sum the total.
    const TarrayDD xx = transposed(fxb);
    TarrayDD z = matrix({{5}, {7}});
    TarrayI c;
    EXPECT_EQ(kmeanspasses(xx, 1, z, c), 1);
    EXPECT_EQ(elements(c), std::vector<int>(6, 1));
    EXPECT_DOUBLE_EQ(withinss(xx, c, z), totalss(xx));
    EXPECT_NEAR(totalss(xx), 81.666667, 1e-6);  // R: kmeans(X, 1)$totss
  }
}

TEST(partition, kmeanscentresskipzerosandrepeats) {
  // Seed 1 and one integer dropped: the second generator then gives the rows 6, 2, 2, 5, 2, 1, 4, 3 ...
  // (s := 134775813 s + 1 mod 2^32, row 1 + floor(6 s / 2^32)). A repeated row and the row of zeros,
  // at distance 0 from a centre or a column still 0, are drawn again.
  const TarrayDD xx = transposed(fxb);
  const struct {
    int nc;
    std::vector<int> rows;
  } cases[] = {{2, {6, 2}}, {3, {6, 2, 5}}, {5, {6, 2, 5, 3, 4}}, {1, {6}}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.nc);
    secondrandomseed(1);
    secondrandomint(1000);
    TarrayDD z;
    TarrayI rows;
    kmeanscentres(xx, t.nc, z, &rows);
    EXPECT_EQ(elements(rows), t.rows);
    for (int j = 1; j <= t.nc; ++j)
      for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(z[k][j], fxb[t.rows[static_cast<std::size_t>(j) - 1]][k]);
  }
  {
    // One cluster takes the first draw, even the row of zeros.
    const TarrayDD zeros = transposed(matrix({{0, 0}, {0, 0}}));
    TarrayDD z;
    TarrayI rows;
    kmeanscentres(zeros, 1, z, &rows);
    EXPECT_TRUE(rows[1] == 1 || rows[1] == 2);
    EXPECT_EQ(z[1][1], 0);
  }
}

TEST(partition, pam) {
  {
    // R: cluster::pam(dist(X), 2): medoids rows 1 and 4, objective 1 (build and swap) x 6 rows.
    const TarrayDD d = euclidean(fxb);
    TarrayI mm, clustering;
    pambuild(d, 6, 2, mm);
    EXPECT_EQ(elements(mm), (std::vector<int>{4, 2}));
    EXPECT_EQ(pamswap(d, 6, 2, mm, 99), 1);
    EXPECT_EQ(elements(mm), (std::vector<int>{4, 1}));
    EXPECT_DOUBLE_EQ(pamassign(d, 6, 2, mm, clustering), 6);
    EXPECT_EQ(elements(clustering), (std::vector<int>{2, 2, 2, 1, 1, 1}));
    // k = 1: R's medoid row 4, objective 22.30514 / 6; k = 6: every row its own medoid.
    pambuild(d, 6, 1, mm);
    EXPECT_EQ(pamswap(d, 6, 1, mm, 99), 0);
    EXPECT_EQ(elements(mm), std::vector<int>{4});
    EXPECT_NEAR(pamassign(d, 6, 1, mm, clustering), 22.30514, 5e-6);
    pambuild(d, 6, 6, mm);
    EXPECT_EQ(pamswap(d, 6, 6, mm, 99), 0);
    EXPECT_EQ(pamassign(d, 6, 6, mm, clustering), 0);
    EXPECT_EQ(std::set<int>(mm.begin() + 1, mm.end()).size(), 6u);
  }
  {
    // The build leaves out the candidate's own distance, unlike R's BUILD (10, 2, 28): a short
    // Python script of the build rule gives rows 2, 10, 19 and a deviation of 21.7835686908. The
    // swaps reach R's cluster::pam(dist(Y), 3, pamonce = 0): medoids 10, 7, 28, objective x 30
    // 19.7927593606.
    const TarrayDD d = euclidean(fx30);
    TarrayI mm, clustering;
    pambuild(d, 30, 3, mm);
    EXPECT_EQ(elements(mm), (std::vector<int>{2, 10, 19}));
    EXPECT_NEAR(pamassign(d, 30, 3, mm, clustering), 21.7835686908, 1e-9);
    pamswap(d, 30, 3, mm, 99);
    EXPECT_EQ(std::set<int>(mm.begin() + 1, mm.end()), (std::set<int>{7, 10, 28}));
    EXPECT_NEAR(pamassign(d, 30, 3, mm, clustering), 19.7927593606, 1e-9);
    EXPECT_TRUE(samepartition(elements(clustering), {1, 2, 1, 2, 2, 3, 2, 2, 1, 1, 2, 2, 1, 3, 2,
                                                     2, 1, 2, 2, 1, 2, 2, 1, 3, 1, 1, 2, 3, 1, 2}));
    // The swap bound stops the improvement after one swap.
    pambuild(d, 30, 3, mm);
    EXPECT_EQ(pamswap(d, 30, 3, mm, 1), 1);
  }
  {
    // A matrix read by column: dist(j, x) is row j, column x. Column sums 8, 4, 6 make row 2 the
    // medoid (the row sums would make it row 1); the deviation is 1 + 0 + 3.
    const TarrayDD d = matrix({{0, 1, 1}, {5, 0, 5}, {3, 3, 0}});
    TarrayI mm, clustering;
    pambuild(d, 3, 1, mm);
    EXPECT_EQ(mm[1], 2);
    EXPECT_EQ(pamassign(d, 3, 1, mm, clustering), 4);
  }
  {
    // Nothing below the starting value: every slot still gets a row and every row a slot.
    const double nan = std::nan("");
    const TarrayDD d = matrix({{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}});
    TarrayI mm, clustering;
    pambuild(d, 3, 2, mm);
    EXPECT_EQ(elements(mm), (std::vector<int>{1, 2}));
    pamswap(d, 3, 2, mm, 99);
    pamassign(d, 3, 2, mm, clustering);
    EXPECT_EQ(elements(clustering), (std::vector<int>{1, 1, 1}));
  }
}

TEST(partition, silhouettewidths) {
  const TarrayDD d = euclidean(fx30);
  auto dist = [&d](int i, int j) { return d[i][j]; };
  {
    // R: cluster::silhouette(pam(dist(Y), 3)$clustering, dist(Y))[, 3]
    const TarrayI c =
        ints({1, 2, 1, 2, 2, 3, 2, 2, 1, 1, 2, 2, 1, 3, 2, 2, 1, 2, 2, 1, 2, 2, 1, 3, 1, 1, 2, 3, 1, 2});
    const double want[] = {0.5261764042, 0.3143733578, 0.2341715576,  0.4412382181, 0.3914046923,
                           0.1484150284, 0.5587231088, 0.5174739436,  0.3296893881, 0.5264554027,
                           0.4784795112, 0.5047338379, 0.5096862248,  0.2138105296, 0.5585503880,
                           0.3879554581, 0.2278217069, -0.0507223868, 0.5416304715, 0.2285840535,
                           0.2567324215, 0.5858717882, 0.1480798136,  0.5710431672, 0.3606365388,
                           0.4517711418, 0.2469690715, 0.5405665204,  0.4798483113, 0.4728392697};
    TarrayD sil;
    silhouettewidths(30, 3, c, dist, sil);
    for (int i = 1; i <= 30; ++i)
      EXPECT_NEAR(sil[i], want[i - 1], 1e-9) << i;
  }
  {
    // One cluster: b stays 2147483647, so s = 1 - a / 2147483647. A singleton has 0, and an empty
    // cluster (2) is no neighbour: row 1's b is its mean distance to cluster 3.
    const TarrayDD small = euclidean(matrix({{0}, {1}, {3}, {10}}));
    auto sd = [&small](int i, int j) { return small[i][j]; };
    TarrayD sil;
    silhouettewidths(4, 1, ints({1, 1, 1, 1}), sd, sil);
    EXPECT_DOUBLE_EQ(sil[1], 1 - (14.0 / 3) / 2147483647.0);
    silhouettewidths(4, 3, ints({1, 1, 3, 3}), sd, sil);
    EXPECT_DOUBLE_EQ(sil[1], 1 - 1 / 6.5);  // a = 1, b = (3 + 10) / 2
    EXPECT_DOUBLE_EQ(sil[3], 2.5 / 7 - 1);  // a = 7 > b = (3 + 2) / 2
    silhouettewidths(4, 2, ints({1, 1, 1, 2}), sd, sil);
    EXPECT_EQ(sil[4], 0);
  }
}

}  // namespace test_partition
