#include "sheet/regularinterpolation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "numlib/parallelfor.h"

namespace lumo {

namespace {

constexpr int sincpoints = 50;

struct Tseries {
  const TarrayDD& arr;
  const TarrayD& xvals;
  std::vector<int> row;  // row of arr of each sorted position
  int M;

  double y(int k, int m) const { return arr[row[static_cast<std::size_t>(k)]][m]; }

  // A zero-width interval (a position repeated at the end) has no slope: its left value stands.
  double linear(double x, int k0, int l, int m) const {
    const double width = xvals[l] - xvals[k0];
    if (width == 0) return y(k0, m);
    return y(k0, m) + (y(l, m) - y(k0, m)) * (x - xvals[k0]) / width;
  }

  double nearest(double x, int k0, int l, int m) const {
    if (x >= xvals[M]) return y(M, m);
    return std::fabs(xvals[k0] - x) < std::fabs(xvals[l] - x) ? y(k0, m) : y(l, m);
  }

  // The parabola through three consecutive sorted points around x, written from its value and slope
  // at the middle point; the slope comes from the side where the middle point is nearer the ends.
  double quadratic(double x, int k0, int l, int m) const {
    int p;
    if (k0 == 1)
      p = 1;
    else if (l == M)
      p = M - 2;
    else if (std::fabs(xvals[k0 - 1] - x) < std::fabs(xvals[l + 1] - x))
      p = k0 - 1;
    else
      p = k0;
    const double x4 = xvals[p], x3 = xvals[p + 1], x2 = xvals[p + 2];
    if (x4 == x3 || x3 == x2) return linear(x, k0, l, m);
    const double e = y(p, m), d = y(p + 1, m), f = y(p + 2, m);
    const double o = (f - d) / (x2 - x3);
    const double r = (o - (e - d) / (x4 - x3)) / (x2 - x4);
    const double s = x2 + x4 >= 2 * x3 ? o - r * (x2 - x3) : (d - e) / (x3 - x4) + r * (x3 - x4);
    return d + (x - x3) * (s + r * (x - x3));
  }
};

}  // namespace

void resampleseries(const TarrayDD& arr, const TarrayD& xvals, const TarrayD& index, int M, int N, int newM,
                    double newdt, double meandt, Tinterpolation method, TarrayDD& out,
                    const Tstepfunction& step) {
  Tseries s{arr, xvals, std::vector<int>(static_cast<std::size_t>(M) + 1, 0), M};
  for (int k = 1; k <= M; k++)
    s.row[static_cast<std::size_t>(k)] = static_cast<int>(index[k]);
  out.setlength(newM + 1, N + 1, 0.0);

  double window[sincpoints + 1] = {};
  for (int i = 1; i <= sincpoints; i++)
    window[i] = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * (i - 1) / (sincpoints - 1));
  // Only the filter divides by the spacing, so a series without spread fails there alone.
  const bool sinc = method == Tinterpolation::antialiasing;
  const double omega = sinc ? std::numbers::pi / std::max(newdt, meandt) : 0;
  const double coarse = sinc && newdt > meandt ? meandt / newdt : 1;

  // The positions are sums of the spacing, one after another, and the interval of each follows the
  // one before; both are found first, so that the points' values can be computed in any order.
  std::vector<int> right(static_cast<std::size_t>(newM) + 1, 0);
  double position = xvals[1];
  int next = 1;
  for (int j = 1; j <= newM; j++) {
    out[j][1] = position;
    // The positions only grow, so the first sorted position right of one is never left of the last.
    while (position >= xvals[next] && next < M)
      next++;
    right[static_cast<std::size_t>(j)] = next;
    position += newdt;
  }

  auto point = [&](int j) {
    const double x = out[j][1];
    const int l = right[static_cast<std::size_t>(j)], k0 = l - 1;
    for (int m = 2; m <= N; m++) {
      double v = 0;
      switch (method) {
      case Tinterpolation::nearest:
        v = s.nearest(x, k0, l, m);
        break;
      case Tinterpolation::linear:
        v = s.linear(x, k0, l, m);
        break;
      case Tinterpolation::quadratic:
        v = s.quadratic(x, k0, l, m);
        break;
      case Tinterpolation::antialiasing: {
        // The first and last points never contribute.
        const int lo = std::max(2, l - 25), hi = std::min(M - 1, l + 24);
        for (int k = lo; k <= hi; k++) {
          const double dx = xvals[k] - x;
          if (dx == 0)
            v += s.y(k, m);
          else
            v += s.y(k, m) * window[k - l + 26] * std::sin(omega * dx) / (omega * dx);
        }
        v *= coarse;
        break;
      }
      }
      out[j][m] = v;
    }
  };
  // Blocks of points on all cores, so that the filter's fifty terms a value take their share of
  // the time on each.
  parallelblocks(
      newM, resampleblock,
      [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t j = from + 1; j <= to; j++)
          point(static_cast<int>(j));
      },
      step);
}

}  // namespace lumo
