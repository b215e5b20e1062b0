// Model > "LOESS smoothing": y smoothed against x by robust locally weighted linear regression,
// drawn over the data points and tabulated with the residuals; optionally a residual bootstrap band,
// and a five-fold cross-validated choice of the smoothing factor.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tgraphbox;
class Tresultgrid;

class TloessForm : public QWidget {
  Q_OBJECT
public:
  explicit TloessForm(QWidget* owner);
  ~TloessForm() override;

  void execute();
  // The smooth with the factor of the box (the last one when it does not parse), the bootstrap
  // band when asked, then graph and table.
  void compute();
  void optimButtonClick();
  void columnsplot();
  void fillgrid();

  TmyarrayP arr;
  std::int32_t N = 0, nomiss = 0;
  TarrayD vec1org, vec2org;    // the two columns, missing values included
  TarrayD vec1, vec2, orgpos;  // the complete pairs sorted by x, with their row numbers
  TarrayD ys, res, bootlo, boothi;
  double smoothfact = 0.3;
  bool processing = false;

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QLineEdit* smoothEdit;
  QPushButton *computeButton, *optimButton, *graphsetButton;
  QCheckBox *bootCheck, *labelsCheck, *pointsCheck, *flipCheck, *reverseCheck;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  bool fitted_ = false;
  bool banded_ = false;              // bootlo and boothi belong to the fit shown
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  void redraw();
};

}  // namespace lumo
