// What the two rarefaction windows share: the graph of their curves, a "Numbers" page with the choice
// of one or two standard deviations above the table, and Copy taking the plot or the table by the
// page in view.
#pragma once

#include "numlib/arrays.h"

class QComboBox;
class QTabWidget;

namespace lumo {

class Tgraphbox;
class Tresultgrid;
struct grcontext;

// A lone curve is red and its confidence curves blue.
inline constexpr Talphacolor curvered = 0xFFFF0000, limitblue = 0xFF0000FF;

// The plot's graph, with axes, drawing on a bitmap of the design size until the box is laid out.
grcontext* setupcurvegraph(Tgraphbox* plot);

// The page with gridCombo ("One-sigma", "Two-sigma", "None") over the grid TMSFMXGrid1.
Tresultgrid* addsigmatab(QTabWidget* tabs, QComboBox*& gridCombo);
// The plot's bitmap when the graph's page is in view, else the table as text.
void copyplotortable(QTabWidget* tabs, Tgraphbox* plot, Tresultgrid* grid);

}  // namespace lumo
