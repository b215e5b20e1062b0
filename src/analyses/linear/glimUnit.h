// Model > "Generalized Linear Model": one response column on one predictor column (and, for a
// binomial response, a column of trial counts) fitted under a chosen distribution and link, shown as
// the data with the fitted curve and its equation, and as a report.
#pragma once

#include <QWidget>

#include "analyses/linear/glimfit.h"
#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

namespace lumo {

class Treportview;

class TglimForm : public QWidget {
  Q_OBJECT
public:
  explicit TglimForm(QWidget* owner);
  ~TglimForm() override;

  void execute();
  // Refits the kept data under the chosen distribution and link; a failure keeps the last report
  // and plot. err is 1 after a failure.
  void compute();
  void columnsplot();

  // The family and link the two lists choose.
  Tglimfamily family() const;
  double linkinvfun(double eta) const { return family().linkinvfun(eta); }

  void distribComboChange();
  void linkComboChange();

  grcontextP grc = nullptr;
  TcolumnsP columns;
  const Tcolumn *col1 = nullptr, *col2 = nullptr, *col3 = nullptr;
  bool havethirdcol = false;
  int N = 0;
  int err = 0;
  Tglimdata data;  // x, y and trial counts of the complete cases
  Tglimresult fit;
  double minx = 0, maxx = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QLabel *Label1, *Label2;
  QComboBox *distribCombo, *linkCombo;
  QCheckBox *labelsCheck, *flipCheck;
  QPushButton* graphsetButton;
  Treportview* stats_HTMLText;
  Tbottompanel* bottomPanel;

private:
  // Fits d under the lists' choice; a failure is shown and sets err.
  bool tryfit(const Tglimdata& d, Tglimresult& r);
  // The report and the plot of the kept fit.
  void showfit();
  QString report() const;
  QString equation() const;
  void redraw();
};

}  // namespace lumo
