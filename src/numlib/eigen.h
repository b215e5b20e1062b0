// Eigenvalues and eigenvectors of real symmetric matrices, and the principal-axis rotations of point
// sets built on them. Neither solver sorts its result; eigenvectors are the columns of v
// (v[i][k] is component i of vector k). Matrices are one-based and sized by the caller.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// Householder tridiagonalisation and QL with implicit shifts. a is destroyed; d is resized to n + 1;
// v must hold (n + 1) x (n + 1). iter is 0 on success and 100000 when an eigenvalue did not
// converge (then d and v hold what the iteration reached, and unless quiet a message is shown).
void eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& iter, bool quiet);

// The two steps of eigensymmetric. tridiagonalize replaces a by the orthogonal transformation Q and
// leaves the diagonal of Q^T a Q in d[1..n] and its subdiagonal in e[2..n] (e[1] = 0).
void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e);
// Diagonalises the tridiagonal form; z enters as Q and leaves with the eigenvectors as its rows.
void tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z, std::int32_t& iter, bool quiet);

// Cyclic Jacobi with threshold sweeps; changes only the strict upper triangle of a. d needs n + 1
// elements, v (n + 1) x (n + 1). nrot counts the rotations. A matrix holding a non-finite element
// is refused with a message and d, v, nrot untouched. With processmessages the event loop runs at
// the start of every sweep (UI thread only).
void jacobieigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& nrot, bool processmessages);

// Orders d[1..n] from largest to smallest, moving the columns of v (rows 1..n) with their values.
void sorteigen(TarrayD& d, TarrayDD& v, int n);
// The same for k singular values with both vector matrices: columns of u over rows 1..k, of v over
// rows 1..m.
void sorteigen2(TarrayD& w, TarrayDD& u, TarrayDD& v, int k, int m);

// Rotates the points about the origin so that the first principal axis becomes the x axis (a proper
// rotation). Points whose covariance cannot be decomposed, and fewer than two points, are left as
// they are.
void principalrotate2d(TarrayD& x, TarrayD& y, int n);
// Replaces the points by their coordinates on the three principal axes (largest variance first);
// the axes' signs are those the solver gives, so the result may be a reflection. Left as they are
// when the covariance cannot be decomposed or there are fewer than two points.
void principalrotate3d(TarrayD& x, TarrayD& y, TarrayD& z, int n);

}  // namespace lumo
