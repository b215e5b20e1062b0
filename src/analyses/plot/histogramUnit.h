// Plot > "Histogram": one histogram per selected column, or per group of a single column, over the
// same bins, with fitted normal and kernel density curves, exact confidence bars on the counts, a
// mirrored second series, and a table of the bins.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tresultgrid;

class ThistogramForm : public QWidget {
  Q_OBJECT
public:
  explicit ThistogramForm(QWidget* owner);
  ~ThistogramForm() override;

  void execute();
  // The graph from the kept copy, the bins and the options; the graph's replot.
  void columnsplot();
  // The table of the bins, binned as the bars are.
  void fillgrid();

  void binsSpinChange();
  void startEditChange();
  void endEditChange();

  grcontextP grc = nullptr;
  TcolumnsP columns;
  int numbins = 1;
  double startbin = 0, endbin = 0;
  bool err = false;  // the input failed its check: nothing is drawn

  Tgraphbox* PaintBox1;
  QSpinBox* binsSpin;
  QLineEdit *startEdit, *endEdit;
  QCheckBox *confidenceCheck, *normalCheck, *kernelCheck, *flipCheck, *bihistogramCheck;
  QTabWidget* TabControl1;
  Tresultgrid* TMSFMXGrid1;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  void redrawandfill();
  bool readedge(const QLineEdit* edit, double& edge) const;
};

}  // namespace lumo
