// Multivariate > Ordination > "Nonlinear ordination (UMAP)": the rows placed in two dimensions,
// either by the spectral layout of their nearest-neighbour graph or, from that start, by full-batch
// gradient descent on the cross-entropy between a fuzzy neighbourhood graph and the memberships of
// the layout. Computes only when "Compute" is pressed.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/ordination/embeddingparts.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Ttaskcontrol;
class Tnumberbox;
class Tresultgrid;

// All rows of Q := (1 - P) Z (Q sized by the caller) by two tasks on the shared pool, rows 1..n div
// 2 and the rest, each with a scratch row of its own; returns when both have finished.
void twotaskproduct(const TarrayDD& P, const TarrayDD& Z, std::int32_t n, TarrayDD& Q);

// What one computation reads of the window's options.
struct Tumapsettings {
  std::int32_t embedneighbours = 50, umapneighbours = 15, iterations = 100;
  bool kernel = false, descent = false;  // descent: "UMAP" rather than the spectral layout alone
  double mindist = 0.2;
};

// The layout (n x 2) from the squared distances dist: the fuzzy graph, the membership curve's a
// and b, the spectral start and, for descent, the gradient steps with the product by two tasks.
// With control (a background task) the bar hears how far the run has come from `from` on and Stop
// ends it between rows; the layout is the same bit for bit.
TarrayDD umaplayout(const TarrayDD& dist, std::int32_t n, const Tumapsettings& settings, double& a,
                    double& b, Ttaskcontrol* control = nullptr, double from = 0);

class TumapForm : public QWidget, public Tembeddingparts {
  Q_OBJECT
public:
  explicit TumapForm(QWidget* owner);

  void execute();
  void recompute();
  void columnsplot();

  void recomputeButtonClick() { recompute(); }
  void spectralRadioChange();

  TarrayDD yfinal;  // the layout, n x 2
  std::int32_t N_NEIGHBOR = 0, MAX_ITER = 0;
  double LEARNING_RATE = 1, a = 0, b = 0;

  QRadioButton *spectralRadio, *umapRadio;
  Tnumberbox *embednNumber, *umapnNumber, *mindistNumber, *iterNumber;
  QCheckBox* kernelCheck;
};

}  // namespace lumo
