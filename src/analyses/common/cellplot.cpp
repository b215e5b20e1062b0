/*
 * Lays out a plot in which each table cell is one unit square, so frame, viewport and marks share
 * the same coordinates. The frame function writes the labels, colour scale and grid settings into
 * the graph context and then rescales it. The viewport function sets the visible range to cols by
 * rows units. The mark function draws at most one kind of mark in a cell and tells the caller
 * whether to draw the symbol as well.
 */
#include "analyses/common/cellplot.h"

#include <memory>

#include "graph/grareas.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"

namespace lumo {

namespace {

constexpr Talphacolor lightgrey = 0xFFD3D3D3;

}  // namespace

void cellplotframe(grcontextP grc, const QStringList& colnames, int cols, const QStringList& rownames, int rows,
                   double colormin, double colormax) {
  for (int c = 1; c <= cols; ++c)
    addtoplabel(grc, c - 0.5, cols - 1, 10, black, colnames.value(c - 1));
  // Text labels on both axes; the x list is empty, so only the top labels name the columns.
  grc->xlabels = true;
  grc->M = 0;
  grc->xlabeloffset = rows - 0.5;
  grc->ylabels = true;
  grc->N = rows;
  if (!grc->ylabelstringlist) grc->ylabelstringlist = std::make_unique<QStringList>();
  *grc->ylabelstringlist = rownames.mid(0, rows);
  grc->ylabelcolors = TarrayCol(rows + 1, black);
  grc->colorscale = true;
  grc->colorscalemin = colormin;
  grc->colorscalemax = colormax;
  grc->filledpoly = true;
  grc->grid = true;
  setscale(grc);
}

void cellplotviewport(grcontextP grc, int cols, int rows) {
  grc->xscalestart = 0;
  grc->xscaleend = cols;
  grc->yscalestart = 0;
  grc->yscaleend = rows;
}

bool cellsignificance(grcontextP grc, int i, double bottom, double p, Tsigmarks marks) {
  // Cell i covers x from i - 1 to i, so for i = 3 and bottom = 2 the box runs from 2.05 to 2.95
  // both ways.
  if (marks == Tsigmarks::boxed && p < 0.05)
    addrect(grc, i - 0.95, bottom + 0.05, i - 0.05, bottom + 0.95, 1, lightgrey, false, false);
  if (marks == Tsigmarks::crossed && p > 0.05) {
    addline(grc, i - 0.8, bottom + 0.2, i - 0.2, bottom + 0.8, 3, black, Tstrokedash::solid, -1);
    addline(grc, i - 0.8, bottom + 0.8, i - 0.2, bottom + 0.2, 3, black, Tstrokedash::solid, -1);
  }
  // A NaN p fails these comparisons, so the cell gets no mark and its symbol is still drawn.
  return !(marks == Tsigmarks::blank && p > 0.05);
}

}  // namespace lumo
