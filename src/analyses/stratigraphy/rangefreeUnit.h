// Stratigraphy > "Distrib. free range conf. interval": for every taxon (a column of the levels
// where it occurs) distribution-free 95 % confidence limits, from the order statistics of the gaps
// between successive levels, on how far its range extends beyond the first and last occurrence
// with probability 0.5, 0.8 and 0.95; as a table and as a plot of the ranges with their extensions.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QRadioButton;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

class TrangefreeForm : public QWidget {
  Q_OBJECT
public:
  explicit TrangefreeForm(QWidget* owner);
  ~TrangefreeForm() override;

  // A column of fewer than six levels leaves the window hidden.
  void execute();
  void columnsplot();

  // The ranks (0-based) among N sorted gaps of the lower and upper limit on the C-quantile of the
  // gap size: xlow the largest i whose binomial distribution function F(i) is below gamma (-1 when
  // none), xup the smallest with F(i) above 1 - gamma (N + 1 when none).
  static void computeranks(double C, double gamma, int N, int& xlow, int& xup);
  // ln of the binomial coefficient (n over r).
  static double LnPermute(int n, int r);

  TcolumnsP columns;
  int cols = 0;
  TarrayD lo50, hi50, lo80, hi80, lo95, hi95;  // upper limit -1: there is none

  grcontext* grc = nullptr;  // owned by PaintBox1
  QTabWidget* TabControl1;
  Tresultgrid* stringgrid1;
  Tgraphbox* PaintBox1;
  QRadioButton *Radio50, *Radio80, *Radio95;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  bool computed_ = false;
};

}  // namespace lumo
