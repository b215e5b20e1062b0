// Plot > "Polar plot": the selected columns taken in pairs (angle in degrees, radius) and drawn as
// points, lines and spokes from the centre over a polar grid of the window's own; angles run from
// the positive horizontal axis counter-clockwise or, by the geographic convention, clockwise from
// the top.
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

class TpolarplotForm : public QWidget {
  Q_OBJECT
public:
  explicit TpolarplotForm(QWidget* owner);
  ~TpolarplotForm() override;

  void execute();
  // The whole graph from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TcolumnsP columns;         // column 2k - 1 the angles and column 2k the radii of pair k
  int N2 = 0;                // the number of pairs

  Tgraphbox* PaintBox1;
  QCheckBox *pointsCheck, *lineCheck, *arrowCheck, *labelsCheck, *convexCheck, *geoCheck, *columnCheck;
  QGroupBox* gridBox;
  QRadioButton *noneRadio, *coarseRadio, *fineRadio;
  QCheckBox* radvalsCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  // The grid of circles and rays for the largest radius R, drawn under the data.
  void addpolargrid(double R, bool geographic);
};

}  // namespace lumo
