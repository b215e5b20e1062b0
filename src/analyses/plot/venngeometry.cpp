/*
 * Computes the layout of a Venn diagram: circle distances from wanted overlap areas, then the
 * shape and label point of each region. For three sets the order is compute_venn3_areas(),
 * solve_venn3_circles(), compute_venn3_regions() and label_position(). A region is empty, a
 * circle, a closed chain of arcs, or a pair of separate pieces of which just a label point is
 * kept. Regions come from cutting a circle by a second circle and the result by the third, with
 * arc helpers that measure angles in degrees along each arc's own direction. The value absent
 * marks a point or angle that does not exist or was left open.
 */
#include "analyses/plot/venngeometry.h"
#include "numlib/mathfunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace lumo::venn {

namespace {

// A hair under 360 degrees: a position beyond it along an arc is taken as the arc's start reached
// from just behind by rounding.
constexpr double fullturn = 359.9999999999;

Tarc arcof(double cx, double cy, double r, double from, double to, bool ccw) {
  Tarc a;
  init_Arc(a, cx, cy, r, from, to, ccw);
  return a;
}

// The arcs must be listed in boundary order, each starting where the one before ends and the last
// closing on the first, because the area and the cuts follow that chain.
Tregion arcgon(std::initializer_list<Tarc> arcs) {
  Tregion g;
  init_VennArcgonRegion(g, static_cast<int>(arcs.size()));
  std::copy(arcs.begin(), arcs.end(), g.arcs.begin());
  return g;
}

Tregion emptyregion() { return Tregion{}; }

// A region the circle does not cut: all of it inside, or all of it outside.
void uncut(Tregion& sub, Tregion& inter, const Tregion& s, bool within) {
  sub = within ? emptyregion() : s;
  inter = within ? s : emptyregion();
}

bool samepoint(double x1, double y1, double x2, double y2) {
  return std::abs(x1 - x2) < tol && std::abs(y1 - y2) < tol;
}

// X from u to v, where a u or v of absent x stands for the arc's own end.
Tarc between(const Tarc& x, double ux, double uy, double vx, double vy) {
  Tarc a;
  arc_subarc_between_points(a, x, ux, uy, vx, vy);
  return a;
}

Tarc reversed(const Tarc& x) {
  Tarc a;
  arc_reversed(a, x);
  return a;
}

// The arc of the cutting circle from the point u to the point v.
Tarc cutarc(double cx, double cy, double r, double ux, double uy, double vx, double vy, bool ccw) {
  return arcof(cx, cy, r, vector_angle_in_degrees(ux - cx, uy - cy),
               vector_angle_in_degrees(vx - cx, vy - cy), ccw);
}

// Splits the circle s by the cutting circle (cx, cy, rho) into the part outside it, sub, and the
// part inside it, inter. The cases without two usable crossings are settled first. A ring, left
// when the cutting circle lies wholly inside s, has no region type, so both parts come back empty.
void cutcircle(Tregion& sub, Tregion& inter, const Tregion& s, double cx, double cy, double rho) {
  const double ox = s.centerx, oy = s.centery, r = s.radius;
  const double d = std::hypot(cx - ox, cy - oy);
  // Apart, or touching from outside: nothing of s is cut away.
  if (d > rho + r - tol) {
    sub = s;
    inter = emptyregion();
    return;
  }
  if (d < tol) {
    if (rho > r - tol) {
      sub = emptyregion();
      inter = s;
    } else {
      sub = inter = emptyregion();
    }
    return;
  }
  // Wholly inside the cutting circle without touching it: all of it is the inside part. The crossing
  // points do not exist here any more than for a hole, but the answer is plain.
  if (d + r < rho) {
    sub = emptyregion();
    inter = s;
    return;
  }
  double p1x, p1y, p2x, p2y;
  circle_circle_intersection(p1x, p1y, p2x, p2y, ox, oy, r, cx, cy, rho);
  if (p1x == absent) {
    sub = inter = emptyregion();
    return;
  }
  // The larger cutting circle touches s from within at one point, so s is wholly inside it.
  if (samepoint(p1x, p1y, p2x, p2y) && rho > r) {
    sub = emptyregion();
    inter = s;
    return;
  }
  // The first crossing lies to the right of the line from s's centre to the cutting centre and the
  // second to the left, so s's counterclockwise arc from a1 to a2 is the side facing the cutting
  // circle. The a angles are seen from s, the b angles from the cutting circle.
  double a1 = vector_angle_in_degrees(p1x - ox, p1y - oy), a2 = vector_angle_in_degrees(p2x - ox, p2y - oy);
  double b1 = vector_angle_in_degrees(p1x - cx, p1y - cy), b2 = vector_angle_in_degrees(p2x - cx, p2y - cy);
  // With a smaller circle touching from within, the two crossings coincide and an arc between them
  // would have length 0. The tiny shift makes the clockwise arc b1 to b2 and the counterclockwise
  // arc a2 to a1 nearly full turns, giving s with the small circle taken out.
  if (std::abs(b1 - b2) < tol) b1 = b2 - 5e-11;
  if (std::abs(a1 - a2) < tol) a2 = a1 + 5e-11;
  sub = arcgon({arcof(cx, cy, rho, b1, b2, false), arcof(ox, oy, r, a2, a1, true)});
  inter = arcgon({arcof(ox, oy, r, a1, a2, true), arcof(cx, cy, rho, b2, b1, true)});
}

// Splits a region bounded by two arcs, P followed by Q, by the cutting circle. The number of
// crossings on each arc selects the case; the new boundary pieces are then chained so that they
// again run end to start.
void cuttwoarcs(Tregion& sub, Tregion& inter, const Tregion& s, double cx, double cy, double rho) {
  const Tarc& P = s.arcs[0];
  const Tarc& Q = s.arcs[1];
  for (const Tarc* a : {&P, &Q}) {
    // An edge already on the cutting circle means that no cut is left to make: a counterclockwise
    // edge has the region inside its circle, a clockwise one has it outside.
    if (!arc_lies_on_circle(*a, cx, cy, rho)) continue;
    uncut(sub, inter, s, a->direction);
    return;
  }
  std::array<double, 2> px{}, py{}, qx{}, qy{};
  int np = 0, nq = 0;
  double psx, psy, qsx, qsy;
  arc_start_point(P, psx, psy);
  arc_start_point(Q, qsx, qsy);
  // A crossing on a corner would make the cut ambiguous: the circle grows until none is. The bound
  // only keeps a pathological input from looping; a real corner is left after a step or two.
  for (int step = 0; step < 100000; ++step) {
    arc_intersect_circle(P, cx, cy, rho, px, py, np);
    arc_intersect_circle(Q, cx, cy, rho, qx, qy, nq);
    bool oncorner = false;
    for (int k = 0; k < np; ++k)
      oncorner = oncorner || samepoint(px[k], py[k], psx, psy) || samepoint(px[k], py[k], qsx, qsy);
    for (int k = 0; k < nq; ++k)
      oncorner = oncorner || samepoint(qx[k], qy[k], psx, psy) || samepoint(qx[k], qy[k], qsx, qsy);
    if (!oncorner) break;
    rho += tol;
  }
  // Tested with the radius as it stands after the loop, so this corner is clearly on one side. It
  // is where P starts and Q ends, and it tells which pieces are inside.
  const bool s_in = point_in_circle(psx, psy, cx, cy, rho);
  if (np == 0 && nq == 0) {
    uncut(sub, inter, s, s_in);
    return;
  }
  // The circle crosses both arcs twice, leaving a middle piece F and two end pieces, one at each
  // corner. The end pieces are on the same side of the circle as the corners, and as they are
  // separate they are stored as a label point alone.
  if (np == 2 && nq == 2) {
    Tarc k1 = cutarc(cx, cy, rho, px[0], py[0], qx[1], qy[1], s_in);
    // When the two crossings nearly meet, rounding could turn a tiny arc into almost a full turn;
    // equal ends make its length 0.
    arc_fix_360_to_0(k1);
    Tarc k2 = cutarc(cx, cy, rho, qx[0], qy[0], px[1], py[1], s_in);
    arc_fix_360_to_0(k2);
    const Tregion piece1 =
        arcgon({between(P, absent, 0, px[0], py[0]), k1, between(Q, qx[1], qy[1], absent, 0)});
    const Tregion piece2 =
        arcgon({between(Q, absent, 0, qx[0], qy[0]), k2, between(P, px[1], py[1], absent, 0)});
    double lx, ly;
    multipiece_label_position(piece1, piece2, lx, ly);
    Tregion M;
    init_VennMultipieceRegion(M, lx, ly);
    const Tregion F = arcgon({between(P, px[0], py[0], px[1], py[1]), reversed(k2),
                              between(Q, qx[0], qy[0], qx[1], qy[1]), reversed(k1)});
    if (s_in) {
      sub = F;
      inter = M;
    } else {
      sub = M;
      inter = F;
    }
    return;
  }
  // Arc A alone is crossed, so both corners are on the same side. The circle bites a two-arc piece
  // out of the region at A, and the other piece has four arcs: the two ends of A, the new arc and
  // the whole of B.
  if ((np > 0 && nq == 0) || (nq > 0 && np == 0)) {
    const bool onP = np > 0;
    const Tarc& A = onP ? P : Q;
    const Tarc& B = onP ? Q : P;
    const std::array<double, 2>& ax = onP ? px : qx;
    const std::array<double, 2>& ay = onP ? py : qy;
    const int n = onP ? np : nq;
    // A single crossing is a touching pair that rounding split: both crossings are that point.
    const double p1x = ax[0], p1y = ay[0];
    const double p2x = n > 1 ? ax[1] : ax[0], p2y = n > 1 ? ay[1] : ay[0];
    if (!s_in) {
      const Tarc K = cutarc(cx, cy, rho, p1x, p1y, p2x, p2y, false);
      sub = arcgon({between(A, absent, 0, p1x, p1y), K, between(A, p2x, p2y, absent, 0), B});
      inter = arcgon({between(A, p1x, p1y, p2x, p2y), reversed(K)});
    } else {
      const Tarc K = cutarc(cx, cy, rho, p2x, p2y, p1x, p1y, false);
      sub = arcgon({between(A, p1x, p1y, p2x, p2y), K});
      inter = arcgon({between(A, absent, 0, p1x, p1y), reversed(K), between(A, p2x, p2y, absent, 0), B});
    }
    return;
  }
  // One crossing on each arc separates the two corners. The arc named first starts outside the
  // circle and enters it, and second starts inside and leaves it, so one construction serves both
  // positions of the corner.
  if (np == 1 && nq == 1) {
    const Tarc& first = s_in ? Q : P;
    const Tarc& second = s_in ? P : Q;
    const double fx_ = s_in ? qx[0] : px[0], fy = s_in ? qy[0] : py[0];
    const double gx = s_in ? px[0] : qx[0], gy = s_in ? py[0] : qy[0];
    const Tarc K = cutarc(cx, cy, rho, fx_, fy, gx, gy, false);
    sub = arcgon({between(first, absent, 0, fx_, fy), K, between(second, gx, gy, absent, 0)});
    inter = arcgon({between(first, fx_, fy, absent, 0), between(second, absent, 0, gx, gy), reversed(K)});
    return;
  }
  // Other combinations of crossings, such as two on one arc and one on the other, give two empty
  // parts.
  sub = inter = emptyregion();
}

}  // namespace

// The sign repeats the direction as 1 for counterclockwise and -1 for clockwise, so angle
// differences can be multiplied by it. Setting the direction elsewhere without the sign would
// break the lengths.
void init_Arc(Tarc& arc, double centerx, double centery, double radius, double from_angle, double to_angle,
              bool direction) {
  arc.centerx = centerx;
  arc.centery = centery;
  arc.radius = radius;
  arc.from_angle = from_angle;
  arc.to_angle = to_angle;
  arc.direction = direction;
  arc.sign = direction ? 1 : -1;
}

void init_VennEmptyRegion(Tregion& region, double labelx, double labely) {
  region = Tregion{};
  region.label_x = labelx;
  region.label_y = labely;
}

void init_VennCircleRegion(Tregion& region, double centerx, double centery, double radius) {
  region = Tregion{};
  region.regtype = Tregiontype::Circle;
  region.centerx = centerx;
  region.centery = centery;
  region.radius = std::abs(radius);
}

// Sets the count alone; the caller still has to fill in that many arcs.
void init_VennArcgonRegion(Tregion& region, int numarcs) {
  region = Tregion{};
  region.regtype = Tregiontype::Arcgon;
  region.numarcs = numarcs;
}

void init_VennMultipieceRegion(Tregion& region, double labelx, double labely) {
  region = Tregion{};
  region.regtype = Tregiontype::Multipiece;
  region.label_x = labelx;
  region.label_y = labely;
}

// The overlap area of two circles at distance d, less the wanted area AB, so its zero is the
// distance sought. Between the two touching positions the overlap is two sectors less the kite of
// the centres and crossings: radii 1 and 1 at distance 1 give 2.0944 - 0.8660 = 1.2284. Outside
// that range it is 0 or the whole smaller circle, which also keeps acos and sqrt within their
// domains.
double fx(double d, double r1, double r2, double AB) {
  double area;
  if (d >= r1 + r2)
    area = 0;
  else if (d <= std::abs(r2 - r1))
    area = pi * std::min(r1, r2) * std::min(r1, r2);
  else
    area = r2 * r2 * std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2)) +
           r1 * r1 * std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1)) -
           0.5 * std::sqrt((r2 - d + r1) * (d + r2 - r1) * (d - r2 + r1) * (d + r2 + r1));
  return area - AB;
}

// Bisection for a zero of fx. Without a change of sign between x1 and x2, which includes a zero
// exactly at an end, the answer is 0.
double rtbis(double x1, double x2, double xacc, double r1, double r2, double AB) {
  const double f1 = fx(x1, r1, r2, AB), f2 = fx(x2, r1, r2, AB);
  if (f1 * f2 >= 0) return 0;
  // The search starts from the end where fx is negative, and start moves to a midpoint just when
  // fx there is not positive. As the overlap shrinks with distance, the result errs towards
  // slightly too little overlap. From 0 to 4 with the negative end at 4, the first midpoint is 2.
  double start = f1 < 0 ? x1 : x2;
  double dx = f1 < 0 ? x2 - x1 : x1 - x2;
  for (int j = 0; j < 100; ++j) {
    dx *= 0.5;
    const double mid = start + dx;
    const double f = fx(mid, r1, r2, AB);
    if (f <= 0) start = mid;
    if (std::abs(dx) < xacc || f == 0) break;
  }
  return start;
}

double find_distance_by_area(double r, double rr, double a) {
  if (r > rr) std::swap(r, rr);
  if (std::abs(a) < tol) return r + rr;
  // When one circle's whole area is shared, the distance is set 0.0001 beyond touching from
  // within, so the circles still cross. Bisection would find no change of sign at that limit.
  if (std::abs(pi * r * r - a) < tol || std::abs(pi * rr * rr - a) < tol) return std::abs(rr - r + 0.0001);
  return rtbis(rr - r, rr + r, 0.0001, r, rr, a);
}

// Converts the seven separate parts into the areas of A, B, C, then A with B, B with C, C with A,
// and all three, as fractions of the total. The parts 1, 1, 0.5, 1, 0.5, 0.5, 0.25 sum to 4.75, so
// A is 2.25/4.75 = 0.474 and A with B is 0.75/4.75 = 0.158. The floor of 1e-6 keeps every radius
// above 0, as later code divides by radii.
std::array<double, 7> compute_venn3_areas(const std::array<double, 7>& sizes) {
  double sum = 0;
  for (double q : sizes)
    sum += q;
  if (sum < 1e-6) return {1e-6, 1e-6, 1e-6, 0, 0, 0, 0};
  std::array<double, 7> q;
  for (int i = 0; i < 7; ++i)
    q[i] = sizes[i] / sum;
  return {std::max(q[0] + q[2] + q[4] + q[6], 1e-6),
          std::max(q[1] + q[2] + q[5] + q[6], 1e-6),
          std::max(q[3] + q[4] + q[5] + q[6], 1e-6),
          q[2] + q[6],
          q[5] + q[6],
          q[4] + q[6],
          q[6]};
}

// Places the circles so that each pair's distance gives its overlap, as far as the three distances
// allow. The area common to all three, areas[6], is not used: it follows from the pairs and may
// differ from the wanted one.
void solve_venn3_circles(std::array<double, 3>& centersx, std::array<double, 3>& centersy,
                         std::array<double, 3>& radii, const std::array<double, 7>& areas) {
  centersx = {0, 0, 0};
  centersy = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    radii[i] = std::sqrt(areas[i] / pi);
  const std::array<double, 3> overlap = {areas[3], areas[4], areas[5]};
  // Entry i is the distance from circle i to circle i + 1, counted round, so the order is A to B,
  // B to C, C to A, the same as in overlap.
  std::array<double, 3> d;
  for (int i = 0; i < 3; ++i)
    d[i] = find_distance_by_area(radii[i], radii[(i + 1) % 3], overlap[i]);
  int count = 0;
  for (double o : overlap)
    if (o > tol) ++count;
  auto& x = centersx;
  if (count == 3) {
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      // Three distances form a triangle when none exceeds the sum of the others. One that does is
      // shortened: 3 against 1 and 1.5 becomes 1.5 + 0.8 = 2.3.
      if (d[i] > d[j] + d[k]) {
        const double small = d[j] < d[k] ? d[j] : d[k];
        const double big = d[j] < d[k] ? d[k] : d[j];
        d[i] = big + 0.8 * small;
      }
    }
    position_venn3_circles_generic(centersx, centersy, d);
  } else if (count == 2) {
    // Finds the one pair that does not overlap. Its circles go to the two ends of a line, with the
    // circle that overlaps both in the middle.
    int i = 0;
    while (overlap[i] > tol)
      ++i;
    const int left = i, right = (i + 1) % 3, middle = (i + 2) % 3;
    x[middle] = d[middle];
    x[right] = d[middle] + d[right];
    // If the end circles would overlap on this line, they are moved to either side of the midpoint
    // m with a gap of 2e-5, at the cost of some of their overlap with the middle one.
    if (x[left] + radii[left] > x[right] - radii[right]) {
      const double m = (x[left] + radii[left] + x[right] - radii[right]) / 2;
      x[left] = m - radii[left] - 1e-5;
      x[right] = m + radii[right] + 1e-5;
    }
  } else if (count == 1) {
    // Finds the one overlapping pair; the third circle goes on the same line, a tenth of its
    // radius beyond the right edge of the circle called right.
    int i = 0;
    while (overlap[i] <= tol)
      ++i;
    const int right = (i + 1) % 3, side = (i + 2) % 3;
    x[right] = d[i];
    x[side] = d[i] + radii[right] + 1.1 * radii[side];
  } else {
    // No overlaps: the circles stand in a row, each gap a tenth of the radius of the circle to its
    // right.
    x[1] = radii[0] + 1.1 * radii[1];
    x[2] = radii[0] + 1.1 * radii[1] + radii[1] + 1.1 * radii[2];
  }
  normalize_by_center_of_mass(centersx, centersy, radii);
}

void position_venn3_circles_generic(std::array<double, 3>& centersx, std::array<double, 3>& centersy,
                                    const std::array<double, 3>& dists) {
  const double d0 = dists[0], d1 = dists[1], d2 = dists[2];
  // C's position along the line from A to B, by the law of cosines. Distances 5 (A to B), 4 (B to
  // C) and 3 (C to A) give cx = 1.8 and put C at y = -2.4.
  const double cx = std::abs(d0) <= tol ? 0 : (d2 * d2 - d1 * d1 + d0 * d0) / (2 * d0);
  centersx = {0, d0, cx};
  // Where the three distances cannot form a triangle C is put on the line through A and B.
  centersy = {0, 0, -std::sqrt(std::max(d2 * d2 - cx * cx, 0.0))};
}

// Shifts the centres so that their mean, weighted by circle area, is at the origin; the distances
// between them stay the same.
void normalize_by_center_of_mass(std::array<double, 3>& centersx, std::array<double, 3>& centersy,
                                 const std::array<double, 3>& radii) {
  double w = 0, mx = 0, my = 0;
  for (int i = 0; i < 3; ++i) {
    const double wi = radii[i] * radii[i];
    w += wi;
    mx += wi * centersx[i];
    my += wi * centersy[i];
  }
  if (w < tol) return;
  for (int i = 0; i < 3; ++i) {
    centersx[i] -= mx / w;
    centersy[i] -= my / w;
  }
}

// Results are in the order of the seven counts: A alone, B alone, A and B, C alone, A and C, B and
// C, all three. Each takes two cuts, and the first cut of a circle gives an empty region, a circle
// or two arcs, which are the kinds the second cut can handle.
std::array<Tregion, 7> compute_venn3_regions(const std::array<double, 3>& centersx,
                                             const std::array<double, 3>& centersy,
                                             const std::array<double, 3>& radii) {
  Tregion A, B, C;
  init_VennCircleRegion(A, centersx[0], centersy[0], radii[0]);
  init_VennCircleRegion(B, centersx[1], centersy[1], radii[1]);
  init_VennCircleRegion(C, centersx[2], centersy[2], radii[2]);
  std::array<Tregion, 7> r;
  Tregion Ab, AB, aB, aC, unused;
  subtract_and_intersect_circle(Ab, AB, A, B.centerx, B.centery, B.radius);
  subtract_and_intersect_circle(r[2], r[6], AB, C.centerx, C.centery, C.radius);
  subtract_and_intersect_circle(r[0], r[4], Ab, C.centerx, C.centery, C.radius);
  subtract_and_intersect_circle(aB, unused, B, A.centerx, A.centery, A.radius);
  subtract_and_intersect_circle(r[1], r[5], aB, C.centerx, C.centery, C.radius);
  subtract_and_intersect_circle(aC, unused, C, A.centerx, A.centery, A.radius);
  subtract_and_intersect_circle(r[3], unused, aC, B.centerx, B.centery, B.radius);
  return r;
}

// The outputs must not be the same object as s, because one of them may be written before s has
// been read for the other.
void subtract_and_intersect_circle(Tregion& sub, Tregion& inter, const Tregion& s, double centerx,
                                   double centery, double radius) {
  switch (s.regtype) {
  case Tregiontype::Empty:
    sub = inter = s;
    return;
  case Tregiontype::Circle:
    cutcircle(sub, inter, s, centerx, centery, radius);
    return;
  case Tregiontype::Arcgon:
    if (s.numarcs == 2) {
      cuttwoarcs(sub, inter, s, centerx, centery, radius);
      return;
    }
    break;
  case Tregiontype::Multipiece:
    break;
  }
  sub = inter = emptyregion();
}

void label_position(double& x, double& y, const Tregion& s) {
  switch (s.regtype) {
  case Tregiontype::Empty:
  case Tregiontype::Multipiece:
    x = s.label_x;
    y = s.label_y;
    return;
  case Tregiontype::Circle:
    x = s.centerx;
    y = s.centery;
    return;
  case Tregiontype::Arcgon:
    break;
  }
  // The label point is the mean of the arcs' midpoints. With two arcs both count equally; with
  // more, each is weighted by the angle it sweeps, so a sliver of an arc hardly pulls the label.
  double sx = 0, sy = 0, sw = 0;
  for (int k = 0; k < s.numarcs; ++k) {
    double mx, my;
    arc_mid_point(mx, my, s.arcs[k]);
    const double w = s.numarcs == 2 ? 1 : arc_length_degrees(s.arcs[k]);
    sx += w * mx;
    sy += w * my;
    sw += w;
  }
  x = sx / sw;
  y = sy / sw;
}

double regionsize(const Tregion& s) {
  switch (s.regtype) {
  case Tregiontype::Empty:
  case Tregiontype::Multipiece:
    return 0;
  case Tregiontype::Circle:
    return pi * s.radius * s.radius;
  case Tregiontype::Arcgon:
    break;
  }
  // The chords form a polygon whose area comes from the sum of cross products. Counterclockwise
  // arcs bulge outwards and add their segment, clockwise ones take it away. Two half turns of a
  // unit circle give a polygon of 0 and segments of 2 x pi/2 = pi.
  double polygon = 0, segments = 0;
  for (int k = 0; k < s.numarcs; ++k) {
    double x1, y1, x2, y2;
    arc_start_point(s.arcs[k], x1, y1);
    arc_end_point(s.arcs[k], x2, y2);
    polygon += box_product(x1, y1, x2, y2);
    segments += s.arcs[k].sign * arc_segment_area(s.arcs[k]);
  }
  return polygon / 2 + segments;
}

// The number goes into the larger piece, or into piece2 when they are equal.
void multipiece_label_position(const Tregion& piece1, const Tregion& piece2, double& labelx, double& labely) {
  if (regionsize(piece1) > regionsize(piece2))
    label_position(labelx, labely, piece1);
  else
    label_position(labelx, labely, piece2);
}

// Degrees swept from start to end in the arc's own direction, at most 360. From 350 to 10 it is 20
// counterclockwise and 340 clockwise; equal ends give 0, not a full turn.
double arc_length_degrees(const Tarc& arc) {
  double v = arc.sign * (arc.to_angle - arc.from_angle);
  if (v > 360) return 360;
  while (v < 0)
    v += 360;
  return v;
}

double arc_length_radians(const Tarc& arc) { return arc_length_degrees(arc) * pi / 180; }

void arc_angle_as_point(double& x, double& y, const Tarc& arc, double angle) {
  x = arc.centerx + arc.radius * std::cos(angle * pi / 180);
  y = arc.centery + arc.radius * std::sin(angle * pi / 180);
}

double arc_point_as_angle(const Tarc& arc, double ptx, double pty) {
  return vector_angle_in_degrees(ptx - arc.centerx, pty - arc.centery);
}

void arc_start_point(const Tarc& arc, double& x, double& y) { arc_angle_as_point(x, y, arc, arc.from_angle); }
void arc_end_point(const Tarc& arc, double& x, double& y) { arc_angle_as_point(x, y, arc, arc.to_angle); }

// Stepping half the length from the start works across the 0 mark: counterclockwise from 350 to 10
// the midpoint is at 360, whereas a plain average would give 180.
void arc_mid_point(double& midx, double& midy, const Tarc& arc) {
  arc_angle_as_point(midx, midy, arc, arc.from_angle + arc.sign * arc_length_degrees(arc) / 2);
}

// Area between the arc and its chord. Beyond a half turn the sine is negative, so the formula then
// gives the larger segment.
double arc_segment_area(const Tarc& arc) {
  const double t = arc_length_radians(arc);
  return arc.radius * arc.radius / 2 * (t - std::sin(t));
}

bool arc_lies_on_circle(const Tarc& arc, double centerx, double centery, double radius) {
  return std::abs(arc.centerx - centerx) < tol && std::abs(arc.centery - centery) < tol &&
         std::abs(arc.radius - radius) < tol;
}

// Finds the crossings of the two full circles and keeps those on the arc, ordered along its
// direction. The cuts rely on that order when they take entry 0 as the first crossing met.
void arc_intersect_circle(const Tarc& arc, double centerx, double centery, double radius,
                          std::array<double, 2>& ipx, std::array<double, 2>& ipy, int& numip) {
  numip = 0;
  double x1, y1, x2, y2;
  circle_circle_intersection(x1, y1, x2, y2, arc.centerx, arc.centery, arc.radius, centerx, centery, radius);
  if (x1 == absent) return;
  const double L = arc_length_degrees(arc);
  auto along = [&](double x, double y) {
    double a = arc.sign * (arc_point_as_angle(arc, x, y) - arc.from_angle);
    while (a < 0)
      a += 360;
    // Arc ends are only ever brought into -540..540, so the distance along may pass a full turn.
    while (a >= 360)
      a -= 360;
    if (L < fullturn && a > fullturn) a = 0;
    return a;
  };
  const double a1 = along(x1, y1), a2 = along(x2, y2);
  // The tolerance keeps a crossing at the arc's end, and the second test one that rounding put
  // just before its start.
  const bool on1 = a1 < L + tol || a1 > fullturn;
  const bool on2 = a2 < L + tol || a2 > fullturn;
  if (on1) {
    ipx[numip] = x1;
    ipy[numip++] = y1;
  }
  if (on2) {
    ipx[numip] = x2;
    ipy[numip++] = y2;
  }
  if (on1 && on2 && a2 <= a1) {
    std::swap(ipx[0], ipx[1]);
    std::swap(ipy[0], ipy[1]);
  }
}

// Cuts a stretch out of an arc, keeping its circle and direction. Both angles become offsets from
// the arc's start, so the new ends may lie outside 0..360: from a counterclockwise arc 300 to 60,
// the stretch 350 to 30 has offsets 50 and 90 and becomes 350 to 390.
void arc_subarc(Tarc& newarc, const Tarc& arc, double from_angle, double to_angle) {
  if (from_angle == absent) from_angle = arc.from_angle;
  if (to_angle == absent) to_angle = arc.to_angle;
  auto bring = [](double v) {
    // An offset of 360 stays as it is, since turning it into 0 would collapse a full arc.
    if (v == 360) return v;
    while (v < 0)
      v += 360;
    while (v > 360)
      v -= 360;
    return v;
  };
  double dF = bring(arc.sign * (from_angle - arc.from_angle));
  const double dT = bring(arc.sign * (to_angle - arc.from_angle));
  // Nearly equal offsets are made equal, or a tiny negative difference would later count as almost
  // a full turn.
  if (std::abs(dF - dT) < tol) dF = dT;
  init_Arc(newarc, arc.centerx, arc.centery, arc.radius, arc.from_angle + arc.sign * dF,
           arc.from_angle + arc.sign * dT, arc.direction);
}

void arc_subarc_between_points(Tarc& newarc, const Tarc& arc, double p_fromx, double p_fromy, double p_tox,
                               double p_toy) {
  const double from = p_fromx == absent ? absent : arc_point_as_angle(arc, p_fromx, p_fromy);
  const double to = p_tox == absent ? absent : arc_point_as_angle(arc, p_tox, p_toy);
  arc_subarc(newarc, arc, from, to);
}

// The same points run the other way, which is how two neighbouring pieces share one cutting arc.
void arc_reversed(Tarc& newarc, const Tarc& arc) {
  init_Arc(newarc, arc.centerx, arc.centery, arc.radius, arc.to_angle, arc.from_angle, !arc.direction);
}

void arc_fix_360_to_0(Tarc& arc) {
  if (std::abs(arc.from_angle - arc.to_angle) < tol) arc.from_angle = arc.to_angle;
}

// Point 1 lies to the right of the line from centre a to centre b and point 2 to the left, an
// order cutcircle() depends on. Unit circles at (0, 0) and (1, 0) give (0.5, -0.866) and (0.5,
// 0.866). Without crossings, or with a common centre, all four outputs are absent.
void circle_circle_intersection(double& inter1x, double& inter1y, double& inter2x, double& inter2y,
                                double C_ax, double C_ay, double r_a, double C_bx, double C_by, double r_b) {
  const double d = std::hypot(C_bx - C_ax, C_by - C_ay);
  inter1x = inter1y = inter2x = inter2y = absent;
  if (d < tol) return;
  double c = (d * d + r_a * r_a - r_b * r_b) / (2 * d * r_a);
  // Here c is the cosine of the angle at centre a between the line to b and a crossing. A value
  // just past 1 is taken as touching and clamped, so that the square root below stays real.
  if (std::abs(c) > 1.00000000001) return;
  c = std::clamp(c, -1.0, 1.0);
  const double s = std::sqrt(1 - c * c);
  const double ux = (C_bx - C_ax) / d, uy = (C_by - C_ay) / d;
  const double bx = C_ax + r_a * c * ux, by = C_ay + r_a * c * uy;
  inter1x = bx + r_a * s * uy;
  inter1y = by - r_a * s * ux;
  inter2x = bx - r_a * s * uy;
  inter2y = by + r_a * s * ux;
}

double vector_angle_in_degrees(double vx, double vy) { return std::atan2(vy, vx) * 180 / pi; }

// A point exactly on the rim counts as inside.
bool point_in_circle(double ptx, double pty, double centerx, double centery, double radius) {
  return std::hypot(ptx - centerx, pty - centery) <= radius;
}

// Twice the signed area of the triangle formed with the origin, positive when the turn from the
// first point to the second is counterclockwise.
double box_product(double x1, double y1, double x2, double y2) { return x1 * y2 - y1 * x2; }

}  // namespace lumo::venn
