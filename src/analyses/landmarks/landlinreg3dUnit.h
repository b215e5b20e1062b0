// Geometry > Landmarks (3D) > "3D Linear regression, 1 indep.": every 3-D landmark coordinate
// regressed on one variable, tested by Wilks' lambda, and the shape predicted at any value of the
// variable shown as a rotatable deformation of the shape predicted at the middle of its range.
#pragma once

#include <QWidget>

#include "analyses/common/multivarregression.h"
#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tlandviewport;
class Treportview;
class Tresultgrid;
struct Tvec3;

class Tlandlinreg3dForm : public QWidget {
  Q_OBJECT
public:
  explicit Tlandlinreg3dForm(QWidget* owner);
  ~Tlandlinreg3dForm() override;

  void execute();
  void compute();
  void filltable();
  void columnsplot();
  void plotpoints();
  void setsticksize();

  TmyarrayP orgarr;
  TarrayDD arr;  // every missing cell, x included, replaced by its column's mean
  int M = 0, N = 0;
  Tmultivarregression fit;
  TarrayD meanshape;  // the prediction at the midrange s0
  double minsco = 0, maxsco = 0, score = 0;
  bool computed = false, processing = false;
  int error = 0;
  grcontextP grc = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QComboBox *varCombo, *gridCombo;
  QCheckBox* labelsCheck;
  QPushButton* graphsetButton;
  QLabel *slopeLabel, *intLabel, *erraLabel, *errbLabel, *rLabel, *pLabel, *indvarLabel;
  Treportview* stat_HTMLText;
  Tresultgrid* TMSFMXGrid1;
  Tlandviewport* viewport;
  QDoubleSpinBox* scoreSpin;
  QProgressBar* busyBar;
  Tbottompanel* bottomPanel;

private:
  Tvec3 shownposition(int k) const;
};

}  // namespace lumo
