// Univariate > "One-sample tests (t, Wilcoxon, single-case)": one column against a typed value, in
// four tabs: the t test against a mean, the signed-rank test against a median, whether one value fits
// the sample, and the share of non-zero values against a proportion. Nothing computes until a tab's
// "Compute".
#pragma once

#include <QString>
#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Treportview;

// The four reports for the values vec[1..N] and the edit's text.
QString onesamplettest(const TarrayD& vec, int N, const QString& given);
QString onesamplewilcoxon(const TarrayD& vec, int N, const QString& given);
QString singlecasetest(const TarrayD& vec, int N, const QString& given);
QString binomialtest(const TarrayD& vec, int N, const QString& given);

class TonesampleForm : public QWidget {
  Q_OBJECT
public:
  explicit TonesampleForm(QWidget* owner);

  // Takes the column from the selection and shows the window with the reports emptied.
  void execute();
  void tcomputeButtonClick();
  void wilcox_computeButtonClick();
  void single_computeButtonClick();
  void binom_computeButtonClick();

  TcolumnsP columns;
  Tcolumn* col1 = nullptr;
  TarrayD vec;
  int N = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QLineEdit *meanEdit, *medianEdit, *singleEdit, *binomEdit;
  QPushButton *tcomputeButton, *wilcox_computeButton, *single_computeButton, *binom_computeButton;
  Treportview *t_HTMLText, *wilcox_HTMLText, *single_HTMLText, *binom_HTMLText;
  Tbottompanel* bottomPanel;

private:
  void compute(Treportview* view, QString (*test)(const TarrayD&, int, const QString&),
               const QLineEdit* edit);
};

}  // namespace lumo
