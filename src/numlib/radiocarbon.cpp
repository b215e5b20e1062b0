#include "numlib/radiocarbon.h"

#include <algorithm>
#include <cmath>

#include "numlib/bisection.h"
#include "numlib/mathfunctions.h"

namespace lumo::radiocarbon {

namespace {

constexpr double oldestyear = 54950;  // beyond it the curve has no rows to interpolate from
constexpr double windowcut = 100000;

}  // namespace

double g(const Tcurve& curve, double T, double& csigma) {
  const Tcurverow* r = curve.rows;
  // The first row from 1 on at or below T (the last row when none is): the calendar column falls
  // strictly, so a binary search finds the row a scan from the old end would.
  const Tcurverow* it =
      std::partition_point(r + 1, r + curve.last, [T](const Tcurverow& row) { return row.cal > T; });
  const std::ptrdiff_t i = it - r;
  const double d = r[i - 1].cal - T, span = r[i - 1].cal - r[i].cal;
  csigma = r[i - 1].err + d * (r[i].err - r[i - 1].err) / span;
  return r[i - 1].c14 + d * (r[i].c14 - r[i - 1].c14) / span;
}

double h(const Tcurve& curve, double T) {
  const Tcurverow* r = curve.rows;
  // Ages below the curve's value at 0 cal BP are still reached at the dip of the last centuries.
  std::int32_t i = 1;
  while (i <= curve.last && r[i].c14 > T)
    ++i;
  if (i > curve.last) return 0;
  return r[i - 1].cal + (r[i - 1].c14 - T) * (r[i].cal - r[i - 1].cal) / (r[i - 1].c14 - r[i].c14);
}

double efunc(double level, double area, const TarrayD& yvec) {
  double sum = 0;
  for (std::ptrdiff_t m = 1; m < yvec.length(); ++m)
    if (yvec[m] > level) sum += yvec[m];
  return area - sum;
}

double rtbis(const TarrayD& yvec, double area, double x1, double x2, double xacc) {
  return bisectroot([&](double level) { return efunc(level, area, yvec); }, x1, x2, xacc);
}

Tcalibration calibrate(const Tcurve& curve, double age, double sigma, double deltaR, double sigmadeltaR,
                       Tcalformat format) {
  Tcalibration c;
  const double y = age - deltaR, s = std::sqrt(sigma * sigma + sigmadeltaR * sigmadeltaR);
  double u = std::trunc(h(curve, y - 8 * s));
  if (u < 300) u = 0;
  const double v = std::min(std::trunc(h(curve, y + 8 * s)), windowcut);
  if (!(v >= u)) return c;
  const auto L = static_cast<std::ptrdiff_t>(v - u) + 1;
  c.x = TarrayD(L + 1);
  c.p = TarrayD(L + 1);
  TarrayD &x = c.x, &p = c.p;
  const double s2 = s * s;
  for (std::ptrdiff_t m = 1; m <= L; ++m) {
    const double t = u + static_cast<double>(m - 1);
    x[m] = format == Tcalformat::bp1950 ? -t : format == Tcalformat::bp2000 ? -t - 50 : 1950 - t;
    if (t > oldestyear || t < 1) continue;
    double sc = 0;
    const double mu = g(curve, t, sc);
    const double var = s2 + sc * sc;
    p[m] = std::exp(-0.5 * (mu - y) * (mu - y) / var) / (std::sqrt(var) * std::sqrt(twopi));
  }

  std::ptrdiff_t peak = 1;
  for (std::ptrdiff_t m = 2; m <= L; ++m)
    if (p[m] > p[peak]) peak = m;
  const double top = p[peak];
  // A window wholly beyond the curve (or too far from it to register) has no distribution.
  if (!(top > 0)) return c;
  c.valid = true;
  c.mode = x[peak];
  double total = 0;
  for (std::ptrdiff_t m = 1; m <= L; ++m) {
    p[m] /= top;
    total += p[m];
  }

  const double level = c.level = rtbis(p, 0.95 * total, 0, 1, 0.0001);
  std::ptrdiff_t m = 1;
  do {
    while (p[m] < level) {
      ++m;
      if (m == L) break;
    }
    if (m == L) break;
    const double start = x[m];
    double sum = 0;
    while (p[m] >= level) {
      sum += p[m];
      if (m == L) break;
      ++m;
    }
    if (c.intervals.size() < 100) c.intervals.push_back({start, x[m], 100 * sum / total});
  } while (m < L);

  double cum = 0;
  bool median = false, low = false, high = false;
  for (std::ptrdiff_t k = 1; k <= L; ++k) {
    cum += p[k];
    if (!median && cum >= total / 2) median = true, c.median = x[k];
    if (!low && cum >= 0.025 * total) low = true, c.low = x[k];
    if (!high && cum >= 0.975 * total) high = true, c.high = x[k];
  }

  // The largest shares in turn, the earliest among equals.
  std::vector<bool> taken(c.intervals.size());
  for (int r = 0; r < 3 && r < static_cast<int>(c.intervals.size()); ++r) {
    int best = -1;
    for (int k = 0; k < static_cast<int>(c.intervals.size()); ++k)
      if (!taken[k] && (best < 0 || c.intervals[k].percent > c.intervals[best].percent)) best = k;
    taken[best] = true;
    c.largest[r] = best;
  }
  return c;
}

}  // namespace lumo::radiocarbon
