// Plot > "Graph": each selected column as a series of its values against their position, or each
// selected row against its column position, as lines, points, silhouettes, bars, steps or stems.
// A lone data column is split into one series per combination of its group labels.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TgraphForm : public QWidget {
  Q_OBJECT
public:
  explicit TgraphForm(QWidget* owner);
  ~TgraphForm() override;

  void execute();
  // The whole graph from the kept copies and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TcolumnsP columns;         // the selected columns, or the series of a group split
  TcolumnsP sourcecolumns;   // the column copy a group split was made from
  TmyarrayP arr;             // the selection as a matrix, for the row mode

  Tgraphbox* PaintBox1;
  QCheckBox *lineCheck, *pointsCheck, *silhouetteCheck, *barsCheck, *stepsCheck, *stemsCheck;
  QCheckBox *logCheck, *avgCheck, *xlabelsCheck, *flipCheck, *rowsCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  void release();
  void plotcolumns(bool flip);
  void plotrows(bool flip);
};

}  // namespace lumo
