// Univariate > "Contingency table (chi^2 etc.)": the selected block as an r x c table of counts,
// with the chi-square test of independence (asymptotic and Monte Carlo), Fisher's exact test of the
// whole table as a background task, Cramer's V, the contingency coefficient and the cell residuals;
// or, in "Sample vs. expected", a goodness-of-fit test of observed against expected counts.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;
class Tresultgrid;

// The chi-square analysis of nn[1..ni][1..nj]: empty rows and columns count in no degree of
// freedom; an all-zero table gives chisq 0, prob 1, cramrv 0 and ccc 0.
void cntab1(const TarrayII& nn, int ni, int nj, double& chisq, double& df, double& prob, double& cramrv,
            double& ccc);
// The same for counts beyond 32 bits (read counts in the billions).
void cntab1(const TarrayDD& nn, int ni, int nj, double& chisq, double& df, double& prob, double& cramrv,
            double& ccc);

// (count + 1) / (n + 1) of n random tables with the margins of nn[1..ni][1..nj] (drawn from the second
// generator) whose chi-square reaches chisqorg; -1 with the fault of randomtable in ifault when no
// table could be drawn.
double montecarlotable(const TarrayII& nn, int ni, int nj, double chisqorg, int n, std::int32_t& ifault);

// What the exact test's task reads and writes; the window keeps it alive while the task runs.
struct Tcontingencyexact {
  TarrayII arrI;          // the counts for the exact and Monte Carlo tests, which need them in 32 bits
  TarrayDD counts;        // the same counts in full, for the chi-square and the residuals
  bool beyond32 = false;  // a count or the total does not fit in arrI
  int r = 0, c = 0;
  std::atomic<int> exact_seconds{0};  // counted up by the window's timer on the UI thread
  double fisherp = 1.0;
  bool exact_err = false;
  std::string errmsg;
  int f5xact_itp = 0;
};

class TcontingencyForm : public QWidget {
  Q_OBJECT
public:
  explicit TcontingencyForm(QWidget* owner);
  ~TcontingencyForm() override;

  // Copies the selection and starts the exact test; a test still running gives way to it.
  void execute();
  // Stop pressed: the window shows again what it showed before the test.
  void stopped();
  // The tests of the current mode into the report.
  void columnsplot();
  // The residual grid of the current mode and residCombo choice.
  void filltable();
  // (count + 1) / (n + 1) of the random tables with the margins of arrI whose chi-square reaches
  // chisqorg; -1 when no table could be drawn.
  double montecarl(int n);
  // The same for multinomial samples of the observed total spread by the expected counts (item by
  // item from the second generator up to 200,000 items, as one multinomial draw above); -1 with a
  // message naming the limit when the total passes 1E15.
  double montecarl_exp(int n);

  void computeButtonClick();
  void expectedCheckChange();
  void residComboChange();
  void Timer1Timer();

  // A test seam: the seconds the exact test's clock starts from.
  static inline int exactstartseconds = 0;

  bool processing = false;
  TmyarrayP arr;
  std::shared_ptr<Tcontingencyexact> exact;    // of the table shown
  std::shared_ptr<Tcontingencyexact> running;  // of the test running, whose seconds the timer counts
  QString reportbefore;                        // the report shown before the test running
  double chisqorg = 0;

  QTabWidget* TabControl1;
  Treportview* contingency_HTMLText;
  QCheckBox* expectedCheck;
  QLineEdit* permEdit;
  QPushButton* computeButton;
  QComboBox* residCombo;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;
  QTimer* Timer1;

private:
  bool goodnessoffit() const;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
