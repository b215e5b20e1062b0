// Geometry > Point pattern analysis (2D) > "Nearest neighbours": the Clark-Evans test of complete
// spatial randomness on two columns of point coordinates, with the histogram of the
// nearest-neighbour distances against their Poisson expectation and a table of each point's
// neighbour distance and direction.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Treportview;
class Tresultgrid;

class TneighbourForm : public QWidget {
  Q_OBJECT
public:
  explicit TneighbourForm(QWidget* owner);
  ~TneighbourForm() override;

  // Takes the selection (two columns of equal length, the complete rows as the points), computes and
  // shows the window.
  void execute();
  // Area, nearest neighbours, statistics, report, table and plot from the kept points.
  void compute();
  // The histogram of the distances with the expected curve, from what compute left.
  void columnsplot();
  // The area of the convex hull of (x1[i], y1[i]), i = 1 .. Length(x1) - 1, right with collinear
  // and repeated points: 0 when the points lie on one line.
  static double convexarea(const TarrayD& x1, const TarrayD& y1);

  void areaComboChange();
  void edgeComboChange();
  void binsSpinChange();

  TcolumnsP columns;
  TarrayD vec1, vec2;  // the points, in row order
  TarrayD nndists;     // each point's distance to its nearest neighbour
  int N = 0;
  double startbin = 0, endbin = 0;
  double dmean = 0, delta = 0;
  bool computed = false;  // nndists and delta hold a finished computation

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QWidget *TabItemRose, *TabItemStats, *TabItemDist;
  QComboBox *areaCombo, *edgeCombo;
  QSpinBox* binsSpin;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Treportview* TMSFMXHTMLText1;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
