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

// Points of a multiplicative congruential generator (multiplier 16807, modulus 2^31 - 1) from seed,
// x in [0, xsize) before y in [0, ysize); every coordinate is read back exactly in any language.
Tpattern generated(const char* name, std::int32_t n, std::int64_t seed, double xsize, double ysize) {
  Tpattern p{name, TarrayD(n + 1), TarrayD(n + 1), n};
  for (std::int32_t i = 1; i <= n; ++i) {
    seed = seed * 16807 % 2147483647;
    p.x[i] = static_cast<double>(seed) / 2147483647 * xsize;
    seed = seed * 16807 % 2147483647;
    p.y[i] = static_cast<double>(seed) / 2147483647 * ysize;
  }
  return p;
}

// Generated points rounded to whole numbers: many ties and many points in one place.
Tpattern rounded(const char* name, std::int32_t n, std::int64_t seed, double xsize, double ysize) {
  Tpattern p = generated(name, n, seed, xsize, ysize);
  for (std::int32_t i = 1; i <= n; ++i) {
    p.x[i] = std::round(p.x[i]);
    p.y[i] = std::round(p.y[i]);
  }
  return p;
}

// The sorted edge lengths of edges after checking that they are a tree over the points: each edge
// joins two fragments and has the length of its end points; empty when they are not.
std::vector<double> spanninglengths(const Tpattern& p, const std::vector<Tspanedge>& edges) {
  std::vector<std::int32_t> parent(p.n + 1);
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](std::int32_t i) {
    while (parent[i] != i)
      i = parent[i];
    return i;
  };
  std::vector<double> lengths;
  for (const Tspanedge& e : edges) {
    EXPECT_TRUE(1 <= e.a && e.a < e.b && e.b <= p.n) << p.name << ": edge " << e.a << "-" << e.b;
    if (!(1 <= e.a && e.a < e.b && e.b <= p.n)) return {};
    EXPECT_NE(root(e.a), root(e.b)) << p.name << ": an edge closes a cycle";
    if (root(e.a) == root(e.b)) return {};
    parent[root(e.a)] = root(e.b);
    EXPECT_DOUBLE_EQ(e.length, std::hypot(p.x[e.a] - p.x[e.b], p.y[e.a] - p.y[e.b])) << p.name;
    lengths.push_back(e.length);
  }
  std::sort(lengths.begin(), lengths.end());
  return lengths;
}

// Scattered points, a square grid (every edge a tie), points on a line, repeated points and a
// cluster far from a second one; ties everywhere: a grid with every place taken three times, rounded
// coordinates, all points in one place or in two. The tree spans the points with N - 1 edges and has
// the lengths of the all-pairs Prim tree (any tree of least length has those).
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
      pattern("grid three deep", 3 * 900, [](std::int32_t i) { return double((i - 1) % 30); },
              [](std::int32_t i) { return double((i - 1) / 30 % 30); }),
      pattern("grid of half steps", 1600, [](std::int32_t i) { return 0.5 * ((i * 7) % 40); },
              [](std::int32_t i) { return 0.5 * ((i * 7) / 40); }),
      rounded("rounded", 3000, 3, 40, 30),
      pattern("one place", 500, [](std::int32_t) { return 2.5; }, [](std::int32_t) { return -1.0; }),
      pattern("two places", 301, [](std::int32_t i) { return i % 2 ? 0.0 : 3.0; },
              [](std::int32_t i) { return i % 2 ? 0.0 : 4.0; }),
  };
  for (const Tpattern& p : patterns) {
    std::vector<Tspanedge> edges;
    euclideanspanningtree(p.x, p.y, p.n, edges);
    const std::vector<double> lengths = spanninglengths(p, edges);
    ASSERT_EQ(static_cast<std::int32_t>(lengths.size()), p.n - 1) << p.name;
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

// Prim's method over every pair, the quadratic routine the tree is checked against.
std::vector<Tspanedge> primtree(const Tpattern& p) {
  std::vector<Tspanedge> edges;
  densespanningtree(
      p.n, [&](std::int32_t a, std::int32_t b) { return std::hypot(p.x[a] - p.x[b], p.y[a] - p.y[b]); }, edges);
  return edges;
}

std::vector<std::pair<std::int32_t, std::int32_t>> endpoints(const std::vector<Tspanedge>& edges) {
  std::vector<std::pair<std::int32_t, std::int32_t>> ends;
  for (const Tspanedge& e : edges)
    ends.emplace_back(e.a, e.b);
  std::sort(ends.begin(), ends.end());
  return ends;
}

double total(const std::vector<Tspanedge>& edges) {
  double sum = 0;
  for (const Tspanedge& e : edges)
    sum += e.length;
  return sum;
}

// 40 generated points (seed 12345, 100 x 50): the edges and total length of scipy 1.10's
// minimum_spanning_tree(squareform(pdist(P))), numbered from 1.
TEST(euclideanspanningtree, scipytree) {
  const Tpattern p = generated("scipy", 40, 12345, 100, 50);
  ASSERT_NEAR(p.x[1], 9.66165285, 1e-8);
  ASSERT_NEAR(p.y[3], 2.55776101, 1e-8);
  const std::vector<std::pair<std::int32_t, std::int32_t>> want = {
      {1, 30},  {2, 8},   {2, 18},  {3, 33},  {4, 5},   {4, 16},  {4, 38},  {5, 19},  {6, 10},  {6, 20},
      {6, 39},  {7, 27},  {7, 30},  {9, 20},  {10, 22}, {11, 40}, {12, 16}, {12, 40}, {13, 17}, {13, 19},
      {14, 26}, {14, 27}, {15, 34}, {15, 39}, {16, 31}, {18, 40}, {21, 32}, {21, 38}, {22, 36}, {23, 31},
      {24, 25}, {24, 26}, {25, 32}, {28, 29}, {28, 30}, {28, 35}, {33, 36}, {34, 37}, {35, 36}};
  std::vector<Tspanedge> edges;
  euclideanspanningtree(p.x, p.y, p.n, edges);
  EXPECT_EQ(endpoints(edges), want);
  EXPECT_NEAR(total(edges), 284.52633004797855, 1e-10);

  // Larger patterns, many leaves and neighbour lists deep: the total length of scipy 1.10's tree of
  // the same points (minimum_spanning_tree(squareform(pdist(P))).sum()). Clusters: 1,200 points of a
  // unit square (seed 5) moved by 40 (i mod 4) across and 25 (i mod 3) up.
  Tpattern clusters = generated("clusters", 1200, 5, 1, 1);
  for (std::int32_t i = 1; i <= clusters.n; ++i) {
    clusters.x[i] += 40.0 * (i % 4);
    clusters.y[i] += 25.0 * (i % 3);
  }
  const struct {
    Tpattern p;
    double total;
  } larger[] = {{generated("uniform", 5000, 11, 100, 50), 3258.555156408097}, {clusters, 390.847684018564}};
  for (const auto& [q, want] : larger) {
    euclideanspanningtree(q.x, q.y, q.n, edges);
    ASSERT_EQ(spanninglengths(q, edges).size(), std::size_t(q.n - 1)) << q.name;
    EXPECT_NEAR(total(edges), want, 1e-9) << q.name;
  }
}

// A point with a coordinate that is no number joins no edge; the tree of the others is the one
// without it, edge for edge.
TEST(euclideanspanningtree, leavesoutnonumbers) {
  Tpattern p = generated("with gaps", 300, 21, 100, 50);
  const std::int32_t gaps[] = {1, 77, 150, 300};
  p.x[1] = NAN;
  p.y[77] = NAN;
  p.x[150] = p.y[150] = NAN;
  p.y[300] = NAN;
  Tpattern rest{"without gaps", TarrayD(p.n + 1), TarrayD(p.n + 1), 0};
  std::vector<std::int32_t> number(1, 0);  // the point of p at each place of rest
  for (std::int32_t i = 1; i <= p.n; ++i)
    if (std::find(std::begin(gaps), std::end(gaps), i) == std::end(gaps)) {
      ++rest.n;
      rest.x[rest.n] = p.x[i];
      rest.y[rest.n] = p.y[i];
      number.push_back(i);
    }
  std::vector<Tspanedge> edges;
  euclideanspanningtree(p.x, p.y, p.n, edges);
  std::vector<Tspanedge> want = primtree(rest);
  for (Tspanedge& e : want) {
    e.a = number[e.a];
    e.b = number[e.b];
  }
  EXPECT_EQ(endpoints(edges), endpoints(want));
  // Two points with numbers among many without: one edge.
  Tpattern sparse = pattern("sparse", 40, [](std::int32_t i) { return i == 9 || i == 30 ? 3.0 * i : NAN; },
                            [](std::int32_t i) { return 1.0 * i; });
  euclideanspanningtree(sparse.x, sparse.y, sparse.n, edges);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].a, 9);
  EXPECT_EQ(edges[0].b, 30);
  EXPECT_DOUBLE_EQ(edges[0].length, std::hypot(63.0, 21.0));
}

// Patterns of every size from a handful of points to many tree leaves and neighbour lists: with
// distinct distances the tree is the one tree of least length, edge for edge that of Prim's method
// over all pairs; clusters far apart and points near a line too.
TEST(euclideanspanningtree, sameedgesasprim) {
  std::vector<Tpattern> patterns;
  std::int64_t seed = 7;
  for (const std::int32_t n : {2, 3, 8, 9, 10, 17, 33, 150, 1000, 4000})
    patterns.push_back(generated("uniform", n, seed++, 100, 50));
  patterns.push_back(generated("thin strip", 800, 99, 1000, 0.01));
  Tpattern clusters = generated("clusters", 1200, 5, 1, 1);
  for (std::int32_t i = 1; i <= clusters.n; ++i) {
    clusters.x[i] += 40.0 * (i % 4);
    clusters.y[i] += 25.0 * (i % 3);
  }
  patterns.push_back(clusters);
  for (const Tpattern& p : patterns) {
    std::vector<Tspanedge> edges;
    euclideanspanningtree(p.x, p.y, p.n, edges);
    const std::vector<Tspanedge> want = primtree(p);
    ASSERT_EQ(spanninglengths(p, edges).size(), std::size_t(p.n - 1)) << p.name << " " << p.n;
    EXPECT_EQ(endpoints(edges), endpoints(want)) << p.name << " " << p.n;
    EXPECT_NEAR(total(edges), total(want), 1e-12 * total(want)) << p.name << " " << p.n;
  }
}

}  // namespace test_spanningtree
