#include "numlib/outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numlib/numlibmessage.h"

namespace lumo {

void outlinedeltas(int n, const TarrayD& x, const TarrayD& y, TarrayD& dx, TarrayD& dy, double& cx,
                   double& cy, double& x0, double& y0) {
  cx = cy = x0 = y0 = 0;
  if (n < 1) return;
  for (int i = 1; i <= n; ++i) {
    int next = i < n ? i + 1 : 1;
    dx[i] = x[next] - x[i];
    dy[i] = y[next] - y[i];
    cx += x[i];
    cy += y[i];
  }
  cx /= n;
  cy /= n;
  x0 = x[1];
  y0 = y[1];
}

void efacoefficients(int /*specimen*/, int n, const TarrayD& dx, const TarrayD& dy, int nh, double ox,
                     double oy, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, double& A0, double& C0,
                     double& T, TarrayD& ux, TarrayD& uy, TarrayD& dt, std::int32_t& err) {
  err = 0;
  A0 = C0 = 0;
  double t = 0, sumdx = 0, sumdy = 0;
  for (int p = 1; p <= n; ++p) {
    dt[p] = std::sqrt(dx[p] * dx[p] + dy[p] * dy[p]);
    if (dt[p] == 0) {
      numlibmessage("Consecutive points identical - can not compute", messagekind::error);
      err = 1;
      return;
    }
    ux[p] = dx[p] / dt[p];
    uy[p] = dy[p] / dt[p];
    double xi = sumdx - ux[p] * t;
    double delta = sumdy - uy[p] * t;
    double grow = (t + dt[p]) * (t + dt[p]) - t * t;
    A0 += ux[p] / 2 * grow + xi * dt[p];
    C0 += uy[p] / 2 * grow + delta * dt[p];
    t += dt[p];
    sumdx += dx[p];
    sumdy += dy[p];
  }
  T = t;
  if (T > 0) {
    A0 = ox + A0 / T;
    C0 = oy + C0 / T;
  }
  for (int k = 1; k <= nh; ++k) {
    a[k] = b[k] = c[k] = d[k] = 0;
    // An outline of no points has no perimeter and no harmonics.
    if (!(T > 0)) continue;
    // The phase step takes 2 pi to seven digits, the divisor pi in full; keep both, outline
    // coefficients are compared closely.
    double u = k * 6.283185 / T;
    double phi = 0, cosprev = 1, sinprev = 0;
    double sa = 0, sb = 0, sc = 0, sd = 0;
    for (int p = 1; p <= n; ++p) {
      phi += dt[p] * u;
      double cs = std::cos(phi), sn = std::sin(phi);
      sa += ux[p] * (cs - cosprev);
      sb += ux[p] * (sn - sinprev);
      sc += uy[p] * (cs - cosprev);
      sd += uy[p] * (sn - sinprev);
      cosprev = cs;
      sinprev = sn;
    }
    double denominator = u * k * std::numbers::pi;
    a[k] = sa / denominator;
    b[k] = sb / denominator;
    c[k] = sc / denominator;
    d[k] = sd / denominator;
  }
}

void efanormalize(int nh, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, std::int32_t sizeflag,
                  std::int32_t rotflag, std::int32_t startflag, double& size, double& psi, double& theta,
                  double& A0, double& C0) {
  size = 1;
  psi = theta = 0;
  // Without a first harmonic there is no ellipse to normalise by.
  if (nh < 1) return;
  theta = 0.5 *
          std::atan2(2 * (a[1] * b[1] + c[1] * d[1]), a[1] * a[1] + c[1] * c[1] - b[1] * b[1] - d[1] * d[1]);
  // The major axis direction uses theta even when the start point is kept.
  double a1 = a[1] * std::cos(theta) + b[1] * std::sin(theta);
  double c1 = c[1] * std::cos(theta) + d[1] * std::sin(theta);
  psi = std::atan2(c1, a1);
  double e = std::sqrt(a1 * a1 + c1 * c1);
  if (e == 0 || sizeflag == 0) e = 1;
  if (rotflag == 0) psi = 0;
  if (startflag == 0) theta = 0;

  double cpsi = std::cos(psi), spsi = std::sin(psi);
  for (int k = 1; k <= nh; ++k) {
    // R [[a, b], [c, d]] first, then times the start-point rotation S_k, then divided by the size.
    double ra = cpsi * a[k] + spsi * c[k];
    double rb = cpsi * b[k] + spsi * d[k];
    double rc = -spsi * a[k] + cpsi * c[k];
    double rd = -spsi * b[k] + cpsi * d[k];
    double ck = std::cos(k * theta), sk = std::sin(k * theta);
    a[k] = (ra * ck + rb * sk) / e;
    b[k] = (-ra * sk + rb * ck) / e;
    c[k] = (rc * ck + rd * sk) / e;
    d[k] = (-rc * sk + rd * ck) / e;
  }
  double a0 = (cpsi * A0 + spsi * C0) / e;
  double c0 = (-spsi * A0 + cpsi * C0) / e;
  A0 = a0;
  C0 = c0;
  size = e;
}

void efainverse(int nh, const TarrayD& a, const TarrayD& b, const TarrayD& c, const TarrayD& d, double A0,
                double C0, int n, TarrayD& x, TarrayD& y) {
  for (int i = 1; i <= n; ++i) {
    double t = (i - 1) * 6.283185307179586 / n;
    double kt = 0;
    x[i] = A0;
    y[i] = C0;
    for (int k = 1; k <= nh; ++k) {
      kt += t;
      double cs = std::cos(kt), sn = std::sin(kt);
      x[i] += a[k] * cs + b[k] * sn;
      y[i] += c[k] * cs + d[k] * sn;
    }
  }
}

bool insideconvexpolygon(double x, double y, const TarrayD& px, const TarrayD& py) {
  // A py shorter than px limits the vertices to those with both coordinates.
  std::ptrdiff_t m = std::min(px.length(), py.length()) - 1;
  for (std::ptrdiff_t i = 1; i <= m; ++i) {
    std::ptrdiff_t j = i < m ? i + 1 : 1;
    // Positive: the point lies to the right of the edge from vertex i to vertex j.
    if ((px[j] - x) * (py[i] - y) - (px[i] - x) * (py[j] - y) > 0) return false;
  }
  return true;
}

namespace {

double steplength(const TarrayDD& o, int j) {
  const double dx = o[j + 1][1] - o[j][1], dy = o[j + 1][2] - o[j][2];
  return std::sqrt(dx * dx + dy * dy);
}

double direction(double dx, double dy) {
  if (dx != 0) return std::atan2(dy, dx);
  return dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
}

} // namespace

double outlinelength(const TarrayDD& outlin, int N) {
  double len = 0;
  for (int i = 1; i < N; ++i)
    len += steplength(outlin, i);
  return len;
}

void makeinterp(const TarrayDD& inoutlin, TarrayDD& outoutlin, int inN, int outN, double totlen) {
  if (outN < 1 || inN < 1) return;
  for (int c = 1; c <= 2; ++c) {
    outoutlin[1][c] = inoutlin[1][c];
    outoutlin[outN][c] = inoutlin[inN][c];
  }
  // The targets grow with i, so the walk goes on from the segment the previous target stopped at;
  // its running sum, and so every point, is what a walk from the first segment gives.
  int j = 1;
  double S = 0;
  for (int i = 2; i <= outN - 1; ++i) {
    const double L = (i - 1) * totlen / (outN - 1);
    double s = steplength(inoutlin, j);
    while (S + s < L && j < inN - 1) {
      S += s;
      ++j;
      s = steplength(inoutlin, j);
    }
    const double f = (L - S) / s;
    for (int c = 1; c <= 2; ++c)
      outoutlin[i][c] = inoutlin[j][c] + f * (inoutlin[j + 1][c] - inoutlin[j][c]);
  }
}

void computephi(const TarrayDD& outlin, TarrayDD& ar, int N, int M, int Nang) {
  auto wrap = [N](int k) { return k > N ? k - N : k; };
  for (int i = 1; i <= Nang; ++i) {
    const int a = wrap(i), b = wrap(i + 1), c = wrap(i + 2);
    double t = direction(outlin[c][1] - outlin[b][1], outlin[c][2] - outlin[b][2]) -
               direction(outlin[b][1] - outlin[a][1], outlin[b][2] - outlin[a][2]);
    while (t < -std::numbers::pi)
      t += 2 * std::numbers::pi;
    while (t > std::numbers::pi)
      t -= 2 * std::numbers::pi;
    ar[M][i] = t;
  }
}

int eigenshapepoints(const TarrayDD& data, int M, int N2, const std::function<void(int)>& after) {
  TarrayDD in(N2 + 1, 3), out(N2 + 1, 3);
  int P = 3;
  for (int m = 1; m <= M; ++m) {
    for (int k = 1; k <= N2; ++k) {
      in[k][1] = data[m][2 * k - 1];
      in[k][2] = data[m][2 * k];
    }
    const double len = outlinelength(in, N2);
    int k = 3;
    for (;; ++k) {
      makeinterp(in, out, N2, k, len);
      if (outlinelength(out, k) / len > 0.99 || k >= N2) break;
    }
    P = std::max(P, k);
    if (after) after(m);
  }
  return P;
}

} // namespace lumo
