// The two colour-bearing decorations of a graph: the legend in the top margin and the colour-scale
// bar in the right margin, on the canvas and, during an export, in SVG and PDF.
#pragma once

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <functional>

#include "graph/grcontext.h"

namespace lumo {

// legendstringlist's entries, four to a column filled column by column, each after a short thick
// line in its colour from legendcolors (index 1 to n; an entry without a colour is black). When the
// columns would be too narrow for their entries, they are as wide as the widest one, and when the top
// margin cannot hold them all, the last place says how many are not shown.
void drawlegend(grcontextP grc, QPainter& canvas);
// A bar a third of the plot area's height, centred on it, in the colours of the context's gradient
// from colorscalemin at the bottom to colorscalemax at the top, with four value labels.
void drawcolorscale(grcontextP grc, QPainter& canvas);
// The width the colour-scale bar and its labels take from the right edge of the bitmap: 60 px, or
// more when a label is too wide for the usual place.
double colorscaleroom(grcontextP grc, const QFontMetricsF& metrics);

// The group key (groupkeys) inside framerect, in the corner where its box covers the fewest points
// of the graph and then the least of what the canvas shows already (drawn last, it sees all of it);
// without axes the bitmap's corners are candidates as well. On a white ground. Each symbol is an
// object appended to the list for drawone to draw and taken away again. When the plot area is too short for
// every entry, the last line says how many groups are left out instead of printing over the frame.
void drawgroupkey(grcontextP grc, QPainter& canvas, const QRectF& framerect,
                  const std::function<void(int)>& drawone);

// The whole key, every entry, as drawgroupkey draws it: its size in the canvas's font, and the key
// drawn with its top left corner at topleft (for a view that is no graph of its own).
QSizeF groupkeysize(grcontextP grc, QPainter& canvas);
void paintgroupkey(grcontextP grc, QPainter& canvas, QPointF topleft,
                   const std::function<void(int)>& drawone);

}  // namespace lumo
