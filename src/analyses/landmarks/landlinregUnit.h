// Geometry > Landmarks (2D) > "2D Linear regression, 1 indep.": every landmark coordinate regressed
// on one variable, the whole regression tested by Wilks' lambda, and the shape predicted at any value
// of the variable drawn as a deformation of the shape predicted at the middle of its range.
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
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Treportview;
class Tresultgrid;

// The step of a spin box over values of width w: the largest of a 1-2-5 ladder that w exceeds.
double landregstep(double w);

// The dependents' names in the variate list, the first chosen.
void fillregressionlist(QComboBox* varCombo, const Tmyarray& copy);

// What the 2-D and 3-D landmark regressions share. A new selection: the copy, checked by check
// (rows, columns: the refusal, or nullptr), its missing cells replaced by their column's mean, and
// the columns after the first regressed on it while window shows itself busy. False, with the
// message shown and the window hidden, when the copy, the check or the fit fails.
struct Tlandregdata {
  TmyarrayP copy;
  TarrayDD arr;
  Tmultivarregression fit;
};
bool landregtake(QWidget* window, bool& processing, QWidget* closebutton, QProgressBar* bar,
                 const char* (*check)(int rows, int columns), Tlandregdata& out);
// The midrange s0 of x (column 1 of arr, rows 1..M) in score with its range, the spin box's range,
// step and value from it, and the prediction at s0 of the p dependents in meanshape.
void landregstart(QDoubleSpinBox* spin, const TarrayDD& arr, int M, const Tmultivarregression& fit, int p,
                  double& minsco, double& maxsco, double& score, TarrayD& meanshape);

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
