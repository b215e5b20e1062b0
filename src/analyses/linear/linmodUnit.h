// Model > Linear > "Bivariate regression": straight lines fitted to one or more x-y column pairs
// (or one column on its positions) by ordinary least squares, reduced or major axis, least trimmed
// squares or Prais-Winsten, optionally through the origin and on log10 values, with bootstrap
// limits, a permutation test of r, the ANOVA table, residual diagnostics and predictions for rows
// whose y is missing.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "analyses/linear/linfits.h"
#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Treportview;
class Tresultgrid;

// What a run of the window computes, apart from its widgets: the fields of every pair (index 1..numreg)
// and the pairs' data as fitted. A run fills one of its own on a pool thread; the window takes it
// over at the hand-over.
struct Tlinmodrun {
  int error = 0;
  int numforecast = 0;
  TarrayI n1vec;
  TarrayD bvec, avec, sigbvec, sigavec, atvec, apvec, blovec, bhivec, alovec, ahivec;
  TarrayD rvec, tvec, pvec, ppermutvec, rhovec, minxvec, maxxvec, meanxvec, meanyvec, sxvec, sxxvec, s2vec;
  TarrayD sumxyvec, regSSvec, resSSvec, SEEvec, durbinvec, durbinpvec, breuschvec, breuschpvec;
  TarrayBool fitokvec;   // the pair's fit succeeded
  TarrayBool bootokvec;  // its bootstrap drew all replicates
  TarrayD forecastx, forecasty, forecastlo, forecasthi;
  TarrayI forecastrow;
  TarrayDD bootconflo, bootconfhi;
  // The working sums per pair (variances and covariance, or their through-origin forms, and the
  // plain sums) and pooled over the pairs, for the comparison of slopes.
  TarrayI ni;
  TarrayD s2xi, s2yi, sxyi, sumx, sumy, sumxx, sumyy;
  double pooledxx = 0, pooledyy = 0, pooledxy = 0;
  // The transformed data of each pair as fitted, 1-based; index 0 unused.
  std::vector<TarrayD> pairx, pairy;

  // Every field sized for numreg pairs and zeroed.
  void sizefor(int numreg);
  void resetpair(int i);
};

class TlinmodForm : public QWidget, public Tlinmodrun {
  Q_OBJECT
public:
  explicit TlinmodForm(QWidget* owner);
  ~TlinmodForm() override;

  void execute();
  // Fits every pair with the options as they stand, on a pool thread; the grids, reports and plots
  // are filled at the hand-over. An option changed during a run starts one that replaces it.
  void compute();
  // Fits pair i of run (the pair's x in vec1, y in vec2, 1..n) and stores its fields there; the
  // messages a user is to see are added to messages in their order. step gets the replicates of the
  // bootstrap (0..1998) and then of the permutation test (1999..11997) and may end the run by
  // throwing. Reads and writes only its arguments and the shared generator.
  static void regresspair(Tlinmodrun& run, linmethod meth, bool zero, bool loglog, const TarrayD& vec1,
                          const TarrayD& vec2, int n, int i, QStringList& messages,
                          const Tstepfunction& step);
  // Steps of one pair's replicates, as regresspair counts them.
  static constexpr int pairsteps = bootreplicates + 9999;
  void fillstats();
  void fillanova();
  void fillresidualstats();
  // The regression plot and its replot callback; the residual plot of the pair of pairCombo3.
  void columnsplot();
  void columnsplot2();
  // The comparison of the pairs' slopes into compare_HTMLText.
  void compareslopes();

  linmethod method() const;
  void methodChange(bool checked);
  void zeroCheckChange();
  void loglogCheckChange();
  void copyButtonClick();
  void bandCheckChange();
  void predictionsCheckChange();
  void residualoptionChange();

  // Runs on the pool thread before each run's fits; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TcolumnsP columns;
  int numreg = 0;
  bool processing = false;
  // The graphs of PaintBox1 and PaintBox2, which own them.
  grcontextP grc = nullptr, grc2 = nullptr;
  // The residual histogram's bins, set at every drawing.
  int numbins = 0;
  double startbin = 0, endbin = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QGroupBox* GroupBox1;
  QRadioButton *OLSButton, *RMAButton, *MAButton, *RobustButton, *praisButton;
  QCheckBox *zeroCheck, *loglogCheck, *confidenceCheck, *bootconfCheck, *forecastCheck, *predictionsCheck,
      *labelsCheck;
  QLabel *Label3, *slopeLabel, *Label5, *intLabel;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Treportview* stat_HTMLText;
  QLabel* Label1;
  QComboBox* pairCombo;
  Treportview* anova_HTMLText;
  QLabel* Label6;
  QComboBox* pairComboANOVA;
  Tresultgrid* TMSFMXGrid1;
  Treportview* res_HTMLText;
  QLabel* Label2;
  QComboBox* pairCombo2;
  QLabel* Label4;
  QComboBox* pairCombo3;
  QGroupBox* GroupBox2;
  QRadioButton *res_scatRadio, *res_histRadio;
  QCheckBox *normalCheck, *kernelCheck, *labelsCheck2;
  QPushButton* graphsetButton2;
  Tgraphbox* PaintBox2;
  Treportview* compare_HTMLText;
  Tresultgrid* TMSFMXGrid2;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  QString title(int pair, const char* end) const;
  void predictions(const TarrayD& x1);
  void runcompute();
  // Takes over the run's fields and shows them: its messages, the table, reports and plots.
  void showrun(Tlinmodrun& run, const QStringList& messages, bool loglog);
  // The plotted values of regression r at every position of its columns, with their rows.
  void plotdata(int r, TarrayD& x, TarrayD& y, TarrayI& rows) const;
};

}  // namespace lumo
