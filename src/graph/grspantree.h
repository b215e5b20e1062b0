// The minimal spanning tree of a set of points by Kruskal's method, over a full matrix of
// distances. Every array here is indexed from 0. The routines read and write only their arguments,
// so background tasks may call them.
//
// Memory grows with the square of the point count: all n (n - 1) / 2 pairs are held at once.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// The n - 1 edges of the minimal spanning tree of points 0..n-1 with distances[a][b] (a < b read).
// parent: n values; pairs: at least paircount = n (n - 1) / 2 rows of 3, left holding every pair
// sorted by distance; result: at least n - 1 rows, each [point a, point b, distance] in the order
// found. Returns the number of edges (0 for fewer than 2 points). Arrays too small throw rangeerror.
std::int32_t minspantree(std::int32_t n, std::int64_t paircount, TarrayD& parent, const TarrayDD& distances,
                         TarrayDD& pairs, TarrayDD& result);

// The root of point's tree: parent links (each the integer part of its value) followed until a
// point is its own parent. The links are not shortened.
std::int32_t findroot(std::int32_t point, const TarrayD& parent);

// Sorts rows 0..rowcount-1 of pairs (3 columns) ascending by column 2 with a heapsort. Its order of
// equal distances decides which of two equal edges a spanning tree takes, so it stays this sort.
void heapsortpairs(std::int64_t rowcount, TarrayDD& pairs);

}  // namespace lumo
