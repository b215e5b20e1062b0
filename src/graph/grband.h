// The translucent band of a fitted curve between a lower and an upper curve over the same x,
// with its coordinates swapped when the axes are flipped.
#pragma once

#include "graph/grcontext.h"
#include "numlib/arrays.h"

namespace lumo {

// One Polygon (tag 1, fill colour fill, transparent, no outline stroke) through (x[i], lower[i])
// for i = 1..n and then (x[i], upper[i]) for i = n down to 1.
void addbandpolygon(grcontextP grc, const TarrayD& x, const TarrayD& lower, const TarrayD& upper, int n,
                    Talphacolor fill, bool flip);

}  // namespace lumo
