// Geometry > Landmarks (2D) > "2D Common Allometric Component": the size-related direction of shape
// change pooled within groups, each specimen's score on it, and the principal components of the shape
// variation it leaves, with their scatter, deformation and scree plots.
#pragma once

#include <functional>

#include <QWidget>

#include "analyses/landmarks/landcacform.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace lumo {

class Tgraphbox;

class Tland2dCACForm : public QWidget, public Tlandcacparts {
  Q_OBJECT
public:
  explicit Tland2dCACForm(QWidget* owner);

  void execute();
  void recompute();
  void fillscoretable();
  void filloadtable();
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();
  void recomputeButtonClick() { recompute(); }

  bool callplot1 = true, first = false;
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
  grcontext* grc2 = nullptr;

  QSpinBox* gridlinesSpin;
  QCheckBox *splineCheck, *jacobiCheck, *linkCheck, *vectorCheck;
  Tgraphbox* PaintBox2;
  QPushButton* graphsetButton2;
  QProgressBar* AniIndicator1;

private:
  // The decomposition in the background; failed runs where it fails.
  void start(std::function<void()> failed);
  bool ready() const { return orgarr && res.M == M && M > 0 && pc1Combo->count() > 0; }
};

}  // namespace lumo
