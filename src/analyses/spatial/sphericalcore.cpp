/*
 * Takes pairs of angles to unit vectors, and these on to a mean direction, a test statistic,
 * plotted points and contour lines. The functions share no state, so the caller keeps the order:
 * pairtrendplunge before trendplungevector, and sphstat before binghamtest and meaninnotation,
 * which take its matrix and its angles. GridKamb turns each node of the plot square back into a
 * direction with SphereBProject and sums the weights of the data near it. contourgrid finds a
 * level's crossings on the cell edges through Interpolate and hands out segments, which can run
 * past the circle until ClipLineCircle cuts them.
 */
#include "analyses/spatial/sphericalcore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "numlib/mathfunctions.h"
#include "numlib/svd.h"

namespace lumo {

namespace {

namespace sphericalcore {
constexpr double rad = pi / 180;
}  // namespace sphericalcore

double distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

}  // namespace

// A plane becomes its upward normal: dips of 0 to 90 give plunges of -90 to 0. Strike 0 with dip
// 30 and dip azimuth 90 with dip 30 both come out as trend 90, plunge -60. An unknown notation is
// read as trend and plunge.
void pairtrendplunge(int notation, double c1, double c2, double& tr, double& pl) {
  switch (notation) {
  case notationdipazimuth:
    tr = c1;
    pl = c2 - 90;
    break;
  case notationstrikedip:
    tr = c1 + 90;
    pl = c2 - 90;
    break;
  default:
    tr = c1;
    pl = c2;
  }
}

void trendplungevector(double tr, double pl, double& east, double& north, double& up) {
  const double t = tr * sphericalcore::rad, p = pl * sphericalcore::rad;
  east = std::cos(p) * std::sin(t);
  north = std::cos(p) * std::cos(t);
  up = -std::sin(p);
}

// Undoes pairtrendplunge for the mean. Colatitude counts from straight up and longitude is taken
// as the trend, so sphstat must be fed x north and y east. Colatitude 30 and longitude 90 degrees
// give plunge -60, hence dip 30 and strike 0.
void meaninnotation(int notation, double colatitude, double longitude, double& first, double& second) {
  const double plunge = (colatitude - pi / 2) / sphericalcore::rad, trend = longitude / sphericalcore::rad;
  first = notation == notationstrikedip ? trend - 90 : trend;
  second = notation == notationtrendplunge ? plunge : plunge + 90;
}

void sphstat(const TarrayDD& a, int k, bool cond, TarrayD& p, TarrayD& t, int& ifault) {
  ifault = 0;
  p = TarrayD(13);
  t = TarrayD(7);
  double W = 0, sx = 0, sy = 0, sz = 0, xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
  for (int i = 1; i <= k; ++i) {
    const double w = cond ? a.at(i, 3) : 1;
    const double a1 = a.at(i, 1), a2 = a.at(i, 2);
    const double x = std::sin(a1) * std::cos(a2), y = std::sin(a1) * std::sin(a2), z = std::cos(a1);
    W += w;
    sx += w * x;
    sy += w * y;
    sz += w * z;
    xx += w * x * x;
    xy += w * x * y;
    xz += w * x * z;
    yy += w * y * y;
    yz += w * y * z;
    zz += w * z * z;
  }
  p[1] = W;
  if (std::fabs(W) < 1e-9) {
    ifault = 2;
    return;
  }
  const double R = std::sqrt(sx * sx + sy * sy + sz * sz);
  p[4] = R;
  if (R < 1e-8) {
    ifault = 1;
  } else {
    p[9] = sx / R;
    p[10] = sy / R;
    p[11] = sz / R;
    if (p[11] > 0.99999999) {
      p[2] = 0;
      p[3] = 0;
    } else if (p[11] < -0.99999999) {
      p[2] = pi;
      p[3] = 0;
    } else {
      p[2] = std::acos(p[11]);
      // Rounding can put the cosine a hair beyond 1, where arccos has no value.
      const double q = std::acos(std::clamp(p[9] / std::sin(p[2]), -1.0, 1.0));
      // arccos covers 0 to pi alone, so the sign of y picks the half: for the mean (0, -1, 0) q is
      // pi/2 and the longitude 3 pi/2.
      p[3] = p[10] < 0 ? 2 * pi - q : q;
    }
  }
  // Filled even when R vanishes, as opposite directions cancel in the vector sum but not in these
  // products.
  t[1] = xx / W;
  t[2] = xy / W;
  t[3] = xz / W;
  t[4] = yy / W;
  t[5] = yz / W;
  t[6] = zz / W;
}

// With weights that are not negative, t has no negative eigenvalue, so its singular values are its
// eigenvalues, and they add up to 1. Three of 1/3 give S = 0; N parallel vectors give 1, 0, 0 and
// S = 5 N. N must be at least 1, since the correction divides by it.
Tbingham binghamtest(const TarrayD& t, int N) {
  TarrayDD m(4, 4), v(4, 4);
  TarrayD w(4);
  m[1][1] = t.at(1);
  m[1][2] = m[2][1] = t.at(2);
  m[1][3] = m[3][1] = t.at(3);
  m[2][2] = t.at(4);
  m[2][3] = m[3][2] = t.at(5);
  m[3][3] = t.at(6);
  std::int32_t err = 0;
  svdecompose(m, 3, 3, w, v, err, false, false);
  Tbingham b;
  b.S = 7.5 * N * (w[1] * w[1] + w[2] * w[2] + w[3] * w[3] - 1.0 / 3);
  b.Sstar =
      b.S *
      (1 - (1.0 / N) * (0.7380952380952381 - 0.13945578231292516 * b.S + 0.003779289493575208 * b.S * b.S));
  b.p = GAMMQ(2.5, (N > 50 || b.S > 30 ? b.S : b.Sstar) / 2);
  return b;
}

bool SphereProject2(double dcx, double dcy, double dcz, double& x, double& y, int proj) {
  double z = -dcz;
  if (z < 0) {
    dcx = -dcx;
    dcy = -dcy;
    z = -z;
  }
  if (z < 0) return false;
  // z is the downward part here. Both factors put z = 1 at the centre and z = 0 on the unit
  // circle; a line plunging 45 degrees lands at radius 0.414 with equal angle and 0.541 with equal
  // area.
  const double f = proj == projequalangle ? 1 / (z + 1) : 1 / std::sqrt(z + 1);
  x = f * dcx;
  y = f * dcy;
  return true;
}

bool SphereProject(const TarrayDD& data, int pt, double& x, double& y, int proj) {
  return SphereProject2(data.at(pt, 0), data.at(pt, 1), data.at(pt, 2), x, y, proj);
}

void SphereBProject(double x, double y, int proj, double& dc0, double& dc1, double& dc2) {
  const double a = x * x + y * y;
  double up, h;
  if (proj == projequalangle) {
    up = (1 - a) / (1 + a);
    h = up + 1;
  } else {
    // At the corners of GridKamb's square a is 2, and rounding may take it just past; fabs keeps
    // the root defined there.
    h = std::sqrt(std::fabs(2 - a));
    up = 1 - a;
  }
  dc0 = h * x;
  dc1 = h * y;
  dc2 = -up;
}

void GridKamb(const TarrayDD& data, int nData, int nGrid, int smooth, int proj, double sigma, TarrayDD& grid,
              double& zMin, double& zMax) {
  // A is the share of the hemisphere inside the counting circle, d the cosine of its angular
  // radius. 91 data and sigma 3 give A = 0.09, d = 0.91 and s = 2.73; the inverse-area weight then
  // falls from 2 at the centre to 0 at the rim. nData and sigma must be above 0 for the division
  // by s.
  const double N = nData, A = sigma * sigma / (N + sigma * sigma), d = 1 - A;
  double s = std::sqrt(N * A * (1 - A)), c;
  if (smooth == smoothexponential) {
    c = 2 * (N / (sigma * sigma) + 1);
    s = std::sqrt(N * (c / 2 - 1) / (c * c));
  } else if (smooth == smoothinverseareasquared) {
    c = 3 / ((1 - d) * (1 - d));
  } else {
    c = 2 / (1 - d);
  }
  std::vector<double> v(3 * static_cast<std::size_t>(nData));
  for (int k = 0; k < nData; ++k)
    for (int m = 0; m < 3; ++m)
      v[3 * static_cast<std::size_t>(k) + m] = data.at(k, m);

  grid = TarrayDD(nGrid, nGrid);
  const double e = 2.0 / (nGrid - 1);
  for (int i = 0; i < nGrid; ++i)
    for (int j = 0; j < nGrid; ++j) {
      double g0, g1, g2;
      SphereBProject(-1 + i * e, -1 + j * e, proj, g0, g1, g2);
      double sum = 0;
      for (std::size_t k = 0; k < v.size(); k += 3) {
        // Axes: a datum and its opposite count alike.
        const double u = std::fabs(g0 * v[k] + g1 * v[k + 1] + g2 * v[k + 2]);
        if (smooth == smoothexponential) {
          // Below -746 the exponential is exactly 0 in doubles; its slow underflow path adds nothing.
          const double x = c * (u - 1);
          if (x > -746) sum += std::exp(x);
        } else if (u >= d)
          sum += smooth == smoothinverseareasquared ? c * (u - d) * (u - d) : c * (u - d);
      }
      grid[i][j] = (sum - 0.5) / s;
    }
  zMin = 1e30;
  zMax = 1e-30;
  for (int i = 0; i < nGrid; ++i)
    for (int j = 0; j < nGrid; ++j) {
      zMin = std::min(zMin, grid[i][j]);
      zMax = std::max(zMax, grid[i][j]);
    }
}

bool Interpolate(double x1, double y1, double z1, double x2, double y2, double z2, double& x, double& y,
                 double z) {
  if (z == z1) {
    x = x1;
    y = y1;
    return true;
  }
  // False although the point is set: contourgrid walks round the cell, and the next edge starts at
  // this corner and counts it. Counting it here too would set two bits for one crossing.
  if (z == z2) {
    x = x2;
    y = y2;
    return false;
  }
  if ((z - z1 > 0) == (z - z2 > 0)) return false;
  const double f = (z - z1) / (z2 - z1);
  x = x1 + f * (x2 - x1);
  y = y1 + f * (y2 - y1);
  return true;
}

bool LineCircleInt(double x1, double y1, double x2, double y2, double r, double& t1, double& t2) {
  t1 = t2 = -1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double b = dx * x1 + dy * y1, a = dx * dx + dy * dy;
  const double disc = b * b - a * (x1 * x1 + y1 * y1 - r * r);
  if (disc <= 0 || a <= 1e-6) return false;
  t1 = (-b + std::sqrt(disc)) / a;
  t2 = (-b - std::sqrt(disc)) / a;
  if (t1 > t2) std::swap(t1, t2);
  return true;
}

bool ClipLineCircle(double& x1, double& y1, double& x2, double& y2, double r) {
  if ((x1 > r && x2 > r) || (x1 < -r && x2 < -r) || (y1 > r && y2 > r) || (y1 < -r && y2 < -r)) return false;
  double t1, t2;
  if (!LineCircleInt(x1, y1, x2, y2, r, t1, t2) || t2 < 0 || t1 > 1) return false;
  // The start is kept because x1 and y1 may move before the far end is worked out. From (0, 0) to
  // (2, 0) with r = 1, t1 is -0.5 and t2 is 0.5: the start stays and the end becomes (1, 0).
  const double ox = x1, oy = y1, dx = x2 - x1, dy = y2 - y1;
  if (t1 > 0) {
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
  }
  if (t2 < 1) {
    x2 = ox + t2 * dx;
    y2 = oy + t2 * dy;
  }
  return true;
}

void contourgrid(const TarrayDD& grid, int nGrid, double x1, double y1, double x2, double y2, double level,
                 const std::function<void(double, double, double, double)>& out) {
  const double dx = (x2 - x1) / (nGrid - 1), dy = (y2 - y1) / (nGrid - 1);
  for (int i = 0; i + 1 < nGrid; ++i)
    for (int j = 0; j + 1 < nGrid; ++j) {
      const double xa = x1 + i * dx, xb = xa + dx, ya = y1 + j * dy, yb = ya + dy;
      const double z1 = grid.at(i, j), z2 = grid.at(i + 1, j), z3 = grid.at(i + 1, j + 1),
                   z4 = grid.at(i, j + 1);
      double px[5] = {}, py[5] = {};
      int mask = 0;
      if (Interpolate(xa, ya, z1, xb, ya, z2, px[1], py[1], level)) mask |= 1;
      if (Interpolate(xb, ya, z2, xb, yb, z3, px[2], py[2], level)) mask |= 2;
      if (Interpolate(xb, yb, z3, xa, yb, z4, px[3], py[3], level)) mask |= 4;
      if (Interpolate(xa, yb, z4, xa, ya, z1, px[4], py[4], level)) mask |= 8;
      const auto segment = [&](int m, int n) { out(px[m], py[m], px[n], py[n]); };
      // Each set bit is a crossed edge, numbered round the cell from the one at ya. A single bit,
      // a level touching one corner, falls to default and draws nothing.
      switch (mask) {
      case 3:
        segment(1, 2);
        break;
      case 5:
        segment(1, 3);
        break;
      case 6:
        segment(2, 3);
        break;
      case 9:
        segment(1, 4);
        break;
      case 10:
        segment(2, 4);
        break;
      case 12:
        segment(3, 4);
        break;
      case 15:
        // A saddle: of its two pairings the one with the shorter segments.
        if (distance(px[2], py[2], px[3], py[3]) + distance(px[4], py[4], px[1], py[1]) <=
            distance(px[1], py[1], px[2], py[2]) + distance(px[3], py[3], px[4], py[4])) {
          segment(2, 3);
          segment(1, 4);
        } else {
          segment(1, 2);
          segment(3, 4);
        }
        break;
      default:
        break;
      }
    }
}

}  // namespace lumo
