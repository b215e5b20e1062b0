// Geometry > Landmarks (2D) > "2D Linear regression, 1 indep.": every landmark coordinate regressed
// on one variable, the whole regression tested by Wilks' lambda, and the shape predicted at any value
// of the variable drawn as a deformation of the shape predicted at the middle of its range.
#pragma once

#include <QWidget>

#include "analyses/landmarks/landregform.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace lumo {

class Tgraphbox;

class TlandlinregForm : public QWidget, public Tlandregparts {
  Q_OBJECT
public:
  explicit TlandlinregForm(QWidget* owner);

  void execute();
  void compute();
  // The deformation at the spin box's value.
  void columnsplot2();

  double xstart = 0, ystart = 0, xend = 1, yend = 1;
  bool first = false;
  grcontextP grc2 = nullptr;

  Tgraphbox* PaintBox2;
  QPushButton* graphsetButton2;
  QCheckBox *splineCheck, *jacobiCheck, *linkCheck, *vectorCheck;
  QSpinBox* gridlinesSpin;
};

}  // namespace lumo
