// Plot > "Normal probability plot": the sorted values of each selected column, or of each group of a
// single column, against the normal order statistic medians, with a reference line and the
// correlation coefficient of the plot.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QTabWidget;

namespace lumo {

class Treportview;
class Tresultgrid;

class TnormprobForm : public QWidget {
  Q_OBJECT
public:
  explicit TnormprobForm(QWidget* owner);
  ~TnormprobForm() override;

  void execute();
  // The table, the report and the graph from the kept copy; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;
  TcolumnsP columns;        // the selected columns, or the series of a group split
  TcolumnsP sourcecolumns;  // the copy a group split was made from
  bool groupdata = false;

  Tgraphbox* PaintBox1;
  Treportview* TMSFMXHTMLText1;
  QTabWidget* TabControl1;
  Tresultgrid* TMSFMXGrid;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  void release();
};

}  // namespace lumo
