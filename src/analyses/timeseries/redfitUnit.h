// Timeseries > Spectral analysis > "REDFIT": the spectrum of an unevenly spaced series as the
// average of Lomb-Scargle transforms of windowed, half-overlapping segments, tested against red
// noise: a first-order autoregressive model fitted in the time domain gives the persistence time
// tau and a theoretical red-noise spectrum, simulated AR(1) series on the same times correct the
// bias of the Lomb-Scargle estimate and give Monte Carlo levels, and chi-square levels, the 6-dB
// bandwidth and a runs test complete the comparison. The computation runs as a background task
// that Stop ends.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// The options of one computation: iwin 0 Rectangle, 1 Welch, 2 Hanning, 3 Triangle, 4
// Blackman-Harris.
struct Tredfitoptions {
  double ofac = 2;
  std::int32_t n50 = 2, iwin = 0;
  bool mctest = false;
};

// The curves and numbers a finished computation shows, arrays [1..nout].
struct Tredfitresult {
  std::int32_t nout = 0;
  bool mctest = false;
  TarrayD freq, gxx, gredth, gxxc, ci80, ci90, ci95, ci99;
  double fac80 = 0, fac90 = 0, fac95 = 0, fac99 = 0, faccrit = 0;
};

// The computation and its state, usable without a window. Arrays are one-based; the series t, x
// (times ascending, no two equal, values centred) is set before compute.
class Tredfit {
public:
  // Tables larger than this many values each are refused before anything is allocated.
  static constexpr double maxtablevalues = 67108864.0;  // 2^26

  TarrayD t, x;
  std::int32_t np = 0;

  std::int32_t n50 = 0, nout = 0;
  TarrayD freq, gxx, gredth, corr, gxxc, ci80, ci90, ci95, ci99;
  double fac80 = 0, fac90 = 0, fac95 = 0, fac99 = 0, faccrit = 0;
  double tau = 0, bandwidth = 0, falsealarm = 0;
  std::int32_t runs = 0, rlo = 0, rhi = 0;
  // The simulated spectra, each scaled to the data's variance, row iter for simulation iter; with
  // Monte Carlo every column is sorted ascending once the simulations are done.
  TarrayDD grr;

  // Window weights [point][segment] and phase offsets [frequency][segment]. The trigonometric
  // tables are stored [segment][frequency][point], so that a transform runs along the points of
  // one frequency in contiguous memory.
  TarrayDD ww, wtau;
  TarrayDDD tcos, tsin;
  bool havetrig = false;
  std::int32_t ierr = 0;
  std::int32_t iset = 0;
  double gset = 0;
  bool mctest = false;
  bool showerr = true;
  // Told done of total steps of a computation (the data's spectrum, each simulation, the sorting
  // of the levels), often enough for a run to be stopped at once; may throw to end it.
  std::function<void(double done, double total)> step;

  // Sizes of a computation of np points with the options.
  static std::int32_t segmentpoints(std::int32_t np, std::int32_t n50) {
    return static_cast<std::int32_t>(2.0 * np / (n50 + 1));
  }
  double meanspacing() const { return (t[np] - t[1]) / (np - 1); }
  static std::int32_t frequencies(std::int32_t nseg, double ofac, double hifac);
  // The values each trigonometric table of such a computation holds.
  static double tablevalues(std::int32_t np, const Tredfitoptions& options);

  // Steps of compute, for a window that shows what each has found: start (the data's spectrum and
  // tau; false with ierr 1 when tau cannot be estimated), simulate, finish (levels, bandwidth and
  // runs test; false when a chi-square quantile fails).
  bool start(const Tredfitoptions& options);
  void simulate();
  bool finish();
  bool compute(const Tredfitoptions& options);
  Tredfitresult result() const;

  void spectr(bool ini, const TarrayD& t, const TarrayD& x, double ofac, double hifac, std::int32_t n50,
              std::int32_t iwin, TarrayD& frq, TarrayD& gxx);
  static void winwgt(const TarrayD& t, std::int32_t n, std::int32_t iwin, std::int32_t wwcol, TarrayDD& ww);
  void trig(std::int32_t iseg, const TarrayD& tsamp, std::int32_t nn, double wz, std::int32_t nfreq);
  void ftfix(std::int32_t iseg, const TarrayD& xx, const TarrayD& tsamp, std::int32_t nn, double wz,
             std::int32_t nfreq, double si, std::int32_t lfreq, double tzero, TarrayD& ftrx,
             TarrayD& ftix) const;
  static double winbw(std::int32_t iwin, double df, double ofac);
  static void getdof(std::int32_t iwin, std::int32_t n50, double& dof);
  bool gettau(double& tau);
  void tauest(const TarrayD& t, const TarrayD& x, std::int32_t np, double& tau, double& rhoavg);
  static void rhoest(std::int32_t n, const TarrayD& x, double& rho);
  void minls(std::int32_t n, const TarrayD& t, const TarrayD& x, double& amin, std::int32_t& nmu_);
  static double ls(double a, const TarrayD& t, const TarrayD& x, std::int32_t n);
  double brent(double ax, double bx, double cx, double tol, double& xmin, const TarrayD& xfunc,
               const TarrayD& yfunc, std::int32_t nfunc);
  void makear1(const TarrayD& t, std::int32_t np, double tau, TarrayD& red);
  double gasdev();
  static void avevar(const TarrayD& data, std::int32_t n, double& ave, double& vvar);

private:
  // A warning of the estimation, shown only when none has been shown in this computation.
  void estimationwarning(const char* text);
  // done steps of the whole computation passed to step: the data's spectrum is step 0 to 1, the
  // simulations 1 to nsim + 1, the levels one more. The data's spectrum makes the trigonometric
  // tables as well, which costs about twenty simulated spectra (3.9 s against 0.17 s at 2^26 table
  // values): it takes that share of the bar, so that the bar moves while the tables are made.
  static constexpr double tablesweight = 20;
  void report(double done) const {
    if (step) step(done < 1 ? done * tablesweight : done - 1 + tablesweight, nsim_ + 1 + tablesweight);
  }
  // Within the transform of one segment, fraction of the way through its share of the spectrum
  // under way: a transform of a long segment at many frequencies takes long enough for a user to
  // wait on its Stop.
  void within(double fraction) const { report(spectrumat_ + segmentfrom_ + fraction * segmentshare_); }

  Tredfitoptions options_;
  double avgdt_ = 0, df_ = 0, varx_ = 0;
  std::int32_t nseg_ = 0, nsim_ = 1;
  // Where the spectrum under way starts among the steps of the computation (0 for the data's, iter
  // for simulation iter), and the part of it the segment under way starts at and spans.
  double spectrumat_ = 0, segmentfrom_ = 0, segmentshare_ = 0;
  TarrayD grravg_;
};

class TredfitForm : public QWidget {
  Q_OBJECT
public:
  explicit TredfitForm(QWidget* owner);
  ~TredfitForm() override;

  void execute();
  void compute();
  void columnsplot();
  void fillgrid();

  void computeButtonClick() { compute(); }

  TcolumnsP columns;
  bool processing = false;
  Tredfit redfit;       // the series and the computation under way
  Tredfitresult shown;  // what the last finished computation gave, drawn and listed

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QComboBox* winCombo;
  QSpinBox *ofacSpinBox, *segSpinBox;
  QCheckBox* monteCheck;
  QPushButton *computeButton, *graphsetButton;
  QToolButton* Expander1;
  QWidget* significancePanel;
  QCheckBox *AR1Check, *chi80Check, *chi90Check, *chi95Check, *chi99Check, *chicritCheck;
  QCheckBox *mc80Check, *mc90Check, *mc95Check, *mc99Check;
  QLabel *tauLabel, *bwLabel, *alLabel;
  QLabel *Label7, *Label8, *Label9, *runsLabel, *runsintLabel;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  void showcomputed(const Tredfitoptions& options);
  bool plotted_ = false, framed_ = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
