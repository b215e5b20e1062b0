// Multivariate > Ordination > "Detrended correspondence (DCA)": the eigenvalues of four axes, the
// sample and species scores of the first three and a scatter plot of axes 1 and 2 or 2 and 3, by
// detrended correspondence analysis or, with detrending off, plain reciprocal averaging.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tdetrendcomputation;
class Tpooltask;
struct grcontext;
class Tgraphbox;
class Tresultgrid;

class TdetrendForm : public QWidget {
  Q_OBJECT
public:
  explicit TdetrendForm(QWidget* owner);
  ~TdetrendForm() override;

  void execute();
  // Starts the analysis of the table as a background run, replacing one under way; its hand-over
  // shows the scores and draws.
  void compute();
  void showrun(const Tdetrendcomputation& dca, std::int32_t rows, std::int32_t cols);
  void fillgrid();
  void columnsplot();

  void optionChange();
  void copyButtonClick();

  TmyarrayP arr;
  // The table turned: (*dcarr)[j][i] is column j of row i. Shared with the run that reads it, so
  // that a new selection never frees it under that run.
  std::shared_ptr<const TarrayDD> dcarr;
  std::int32_t dcaM = 0, dcaN = 0;
  std::int32_t err = 0, ira = 0, mk = 26;
  // Scores of axes 1..3 by table row and by table column; a row or column without a positive value,
  // and an axis that was not extracted, holds the missing value.
  std::array<TarrayD, 4> rowscores, colscores;
  std::int32_t axes = 0;  // axes extracted
  bool computed = false;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  grcontext* grc = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2;
  QScrollArea* ScrollBox1;
  QCheckBox *ellipseCheck, *convexCheck, *labelsCheck, *rowsCheck, *columnsCheck, *detrendCheck, *axisCheck,
      *grouplabelsCheck;
  QSpinBox* MKSpin;
  QLabel *Label1, *e1Label, *e2Label, *e3Label, *e4Label;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
