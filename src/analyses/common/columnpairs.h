// The selection of the windows that read two columns as pairs of values on the same rows (x and y of
// points, two angles of one specimen): the checks they share and the pairs they keep.
#pragma once

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QWidget;

namespace lumo {

// The spreadsheet rows on which both columns of columns hold a known value, in row order: x[1..N] and
// y[1..N], and in rows, when given, the block row (1..numrows, as the row attributes of columns are
// indexed) of each pair. A cell of a
// "String" column reads as missing. False, with the message shown, when the copy does not hold
// exactly two columns ("Two columns must be selected"), when their lengths differ, missing cells
// included ("Equal number of values in the two columns required"), or when fewer than two rows are
// complete ("More than one value pair must be given"); the caller then frees its copy.
bool takecolumnpairs(const Tcolumns& columns, TarrayD& x, TarrayD& y, TarrayI* rows = nullptr);

// A point window's fresh copy of the selection into held (the one it kept released) with its pairs in
// x and y (and, when asked for, their block rows in rows). On a refusal the copy is freed and window
// hidden (it shows nothing of a copy it no longer has); false then, and when the copy could not be
// taken.
bool takepointcolumns(TcolumnsP& held, TarrayD& x, TarrayD& y, QWidget* window, TarrayI* rows = nullptr);

}  // namespace lumo
