// The Matrix kind: a matrix of values shown as a raster of gradient colours over a rectangle of the
// world, optionally cut to the disc of radius 90 about the origin (spherical maps) or to the unit
// equilateral triangle (ternary plots).
//
// Row 1 of the matrix is drawn at the top, next to y2; column 1 at the left, next to x1. Matrices
// of more than 8192 rows or columns are sampled at every second, fourth, ... row or column, so the
// raster never exceeds 8192 pixels a side. On the canvas the raster covers what was drawn in the
// plot area before it; SVG carries it as an inline PNG; in PDF it places the image resource that
// the render driver writes from the graph's first Matrix.
#pragma once

#include <QPainter>

#include "graph/grcontext.h"

namespace lumo {

// The clip shapes of a Matrix (its symbol field).
enum : std::int32_t { rasternoclip = 0, rastercircle = 1, rastertriangle = 2 };

// Appends a Matrix over x1..x2 (left edge of column 1 to right edge of the last column) and y1..y2
// (bottom edge of the last row to top edge of row 1) with its own copy of matrix[1..][1..].
// smooth interpolates between cells when the raster is scaled. A matrix without row 0 throws
// rangeerror.
void addmatrix(grcontextP grc, const TarrayDD& matrix, double x1, double y1, double x2, double y2,
               std::int32_t tag, std::int32_t clip, bool smooth);
// The same taking matrix itself rather than a copy, for a raster made only to be drawn: a large one
// is neither copied nor freed on the window's thread as it is handed over.
void addmatrix(grcontextP grc, TarrayDD&& matrix, double x1, double y1, double x2, double y2,
               std::int32_t tag, std::int32_t clip, bool smooth);

// The smallest and largest known value of matrix[1..][1..] (the missing value and NaN skipped), the
// range a raster's colour scale spans; false, with lo and hi untouched, when there is none.
bool knownrange(const TarrayDD& matrix, double& lo, double& hi);

// True when the Matrix has cells and its rectangle overlaps the viewport with some area; one that
// does not is not drawn at all.
bool matrixmeetsviewport(grcontextP grc, const grobject& o);

void drawraster(grcontextP grc, int index, QPainter& canvas);

}  // namespace lumo
