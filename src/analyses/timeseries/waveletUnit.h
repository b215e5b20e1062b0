// Timeseries > Spectral analysis > "Wavelet transform": the continuous wavelet transform of one
// evenly spaced series with a Morlet, Paul or derivative-of-Gaussian wavelet on 16 scales per
// octave, computed in the Fourier domain, with the cone of influence and the 5 % level against a
// red-noise background. Shown as a scalogram, as a table and along one chosen scale.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TwaveletForm : public QWidget {
  Q_OBJECT
public:
  explicit TwaveletForm(QWidget* owner);
  ~TwaveletForm() override;

  void execute();
  void compute();
  void columnsplot();
  void columnsplot2();
  void fillgrid();
  void computeButtonClick();
  void copyButtonClick();

  // The number of scales and the padded length the window uses for a series of n points.
  static std::int32_t scalecount(std::int32_t n);
  static std::int32_t paddedlength(std::int32_t n);

  // n! as the product 1 * 2 * ... * n; 1 for n < 1.
  static double factoril(std::int32_t n);
  // daughter[0 .. 2nk-1] (interleaved complex, imaginary parts 0): the Fourier transform of the
  // wavelet mother (0 Morlet, 1 Paul, 2 DOG) of scale scale1 at the wavenumbers kwave[1..nk];
  // period1 receives the scale's Fourier period and coi1 the e-folding factor of the cone.
  static void wave_function(std::int32_t nk, double dt, std::int32_t mother, double param, double scale1,
                            const TarrayD& kwave, double& period1, double& coi1, TarrayD& daughter);
  // The transform of y[1..n] padded to npad points on the scales s0 2^((j-1) dj), j = 1..jtot.
  // wavere, waveim [n+1][jtot+1], scale and period [jtot+1] and coi [n+1] are sized by the caller.
  static void WAVELET(std::int32_t n, const TarrayD& y, double dt, std::int32_t mother, double param,
                      double s0, double dj, std::int32_t jtot, std::int32_t npad, TarrayDD& wavere,
                      TarrayDD& waveim, TarrayD& scale, TarrayD& period, TarrayD& coi);
  // The power level each scale must exceed at siglvl against red noise of lag-1 autocorrelation
  // lag1 (isigtest 0: each scale by itself). dof, fft_theor and signif [jtot+1] are sized by the
  // caller. Returns the chi-square routine's error flag through ierr.
  static void WAVE_SIGNIF(std::int32_t isigtest, std::int32_t n, const TarrayD& y, double dt,
                          std::int32_t mother, double param, double dj, std::int32_t jtot,
                          const TarrayD& scale, const TarrayD& period, double lag1, double siglvl,
                          TarrayD& dof, TarrayD& fft_theor, TarrayD& signif, double& ymean, double& variance,
                          double& Cdelta, double& psi0, std::int32_t& ierr);

  TcolumnsP columns;
  TarrayD vec;  // vec[1..npoints], gaps filled and the trend removed
  std::int32_t npoints = 0;
  std::int32_t nscale = 0;
  double interval = 1;
  double lagval = 0;
  TarrayD scale, coi, signif;
  TarrayDD all;     // [t][J + 1 - j]: power or real part at scale j, largest scale first
  TarrayDD allsig;  // [j][t]: power over the scale's 5 % level
  std::int32_t ierr = 0, err = 0;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QComboBox* basisCombo;
  QCheckBox *powerCheck, *coiCheck, *signifCheck, *linearCheck, *coi2Check;
  QLabel* lagLabel;
  QLineEdit *lagEdit, *intervalEdit;
  QPushButton *computeButton, *graphsetButton, *graphset2Button;
  QSlider* scaleTrackBar;
  QLabel *scaleLabel, *log2scaleLabel;
  Tgraphbox *PaintBox1, *PaintBox2;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
