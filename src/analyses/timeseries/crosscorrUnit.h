// Timeseries > Correlation > "Cross correlation": the correlation of the first selected series with
// the second shifted by every lag from -L to L, with the two-tailed p value of each, as a graph and
// a table. Missing values stay in place and are skipped pairwise.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TcrosscorrForm : public QWidget {
  Q_OBJECT
public:
  explicit TcrosscorrForm(QWidget* owner);
  ~TcrosscorrForm() override;

  void execute();
  void columnsplot();
  void filltable();

  // r and p at index rn + lambda + 1 for lambda = -rn..rn: the Pearson correlation of the pairs
  // (y1[j], y2[j - lambda]) over the positions of y1[1..nv1] and y2[1..nv2] where both are present,
  // and its two-tailed t-test probability. A lag without pairs, or where one side does not vary,
  // gives r = 0 and p = 1.
  // Short series by the sums themselves, long ones by FFT (see the two routes below).
  static void crosscorr(const TarrayD& y1, const TarrayD& y2, std::int32_t nv1, std::int32_t nv2, TarrayD& r,
                        std::int32_t rn, TarrayD& p);
  // The same r and p to rounding: each lag's pairs summed in O(n x rn), or every lag's pair count,
  // sums, squares and cross products as lagged products by FFT in O(n log n), a lag where a side
  // barely varies recomputed from its pairs so that a constant side still gives exactly r = 0.
  static void crosscorrdirect(const TarrayD& y1, const TarrayD& y2, std::int32_t nv1, std::int32_t nv2,
                              TarrayD& r, std::int32_t rn, TarrayD& p);
  static void crosscorrfft(const TarrayD& y1, const TarrayD& y2, std::int32_t nv1, std::int32_t nv2,
                           TarrayD& r, std::int32_t rn, TarrayD& p);

  TcolumnsP columns;
  std::int32_t n1 = 0, n2 = 0;
  std::int32_t cn = 0;  // the largest lag shown
  TarrayD cvec, p;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QComboBox* plotCombo;
  QCheckBox* confCheck;
  QLabel* leadLabel;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
