// Plot > "Radar chart": one spoke per column and, for each row, a closed polygon through its values
// measured along the spokes (a single column gives one polygon with a spoke per row), over rings
// of equal value, polygonal or circular, with their values.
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

class TradarForm : public QWidget {
  Q_OBJECT
public:
  explicit TradarForm(QWidget* owner);
  ~TradarForm() override;

  void execute();
  // The chart from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, kept from run to run
  TmyarrayP arr;
  int M = 0, N = 0;  // rows and columns of the block

  Tgraphbox* PaintBox1;
  QGroupBox *typeBox, *densityBox;
  QRadioButton *typeNonebutton, *typeRadarbutton, *typePolarbutton;
  QRadioButton *densityCoarsebutton, *densityFinebutton;
  QCheckBox* pointsCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  // The rings of equal value up to a little beyond the largest value c, over K spokes.
  void addrings(double c, int K);
};

}  // namespace lumo
