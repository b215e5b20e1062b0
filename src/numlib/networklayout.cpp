#include "numlib/networklayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "numlib/eigen.h"
#include "numlib/eigenprogress.h"
#include "numlib/pcoord.h"
#include "numlib/randomgenerators.h"

namespace lumo {

void percentofrange(TarrayDD& carr, std::int32_t M) {
  if (M < 1) return;
  // Scanned from the first element, so that values of any size find their true range.
  double lo = carr[1][1], hi = carr[1][1];
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t j = 1; j <= M; ++j) {
      lo = std::min(lo, carr[i][j]);
      hi = std::max(hi, carr[i][j]);
    }
  const double range = hi - lo;
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t j = 1; j <= M; ++j)
      carr[i][j] = range > 0 ? 100 * (carr[i][j] - lo) / range : 100;
}

void edgecounts(const TarrayDD& carr, std::int32_t M, double cutoff, TarrayI& cardinality,
                std::int32_t& maxcard) {
  cardinality = TarrayI(M + 1);
  maxcard = 0;
  for (std::int32_t i = 1; i <= M; ++i) {
    std::int32_t c = 0;
    for (std::int32_t j = 1; j <= M; ++j)
      if (j != i && carr[i][j] >= cutoff) ++c;
    cardinality[i] = c;
    maxcard = std::max(maxcard, c);
  }
  if (maxcard == 0) maxcard = 1;
}

double networkrepulsion(double x, double k, std::int32_t M) {
  if (x > 10 / std::sqrt(double(M))) return 0;
  return 0.5 * k * k / x;
}

double networkattraction(double x, double k) { return 0.5 * x * x / k; }

void circularlayout(std::int32_t M, TarrayD& x, TarrayD& y) {
  x = TarrayD(M + 1);
  y = TarrayD(M + 1);
  for (std::int32_t i = 1; i <= M; ++i) {
    const double t = 2 * std::numbers::pi * (i - 1) / M;
    x[i] = std::cos(t);
    y[i] = std::sin(t);
  }
}

void spreadunit(TarrayD& v, std::int32_t M, bool flat) {
  if (M < 1) return;
  double lo = v[1], hi = v[1];
  for (std::int32_t i = 2; i <= M; ++i) {
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
  // Nodes that do not spread along an axis sit in its middle; stretching a rounding residue over
  // the whole axis would only draw noise.
  const bool spread = !flat && hi > lo;
  for (std::int32_t i = 1; i <= M; ++i)
    v[i] = spread ? 2 * (v[i] - lo) / (hi - lo) - 1 : 0;
}

void frlayout(const TarrayDD& carr, std::int32_t M, double cutoff, TarrayD& x, TarrayD& y,
              const eigenprogress& progress) {
  x = TarrayD(M + 1);
  y = TarrayD(M + 1);
  if (M < 1) return;
  std::vector<double> px(M + 1), py(M + 1), dx(M + 1), dy(M + 1);
  for (std::int32_t i = 1; i <= M; ++i) {
    px[i] = secondrandom() - 0.5;
    py[i] = secondrandom() - 0.5;
  }
  const double k = std::sqrt(100.0 / M);
  // The forces enter as f(d) delta/d, in closed form: repulsion 0.5 k^2 delta/d^2, attraction
  // (0.5/k) d delta, which spares a square root and three divisions per pair.
  const double halfk2 = 0.5 * k * k, halfoverk = 0.5 / k;
  // Pairs farther apart than reach do not repel. Squared distances clearly on one side of it are
  // decided as they stand; only those within rounding of it take the square root.
  const double reach = 10 / std::sqrt(double(M));
  const double reach2hi = reach * reach * (1 + 1e-12), reach2lo = reach * reach * (1 - 1e-12);
  double t = 0.5;
  for (int iteration = 1; iteration <= 200; ++iteration) {
    if (progress) progress(iteration - 1, 200);
    std::fill(dx.begin(), dx.end(), 0.0);
    std::fill(dy.begin(), dy.end(), 0.0);
    // Repulsion, each pair once: its push on u is the negated push on v, and every node still sums
    // its pushes in the order of the other nodes' numbers.
    for (std::int32_t v = 1; v <= M; ++v) {
      const double xv = px[v], yv = py[v];
      double sx = dx[v], sy = dy[v];
      for (std::int32_t u = v + 1; u <= M; ++u) {
        const double ddx = xv - px[u], ddy = yv - py[u];
        const double d2 = ddx * ddx + ddy * ddy;
        // Two nodes on one spot have no direction to part in.
        if (d2 > reach2hi || d2 == 0) continue;
        if (d2 > reach2lo && std::sqrt(d2) > reach) continue;
        const double s = halfk2 / d2;
        const double fx = s * ddx, fy = s * ddy;
        sx += fx;
        sy += fy;
        dx[u] -= fx;
        dy[u] -= fy;
      }
      dx[v] = sx;
      dy[v] = sy;
    }
    if (iteration % 5 != 0)
      for (std::int32_t v = 2; v <= M; ++v) {
        const double* row = carr[v];
        for (std::int32_t u = 1; u < v; ++u) {
          if (!(row[u] >= cutoff)) continue;
          const double ddx = px[v] - px[u], ddy = py[v] - py[u];
          const double s = halfoverk * std::sqrt(ddx * ddx + ddy * ddy);
          const double fx = s * ddx, fy = s * ddy;
          dx[v] -= fx;
          dy[v] -= fy;
          dx[u] += fx;
          dy[u] += fy;
        }
      }
    for (std::int32_t v = 1; v <= M; ++v) {
      const double D = std::sqrt(dx[v] * dx[v] + dy[v] * dy[v]);
      if (D <= t) {
        px[v] += dx[v];
        py[v] += dy[v];
      } else {
        px[v] += dx[v] * t / D;
        py[v] += dy[v] * t / D;
      }
      px[v] = std::clamp(px[v], -5.0, 5.0);
      py[v] = std::clamp(py[v], -5.0, 5.0);
    }
    t *= 0.99;
  }
  for (std::int32_t i = 1; i <= M; ++i) {
    x[i] = px[i];
    y[i] = py[i];
  }
  spreadunit(x, M);
  spreadunit(y, M);
}

bool pcolayout(const TarrayDD& carr, std::int32_t M, TarrayD& x, TarrayD& y, const eigenprogress& progress) {
  if (M < 1) return false;
  TarrayDD B(M + 1, M + 1);
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t j = 1; j <= M; ++j) {
      const double e = 100 - carr[i][j];
      B[i][j] = -0.5 * e * e;
    }
  transform(B, M);
  TarrayD d(M + 1);
  TarrayDD V(M + 1, M + 1);
  std::int32_t nrot = -1;
  jacobieigen(B, M, d, V, nrot, false, progress);
  if (nrot < 0) return false;
  sorteigen(d, V, M);
  for (std::int32_t i = 1; i <= M; ++i)
    d[i] = std::max(d[i], 0.0);
  const double d2 = M >= 2 ? d[2] : 0;
  x = TarrayD(M + 1);
  y = TarrayD(M + 1);
  for (std::int32_t i = 1; i <= M; ++i) {
    x[i] = V[i][1] * std::sqrt(d[1]);
    y[i] = M >= 2 ? V[i][2] * std::sqrt(d2) : 0;
  }
  spreadunit(x, M, !(d[1] > 0));
  spreadunit(y, M, !(d2 > 1e-10 * d[1]));
  return true;
}

void bipartitecounts(const TarrayDD& a, std::int32_t M, std::int32_t N, TarrayI& cardinality,
                     std::int32_t& maxcard, TarrayI& cardinalitycol, std::int32_t& maxcardcol) {
  cardinality = TarrayI(M + 1);
  cardinalitycol = TarrayI(N + 1);
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t j = 1; j <= N; ++j) {
      const double v = a[i][j];
      if (ismissing(v) || !(v > 0)) continue;
      ++cardinality[i];
      ++cardinalitycol[j];
    }
  maxcard = 1;
  maxcardcol = 1;
  for (std::int32_t i = 1; i <= M; ++i)
    maxcard = std::max(maxcard, cardinality[i]);
  for (std::int32_t j = 1; j <= N; ++j)
    maxcardcol = std::max(maxcardcol, cardinalitycol[j]);
}

}  // namespace lumo
