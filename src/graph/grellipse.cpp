/*
 * Stores ellipses in the graph's object list and later draws them on the canvas and, while the
 * export switches are on, into the SVG and PDF output. The sample size kept in a1 decides how an
 * object is read: ellipsesemiaxes scales the stored variances when it is above 0 and otherwise
 * takes the semi-axes as given. drawellipsefigure asks it at each draw, so the size follows the
 * current ellipselevel.
 */
#include "graph/grellipse.h"

#include <cmath>
#include <numbers>

#include "graph/grareas.h"
#include "graph/grfquantile.h"
#include "graph/grlines.h"
#include "graph/groutput.h"
#include "graph/grpalette.h"
#include "graph/grpdfellipse.h"
#include "graph/grpixel.h"

namespace lumo {

void addellipse(grcontextP grc, double x, double y, double a, double b, double angle, std::int32_t tag,
                Talphacolor color, Tstrokedash style, std::int32_t n, bool transparent, bool nofill) {
  grobject* o = addobject(grc, otype::Ellipse, x, y, a, b, tag, color);
  o->r = angle;
  o->a1 = n;
  o->style = style;
  o->transparent = transparent;
  o->force_nofill = nofill;
  // The variances are kept apart in x1r and y1r, because ellipsesemiaxes works out the size from
  // them anew each time.
  if (n > 0) {
    o->x1r = a;
    o->y1r = b;
  }
}

bool ellipsesemiaxes(grcontextP grc, const grobject& o, double& a, double& b) {
  const double n = o.a1;
  if (n > 0) {
    if (n == 2) return false;
    // For 20 points at level 95, the F value for 2 and 18 degrees of freedom at p = 0.05 is about
    // 3.55 and k about 7.5, so a variance of 4 gives a semi-axis of about 5.5.
    const double f = fcritical(2, std::trunc(n - 2), 1 - grc->ellipselevel / 100);
    const double k = 2 * (n - 1) / (n - 2) * f;
    // + 0.0 turns the -0 of a one-point ellipse (k = 0 / -1 * 0) into 0.
    a = std::sqrt(k * o.x1r) + 0.0;
    b = std::sqrt(k * o.y1r) + 0.0;
  } else {
    a = o.x2;
    b = o.y2;
  }
  return std::isfinite(a) && std::isfinite(b);
}

void drawellipsefigure(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  double A, B;
  if (!ellipsesemiaxes(grc, o, A, B)) return;
  const double cx = o.x1, cy = o.y1;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(o.r)) return;
  // The unrotated box wholly beyond one edge of the viewport.
  if (segmentoutside(grc, cx - A, cy + B, cx + A, cy - B)) return;

  const Talphacolor stroke = grc->colors ? o.Color : opaqueblack;
  // At most one turn is added or taken: 270 degrees becomes -90.
  double m = o.r * 180 / std::numbers::pi;
  if (m > 180)
    m -= 360;
  else if (m < -180)
    m += 360;
  canvas.setPen(strokepen(stroke, grc->penwidth, penstyle(o.style)));
  ellipsepath(grc, canvas, cx - A, cx + A, cy + B, cy - B, m * std::numbers::pi / 180, o.transparent,
              o.force_nofill);
  resetstroke(canvas);

  const bool filled = grc->filledpoly && !o.force_nofill;
  const Talphacolor fill = grc->colors ? stroke : grayvalue(stroke);

  if (grc->svg) {
    const QString F = filled ? svgrgb(fill) : QStringLiteral("none");
    // SVG applies the transforms from right to left: turn, shift to the centre in world units,
    // scale to pixels with y flipped, move to the plot's corner. The scale also stretches the pen,
    // so its width is divided by scalex: 2 at a scalex of 50 is written as 0.04.
    svgwriteline(grc, "<ellipse cx=\"0\" cy=\"0\" rx=\"" + rendernumber(A) + "\" ry=\"" + rendernumber(B) +
                          "\" transform=\"translate(" + rendernumber(plotleft(grc)) + "," +
                          rendernumber(grc->height + plottop(grc)) + "),scale(" + rendernumber(grc->scalex) +
                          "," + rendernumber(-grc->scaley) + "),translate(" +
                          rendernumber(cx - grc->xscalestart) + "," + rendernumber(cy - grc->yscalestart) +
                          "),rotate(" + rendernumber(m) + ",0,0)\" stroke-width=\"" +
                          rendernumber(grc->penwidth / grc->scalex) + "\" stroke=\"" + svgrgb(stroke) +
                          "\" ");
    if (o.transparent) svgwriteline(grc, QStringLiteral("fill-opacity=\"0.25\" "));
    svgwriteline(grc, "fill=\"" + F + "\"");
    if (o.style != Tstrokedash::solid) {
      const QString dash = rendernumber(5 / grc->scalex);
      svgwriteline(grc, " stroke-dasharray=\"" + dash + "," + dash + "\"");
    }
    svgwriteline(grc, QStringLiteral("/>"));
  }
  if (grc->pdf)
    pdfaddcontent(grc, pdfrotatedellipse(grc, A, B, m, cx - A, cx + A, cy + B, cy - B, true, filled, false,
                                         pdfrgb(stroke), filled ? pdfrgb(fill) : QString(), grc->penwidth,
                                         o.transparent ? QStringLiteral("0.25") : QString()));
}

}  // namespace lumo
