#include "graph/grtpsgrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/linearsystems.h"

namespace lumo {

namespace {

constexpr Talphacolor outlineblue = 0xFF0000FF;
constexpr Talphacolor cellgray = 0xFF808080;

// The spline's kernel r^2 ln r, from the squared distance; 0 at the landmark itself.
double kernel(double rho) { return rho > 0 ? rho * std::log(std::sqrt(rho)) : 0; }

}  // namespace

void addtpsgrid(grcontextP grc, const TarrayD& ax, const TarrayD& ay, const TarrayD& bx, const TarrayD& by,
                int n, bool expansion, const double& xstart, const double& ystart, const double& xend,
                const double& yend, int gridlines) {
  const int g = gridlines;
  if (g < 2) return;

  // L S = V: the kernel between the landmarks, bordered by the affine terms.
  const int size = n + 3;
  TarrayDD L(size + 1, size + 1, 0.0), V(size + 1, 3, 0.0);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const double dx = ax[i] - ax[j], dy = ay[i] - ay[j];
      L[i][j] = kernel(dx * dx + dy * dy);
    }
    L[n + 1][i] = L[i][n + 1] = 1;
    L[n + 2][i] = L[i][n + 2] = ax[i];
    L[n + 3][i] = L[i][n + 3] = ay[i];
    V[i][1] = bx[i];
    V[i][2] = by[i];
  }
  std::int32_t err = 0;
  Gauss(L, size, V, 2, err, false);
  // A net built from a half-eliminated system would be garbage; the solver has said why.
  if (err != 0) {
    grc->colorscale = false;
    return;
  }
  const std::size_t nodes = static_cast<std::size_t>(g) * g;
  std::vector<double> X(nodes), Y(nodes), E(nodes, 0.0);
  auto at = [g](int i, int j) { return static_cast<std::size_t>(i) * g + j; };
  const double hx = (xend - xstart) / (2.0 * (g - 1)), hy = (yend - ystart) / (2.0 * (g - 1));
  double emin = missingvalue, emax = -missingvalue;
  for (int i = 0; i < g; ++i) {
    for (int j = 0; j < g; ++j) {
      const double xg = xstart + (static_cast<double>(i) / (g - 1)) * (xend - xstart);
      const double yg = ystart + (static_cast<double>(j) / (g - 1)) * (yend - ystart);
      double x = V[n + 1][1] + V[n + 2][1] * xg + V[n + 3][1] * yg;
      double y = V[n + 1][2] + V[n + 2][2] * xg + V[n + 3][2] * yg;
      for (int k = 1; k <= n; ++k) {
        const double dx = xg - ax[k], dy = yg - ay[k];
        const double u = kernel(dx * dx + dy * dy);
        x += V[k][1] * u;
        y += V[k][2] * u;
      }
      X[at(i, j)] = x;
      Y[at(i, j)] = y;
      if (!expansion) continue;
      // The Jacobian at the centre of the cell that starts at this node; the last row and column
      // of nodes take part although their cells are not drawn.
      const double xm = xg + hx, ym = yg + hy;
      double j11 = V[n + 2][1], j12 = V[n + 3][1], j21 = V[n + 2][2], j22 = V[n + 3][2];
      for (int k = 1; k <= n; ++k) {
        const double dx = xm - ax[k], dy = ym - ay[k];
        const double rho = dx * dx + dy * dy;
        if (rho == 0) continue;
        const double w = std::log(rho) + 1;
        j11 += V[k][1] * dx * w;
        j12 += V[k][1] * dy * w;
        j21 += V[k][2] * dx * w;
        j22 += V[k][2] * dy * w;
      }
      const double e = std::fabs(j11 * j22 - j21 * j12);
      E[at(i, j)] = e;
      emin = std::min(emin, e);
      emax = std::max(emax, e);
    }
  }

  grc->colorscale = expansion;
  if (expansion) {
    grc->colorscalemin = emin;
    grc->colorscalemax = emax;
  }

  for (int i = 0; i + 1 < g; ++i) {
    for (int j = 0; j + 1 < g; ++j) {
      grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 0, outlineblue);
      for (const std::size_t node : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}) {
        o->pointlistx.push_back(X[node]);
        o->pointlisty.push_back(Y[node]);
      }
      o->style = Tstrokedash::solid;
      o->colormapped = true;
      o->nostroke = false;
      o->transparent = false;
      o->fillValue = E[at(i, j)];
      o->fillColor = expansion ? cellgray : 0;
      o->force_nofill = !expansion;
    }
  }
}

}  // namespace lumo
