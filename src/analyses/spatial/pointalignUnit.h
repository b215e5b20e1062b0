// Geometry > Point pattern analysis (2D) > "Point alignments": for each point whose neighbourhood
// of a given radius lies inside the points' bounding rectangle, an axial test of whether the
// directions to its neighbours share one axis; the aligned points are marked by a segment along
// that axis and listed with its angle. The search runs as a background task that can be stopped.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpointtree;
class Tpooltask;
class Tresultgrid;

// One search for alignments: the points vec1, vec2 (their tree and bounding rectangle), the radius R,
// alpha and the dispersion filter; it finds the axes thetavec (radians) about the points alignindex,
// 1 .. numlines (both sized NP + 1).
struct Tpointalignrun {
  TarrayD vec1, vec2;
  std::shared_ptr<const Tpointtree> tree;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double R = 0, alpha = 0.1;
  bool filter = false;
  int numlines = 0;
  TarrayD thetavec;
  TarrayI alignindex;

  // True when the circle of radius r about point ind lies within the bounding rectangle.
  bool insideboundary(int ind, double r) const;
  // The axial statistics of the neighbours of point ind nearer than r: mean resultant length Rbar,
  // mean axis thetabar (radians; left as it was with fewer than two neighbours), p and the mean
  // neighbour distance relative to r.
  void insidecircle(int ind, double r, double& Rbar, double& thetabar, double& p, double& mean) const;
};

// Finds the alignments of the run; progress is told the points done of all before each point.
void pointaligncompute(Tpointalignrun& run, const std::function<void(double done, double total)>& progress);

class TpointalignForm : public QWidget {
  Q_OBJECT
public:
  explicit TpointalignForm(QWidget* owner);
  ~TpointalignForm() override;

  // Takes the selection (two columns of equal length, the complete rows as the points), computes with
  // the default radius and alpha, plots and shows the window.
  void execute();
  // Reads radius and alpha and starts the search; its hand-over fills the table and the plot.
  void compute();
  static double dist(double x1, double y1, double x2, double y2);
  void columnsplot();
  void filltable();

  void computeButtonClick();

  TcolumnsP columns;
  int NP = 0;
  TarrayD vec1, vec2;  // the points, in row order
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double R = 0, alpha = 0.1;
  bool autoradius = false;
  int numlines = 0;
  TarrayD thetavec;    // axis of alignment 1 .. numlines, radians
  TarrayI alignindex;  // the point at the centre of alignment 1 .. numlines

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QWidget *TabItemPlot, *TabItemNumbers;
  QLineEdit *alphaEdit, *radiusEdit;
  QPushButton* computeButton;
  QCheckBox* dispersionCheck;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;
  bool processing = false;

private:
  std::shared_ptr<const Tpointtree> tree_;  // over vec1, vec2
  std::unique_ptr<Tpooltask> task_;         // after processing, which it sets
};

}  // namespace lumo
