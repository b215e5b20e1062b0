// The minimal spanning tree of points in the plane under the Euclidean distance, without the
// all-pairs matrix: Boruvka's rounds, each point's nearest point of another fragment found through
// a k-d tree whose nodes know when all their points lie in one fragment. About N log^2 N for
// ordinary patterns, memory linear in N.
#pragma once

#include <cstdint>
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
void euclideanspanningtree(const TarrayD& x, const TarrayD& y, std::int32_t n, std::vector<Tspanedge>& edges);

}  // namespace lumo
