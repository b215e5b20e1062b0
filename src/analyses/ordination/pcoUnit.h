// Multivariate > Ordination > "Principal coordinates (PCoA)": classical metric scaling of the
// distances between the rows under a chosen index, raised to a transformation exponent, with the
// eigenvalue summary, a scatter plot of any two coordinates and the table of coordinates.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/distances.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
struct grcontext;
class Tgraphbox;
class Tresultgrid;

class TpcoForm : public QWidget {
  Q_OBJECT
public:
  explicit TpcoForm(QWidget* owner);
  ~TpcoForm() override;

  void execute();
  void recompute();
  void columnsplot();
  void fillscores();

  void recomputeButtonClick() { recompute(); }
  void scaleCheckChange();
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, N = 0;
  TarrayDD carr, v;  // the distances, the eigenvectors as columns
  TarrayD d;         // the eigenvalues, descending
  bool processing = false;
  grcontext* grc = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid *summaryGrid, *TMSFMXGrid1;
  QComboBox *corrCombo, *exponentCombo, *pc1Combo, *pc2Combo;
  QPushButton* recomputeButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck, *scaleCheck;
  Tgraphbox* PaintBox1;
  QPushButton* graphsetButton;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;

private:
  // Shows the results of a computation that has ended.
  void shownew(TarrayDD newcarr, TarrayD newd, TarrayDD newv);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
