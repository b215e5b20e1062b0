// The computations of the nonlinear ordinations of rows: the fuzzy neighbourhood graph, membership
// curve, spectral start and cross-entropy gradient of UMAP, and the neighbour graph and geodesic
// distances of ISOMAP. Everything is deterministic: no random draws. Arrays are one-based n x n
// (or n x 2 for layouts), sized n + 1.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// "No edge" and the start of every minimum search.
inline constexpr double nonlinearsentinel = 2147483647.0;

// The k nearest points of point i (j <> i) in the order repeated searches for the smallest
// dist[i][j] find them: a value replaces the current best only when strictly smaller, starting from
// the sentinel, so the lowest-numbered of equal candidates comes first and values at or above the
// sentinel (or NaN) are never taken. Fewer than k when fewer candidates exist.
void nearestneighbours(const TarrayDD& dist, std::int32_t n, std::int32_t i, std::int32_t k,
                       std::vector<std::int32_t>& found);

namespace umap {

// rho[i]: the smallest dist[i][j] over j <> i (dist holds squared distances).
TarrayD nearestdistances(const TarrayDD& dist, std::int32_t n);

// ans[j] := exp(-max(dist[row][j] - rho[row], 0) / sigma), j = 1..n, the point itself included.
void prob_high_dim(TarrayD& ans, double sigma, std::int32_t dist_row, const TarrayDD& dist,
                   const TarrayD& rho, std::int32_t n);
// 2 raised to the sum of prob[1..n] (+infinity beyond the range of a double).
double k(const TarrayD& prob, std::int32_t n);
// The width of point dist_row whose memberships reach k = fixed_k: a bisection on [0, 1000] of at
// most 20 rounds, stopping within 1e-5 of the target; an unreachable target ends near an end.
double sigma_binary_search(std::int32_t dist_row, double fixed_k, const TarrayDD& dist, const TarrayD& rho,
                           std::int32_t n);
// The symmetric fuzzy graph: the mean of the one-sided memberships, each point's width found for
// the target nneighbour. Its diagonal is 1. progress, when given, hears i - 1 of n before row i and
// may end the computation by throwing.
TarrayDD fuzzygraph(const TarrayDD& dist, std::int32_t n, double nneighbour,
                    const std::function<void(double done, double total)>& progress = {});

// a and b of the low-dimensional membership 1/(1 + a d^(2b)) fitted by least squares to 1 below
// min_dist and exp(min_dist - d) beyond, on d = 0, 0.01, ..., 9.99, from a = b = 1.
void find_ab(double& a, double& b, double min_dist);

// The starting layout (n x 2) from the eigenvectors of the second and third smallest eigenvalues
// of the normalised Laplacian of the symmetric n_neighb-nearest-neighbour graph; with kernel the
// edges weigh exp(-d / (0.02 m)), m the largest distance (weights stay 1 when m is 0). A point
// without edges keeps a zero row and column. Eigenvectors come unit length, as the solver leaves
// them; a coordinate without an eigenvalue (n = 2) is 0.
// progress, when given, hears how far the decomposition has come and may end it by throwing.
void SpectralEmbedding(const TarrayDD& dist, TarrayDD& y, std::int32_t n, std::int32_t n_neighb, bool kernel,
                       const std::function<void(double done, double total)>& progress = {});

// Rows from..to of Q := (1 - P) Z, Q[i][j] = sum_l (1 - P[i][l]) Z[j][l] (Z symmetric), through
// a scratch row of one's own so that two calls on disjoint rows can run at once.
void complementproduct(const TarrayDD& P, const TarrayDD& Z, std::int32_t n, std::int32_t from,
                       std::int32_t to, TarrayDD& Q);
// Fills all rows of Q (sized by the caller) as the product above.
using productsplit = std::function<void(const TarrayDD& P, const TarrayDD& Z, std::int32_t n, TarrayDD& Q)>;

// The gradient (n x 2, sized by the caller) of the cross-entropy between P and the memberships of
// layout Y; product computes (1 - P) Z, on this thread when empty. step, when given, is called
// before each row of the gradient (it may end the computation by throwing).
void CE_gradient(TarrayDD& ans, const TarrayDD& P, const TarrayDD& Y, double a, double b, std::int32_t n,
                 const productsplit& product = {}, const std::function<void(std::int32_t row)>& step = {});

}  // namespace umap

// The graph of ISOMAP: G[i][j] := dist[i][j] for the symmetric union of the k-nearest-neighbour
// relations, the sentinel for other pairs, 0 on the diagonal; then the shortest paths through it by
// Floyd-Warshall, legs through the sentinel skipped, so that pairs in different components keep
// the sentinel. progress, when given, hears how far the neighbour searches and the paths have come
// (done of total) before each point and may end the computation by throwing.
TarrayDD geodesicdistances(const TarrayDD& dist, std::int32_t n, std::int32_t k,
                           const std::function<void(double done, double total)>& progress = {});

// ISOMAP's scaling: -0.5 G^2 of the geodesic distances above, double-centred, and its eigenvalues d
// (descending) and eigenvectors v (columns, unit length) by the solver that suits n. False, with d
// and v untouched, when the neighbour graph falls into pieces: a pair without a path has no
// geodesic distance, and the "no edge" value would stand in for one in the scaling. progress, when
// given, hears how far the whole computation has come (0 to 1) and may end it by throwing.
bool isomapscaling(const TarrayDD& dist, std::int32_t n, std::int32_t k, TarrayD& d, TarrayDD& v,
                   const std::function<void(double done, double total)>& progress = {});

}  // namespace lumo
