// Calibration of one radiocarbon age against a curve: the probability of every calendar year of a
// window 16 combined sigmas wide, its mode, median and 95 % range as a percentile interval and as
// the intervals of the level set holding 95 % of the probability.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/calibcurves.h"

namespace lumo::radiocarbon {

// The curve's radiocarbon age at calendar age T (cal BP) by linear interpolation between the rows
// around T, its 1-sigma in csigma.
double g(const Tcurve& curve, double T, double& csigma);
// The calendar age at which the curve, followed from its old end, first reaches the radiocarbon age
// T (the oldest crossing of a wiggling curve); 0 for ages the curve never comes down to.
double h(const Tcurve& curve, double T);

// The area minus the sum of the elements of yvec[1..] above level.
double efunc(double level, double area, const TarrayD& yvec);
// The level above which the elements of yvec add up to area, by bisection between x1 and x2.
double rtbis(const TarrayD& yvec, double area, double x1, double x2, double xacc);

enum class Tcalformat { bp1950, bp2000, ce };

struct Tlevelinterval {
  double start, end, percent;
};

struct Tcalibration {
  bool valid = false;  // false: no year of the window has a positive probability
  TarrayD x;           // [1..L] plot position of each year (negative years BP for the BP formats)
  TarrayD p;           // [1..L] probability of each year, the peak scaled to 1
  double mode = 0, median = 0, low = 0, high = 0;  // plot positions
  double level = 0;                                // the 95 % level-set threshold of p
  std::vector<Tlevelinterval> intervals;           // at most 100, young end first
  int largest[3] = {-1, -1, -1};                   // indexes of the three largest, -1 when fewer
};

// The window's young end is cut to 0 below 300 cal BP and its old end at 100,000 cal BP, beyond
// which the curve gives nothing.
Tcalibration calibrate(const Tcurve& curve, double age, double sigma, double deltaR, double sigmadeltaR,
                       Tcalformat format);

}  // namespace lumo::radiocarbon
