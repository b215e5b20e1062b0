// Geometry > Landmarks (3D) > "3D PCA (relative warps)": principal components of 3-D landmark
// configurations, with the scores, loadings and scree plot, and the shape along one component shown
// as a rotatable 3-D deformation of the mean shape.
#pragma once

#include <QWidget>

#include "analyses/landmarks/shapepcaform.h"

class QLineEdit;

namespace lumo {

class Tlandviewport;
struct Tvec3;

class Tlandpca3dForm : public QWidget, public Tshapepcaparts {
  Q_OBJECT
public:
  explicit Tlandpca3dForm(QWidget* owner);

  // The most replicates "Bootstrap N:" runs.
  static constexpr int maxboot = 100000;

  void execute();
  void recompute();
  // The scene built afresh, and moved for the current component, score and scaling.
  void plotpoints();
  void setsticksize();
  void recomputeButtonClick() { recompute(); }
  void copyButtonClick();

  TarrayDD lambdascaled;  // V, times sqrt(d) by column under "Eigenvalue scale"
  bool computing = false;

  QLineEdit* bootEdit;
  Tlandviewport* viewport;

private:
  // The computation and its bootstrap in the background; failed runs where it fails.
  void start(std::function<void()> failed);
  void filllambdascaled();
  Tvec3 shownposition(int k) const;
};

}  // namespace lumo
