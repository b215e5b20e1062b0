// Univariate > "Multiple proportion CIs": each selected row a percentage (column 1) of a sample of
// size N (column 2), with its exact 95 % interval in a table and a plot of the percentages with
// their interval bars.
#pragma once

#include <QWidget>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TmultiplepropForm : public QWidget {
  Q_OBJECT
public:
  explicit TmultiplepropForm(QWidget* owner);
  ~TmultiplepropForm() override;

  void execute();
  // The plot from the kept vectors and the three check boxes.
  void columnsplot();

  TmyarrayP arr;
  int M = 0, N = 0;
  TarrayD propvec, lovec, hivec;  // percentages; bounds as fractions; missingvalue where unknown
  TarrayI nvec;                   // sample sizes, 2147483647 where unknown
  QStringList rownames;           // the grid's names, kept for its cells made on demand

  grcontextP grc = nullptr;
  Tgraphbox* PaintBox1;
  QCheckBox *confidenceCheck, *flipCheck, *fenceCheck;
  QPushButton* graphsetButton;
  QTabWidget* TabControl1;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  void redraw();
};

}  // namespace lumo
