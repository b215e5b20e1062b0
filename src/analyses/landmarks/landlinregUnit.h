// Geometry > Landmarks (2D) > "2D Linear regression, 1 indep.": every landmark coordinate regressed
// on one variable, the whole regression tested by Wilks' lambda, and the shape predicted at any value
// of the variable drawn as a deformation of the shape predicted at the middle of its range.
#pragma once

#include <QWidget>

#include "analyses/linear/multivarregression.h"
#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Treportview;
class Tresultgrid;

// The step of a spin box over values of width w: the largest of a 1-2-5 ladder that w exceeds.
double landregstep(double w);

class TlandlinregForm : public QWidget {
  Q_OBJECT
public:
  explicit TlandlinregForm(QWidget* owner);
  ~TlandlinregForm() override;

  void execute();
  void compute();
  void filltable();
  // The scatter of one coordinate and the deformation at the spin box's value.
  void columnsplot();
  void columnsplot2();

  TmyarrayP orgarr;
  TarrayDD arr;  // every missing cell, x included, replaced by its column's mean
  int M = 0, N = 0;
  Tmultivarregression fit;
  TarrayD meanshape;  // the prediction at the midrange s0
  double minsco = 0, maxsco = 0, score = 0;
  double xstart = 0, ystart = 0, xend = 1, yend = 1;
  bool computed = false, first = false, processing = false;
  int error = 0;
  grcontextP grc = nullptr, grc2 = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox *PaintBox1, *PaintBox2;
  QComboBox *varCombo, *gridCombo;
  QCheckBox* labelsCheck;
  QPushButton *graphsetButton, *graphsetButton2;
  QLabel *slopeLabel, *intLabel, *erraLabel, *errbLabel, *rLabel, *pLabel, *indvarLabel;
  Treportview* stat_HTMLText;
  Tresultgrid* TMSFMXGrid1;
  QCheckBox *splineCheck, *jacobiCheck, *linkCheck, *vectorCheck;
  QDoubleSpinBox* scoreSpin;
  QSpinBox* gridlinesSpin;
  QProgressBar* busyBar;
  Tbottompanel* bottomPanel;

private:
  TarrayI allrows() const;
};

}  // namespace lumo
