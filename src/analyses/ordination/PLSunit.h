// Multivariate > Ordination > "Partial Least Squares (PLS)": two blocks of variables measured on the
// same rows (the first p1 selected columns, which the user gives, and the rest), the singular value
// decomposition of their cross-covariance or cross-correlation with a permutation test of each
// axis's share of the squared covariance, the scores of both blocks, the loadings, a scatter plot
// of any two score axes and a bar plot of the loadings.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QProgressBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
struct Tplsrun;
struct grcontext;
class Tgraphbox;
class Tresultgrid;

class TplsForm : public QWidget {
  Q_OBJECT
public:
  explicit TplsForm(QWidget* owner);
  ~TplsForm() override;

  void execute();
  void compute();
  void fillscores();
  void filloadings();
  void columnsplot();
  void columnsplot2();

  void recomputeButtonClick();
  void copyButtonClick();

  TmyarrayP arrorg;
  int M = 0, N = 0, p1 = 0, p2 = 0, pmin = 0;
  TarrayDD arr, R12, F1, F2;
  TarrayD D;
  TarrayDD scores;   // M x 2 pmin: the block-1 scores on axes 1..pmin, then the block-2 ones
  TarrayDD distmat;  // M x M, made when the spanning tree is first drawn after a computation
  bool computed = false;
  grcontext *grc = nullptr, *grc2 = nullptr;
  bool processing = false;
  QProgressBar* TMSFMXProgressBar1;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tresultgrid *summaryGrid, *TMSFMXGrid1, *TMSFMXGrid2;
  QComboBox* matrixCombo;
  QLabel* sqcovarLabel;
  QLineEdit* permutEdit;
  QPushButton* recomputeButton;
  Tgraphbox *PaintBox1, *PaintBox2;
  QComboBox *xblockCombo, *xaxisCombo, *yblockCombo, *yaxisCombo, *axisCombo;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *biplotCheck;
  QRadioButton *block1Radio, *block2Radio;
  QPushButton *graphsetButton, *graphsetButton2;
  Tbottompanel* bottomPanel;

private:
  void clearresults();
  // The results of a complete run into the window.
  void showrun(Tplsrun& run, bool correlation);
};

}  // namespace lumo
