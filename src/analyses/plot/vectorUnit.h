// Plot > "Vector plot": one arrow per selected row, from the point in columns 1 and 2 along the
// vector of columns 3 and 4 (components, or a direction in degrees and a length), with an optional
// fifth column of line widths: a flow or displacement field.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tcombotrack;
class Tgraphbox;

class TvectorForm : public QWidget {
  Q_OBJECT
public:
  explicit TvectorForm(QWidget* owner);
  ~TvectorForm() override;

  void execute();
  // The whole plot from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, kept from run to run
  TmyarrayP arr;
  int M = 0, N = 0;  // rows; columns (4 or 5)

  Tgraphbox* PaintBox1;
  QLabel *headLabel, *scaleLabel;
  Tcombotrack* headComboTrack;   // arrowhead length in px, 0 to 12
  Tcombotrack* scaleComboTrack;  // the vectors times 10 to this power, -1 to 1
  QCheckBox *filledCheck, *labelsCheck, *anglesCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
};

}  // namespace lumo
