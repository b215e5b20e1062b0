// Timeseries > Correlation > "Autocorrelation": the correlogram of each selected column, the series
// against itself shifted by 0, 1, ... steps up to half its length, with an optional confidence band,
// as a graph and a table. Missing values stay in place and are skipped pairwise.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

struct grcontext;

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TautocorrForm : public QWidget {
  Q_OBJECT
public:
  explicit TautocorrForm(QWidget* owner);
  ~TautocorrForm() override;

  void execute();
  // The checks here (err set when a column is refused), then the correlograms and bands on a pool
  // thread, the graph and the table at the hand-over. A run started while one goes on replaces it.
  void compute();
  // The correlograms of series[1..nc] (each 1-based, its length the column's) at lengths[i] lags into
  // r2 and their bands into conf2, [lag + 1][column]; step gets the columns done before each.
  static void correlograms(const std::vector<TarrayD>& series, const TarrayI& lengths, std::int32_t longest,
                           int nc, TarrayDD& r2, TarrayDD& conf2, const Tstepfunction& step);
  void columnsplot();
  // Each column's correlogram in plot style (with its band when band is set), coloured from
  // palette, as objects of grc; on any thread, for a graph no window shows yet. step gets the
  // columns done before each and may end the routine by throwing.
  static void drawseries(grcontext& grc, const TarrayDD& r2, const TarrayDD& conf2, const TarrayI& lengths,
                         int nc, int style, bool band, const TarrayCol& palette, const Tstepfunction& step = {});
  void filltable();

  // r[k + 1] for lags k = 0..rn - 1 of y[1..n] (gaps as the missing value): the leading and the
  // lagged segment each about its own mean over its present values, the cross sum over the
  // positions where both are present. A lag where either segment does not vary gives 0.
  // Short series by the sums themselves; long ones (n x rn above a few million terms) by FFT.
  static void autocorr(const TarrayD& y, std::int32_t n, TarrayD& r, std::int32_t rn);
  // The two routes, the same r to rounding: every lag's sums in O(n x rn), or all lags from lagged
  // products by FFT and prefix sums in O(n log n), a lag whose segments barely vary recomputed
  // directly so that a constant segment still gives exactly 0.
  static void autocorrdirect(const TarrayD& y, std::int32_t n, TarrayD& r, std::int32_t rn);
  static void autocorrfft(const TarrayD& y, std::int32_t n, TarrayD& r, std::int32_t rn);

  // Runs on the pool thread before each run; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TcolumnsP columns;
  bool processing = false;
  QStringList names;  // of the columns shown
  TarrayI clengths;   // lags of each column shown
  std::int32_t cmax = 0;
  TarrayDD cvec2, confvec2;  // [lag + 1][column]
  std::int32_t err = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QComboBox* plotCombo;
  QCheckBox* confCheck;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
