// The searches through the k-d tree of rows against reading every distance: DBSCAN, the
// k-distances and the k-nearest-neighbour rule give the same labels, values and neighbours on tables
// with duplicate rows, equal distances, rows exactly at eps, clustered and uniform patterns, and row
// counts on both sides of the size from which the tree is used and past several blocks of the passes
// that run on all cores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "numlib/classifiers.h"
#include "numlib/distancerows.h"
#include "numlib/distances.h"
#include "numlib/rowtree.h"

using namespace lumo;

namespace test_rowtree {

using i32 = std::int32_t;

// The same distances without the points: every search reads each row of distances.
class Treadall : public Tdistancerows {
public:
  explicit Treadall(const Tdistancerows& d) : d_(d) {}
  i32 count() const override { return d_.count(); }
  const double* row(i32 i, std::vector<double>& buffer) const override { return d_.row(i, buffer); }

private:
  const Tdistancerows& d_;
};

enum class pattern { uniform, clustered, grid, tenths };

// n rows of m columns: uniform on [0, 10); five tight clusters; small whole numbers (many duplicate
// rows and equal distances); multiples of 0.1, whose distances round differently by the order of
// their terms.
TarrayDD table(pattern p, i32 n, i32 m, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> normal(0, 0.3);
  TarrayDD x(n + 1, m + 1);
  std::vector<std::vector<double>> centres(5, std::vector<double>(static_cast<std::size_t>(m) + 1));
  for (auto& c : centres)
    for (double& v : c)
      v = 10 * unit(gen);
  for (i32 i = 1; i <= n; ++i) {
    const auto& c = centres[gen() % 5];
    for (i32 k = 1; k <= m; ++k) {
      switch (p) {
      case pattern::uniform:
        x[i][k] = 10 * unit(gen);
        break;
      case pattern::clustered:
        x[i][k] = c[static_cast<std::size_t>(k)] + normal(gen);
        break;
      case pattern::grid:
        x[i][k] = static_cast<double>(gen() % 4);
        break;
      case pattern::tenths:
        x[i][k] = static_cast<double>(gen() % 30) * 0.1;
        break;
      }
    }
  }
  return x;
}

struct Tcase {
  pattern p;
  i32 n, m;
};

std::string name(const Tcase& c) {
  static const char* const names[] = {"uniform", "clustered", "grid", "tenths"};
  return std::string(names[static_cast<int>(c.p)]) + " " + std::to_string(c.n) + " x " + std::to_string(c.m);
}

const std::vector<Tcase> cases = {
    {pattern::uniform, 40, 2},    {pattern::uniform, rowtreefrom - 1, 3}, {pattern::uniform, rowtreefrom, 3},
    {pattern::uniform, 700, 2},   {pattern::uniform, 500, 9},            {pattern::clustered, 600, 2},
    {pattern::clustered, 400, 5}, {pattern::grid, 300, 1},               {pattern::grid, 500, 2},
    {pattern::grid, 400, 3},      {pattern::tenths, 500, 2},             {pattern::tenths, 300, 4},
    // Past several blocks of the passes that search on all cores.
    {pattern::clustered, 2100, 2},
};

std::unique_ptr<Tdistancerows> euclideanrows(const TarrayDD& x, i32 n, i32 m) {
  i32 err = 0;
  auto rows = rowwisedistances(distanceindices()[0], x, n, m, err);
  EXPECT_EQ(err, 0);
  return rows;
}

// Radii that put rows exactly at eps: distances that occur between rows, and one just below one.
std::vector<double> radii(const Tdistancerows& d) {
  std::vector<double> buffer;
  const double* r1 = d.row(1, buffer);
  std::vector<double> eps{r1[2], r1[d.count()], std::nextafter(r1[3], 0.0)};
  const double* r5 = d.row(5, buffer);
  eps.push_back(r5[7]);
  eps.push_back(r5[d.count() - 1] * 0.5);
  return eps;
}

TEST(Rowtree, EuclideanRowsOfCompleteSmallValuesAreThePoints) {
  TarrayDD x = table(pattern::uniform, 10, 3, 1);
  const TarrayDD* points = nullptr;
  i32 columns = 0;
  EXPECT_TRUE(euclideanrows(x, 10, 3)->points(points, columns));
  EXPECT_EQ(points, &x);
  EXPECT_EQ(columns, 3);
  // A missing value, a value whose square could overflow, and Manhattan keep to every distance.
  TarrayDD gap = x, huge = x;
  gap[4][2] = 2147483647.0;
  huge[7][1] = 1e160;
  EXPECT_FALSE(euclideanrows(gap, 10, 3)->points(points, columns));
  EXPECT_FALSE(euclideanrows(huge, 10, 3)->points(points, columns));
  i32 err = 0;
  bool manhattan = false;
  for (const distanceindex& e : distanceindices())
    if (std::string(e.label) == "Manhattan") manhattan = rowwisedistances(e, x, 10, 3, err)->points(points, columns);
  EXPECT_FALSE(manhattan);
}

TEST(Rowtree, DbscanAndKdistancesAsReadingEveryDistance) {
  unsigned seed = 11;
  for (const Tcase& c : cases) {
    SCOPED_TRACE(name(c));
    const TarrayDD x = table(c.p, c.n, c.m, seed++);
    const auto indexed = euclideanrows(x, c.n, c.m);
    const Treadall general(*indexed);
    for (double eps : radii(general))
      for (i32 minpts : {1, 3, 6}) {
        SCOPED_TRACE("eps " + std::to_string(eps) + " minpts " + std::to_string(minpts));
        TarrayI a, b;
        EXPECT_EQ(dbscan(*indexed, eps, minpts, a), dbscan(general, eps, minpts, b));
        EXPECT_EQ(std::vector<i32>(a.data(), a.data() + a.length()),
                  std::vector<i32>(b.data(), b.data() + b.length()));
      }
    EXPECT_EQ(largestdistance(*indexed), largestdistance(general));
    for (i32 minpts : {1, 2, 5, 17, c.n + 3}) {
      SCOPED_TRACE("minpts " + std::to_string(minpts));
      const TarrayD a = kdistances(*indexed, minpts), b = kdistances(general, minpts);
      for (i32 i = 1; i <= c.n; ++i)
        ASSERT_EQ(a[i], b[i]) << "row " << i;
    }
  }
}

TEST(Rowtree, NearestNeighboursAsReadingEveryDistance) {
  unsigned seed = 101;
  for (const Tcase& c : cases) {
    SCOPED_TRACE(name(c));
    const TarrayDD x = table(c.p, c.n, c.m, seed++);
    // Three groups and every fifth row of unknown group, which is classified but never a neighbour.
    TarrayI group(c.n + 1);
    for (i32 i = 1; i <= c.n; ++i)
      group[i] = i % 5 == 0 ? 0 : (i * 7) % 3 + 1;
    const auto indexed = euclideanrows(x, c.n, c.m);
    const Treadall general(*indexed);
    Tknnclassifier a(*indexed, group, 3), b(general, group, 3);
    for (i32 k : {1, 4, 9})
      for (knnweighting w : {knnweighting::none, knnweighting::dudani, knnweighting::gou, knnweighting::inverse}) {
        SCOPED_TRACE("k " + std::to_string(k) + " weighting " + std::to_string(static_cast<int>(w)));
        for (i32 u = 1; u <= c.n; ++u) {
          ASSERT_EQ(a.classify(u, k, w), b.classify(u, k, w)) << "row " << u;
          ASSERT_EQ(a.neighbours(), b.neighbours()) << "row " << u;
        }
        EXPECT_EQ(a.leaveoneoutcorrect(k, w), b.leaveoneoutcorrect(k, w));
      }
  }
}

// The largest distance of rows that are all one point, and of one row apart from them.
TEST(Rowtree, LargestDistanceOfOnePoint) {
  TarrayDD x(101, 3);
  for (i32 i = 1; i <= 100; ++i) {
    x[i][1] = 0.25;
    x[i][2] = -3;
  }
  EXPECT_EQ(largestdistance(*euclideanrows(x, 100, 2)), 0);
  x[37][2] = 1;  // 4 away from the rest
  EXPECT_EQ(largestdistance(*euclideanrows(x, 100, 2)), 4);
}

// The tree's own searches against a count by hand on a line of duplicate points: rows 1..80 at
// (i - 1) mod 8, so each value is held by ten rows.
TEST(Rowtree, SearchesOnDuplicatesByHand) {
  const i32 n = 80;
  TarrayDD x(n + 1, 2);
  std::vector<i32> rows;
  for (i32 i = 1; i <= n; ++i) {
    x[i][1] = (i - 1) % 8;
    rows.push_back(i);
  }
  Trowtree tree(x, 1, rows);
  std::vector<i32> within;
  const double q[2] = {0, 3};
  tree.within(q, 1, within);  // the values 2, 3 and 4: rows 3, 4, 5 mod 8
  ASSERT_EQ(within.size(), 30u);
  for (std::size_t p = 0; p < within.size(); ++p)
    EXPECT_EQ(within[p], static_cast<i32>(8 * (p / 3) + 3 + p % 3));
  std::vector<std::pair<double, i32>> nearest;
  tree.nearest(q, 76, 12, 2147483647.0, nearest);
  // The ten rows at value 3 from the last, row 76 itself left out, then the two latest at 1 away.
  const std::vector<i32> expected{68, 60, 52, 44, 36, 28, 20, 12, 4, 77, 75};
  ASSERT_EQ(nearest.size(), 12u);
  for (std::size_t p = 0; p < expected.size(); ++p)
    EXPECT_EQ(nearest[p].second, expected[p]) << p;
  EXPECT_EQ(nearest[11].second, 69);
  EXPECT_EQ(nearest[0].first, 0);
  EXPECT_EQ(nearest[11].first, 1);
  // No row within a limit below every distance but the zeros.
  tree.nearest(q, 0, 50, 0.5, nearest);
  EXPECT_EQ(nearest.size(), 10u);
}

}  // namespace test_rowtree
