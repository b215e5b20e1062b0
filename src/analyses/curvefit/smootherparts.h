// What the smoothing spline and LOESS windows share: the display options, the task and graph they
// start with, the start of each drawing and its confidence band.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "graph/grcontext.h"
#include "numlib/arrays.h"

class QCheckBox;
class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;

struct Tsmootherchecks {
  QCheckBox *labels = nullptr, *points = nullptr, *flip = nullptr, *reverse = nullptr;
};
// "Labels", "Data points" (on), "Flip axes" and "Reverse x axis", added to the options.
Tsmootherchecks addsmootherchecks(QWidget* panel, QVBoxLayout* options);

// The bottom panel's bar "TMSFMXProgressBar1" and the pool task with a Stop button that shows its
// work there; the plot's graph a white 381 x 345 bitmap with axes and filled bands, drawn by redraw.
std::unique_ptr<Tpooltask> startsmoother(QWidget* window, Tbottompanel* panel, bool& processing,
                                         Tgraphbox* plot, QProgressBar*& bar, std::function<void()> redraw);

// The plot's graph emptied and set for a new drawing: axes flipped or the x axis reversed as asked,
// the axes named.
grcontextP startsmootherplot(Tgraphbox* plot, bool flip, bool reverse, const QString& xname,
                             const QString& yname);
// The band between lower and upper over x: filled in red, or where the graph fills no polygons its two
// edges as blue lines of width.
void addsmootherband(grcontextP grc, const TarrayD& x, const TarrayD& lower, const TarrayD& upper, int n,
                     int width, bool flip);

}  // namespace lumo
