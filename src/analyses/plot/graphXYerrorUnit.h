// Plot > "XY with error bars": the selected columns taken in fours (x, y, x error, y error) and drawn
// as points or lines with black bars of plus and minus each error, and the XY graph's group overlays.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TgraphXYerrorForm : public QWidget {
  Q_OBJECT
public:
  explicit TgraphXYerrorForm(QWidget* owner);
  ~TgraphXYerrorForm() override;

  void execute();
  // The whole graph from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TcolumnsP columns;         // for quadruple k: x, y, x error, y error in columns 4k - 3 .. 4k
  int N2 = 0;                // the number of quadruples

  Tgraphbox* PaintBox1;
  QGroupBox* styleBox;
  QRadioButton *lineRadioButton, *pointsRadioButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck, *flipCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  void adderrorbars(const TarrayD& x, const TarrayD& y, const TarrayD& xerr, const TarrayD& yerr, bool flip);
};

}  // namespace lumo
