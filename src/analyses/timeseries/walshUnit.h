// Timeseries > Spectral analysis > "Walsh transform": the sequency power spectrum of one evenly
// spaced series by the Walsh-Hadamard transform in sequency order. The values are mapped to whole
// numbers by 2x - 1, so that binary data 0 and 1 become -1 and +1.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TwalshForm : public QWidget {
  Q_OBJECT
public:
  explicit TwalshForm(QWidget* owner);
  ~TwalshForm() override;

  void execute();
  // The transform, spectrum, peak labels, plot and table; false, with nothing changed, when a value
  // does not map to a 32-bit whole number.
  bool compute();
  void columnsplot();
  void filltable();

  // The Walsh function of sequency index w at the position Q in [0, 1): 1 for +1, 0 for -1.
  static std::uint8_t walsh(std::uint16_t w, double Q);
  // y[1..n] := the unnormalised transform of x[1..n] in sequency order, n a power of two: y[i + 1]
  // is the sum of x against the Walsh function of index i, taken in 64-bit integers.
  static void WT(const TarrayI& x, TarrayD& y, std::int32_t n);
  // The sequency axis and powers of vec[1..n] padded to a power of two (a / 2 + 1 values from
  // index 1). Throws rangeerror for a value whose 2x - 1 is no 32-bit whole number.
  static void sequencyspectrum(const TarrayD& vec, std::int32_t n, TarrayD& xaxis, TarrayD& sequency);

  TcolumnsP columns;
  TarrayD vec;  // the series vec[1..n], missing cells dropped
  std::int32_t n = 0;
  TarrayD xaxis, sequency;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QLabel *fLabel, *powLabel;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
