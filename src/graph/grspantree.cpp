/*
 * Builds a minimal spanning tree by listing every pair of points, sorting the pairs by distance
 * and taking each one that joins two separate trees. The parent array holds the growing forest:
 * findroot reads it and minspantree links roots in it. Sorting must precede the joining loop,
 * which relies on meeting short pairs first.
 */
#include "graph/grspantree.h"

#include <algorithm>
#include <utility>

namespace lumo {

namespace {

// Heap positions count from 1; position p is row p - 1.
void copyrow(TarrayDD& pairs, std::int64_t to, const double* from) {
  std::copy(from, from + 3, pairs[to - 1]);
}

}  // namespace

void heapsortpairs(std::int64_t rowcount, TarrayDD& pairs) {
  if (rowcount <= 1) return;
  // Positions above rowcount / 2 have no children, so building the heap starts just below l: with
  // 5 rows, positions 2 and 1 are sifted.
  std::int64_t l = rowcount / 2 + 1;
  std::int64_t last = rowcount;
  double t[3];
  for (;;) {
    if (l > 1) {
      --l;
      std::copy(pairs[l - 1], pairs[l - 1] + 3, t);
    } else {
      std::copy(pairs[last - 1], pairs[last - 1] + 3, t);
      // The largest row moves to its final place at the end, and the row it displaces, kept in t,
      // is sifted down from the top.
      copyrow(pairs, last, pairs[0]);
      --last;
      if (last == 1) {
        copyrow(pairs, 1, t);
        return;
      }
    }
    std::int64_t i = l, j = 2 * l;
    while (j <= last) {
      // Row j - 1 is heap position j and row j its sibling; j < last keeps the comparison inside
      // the heap.
      if (j < last && pairs[j - 1][2] < pairs[j][2]) ++j;
      if (t[2] < pairs[j - 1][2]) {
        copyrow(pairs, i, pairs[j - 1]);
        i = j;
        j = 2 * j;
      } else {
        j = last + 1;
      }
    }
    copyrow(pairs, i, t);
  }
}

std::int32_t findroot(std::int32_t point, const TarrayD& parent) {
  while (static_cast<std::int32_t>(parent[point]) != point)
    point = static_cast<std::int32_t>(parent[point]);
  return point;
}

std::int32_t minspantree(std::int32_t n, std::int64_t paircount, TarrayD& parent, const TarrayDD& distances,
                         TarrayDD& pairs, TarrayDD& result) {
  if (n < 2) return 0;
  // Computed in 64 bits: 70000 points already give 2449965000 pairs.
  const std::int64_t all = static_cast<std::int64_t>(n) * (n - 1) / 2;
  if (paircount < all || pairs.length() < paircount || pairs.width() < 3 || parent.length() < n ||
      distances.length() < n || distances.width() < n || result.length() < n - 1 || result.width() < 3)
    throw rangeerror();
  std::int64_t k = 0;
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b) {
      pairs[k][0] = a;
      pairs[k][1] = b;
      pairs[k][2] = distances[a][b];
      ++k;
    }
  heapsortpairs(all, pairs);
  for (std::int32_t a = 0; a < n; ++a)
    parent[a] = a;
  for (std::int32_t r = 0; r < n - 1; ++r)
    std::fill(result[r], result[r] + 3, -1.0);
  std::int32_t found = 0;
  for (std::int64_t p = 0; p < all && found < n - 1; ++p) {
    const auto a = static_cast<std::int32_t>(pairs[p][0]);
    const auto b = static_cast<std::int32_t>(pairs[p][1]);
    const std::int32_t ra = findroot(a, parent), rb = findroot(b, parent);
    if (ra == rb) continue;
    // Linking the larger root under the smaller keeps each root the lowest point of its tree.
    parent[std::max(ra, rb)] = std::min(ra, rb);
    std::copy(pairs[p], pairs[p] + 3, result[found]);
    ++found;
  }
  return n - 1;
}

}  // namespace lumo
