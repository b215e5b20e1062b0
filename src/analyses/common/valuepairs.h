// The (x, y) pairs of two selected columns that the curve fits take: the rows where both values
// are present, in row order.
#pragma once

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

namespace lumo {

// The pairs (value k of x, value k of y) in which neither is missing, in row order, into xs and ys
// (one-based, one longer than the count); the count. A String column holds no value.
int completepairs(const Tcolumn& x, const Tcolumn& y, TarrayD& xs, TarrayD& ys);

}  // namespace lumo
