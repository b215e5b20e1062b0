// Model > "Polynomial": a polynomial of order 1 to 5 fitted to two selected columns, x then y, with
// its goodness of fit, its coefficients (with bootstrap intervals on request), the data with the
// fitted curve and its band, and the table of residuals.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "analyses/linear/polyfit.h"
#include "graph/grcontext.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Treportview;
class Tresultgrid;

class TpolynomialForm : public QWidget {
  Q_OBJECT
public:
  explicit TpolynomialForm(QWidget* owner);
  ~TpolynomialForm() override;

  void execute();
  // Refits the kept pairs at the chosen order, with the bootstrap when "95% confidence" is ticked,
  // on a pool thread; a run started while one goes on replaces it. A failed decomposition leaves
  // the report "FAILED" and the plot, table and labels as they were.
  void compute();
  void columnsplot();
  void fillgrid();
  // The bootstrap of the order's fit into the limits and the band; false when it gave up.
  bool bootstrap();

  void orderSpinChange();
  void confCheckChange();

  // Runs on the pool thread before each fit; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  grcontextP grc = nullptr;
  TcolumnsP columns;
  const Tcolumn *col1 = nullptr, *col2 = nullptr;
  TarrayD vec1, vec2;      // x and y of the complete pairs, 1..N
  TarrayD conflo, confhi;  // the bootstrap band at the 200 curve positions
  int N = 0;
  int err = 0;
  int order = 2;
  double minx = 0, maxx = 0;
  TarrayD a;  // raw coefficients, a[1] = a0 .. a[order + 1]
  QString equation;
  bool processing = false;
  bool hasboot = false;
  double alo = 0, ahi = 0, blo = 0, bhi = 0, clo = 0, chi = 0, dlo = 0, dhi = 0, elo = 0, ehi = 0, flo = 0,
         fhi = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QSpinBox* orderSpin;
  QLabel *chi2Label, *aiccLabel, *r2Label, *FLabel, *pLabel;
  QCheckBox *labelsCheck, *flipCheck, *confCheck;
  QPushButton* graphsetButton;
  Treportview* stats_HTMLText;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
  QProgressBar* TMSFMXProgressBar1;

private:
  void showfit(Tpolyfit& fit, bool fitted, Tpairbootstrap& boot, bool conf, bool booted, int k);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  // The limits of coefficient j (0-based) of the last bootstrap.
  void limits(int j, double& lo, double& hi) const;
  QString report(const Tpolycriteria& c) const;
  void redraw();
};

}  // namespace lumo
