// Timeseries > "ARMA": exact maximum-likelihood fit of a zero-mean ARMA(p, q) model to one series,
// the residuals of the whole series under the fitted model, and an intervention analysis that
// estimates the size and decay of a step or pulse effect at one point of the series.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// The likelihood, the search and the intervention scan, apart from the window so that they run
// without one. Vectors are one-based. Inside the likelihood the model is
//   x(t) = alpha1 x(t-1) + ... + alphap x(t-p) + e(t) - beta1 e(t-1) - ... - betaq e(t-q);
// the stored and reported coefficients are their negatives,
//   x(t) + a1 x(t-1) + ... + ap x(t-p) = e(t) + b1 e(t-1) + ... + bq e(t-q).
// Result codes: 0 or negative success (-i: the likelihood took the plain recursions from value i
// on); 1 the search's evaluation limit, or 1..4 invalid arguments of wilson; 5 AR part not
// stationary; 8 prediction variance ratio at or below 1e-10; 9 series length n <= 0.
struct Tarmaestimate {
  // Autocovariances acf[1..ma] (lags 0..ma-1) of the unit-variance process and the covariances
  // cvli[1..q+1] between the process and its lagged innovations; alph is work space.
  static void wilson(const TarrayD& alpha, int np, const TarrayD& beta, int nq, TarrayD& acf, int ma,
                     TarrayD& cvli, int mxpqp1, TarrayD& alph, int mxpq, int& ier);
  // The exact Gaussian likelihood of y[1..n] as sumsq and fact (-2 log L = n (ln 2 pi + 1 +
  // ln(sumsq / n) + ln fact)); the one-step prediction errors go to e[1..n], scaled by the root of
  // their variance ratio while the Kalman recursion runs.
  static void lkhood(const TarrayD& alpha, int np, const TarrayD& beta, int nq, const TarrayD& y, TarrayD& e,
                     int n, double& sumsq, double& fact, TarrayD& vw, TarrayD& vl, TarrayD& vk, double tol,
                     int& ier);
  // Partial autocorrelations alpha[1..p] to the (negated) coefficients, in place.
  static void partar(TarrayD& alpha, int p);
  // -2 log L at the transformed parameters theta[1..np+nq]; leaves the stored-form coefficients in
  // alpha and beta, the errors in e and sumsq / n in rv.
  static double armalk(const TarrayD& theta, int np, int nq, int n, const TarrayD& y, TarrayD& alpha,
                       TarrayD& beta, TarrayD& e, TarrayD& vw, TarrayD& vl, TarrayD& vk, double& rv,
                       int& ier);
  // The prediction errors e[1..n] of y under the stored-form coefficients, which stay as they were.
  static void myarmalk(int np, int nq, int n, const TarrayD& y, TarrayD& alpha, TarrayD& beta, TarrayD& e,
                       TarrayD& vw, TarrayD& vl, TarrayD& vk, int& ier);
  // The simplex search of armalk from start over nppnq = np + nq parameters; p is the simplex,
  // [1..nppnq][1..nppnq + 1]. am2ll receives -2 log L of the point found, vvar the last spread of
  // the vertex values; the coefficients and errors of that point stay in alpha, beta and e. Before
  // each evaluation progress, when set, is told the evaluations made as done of a total that grows
  // with them (the count is open-ended); it may end the search by throwing.
  static void dtarma(TarrayD& start, double eps, int maxit, const TarrayD& dat, int ny, TarrayD& e, int np,
                     int nq, TarrayD& alpha, TarrayD& beta, int nppnq, TarrayDD& p, double& rv, double& am2ll,
                     int& ier, double& vvar, const Tstepfunction& progress = {});

  // The fit of dat[firstsamp..lastsamp] less its mean, the residuals of the whole series
  // dat[1..N], and the intervention scan and estimate at the point J (lastsamp + 1 when the range
  // starts at 1, else firstsamp, the range then ending at N: the caller checks that). Returns the
  // result code: the search's when positive, else that of the last whitening. With step set, the
  // search (the first half of the run) and each decay of the scan tell it how far the fit has come;
  // it may end the fit by throwing.
  int fitmodel(const TarrayD& dat, int N, int firstsamp, int lastsamp, int p, int q, bool pulse);
  Tstepfunction step;

  double mean = 0;
  TarrayD e;            // residuals of the whole series, [1..N]
  TarrayD indicator;    // the fitted effect omega z(t), or z itself when there is no estimate
  TarrayD deltavec;     // the scanned decays, rows 1..1001
  TarrayD sevec;        // their residual standard errors; missingvalue where none exists
  TarrayD alpha, beta;  // the stored-form coefficients a[1..p], b[1..q]
  int searchcode = 0, whitecode = 0;
  double am2ll = 0;
  bool estimated = false;  // an intervention magnitude exists
  double magnitude = 0, bestdelta = 0;
  double magnitudese = missingvalue;  // missingvalue when N - J - 2 leaves no degrees of freedom
};

class TarmaForm : public QWidget, public Tarmaestimate {
  Q_OBJECT
public:
  explicit TarmaForm(QWidget* owner);
  ~TarmaForm() override;

  void execute();
  // Starts the fit of the range with the orders and intervention model set as a background run,
  // replacing one under way; its hand-over shows the fit, or keeps the last one when it fails.
  void compute();
  void filltables();
  void columnsplot();

  void pSpinChange() { recompute(); }
  void qSpinChange() { recompute(); }
  void RadioButton1Change(bool checked);
  void RadioButton2Change(bool checked);
  void firstNeditChange();
  void lastNEditChange();
  void plotCheckChange() { columnsplot(); }
  void copyButtonClick();

  TcolumnsP columns;
  TarrayD dat;  // the column's present values, dat[1..N]
  std::int32_t N = 0;
  std::int32_t firstsamp = 1, lastsamp = 0;
  bool processing = false;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QSpinBox *pSpin, *qSpin;
  QLabel *lhoodLabel, *akaLabel, *magLabel, *errLabel, *deltaLabel;
  QCheckBox *dataCheck, *residualCheck, *interventCheck;
  QLineEdit *firstNedit, *lastNEdit;
  QRadioButton *RadioButton1, *RadioButton2;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid *residGrid, *coefGrid, *optGrid;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;

private:
  void recompute();
  void nolikelihood();  // the likelihood labels without a value
  // What a finished fit shows: the labels, the tables and its messages.
  void showfit(Tarmaestimate& fit, int code, int p, int q);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

  QString firsttext_, lasttext_;  // the edits' texts as the last finished edit left them
};

}  // namespace lumo
