// The computations of the bivariate regression window, without widgets: the five line fits, the
// bootstrap of a fit, the permutation test of r, the ANOVA sums and the residual diagnostics. The
// plots and the slope comparison read what these leave in the window's fields.
#pragma once

#include <functional>
#include <string>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

enum class linmethod { ols, rma, ma, robust, prais };

// A fitted line y = slope·x + intercept with the standard errors the method gives (0 where none).
struct Tlinefit {
  double slope = 0, intercept = 0;
  double sigslope = 0, sigintercept = 0;
  double rho = 0;  // lag-1 autocorrelation of the Prais-Winsten errors; missing for points on a line
  bool ok = false;
  std::string message;  // what the fit has to tell the user when it fails, "" for nothing
};

// Fits x[1..n], y[1..n] by the method, through the origin with zero. Touches no widget and shows
// nothing: what a user is to be told is in the message.
Tlinefit fitline(linmethod method, const TarrayD& x, const TarrayD& y, int n, bool zero);

// The generalized least-squares step of Prais-Winsten on the transformed data for the given rho.
Tlinefit praislinreg(const TarrayD& xvec, const TarrayD& yvec, int n, double rho, bool zero);

// The refit of one bootstrap resample; false when the resample admits no line.
bool bootrefit(linmethod method, const TarrayD& x, const TarrayD& y, int n, bool zero, double& intercept,
               double& slope);

constexpr int bootreplicates = 1999;
constexpr int bootbandpoints = 21;

struct Tbootresult {
  bool ok = false;  // all replicates were drawn
  double alo = 0, ahi = 0, blo = 0, bhi = 0;
  TarrayD bandlo, bandhi;  // 1..21 at evenly spaced x from minx to maxx
};

// Basic bootstrap limits of intercept and slope and the percentile band of the line from 1999
// resamples drawn on the shared generator; step (when given) gets the replicates stored before each
// resample is drawn and may end the run by throwing.
Tbootresult linbootstrap(linmethod method, const TarrayD& x, const TarrayD& y, int n, bool zero, double obsa,
                         double obsb, double minx, double maxx, const Tstepfunction& step);

// The limits and band from the replicates a[1..1999], b[1..1999] (sorted here).
void bootlimits(TarrayD& a, TarrayD& b, double obsa, double obsb, double minx, double maxx, Tbootresult& r);

// Permutation p of r: 9999 successive Fisher-Yates shuffles of y on the shared generator; step (when
// given) gets the shuffles done before each and may end the run by throwing.
double permutationp(const TarrayD& x, TarrayD y, int n, const Tstepfunction& step = {});

struct Tresidualstats {
  double SEE = 0;
  double durbin = 0, durbinp = missingvalue;
  double breusch = missingvalue, breuschp = missingvalue;
};

// Residual diagnostics of the line y = a·x + b over the points in row order; the exact p of the
// Durbin-Watson statistic only up to 400 points.
Tresidualstats residualstats(const TarrayD& x, const TarrayD& y, int n, double a, double b);

// Pan's procedure: the probability that the weighted sum of squares with weights A[1..M] (sorted) is
// at most A[0], with the constant C and N integration points per interval.
double GRADSOL(TarrayD& A, int M, double C, int N);

// Regression and residual sums of squares of the line about the mean meany.
void anovastats(const TarrayD& x, const TarrayD& y, int n, double slope, double intercept, double meany,
                double& regSS, double& resSS);

// The common slope of k reduced or major axis lines, pair i with n[i] points and variances sxx[i],
// syy[i] and covariance sxy[i] (i = 1..k), and the likelihood-ratio test of the slopes' equality.
struct Tcommonslope {
  double initial = 0;  // from the pooled sums
  double slope = 0;    // the maximum likelihood estimate, or the initial one when it did not converge
  bool converged = false;
  double chi2 = 0, p = 0;
};
Tcommonslope commonslope(bool majoraxis, const TarrayI& n, const TarrayD& sxx, const TarrayD& syy,
                         const TarrayD& sxy, double pooledxx, double pooledyy, double pooledxy);

// The F test of equal slopes of k least-squares lines (with intercepts) from the plain sums of each
// pair: n[i], Σx, Σy, Σx², Σy², Σxy.
struct Tslopetest {
  double F = missingvalue, p = missingvalue;  // missing without residual variance
};
Tslopetest equalslopes(const TarrayI& n, const TarrayD& sumx, const TarrayD& sumy, const TarrayD& sumxx,
                       const TarrayD& sumyy, const TarrayD& sumxy);

}  // namespace lumo
