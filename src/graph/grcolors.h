// The engine's colour vocabulary: the continuous gradients through which values become colours.
#pragma once

#include <array>

#include "graph/grcontext.h"
#include "graph/grpalette.h"  // gradienttable

namespace lumo {

// The opaque colour of value on the context's gradient (colorscheme, colorscalemin/max,
// invertgradient); the missing value is white, an unknown scheme black.
Talphacolor gradientcolor(grcontextP grc, double value);

}  // namespace lumo
