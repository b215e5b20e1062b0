// World coordinates to pixels: the plot area's frame in the bitmap, the transform of points, the
// viewport tests and clipping, and the decimal exponents of the axis ranges.
//
// Pixel frame: the plot area starts plotleft px from the bitmap's left edge and plottop px from its
// top and is the bitmap less the four margins (at least 60 px left and right, 70 px top and bottom).
// The viewport's left end maps to pixel x plotleft, its bottom end to pixel y plottop + height;
// pixel y grows downwards.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/grcontext.h"

namespace lumo {

// The margins a graph has at least: the plot area is the bitmap less these on each side, and more
// where the tick labels, text labels or axis titles need it (setscale fits them).
inline constexpr double minmarginx = 60;  // left and right
inline constexpr double minmarginy = 70;  // top and bottom

// The margins in px as the last setscale fitted them (the least ones before the first).
inline double plotleft(grcontextP grc) { return grc->marginleft > 0 ? grc->marginleft : minmarginx; }
inline double plotright(grcontextP grc) { return grc->marginright > 0 ? grc->marginright : minmarginx; }
inline double plottop(grcontextP grc) { return grc->margintop > 0 ? grc->margintop : minmarginy; }
inline double plotbottom(grcontextP grc) { return grc->marginbottom > 0 ? grc->marginbottom : minmarginy; }

// World point to pixel, in place; with reversex, x is measured from the viewport's right end.
void topixel(grcontextP grc, double& x, double& y);
// log10 x, and -10 for x <= 0.
double safelog10(double x);
// True when the point lies outside the viewport; a point on its edge is inside.
bool outsideview(grcontextP grc, double x, double y);
// The object's first point in pixels, through safelog10 on a log axis. False, and not to be drawn,
// when it lies outside the viewport or is not a number (which no SVG or PDF file can carry).
bool pointpixel(grcontextP grc, const grobject& o, double& px, double& py);
// The same for the world point (x, y).
bool pointpixel(grcontextP grc, double x, double y, double& px, double& py);
// The cell of a grid of quarter pixels that the pixel point (px, py) falls in, as one number; false
// when the point lies off the grid (left of or above the bitmap's corner, or 16,384 px beyond it).
bool quarterpixel(double px, double py, std::uint32_t& place);
// The places of a set's marks already drawn (a quarter-pixel cell of a dot, or the two cells of a
// segment's ends), in a table of a few thousand slots, each with the number of times it was drawn.
// An antialiased edge drawn over itself darkens until it is nearly solid; a few draws a place get
// there, the rest are left out. A curve's marks come in order, so nearly every repeat is found; one
// missed is only drawn once more.
class Tdrawnplaces {
public:
  // True when the mark at place has been drawn often enough; else counts this draw.
  bool again(std::uint64_t place);

private:
  struct slot {
    std::uint64_t place = 0;
    std::uint32_t draws = 0;  // 0: an empty slot
  };
  static constexpr int bits = 12;
  static constexpr std::uint32_t enough = 4;
  std::vector<slot> slots_ = std::vector<slot>(std::size_t(1) << bits);
};
// True when both ends lie beyond the same edge of the viewport, so the segment cannot be visible.
// False does not promise that it is.
bool segmentoutside(grcontextP grc, double x1, double y1, double x2, double y2);
// Region code of a point against a rectangle: 8 above ymax, else 4 below ymin; plus 2 right of
// xmax, else plus 1 left of xmin; 0 inside.
int outcode(double x, double y, double xmin, double xmax, double ymin, double ymax);
// Cohen-Sutherland clipping of a segment to the rectangle. True when part of it lies inside, with
// the ends moved onto the edges; false when none does (the ends may have been moved already).
bool clipline(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax, double ymin,
              double ymax);
// x = mantissa * 10^exponent with 1 <= |mantissa| < 10; 0 gives (0, 0).
void splitexponent(double x, double& mantissa, int& exponent);
// lo = m1 * 10^exponent and hi = m2 * 10^exponent over the larger of their two powers of ten: the
// mantissa of the smaller power is scaled by 0.1 once per step between them.
void commonexponent(double lo, double hi, double& m1, double& m2, int& exponent);
}  // namespace lumo
