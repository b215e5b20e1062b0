// Two-block partial least squares: the singular value decomposition of the cross-covariance of two
// blocks of variables measured on the same rows, and the permutation test of each axis's share of
// the total squared covariance.
#pragma once

#include <functional>

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// R12 (p1 x p2) := the cross-products of block 1 (columns 1..p1 of arr, its rows taken in the order
// perm[1..M]) with block 2 (columns p1 + 1 .. p1 + p2, rows in place), divided by M - 1. With the
// identity order and centred columns this is the cross-covariance.
void plscovar(const TarrayDD& arr, int M, int p1, int p2, const TarrayI& perm, TarrayDD& R12);

// The decomposition R12 = F1 diag(D) F2' with D[1..p2] descending, F1 p1 x p2 and F2 p2 x p2 (a
// block 1 smaller than block 2 leaves p2 - p1 values 0). False when it did not converge; unless
// quiet, the message is shown.
bool plsdecompose(const TarrayDD& R12, int p1, int p2, TarrayDD& F1, TarrayD& D, TarrayDD& F2, bool quiet);

// n rounds, each shuffling the block-1 row order further with the shared generator (the order
// carries over from round to round, starting from the identity) and decomposing the cross-products
// again. p[k] := (1 + rounds whose share s_k^2 / sum s^2 of the first pmin values reaches
// D[k]^2 / sum D^2) / (n + 1), k = 1..pmin. A round whose decomposition fails counts for no axis.
// D must hold some value other than 0. step, when given, is called before each round and may end
// the test by throwing.
void plspermutationtest(const TarrayDD& arr, int M, int p1, int p2, const TarrayD& D, int n, TarrayD& p,
                        const std::function<void(int round)>& step = {});

}  // namespace lumo
