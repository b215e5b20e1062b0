/*
 * Turns a vector of numbers into graph objects: bars, limits and curves, all measured in counts.
 * Missing values are dropped first, the range is settled next, and the bin width derived from it
 * then fixes the bars, the confidence limits and the height of both curves. Already binned counts
 * enter at the bar-drawing step and share it. The vectors are one-based, with element 0 unused,
 * and the quartile ranks need sorted input, so both estimators sort a copy before using them.
 */
#include "graph/grhistogram.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "graph/grareas.h"
#include "graph/grfquantile.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "numlib/descriptivestats.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The known values of values[1..] in their order, as a one-based vector.
TarrayD knownvalues(const TarrayD& values) {
  // The first pass only counts, because the vector is sized once, with one extra element for the
  // unused index 0.
  std::ptrdiff_t m = 0;
  for (std::ptrdiff_t i = 1; i < values.length(); ++i)
    m += ismissing(values[i]) ? 0 : 1;
  TarrayD w(m + 1);
  m = 0;
  for (std::ptrdiff_t i = 1; i < values.length(); ++i)
    if (!ismissing(values[i])) w[++m] = values[i];
  return w;
}

// The quartile ranks these estimates use, simpler than any interpolating rule.
double lowerquartile(const TarrayD& w, std::ptrdiff_t m) {
  // The rank is cut to a whole number: m = 10 gives 3.5, so w[3], and the upper quartile 8.5, so
  // w[8]. w must be sorted and m at least 1; then both ranks stay within 1..m.
  return w[static_cast<std::ptrdiff_t>(0.25 * static_cast<double>(m) + 1)];
}
double upperquartile(const TarrayD& w, std::ptrdiff_t m) {
  return w[static_cast<std::ptrdiff_t>(0.75 * static_cast<double>(m) + 1)];
}

// A curve closed along the count axis: 201 vertices from its value coordinates.
void addcurve(grcontextP grc, const std::vector<double>& X, const std::vector<double>& Y, double sign,
              bool flip, Talphacolor color) {
  grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 2, color);
  o->style = Tstrokedash::solid;
  o->pointlistx.reserve(X.size());
  o->pointlisty.reserve(X.size());
  for (std::size_t k = 0; k < X.size(); ++k) {
    // The first and last vertices are put on the axis whatever Y holds there, so the closing edge
    // of the polygon runs along the axis.
    const double count = (k == 0 || k + 1 == X.size()) ? 0.0 : sign * Y[k];
    o->pointlistx.push_back(flip ? count : X[k]);
    o->pointlisty.push_back(flip ? X[k] : count);
  }
}

constexpr int curvepoints = 201;

// The bars of counts c[1..bins] over start..end, moved shift to the right, of height sign c.
void histogrambars(grcontextP grc, const std::vector<std::int64_t>& c, std::int32_t bins, double start,
                   double end, double shift, double sign, bool flip, Talphacolor color) {
  const double w = (end - start) / bins;
  const auto edge = [&](std::int32_t i) { return start + (i - 1) * w; };
  for (std::int32_t i = 1; i <= bins; ++i) {
    // An empty bin adds no object, not even a rectangle of zero height.
    if (c[static_cast<std::size_t>(i)] == 0) continue;
    const double height = sign * static_cast<double>(c[static_cast<std::size_t>(i)]);
    if (flip)
      addrect(grc, 0, edge(i) + shift, height, edge(i + 1) + shift, 1, color, true, false);
    else
      addrect(grc, edge(i) + shift, height, edge(i + 1) + shift, 0, 1, color, true, false);
  }
}

}  // namespace

std::int32_t histogrambins(const TarrayD& values) {
  TarrayD w = knownvalues(values);
  const std::ptrdiff_t m = w.length() - 1;
  if (m == 0) return 2;
  sortvector(static_cast<std::int32_t>(m), w);
  // The smaller of the two spreads is used, so outliers that inflate the standard deviation do not
  // widen the bins. For a normal sample the quartile range over 1.349 is about the standard
  // deviation.
  const double s = std::min(stdev(w), (upperquartile(w, m) - lowerquartile(w, m)) / 1.349);
  // With m = 1000 and s = 1 the width is 3.49 * 0.1 = 0.349, so a range of 6 gives 17 bins.
  const double h = 3.49 * s * std::pow(static_cast<double>(m), -1.0 / 3);
  // The quartiles coincide when about half the values are equal; the division below would then be
  // by zero.
  if (h == 0) return 2;
  // One far value among tightly packed ones would ask for more bins than anyone can draw.
  constexpr double most = 1000000;
  const double bins = std::nearbyint((w[m] - w[1]) / h);  // halves to even in the default mode
  // Written as a negation so that a NaN also ends here, before the cast to an integer.
  if (!(bins < most)) return static_cast<std::int32_t>(most);
  return std::max(2, static_cast<std::int32_t>(bins));
}

void gaussiankernelsums(const TarrayD& values, double h, double first, double step, int count, double* out) {
  std::fill(out, out + count, 0.0);
  if (count < 1) return;
  const std::ptrdiff_t n = values.length() - 1;
  // The recurrence below needs a positive step; otherwise each term is computed directly.
  if (!(step > 0) || count == 1) {
    for (int k = 0; k < count; ++k)
      for (std::ptrdiff_t i = 1; i <= n; ++i) {
        const double z = (first + k * step - values[i]) / h;
        out[k] += std::exp(-0.5 * z * z);
      }
    return;
  }
  // Along evenly spaced points the kernel of one value changes by a factor that itself changes by
  // the constant exp(-c^2), c = step / h: three exponentials per value instead of one per point.
  // Walking away from the point nearest the value the terms only shrink, so the walk stops where
  // they underflow.
  const double c = step / h, q = std::exp(-c * c);
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    const double x = values[i];
    // Clamping comes before the cast, so a value far outside the points still gives a valid index,
    // that of the nearest end.
    const int k0 = static_cast<int>(std::clamp(std::nearbyint((x - first) / step), 0.0, count - 1.0));
    const double z0 = (first + k0 * step - x) / h;
    const double g0 = std::exp(-0.5 * z0 * z0);
    out[k0] += g0;
    // r is the ratio of the next term to this one. With z0 = 0 and c = 1 it is exp(-0.5), then
    // exp(-1.5) after the update, and g becomes exp(-0.5) and exp(-2), the kernel at distances 1
    // and 2.
    double g = g0, r = std::exp(-z0 * c - 0.5 * c * c);
    for (int k = k0 + 1; k < count; ++k) {
      g *= r;
      if (g < std::numeric_limits<double>::min()) break;
      out[k] += g;
      r *= q;
    }
    g = g0;
    // Downwards the distance changes by -c, which flips only the sign of the z0 term; the walk
    // restarts from g0 because k0 is already added.
    r = std::exp(z0 * c - 0.5 * c * c);
    for (int k = k0 - 1; k >= 0; --k) {
      g *= r;
      if (g < std::numeric_limits<double>::min()) break;
      out[k] += g;
      r *= q;
    }
  }
}

double kernelbandwidth(const TarrayD& values) {
  const std::ptrdiff_t n = std::max<std::ptrdiff_t>(values.length() - 1, 0);
  if (n == 0) return 0;
  TarrayD w = values;
  sortvector(static_cast<std::int32_t>(n), w);
  double s = (upperquartile(w, n) - lowerquartile(w, n)) / 1.34;
  const double sd = stdev(values);
  // A quartile range of 0 falls back on the standard deviation, so the result is 0 only if that is
  // 0 too.
  if (sd < s || s == 0) s = sd;
  // For n = 32 the power is 0.5, so s = 1 gives a bandwidth of 0.45.
  return 0.9 * s * std::pow(static_cast<double>(n), -0.2);
}

void countlimits(std::int64_t c, std::int64_t m, double& lower, double& upper) {
  // Through the F distribution's quantiles.
  const auto ci = static_cast<double>(c);
  const auto md = static_cast<double>(m);
  lower = 0;
  upper = md;
  // fcritical takes an upper-tail probability, so 0.975 asks for the low quantile. The guards keep
  // out c = 0, which would divide by zero here, and c = m, which would leave no denominator
  // degrees of freedom below. For c = 0 and m = 10 the upper limit is about 3.085.
  if (c > 0) lower = md / ((md - ci + 1) / (ci * fcritical(2 * ci, 2 * (md - ci + 1), 0.975)) + 1);
  if (c < m) upper = md / ((md - ci) / ((ci + 1) * fcritical(2 * (ci + 1), 2 * (md - ci), 0.025)) + 1);
}

std::int64_t histogramcount(const TarrayD& values, std::int32_t bins, double start, double end) {
  std::int64_t n = 0;
  for (std::ptrdiff_t i = 1; i < values.length(); ++i)
    if (!ismissing(values[i]) && histogrambin(values[i], bins, start, end) != 0) ++n;
  return n;
}

void addhistogram(grcontextP grc, const TarrayD& values, std::int32_t series, std::int32_t seriescount,
                  Talphacolor color, std::int32_t bins, double& start, double& end, bool normalcurve,
                  bool kernelcurve, bool flip, bool confidencebars, bool mirrored) {
  TarrayCol palette;
  makepalette(palette, seriescount, grc->discretecolorscheme);
  const Talphacolor seriescolor = palette.at(series);
  const Talphacolor barcolor = color == 0 ? seriescolor : color;

  const TarrayD known = knownvalues(values);
  const std::ptrdiff_t m = known.length() - 1;
  if (m == 0) {
    platform::showerror(QStringLiteral("No spread in data"));
    return;
  }
  // Resolved only after the check for no known values, since the extremes of an empty range cannot
  // be read. The results go back to the caller through the references.
  if (start >= missingvalue) start = *std::min_element(known.begin() + 1, known.end());
  if (end >= missingvalue) end = *std::max_element(known.begin() + 1, known.end());
  if (start == end) {
    platform::showerror(QStringLiteral("No spread in data"));
    return;
  }
  if (start > end) return;

  const double sign = mirrored ? -1 : 1;
  const double w = (end - start) / bins;
  // Series 2 of 4 with a bin width of 10 moves by 2 * 0.2 * 10 / 4 = 1.
  const double shift = mirrored ? 0 : series * 0.2 * w / seriescount;
  const auto edge = [&](std::int32_t i) { return start + (i - 1) * w; };

  std::vector<std::int64_t> c(static_cast<std::size_t>(std::max(bins, 0)) + 1, 0);
  std::int64_t total = 0;
  for (std::ptrdiff_t i = 1; i <= m; ++i)
    if (const std::int32_t k = histogrambin(known[i], bins, start, end)) {
      ++c[static_cast<std::size_t>(k)];
      ++total;
    }

  histogrambars(grc, c, bins, start, end, shift, sign, flip, barcolor);

  // The curves reach a fifth of the range past each end: 0..10 becomes -2..12.
  const double lo = 1.2 * start - 0.2 * end, hi = 1.2 * end - 0.2 * start;
  const auto md = static_cast<double>(m);

  if (confidencebars) {
    // Clopper-Pearson limits of c successes in the m known values, through the F distribution.
    for (std::int32_t i = 1; i <= bins; ++i) {
      // Empty bins get a limit line as well, because their upper limit is above 0.
      double lower, upper;
      countlimits(c[i], m, lower, upper);
      const double mid = (edge(i) + edge(i + 1)) / 2 + shift;
      if (flip)
        addhoribarline(grc, sign * lower, sign * upper, mid, 1, opaqueblack, Tstrokedash::solid);
      else
        addvertbarline(grc, sign * lower, sign * upper, mid, 1, opaqueblack, Tstrokedash::solid);
    }
  }

  std::vector<double> X(curvepoints), Y(curvepoints);
  if (normalcurve) {
    const double mu = mean(values), v = variance(values);
    if (v != 0) {
      // Density times bin width times number of values gives the expected count per bin, the scale
      // of the bars.
      const double scale = std::sqrt(1 / (2 * std::numbers::pi * v)) * w * md;
      for (int k = 0; k < curvepoints; ++k) {
        X[k] = lo + k * (hi - lo) / (curvepoints - 1);
        Y[k] = scale * std::exp(-(X[k] - mu) * (X[k] - mu) / (2 * v));
      }
      addcurve(grc, X, Y, sign, flip, seriescolor);
    }
  }

  if (kernelcurve) {
    const double h = kernelbandwidth(known);
    if (h != 0) {
      const double T = w * static_cast<double>(total);
      // Each value's kernel has area h * sqrt(2 pi), so dividing by that and by md gives unit
      // area, and T makes it the area of the bars.
      const double scale = T / (h * md * std::sqrt(2 * std::numbers::pi));
      // The last point is hi + 3h, so the tails extend three bandwidths beyond lo and hi alike.
      const double first = lo - 3 * h, step = ((hi + 6 * h) - lo) / (curvepoints - 1);
      gaussiankernelsums(known, h, first, step, curvepoints, Y.data());
      for (int k = 0; k < curvepoints; ++k) {
        X[k] = first + k * step;
        Y[k] *= scale;
      }
      addcurve(grc, X, Y, sign, flip, seriescolor);
    }
  }
}

// counts needs bins + 1 elements, with index 0 unused. The color is used as given; 0 is not
// replaced by a series colour here.
void addcountbars(grcontextP grc, const std::vector<std::int64_t>& counts, std::int32_t bins, double start,
                  double end, Talphacolor color) {
  if (start == end) {
    platform::showerror(QStringLiteral("No spread in data"));
    return;
  }
  if (start > end) return;
  histogrambars(grc, counts, bins, start, end, 0, 1, false, color);
}

}  // namespace lumo
