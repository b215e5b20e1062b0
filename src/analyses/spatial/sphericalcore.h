// The arithmetic of the stereoplot: pairs of angles in the three geological notations as unit
// vectors, their mean direction and orientation matrix, Bingham's test of uniformity on the sphere,
// the lower-hemisphere projections (equal area and equal angle) with their inverses, the modified
// Kamb density grid, and the marching squares that contour it inside the projection circle.
//
// Vectors are (east, north, up): a positive plunge points downwards.
#pragma once

#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// The notations, numbered as the window's "Data format" list.
enum : int { notationtrendplunge = 0, notationdipazimuth = 1, notationstrikedip = 2 };
// The projections and the smoothings, numbered from 1 as the window's lists plus 1.
enum : int { projequalarea = 1, projequalangle = 2 };
enum : int { smoothinversearea = 1, smoothinverseareasquared = 2, smoothexponential = 3 };

// The trend and plunge (degrees) of the line a pair stands for: the line itself, or the normal of a
// plane given by dip azimuth and dip or by strike and dip after the right-hand rule.
void pairtrendplunge(int notation, double c1, double c2, double& tr, double& pl);
// The unit vector (cos pl sin tr, cos pl cos tr, -sin pl) of trend and plunge in degrees.
void trendplungevector(double tr, double pl, double& east, double& north, double& up);
// The mean direction of sphstat (colatitude and longitude, radians) in the notation: first and second
// value in degrees.
void meaninnotation(int notation, double colatitude, double longitude, double& first, double& second);

// Mean direction and orientation matrix of the k directions a[i][1] (colatitude) and a[i][2]
// (longitude) in radians, rows 1..k, each of weight a[i][3] when cond, else 1. p gets 13 elements:
// p[1] the weight sum, p[4] the resultant length, p[2] and p[3] the mean's colatitude and longitude,
// p[9..11] its direction cosines. t gets 7: t[1..6] the orientation matrix xx, xy, xz, yy, yz, zz.
// ifault 2 when the weights sum to nothing (the rest unset), 1 when the vector sum vanishes (the
// mean then stays at colatitude 0 and longitude 0; t is filled).
void sphstat(const TarrayDD& a, int k, bool cond, TarrayD& p, TarrayD& t, int& ifault);

// Bingham's statistics of the orientation matrix t (as sphstat leaves it) of N unit vectors: S, its
// small-sample form S*, and p, the chi-square (5 df) upper tail of S when N > 50 or S > 30, else of
// S*. The eigenvalues come from the singular values of t; one that does not converge is reported
// by the decomposition.
struct Tbingham {
  double S = 0, Sstar = 0, p = 0;
};
Tbingham binghamtest(const TarrayD& t, int N);

// The lower-hemisphere point of a unit vector in the unit disc, x east and y north: an upward vector
// is taken as its opposite. proj 2 equal angle, any other value equal area. Always true.
bool SphereProject2(double dcx, double dcy, double dcz, double& x, double& y, int proj);
// The same for row pt (from 0) of the vectors data (nData rows of three, from 0).
bool SphereProject(const TarrayDD& data, int pt, double& x, double& y, int proj);
// The inverse of the projection proj: the unit vector (dc0, dc1, dc2) of the point (x, y); points
// outside the unit circle give vectors of the upper hemisphere.
void SphereBProject(double x, double y, int proj, double& dc0, double& dc1, double& dc2);

// Modified Kamb counting: grid (nGrid x nGrid, from 0, sized here) over the square around the unit
// disc, cell (i, j) at x = -1 + 2 i / (nGrid - 1), y = -1 + 2 j / (nGrid - 1), holds the weighted
// count of the axes data (nData rows from 0) within the counting circle that sigma standard
// deviations set, less 0.5, over the count's standard deviation. zMin and zMax: the smallest and
// largest cell (zMax never below 1e-30).
void GridKamb(const TarrayDD& data, int nData, int nGrid, int smooth, int proj, double sigma, TarrayDD& grid,
              double& zMin, double& zMax);

// The crossing of level z on the edge from (x1, y1, z1) to (x2, y2, z2) into (x, y): true when the
// edge counts as crossed; a level through a corner counts for the edge that starts there.
bool Interpolate(double x1, double y1, double z1, double x2, double y2, double z2, double& x, double& y,
                 double z);
// The parameters t1 <= t2 along the segment (0 at the first end, 1 at the second) where its line
// meets the circle of radius r about the origin; false when it misses or touches it, or the segment
// has no length to speak of (t1 = t2 = -1 then).
bool LineCircleInt(double x1, double y1, double x2, double y2, double r, double& t1, double& t2);
// Cuts the segment to the disc of radius r; false when nothing of it lies inside.
bool ClipLineCircle(double& x1, double& y1, double& x2, double& y2, double r);

// Marching squares over grid (nGrid x nGrid from 0, nGrid >= 2) laid over the rectangle
// (x1, y1)-(x2, y2): each segment of the contour at level, a saddle cell joined the way that gives
// the shorter pair of segments, handed to out in the units of that rectangle.
void contourgrid(const TarrayDD& grid, int nGrid, double x1, double y1, double x2, double y2, double level,
                 const std::function<void(double, double, double, double)>& out);

}  // namespace lumo
