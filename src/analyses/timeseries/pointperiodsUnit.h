// Timeseries > Spectral analysis > "Point events spectrum": for 500 trial periods between the mean
// interval and a third of the span, how strongly one column of event times clusters at one phase
// of the period (the length R of the mean phase vector, and the mean phase as a time), with the 95 %
// level of R from 1000 simulated series of gamma-distributed intervals. The spectrum runs on a
// pool thread while the window stays responsive.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// What one run produces: the trial periods and, for each, R, its 95 % level and the mean phase as a
// time, [1..specN].
struct Tpointspectrum {
  std::int32_t specN = 0;
  TarrayD periodvec, Rvec, sigvec, phasevec;
};

class TpointspectrumForm : public QWidget {
  Q_OBJECT
public:
  explicit TpointspectrumForm(QWidget* owner);
  ~TpointspectrumForm() override;

  static constexpr std::int32_t simulations = 1000;

  void execute();
  void compute();
  // The whole computation on the sorted times vec[1..N] (N >= 4, a non-zero span) with intervals of
  // gamma shape k (1 to 3) in the simulations. progress(sim) is called after every batch of
  // simulations: 50 of them, or one a core on series of over 5,000 events, which also call it with
  // the simulations done every 50 periods, from several threads at once.
  static void compute2(const TarrayD& vec, std::int32_t N, int k, bool wrap, Tpointspectrum& result,
                       const std::function<void(std::int32_t)>& progress);
  // R and the mean phase angle of the times t[1..N] from origin at trial period p, of which the span
  // holds M whole cycles and a part cycle reaching phase U; with wrap the events in that part
  // cycle weigh M / (M + 1).
  static void meanvector(const double* t, std::int32_t N, double origin, double p, double M, double U,
                         bool wrap, double& R, double& angle);
  // One simulated series s[1..N] over the span T: uniform times for k = 1, else the running sums
  // of k-shape gamma intervals from 0, scaled so that the last falls at T.
  static void simulatedseries(std::int32_t N, double T, int k, TarrayD& s);

  void columnsplot();
  void filltable();
  void phaseCheckChange();
  void sigCheckChange();
  void gamma1RadioChange(bool checked);
  void gamma2RadioChange(bool checked);
  void gamma3RadioChange(bool checked);
  void wrapCheckChange();

  // Runs on the pool thread before each computation; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TcolumnsP columns;
  TarrayD vec;  // the event times, ascending, [1..N]
  std::int32_t N = 0;
  std::int32_t specN = 0;
  TarrayD periodvec, Rvec, sigvec, phasevec;
  bool processing = false;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QCheckBox *phaseCheck, *sigCheck, *wrapCheck;
  QGroupBox* GroupBox1;
  QRadioButton *gamma1Radio, *gamma2Radio, *gamma3Radio;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* ProgressBar1;
  Tbottompanel* bottomPanel;

private:
  int gammashape() const;

  int runshape_ = 0;
  bool runwrap_ = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
