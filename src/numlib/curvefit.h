// The ten model curves y = f(x) of the nonlinear fit: their values, their least-squares fits (a
// straight line, a quadratic by singular value decomposition, eight curves refined by
// Levenberg-Marquardt from start values of linearising transforms) and the bootstrap of a fit over
// resampled pairs. Arrays are one-based; the pairs hold no missing value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

// Model numbers, also the numbers of the fitter's model curves for 2 to 9.
enum curvemodel : int {
  linearcurve = 0,       // a x + b
  quadraticcurve = 1,    // a x^2 + b x + c
  powercurve = 2,        // a x^b + c
  exponentialcurve = 3,  // a e^(b x) + c
  bertalanffycurve = 4,  // a (1 - b e^(-c x))
  michaeliscurve = 5,    // a x / (b + x)
  logisticcurve = 6,     // a / (1 + b e^(-c x))
  gompertzcurve = 7,     // a e^(b e^(c x))
  gaussiancurve = 8,     // a e^(-(x - b)^2 / (2 c^2))
  hillcurve = 9,         // d + (a - d) / (1 + (b/x)^c)
};
inline constexpr int curvemodelcount = 10;

struct Tcurveparams {
  double a = 0, b = 0, c = 0, d = 0;
};

// The curve of model eq at x; zeroconst drops the constant of the linear, quadratic, power,
// exponential and Hill curves. Michaelis-Menten gives the missing value where b + x = 0, an unknown
// model 0. Powers are std::pow's: 1 for exponent 0, 0 for base 0 and a positive exponent.
double curvevalue(int eq, const Tcurveparams& p, double x, bool zeroconst);

// Number of fitted parameters, as the corrected Akaike criterion counts them.
int curveparamcount(int eq, bool zeroconst);
// Whether model eq shows parameter 1 (a) .. 4 (d) under zeroconst.
bool curveuses(int eq, bool zeroconst, int parameter);
// Residual sum of squares of the curve over x[1..n], y[1..n].
double curverss(int eq, const Tcurveparams& p, const TarrayD& x, const TarrayD& y, int n, bool zeroconst);

// x_l = minx + (l - 1)(maxx - minx)/(points - 1), l = 1..points: where curves are drawn and banded.
TarrayD curvegrid(double minx, double maxx, int points);

// What the start values read of the whole data besides the pairs being fitted.
struct Twholedata {
  double maxx = 0, maxy = 0, miny = 0;
  double b = 0;  // the fitted b of the whole data, about which a resampled Gaussian's spread is taken
};

struct Tcurvefitresult {
  bool ok = false;
  // Why the fit was refused, for the user; empty when the reason has been shown already or there is
  // nothing to tell.
  std::string message;
};

inline const char* const cannotfitmessage = "The model could not be fitted to these data";

// Fits model eq to x[1..n], y[1..n] (whole describes the same pairs). p holds the previous
// parameters and receives the fit; parameters the model does not use keep their values. A data
// check that fails, start values or a fit that are not finite, a failed line fit or decomposition
// leave p as it was and return ok false. err is set by a failed decomposition.
Tcurvefitresult fitcurve(int eq, bool zeroconst, const TarrayD& x, const TarrayD& y, int n,
                         const Twholedata& whole, Tcurveparams& p, std::int32_t& err);

// Refits a resample: the same models without the data checks, start values taken partly from the
// whole data. False when the attempt fails (a failed line fit or decomposition, a start value or a
// parameter that is not finite).
bool fitresample(int eq, bool zeroconst, const TarrayD& x, const TarrayD& y, int n, const Twholedata& whole,
                 Tcurveparams& p);

struct Tcurvebootstrap {
  Tcurveparams lo, hi;     // each parameter's replicates sorted, at the lower and upper positions
  TarrayD conflo, confhi;  // the same order statistics of the replicate curves at curvegrid's points
};

// Resamples the n pairs with replacement (the second random generator) and refits each resample
// until `replicates` refits have succeeded; each attempt counts against maxattempts over the whole
// run. Positions: (replicates + 1)/40 and replicates + 1 - that, 50 and 1950 of 1999. A replicate's d
// is 0 except for Hill without zeroconst. step (when given) gets the replicates done before each and may end
// the run by throwing. False, with out unwritten, when the attempts run out.
bool curvebootstrap(int eq, bool zeroconst, const TarrayD& x, const TarrayD& y, int n,
                    const Twholedata& whole, double minx, double maxx, int points, int replicates,
                    int maxattempts, const Tstepfunction& step, Tcurvebootstrap& out);

}  // namespace lumo
