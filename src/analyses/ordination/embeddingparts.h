// What the two nonlinear ordination windows share: the neighbour count they preset from the number
// of rows, the table of the two coordinates, and the scatter plot of the rows with its overlays.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QWidget;

namespace lumo {

class Tgraphbox;
class Tresultgrid;

// "Embed neighbors:" for n rows: half of a small selection, 50 up to 200 rows, a tenth beyond.
std::int32_t embedneighbours(std::int32_t n);

// A new copy of the selection in place of arr, its size in n and dims. False when it is refused:
// fewer than 2 rows or columns, or more than 10000 rows (toomany), the message shown, the copy freed
// and the window hidden.
bool takeembeddinginput(QWidget* window, TmyarrayP& arr, const QString& toomany, std::int32_t& n,
                        std::int32_t& dims);

// The overlay switches of the scatter plot.
struct Tembedchecks {
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck;
};
// The five, named and off, each redrawing through redraw when toggled.
Tembedchecks newembedchecks(QWidget* window, const std::function<void()>& redraw);

// The scores table: the row names and "Coord 1", "Coord 2" over coords[r][1..2], r = 1..n.
void fillembedding(Tresultgrid* grid, const Tmyarray& arr, const TarrayDD& coords, std::int32_t n);

// The rows at (x[i], y[i]) with their labels, the overlays of the first group column that checks
// ask for and the spanning tree of dist; with drawn false only the axes' captions are set and
// nothing is rendered.
void plotembedding(Tgraphbox* box, const Tmyarray* arr, bool drawn, const TarrayD& x, const TarrayD& y,
                   std::int32_t n, const TarrayDD& dist, const Tembedchecks& checks);

}  // namespace lumo
