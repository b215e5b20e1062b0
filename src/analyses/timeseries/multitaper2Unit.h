// Timeseries > Spectral analysis > "Multitaper": Thomson's multitaper spectrum of one evenly spaced
// series with 3 or 5 Slepian tapers, the harmonic F test for lines, a robust red-noise (AR(1))
// background with its significance levels, and the spectrum reshaped around the lines found.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

// The estimate and its work arrays, apart from the window so that it can run without one.
struct Tmultitaperestimate {
  // The estimate of a0[1..nscan0] with nwin0 tapers of time-bandwidth product p and sample interval
  // dt0 over the frequencies flow .. fhigh; ispec 0 the high-resolution, 1 the adaptive spectrum;
  // iper 1..6 the level (50 .. 99.9 %) at which lines are reshaped. The fixed work arrays bound the
  // series: one too long for them throws rangeerror.
  void estimatespectrum(const TarrayD& a0, int nwin0, double p, double dt0, int nscan0, double flow,
                        double fhigh, double fsmooth, int ispec, int iper);
  // The nwin Slepian tapers of length n for `anpi` into ta[1..n][k], mean square 1 each, their sums
  // into tapsum and their concentrations into el[1..nwin].
  void taper2(int n, int nwin, TarrayD& el);
  // Misfit in log space of the AR(1) background with coefficient rho against the median-smoothed
  // spectrum.
  double MSE(double rho) const;
  // The work and result arrays at their fixed capacities, emptied.
  void sizearrays();

  double anpi = 3;
  TarrayDD ta, tai, amu;  // tapers, then eigencoefficients [frequency][taper]; amu[j][1] spectrum, [j][3] F
  TarrayD z;              // the eigenvectors, taper k at [(k - 1) n + 1 .. k n]
  TarrayD tapsum;         // per taper, its sum over its root mean square
  std::int32_t nlim = 32768;

  // Results: M = nf0 frequencies f1 + (j - 1) df, j = 1..M.
  std::int32_t nf0 = 0, nfreq = 0;
  double df = 0, ddf = 0, f0 = 0, f1 = 0, fnynew = 0.5;
  double white = 0, rho = 0;
  TarrayD specraw0, specresh0, harmonic0, specback0, specmed, conf;

private:
  // ln of the median-smoothed spectrum and the cosines of the background, kept for MSE.
  TarrayD lnmed_, cosphi_;
};

class Tmultitaper2Form : public QWidget, public Tmultitaperestimate {
  Q_OBJECT
public:
  explicit Tmultitaper2Form(QWidget* owner);
  ~Tmultitaper2Form() override;

  void execute();
  // Reads the options, estimates and fills the table; false when the estimate ended with an error
  // (its results are then dropped).
  bool compute();
  void columnsplot();
  void filltable();

  void taper3RadioChange(bool checked);
  void taper5RadioChange(bool checked);
  void hiresRadioChange(bool checked);
  void adaptRadioChange(bool checked);
  void threshComboChange();
  void intervalEditChange();
  void plotCheckChange() { columnsplot(); }
  void copyButtonClick();

  TcolumnsP columns;
  TarrayD vec;  // the series vec[1..num_points], zero beyond
  std::int32_t num_points = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QRadioButton *taper3Radio, *taper5Radio, *hiresRadio, *adaptRadio;
  QCheckBox *rawCheck, *resCheck, *harmCheck, *c90Check, *c95Check, *c99Check;
  QComboBox* threshCombo;
  QLineEdit* intervalEdit;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  void recompute();
  void dropresults();

  QString interval_;  // the interval text the last finished edit left
};

}  // namespace lumo
