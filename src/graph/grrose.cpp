/*
 * Bins directions into equal sectors in one pass, then adds the sectors and a density curve to the
 * graph from those same counts. The largest count is set before the draw switch is tested, so a
 * caller can run it once to measure and again to draw. The curve takes its height from the counted
 * total, which keeps it comparable with the sectors.
 */
#include "graph/grrose.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "graph/grareas.h"
#include "graph/grbuilders.h"
#include "graph/grhistogram.h"

namespace lumo {

namespace {

constexpr Talphacolor sectortan = 0xFFD2B48C;
constexpr Talphacolor maroon = 0xFF800000;
constexpr int curvepoints = 100;

}  // namespace

void addrose(grcontextP grc, const TarrayD& angles, std::int32_t /*unused*/, std::int32_t bins,
             bool equalarea, bool axial, bool draw, bool sectors, bool kernelcurve, bool countlabels,
             std::int32_t& largest) {
  largest = 0;
  // No sector to count in, and no sector width to scale by.
  if (bins < 1) return;
  const std::ptrdiff_t n = std::max<std::ptrdiff_t>(angles.length() - 1, 0);
  const std::int32_t nbins = bins;
  // Real division, so that the edges agree with the counts for any number of sectors.
  const auto edge = [&](std::int32_t i) { return (i - 1) * 360.0 / bins; };

  // Slot 0 stays unused, so that c[i] belongs to the sector from edge(i) to edge(i + 1).
  std::vector<std::int32_t> c(static_cast<std::size_t>(nbins) + 1, 0);
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    // With 12 bins, 45 degrees gives 1.5, cut to 1, and lands in c[2], the sector from 30 to 60.
    // The range is tested while k is still a double, so a huge value or NaN never reaches the
    // cast.
    double k = std::trunc(bins * angles[i] / 360);
    if (k == bins) k = bins - 1;
    if (k >= 0 && k < bins) ++c[static_cast<std::size_t>(k) + 1];
  }
  std::int64_t total = 0;
  for (std::int32_t i = 1; i <= nbins; ++i) {
    largest = std::max(largest, c[i]);
    total += c[i];
  }
  if (!draw) return;

  if (sectors)
    for (std::int32_t i = 1; i <= nbins; ++i)
      addsector(grc, edge(i), edge(i + 1), c[i], 0, 0, 1, sectortan, Tstrokedash::solid, equalarea,
                countlabels && !(axial && i > bins / 2));

  if (!kernelcurve || n == 0) return;
  // Two thirds of the linear bandwidth, measured along the circle.
  const double h = kernelbandwidth(angles) / 1.5;
  // Written negated so that a NaN bandwidth leaves too.
  if (!(h > 0)) return;
  // Counts times sector width in degrees: the area the curve must enclose when unrolled over 360
  // degrees.
  const double T = static_cast<double>(total) * (edge(2) - edge(1));
  const double scale = T / (h * static_cast<double>(n) * std::sqrt(2 * std::numbers::pi));
  std::vector<double> cosb(static_cast<std::size_t>(n)), sinb(static_cast<std::size_t>(n));
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    const double b = angles[i] * std::numbers::pi / 180;
    cosb[i - 1] = std::cos(b);
    sinb[i - 1] = std::sin(b);
  }
  TarrayD x(curvepoints + 1), y(curvepoints + 1);
  for (int k = 1; k <= curvepoints; ++k) {
    // Dividing by one less than the number of points puts the last on the first, which closes the
    // curve.
    const double t = (k - 1) * 2 * std::numbers::pi / (curvepoints - 1);
    const double cost = std::cos(t), sint = std::sin(t);
    double S = 0;
    for (std::size_t i = 0; i < cosb.size(); ++i) {
      // The angle between the two unit vectors is the shorter way round: 350 and 10 degrees are 20
      // apart. Rounding can carry the cosine just past 1, where acos would give NaN.
      const double d =
          std::acos(std::clamp(cost * cosb[i] + sint * sinb[i], -1.0, 1.0)) * 180 / std::numbers::pi;
      S += std::exp(-0.5 * (d / h) * (d / h));
    }
    double r = scale * S;
    if (equalarea) r = std::sqrt(r);
    x[k] = r * cost;
    y[k] = r * sint;
  }
  addpolyline(grc, x, y, 1, maroon, Tstrokedash::solid, false, -1);
}

}  // namespace lumo
