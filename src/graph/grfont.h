// The font the graph's texts are drawn in, for a window that measures its labels before it lays
// the graph out.
#pragma once

#include <QFont>

#include "graph/grcontext.h"

namespace lumo {

// The graph's font at its font size in pixels.
QFont graphfont(grcontextP grc);

}  // namespace lumo
