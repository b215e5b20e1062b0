// The plot of one cell per column and row of a table of results (a matrix of correlations, the
// indicator values of taxa in groups): names above the columns and beside the rows, a colour scale,
// and for each cell a symbol with a mark of its significance.
#pragma once

#include <QStringList>

#include "graph/grcontext.h"

namespace lumo {

// The first cols of colnames above the columns, the first rows of rownames down the left side
// (the first at the top), the colour scale from colormin to colormax, grid and filled regions on.
void cellplotframe(grcontextP grc, const QStringList& colnames, int cols, const QStringList& rownames, int rows,
                   double colormin, double colormax);
// The viewport over all cells.
void cellplotviewport(grcontextP grc, int cols, int rows);

enum class Tsigmarks { none, crossed, blank, boxed };
// The significance mark of p in the cell of column i (from 1) whose bottom edge is at y = bottom:
// a grey box behind a value below 0.05, or a cross over one above it. False when the cell's symbol
// is left out: above 0.05 with blank marks. p exactly 0.05 is neither.
bool cellsignificance(grcontextP grc, int i, double bottom, double p, Tsigmarks marks);

}  // namespace lumo
