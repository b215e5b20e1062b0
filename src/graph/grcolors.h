// The engine's colour vocabulary: the continuous gradients through which values become colours.
#pragma once

#include <array>

#include "graph/grcontext.h"
#include "graph/grpalette.h"  // gradienttable

namespace lumo {

// The opaque colour of value on the context's gradient (colorscheme, colorscalemin/max,
// invertgradient); the missing value is white, an unknown scheme black.
Talphacolor gradientcolor(grcontextP grc, double value);
// As gradientcolor, but the missing value takes the colour of the gradient's end (where the largest
// values lie), so that a hole in a raster shows as a colour of the map rather than as paper.
Talphacolor rastercolor(grcontextP grc, double value);
// The opaque colour at e (0 to 1) of gradient scheme (0 "Cold-hot" .. 5 "Blue-yellow"); an unknown
// scheme is black.
Talphacolor schemecolor(int scheme, double e);

}  // namespace lumo
