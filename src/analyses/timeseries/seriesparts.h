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

// The values of a numeric column that are present, from index 1 in row order: missing cells are
// dropped and the series closes up. n receives their count; the array has n + 1 elements.
TarrayD presentvalues(const Tcolumn& column, std::int32_t& n);

}  // namespace lumo
