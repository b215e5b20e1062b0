// Axes, ticks and grid, drawn outside (axes) or inside (grid) the plot area, on the canvas and,
// during an export, in SVG and PDF.
//
// Tick values come from niceticks: plain steps of 1, 1.5, 2, 2.5, 5, 7.5 or 10 times a power of ten.
// The radar chart and the 3-D views use it for their own scales.
#pragma once

#include <QPainter>
#include <QString>

#include "graph/grcontext.h"

namespace lumo {

// Tick layout for min..max with count ticks: first, step, last = first + (count - 1) step, the
// decimals the labels need, exponent (labels in scientific notation, only when a tick lies beyond
// 1e-4 .. 1e6 in magnitude) and largerange (labels without decimals). min > max, count <= 1 or a range too
// wide for a double is degenerate: first = last = min, a single tick (step untouched for min > max, else 1).
void niceticks(double min, double max, int count, double& first, double& step, double& last, bool& degenerate,
               int& decimals, bool& exponent, bool& largerange);

// The text of a tick value under a layout's flags: scientific with decimals + 1 significant digits
// ("5E+05") when exponent is on, else fixed-point with no decimals (largerange) or with decimals.
// A fixed-point text with more than 7 digits before the point turns to the scientific form.
QString ticklabel(double v, int decimals, bool exponent, bool largerange);

// The plot area's margins: the least ones, grown so that the tick labels, the text labels of
// categorical axes and the axis titles fit beside the frame, none over another or past the bitmap's
// edge. A ternary graph, or one without axes, keeps the least margins.
void fitmargins(grcontextP grc);

// The ternary corner labels, or the axis lines, the text labels of categorical axes, the numeric
// ticks with their labels and the axis titles. Numeric labels of an axis with a tick beyond 1e-4 ..
// 1e6 in magnitude share one power of ten, written after the axis title ("Distance (x1E+06)").
void drawaxes(grcontextP grc, QPainter& canvas);
// Dashed grey lines at whole units of a power of ten across the plot area; nothing with polargrid.
void drawgrid(grcontextP grc, QPainter& canvas);

}  // namespace lumo
