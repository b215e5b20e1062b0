// Closed outlines: elliptic Fourier coefficients after Kuhl and Giardina, their normalisation and the
// outline rebuilt from them; and the point test against a convex polygon. Vectors are indexed from 1.
#pragma once

#include <cstdint>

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

} // namespace lumo
