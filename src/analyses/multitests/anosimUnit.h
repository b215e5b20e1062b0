// Multivariate > Tests > "One-way ANOSIM": whether groups of rows differ, from the ranks of the
// distances between the rows, with a permutation p, the same test for every pair of groups and a
// box plot of the ranked distances between and within the groups.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "analyses/common/pairwisegrids.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tgraphbox;
class Tnumberbox;
class Treportview;
class Tresultgrid;
struct grcontext;

class TanosimForm : public QWidget {
  Q_OBJECT
public:
  explicit TanosimForm(QWidget* owner);
  ~TanosimForm() override;

  void execute();
  void compute();
  void fillstringgrid();
  void columnsplot();
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, N = 0, ng = 0;
  TarrayI grouporg;
  TarrayDD cmat;                   // the ranked distances of all rows, below the diagonal
  bool ranked = false;             // cmat holds the ranks of a finished computation
  std::vector<TarrayD> boxvalues;  // cmat's ranks by box of the plot (between, group 1 ...), sorted
  Tpairwise pairs;                 // p, Bonferroni p and R of each pair of groups
  bool processing = false;
  grcontext* grc = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview* TMSFMXHTMLText1;
  QComboBox *corrCombo, *pairwiseCombo;
  Tnumberbox* nNumber;
  QPushButton *recomputeButton, *graphsetButton;
  Tresultgrid* pairGrid;
  QCheckBox* outlierCheck;
  QRadioButton *roundingRadio, *interpRadio;
  Tgraphbox* PaintBox1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
