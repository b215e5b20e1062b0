// Timeseries > Spectral analysis > "Simple periodogram": the normalised Lomb periodogram of one
// evenly spaced column, or of a time column and a value column, after the mean and the linear trend
// are removed; the peak with its probability under random noise and the power levels of p = 0.01
// and 0.05. The periodogram runs on a pool thread while the window stays responsive.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// What one periodogram produces: frequencies and powers px, py[1..nout], the peak's index jmax (0
// while none), its probability under random noise and the two significance levels.
struct Tperiodogram {
  TarrayD px, py;
  std::int32_t nout = 0, jmax = 0;
  double prob = 0, sig001 = 0, sig005 = 0;
};

class TspectralForm : public QWidget {
  Q_OBJECT
public:
  explicit TspectralForm(QWidget* owner);
  ~TspectralForm() override;

  void execute();
  // The periodogram of the n pairs (x[i], y[i]), x ascending with a non-zero span and y not
  // constant, at ofac x 0.5 x hifac x n frequencies spaced 1 / (ofac T). progress(percent) is called
  // every 100 frequencies, from the cores that compute them.
  static void period(const TarrayD& x, const TarrayD& y, std::int32_t n, double ofac, double hifac,
                     Tperiodogram& result, const std::function<void(int)>& progress);
  void columnsplot();
  void fillgrid();

  // Runs on the pool thread before each periodogram; empty in the program. Tests hold a run on it or
  // make it fail.
  std::function<void()> taskhook;

  TcolumnsP columns;
  bool processing = false;
  TarrayD px2, py2;  // the last run's frequencies and powers, [1..nout]
  double sig001 = 0, sig005 = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QLabel *fLabel, *powLabel, *pLabel, *Label001, *Label005;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  void handback(const Tperiodogram& run);

  std::int32_t nout_ = 0;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
