// A logarithmic spiral r = a e^(b theta) or an Archimedean spiral r = a + b theta fitted to points
// given in order along it, about a centre found by a downhill simplex search from a first guess
// built from the curvature of the point sequence. For a given centre the parameters come from a
// straight-line fit of ln r (or r) on the unwrapped polar angle; the search minimises the root mean
// square radial residual. Arrays are one-based and hold no missing value.
#pragma once

#include <functional>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

enum Tspiraltype : int { logspiral = 1, archimedeanspiral = 2 };

// Makes successive angles theta[1..N] differ by at most pi, adding or taking whole turns from each
// in order, so that an angle keeps growing or shrinking through several turns.
void unwrapangles(TarrayD& theta, int N);

// The downhill simplex search over ndim coordinates: p holds ndim + 1 vertices (rows 1..ndim + 1,
// columns 1..ndim), y their values. It stops when the spread of the values, relative to their size,
// falls below ftol (the best vertex is then moved to row 1), or, with row 1 as it stands, once more
// than 5000 evaluations have been counted. nfunk receives the count.
using Tobjective = std::function<double(const double* point)>;  // point[1..ndim]
void amoeba(TarrayDD& p, TarrayD& y, int ndim, double ftol, const Tobjective& f, int& nfunk);
// One trial point on the line from vertex ihi through the centroid of the others, at factor fac;
// it replaces vertex ihi when it is better. Returns its value.
double amotry(TarrayDD& p, TarrayD& y, TarrayD& psum, int ndim, const Tobjective& f, int ihi, double fac);

struct Tspiralfit {
  int spirtype = logspiral;
  double afit = 0, bfit = 0;  // a and b
  double xfit = 0, yfit = 0;  // the centre
  double rms = 0;             // root mean square radial residual
  double th_min = 0, th_max = 0;  // smallest and largest unwrapped angle about the centre
};

// The objective for the centre (cx, cy) over the N points: the root mean square radial residual of
// the spiral fitted about it; spirtype, afit, bfit and rms of that centre go into out. A centre on a
// point has no logarithmic spiral: +infinity, out's a and b untouched.
class Tspiralobjective {
public:
  Tspiralobjective(const TarrayD& x, const TarrayD& y, int N, bool logarithmic);
  double operator()(double cx, double cy, Tspiralfit& out);
  // The unwrapped angles of the points about (cx, cy), their smallest and largest.
  void anglerange(double cx, double cy, double& thmin, double& thmax);

private:
  void angles(double cx, double cy);
  const TarrayD &x_, &y_;
  int N_;
  bool log_;
  TarrayD r_, th_, v_, sig_;
};

// The first guess of the centre: the mean of the centres of curvature of the successive segment
// pairs; the centroid of the points when that lies beyond 1,000,000 in either coordinate.
void spiralguess(const TarrayD& x, const TarrayD& y, int N, double& cx, double& cy);

// The whole fit: first guess, start simplex with steps of a tenth of each coordinate, the search
// with ftol 1e-8, and the spiral of the best vertex found. With step set, each evaluation of the
// objective tells it the evaluations made as done of a total that grows with them (the search ends
// when it converges, not after a known count); it may end the fit by throwing.
Tspiralfit fitspiral(const TarrayD& x, const TarrayD& y, int N, bool logarithmic,
                     const Tstepfunction& step = {});

}  // namespace lumo
