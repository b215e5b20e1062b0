// Partitional clustering of rows: the k-means passes of Lloyd's method from centres drawn among the
// rows, partitioning around medoids on a distance matrix, and the silhouette widths of a partition.
//
// Vectors and matrices are one-based. The k-means routines work on the data transposed, xx[1..d][1..n]
// (variable, row), so that the distances of all rows to one centre run along memory.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// Euclidean distance between vec1[1..n] and vec2[1..n].
double normdiff(const double* vec1, const double* vec2, std::int32_t n);

// dd[1..n] := squared Euclidean distance from each row (column i of xx) to z[1..d].
void sqrDist(const TarrayDD& xx, const TarrayD& z, TarrayD& dd);

// The column j of z[1..d][1..nc] nearest to xi[1..d], that column in zj and its distance in d. Columns
// are tried in order and a later one replaces the best only when strictly nearer; with a single
// column, j is 1 and d keeps the caller's value.
void nearest(const TarrayDD& z, const TarrayD& xi, TarrayD& zj, std::int32_t& j, double& d);

// From the assignment c[1..n] (clusters 1..nc): the size of each cluster in sizes[1..nc] and its
// mean of every variable in z[1..d][1..nc]. A cluster without rows gets NaN means.
void clusterstats(const TarrayDD& xx, const TarrayI& c, std::int32_t nc, TarrayI& sizes, TarrayDD& z);

// The initial centres z[1..d][1..nc]: for each cluster in turn a row r = 1 + an integer 0..n - 1 of
// the second random generator, drawn again while r is at distance 0 from a column of z (the centres
// chosen so far and the columns still 0), at most 1,000,001 times, once only for nc = 1. The rows
// drawn go to rows[1..nc] when it is given.
void kmeanscentres(const TarrayDD& xx, std::int32_t nc, TarrayDD& z, TarrayI* rows = nullptr);

// Lloyd's passes from the centres in z until no row changes cluster (one pass for nc = 1; at most
// 1,000,001). c[1..n] gets the clusters, z the final cluster means. Only the distances to centres
// that moved are recomputed; ties go to the lowest cluster. Returns the number of passes. step, when
// given, hears the number of passes made before each pass and may end the passes by throwing.
std::int64_t kmeanspasses(const TarrayDD& xx, std::int32_t nc, TarrayDD& z, TarrayI& c,
                          const std::function<void(std::int64_t passes)>& step = {});

// Sum over rows and variables of the squared deviations from the centre of the row's cluster.
double withinss(const TarrayDD& xx, const TarrayI& c, const TarrayDD& z);
// Sum over rows and variables of the squared deviations from the variable's mean.
double totalss(const TarrayDD& xx);

// Partitioning around medoids. The distance is read as dist(j, x) = cmat[j][x] for rows j, x in
// 1..m; medoid s is row mm[s], s = 1..k.
//
// The build phase: the row of smallest summed distance from all others, then for each further slot
// the non-medoid row whose taking would lower the summed nearest-medoid distance most; ties to the
// lowest row. step, when given, hears done of total candidates before each one and may end the
// build by throwing.
void pambuild(const TarrayDD& cmat, std::int32_t m, std::int32_t k, TarrayI& mm,
              const std::function<void(double done, double total)>& step = {});
// The swap phase from the medoids in mm: the swap of a medoid for a non-medoid row that lowers the
// total deviation most (the first in slot then row order on ties), made while one lowers it, at
// most maxswaps times. Returns the number of swaps made. step, when given, hears the swaps made and
// how far the search for the next one has come (0 to 1) before each trial row, and may end the
// swaps by throwing.
std::int32_t pamswap(const TarrayDD& cmat, std::int32_t m, std::int32_t k, TarrayI& mm, std::int32_t maxswaps,
                     const std::function<void(std::int32_t swaps, double done)>& step = {});
// Each row's slot of nearest medoid (ties to the lowest slot) in clustering[1..m]; returns the total
// deviation, the sum of each row's distance to that medoid.
double pamassign(const TarrayDD& cmat, std::int32_t m, std::int32_t k, const TarrayI& mm,
                 TarrayI& clustering);

// Silhouette widths of the partition c[1..N] into clusters 1..k, the distance of objects i and j
// given by dist(i, j): s(i) from a(i), the mean distance to the other members of i's cluster, and
// b(i), the smallest mean distance to the members of another cluster that has members
// (2147483647.0 when there is none). An object alone in its cluster has s = 0. sil[1..N].
// step, when given, is called before each object i and may end the computation by throwing.
template <class Distance>
void silhouettewidths(std::int32_t N, std::int32_t k, const TarrayI& c, Distance dist, TarrayD& sil,
                      const std::function<void(std::int32_t i)>& step = {}) {
  sil = TarrayD(N + 1);
  std::vector<std::int32_t> sizes(static_cast<std::size_t>(k) + 1, 0);
  for (std::int32_t i = 1; i <= N; ++i)
    ++sizes[static_cast<std::size_t>(c[i])];
  std::vector<double> sums(static_cast<std::size_t>(k) + 1);
  for (std::int32_t i = 1; i <= N; ++i) {
    if (step) step(i);
    const std::int32_t own = c[i];
    if (sizes[static_cast<std::size_t>(own)] <= 1) {
      sil[i] = 0;
      continue;
    }
    std::fill(sums.begin(), sums.end(), 0.0);
    // Row order within every cluster, as the means are defined.
    for (std::int32_t j = 1; j <= N; ++j)
      if (j != i) sums[static_cast<std::size_t>(c[j])] += dist(i, j);
    const double a = sums[static_cast<std::size_t>(own)] / (sizes[static_cast<std::size_t>(own)] - 1);
    double b = 2147483647.0;
    for (std::int32_t l = 1; l <= k; ++l) {
      if (l == own || sizes[static_cast<std::size_t>(l)] == 0) continue;
      const double mean = sums[static_cast<std::size_t>(l)] / sizes[static_cast<std::size_t>(l)];
      if (mean < b) b = mean;
    }
    sil[i] = b > a ? 1 - a / b : a == b ? 0.0 : b / a - 1;
  }
}

}  // namespace lumo
