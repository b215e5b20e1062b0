// Plot > "Stacked chart": the selected columns (the series) stacked row by row, as one bar per row
// or as bands across the rows; values as they are or as percentages of their row's total, with the
// rows evenly spaced and labelled or placed by the first column's values.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TstackedchartForm : public QWidget {
  Q_OBJECT
public:
  explicit TstackedchartForm(QWidget* owner);
  ~TstackedchartForm() override;

  void execute();
  // The chart from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TmyarrayP arr;             // rows the categories, columns the series

  Tgraphbox* PaintBox1;
  QLabel* typeLabel;
  QComboBox* typeComboBox;
  QCheckBox *flipCheck, *percCheck, *xvaluesCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
};

}  // namespace lumo
