// Statistics of angles shared by the directional windows: the ratio of the Bessel functions that ties
// the von Mises concentration to the mean resultant length, its inverse by bisection, Rayleigh's test,
// the von Mises distribution function, Rao's spacing test and Watson's U2 test with their tables.
// Angles are in degrees unless a routine says radians.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// I1(x) / I0(x), from the logarithms of the two Bessel functions.
double A(double x);
// r - A(x); n plays no part.
double fx(double x, double r, double n);
// The root of fx(., r, n) in [x1, x2] by at most 100 halvings, ending once the step is below xacc or
// fx is exactly 0; 0 when the ends do not bracket a root.
double rtbis(double x1, double x2, double xacc, double r, double n);

// aX - aY floor(aX / aY): the remainder that keeps the sign of aY (an angle wrapped into [0, aY)).
double floormod(double aX, double aY);

// v brought into [0, period] by whole periods, as repeated subtraction or addition of the period
// would leave it, but at once and exactly, so that a value any number of periods away (1e300
// degrees) takes no longer than a near one. A value that is not finite is returned as it is.
double wrapangle(double v, double period);

// Probability of Rayleigh's test for the mean resultant length r of n values, by the small-sample
// series.
double rayleigh(double r, std::int32_t n);
// The von Mises probability of the arc from 0 to theta radians (mean theta0, concentration kappa),
// by a left Riemann sum of 1000 steps.
double vonmises_cdf(double theta, double theta0, double kappa);

// The table of Rao's spacing test: upper-tail probabilities in thousandths for u = 45, 50, ..., 220
// degrees, one row per tabled sample size.
struct Traorow {
  std::int32_t n;
  std::vector<std::int32_t> p;  // raocolumns entries, u = 45 first
};
inline constexpr int raocolumns = 36;
const std::vector<Traorow>& raotable();
// Rao's U of the ascending w[1..n]: half the sum of the spacings' departures from 360 / n; 0 for n = 1.
double raospacing(const TarrayD& w, std::int32_t n);
// Its tabled probability, interpolated between the columns around U; 1 for n = 1.
double raoprobability(double U, std::int32_t n);

// The table of Watson's U2 test of the von Mises distribution: critical values by concentration (the
// last row, 9999, stands for an infinite one) and upper-tail level.
inline constexpr int watsonrows = 7, watsonlevels = 8;
extern const double watsonkappa[watsonrows];
extern const double watsonlevel[watsonlevels];  // 0.5, 0.25, ..., 0.005
extern const double watsoncritical[watsonrows][watsonlevels];
// U2 of the ascending w[1..n] in radians against the von Mises distribution of mean c (radians) and
// concentration kappa.
double watsonu2(const TarrayD& w, std::int32_t n, double c, double kappa);
// Where U2 lies among the critical values interpolated at kappa: 0 when it is above the value of the
// 0.005 level (p < 0.005), 1 when above that of 0.01 only, ..., 8 when above none (p > 0.5).
int watsonrank(double U2, double kappa);

}  // namespace lumo
