// Univariate > "ANOVA etc. (several samples)" > "Several-sample tests (ANOVA, Kruskal-Wallis)": two
// or more samples, from columns or from one column split by one or two group columns, compared by
// the one-way ANOVA (with a permutation p, variance components, Levene's and Welch's tests and a
// Bayes factor), pairwise intervals and Tukey's tests, Kruskal-Wallis with pairwise Mann-Whitney
// and Dunn's tests, and plots of the ANOVA residuals.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "analyses/common/pairwisegrids.h"
#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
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

class TANOVAForm : public QWidget {
  Q_OBJECT
public:
  explicit TANOVAForm(QWidget* owner);
  ~TANOVAForm() override;

  void execute();
  // The ANOVA report with the Effects and Tukey statistics; false, after its message, when a sample
  // has fewer than two values or no variance.
  bool anova();
  // The Kruskal-Wallis report and the pairwise Mann-Whitney and Dunn matrices.
  bool kruskal();
  void filleffects();
  void filltukey();
  void fillmannwhit();
  void filldunns();
  // The residual plot from the stored residuals and the controls.
  void columnsplot();

  void copyButtonClick();
  void startEditChange();
  void endEditChange();

  TcolumnsP columns;
  std::vector<TarrayD> samples;  // the known values of each sample
  TarrayD means, resvals, resmeans;
  int df_within = 0;
  double msw = 0;
  TarrayDD multiplet, lundP, copenhaverP;
  Tpairwise mannwhit, dunns;
  int numbins = 1;
  double startbin = 0, endbin = 0;
  double midinfs = 0;
  bool anovaOK = false;

  grcontextP grc = nullptr;  // owned by PaintBox1
  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview *anova_HTMLText, *kruskal_HTMLText;
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2, *TMSFMXGrid3, *TMSFMXGrid4;
  QLabel *Label7, *Label8, *WLabel, *pLabel;
  QComboBox *ComboBox1, *ComboBox2, *mannwhitCombo, *dunnsCombo;
  Tgraphbox* PaintBox1;
  QCheckBox *flipCheck, *normalCheck, *kernelCheck;
  QSpinBox* binsSpin;
  QLineEdit *startEdit, *endEdit;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;
  QProgressBar* progressBar;
  bool processing = false;  // the permutation test runs

private:
  int numsamples() const { return static_cast<int>(samples.size()); }
  // The permutation p of F as a background task; the report, head and tail around that p, is
  // shown when it ends, and left as it was when it is stopped.
  void startpermutations(double F, double M, const QString& head, const QString& tail);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  void prepareresiduals();
  void guardedplot();
};

}  // namespace lumo
