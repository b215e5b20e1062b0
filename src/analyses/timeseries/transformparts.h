// What the short-time Fourier and the wavelet transform windows share: the "Plot" page of a graph
// beside its option column, the "Numbers" page, and the taking of a new selection of columns.
#pragma once

#include "sheet/selectioncopy.h"

class QHBoxLayout;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tgraphbox;
class Tresultgrid;

struct Tplotpage {
  QWidget* page = nullptr;
  QHBoxLayout* layout = nullptr;
  Tgraphbox* PaintBox1 = nullptr;
  QWidget* options = nullptr;  // "optionPanel"
  QVBoxLayout* column = nullptr;
};
// The graph "PaintBox1" of window's beside the option column of that width, for the window to fill
// before addplotpage.
Tplotpage makeplotpage(QWidget* window, int width);
// The option column closed by a stretch, and the page added to tabs as "Plot".
void addplotpage(QTabWidget* tabs, const Tplotpage& page);
// The "Numbers" page: a read-only table "TMSFMXGrid1" without fixed columns.
Tresultgrid* addnumberspage(QTabWidget* tabs);

// A new copy of the selected columns in place of columns; false, with columns as they were, when
// there is none.
bool takeselectedcolumns(TcolumnsP& columns);

}  // namespace lumo
