// Square linear systems: inversion with simultaneous solution, and LU factorisation.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// Gauss-Jordan elimination with full pivoting. a (n x n) is replaced by its inverse and each of
// the m columns of b (rows 1..n) by the solution for that right-hand side; m = 0 only inverts.
// On failure err is set to 1 (it is never cleared), a and b are left part-way, and unless quiet a
// message is shown. A pivot below 1e-30 in magnitude counts as singular, whatever the matrix's scale.
void Gauss(TarrayDD& a, int n, TarrayDD& b, int m, std::int32_t& err, bool quiet);

// Crout's method with implicit scaling and partial pivoting. a (n x n) is replaced by L (below the
// diagonal, unit diagonal not stored) and U of the row-permuted matrix; indx[j] (n + 1 elements,
// sized by the caller) is the row exchanged with row j; d is +1 or -1 for an even or odd number of
// exchanges. A zero pivot is replaced by 1e-20. False when some row of a is entirely zero; the
// factors are then not meaningful.
bool ludecompose(TarrayDD& a, int n, TarrayI& indx, double& d);

// The determinant d times the product of the diagonal that ludecompose left in a (n x n), as its sign
// (+1, -1, or 0 when a diagonal element is 0) and the natural log of its magnitude: a product of many
// large or small pivots would overflow or underflow long before the ratio of two determinants does.
void ludeterminant(const TarrayDD& a, int n, double d, double& sign, double& logabs);

}  // namespace lumo
