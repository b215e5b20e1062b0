// What the time-series windows share: the two result tabs of a spectrum window ("Plot" with the
// window's result labels in a column beside the graph and its "Graph settings" button, "Numbers"
// with the two-column table), a captioned value label, and the values of a column closed up.
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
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
// The same tabs with the window's own controls, in their order, in the column beside the graph in
// place of the value labels (labels is then null).
Tspectrumtabs addplottabs(QTabWidget* tabs, QWidget* owner, const QString& xtitle, const QString& ytitle,
                          std::initializer_list<QWidget*> options);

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

// The "Plot style" combo of the correlogram windows (plotCombo): "Line", "Bars", "Points", "Line"
// chosen.
QComboBox* plotstylecombo();
enum : int { plotstyleline = 0, plotstylebars = 1, plotstylepoints = 2 };
// values[1..] drawn in the style of plotCombo item style, value i at x = i + offset - 1: a solid
// line, bar `series` of `seriescount` at each position, or dots.
void addstyledseries(grcontextP grc, const TarrayD& values, std::int32_t offset, int style,
                     Talphacolor colour, std::int32_t series, std::int32_t seriescount);

// The mean of the values of v[first..last] that are present, summed as offsets from the first of
// them so that a constant stretch gives its value exactly (and squares about it exactly 0); count
// receives their number, 0 giving a mean of 0.
double presentmean(const TarrayD& v, std::int32_t first, std::int32_t last, std::int32_t& count);

}  // namespace lumo
