// Univariate > "Outlier tests": whether the most extreme value of one column is an outlier from a
// normal sample, by Grubbs' test and by Dixon's Q test, and the candidates for several outliers by
// the generalized extreme Studentized deviate procedure.
#pragma once

#include <QWidget>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Treportview;
class Tresultgrid;

// The Grubbs critical value at significance level p for a sample of N values.
double grubbscritical(double p, int N);

// Dixon's ratio of x[1..N] sorted ascending (3 <= N <= 30) at the end with the larger gap (the high end
// on equal gaps); lowend tells which end. A gap of 0 below the ratio (tied data) gives 0.
double dixonratio(const TarrayD& x, int N, bool& lowend);
// "r10", "r11", "r21" or "r22", the ratio dixonratio takes for N values.
const char* dixonname(int N);
// (count + 1) / 200000 of 199,999 simulated standard normal samples of N whose ratio reaches Q, after
// 99,999 deviates of the shared generator are drawn and discarded.
double dixonp(int N, double Q);

// One step of the generalized extreme Studentized deviate procedure: the value farthest from the
// mean of those left (the first in column order on ties), its position in the column (1..nall), its
// R and the critical R at 0.05.
struct Tesdstep {
  int position = 0;
  double value = 0, R = 0, Rcrit = 0;
};
// K steps over the known values of vec[1..nall] (missing values skipped), each removing the value it
// names; K must be below the number of known values.
std::vector<Tesdstep> esdsteps(const TarrayD& vec, int K);

class ToutlierForm : public QWidget {
  Q_OBJECT
public:
  explicit ToutlierForm(QWidget* owner);
  ~ToutlierForm() override;

  void execute();
  // Grubbs and Dixon tests into the report.
  void computeone();
  // The table of multiple outliers.
  void computemultiple();
  // The Grubbs critical value at p for N values, minus G.
  double fx(double p, double G) const;
  // The p at which fx crosses zero between x1 and x2, by bisection to xacc; 0 without a sign change.
  double rtbis(double x1, double x2, double xacc, double G) const;

  TcolumnsP columns;
  const Tcolumn* col1 = nullptr;
  int N = 0;

  QTabWidget* TabControl1;
  Treportview* TMSFMXHTMLText1;
  Tresultgrid* TMSFMXGrid1;
  QLabel* Label1;
  Tbottompanel* bottomPanel;

private:
  // The spreadsheet row name of value q of the column.
  QString rowname(int q) const;
};

}  // namespace lumo
