// Geometry > Landmarks (3D) > "3D Linear regression, 1 indep.": every 3-D landmark coordinate
// regressed on one variable, tested by Wilks' lambda, and the shape predicted at any value of the
// variable shown as a rotatable deformation of the shape predicted at the middle of its range.
#pragma once

#include <QWidget>

#include "analyses/landmarks/landregform.h"

namespace lumo {

class Tlandviewport;
struct Tvec3;

class Tlandlinreg3dForm : public QWidget, public Tlandregparts {
  Q_OBJECT
public:
  explicit Tlandlinreg3dForm(QWidget* owner);

  void execute();
  void compute();
  void plotpoints();
  void setsticksize();

  Tlandviewport* viewport;

private:
  Tvec3 shownposition(int k) const;
};

}  // namespace lumo
