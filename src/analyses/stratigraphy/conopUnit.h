// Stratigraphy > "Constrained optimization": the first and last appearances of taxa (a FAD and a LAD
// column per taxon) observed at levels in sections (rows) ordered into one composite sequence by
// simulated annealing under a placement penalty that respects every observed coexistence; with the
// history of the search, the composite ranges and the placed ranges in each section.
#pragma once

#include <memory>

#include <QWidget>

#include "numlib/arrays.h"
#include "numlib/conop.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tpooltask;

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tresultgrid;

// The annealing options as the run uses them, each value that fails its check replaced (with its
// message shown) by the value the run takes instead.
struct Tconopoptions {
  int coolsteps = 300;
  int trials = 100;
  double temperature = 400;
  double ratio = 0.95;
};
Tconopoptions checkconopoptions(double coolsteps, double trials, double temperature, double coolpercent);

// Why a selection of sections x (FAD, LAD) column pairs cannot be sequenced; empty when it can.
QString conoprefusal(const Tmyarray& arr);

class TconopForm : public QWidget {
  Q_OBJECT
public:
  explicit TconopForm(QWidget* owner);
  ~TconopForm() override;

  // Takes the selection and shows the window; nothing is computed until "Compute".
  void execute();
  void goButtonClick();
  void optimplot();
  void fillrangegrid();
  void sectionsplot();
  void sectionComboChange();

  TmyarrayP arr;
  int arrM = 0, arrN = 0;
  bool computed = false;
  bool processing = false;
  Tconop conop;  // the tables of the last run
  TarrayD Thistory, Phistory;
  TarrayI BSTPRM;
  double BSTPEN = 0;

  QTabWidget* TabControl1;
  Tnumberbox *coolstepsNumber, *trialsNumber, *tempNumber, *coolNumber;
  QGroupBox* GroupBox1;
  QRadioButton *firstRadio, *randomRadio;
  QPushButton* goButton;
  QLabel *tempLabel, *penaltyLabel;
  QProgressBar* TMSFMXProgressBar1;
  Tgraphbox *PaintBox1, *PaintBox2;
  QPushButton *graphsetButton1, *graphsetButton2;
  Tresultgrid* rangeGrid;
  QComboBox* sectionCombo;
  Tbottompanel* bottomPanel;
  QWidget* Layout1;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  void clearresults();
};

}  // namespace lumo
