/*
 * Fits a thin-plate spline carrying the landmarks p onto the targets t, and evaluates and analyses
 * it. tpsfit must succeed first: its result s is what the mapping, expansion, net and strain
 * functions read. The block s.Be goes to tpsprincipalwarps, whose eigenvectors tpspartialtarget
 * and tpswarpscores then take as gamma. Arrays are one-based except the net's, which are flat and
 * start at 0.
 */
#include "numlib/tpsspline.h"

#include <algorithm>
#include <cmath>

#include "numlib/eigen.h"
#include "numlib/linearsystems.h"
#include "numlib/svd.h"

namespace lumo {

namespace {

// Starting value for minima and, negated, for maxima; a box without points or a net without
// expansion keeps these values.
constexpr double big = 2147483647.0;

// r^2 ln r from the squared distance; 0 at the landmark itself.
double kernel(double rho) { return rho > 0 ? rho * std::log(std::sqrt(rho)) : 0; }

}  // namespace

bool tpsfit(const TarrayD& px, const TarrayD& py, const TarrayD& tx, const TarrayD& ty, int k, Ttpsspline& s,
            std::int32_t& err, bool quiet) {
  const int size = k + 3;
  TarrayDD L(size + 1, size + 1, 0.0), R(size + 1, 3, 0.0);
  for (int i = 1; i <= k; ++i) {
    for (int j = 1; j <= k; ++j) {
      const double dx = px[i] - px[j], dy = py[i] - py[j];
      L[i][j] = kernel(dx * dx + dy * dy);
    }
    // The border adds the affine part: a constant, x and y. Its rows, with zeros on the right-hand
    // side, also force the kernel weights to sum to 0 and to have zero moment in px and py. The 3
    // x 3 corner stays 0.
    L[k + 1][i] = L[i][k + 1] = 1;
    L[k + 2][i] = L[i][k + 2] = px[i];
    L[k + 3][i] = L[i][k + 3] = py[i];
    R[i][1] = tx[i];
    R[i][2] = ty[i];
  }
  // err is written only on failure, and s only on success, so a failed fit leaves the previous
  // spline in place.
  std::int32_t e = 0;
  Gauss(L, size, R, 2, e, quiet);
  if (e != 0) {
    err = e;
    return false;
  }
  s.k = k;
  s.px = px;
  s.py = py;
  s.W.setlength(k + 1, 3, 0.0);
  s.Be.setlength(k + 1, k + 1, 0.0);
  for (int i = 1; i <= k; ++i) {
    s.W[i][1] = R[i][1];
    s.W[i][2] = R[i][2];
    for (int j = 1; j <= k; ++j)
      s.Be[i][j] = L[i][j];
  }
  // Rows k + 1 to k + 3 of the solution follow the order of the border: constant, x, y.
  for (int d = 1; d <= 2; ++d) {
    s.c[d] = R[k + 1][d];
    s.A[d][1] = R[k + 2][d];
    s.A[d][2] = R[k + 3][d];
  }
  return true;
}

void tpsmap(const Ttpsspline& s, double x, double y, double& fx, double& fy) {
  fx = s.c[1] + s.A[1][1] * x + s.A[1][2] * y;
  fy = s.c[2] + s.A[2][1] * x + s.A[2][2] * y;
  for (int j = 1; j <= s.k; ++j) {
    const double dx = x - s.px[j], dy = y - s.py[j];
    const double u = kernel(dx * dx + dy * dy);
    fx += s.W[j][1] * u;
    fy += s.W[j][2] * u;
  }
}

double tpsexpansion(const Ttpsspline& s, double x, double y) {
  double j11 = s.A[1][1], j12 = s.A[1][2], j21 = s.A[2][1], j22 = s.A[2][2];
  for (int j = 1; j <= s.k; ++j) {
    const double dx = x - s.px[j], dy = y - s.py[j];
    const double rho = dx * dx + dy * dy;
    // The term tends to 0 at a landmark, but computing it would multiply 0 by the infinite
    // logarithm and give NaN.
    if (rho == 0) continue;
    // The kernel is rho * ln(rho) / 2, so its derivative in x is dx * (ln(rho) + 1), and likewise
    // in y.
    const double g = std::log(rho) + 1;
    j11 += s.W[j][1] * dx * g;
    j12 += s.W[j][1] * dy * g;
    j21 += s.W[j][2] * dx * g;
    j22 += s.W[j][2] * dy * g;
  }
  // The determinant of the Jacobian is the local change of area; without its sign, a fold is not
  // told apart from a plain stretch.
  return std::fabs(j11 * j22 - j21 * j12);
}

void tpsbox(const TarrayD& px, const TarrayD& py, const TarrayD& tx, const TarrayD& ty, int k,
            double (&box)[4]) {
  box[0] = box[2] = big;
  box[1] = box[3] = -big;
  for (int j = 1; j <= k; ++j)
    for (const auto& [x, y] : {std::pair{px[j], py[j]}, std::pair{tx[j], ty[j]}}) {
      box[0] = std::min(box[0], x);
      box[1] = std::max(box[1], x);
      box[2] = std::min(box[2], y);
      box[3] = std::max(box[3], y);
    }
}

void tpsnet(const Ttpsspline& s, double gx0, double gx1, double gy0, double gy1, int n, bool expansion,
            Ttpsnet& net) {
  net.n = n;
  net.expansion = expansion;
  const std::size_t nodes = n > 0 ? static_cast<std::size_t>(n) * n : 0;
  net.X.assign(nodes, 0.0);
  net.Y.assign(nodes, 0.0);
  net.E.assign(nodes, 0.0);
  net.emin = big;
  net.emax = -big;
  // The arrays already have their size here; from this point on n - 1 is a divisor.
  if (n < 2) return;
  // Half a cell: a range of 10 with n = 6 has cells of 2 and hx = 1. The expansion is taken at
  // this offset from the node it is stored under.
  const double hx = (gx1 - gx0) / (2.0 * n - 2), hy = (gy1 - gy0) / (2.0 * n - 2);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const double x = gx0 + (static_cast<double>(a) / (n - 1)) * (gx1 - gx0);
      const double y = gy0 + (static_cast<double>(b) / (n - 1)) * (gy1 - gy0);
      const std::size_t at = static_cast<std::size_t>(a) * n + b;
      tpsmap(s, x, y, net.X[at], net.Y[at]);
      if (!expansion) continue;
      const double e = tpsexpansion(s, x + hx, y + hy);
      net.E[at] = e;
      net.emin = std::min(net.emin, e);
      net.emax = std::max(net.emax, e);
    }
}

bool tpsstrain(const Ttpsspline& s, int j, Ttpsstrain& out, std::int32_t& err) {
  constexpr double h = 1e-5;
  const double x = s.px[j], y = s.py[j];
  double t0x, t0y, t1x, t1y, t2x, t2y;
  tpsmap(s, x, y, t0x, t0y);
  tpsmap(s, x + h, y, t1x, t1y);
  tpsmap(s, x, y + h, t2x, t2y);
  // The images of two short steps along x and y, a numerical derivative of the map. h itself
  // cancels in the division by q.
  const double d1x = t1x - t0x, d1y = t1y - t0y, d2x = t2x - t0x, d2y = t2y - t0y;
  const double q = d1x * d1x + d1y * d1y;
  TarrayDD S(3, 3, 0.0), V(3, 3, 0.0);
  TarrayD w(3, 0.0);
  // The second image is expressed in the frame of the first, whose length becomes 1. Steps mapped
  // to (2, 0) and (0, 1) give S = diag(1, 0.5), so w1, w2 and the directions are relative to the
  // image of the x step.
  S[1][1] = 1;
  S[2][1] = 0;
  S[1][2] = (d1x * d2x + d1y * d2y) / q;
  S[2][2] = (d1x * d2y - d1y * d2x) / q;
  std::int32_t e = 0;
  svdecompose(S, 2, 2, w, V, e, false, false);
  if (e != 0) {
    err = e;
    return false;
  }
  // The decomposition is unsorted. V is not needed afterwards, so only the columns of S follow the
  // swap.
  if (w[2] > w[1]) {
    std::swap(w[1], w[2]);
    for (int i = 1; i <= 2; ++i)
      std::swap(S[i][1], S[i][2]);
  }
  out.w1 = w[1];
  out.w2 = w[2];
  out.u1x = S[1][1];
  out.u1y = S[2][1];
  out.u2x = S[1][2];
  out.u2y = S[2][2];
  return true;
}

void tpsprincipalwarps(const TarrayDD& Be, int k, TarrayD& lambda, TarrayDD& gamma) {
  // The decomposition overwrites its input.
  TarrayDD scratch(k + 1, k + 1, 0.0);
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      scratch[i][j] = Be[i][j];
  lambda = TarrayD(k + 1, 0.0);
  gamma = TarrayDD(k + 1, k + 1, 0.0);
  std::int32_t nrot = 0;
  jacobieigen(scratch, k, lambda, gamma, nrot, false);
  sorteigen(lambda, gamma, k);
}

void tpspartialtarget(const Ttpsspline& s, const TarrayD& lambda, const TarrayDD& gamma, int m, double a,
                      const TarrayD& X, const TarrayD& Y, TarrayD& tx, TarrayD& ty) {
  const int k = s.k;
  tx = TarrayD(k + 1, 0.0);
  ty = TarrayD(k + 1, 0.0);
  // The affine part alone: a = 0 gives the landmarks themselves, a = 1 their full affine image,
  // and other values scale the displacement.
  if (m <= 0) {
    for (int j = 1; j <= k; ++j) {
      const double x = s.px[j], y = s.py[j];
      tx[j] = x + a * (s.c[1] + s.A[1][1] * x + s.A[1][2] * y - x);
      ty[j] = y + a * (s.c[2] + s.A[2][1] * x + s.A[2][2] * y - y);
    }
    return;
  }
  // Warps are numbered against the column order: for k = 5, m = 1 is column 2 and m = 2 is column
  // 1. m may not exceed k - 3, or the column falls below 1.
  const int col = k - 2 - m;
  const double lam = lambda[col];
  // The projection of X and Y on the eigenvector; the loop below spreads it through the kernel,
  // weighted by the eigenvalue, into a displacement of each landmark.
  double sx = 0, sy = 0;
  for (int l = 1; l <= k; ++l) {
    sx += X[l] * gamma[l][col];
    sy += Y[l] * gamma[l][col];
  }
  for (int j = 1; j <= k; ++j) {
    double dx = 0, dy = 0;
    for (int l = 1; l <= k; ++l) {
      const double ex = s.px[j] - s.px[l], ey = s.py[j] - s.py[l];
      const double u = kernel(ex * ex + ey * ey);
      dx += sx * lam * gamma[l][col] * u;
      dy += sy * lam * gamma[l][col] * u;
    }
    tx[j] = s.px[j] + a * dx;
    ty[j] = s.py[j] + a * dy;
  }
}

// The sum of products of the two coordinates after a turn by phi; it is 0 when the turned axes are
// principal axes.
double fxx(double phi, int N, const TarrayD& fx, const TarrayD& fy) {
  const double c = std::cos(phi), s = std::sin(phi);
  double sum = 0;
  for (int i = 1; i <= N; ++i)
    sum += (c * fx[i] + s * fy[i]) * (-s * fx[i] + c * fy[i]);
  return sum;
}

// Unlike the shared bisection, a midpoint where the function is exactly 0 is taken as the root.
double rtbis(double x1, double x2, double xacc, int N, const TarrayD& fx, const TarrayD& fy) {
  const double f1 = fxx(x1, N, fx, fy), f2 = fxx(x2, N, fx, fy);
  // Without a strict change of sign, an end that is exactly 0 included, the answer is no turn.
  if (f1 * f2 >= 0) return 0;
  // r starts at the end with the negative value and dx points to the other, so r moves only to
  // points where the function is not positive. From a width of pi / 2, an xacc of 1e-8 takes 28
  // halvings.
  double r = f1 < 0 ? x1 : x2;
  double dx = f1 < 0 ? x2 - x1 : x1 - x2;
  for (int j = 0; j < 100; ++j) {
    dx *= 0.5;
    const double xm = r + dx, fm = fxx(xm, N, fx, fy);
    if (fm <= 0) r = xm;
    if (std::fabs(dx) < xacc || fm == 0) break;
  }
  return r;
}

void tpswarpscores(const TarrayDD& data, int M, int k, const TarrayD& fx, const TarrayD& fy,
                   const TarrayDD& gamma, TarrayDD& scores) {
  // Columns 1 and 2 hold the uniform component and 2m + 1, 2m + 2 warp m: k = 5 fills columns 1 to
  // 6. With k < 3 the scores stay 0.
  scores = TarrayDD(M + 1, std::max(2 * k - 3, 1), 0.0);
  if (k < 3) return;
  // fxx changes sign over a half-quarter turn each side whenever Sxx != Syy, so the uniform
  // component takes the smallest turn onto principal axes.
  const double pi = 3.14159265358979323846;
  const double phi = rtbis(-pi / 4, pi / 4, 1e-8, k, fx, fy);
  const double c = std::cos(phi), s = std::sin(phi);
  TarrayD u(k + 1), v(k + 1);
  double alpha = 0, gam = 0;
  for (int j = 1; j <= k; ++j) {
    u[j] = c * fx[j] + s * fy[j];
    v[j] = -s * fx[j] + c * fy[j];
    alpha += u[j] * u[j];
    gam += v[j] * v[j];
  }
  // A divisor below, so fx, fy must have some extent along both axes.
  const double root = std::sqrt(alpha * gam);
  double mean1 = 0, mean2 = 0;
  for (int i = 1; i <= M; ++i) {
    double s1 = 0, s2 = 0;
    for (int j = 1; j <= k; ++j) {
      const double X = data[i][2 * j - 1], Y = data[i][2 * j];
      const double ui = c * X + s * Y, vi = -s * X + c * Y;
      // A row equal to fx, fy scores 0 in both: on principal axes the sum of u * v vanishes, and
      // -gam * alpha + alpha * gam cancels.
      s1 += (alpha * v[j] * ui + gam * u[j] * vi) / root;
      s2 += (-gam * u[j] * ui + alpha * v[j] * vi) / root;
    }
    scores[i][1] = s1;
    scores[i][2] = s2;
    mean1 += s1;
    mean2 += s2;
  }
  // Only the two uniform scores are centred on their means; the warp scores below stay plain
  // projections on the eigenvectors.
  mean1 /= M;
  mean2 /= M;
  for (int i = 1; i <= M; ++i) {
    scores[i][1] -= mean1;
    scores[i][2] -= mean2;
  }
  for (int m = 1; m <= k - 3; ++m) {
    const int col = k - 2 - m;
    for (int i = 1; i <= M; ++i) {
      double sx = 0, sy = 0;
      for (int l = 1; l <= k; ++l) {
        sx += data[i][2 * l - 1] * gamma[l][col];
        sy += data[i][2 * l] * gamma[l][col];
      }
      scores[i][2 * m + 1] = sx;
      scores[i][2 * m + 2] = sy;
    }
  }
}

}  // namespace lumo
