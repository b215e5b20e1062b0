// The interpolating thin-plate spline of 2-D landmark morphometrics, kernel U(r) = r^2 ln r: the
// fit from a reference configuration onto a target, its mapping and Jacobian, the deformed net over
// a rectangle with the area factors of its cells, the principal strains at the landmarks, the
// principal and partial warps of the reference's bending energy, and the warp scores of a sample.
// Configurations are one-based arrays of k landmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

struct Ttpsspline {
  int k = 0;
  TarrayD px, py;           // the reference landmarks
  TarrayDD W;               // [1..k][1..2]: the kernel coefficients of the x and y mappings
  double c[3] = {0, 0, 0};  // c[1], c[2]: the constant terms
  double A[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // A[i][1] x + A[i][2] y in mapping i
  TarrayDD Be;  // [1..k][1..k]: the upper-left block of the system's inverse, the bending energy
};

// Solves the (k + 3)^2 system of the spline that carries (px, py) exactly onto (tx, ty) by Gauss
// with its messages (unless quiet). False, err set and s left incomplete, when the system is
// singular or ill conditioned: coincident or collinear reference landmarks, or fewer than three.
bool tpsfit(const TarrayD& px, const TarrayD& py, const TarrayD& tx, const TarrayD& ty, int k, Ttpsspline& s,
            std::int32_t& err, bool quiet = false);

// The image of (x, y).
void tpsmap(const Ttpsspline& s, double x, double y, double& fx, double& fy);
// |det J| at (x, y) from the analytic derivative of the kernel; a landmark at (x, y) itself
// contributes no term.
double tpsexpansion(const Ttpsspline& s, double x, double y);

// The smallest rectangle holding both configurations (xstart, xend, ystart, yend).
void tpsbox(const TarrayD& px, const TarrayD& py, const TarrayD& tx, const TarrayD& ty, int k,
            double (&box)[4]);

// A net of n x n nodes over gx0..gx1 x gy0..gy1 sent through the spline; node (a, b) (a along x)
// is entry a * n + b. With expansion, E holds the area factor at the centre of the cell whose first
// corner is that node, and emin, emax its range over all n^2 entries, the last row and column of
// nodes (half a cell outside the net) included.
struct Ttpsnet {
  int n = 0;
  bool expansion = false;
  std::vector<double> X, Y, E;
  double emin = 0, emax = 0;
};
void tpsnet(const Ttpsspline& s, double gx0, double gx1, double gy0, double gy1, int n, bool expansion,
            Ttpsnet& net);

// The principal strains w1 >= w2 at reference landmark j, from forward differences of the mapping
// with the image of the x step turned onto the x axis, with their directions u1, u2. False (err set,
// the decomposition's message shown) when the 2 x 2 decomposition did not converge.
struct Ttpsstrain {
  double w1 = 1, w2 = 1;
  double u1x = 1, u1y = 0, u2x = 0, u2y = 1;
};
bool tpsstrain(const Ttpsspline& s, int j, Ttpsstrain& out, std::int32_t& err);

// The principal warps: the eigenvalues of Be in descending order (the affine null space last) with
// their vectors in the columns of gamma, both sized here. Partial warp m (1..k - 3) is column
// k - 2 - m.
void tpsprincipalwarps(const TarrayDD& Be, int k, TarrayD& lambda, TarrayDD& gamma);

// The displayed target of the affine part (m = 0) or of partial warp m of the spline s, amplified
// by a: the affine part from s's c and A; a partial warp from the target specimen (X, Y) scored on
// the warp's vector. tx, ty are sized here.
void tpspartialtarget(const Ttpsspline& s, const TarrayD& lambda, const TarrayDD& gamma, int m, double a,
                      const TarrayD& X, const TarrayD& Y, TarrayD& tx, TarrayD& ty);

// The product sum of the two coordinates of the points turned by phi: zero where the turned axes are
// principal axes about the origin.
double fxx(double phi, int N, const TarrayD& fx, const TarrayD& fy);
// A root of fxx between x1 and x2 by bisection from the end where it is negative, to xacc or at most
// 100 halvings; 0 when fxx has no change of sign over the bracket.
double rtbis(double x1, double x2, double xacc, int N, const TarrayD& fx, const TarrayD& fy);

// The warp scores of the M rows of data (landmark j of row i in columns 2j - 1, 2j) against the
// reference (fx, fy) with its principal warps gamma: scores[i][1..2] the uniform component,
// centred over the rows; scores[i][2m + 1..2m + 2] the x and y scores of partial warp m on the raw
// coordinates. scores is sized M + 1 by 2k - 3.
void tpswarpscores(const TarrayDD& data, int M, int k, const TarrayD& fx, const TarrayD& fy,
                   const TarrayDD& gamma, TarrayDD& scores);

}  // namespace lumo
