// Timeseries > Correlation > "Mantel correlogram": a multivariate series, one row per time step,
// compared row with row by a similarity index. Shown are the mean similarity of the rows a given
// number of steps apart (the correlogram), the cosine spectrum of that correlogram and a
// position-by-distance scalogram of the pairwise similarities.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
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

// What a run computes from the similarity matrix of the rows.
struct Tmantelcorrelogram {
  TarrayDD cmat, w2;
  TarrayD r, specy;
  double minsim = 0, maxsim = 0;
};

class TmantelcorrForm : public QWidget {
  Q_OBJECT
public:
  explicit TmantelcorrForm(QWidget* owner);
  ~TmantelcorrForm() override;

  void execute();
  // The similarity matrix of the kept copy and the three displays, on a pool thread; the displays
  // stay as they were when the index routine reports a failure. A run started while one goes on
  // replaces it.
  void compute();
  // The correlogram, spectrum, range and scalogram of out.cmat (M rows) into out, on any thread;
  // step gets the correlogram's lags, the spectrum's frequencies and the scalogram's pairs done,
  // of all three, and may end the run by throwing.
  static void correlograms(std::int32_t M, Tmantelcorrelogram& out, const Tstepfunction& step);
  void redrawcorr();
  void redrawspec();
  void redrawarch();
  void filltable();
  void specfilltable();

  // r[k + 1], k = 0..M div 2: the mean of cmat[j + k][j] over j = 1..M - k.
  // step gets the lags done and may end the routine by throwing; so for spectrum's frequencies.
  static TarrayD correlogram(const TarrayDD& cmat, std::int32_t M, const Tstepfunction& step = {});
  // specy[j + 1], j = 0..K - 2, K the correlogram's count: the magnitude of the cosine transform
  // of the centred correlogram r[1..K], over K.
  static TarrayD spectrum(const TarrayD& r, const Tstepfunction& step = {});
  // w2[distance][position] over 1..M: the similarity of each pair of rows a < b placed at position
  // (a + b) div 2 and distance b - a, smoothed along the positions with Gaussian weights over a
  // window that widens with the distance; the missing value where no pair lies.
  static TarrayDD scalogram(const TarrayDD& cmat, std::int32_t M, const Tstepfunction& step = {});

  // Runs on the pool thread before each run; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TmyarrayP arr;
  std::int32_t M = 0, N = 0;
  bool computed = false;
  bool processing = false;
  TarrayDD cmat, w2;
  TarrayD r, specy;
  double minsim = 0, maxsim = 0;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QComboBox *plotCombo, *indexCombo;
  QPushButton *graphsetButton1, *graphsetButton2, *graphsetButton3;
  Tgraphbox *PaintBox1, *PaintBox2, *PaintBox3;
  Tresultgrid *TMSFMXGrid1, *specGrid;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  // Runs the computation on data: a new selection's copy (fresh), which becomes the window's when
  // the run succeeds, or a copy of the kept one.
  void start(TmyarrayP data, bool fresh = true);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
