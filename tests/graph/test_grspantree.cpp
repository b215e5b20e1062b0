#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graph/grspantree.h"

using namespace lumo;

namespace test_grspantree {

struct edge {
  double a, b, d;
  bool operator==(const edge&) const = default;
};

std::ostream& operator<<(std::ostream& os, const edge& e) {
  return os << "[" << e.a << ", " << e.b << ", " << e.d << "]";
}

// The tree over a symmetric distance matrix, as its rows.
std::vector<edge> treeof(const TarrayDD& distances, std::int32_t n, std::int32_t* count = nullptr) {
  const std::int64_t pairs = std::int64_t{n} * (n - 1) / 2;
  TarrayD parent(n);
  TarrayDD pairlist(std::max<std::int64_t>(pairs, 1), 3), result(std::max(n - 1, 1), 3);
  const std::int32_t k = minspantree(n, pairs, parent, distances, pairlist, result);
  if (count) *count = k;
  std::vector<edge> rows;
  for (std::int32_t r = 0; r < k; ++r)
    rows.push_back({result[r][0], result[r][1], result[r][2]});
  return rows;
}

TEST(minspantree, threepoints) {
  TarrayDD d(3, 3);
  d[0][1] = d[1][0] = 1;
  d[0][2] = d[2][0] = 2;
  d[1][2] = d[2][1] = 1.5;
  std::int32_t count = 0;
  EXPECT_EQ(treeof(d, 3, &count), (std::vector<edge>{{0, 1, 1}, {1, 2, 1.5}}));
  EXPECT_EQ(count, 2);
}

// The corners (0, 0), (1, 0), (1, 1), (0, 1): four sides of length 1 tie, and the heapsort's order
// of the tied pairs decides which three the tree takes (worked through the sort by hand; scipy's
// minimum_spanning_tree also totals 3).
TEST(minspantree, tiesfollowtheheapsort) {
  const double px[] = {0, 1, 1, 0}, py[] = {0, 0, 1, 1};
  TarrayDD d(4, 4);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      d[a][b] = std::hypot(px[a] - px[b], py[a] - py[b]);
  EXPECT_EQ(treeof(d, 4), (std::vector<edge>{{2, 3, 1}, {0, 3, 1}, {1, 2, 1}}));
}

// Five points on a line at 0, 1, 3, 6, 10: the tree is the chain, in order of length.
TEST(minspantree, chainandsmallcounts) {
  const double pos[] = {0, 1, 3, 6, 10};
  TarrayDD d(5, 5);
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 5; ++b)
      d[a][b] = std::fabs(pos[a] - pos[b]);
  EXPECT_EQ(treeof(d, 5), (std::vector<edge>{{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 4, 4}}));
  std::int32_t count = -1;
  EXPECT_TRUE(treeof(d, 1, &count).empty());
  EXPECT_EQ(count, 0);
  // Arrays too small for the points are refused, not overrun.
  TarrayD parent(2);
  TarrayDD pairs(10, 3), result(4, 3);
  EXPECT_THROW(minspantree(5, 10, parent, d, pairs, result), rangeerror);
}

TEST(heapsortpairs, sortsrowswhole) {
  const double keys[] = {5, 3, 9, 1, 7, 3, 0.5, 8, 2};
  TarrayDD p(9, 3);
  for (int r = 0; r < 9; ++r) {
    p[r][0] = r;
    p[r][1] = 10 * r;
    p[r][2] = keys[r];
  }
  heapsortpairs(9, p);
  for (int r = 0; r < 9; ++r) {
    if (r > 0) {
      EXPECT_LE(p[r - 1][2], p[r][2]);
    }
    const int origin = static_cast<int>(p[r][0]);
    EXPECT_EQ(p[r][1], 10 * origin);
    EXPECT_EQ(p[r][2], keys[origin]);
  }
  TarrayDD one(1, 3);
  one[0][2] = 4;
  heapsortpairs(1, one);
  EXPECT_EQ(one[0][2], 4);
}

TEST(findroot, followsintegerparts) {
  // 3 -> 1 -> 0, stored as floats with fractions; 2 is its own root.
  TarrayD p(4);
  p[0] = 0;
  p[1] = 0.9;
  p[2] = 2;
  p[3] = 1.2;
  EXPECT_EQ(findroot(3, p), 0);
  EXPECT_EQ(findroot(2, p), 2);
  EXPECT_EQ(findroot(0, p), 0);
}

}  // namespace test_grspantree
