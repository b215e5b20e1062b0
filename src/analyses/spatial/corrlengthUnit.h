// Geometry > Point pattern analysis (2D) > "Correlation length analysis": all pair distances of the
// points against those of random patterns.
#pragma once

#include "analyses/spatial/distancepatternUnit.h"

namespace lumo {

class TcorrlengthForm : public Tdistancepatternform {
  Q_OBJECT
public:
  explicit TcorrlengthForm(QWidget* owner);
};

}  // namespace lumo
