// Multivariate > Ordination > "Discriminant analysis (LDA)": canonical variates of the selected
// variables for the groups of the first group column, with the scores and loadings, the
// classification of every row by Mahalanobis distance to the group means (with all rows and with
// each row left out), the confusion matrix and the group centroids; a histogram of the discriminant
// for two groups, a scatter plot of the canonical axes for more.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/discriminant.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tpooltask;
struct grcontext;
class Tgraphbox;
class Tresultgrid;

class TdiscrimForm : public QWidget {
  Q_OBJECT
public:
  explicit TdiscrimForm(QWidget* owner);
  ~TdiscrimForm() override;

  void execute();
  // The computation on the copy's matrix B (centred in place), with the eigenvalue panel; errtype 0,
  // or 1 when nothing could be classified, 2 when the leave-one-out classification stopped.
  void cva(TarrayDD& B, int n, int mk, const TarrayI& groups, int ng, int& errtype);
  // The message of a failed classification and the eigenvalue panel of res.
  void showfailure(cvafailure f);
  void fillscoretable();
  void filloadtable();
  void fillcentroidtable();
  void fillclasstable(int errtype);
  void fillconfustable();
  void columnsplot();

  void binsSpinChange();
  void copyButtonClick();

  TmyarrayP arr;
  int m = 0, n = 0;
  bool computed = false;
  Tcvaresult res;
  int numbins = 10;
  double startbin = 0, endbin = 0;
  grcontext* grc = nullptr;
  bool processing = false;
  QProgressBar* TMSFMXProgressBar1;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QComboBox *pc1Combo, *pc2Combo;
  QLabel* pc2Label;
  QCheckBox *ellipseCheck, *convexCheck, *labelsCheck, *biplotCheck, *grouplabelsCheck, *jackCheck;
  QLabel* binsLabel;
  QSpinBox* binsSpin;
  QPushButton* graphsetButton;
  // The eigenvalue panel's rows 1 to 4: the axis number, e1Label.. and p1Label...
  QLabel *axisLabel[4], *eLabel[4], *pLabel[4];
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2, *TMSFMXGrid3, *TMSFMXGrid4, *TMSFMXGrid5;
  QRadioButton *matCRadio, *matWCRadio;
  QLabel* percLabel;
  Tbottompanel* bottomPanel;

private:
  bool refuse(const QString& message);
  void showpanelrow(int k, bool shown);
};

}  // namespace lumo
