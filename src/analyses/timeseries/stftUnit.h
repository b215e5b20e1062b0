// Timeseries > Spectral analysis > "Evolutive Fourier": the spectrogram of one evenly spaced
// series. At every sample position a window of the series centred there is tapered, padded to four
// times its length and transformed; the power over position and frequency is shown as a raster of
// its logarithm and as a table.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TstftForm : public QWidget {
  Q_OBJECT
public:
  explicit TstftForm(QWidget* owner);
  ~TstftForm() override;

  void execute();
  void compute();
  void columnsplot();
  void fillgrid();

  // The taper of a classical window (winCombo items 0..4) of length w, g[1..w].
  static TarrayD classicaltaper(int item, int w);
  // powmatrix[1..N][0..2w-1]: the power at each sample position of vec[1..N] and each frequency bin
  // b (b / (4w) cycles per sample) with the taper of winCombo item `item`. step(done, N) is called
  // before each position (and may throw to end the computation).
  static void spectrogram(const TarrayD& vec, int N, int w, int item, TarrayDD& powmatrix,
                          const std::function<void(double done, double total)>& step);

  void computeButtonClick() { compute(); }
  void copyButtonClick();

  bool processing = false;
  TcolumnsP columns;
  std::int32_t npoints = 0;
  TarrayD vec;  // vec[1..npoints], gaps filled and the trend removed
  std::int32_t winsize = 32;
  std::int32_t nbins = 0;
  TarrayDD powmatrix;  // [1..npoints][0..nbins-1]

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QComboBox *winCombo, *winsizeCombo;
  QPushButton *computeButton, *graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  // The logarithms of the powers over their largest, as the raster shows them (bins top down), with
  // their range; tick, where given, runs before each position (and may throw to end it).
  static void lograster(const TarrayDD& powmatrix, int N, int nbins, TarrayDD& A, double& amin, double& amax,
                        const std::function<void()>& tick = {});
  void drawraster(TarrayDD A, double amin, double amax);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
