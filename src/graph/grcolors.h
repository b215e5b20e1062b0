// The engine's colour vocabulary: the continuous gradients through which values become colours.
#pragma once

#include <array>

#include "graph/grcontext.h"

namespace lumo {

// The viridis colour map: 256 rows of red, green and blue, each 0 to 1, from dark violet at row 0
// to yellow at row 255. Read by the "Blue-yellow" gradient and by other parts of the program.
extern const std::array<std::array<double, 3>, 256> gradienttable;

// The opaque colour of value on the context's gradient (colorscheme, colorscalemin/max,
// invertgradient); the missing value is white, an unknown scheme black.
Talphacolor gradientcolor(grcontextP grc, double value);

}  // namespace lumo
