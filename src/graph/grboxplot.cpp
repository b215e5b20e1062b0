#include "graph/grboxplot.h"

#include <algorithm>
#include <cmath>

#include "graph/grareas.h"
#include "graph/grlines.h"
#include "graph/grsymbols.h"
#include "numlib/descriptivestats.h"

namespace lumo {

namespace {

// Sorted x[1..n] at fraction p: interpolated (method 1) or the nearest rank, whose half positions
// go to the even rank so that the quartiles of symmetric samples stay symmetric.
double quartile(const TarrayD& x, std::int32_t n, double p, std::int32_t method) {
  if (method == 1) return percentile(x, p);
  // Rounding to nearest in the default mode sends halves to even.
  auto r = static_cast<std::int64_t>(std::nearbyint((n + 1) * p));
  r = std::clamp<std::int64_t>(r, 1, n);
  return x[r];
}

// A point given as (position on the category axis, value), swapped when the box lies on its side.
struct placer {
  bool flip;
  double x(double pos, double value) const { return flip ? value : pos; }
  double y(double pos, double value) const { return flip ? pos : value; }
};

}  // namespace

void addboxplot(grcontextP grc, TarrayD& values, double a, double b, std::int32_t method, bool notch,
                bool outliers, bool flip, Talphacolor fillcolor, TarrayBool& flags) {
  const auto n = static_cast<std::int32_t>(std::max<std::ptrdiff_t>(values.length() - 1, 0));
  if (n == 0) return;
  for (std::int32_t k = 1; k <= n; ++k)
    flags.at(k) = false;
  // A caller that keeps its values sorted between redraws pays one pass, not a sort, for each.
  if (!std::is_sorted(values.data() + 1, values.data() + n + 1)) sortvector(n, values);
  const TarrayD& x = values;
  const placer at{flip};

  const double q1 = quartile(x, n, 0.25, method);
  const double q2 = quartile(x, n, 0.5, method);
  const double q3 = quartile(x, n, 0.75, method);

  double lower = x[1], upper = x[n];
  if (outliers) {
    const double f = 1.5 * (q3 - q1);
    std::int32_t k = n;
    while (k > 1 && x[k] > q3 + f)
      --k;
    upper = x[k];
    k = 1;
    while (k < n && x[k] < q1 - f)
      ++k;
    lower = x[k];
    for (k = 1; k <= n; ++k) {
      const double v = x[k];
      const bool high = v > q3 + f, low = v < q1 - f;
      if (!high && !low) continue;
      const bool far = high ? v > q3 + 2 * f : v < q1 - 2 * f;
      if (far)
        addstar(grc, at.x(a, v), at.y(a, v), 1, opaqueblack);
      else
        addcircle(grc, at.x(a, v), at.y(a, v), 1, opaqueblack);
      flags.at(k) = true;
    }
  }
  upper = std::max(upper, q3);
  lower = std::min(lower, q1);

  const auto line = [&](double p1, double v1, double p2, double v2) {
    addline(grc, at.x(p1, v1), at.y(p1, v1), at.x(p2, v2), at.y(p2, v2), 2, opaqueblack, Tstrokedash::solid,
            -1);
  };
  line(a - 0.1 * b, lower, a + 0.1 * b, lower);
  line(a - 0.1 * b, upper, a + 0.1 * b, upper);
  const double median = notch ? 0.125 : 0.25;
  line(a - median * b, q2, a + median * b, q2);
  line(a, q3, a, upper);
  line(a, q1, a, lower);

  if (!notch) {
    addrect(grc, at.x(a - 0.25 * b, q1), at.y(a - 0.25 * b, q1), at.x(a + 0.25 * b, q3),
            at.y(a + 0.25 * b, q3), 1, fillcolor, false, false);
    return;
  }
  // The notch spans the median's rough confidence interval, kept within the box.
  const double h = 1.58 * (q3 - q1) / std::sqrt(static_cast<double>(n));
  const double u = std::max(q1, q2 - h), t = std::min(q3, q2 + h);
  const double wide = a + 0.25 * b, narrow = a + 0.125 * b, wideleft = a - 0.25 * b,
               narrowleft = a - 0.125 * b;
  const double outline[10][2] = {{wideleft, q3},   {wide, q3},   {wide, t},      {narrow, q2},
                                 {wide, u},        {wide, q1},   {wideleft, q1}, {wideleft, u},
                                 {narrowleft, q2}, {wideleft, t}};
  grobject* o = addobject(grc, otype::Polygon, 0, 0, 0, 0, 0, opaqueblack);
  o->fillColor = fillcolor;
  o->style = Tstrokedash::solid;
  for (const auto& p : outline) {
    o->pointlistx.push_back(at.x(p[0], p[1]));
    o->pointlisty.push_back(at.y(p[0], p[1]));
  }
}

}  // namespace lumo
