// What the two-column circular windows share: their report's number texts and header line, the
// layout of the report with its "Axial (orientations)" option, and the mean direction of a sample.
#pragma once

#include <QString>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QWidget;

namespace lumo {

class Treportview;

// What a report shows for a value that cannot be computed.
inline const QString dash = QStringLiteral("-");
// The general format with 5 significant digits.
QString g5(double x);
// A count, with all its digits.
QString countnumber(int n);
// The names of the two columns in bold italics, the second at the tab stop 200, and a blank line.
QString columnheader(const Tcolumns& columns);

// Lays out report above the panel Panel2 in layout and returns that panel's "Axial (orientations)"
// check box (orientationsCheck, off).
QCheckBox* addreportoption(QWidget* layout, Treportview* report);

// atan2 of the sums of the sines and cosines of v[1..n] x factor, plus 2 pi when negative: the mean
// direction in radians.
double meanangle(const TarrayD& v, int n, double factor);

}  // namespace lumo
