// What the 2-D and 3-D landmark regressions share: the selection and its fit, the scatter, report
// and table pages, the score box, the bottom panel, and the handlers of the scatter and table options.
// Each window adds its own deformation view.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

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
class Tpooltask;
class Treportview;
class Tresultgrid;

// The step of a spin box over values of width w: the largest of a 1-2-5 ladder that w exceeds.
double landregstep(double w);

// The dependents' names in the variate list, the first chosen.
void fillregressionlist(QComboBox* varCombo, const Tmyarray& copy);

// What the 2-D and 3-D landmark regressions share. A new selection: the copy, checked by check
// (rows, columns: the refusal, or nullptr), its missing cells replaced by their column's mean. False,
// with the message shown and the window hidden, when the copy or the check fails.
struct Tlandregdata {
  TmyarrayP copy;
  TarrayDD arr;
  Tmultivarregression fit;
};
bool landregtake(QWidget* window, const char* (*check)(int rows, int columns), Tlandregdata& out);
// The midrange s0 of x (column 1 of arr, rows 1..M) in score with its range, the spin box's range,
// step and value from it, and the prediction at s0 of the p dependents in meanshape.
void landregstart(QDoubleSpinBox* spin, const TarrayDD& arr, int M, const Tmultivarregression& fit, int p,
                  double& minsco, double& maxsco, double& score, TarrayD& meanshape);

class Tlandregparts {
public:
  void filltable();
  // The scatter of one coordinate.
  void columnsplot();

  TmyarrayP orgarr;
  TarrayDD arr;  // every missing cell, x included, replaced by its column's mean
  int M = 0, N = 0;
  Tmultivarregression fit;
  TarrayD meanshape;  // the prediction at the midrange s0
  double minsco = 0, maxsco = 0, score = 0;
  bool computed = false, processing = false;
  std::unique_ptr<Tpooltask> task;  // after processing, which it sets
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
  QDoubleSpinBox* scoreSpin;
  QProgressBar* busyBar;
  Tbottompanel* bottomPanel;

protected:
  ~Tlandregparts();

  // The content, the tab control and the regression pages; then the variable's name and the score box.
  void buildpages(QWidget* window);
  // The bottom panel with the window's help page, the running bar and the copy handler.
  void buildpanel(QWidget* window, const QString& helppage, std::function<void()> copy);
  // The variate list and "Row labels" redraw the scatter, the table's list refills the table.
  void connectpages(QWidget* window);
  // A new selection checked by check and fitted as a background task, the window shown meanwhile; a
  // second start replaces the run. Once fitted it is kept, the lists and the variable's name are
  // set and fitted runs, false when it failed with its message. Where the copy, the check, the fit
  // or fitted fails, the window is hidden with the message shown.
  void takeselection(QWidget* window, const char* (*check)(int rows, int columns),
                     std::function<bool()> fitted);
};

}  // namespace lumo
