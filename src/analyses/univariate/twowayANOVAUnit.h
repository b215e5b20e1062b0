// Univariate > "ANOVA etc. (several samples)" > "Two-way ANOVA": one response classified by two
// factors, crossed (fixed or random effects) or B nested within A, with Type II sums of squares from
// two effect-coded regressions when the cells are unequal, Tukey's comparisons of the levels and
// cells, and the graph of the cell means.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "analyses/univariate/meansgraph.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Treportview;
class Tresultgrid;

// What one computation gives: the report, and what the post hoc table and the graph read.
struct Ttwowayanova {
  QString error;  // the message of a design that cannot be analysed; empty when it was
  int model = 0;  // 0 fixed, 1 random, 2 nested fixed, 3 nested random
  int r = 0, c = 0, M = 0;
  bool balanced = true;
  TarrayDD meang, counts;  // [1..r][1..c]
  TarrayD meanA, meanB;    // level means over all known values of the level
  TarrayD nA, nB;          // level counts
  double ssA = 0, ssB = 0, ssAB = 0, ssW = 0, ssT = 0;
  double msA = 0, msB = 0, msAB = 0, msW = 0;
  int dfA = 0, dfB = 0, dfAB = 0, dfW = 0, dfT = 0;
  QString report;
};

// The analysis of the copy's one data column by its two group columns under model. A row with a
// missing value takes no part; a known row must not have a "?" group cell.
Ttwowayanova twoanova(const Tmyarray& arr, int model);

// The number of means that Tukey's test of the cells differing in one factor is corrected for.
int unconfoundedmeans(int r, int c);

// A filled post hoc table: cell (col, row) at index row * cols + col.
struct Tposthoctable {
  int cols = 0, rows = 0, fixedcols = 0;
  std::vector<QString> text;
  std::vector<Talphacolor> background;
};
// The table of the post hoc choice item (0..3 the levels of A or B, p or Q; 4 the cells), the
// level labels from anames and bnames.
Tposthoctable posthoctable(const Ttwowayanova& a, int item, const QStringList& anames,
                           const QStringList& bnames);

class TtwowayANOVAForm : public QWidget {
  Q_OBJECT
public:
  explicit TtwowayANOVAForm(QWidget* owner);
  ~TtwowayANOVAForm() override;

  void execute();
  // Computes under the model chosen and fills the report and the post hoc table; false, with the
  // message shown and every output as it was, when the design cannot be analysed.
  bool twoanova();
  void columnsplot();
  void anovaComboChange();
  void posthocComboChange();

  TmyarrayP arr;
  int M = 0, r = 0, c = 0;
  TarrayDD meang;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview* anova_HTMLText;
  Tmeanspage means;
  Tresultgrid* TMSFMXGrid2;
  QComboBox *posthocCombo, *anovaCombo;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
