/*
 * Carries world coordinates to pixels and decides what is worth drawing. A point goes through the
 * logarithm first, then the viewport test, then the pixel transform, so on a log axis the
 * viewport's limits are logarithms too. Segments have a quick rejection test and an exact clipping
 * routine built on region codes. Only the table of drawn places keeps state between calls.
 */
#include "graph/grpixel.h"

#include <cmath>

namespace lumo {

// Takes no logarithm: on a log axis the caller must have done so.
void topixel(grcontextP grc, double& x, double& y) {
  if (grc->reversex)
    x = plotleft(grc) + (grc->xscaleend - x) * grc->scalex;
  else
    x = plotleft(grc) + (x - grc->xscalestart) * grc->scalex;
  y = plottop(grc) + grc->height - (y - grc->yscalestart) * grc->scaley;
}

double safelog10(double x) { return x > 0 ? std::log10(x) : -10; }

bool outsideview(grcontextP grc, double x, double y) {
  return x < grc->xscalestart || x > grc->xscaleend || y < grc->yscalestart || y > grc->yscaleend;
}

bool pointpixel(grcontextP grc, const grobject& o, double& px, double& py) {
  return pointpixel(grc, o.x1, o.y1, px, py);
}

bool pointpixel(grcontextP grc, double x, double y, double& px, double& py) {
  px = grc->logx ? safelog10(x) : x;
  py = grc->logy ? safelog10(y) : y;
  // The finite test is needed beside the viewport test, because every comparison with a NaN is
  // false and it would count as inside. On failure px and py hold world values, not pixels.
  if (!std::isfinite(px) || !std::isfinite(py) || outsideview(grc, px, py)) return false;
  topixel(grc, px, py);
  return true;
}

bool quarterpixel(double px, double py, std::uint32_t& place) {
  const double qx = std::floor(px * 4), qy = std::floor(py * 4);
  // Each cell number must fit in 16 bits; written as a negation, the test also turns away NaN. The
  // point (10.3, 2) has cells 41 and 8, packed as 41 * 65536 + 8.
  if (!(qx >= 0 && qx < 65536 && qy >= 0 && qy < 65536)) return false;
  place = static_cast<std::uint32_t>(qx) << 16 | static_cast<std::uint32_t>(qy);
  return true;
}

bool Tdrawnplaces::again(std::uint64_t place) {
  // The top 12 bits of the product choose one of 4096 slots. A different place in the slot is
  // overwritten and its count lost; the same place gets false four times, then true.
  slot& s = slots_[(place * 0x9E3779B97F4A7C15ull) >> (64 - bits)];
  if (s.draws == 0 || s.place != place) {
    s = {place, 1};
    return false;
  }
  if (s.draws >= enough) return true;
  ++s.draws;
  return false;
}

bool segmentoutside(grcontextP grc, double x1, double y1, double x2, double y2) {
  return (x1 < grc->xscalestart && x2 < grc->xscalestart) || (x1 > grc->xscaleend && x2 > grc->xscaleend) ||
         (y1 < grc->yscalestart && y2 < grc->yscalestart) || (y1 > grc->yscaleend && y2 > grc->yscaleend);
}

int outcode(double x, double y, double xmin, double xmax, double ymin, double ymax) {
  int code = 0;
  if (y > ymax)
    code = 8;
  else if (y < ymin)
    code = 4;
  if (x > xmax)
    code += 2;
  else if (x < xmin)
    code += 1;
  return code;
}

bool clipline(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax, double ymin,
              double ymax) {
  int c1 = outcode(x1, y1, xmin, xmax, ymin, ymax);
  int c2 = outcode(x2, y2, xmin, xmax, ymin, ymax);
  for (;;) {
    if (c1 == 0 && c2 == 0) return true;
    if (c1 & c2) return false;
    const int c = c1 != 0 ? c1 : c2;
    double x, y;
    // No division by zero can occur: the ends share no region bit here, so the other end is not
    // beyond the edge being cut and the two differ in that coordinate.
    if (c & 4) {
      y = ymin;
      x = x1 + (x2 - x1) * (ymin - y1) / (y2 - y1);
    } else if (c & 2) {
      x = xmax;
      y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1);
    } else if (c & 1) {
      x = xmin;
      y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1);
    } else {
      y = ymax;
      x = x1 + (x2 - x1) * (ymax - y1) / (y2 - y1);
    }
    // When the second end was chosen c1 is 0, so this comparison cannot mistake it for the first.
    if (c == c1) {
      x1 = x;
      y1 = y;
      c1 = outcode(x1, y1, xmin, xmax, ymin, ymax);
    } else {
      x2 = x;
      y2 = y;
      c2 = outcode(x2, y2, xmin, xmax, ymin, ymax);
    }
  }
}

void splitexponent(double x, double& mantissa, int& exponent) {
  mantissa = x;
  exponent = 0;
  // An infinity or NaN has no decimal exponent; scaling it would never end.
  if (!std::isfinite(x)) return;
  while (std::fabs(mantissa) >= 10) {
    mantissa *= 0.1;
    ++exponent;
  }
  // Zero would never reach 1 in the loop below. A value of 0.05 takes two steps, giving 5 and -2.
  if (mantissa == 0) return;
  while (std::fabs(mantissa) < 1) {
    mantissa *= 10;
    --exponent;
  }
}

// For 5 and 250 the mantissas become 0.05 and 2.5 with exponent 2. A zero counts as exponent 0, so
// 0 and 0.05 give 0 and 0.05 with exponent 0.
void commonexponent(double lo, double hi, double& m1, double& m2, int& exponent) {
  int e1, e2;
  splitexponent(lo, m1, e1);
  splitexponent(hi, m2, e2);
  while (e1 < e2) {
    m1 *= 0.1;
    ++e1;
  }
  while (e2 < e1) {
    m2 *= 0.1;
    ++e2;
  }
  exponent = e1;
}

}  // namespace lumo
