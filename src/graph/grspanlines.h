// The grey Lines of a spanning tree found elsewhere (for distances in more dimensions than the
// plot's), drawn as the group overlays (groverlays.h) draw the tree they find themselves.
#pragma once

#include <vector>

#include "graph/grcontext.h"
#include "numlib/spanningtree.h"

namespace lumo {

// Each edge joins rows a and b of x and y (one-based); an edge with an unusable end is left out.
void addspanningtree(grcontextP grc, const TarrayD& x, const TarrayD& y, const std::vector<Tspanedge>& edges,
                     bool flip);

}  // namespace lumo
