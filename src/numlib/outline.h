// Closed outlines: elliptic Fourier coefficients after Kuhl and Giardina, their normalisation and the
// outline rebuilt from them; and the point test against a convex polygon. Vectors are indexed from 1.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// The steps between the n points in order, dx[i] = x[i + 1] - x[i], the last one closing the outline
// back to the first point; the centroid (cx, cy) and the first point (x0, y0). With no points all
// four are 0 and nothing is written.
void outlinedeltas(int n, const TarrayD& x, const TarrayD& y, TarrayD& dx, TarrayD& dy, double& cx,
                   double& cy, double& x0, double& y0);

// Coefficients a, b, c, d[1..nh] of the outline with steps dx, dy[1..n], the constant terms A0, C0
// (ox, oy added) and the perimeter T. ux, uy, dt are work vectors of n + 1 elements. Two coinciding
// consecutive points give a message and err = 1, leaving T and the coefficients unwritten.
void efacoefficients(int specimen, int n, const TarrayD& dx, const TarrayD& dy, int nh, double ox, double oy,
                     TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, double& A0, double& C0, double& T,
                     TarrayD& ux, TarrayD& uy, TarrayD& dt, std::int32_t& err);

// Normalises the coefficients in place by the first harmonic's ellipse: non-zero flags divide out its
// semi-major axis (size), rotate it onto the x axis (psi) and move the start point to its end
// (theta). Returns the values used (1, 0 and 0 for a flag that is off).
void efanormalize(int nh, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, std::int32_t sizeflag,
                  std::int32_t rotflag, std::int32_t startflag, double& size, double& psi, double& theta,
                  double& A0, double& C0);

// n points x, y[1..n] of the outline of nh harmonics, evenly spaced in the curve parameter.
void efainverse(int nh, const TarrayD& a, const TarrayD& b, const TarrayD& c, const TarrayD& d, double A0,
                double C0, int n, TarrayD& x, TarrayD& y);

// True when (x, y) lies inside or on the polygon px, py[1..], vertices counter-clockwise. A polygon
// without vertices contains every point.
bool insideconvexpolygon(double x, double y, const TarrayD& px, const TarrayD& py);

// Open outlines for the eigenshape analysis: rows 1..N of outlin hold the points, x in column 1 and y
// in column 2.
// The length of the polyline through points 1..N (no closing step).
double outlinelength(const TarrayDD& outlin, int N);
// The inN points of length totlen resampled to outN points equally spaced along the polyline: the
// first and last points kept, each other one on the segment where the summed length first reaches
// its target. outoutlin must have outN + 1 rows and 3 columns.
void makeinterp(const TarrayDD& inoutlin, TarrayDD& outoutlin, int inN, int outN, double totlen);
// Row M, entries 1..Nang, of ar: the turning angles of the N points, each the direction of the
// step b -> c less that of a -> b (a = i, b = i + 1, c = i + 2, wrapping past N), in [-pi, pi]. A
// step with dx = 0 points at +pi/2 when dy > 0, else at -pi/2.
void computephi(const TarrayDD& outlin, TarrayDD& ar, int N, int M, int Nang);
// The number of resampled points that keeps more than 99 % of every outline's length: for each of
// rows 1..M of data (N2 points as x1, y1, x2, ...), the first k = 3, 4, ... (at most N2) whose
// resampled length exceeds 0.99 of the outline's; the largest over the rows. after(m), where given,
// runs after row m (and may throw to end the search).
int eigenshapepoints(const TarrayDD& data, int M, int N2, const std::function<void(int m)>& after = {});

} // namespace lumo
