// Geometry > Point pattern analysis (2D) > "Kernel density": the density of two columns of points
// on a grid of nodes over a square map, with one of four kernels of a given radius, computed on a
// pool thread and shown as a colour raster with optional contours, points, labels, group hulls and
// cropping to the points' convex hull; the "Numbers" tab lists the grid.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tpooltask;
class Tresultgrid;

class Tkerneldens2dForm : public QWidget {
  Q_OBJECT
public:
  enum Tkernel { gaussian = 0, paraboloid = 1, triangular = 2, uniform = 3 };

  explicit Tkerneldens2dForm(QWidget* owner);
  ~Tkerneldens2dForm() override;

  // Takes the selection (two columns of equal length, the complete rows as the points), sets the map
  // area, the default radius and the hull, and shows the window with a white plot.
  void execute();
  // The square map area: 1.05 times the larger range of the points about their centre.
  static void boundgridding(const TarrayD& x, const TarrayD& y, double& minx, double& maxx, double& miny,
                            double& maxy);
  // The density of the points x, y[1..] at the M x N nodes spanning the map area edge to edge, row 1
  // at the top, into grid[1..M][1..N] (sized by the caller): the sum of the kernel terms over pi r^2.
  // progress(percent) is called every 16 columns, from several threads at once. Reads and writes only its
  // arguments.
  static void kerneldens(const TarrayD& x, const TarrayD& y, double minx, double maxx, double miny,
                         double maxy, double radius, Tkernel kernel, std::int32_t M, std::int32_t N,
                         TarrayDD& grid, const std::function<void(int)>& progress);
  // Nothing while the density is computed or before there is one.
  void columnsplot();
  void filltable();

  void computeButtonClick();

  // Runs on the pool thread before the density; empty in the program. Tests hold a run on it or make
  // it fail.
  std::function<void()> taskhook;

  TcolumnsP columns;
  std::int32_t arrM = 0;
  TarrayD arrx, arry;  // the points, in row order
  TarrayI origrow;     // the block row of each point, for its label, group and colour
  TarrayD convexx, convexy;
  TarrayDD grid;  // [1..rows][1..columns], row 1 the top
  double minx = 0, maxx = 0, miny = 0, maxy = 0, radius = 0;
  bool processing = false, computed = false;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QWidget *TabItemPlot, *TabItemNumbers;
  QComboBox* functionCombo;
  Tnumberbox *columnNumberBox, *rowNumberBox;
  QLineEdit* radiusEdit;
  QPushButton* computeButton;
  QCheckBox *dataCheck, *labelsCheck, *convexhullCheck, *contourCheck, *cropCheck;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  void plotmap();
  void blankplot();

  bool framed_ = true;               // the graph's frame setting, off while the plot is blank
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
