/*
 * Turns data vectors into graph objects. Apart from the steps, the vector routines send their data
 * through forpairs (x against y) or forseries (values at counted positions), which drop missing
 * values, can swap the coordinates under flip and hand each remaining point to a callback. The
 * callback either adds an object for the point or collects vertices for one object that holds them
 * all. The routines keep no state of their own between calls, so the result rests on the vectors
 * and the graph passed in.
 */
#include "graph/grbuilders.h"

#include <array>
#include <utility>

#include "graph/grareas.h"
#include "graph/grlines.h"
#include "graph/grsymbols.h"
#include "graph/grtext.h"
#include "graph/symbolnames.h"

namespace lumo {

namespace {

constexpr std::int32_t linetag = 1;
constexpr std::int32_t pointtag = 2;

using pointadder = void (*)(grcontextP, double, double, std::int32_t, Talphacolor);

// The add routine of each row-symbol code, in the order of the codes.
constexpr std::array<pointadder, symbolcodecount> pointadders = {
    adddot, addcross,    addsquare, addcrossx, addtriangle,  addcircle, adddiamond,    addlinesymbol,
    addbar, addfilledsq, addstar,   addoval,   addfilledtri, addinvtri, addfillinvtri, addfilldiamond};

constexpr int labeltextindex = symbolcodecount;  // "Label text" follows the sixteen point names
// plotsymbolindex numbers the point names from 0, so "Label text" is 16 and "Image 1" to "Image 8"
// are 17 to 24; addsymbol takes 17 off and adds 1 to get the image number.
constexpr int firstimageindex = labeltextindex + 1;

// Signed, so that a vector of length 0 gives -1 and the loops from 1 do not run.
std::ptrdiff_t valuecount(const TarrayD& v) { return v.length() - 1; }

// A list entry the caller promised; a short list is the caller's error, reported as a range error.
const QString& entry(const QStringList& list, std::ptrdiff_t k) {
  // The index is signed, so an offset reaching below the first entry is caught too: in
  // addlabelsoffset, i = 1 with offset -1 asks for entry -1.
  if (k < 0 || k >= list.size()) throw rangeerror();
  return list[k];
}

// The point (a, b), or (b, a) under flip.
std::pair<double, double> oriented(double a, double b, bool flip) {
  return flip ? std::pair{b, a} : std::pair{a, b};
}

// Calls add(i, x, y) for every pair of x and y without a missing value, in order, the point
// already turned under flip.
template <class F>
void forpairs(const TarrayD& x, const TarrayD& y, bool flip, F add) {
  for (std::ptrdiff_t i = 1; i <= valuecount(x); ++i) {
    // The loop keeps i within x, while y goes through the checked at, since it may be the shorter
    // vector.
    const double xi = x[i], yi = y.at(i);
    // A skipped pair still uses up its index, so after a gap i still finds the symbol, label and
    // colour that belong to the value.
    if (ismissing(xi) || ismissing(yi)) continue;
    const auto [px, py] = oriented(xi, yi, flip);
    add(i, px, py);
  }
}

// The same for a series: value i at position i + offset - 1.
template <class F>
void forseries(const TarrayD& values, double offset, bool flip, F add) {
  for (std::ptrdiff_t i = 1; i <= valuecount(values); ++i) {
    if (ismissing(values[i])) continue;
    // With offset 1 value i stands at i; with offset 11 value 3 stands at 13.
    const auto [px, py] = oriented(static_cast<double>(i) + offset - 1, values[i], flip);
    add(i, px, py);
  }
}

// A solid line of the graph's pen width from (a1, b1) to (a2, b2), turned under flip.
void addseriesline(grcontextP grc, double a1, double b1, double a2, double b2, Talphacolor color, bool flip) {
  const auto [x1, y1] = oriented(a1, b1, flip);
  const auto [x2, y2] = oriented(a2, b2, flip);
  addline(grc, x1, y1, x2, y2, linetag, color, Tstrokedash::solid, -1);
}

// Zero-based vertex lists as the point-list kinds hold them.
struct pointlists {
  std::vector<double> x, y;
  // Filling both lists together keeps them equally long, entry k of each making one vertex.
  void add(double a, double b) {
    x.push_back(a);
    y.push_back(b);
  }
};

pointlists usablepairs(const TarrayD& x, const TarrayD& y, bool flip) {
  pointlists p;
  forpairs(x, y, flip, [&](std::ptrdiff_t, double a, double b) { p.add(a, b); });
  return p;
}

grobject* addpointlists(grcontextP grc, otype kind, pointlists p, std::int32_t tag, Talphacolor color) {
  // The object's own coordinates stay 0, as the shape lies in the lists. The graph owns the
  // object; the pointer is returned so that the caller can set fill, style or width.
  grobject* o = addobject(grc, kind, 0, 0, 0, 0, tag, color);
  o->pointlistx = std::move(p.x);
  o->pointlisty = std::move(p.y);
  return o;
}

// The area between the points and the zero line, as a translucent Polygon without outline.
void addzeroarea(grcontextP grc, pointlists p, std::int32_t tag, Talphacolor color, bool flip) {
  // front and back below need at least one point.
  if (p.x.empty()) return;
  // The end points are copied before any vertex is added, since add changes what back returns.
  const double lastx = p.x.back(), lasty = p.y.back(), firstx = p.x.front(), firsty = p.y.front();
  // Two vertices on the zero line close the area. Points (1, 4) and (2, 3) gain (2, 0) and (1, 0);
  // under flip the same data arrives as (4, 1) and (3, 2) and gains (0, 2) and (0, 1).
  if (flip) {
    p.add(0, lasty);
    p.add(0, firsty);
  } else {
    p.add(lastx, 0);
    p.add(firstx, 0);
  }
  grobject* o = addpointlists(grc, otype::Polygon, std::move(p), tag, color);
  o->fillColor = color;
  o->transparent = true;
  o->nostroke = true;
}

}  // namespace

void addsymbol(grcontextP grc, double x, double y, std::int32_t tag, const QString& symbol,
               const QString& label, Talphacolor color) {
  const int k = plotsymbolindex(symbol);
  if (k < 0) return;
  if (k < symbolcodecount)
    pointadders[k](grc, x, y, tag, color);
  else if (k == labeltextindex)
    addtextcenter(grc, x, y, tag, color, label, true);
  else
    addimage(grc, x, y, tag, k - firstimageindex + 1, color);
}

void addpoints(grcontextP grc, const TarrayD& x, const TarrayD& y, std::int32_t tag,
               const QStringList& symbols, const QStringList& labels, const TarrayCol& colors, bool flip) {
  // Symbols, labels and colours are looked up for usable pairs alone, so an entry lacking for a
  // skipped pair raises no error.
  forpairs(x, y, flip, [&](std::ptrdiff_t i, double px, double py) {
    addsymbol(grc, px, py, tag, entry(symbols, i - 1), entry(labels, i - 1), colors.at(i));
  });
}

void adddots(grcontextP grc, const TarrayD& x, const TarrayD& y, Talphacolor color, bool flip) {
  forpairs(x, y, flip, [&](std::ptrdiff_t, double px, double py) { adddot(grc, px, py, pointtag, color); });
}

void addlabels(grcontextP grc, const TarrayD& x, const TarrayD& y, Talphacolor color,
               const QStringList& labels, bool visible, bool flip) {
  addlabelsoffset(grc, x, y, color, labels, 0, visible, flip);
}

void addlabelsoffset(grcontextP grc, const TarrayD& x, const TarrayD& y, Talphacolor color,
                     const QStringList& labels, std::int32_t offset, bool visible, bool flip) {
  // With offset 10 value 1 takes entry 10, the eleventh label, so several vectors can draw on one
  // list.
  forpairs(x, y, flip, [&](std::ptrdiff_t i, double px, double py) {
    addtext(grc, px, py, pointtag, color, entry(labels, i + offset - 1), visible);
  });
}

void adddotseries(grcontextP grc, const TarrayD& values, std::int32_t offset, Talphacolor color, bool flip) {
  // The vector's length decides, missing values included. Both ways use the same points, tag and
  // colour.
  if (valuecount(values) >= seriessetsize) {
    pointlists dots;
    forseries(values, offset, flip, [&](std::ptrdiff_t, double px, double py) { dots.add(px, py); });
    // A long series with nothing but missing values adds no object.
    if (!dots.x.empty()) adddotset(grc, std::move(dots.x), std::move(dots.y), pointtag, color);
    return;
  }
  forseries(values, offset, flip,
            [&](std::ptrdiff_t, double px, double py) { adddot(grc, px, py, pointtag, color); });
}

void addsymbolseries(grcontextP grc, const TarrayD& values, const QStringList& symbols,
                     const QStringList& labels, std::int32_t offset, Talphacolor color, bool flip) {
  forseries(values, offset, flip, [&](std::ptrdiff_t i, double px, double py) {
    addsymbol(grc, px, py, pointtag, entry(symbols, i - 1), entry(labels, i - 1), color);
  });
}

void addlineseries(grcontextP grc, const TarrayD& values, std::int32_t offset, Talphacolor color,
                   Tstrokedash style, bool flip) {
  bool started = false;
  double lastx = 0, lasty = 0;
  const bool set = valuecount(values) >= seriessetsize;
  pointlists ends;
  forseries(values, offset, flip, [&](std::ptrdiff_t, double px, double py) {
    // A set takes two entries per segment, so an inner point goes in twice: values 3, 5, 4 at
    // positions 1 to 3 give (1, 3), (2, 5), (2, 5), (3, 4). The first point merely starts the
    // line, and a lone value draws nothing.
    if (started && set) {
      ends.add(lastx, lasty);
      ends.add(px, py);
    } else if (started) {
      addline(grc, lastx, lasty, px, py, linetag, color, style, -1);
    }
    // The last present point is remembered as already turned; a gap leaves it untouched, and so
    // the next segment bridges the gap.
    started = true;
    lastx = px;
    lasty = py;
  });
  // addlineset takes no style, so it is set on the object it returns.
  if (!ends.x.empty()) addlineset(grc, std::move(ends.x), std::move(ends.y), linetag, color)->style = style;
}

void addbarseries(grcontextP grc, const TarrayD& values, double offset, std::int32_t series,
                  std::int32_t seriescount, const TarrayCol& colors, bool flip) {
  // Without a series count there is no bar width; the bars would stretch without end.
  if (seriescount < 1) return;
  // The width of one bar. With two series it is 0.25, and at position 3 series 1 runs from 2.75 to
  // 3 and series 2 from 3 to 3.25.
  const double e = 0.5 / seriescount;
  // The points come unturned, because the bar widens the position but not the value; flip is
  // applied below in the order of the rectangle's corners.
  forseries(values, offset, false, [&](std::ptrdiff_t i, double position, double v) {
    const double f = position - 0.25;
    const double lo = f + (series - 1) * e, hi = f + series * e;
    if (flip)
      addrect(grc, 0, lo, v, hi, linetag, colors.at(i), false, false);
    else
      addrect(grc, lo, 0, hi, v, linetag, colors.at(i), false, false);
  });
}

void addstepseries(grcontextP grc, const TarrayD& values, double offset, Talphacolor color, bool flip) {
  const std::ptrdiff_t n = valuecount(values);
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    // This loop reads the vector itself, since the riser needs the next entry as stored, missing
    // or not. The test i < n keeps that read inside the vector.
    const double v = values[i];
    if (ismissing(v)) continue;
    // Value i covers f - 1 to f: with offset 0 the first step runs from 0 to 1 and its riser
    // stands at 1.
    const double f = offset + static_cast<double>(i);
    addseriesline(grc, f - 1, v, f, v, color, flip);
    // A riser to a missing value has a missing end, and addline leaves it out.
    if (i < n) addseriesline(grc, f, v, f, values[i + 1], color, flip);
  }
}

void addstemseries(grcontextP grc, const TarrayD& values, double offset, Talphacolor color, bool flip) {
  // Unturned here, since addseriesline turns both ends; turning twice would undo the flip.
  forseries(values, offset, false, [&](std::ptrdiff_t, double position, double v) {
    addseriesline(grc, position, 0, position, v, color, flip);
  });
}

void addpolyline(grcontextP grc, const TarrayD& x, const TarrayD& y, std::int32_t tag, Talphacolor color,
                 Tstrokedash style, bool flip, double width) {
  grobject* o = addpointlists(grc, otype::Polyline, usablepairs(x, y, flip), tag, color);
  o->style = style;
  o->width = width;
}

void addfilledcurve(grcontextP grc, const TarrayD& x, const TarrayD& y, std::int32_t tag, Talphacolor color,
                    bool flip) {
  addzeroarea(grc, usablepairs(x, y, flip), tag, color, flip);
}

void addband(grcontextP grc, const TarrayD& x, const TarrayD& lower, const TarrayD& upper, std::int32_t tag,
             Talphacolor fill, Talphacolor line) {
  if (!grc->filledpoly) {
    addpolyline(grc, x, lower, tag, line, Tstrokedash::solid, false, -1);
    addpolyline(grc, x, upper, tag, line, Tstrokedash::solid, false, -1);
    return;
  }
  // Each curve drops its own missing pairs, so the two may differ in length: where lower alone is
  // missing, the upper vertex at that x stays.
  pointlists p = usablepairs(x, lower, false);
  const pointlists top = usablepairs(x, upper, false);
  // k is unsigned, so it is tested before it is lowered; the loop visits size - 1 down to 0.
  for (std::size_t k = top.x.size(); k-- > 0;)
    p.add(top.x[k], top.y[k]);
  // Empty when neither curve has a usable pair; the points of one curve alone still make a
  // polygon.
  if (p.x.empty()) return;
  grobject* o = addpointlists(grc, otype::Polygon, std::move(p), tag, fill);
  o->fillColor = fill;
  o->transparent = true;
  o->nostroke = true;
}

void addsilhouette(grcontextP grc, const TarrayD& values, std::int32_t tag, Talphacolor color, bool flip) {
  pointlists p;
  // The silhouette stands at the indices themselves, with no offset.
  forseries(values, 1, flip, [&](std::ptrdiff_t, double a, double b) { p.add(a, b); });
  // The points are turned already, but flip goes along to tell addzeroarea which axis carries the
  // zero line.
  addzeroarea(grc, std::move(p), tag, color, flip);
}

}  // namespace lumo
