// The bisection the range and calibration windows share: from a bracket of a root of a rising
// function, halve the step from the end where the function is negative.
#pragma once

#include <cmath>

namespace lumo {

// f(x1) and f(x2) must differ in sign, else the result is 0. Steps are halved at most 100 times,
// stopping when the step is below xacc or f is 0 at the new point; the result is the last point at
// which f was below 0 (or the starting end).
template <class F>
double bisectroot(F&& f, double x1, double x2, double xacc) {
  const double f1 = f(x1), f2 = f(x2);
  if (f1 * f2 >= 0) return 0;
  double r = f1 < 0 ? x1 : x2;
  double d = f1 < 0 ? x2 - x1 : x1 - x2;
  for (int j = 0; j < 100; ++j) {
    d *= 0.5;
    const double m = r + d, fm = f(m);
    if (fm < 0) r = m;
    if (std::fabs(d) < xacc || fm == 0) break;
  }
  return r;
}

}  // namespace lumo
