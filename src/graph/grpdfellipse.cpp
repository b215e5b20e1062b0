/*
 * Builds the text of an ellipse in three steps: thirteen points around the origin, their placement
 * on the page, and the operators that draw them. The two public functions differ in the placement:
 * one only shifts the points, the other turns, scales and shifts them. Both then share one writer,
 * which fixes the order of the operators. Nothing is appended to the page here.
 */
#include "graph/grpdfellipse.h"

#include <array>
#include <cmath>
#include <numbers>

#include "graph/groutput.h"
#include "graph/grscale.h"

namespace lumo {

namespace {

struct framepoint {
  double u, v;
};

// The move point and the three points of each arc, in the ellipse's own frame, starting at the
// left end and running through the top.
std::array<framepoint, 13> framepoints(double a, double b) {
  // With a = 10 the control points lie 5.51784 from the axis. Entry 0 is the move point and each
  // following three are one arc; the last point equals the first, so the path closes without a
  // closing operator.
  const double ka = ellipsekappa * a, kb = ellipsekappa * b;
  return {{{-a, 0},
           {-a, kb},
           {-ka, b},
           {0, b},
           {ka, b},
           {a, kb},
           {a, 0},
           {a, -kb},
           {ka, -b},
           {0, -b},
           {-ka, -b},
           {-a, -kb},
           {-a, 0}}};
}

QString ellipsetext(const std::array<framepoint, 13>& page, bool stroke, bool fill, bool clip,
                    const QString& strokecolor, const QString& fillcolor, double width, bool opacity,
                    const QString& prefix) {
  QString text;
  // Clip mode leaves out the save and restore pair, because the restore would undo the clip before
  // the caller draws anything under it.
  if (!clip) text += QStringLiteral("q ");
  if (!prefix.isEmpty()) text += prefix + " ";
  if (width != 1) text += rendernumber(width) + " w ";
  if (stroke) text += strokecolor + " RG ";
  if (fill) text += fillcolor + " rg ";
  if (opacity) text += QStringLiteral("/GS1 gs ");
  text += rendernumber(page[0].u) + " " + rendernumber(page[0].v) + " m ";
  for (int arc = 0; arc < 4; ++arc) {
    for (int k = 1; k <= 3; ++k) {
      // Two control points and the end point of an arc, which starts where the previous one ended:
      // arc 2 takes entries 7, 8 and 9.
      const framepoint& p = page[3 * arc + k];
      text += rendernumber(p.u) + " " + rendernumber(p.v) + " ";
    }
    text += QStringLiteral("c ");
  }
  // Clipping wins over stroke and fill: "n" ends the path without painting it.
  if (clip)
    text += QStringLiteral("W n ");
  else if (fill && !stroke)
    text += QStringLiteral("f ");
  else if (stroke && !fill)
    text += QStringLiteral("S ");
  else if (stroke && fill)
    text += QStringLiteral("B ");
  if (!clip) text += QStringLiteral("Q ");
  return text;
}

}  // namespace

QString pdfellipsepath(double cx, double cy, double rx, double ry, bool stroke, bool fill, bool clip,
                       const QString& strokecolor, const QString& fillcolor, double width,
                       const QString& opacity, const QString& prefix) {
  std::array<framepoint, 13> page = framepoints(rx, ry);
  for (framepoint& p : page)
    p = {cx + p.u, cy + p.v};
  const bool translucent = !opacity.isEmpty() && opacity != QLatin1String("1 ca");
  return ellipsetext(page, stroke, fill, clip, strokecolor, fillcolor, width, translucent, prefix);
}

QString pdfrotatedellipse(grcontextP grc, double a, double b, double angle, double x1, double x2, double y1,
                          double y2, bool stroke, bool fill, bool clip, const QString& strokecolor,
                          const QString& fillcolor, double width, const QString& opacity) {
  // The pixel mapping with y counted up from the bottom edge of the bitmap.
  const double cx = plotleft(grc) + ((x1 + x2) / 2 - grc->xscalestart) * grc->scalex;
  const double cy = plotbottom(grc) + ((y1 + y2) / 2 - grc->yscalestart) * grc->scaley;
  const double theta = angle * std::numbers::pi / 180;
  const double c = std::cos(theta), s = std::sin(theta);
  std::array<framepoint, 13> page = framepoints(a, b);
  // The turn has to come before the scaling, since the angle is meant in world units and the two
  // scales may differ. At 90 degrees with a = 2 and scaley = 5, the left end (-2, 0) becomes (0,
  // -2) and lands 10 units below the centre.
  for (framepoint& p : page)
    p = {cx + (p.u * c - p.v * s) * grc->scalex, cy + (p.u * s + p.v * c) * grc->scaley};
  return ellipsetext(page, stroke, fill, clip, strokecolor, fillcolor, width, !opacity.isEmpty(), QString());
}

}  // namespace lumo
