// Plot > "Percentiles": the 1st to 100th percentiles of each selected column, or of each group of a
// single column, as curves and as a table, by rounding to an observed value or by interpolation.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tresultgrid;

class TpercentilesForm : public QWidget {
  Q_OBJECT
public:
  explicit TpercentilesForm(QWidget* owner);
  ~TpercentilesForm() override;

  void execute();
  // The curves and the table from the kept copy and the options; the graph's replot.
  void columnsplot();

  // Percentile i (1..100) of the ascending x[1..n], n >= 1: rank (i/100)(n + 1), interpolated between
  // its neighbours, or rounded to the nearest rank with halves to the even one.
  static double percentile(const TarrayD& x, int n, int i, bool interpolate);

  grcontextP grc = nullptr;
  TcolumnsP columns;

  Tgraphbox* PaintBox1;
  QRadioButton *roundingRadio, *interpolRadio;
  QCheckBox* flipCheck;
  QTabWidget* TabControl1;
  Tresultgrid* TMSFMXGrid;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
};

}  // namespace lumo
