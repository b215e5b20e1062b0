// Plot > "Pie chart": one pie per selected column, up to five side by side, each slice a row's share
// of its column's total and each row in one colour in every pie; row labels with leader lines, a
// legend of the rows, a doughnut hole, and slices pulled out.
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

class TpiechartForm : public QWidget {
  Q_OBJECT
public:
  explicit TpiechartForm(QWidget* owner);
  ~TpiechartForm() override;

  void execute();
  // The pies from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, kept from run to run
  TcolumnsP columns;

  Tgraphbox* PaintBox1;
  QCheckBox *rowlabelsCheck, *doughCheck, *explodeCheck, *legendCheck;
  QLabel* explodeLabel;
  QComboBox* explodeCombo;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void redraw();
  // Keeps the pies round: the graph's height follows its width and the number of pies.
  void FormResize();
  void addpie(int c, const Tcolumn& column, const TarrayCol& palette);
};

}  // namespace lumo
