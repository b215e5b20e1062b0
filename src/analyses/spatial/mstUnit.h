// Geometry > Point pattern analysis (2D) > "Minimal Spanning Tree": the edge lengths of the minimal
// spanning tree of the points against those of random patterns.
#pragma once

#include "analyses/spatial/distancepatternUnit.h"

namespace lumo {

class TmstForm : public Tdistancepatternform {
  Q_OBJECT
public:
  explicit TmstForm(QWidget* owner);
};

}  // namespace lumo
