// The geometry behind the Venn diagram: the overlap of two circles and the centre distance that
// gives a wanted overlap, the placement of three circles whose areas and overlaps follow counts, and
// an algebra of regions bounded by circular arcs that cuts three circles into the diagram's seven
// regions, so that each count can be written at a point inside its region. Every routine works only
// on its arguments. Coordinates have y upwards; angles are degrees, counter-clockwise from +x.
#pragma once

#include <array>

namespace lumo::venn {

inline constexpr double tol = 1e-10;
// Marks what does not exist: a crossing point, an angle not given, the label of a region without one.
inline constexpr double absent = 2147483647.0;

struct Tarc {
  double centerx = 0, centery = 0, radius = 0;
  double from_angle = 0, to_angle = 0;
  double sign = 1;        // +1 counter-clockwise, -1 clockwise
  bool direction = true;  // true: counter-clockwise from from_angle to to_angle
};
void init_Arc(Tarc& arc, double centerx, double centery, double radius, double from_angle, double to_angle,
              bool direction);

enum class Tregiontype { Empty, Circle, Arcgon, Multipiece };

// An Arcgon is the closed region bounded by its first numarcs arcs in order, each ending where the
// next begins. A Multipiece (two separate pieces) keeps only the label position of its larger piece.
struct Tregion {
  Tregiontype regtype = Tregiontype::Empty;
  double label_x = absent, label_y = absent;    // Empty and Multipiece
  double centerx = 0, centery = 0, radius = 0;  // Circle
  std::array<Tarc, 4> arcs{};
  int numarcs = 0;
};
void init_VennEmptyRegion(Tregion& region, double labelx, double labely);
void init_VennCircleRegion(Tregion& region, double centerx, double centery, double radius);
void init_VennArcgonRegion(Tregion& region, int numarcs);
void init_VennMultipieceRegion(Tregion& region, double labelx, double labely);

// The overlap area of circles of radii r1, r2 at centre distance d, minus AB.
double fx(double d, double r1, double r2, double AB);
// A root in d of fx by bisection of [x1, x2] to xacc; 0 when fx has one sign at both ends.
double rtbis(double x1, double x2, double xacc, double r1, double r2, double AB);
// The centre distance of circles of radii r and rr whose overlap is a.
double find_distance_by_area(double r, double rr, double a);

// From the seven region sizes (A only, B only, A and B only, C only, A and C only, B and C only, all
// three) the areas A_a, A_b, A_c, A_ab, A_bc, A_ac, A_abc of a union of area 1.
std::array<double, 7> compute_venn3_areas(const std::array<double, 7>& sizes);
void solve_venn3_circles(std::array<double, 3>& centersx, std::array<double, 3>& centersy,
                         std::array<double, 3>& radii, const std::array<double, 7>& areas);
void position_venn3_circles_generic(std::array<double, 3>& centersx, std::array<double, 3>& centersy,
                                    const std::array<double, 3>& dists);
void normalize_by_center_of_mass(std::array<double, 3>& centersx, std::array<double, 3>& centersy,
                                 const std::array<double, 3>& radii);

// The seven regions, in the order of the counts: A only, B only, A and B only, C only, A and C only,
// B and C only, all three.
std::array<Tregion, 7> compute_venn3_regions(const std::array<double, 3>& centersx,
                                             const std::array<double, 3>& centersy,
                                             const std::array<double, 3>& radii);
// The part of s outside the circle (sub) and the part inside it (inter). Configurations the algebra
// has no answer for (a hole, a smaller concentric circle, a region of more than two arcs) give two
// Empty regions without a label.
void subtract_and_intersect_circle(Tregion& sub, Tregion& inter, const Tregion& s, double centerx,
                                   double centery, double radius);
void label_position(double& x, double& y, const Tregion& s);
double regionsize(const Tregion& s);
void multipiece_label_position(const Tregion& piece1, const Tregion& piece2, double& labelx, double& labely);

double arc_length_degrees(const Tarc& arc);
double arc_length_radians(const Tarc& arc);
void arc_angle_as_point(double& x, double& y, const Tarc& arc, double angle);
double arc_point_as_angle(const Tarc& arc, double ptx, double pty);
void arc_start_point(const Tarc& arc, double& x, double& y);
void arc_end_point(const Tarc& arc, double& x, double& y);
void arc_mid_point(double& midx, double& midy, const Tarc& arc);
double arc_segment_area(const Tarc& arc);
bool arc_lies_on_circle(const Tarc& arc, double centerx, double centery, double radius);
// The crossings of the arc's circle with the circle that lie on the arc, in the order met along it.
void arc_intersect_circle(const Tarc& arc, double centerx, double centery, double radius,
                          std::array<double, 2>& ipx, std::array<double, 2>& ipy, int& numip);
void arc_subarc(Tarc& newarc, const Tarc& arc, double from_angle, double to_angle);
void arc_subarc_between_points(Tarc& newarc, const Tarc& arc, double p_fromx, double p_fromy, double p_tox,
                               double p_toy);
void arc_reversed(Tarc& newarc, const Tarc& arc);
void arc_fix_360_to_0(Tarc& arc);
// inter1x is absent when the circles do not cross.
void circle_circle_intersection(double& inter1x, double& inter1y, double& inter2x, double& inter2y,
                                double C_ax, double C_ay, double r_a, double C_bx, double C_by, double r_b);
double vector_angle_in_degrees(double vx, double vy);
bool point_in_circle(double ptx, double pty, double centerx, double centery, double radius);
double box_product(double x1, double y1, double x2, double y2);

}  // namespace lumo::venn
