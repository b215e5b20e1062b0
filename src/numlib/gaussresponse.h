// Gaussian response curves of taxa along an environmental gradient: abundance = a e^(-(x - u)^2 /
// (2 t^2)) fitted by least squares from the abundance-weighted mean and spread of the gradient, with
// the optimum u, the tolerance t, the maximum a and R^2 of each taxon.
#pragma once

#include <functional>

#include "numlib/arrays.h"

namespace lumo {

struct Tgaussianresponse {
  double a = 0, u = 0, t = 0;  // maximum, optimum, tolerance; NaN when the taxon has no pair
  double r2 = 0;               // NaN when the abundances do not vary
  bool fitted = false;         // false for the cases settled without the fitter
};

// The response of one taxon over its n complete pairs x[1..n] (gradient) and y[1..n] (abundance).
// minx and maxx span the whole gradient: a taxon present at one gradient value only gets a
// hundredth of that span as its tolerance.
// evaluating is called before each evaluation of the curve by the fitter.
Tgaussianresponse gaussianresponse(const TarrayD& x, const TarrayD& y, int n, double minx, double maxx,
                                   const std::function<void()>& evaluating = {});

}  // namespace lumo
