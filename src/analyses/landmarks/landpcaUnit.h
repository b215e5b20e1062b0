// Geometry > Landmarks (2D) > "2D PCA (relative warps)": principal components of 2-D landmark
// configurations, with the scores, loadings and scree plot, and the shape along one component drawn
// as a thin-plate-spline deformation of the mean shape.
#pragma once

#include <QWidget>

#include "analyses/landmarks/shapepcaform.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace lumo {

class Tgraphbox;

class TlandpcaForm : public QWidget, public Tshapepcaparts {
  Q_OBJECT
public:
  explicit TlandpcaForm(QWidget* owner);

  void execute();
  void recompute();
  // The deformation plot.
  void columnsplot2();
  void recomputeButtonClick() { recompute(); }
  void copyButtonClick();

  bool first = false;
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
  grcontext* grc2 = nullptr;

  QSpinBox *bootNumber, *gridlinesSpin;
  QCheckBox *splineCheck, *jacobiCheck, *linkCheck, *vectorCheck;
  Tgraphbox* PaintBox2;
  QPushButton* graphsetButton2;

private:
  // The computation and its bootstrap in the background; failed runs where it fails.
  void start(std::function<void()> failed);
};

}  // namespace lumo
