// What the time-series windows share: the two result tabs of a spectrum window ("Plot" with the
// window's result labels in a column beside the graph and its "Graph settings" button, "Numbers"
// with the two-column table), a captioned value label, and the values of a column closed up.
#pragma once

#include <QString>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tgraphbox;
class Tresultgrid;

struct Tspectrumtabs {
  QGridLayout* labels;  // where the window puts its captioned values, one per row
  Tgraphbox* graph;     // PaintBox1, its axes on and titled
  QPushButton* settings;
  Tresultgrid* grid;  // TMSFMXGrid1
};

// Adds the tabs TabItemPlot and TabItemNumbers to tabs, the plot in view; owner is the window.
Tspectrumtabs addspectrumtabs(QTabWidget* tabs, QWidget* owner, const QString& xtitle, const QString& ytitle);

// A bold caption in a new row of layout and beside it the value label of that objectName, empty.
QLabel* addcaptionedvalue(QGridLayout* layout, const char* caption, const char* name);

// The series of a window that takes one column or a time column and a value column. One column:
// each value at its place among the column's cells (its time), so a blank cell leaves a gap. Two
// columns: time and value, pairs with a missing half dropped. The points are counted before
// anything is sized. Returns the message to refuse the selection with (two columns of different
// lengths, toomany for more than maxpairs pairs from two columns, fewer than 2 points), else
// nullptr with the series in t[1..n] and x[1..n]. The selection has one or two columns.
const char* selectedseries(const Tcolumns& columns, std::int32_t maxpairs, const char* toomany, TarrayD& t,
                           TarrayD& x, std::int32_t& n);

// The values of a numeric column that are present, from index 1 in row order: missing cells are
// dropped and the series closes up. n receives their count; the array has n + 1 elements.
TarrayD presentvalues(const Tcolumn& column, std::int32_t& n);

}  // namespace lumo
