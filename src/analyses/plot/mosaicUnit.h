// Plot > "Mosaic plot": a contingency table of counts as a mosaic, each column as wide as its share of
// the grand total and each cell within it as high as its share of the column, so that a cell's area
// is its count's share. The table is two columns of counts, or one column of counts classified by
// two Group columns, or by three (one band of the mosaic per label of the first).
#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

class TmosaicForm : public QWidget {
  Q_OBJECT
public:
  explicit TmosaicForm(QWidget* owner);
  ~TmosaicForm() override;

  void execute();
  // The mosaic from the kept copy and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TmyarrayP arr;             // the counts, missing ones set to 0
  int dims = 0;              // classifications: 2 or 3
  int N1 = 0, N2 = 0, N3 = 0;

  Tgraphbox* PaintBox1;
  QLabel* Label1;
  QSlider* spacingTrack;  // the gap between cells and columns, in the mosaic's units
  QGroupBox* annotationBox;
  QRadioButton *noneRadio, *givenRadio, *percentRadio;
  QCheckBox* hidezeroCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  // Why the copy cannot be drawn, or nothing when it can; sets dims and N1, N2, N3.
  QString tableproblem();
  void annotate(double left, double top, double width, double height, double v, double S);
  // The cells of one column of the mosaic, width wide, from top down: each a share of span as high
  // as its count is of the column's total; with labels, the cell's label turned up at its foot
  // (raised by labelrise). Returns the height below the column's last gap.
  using Tcells = std::vector<std::pair<int, double>>;  // (label number, count), by label number
  double addcolumn(double x, double top, double width, double span, const Tcells& cells, double S, double b,
                   const TarrayCol& palette, const QStringList* labels, double labelrise);
  void plottable(double b);
  void plottwogroups(double b);
  void plotthreegroups(double b);
};

}  // namespace lumo
