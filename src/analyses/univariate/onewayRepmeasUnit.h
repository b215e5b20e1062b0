// Univariate > "ANOVA etc. (several samples)" > "Several-sample repeated measures tests": k
// treatments (columns) measured on the same n subjects (rows), compared by the repeated-measures
// ANOVA with a permutation p, Levene's tests, sphericity corrections and Tukey's pairwise tests,
// and by the Friedman test with pairwise Wilcoxon signed-rank tests.
#pragma once

#include <QWidget>
#include <memory>

#include "analyses/common/pairwisegrids.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;
class Tresultgrid;

class TonewayrepmeasForm : public QWidget {
  Q_OBJECT
public:
  explicit TonewayrepmeasForm(QWidget* owner);
  ~TonewayrepmeasForm() override;

  void execute();
  // The ANOVA report and the Tukey grid; false, after its message, when a treatment has no
  // variance, with both emptied.
  bool anova();
  // The Friedman report and the pairwise Wilcoxon results, the Wilcoxon grid's size and headers.
  bool friedman();
  // The Wilcoxon grid from the pairwise results, as mannwhitCombo chooses.
  void fillwilcox();
  void mannwhitComboChange();

  TmyarrayP arr;
  // wilcoxP, wilcoxbonfP, wilcoxW and seqbonfsig of every pair of treatments.
  Tpairwise wilcox;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Treportview *anova_HTMLText, *friedman_HTMLText;
  QLabel* Label1;
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2;
  QComboBox* mannwhitCombo;
  Tbottompanel* bottomPanel;
  QProgressBar* progressBar;
  bool processing = false;  // the permutation test runs

private:
  QStringList treatmentnames() const;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
