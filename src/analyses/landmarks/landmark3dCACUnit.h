// Geometry > Landmarks (3D) > "Common Allometric Component": the size-related direction of 3-D
// shape change pooled within groups, each specimen's score on it, and the principal components of
// the shape variation it leaves, with the scatter and scree plots and the shape along one component
// shown as a rotatable 3-D deformation of the mean shape.
#pragma once

#include <functional>

#include <QWidget>

#include "analyses/landmarks/landcacform.h"
#include "graph/grcontext.h"

class QProgressBar;

namespace lumo {

class Tlandviewport;
struct Tvec3;

class Tlandmark3dCACForm : public QWidget, public Tlandcacparts {
  Q_OBJECT
public:
  explicit Tlandmark3dCACForm(QWidget* owner);

  void execute();
  void recompute();
  void fillscoretable();
  void filloadtable();
  void columnsplot1();
  void columnsplot3();
  // The scene built afresh, and moved for the current component, score and scaling.
  void plotpoints();
  void setsticksize();
  void recomputeButtonClick() { recompute(); }
  void copyButtonClick();

  // Column c: the residual component c, times sqrt of its eigenvalue under "Eigenvalue scale".
  TarrayDD lambdascaled;
  bool computing = false;

  Tlandviewport* viewport;
  QProgressBar* TMSFMXProgressBar1;

private:
  // The decomposition in the background; failed runs where it fails.
  void start(std::function<void()> failed);
  bool ready() const { return orgarr && res.total > 0 && pc1Combo->count() > 0; }
  void clearresults();
  void filllambdascaled();
  Tvec3 shownposition(int k) const;
};

}  // namespace lumo
