// Matrix and table helpers that several analyses share: a generalized inverse, a singularity check
// of covariance matrices, random two-way tables with fixed margins, varimax rotation, ranks of distances and
// ANOSIM's mean ranks, a convex hull, and the Shapiro-Wilk W test with its polynomial. Arrays are one-based
// (element 0 of each dimension unused); a routine that allocates a result sizes it one larger than its count.
// Only convexhull knows the missing value; the others expect known values.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// Subtracts from t[1..R][1..C] the mean of its known cells (missing cells stay missing) and returns
// that mean. Sums of squares of the result are exact where those of values near 1e15 lose every
// digit; the analyses of variance that need only differences centre first.
double subtractcellmean(TarrayDD& t, std::int32_t R, std::int32_t C);

// ainv := the generalized inverse of the n x n matrix a (V diag(1/w) U^T, singular values up to
// sqrt(eps) of the largest taken as 0); rank := the number kept. a is overwritten. False, with ainv
// left empty, when the decomposition fails.
bool pseudoinverse(TarrayDD& a, std::int32_t n, TarrayDD& ainv, std::int32_t& rank);

// Whether the covariance or cross-product matrix a (n x n, symmetric) is singular to working
// precision: the first variable j with no variance (a[j][j] = 0) gives j; else -1 when the smallest
// eigenvalue of its correlation form is below 1e-10 (its variables are collinear); else 0.
std::int32_t singularcovariance(const TarrayDD& a, std::int32_t n);
// The rank of the covariance or cross-product matrix a (n x n, symmetric) to working precision: the
// eigenvalues of its correlation form of at least 1e-10, over the variables with variance. Procrustes
// coordinates, whose fit takes out position, size and turn, give less than n.
std::int32_t covariancerank(const TarrayDD& a, std::int32_t n);

// One random nrow x ncol table with the row totals rowtot[1..nrow] and column totals
// coltot[1..ncol] (Patefield's conditional scheme), drawn from the second generator. The first call
// is made with key false: it sets key, checks the margins and fills ntotal, nrowm, ncolm and the
// log-factorials in fact, which later calls (key true) reuse. ifault: 1 nrow <= 1, 2 ncol <= 1,
// 3 a row total <= 0, 4 a column total <= 0, 5 grand total above 200000, 6 row and column totals
// with different sums; on a fault nothing is drawn. table and jwork are sized here.
void randomtable(std::int32_t nrow, std::int32_t ncol, const TarrayI& rowtot, const TarrayI& coltot,
                 TarrayI& jwork, TarrayII& table, bool& key, std::int32_t& ifault, std::int32_t& ntotal,
                 std::int32_t& nrowm, std::int32_t& ncolm, TarrayD& fact);

// Varimax rotation with Kaiser normalisation of the nvar x nf loadings a, in place, one factor pair
// at a time; t := the nf x nf rotation, h := the communalities. Every variable needs a nonzero
// loading. After maxsweeps sweeps without convergence it reports "Varimax did not converge" and
// keeps the rotation reached.
void varimaxrotate(std::int32_t nf, std::int32_t nvar, TarrayEE& a, TarrayEE& t, TarrayE& h,
                   std::int32_t maxsweeps = 1000);

// Replaces d[i][j], j < i, of the n x n matrix by their ranks (ties at their mean rank); the
// diagonal and the upper triangle are left alone. step, when given, is told every few ms how far
// the ranking has come (done of total) and may end it by throwing; inorder, when given, is handed
// every pair's place and rank in ascending order of rank, so that its caller need not sort them.
void rankdistances(TarrayDD& d, std::int32_t n,
                   const std::function<void(double done, double total)>& step = {},
                   const std::function<void(std::int32_t i, std::int32_t j, double rank)>& inorder = {});
// Mean between-group rank rb and within-group rank rw (0 when nw is 0) of the ranked lower
// triangle r with groups g; total is the sum of all ranks, nb and nw the numbers of pairs.
void anosimranks(const TarrayDD& r, const TarrayI& g, std::int32_t n, std::int32_t nw, std::int32_t nb,
                 double& rb, double& rw, double total);

// Vertices of the convex hull of the points (x[j], y[j]), j = 1 .. length - 1, counter-clockwise
// from the lowest point (the first of equal lowest), the start not repeated; hx and hy are cut to
// the number of vertices + 1. Points with a missing coordinate and repeated points are skipped;
// points on an edge may appear as vertices.
void convexhull(const TarrayD& x, const TarrayD& y, TarrayD& hx, TarrayD& hy);

// Area of the convex hull of the points (x[j], y[j]), j = 1 .. length - 1, in O(n log n) (monotone
// chain); points with a missing or non-finite coordinate are skipped, repeated and collinear points
// are right. 0 for fewer than three points off one line.
double convexhullarea(const TarrayD& x, const TarrayD& y);

// c[0] + c[1] x + ... + c[n-1] x^(n-1); c is indexed from 0.
double polyvalue(const double* c, std::int32_t n, double x);

// Shapiro-Wilk W and its p value for x[1..N] sorted ascending, of which the first N1 are
// uncensored. The N2 (at least N div 2) coefficients a are made when init is false (then init
// becomes true) and reused otherwise. Set w >= 0 to have W computed; w < 0 asks only for the p
// of -w. Invalid N, N1, N2 or a zero range return with w = pw = 1.
void shapirowilk(bool& init, const TarrayD& x, std::int32_t N, std::int32_t N1, std::int32_t N2, TarrayD& a,
                 double& w, double& pw);

}  // namespace lumo
