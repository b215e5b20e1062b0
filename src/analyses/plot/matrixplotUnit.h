// Plot > "Matrix plot": the selected block as a raster of gradient colours, one cell per value, row
// 1 at the top, between the smallest and the largest value, optionally smoothed and contoured, with
// the column and row names along the axes.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TmatrixplotForm : public QWidget {
  Q_OBJECT
public:
  explicit TmatrixplotForm(QWidget* owner);
  ~TmatrixplotForm() override;

  void execute();
  // The whole graph from the kept copy and the options. It is no replot of the graph's: a change in
  // the graph's preferences shows at the window's next redraw.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TmyarrayP arr;             // the raster, numrows x numcolumns

  Tgraphbox* PaintBox1;
  QCheckBox *interCheck, *contoursCheck, *xlabelsCheck, *ylabelsCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
};

}  // namespace lumo
