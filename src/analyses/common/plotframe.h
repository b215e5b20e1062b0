// What the windows of the Plot menu share: the window's frame (the graph beside its option column,
// the bottom panel with "Graph settings"), a fresh graph for every run with the window's replot as
// its callback, the two value transforms, the symbol cycle of series, and the spreadsheet row each
// plotted value came from, so that a point always wears its own row's symbol, colour and name.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tcombotrack;
class Tgraphbox;

// The parts of a plot window that its own code reaches.
struct Tplotframe {
  Tgraphbox* PaintBox1 = nullptr;
  QWidget* optionPanel = nullptr;  // 148 px wide, right of the graph
  QVBoxLayout* options = nullptr;  // the window adds its controls here, in order
  Tbottompanel* bottomPanel = nullptr;
  QPushButton* graphsetButton = nullptr;
  QTabWidget* tabs = nullptr;  // the tabbed frame's tab control, the graph page first
};

// Sets window up as a plot window of that objectName, caption and first size: the graph PaintBox1
// filling it left of the option column and above the bottom panel (Close, Copy, Print and "Graph
// settings"); Copy puts the graph's bitmap as last rendered on the clipboard. A Help button only with
// a helppage. End the options with finishoptions.
Tplotframe makeplotframe(QWidget* window, const QString& name, const QString& caption, int width, int height,
                         const QString& helppage = {});
// The same with the graph and its option column as the first page, graphtab, of a tab control
// (TabControl1) that the window adds its other pages to. Copy copies the page in view: the graph's
// bitmap, or the table or report of another page as text. A Help button only with a helppage.
Tplotframe maketabbedplotframe(QWidget* window, const QString& name, const QString& caption, int width,
                               int height, const QString& graphtab, const QString& helppage = {});
// A check box of that objectName, caption and first state, added to layout.
QCheckBox* addoptioncheck(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption,
                          bool on);
// The "Bubble size" label (of objectName labelname) and below it the 0..100 size control
// bubbleComboTrackBar, added to layout.
Tcombotrack* addbubblesize(QWidget* parent, QVBoxLayout* layout, const char* labelname, QLabel*& label);
// The option column width pixels wide, flush against the graph, which takes the rest of the width.
void setoptionwidth(const Tplotframe& frame, int width);
// Pushes the window's options to the top of their column.
void finishoptions(const Tplotframe& frame);

// Throws the last run's graph away and starts one with newgraph's settings, whose preferences window
// replots through replot. What an earlier run's preferences changed does not carry into a new run.
grcontextP freshplotgraph(Tgraphbox* box, std::function<void()> replot);
// Runs a window's checks or plot with the floating-point check on: a fault ends it with the
// application's message. True when it ran through.
bool runplot(const std::function<void()>& plot);

// The window shown in front with its plot drawn, at the sizes the window gives its graphs; hidden
// again, false, when the plot stops on a fault.
bool showplotted(QWidget* window, const std::function<void()>& plot);
// The selection as a matrix into copy (what it held released first) for a window that takes only
// some numbers of data columns: false, with message shown and nothing kept, when columnsok refuses
// the copy's count, or when the copy failed (its error shown).
bool takedatamatrix(TmyarrayP& copy, const std::function<bool(int)>& columnsok, const QString& message);

// The legend lists names, entry k in colour palette[k - 1] (0-based palette); on or off is the
// caller's.
void setserieslegend(grcontextP grc, const QStringList& names, const TarrayCol& palette);
// The colours of the series of columns from the graph's discrete scheme (0-based), with the legend
// of their names on when there are several.
TarrayCol seriespalette(grcontextP grc, const Tcolumns& columns);
// The selection as columns into copy; false, with "No data selected" shown and nothing kept, when
// it holds no data column (or the copy failed, its error shown).
bool takedatacolumns(TcolumnsP& copy);
// Text labels on the position axis (label i at position i) when on, else numbers.
void setpositionlabels(grcontextP grc, bool on, const QStringList& labels);

// "Log Y": a value at or below 0 becomes 0, any other its log10; missing values stay missing.
void logvalues(TarrayD& values);
// "3-point average": each known value the mean of itself and its two neighbours in a snapshot of the
// series; beyond an end, or where a neighbour is missing, the value stands in for that neighbour.
void averagevalues(TarrayD& values);
// Both, log first, as the two check boxes ask.
void transformvalues(TarrayD& values, bool log, bool average);

// The symbol of series k (1-based) when series are told apart by symbol: "Dot" .. "Fill diamond",
// over again after the sixteenth.
QString seriessymbol(int k);

// Values 1..nall of a column (the missing ones included).
TarrayD columnvalues(const Tcolumn& column);
// The known values of column in row order (one-based); in index, when given, the number (1..nall) of
// the value each one is.
TarrayD knownvalues(const Tcolumn& column, TarrayI* index = nullptr);
// The block row (1-based) each value of column came from; element 0 unused.
TarrayI valuerows(const Tcolumns& set, const Tcolumn& column);
// The same for a column of a group split of source (getgroups_ascolumns): the rows of source's
// first column that carry the split column's two group numbers, in row order.
TarrayI splitrows(const Tcolumns& source, const Tcolumn& split);

// The row attributes of each plotted value, read from the row the value came from (element or entry
// i for value i, as the builders take them).
struct Tvaluerows {
  QStringList symbols, names;  // entry i - 1 for value i
  TarrayCol colors;            // one-based
  TarrayI groups;              // group-1 numbers, one-based; missinggroup for a "?" group cell
};
Tvaluerows rowattributes(const Tcolumns& set, const TarrayI& rows);

// Pair plots (x and y, or angle and radius, from columns 2k - 1 and 2k): the colours of the N2 pairs
// from the graph's discrete scheme, with the legend of each pair's first column. Grouped by columns
// the legend is on; otherwise it is off and the first two columns name the axes.
TarrayCol pairpalette(grcontextP grc, const Tcolumns& columns, int N2, bool bycolumns);
// The points of pair k on layer 1: grouped by columns, in the pair's symbol and colour without
// names; otherwise each in its own row's symbol, colour and name.
void addpairpoints(grcontextP grc, const TarrayD& x, const TarrayD& y, int k, Talphacolor colour,
                   const Tvaluerows& rows, bool bycolumns, bool flip);
// Convex hulls of a pair's points: one around the pair in its colour when grouped by columns,
// otherwise one per group of group column 1 (groupcount groups) in the rows' colours.
void addpairhulls(grcontextP grc, const TarrayD& x, const TarrayD& y, Talphacolor colour,
                  const Tvaluerows& rows, int groupcount, bool bycolumns, bool flip);

// True when the columns, taken in runs of width, hold values of the same spreadsheet rows within
// each run (same first row, same length); a run the columns do not fill is not checked.
bool runsonsamerows(const Tcolumns& set, int width);

}  // namespace lumo
