// The pieces of principal components analysis that the PCA window and the shape-PCA windows share:
// the two-component iterative imputation of missing cells, the matching of a bootstrap replicate's
// components to those of the full data, and the broken-stick model of the scree plot.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

// Fills the missing cells (2147483647) of a[1..M][1..p] in place from the two largest components of
// the centred (with scaled, also standardised) matrix, repeated until the imputed values move by less
// than 0.0001 or 101 decompositions; the matrix is left uncentred with the values in place. d and V
// (p + 1, (p + 1) x (p + 1)) are work space. A failed decomposition sets err and leaves the matrix
// centred; a column without spread under scaled reports "Zero variance in column".
void iteratemissing(TarrayDD& a, int M, int p, bool scaled, TarrayD& d, TarrayDD& V, std::int32_t& err);

// Puts the components of a bootstrap decomposition (w, vb) in the order and orientation of the
// full-data vectors v: component j takes the k >= j whose vector has the largest absolute inner
// product with column j of v (the first on ties), then a column pointing away from its full-data
// column is negated. With count >= 0 only columns 1..count of vb hold components (those that can
// carry variance) and only they are matched, against columns 1..count of v; the rest are left alone.
void matchcomponents(TarrayD& w, TarrayDD& vb, const TarrayDD& v, int p, int count = -1);

// The expected percentages of the k-th largest of n random pieces of a stick, k = 1..n:
// (100 / n) times the sum of 1/i over i = k..n.
TarrayD brokenstick(int n);

}  // namespace lumo
