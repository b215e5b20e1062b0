// Multivariate > Tests > "Multivariate dispersion": whether groups of rows differ in their spread,
// from each row's distance to the centroid of its group in principal-coordinate space, by a one-way
// analysis of variance of those distances with a permutation p, the same test for every pair of
// groups, and a box plot of the distances per group.
#pragma once

#include <QWidget>
#include <memory>

#include "analyses/common/pairwisegrids.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tpooltask;
class Treportview;
class Tresultgrid;
struct grcontext;

class TpermdispForm : public QWidget {
  Q_OBJECT
public:
  explicit TpermdispForm(QWidget* owner);
  ~TpermdispForm() override;

  void execute();
  void compute();
  void fillstringgrid();
  void columnsplot();
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, N = 0, pg = 0;
  TarrayI grouporg, groupn;
  TarrayD z;              // each row's distance to its group's centroid, of the last finished run
  bool computed = false;  // z and the pairs hold a finished run
  Tpairwise pairs;        // p, Bonferroni p and F of each pair of groups
  int errflag = 0;
  bool processing = false;
  grcontext* grc = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview* TMSFMXHTMLText1;
  QComboBox *corrCombo, *pairwiseCombo;
  Tnumberbox* nNumber;
  QPushButton *recomputeButton, *graphsetButton;
  Tresultgrid* pairGrid;
  Tgraphbox* PaintBox1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
