#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "numlib/spanningtree.h"

using namespace lumo;

namespace test_spanningtree {

// Prim's method over all pairs, the plain definition the tree is checked against.
std::vector<double> primlengths(const TarrayD& x, const TarrayD& y, std::int32_t n) {
  std::vector<double> nearest(n + 1, INFINITY), lengths;
  std::vector<char> in(n + 1, 0);
  in[1] = 1;
  for (std::int32_t i = 2; i <= n; ++i)
    nearest[i] = std::hypot(x[1] - x[i], y[1] - y[i]);
  for (std::int32_t e = 1; e < n; ++e) {
    std::int32_t next = 0;
    for (std::int32_t i = 2; i <= n; ++i)
      if (!in[i] && (next == 0 || nearest[i] < nearest[next])) next = i;
    in[next] = 1;
    lengths.push_back(nearest[next]);
    for (std::int32_t i = 2; i <= n; ++i)
      if (!in[i]) nearest[i] = std::min(nearest[i], std::hypot(x[next] - x[i], y[next] - y[i]));
  }
  std::sort(lengths.begin(), lengths.end());
  return lengths;
}

struct Tpattern {
  const char* name;
  TarrayD x, y;
  std::int32_t n;
};

Tpattern pattern(const char* name, std::int32_t n, double (*fx)(std::int32_t), double (*fy)(std::int32_t)) {
  Tpattern p{name, TarrayD(n + 1), TarrayD(n + 1), n};
  for (std::int32_t i = 1; i <= n; ++i) {
    p.x[i] = fx(i);
    p.y[i] = fy(i);
  }
  return p;
}

// Scattered points, a square grid (every edge a tie), points on a line, repeated points and a
// cluster far from a second one: the tree spans the points with N - 1 edges and has the lengths of
// the all-pairs Prim tree.
TEST(euclideanspanningtree, spansandmatchesprim) {
  const Tpattern patterns[] = {
      pattern("scattered", 700, [](std::int32_t i) { return std::fmod(i * 0.6180339887, 1.0) * 50; },
              [](std::int32_t i) { return std::fmod(i * 0.7548776662 + 0.3 * std::sin(i), 1.0) * 30; }),
      pattern("grid", 144, [](std::int32_t i) { return double((i - 1) % 12); },
              [](std::int32_t i) { return double((i - 1) / 12); }),
      pattern("line", 60, [](std::int32_t i) { return 0.5 * ((i * 37) % 60); }, [](std::int32_t) { return 2.0; }),
      pattern("repeated", 40, [](std::int32_t i) { return double(i % 4); }, [](std::int32_t i) { return double(i % 3); }),
      pattern("two clusters", 200, [](std::int32_t i) { return (i > 100 ? 1000.0 : 0.0) + std::sin(3.1 * i); },
              [](std::int32_t i) { return std::cos(1.7 * i); }),
      pattern("two points", 2, [](std::int32_t i) { return 3.0 * i; }, [](std::int32_t i) { return 4.0 * i; }),
  };
  for (const Tpattern& p : patterns) {
    std::vector<Tspanedge> edges;
    euclideanspanningtree(p.x, p.y, p.n, edges);
    ASSERT_EQ(static_cast<std::int32_t>(edges.size()), p.n - 1) << p.name;
    std::vector<std::int32_t> parent(p.n + 1);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](std::int32_t i) {
      while (parent[i] != i) i = parent[i];
      return i;
    };
    std::vector<double> lengths;
    for (const Tspanedge& e : edges) {
      ASSERT_LT(e.a, e.b) << p.name;
      ASSERT_NE(root(e.a), root(e.b)) << p.name << ": an edge closes a cycle";
      parent[root(e.a)] = root(e.b);
      EXPECT_DOUBLE_EQ(e.length, std::hypot(p.x[e.a] - p.x[e.b], p.y[e.a] - p.y[e.b])) << p.name;
      lengths.push_back(e.length);
    }
    std::sort(lengths.begin(), lengths.end());
    const std::vector<double> want = primlengths(p.x, p.y, p.n);
    for (std::size_t k = 0; k < want.size(); ++k)
      EXPECT_NEAR(lengths[k], want[k], 1e-12) << p.name << " edge " << k;
  }
  // The 3-4-5 pair by hand.
  std::vector<Tspanedge> edges;
  euclideanspanningtree(patterns[5].x, patterns[5].y, 2, edges);
  EXPECT_DOUBLE_EQ(edges.at(0).length, 5);
  // One point has no edge.
  euclideanspanningtree(patterns[5].x, patterns[5].y, 1, edges);
  EXPECT_TRUE(edges.empty());
}

}  // namespace test_spanningtree
