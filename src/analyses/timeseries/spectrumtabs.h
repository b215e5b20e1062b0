// The two result tabs of a spectrum window: "Plot" with the window's result labels in a column
// beside the graph and its "Graph settings" button, and "Numbers" with the two-column table.
#pragma once

#include <QString>

class QGridLayout;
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

}  // namespace lumo
