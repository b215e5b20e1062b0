// The radiocarbon calibration curves compiled into the program, oldest row first: IntCal20
// (atmospheric, Northern Hemisphere) and Marine20. Their rows come from the published tables in
// data/calibration, turned into a source by the build.
#pragma once

#include <cstdint>

namespace lumo {

struct Tcurverow {
  double cal;  // calendar age, years cal BP
  double c14;  // radiocarbon age of the curve, 14C years BP
  double err;  // its 1-sigma error
};

extern const Tcurverow intcal20rows[];
extern const std::int32_t intcal20count;
extern const Tcurverow marine20rows[];
extern const std::int32_t marine20count;

struct Tcurve {
  const Tcurverow* rows;
  std::int32_t last;  // index of the youngest row (0 cal BP)
};

inline Tcurve intcal20curve() { return {intcal20rows, intcal20count - 1}; }
inline Tcurve marine20curve() { return {marine20rows, marine20count - 1}; }

}  // namespace lumo
