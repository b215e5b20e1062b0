#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "numlib/pointtree.h"

using namespace lumo;

namespace test_pointtree {

struct pattern {
  const char* what;
  TarrayD x, y;
};

// The search the tree replaces: every other point in turn, a strictly nearer one taking over.
Tpointtree::Tnearest everypair(const TarrayD& x, const TarrayD& y, int i, double limit, double px,
                               double py) {
  Tpointtree::Tnearest best{0, limit};
  for (int j = 1; j < x.length(); ++j) {
    if (j == i) continue;
    const double d = pointdistance(x[i], y[i], x[j], y[j], px, py);
    if (d < best.distance) best = {j, d};
  }
  return best;
}

std::vector<pattern> patterns() {
  std::vector<pattern> v;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0, 10);
  {
    pattern p{"uniform", TarrayD(501), TarrayD(501)};
    for (int i = 1; i <= 500; ++i) {
      p.x[i] = u(gen);
      p.y[i] = u(gen);
    }
    v.push_back(std::move(p));
  }
  {
    // Every point has four neighbours at the same distance, and the points are numbered out of order.
    pattern p{"lattice", TarrayD(401), TarrayD(401)};
    for (int i = 1; i <= 400; ++i) {
      const int k = (i * 173) % 400;
      p.x[i] = k % 20;
      p.y[i] = k / 20;
    }
    v.push_back(std::move(p));
  }
  {
    // Clusters of coincident points: the first twin by number is the neighbour.
    pattern p{"twins", TarrayD(301), TarrayD(301)};
    for (int i = 1; i <= 300; ++i) {
      p.x[i] = (i * 37) % 10;
      p.y[i] = (i * 11) % 3;
    }
    v.push_back(std::move(p));
  }
  return v;
}

// The tree finds what the loop over all pairs finds, index and distance, in the plane and on a torus.
TEST(pointtree, nearestisthatofeverypair) {
  for (const pattern& p : patterns()) {
    const Tpointtree tree(p.x, p.y);
    const auto [xlo, xhi] = std::minmax_element(p.x.begin() + 1, p.x.end());
    const auto [ylo, yhi] = std::minmax_element(p.y.begin() + 1, p.y.end());
    const double w = *xhi - *xlo, h = *yhi - *ylo;
    for (const auto& [px, py] :
         {std::pair{0.0, 0.0}, std::pair{w + 0.5, h + 0.5}, std::pair{w + 3, h + 0.1}}) {
      for (int i = 1; i < p.x.length(); ++i) {
        const auto want = everypair(p.x, p.y, i, 1e10, px, py);
        const auto got = tree.nearest(i, 1e10, px, py);
        ASSERT_EQ(got.index, want.index) << p.what << " point " << i << " periods " << px << ", " << py;
        ASSERT_EQ(got.distance, want.distance) << p.what << " point " << i;
      }
    }
  }
}

TEST(pointtree, torusandlimits) {
  // On a torus of period 10 the points at 0.5 and 9.5 are 1 apart; in the plane 3 is nearer to 0.5.
  const TarrayD x{0, 0.5, 3, 9.5}, y{0, 0, 0, 0};
  const Tpointtree tree(x, y);
  EXPECT_EQ(tree.nearest(1, 1e10).index, 2);
  EXPECT_EQ(tree.nearest(1, 1e10, 10, 0).index, 3);
  EXPECT_DOUBLE_EQ(tree.nearest(1, 1e10, 10, 0).distance, 1);
  // Nothing nearer than the limit: no neighbour, the limit as distance.
  const auto none = tree.nearest(1, 2.5);
  EXPECT_EQ(none.index, 0);
  EXPECT_EQ(none.distance, 2.5);
  EXPECT_EQ(tree.nearest(1, 2.5 + 1e-15).index, 2);
}

// Points strictly nearer than r, in ascending number: those of the loop over all pairs.
TEST(pointtree, withinisthatofeverypair) {
  for (const pattern& p : patterns()) {
    const Tpointtree tree(p.x, p.y);
    std::vector<std::int32_t> got;
    for (const double r : {0.0, 1.0, 1.5, 3.0}) {
      for (int i = 1; i < p.x.length(); i += 7) {
        std::vector<std::int32_t> want;
        for (int j = 1; j < p.x.length(); ++j)
          if (j != i && pointdistance(p.x[i], p.y[i], p.x[j], p.y[j]) < r) want.push_back(j);
        tree.within(i, r, got);
        ASSERT_EQ(got, want) << p.what << " point " << i << " radius " << r;
      }
    }
  }
  // A neighbour at exactly the radius is outside.
  const TarrayD x{0, 0, 1, 0}, y{0, 0, 0, 2};
  std::vector<std::int32_t> got;
  Tpointtree(x, y).within(1, 1, got);
  EXPECT_TRUE(got.empty());
}

}  // namespace test_pointtree
