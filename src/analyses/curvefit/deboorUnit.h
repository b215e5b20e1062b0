// Model > "Smoothing spline": the cubic smoothing spline of x-y points with standard errors in y,
// drawn with the points and their error bars, tabulated at the given points and at a column of
// interpolation x values; the smoothing factor can be chosen by leave-one-out cross-validation,
// and a bootstrap within the points' errors gives 95 % limits.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/smoothspline.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tgraphbox;
class Tresultgrid;

class TdeboorForm : public QWidget {
  Q_OBJECT
public:
  explicit TdeboorForm(QWidget* owner);
  ~TdeboorForm() override;

  void execute();
  // Fits with the current smoothing factor and shows the fit; a failed fit leaves what is shown.
  void compute();
  void columnsplot();
  void fillgrid();

  void computeButtonClick();
  void crossvalButtonClick();
  void bootstrapButtonClick();
  // The leave-one-out factor of the merged points, or -1 when none could be chosen; a foreground
  // run of what "Optimize smoothing" runs as a task.
  double crossvalidate();
  void bootstrap();
  void redraw();

  TcolumnsP columns;
  Tcolumn *col1 = nullptr, *col2 = nullptr;
  int ncols = 0;
  // The complete pairs in selection order with their errors and optional columns 5 to 7.
  std::int32_t npoints = 0;
  TarrayD x, y, dy, dx1, dx2, dy2;
  // Sorted by x with tied x merged: what the spline is fitted to.
  std::int32_t npointsred = 0;
  TarrayD xred, yred, dyred, indred;
  std::int32_t ninterp = 0;
  TarrayD interpx, interpy, diff, expy;
  Tsmoothspline spline;  // the fit shown: a, err, ilo
  TarrayDD coefsm;
  double smoothfactor = 1;
  bool haveboot = false;
  Tsplinelimits limits;  // interplo .. confhi
  Tgasdev gasdev;        // iset, gset
  bool processing = false;

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QLineEdit* smoothEdit;
  QPushButton *computeButton, *crossvalButton, *bootstrapButton, *graphsetButton;
  QCheckBox *monotoneCheck, *labelsCheck, *pointsCheck, *flipCheck, *reverseCheck, *errorbarCheck, *confCheck;
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  bool fitted_ = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  double splinevalue(double t);
};

}  // namespace lumo
