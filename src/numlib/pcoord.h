// The steps of principal coordinates shared by the distance-based ordinations and tests: the
// distances raised to a power and double-centred, and the eigen-decomposition of the centred matrix
// by the solver that suits its order.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// Double-centres the n x n matrix A in place: the row means r_i, column means k_j and grand mean g
// are all taken first, then A[i][j] := A[i][j] + g - r_i - k_j.
void transform(TarrayDD& A, std::int32_t n);

// A[i][j] := -0.5 carr[i][j]^c over rows and columns 1..n (c an integral power, 0^c = 0), then
// transform: the matrix that classical scaling decomposes.
TarrayDD centreddistances(const TarrayDD& carr, std::int32_t n, std::int32_t c);

// The solver that answered pcoeigen.
enum class pcosolver { jacobi, ql, jacobiafterql };

// The QL solver's signature (eigensymmetric's), so that its failure can be staged.
using qlsolver = void (*)(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, std::int32_t& iter, bool quiet);

// Eigenvalues d[1..n] (descending) and eigenvectors (the columns of v, in d's order) of the
// symmetric matrix A. Up to 500 rows cyclic Jacobi, which lets events run after every sweep; from 501
// the quiet QL routine on a copy of A, and Jacobi on the untouched A when QL gives up on an
// eigenvalue. Jacobi changes A's upper triangle. d and v are sized here.
pcosolver pcoeigen(TarrayDD& A, std::int32_t n, TarrayD& d, TarrayDD& v, qlsolver ql = nullptr);

}  // namespace lumo
