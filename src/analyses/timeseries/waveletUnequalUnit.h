// Timeseries > Spectral analysis > "Wavelets for unequal spacing": the weighted wavelet Z-transform
// of a series at uneven times. At each of about 400 time shifts and 1001 frequencies a constant, a
// cosine and a sine are fitted by least squares under a Gaussian window and scored by a Z
// statistic; the scan runs on a pool thread and is shown as a scalogram of log2 Z and a table.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TwaveletUnequalForm : public QWidget {
  Q_OBJECT
public:
  explicit TwaveletUnequalForm(QWidget* owner);
  ~TwaveletUnequalForm() override;

  void execute();
  void compute();
  void columnsplot();
  void fillgrid();

  // The time shifts from t[1] in steps of (t[n] - t[1]) / 400 while they do not pass t[n].
  static TarrayD maketau(const TarrayD& t, std::int32_t n, double& dtstep);
  // 1001 frequencies from 1 to 100 cycles over the time span.
  static TarrayD makefreq(const TarrayD& t, std::int32_t n);
  // Inverts the symmetric 3 x 3 matrix d in place by Gauss-Jordan elimination without row
  // exchanges; false at a zero pivot that no later row fixes.
  static bool matinv(double d[3][3]);
  // Z at every time shift tau[1..ntau] and frequency freq[1..nfreq] of the pairs (t, x) [1..n], t
  // ascending, into all [ntau+1][nfreq+1]; step (when given) gets the (shift, frequency) cells done
  // before each and may end the run by throwing.
  static void wwt(const TarrayD& t, const TarrayD& x, std::int32_t n, const TarrayD& tau, std::int32_t ntau,
                  const TarrayD& freq, std::int32_t nfreq, double dcon, TarrayDD& all,
                  const Tstepfunction& step);

  // Runs on the pool thread before each scan; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TcolumnsP columns;
  bool processing = false;
  TarrayD dt, dx;  // [1..numdat], times ascending, values detrended
  TarrayD tau, freq, coi;
  TarrayDD all;  // [itau][ifreq]: Z
  double dcon = 1.0 / 72, dtstep = 0;
  std::int32_t numdat = 0, ntau = 0, nfreq = 0;
  QString timename;
  double shownfrom = 0, shownto = 0;  // the time span and the name of the series shown
  QString shownname;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QCheckBox* coiCheck;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
