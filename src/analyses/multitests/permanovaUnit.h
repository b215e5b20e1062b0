// Multivariate > Tests > "One-way PERMANOVA": whether groups of rows differ, by a pseudo-F of the
// sums of squared distances between and within the groups with a permutation p, optionally with
// the groups as repeated measures on the same subjects, and the same test for every pair of groups.
#pragma once

#include <QWidget>
#include <memory>

#include "analyses/common/pairwisegrids.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;
class Tresultgrid;

class TpermanovaForm : public QWidget {
  Q_OBJECT
public:
  explicit TpermanovaForm(QWidget* owner);
  ~TpermanovaForm() override;

  void execute();
  void compute();
  void fillstringgrid();
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, N = 0, pg = 0;
  Tpairwise pairs;  // p, Bonferroni p and F of each pair of groups
  bool processing = false;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview* TMSFMXHTMLText1;
  QLineEdit* NEdit;
  QComboBox *corrCombo, *pairwiseCombo;
  QCheckBox* repmeasCheck;
  QPushButton* recomputeButton;
  Tresultgrid* pairGrid;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
