// Timeseries > Correlation > "Mantel correlogram": a multivariate series, one row per time step,
// compared row with row by a similarity index. Shown are the mean similarity of the rows a given
// number of steps apart (the correlogram), the cosine spectrum of that correlogram and a
// position-by-distance scalogram of the pairwise similarities.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TmantelcorrForm : public QWidget {
  Q_OBJECT
public:
  explicit TmantelcorrForm(QWidget* owner);
  ~TmantelcorrForm() override;

  void execute();
  // The similarity matrix of the kept copy and the three displays; false, the displays as they
  // were, when the index routine reported a failure.
  bool compute();
  void computespec();
  void computearch();
  void redrawcorr();
  void redrawspec();
  void redrawarch();
  void filltable();
  void specfilltable();

  // r[k + 1], k = 0..M div 2: the mean of cmat[j + k][j] over j = 1..M - k.
  static TarrayD correlogram(const TarrayDD& cmat, std::int32_t M);
  // specy[j + 1], j = 0..K - 2, K the correlogram's count: the magnitude of the cosine transform
  // of the centred correlogram r[1..K], over K.
  static TarrayD spectrum(const TarrayD& r);
  // w2[distance][position] over 1..M: the similarity of each pair of rows a < b placed at position
  // (a + b) div 2 and distance b - a, smoothed along the positions with Gaussian weights over a
  // window that widens with the distance; the missing value where no pair lies.
  static TarrayDD scalogram(const TarrayDD& cmat, std::int32_t M);

  TmyarrayP arr;
  std::int32_t M = 0, N = 0;
  std::int32_t errflag = 0;
  bool computed = false;
  TarrayDD cmat, w2;
  TarrayD r, specy;
  double minsim = 0, maxsim = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QComboBox *plotCombo, *indexCombo;
  QPushButton *graphsetButton1, *graphsetButton2, *graphsetButton3;
  Tgraphbox *PaintBox1, *PaintBox2, *PaintBox3;
  Tresultgrid *TMSFMXGrid1, *specGrid;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
