// What the stratigraphic chart draws from, apart from the drawing: the tick scales of its level and
// value axes, their labels, and the pairing of a panel's data with its levels in level order.
//
// Every text made here uses "." as decimal separator, whatever the program's setting.
#pragma once

#include <QColor>
#include <string>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

namespace lumo {

// Tick scale for FMN..FMX with N ticks: first tick VALMIN, tick step STEP, end VALMAX, and in
// maxdecimals the decimals of the widest 5-digit general text among the ticks inside FMN..FMX.
// IFAULT = 1, the four results keeping their values, when FMN > FMX or N <= 1 (or the range is too
// wide for a double's steps); else 0.
void SCALE(double FMN, double FMX, int N, double& VALMIN, double& STEP, double& VALMAX, int& IFAULT,
           int& maxdecimals);

// The ticks of a scale, placed by adding the step again and again from valmin while below valmax:
// valmax itself is reached only when the sums' rounding leaves the last one just below it.
std::vector<double> scaleticks(double valmin, double step, double valmax);

// A tick label: v rounded to 7 significant digits, in fixed notation with that many decimals (the
// general format when it has more than 7 digits before the point).
std::string scalelabel(double v, int decimals);

// A panel's rows in level order: L[k] the k-th smallest level (1..N) and P[k] the position of its row
// in the level column. Rows without a level take no part.
struct Tpanellevels {
  TarrayD L;
  TarrayI P;
  int N = 0;
};
Tpanellevels sortlevels(const Tcolumn& levels);

// A data column's values in that order: the value of the row each sorted level came from, missing
// for a row beyond the column's own values (and for every row of a text column).
TarrayD pairvalues(const Tcolumn& column, const Tpanellevels& levels);
// The text of the row of place k of a text column; false when the column has no text there.
bool pairtext(const Tcolumn& column, const Tpanellevels& levels, int k, QString& text);

// The fill of a "Zones" box: the colour of the chronostratigraphic unit of that exact name (letter
// case included), white for any other text.
QColor zonecolour(const QString& name);

}  // namespace lumo
