// The cubic smoothing spline of points with standard errors in y: the spline f minimising
// p sum(((y_i - f(x_i))/dy_i)^2) + (1 - p) integral f''^2, with p chosen so that the weighted misfit
// meets a target within 1 %. Banded throughout (the systems are pentadiagonal), so a fit costs O(n).
// Also its evaluation, a monotonicity test, the merging of tied x values, the leave-one-out choice
// of the smoothing factor and the bootstrap of the curve within the points' errors.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

// One fitted spline and the state its routines share: the result matrix a (rows 1..n, columns
// 1..4: value, slope, second derivative at x_i and the third derivative on piece i), the failure
// flag of the last fit and the kept guess of the interval search.
struct Tsmoothspline {
  TarrayDD a;
  std::int32_t err = 0;
  std::int32_t ilo = 1;
  double p = 1;  // the parameter p the last fit settled on
  TarrayDD v;    // the work matrix of the fit, kept so that repeated fits need no new memory

  // Fits x[1..npoint] (strictly increasing), y, dy with target misfit s; returns the misfit
  // reached. err = 1 when the iteration on p stalls, runs past its step limit or leaves the
  // numbers (a tie in x, an infinite weight); a is then not a spline.
  double smooth(const TarrayD& x, const TarrayD& y, const TarrayD& dy, std::int32_t npoint, double s);

  // v (npoint + 1 rows, 8 columns): interval widths in column 4, the band of Q in 1-3, of
  // Q' D^2 Q in 5-7; column qtycol of qty receives Q' y.
  static void setupq(const TarrayD& x, const TarrayD& dx, const TarrayD& y, std::int32_t npoint, TarrayDD& v,
                     TarrayDD& qty, std::int32_t qtycol);
  // Solves (6(1 - p) Q' D^2 Q + p R) u = Q' y; u into column ucol of u, Q u into column qucol of qu.
  static void chol1d(double p, TarrayDD& v, const TarrayDD& qty, std::int32_t qtycol, std::int32_t npoint,
                     TarrayDD& u, std::int32_t ucol, TarrayDD& qu, std::int32_t qucol);

  // The jderiv-th derivative at x of the piecewise polynomial of order k with l pieces, breakpoints
  // brk[1..l+1] and coef[m][i]; outside the breakpoints the end pieces extend.
  double ppvalu(const TarrayD& brk, const TarrayDD& coef, std::int32_t l, std::int32_t k, double x,
                std::int32_t jderiv);
  // left with xt[left] <= x < xt[left + 1], mflag -1 below xt[1], 1 at or beyond xt[lxt] (0 when
  // equal), starting from ilo and leaving it at the interval found.
  void interv(const TarrayD& xt, std::int32_t lxt, double x, std::int32_t& left, std::int32_t& mflag);

  // Coefficients of the last fit in the form ppvalu takes: coef[m][i] = a[i][m], pieces 1..n-1.
  TarrayDD coefficients(std::int32_t npoint) const;
};

// Whether the cubic with l pieces (coef[2..4][i] slope, second and third derivative at brk[i]) is
// monotone: no change of slope sign at the breakpoints and no turning point inside a piece.
bool monotone(const TarrayD& brk, const TarrayDD& coef, std::int32_t l);

// x[1..n] sorted ascending with y and dy: each run of exactly equal x becomes one point with the
// 1/dy^2-weighted mean y and dy = 1/sqrt(sum 1/dy^2), packed to the front. Returns the new count.
std::int32_t mergeties(std::int32_t n, TarrayD& x, TarrayD& y, TarrayD& dy);

// The leave-one-out choice over the factors 0, 0.025, .., 10 (target f^2 (n - 1) for each fit of
// the n - 1 other points; the end points are never left out): the factor of the smallest root sum
// of squared prediction errors, the smaller on a tie, or -1 when every factor was rejected (a
// failed fit, or a fit that is not monotone when monotonic asks for it). The factors are scored on
// all cores; step runs before each of the 401 (n - 2) refits.
double crossvalidate(const TarrayD& x, const TarrayD& y, const TarrayD& dy, std::int32_t n, bool monotonic,
                     const Tstepfunction& step = {});

// The normal deviates of the spline bootstrap: the polar method on the second generator, with the
// second deviate of each pair kept for the next call.
struct Tgasdev {
  std::int32_t iset = 0;
  double gset = 0;
  double operator()();
};

// The data of a spline bootstrap: the complete pairs in selection order with their errors, the
// optional x limits (dx1/dx2, with dx2 = 0 making dx1 a standard deviation) and second y errors,
// the merged points' range and the interpolation points.
struct Tsplineboot {
  std::int32_t npoints = 0;
  TarrayD x, y, dy;
  bool xbounds = false, secondsy = false;
  TarrayD dx1, dx2, dy2;
  double xmin = 0, xmax = 0;
  std::int32_t ninterp = 0;
  TarrayD interpx;
};

// The bootstrap's limits: 25th and 975th of 1000 sorted replicate values.
struct Tsplinelimits {
  TarrayD interplo, interphi;       // at the interpolation points
  TarrayD difflo, diffhi;           // of their successive differences
  TarrayD confx, conflo, confhi;    // the band at 50 points over [xmin, xmax]
};

constexpr std::int32_t splinebootreplicates = 1000, splineboottries = 2000, splinebandpoints = 50;

// Up to tries attempts to fit 1000 replicates of the data perturbed within their errors (x within
// its limits, y by its second or first error), each with the factor that factor() gives at that
// moment (false or f <= -1: the try is not counted). progress(percent) is called before every
// attempt while the count stands at a multiple of 200. False when the tries ran out first.
bool splinebootstrap(const Tsplineboot& data, Tgasdev& gasdev, const std::function<bool(double&)>& factor,
                     const std::function<void(int)>& progress, Tsplinelimits& out,
                     std::int32_t tries = splineboottries);

}  // namespace lumo
