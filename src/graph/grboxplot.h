// The box plot of one sample at one place of the category axis: box from the lower to the upper
// quartile, median line, whiskers with caps, and optionally outliers and a notched box.
#pragma once

#include "graph/grcontext.h"

namespace lumo {

// values[1..n] must all be present; they come back sorted ascending. The box stands at position a
// of the category axis and is b / 2 wide. method 1 takes interpolated quartiles, any other value
// the nearest rank. With outliers, values beyond 1.5 interquartile ranges from the box are marked
// by a Circle, beyond 3 by a Star, and flags[k] (zero-based, at least n + 1 entries) is set for each
// marked sorted value k; flags 1..n are cleared first. flip lays the box along the x axis. An empty
// vector adds nothing.
void addboxplot(grcontextP grc, TarrayD& values, double a, double b, std::int32_t method, bool notch,
                bool outliers, bool flip, Talphacolor fillcolor, TarrayBool& flags);

}  // namespace lumo
