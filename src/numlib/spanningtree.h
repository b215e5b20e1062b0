// The minimal spanning tree of points in the plane under the Euclidean distance, without the
// all-pairs matrix: Boruvka's rounds over a k-d tree. Each point's few nearest points are found
// once; a round reads each point's nearest point of another fragment from them, and searches the
// tree (whose nodes know when all their points lie in one fragment) only from the points whose
// list is used up and that may still better their fragment's shortest edge, those of a leaf
// together when the leaf lies in one fragment. About N log N for ordinary patterns, memory linear
// in N.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

struct Tspanedge {
  std::int32_t a = 0, b = 0;  // point numbers, a < b
  double length = 0;          // sqrt(dx^2 + dy^2)
};

// The N - 1 edges of a spanning tree of least total length of the points (x[i], y[i]), i = 1..n,
// into edges (emptied first); none for n < 2. Equal distances are ordered by their point numbers,
// so the tree is one of the least ones whatever the ties (their lengths are the same in all).
// A point with a coordinate that is no number joins no edge: the tree spans the others.
void euclideanspanningtree(const TarrayD& x, const TarrayD& y, std::int32_t n, std::vector<Tspanedge>& edges);

// The N - 1 edges of a spanning tree of least total length of points 1..n under distance(a, b)
// (called with a < b), by Prim's method: every pair's distance computed once and none kept, so time
// grows as N^2 but memory as N, for distances in more dimensions than a k-d tree serves. Ties go
// to the point of the smaller number.
template <class Distance>
void densespanningtree(std::int32_t n, Distance distance, std::vector<Tspanedge>& edges) {
  edges.clear();
  if (n < 2) return;
  edges.reserve(std::size_t(n - 1));
  std::vector<double> key(std::size_t(n) + 1, std::numeric_limits<double>::infinity());
  std::vector<std::int32_t> from(std::size_t(n) + 1, 0);
  std::vector<char> intree(std::size_t(n) + 1, 0);
  std::int32_t u = 1;
  intree[1] = 1;
  for (std::int32_t added = 1; added < n; ++added) {
    std::int32_t next = 0;
    for (std::int32_t v = 1; v <= n; ++v) {
      if (intree[std::size_t(v)]) continue;
      const double d = u < v ? distance(u, v) : distance(v, u);
      if (d < key[std::size_t(v)]) {
        key[std::size_t(v)] = d;
        from[std::size_t(v)] = u;
      }
      if (next == 0 || key[std::size_t(v)] < key[std::size_t(next)]) next = v;
    }
    intree[std::size_t(next)] = 1;
    const std::int32_t a = std::min(next, from[std::size_t(next)]), b = std::max(next, from[std::size_t(next)]);
    edges.push_back({a, b, key[std::size_t(next)]});
    u = next;
  }
}

}  // namespace lumo
