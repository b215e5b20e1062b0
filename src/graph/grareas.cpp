/*
 * Stores rectangles, bubbles, pie sectors, arcs and value-coloured circles as objects of a graph
 * context, and later paints them. An add routine fills in the fields its draw routine reads back
 * by index; the draw routine turns them into pixels, paints the canvas, then writes the same shape
 * as SVG or PDF text when the context asks for it. Objects whose geometry is not finite are left
 * out. The canvas pen and brush also carry data: ellipsepath, pdfarc and pdfsector take colours
 * from them, so they must be set before the call and reset only after it. PDF counts y upwards, so
 * pixel rows are flipped on the way there.
 */
#include "graph/grareas.h"

#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "graph/grcolors.h"
#include "graph/grcrisp.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grpdfellipse.h"
#include "graph/groutput.h"
#include "graph/grscale.h"
#include "graph/grtext.h"

namespace lumo {

namespace {

constexpr Talphacolor lightgray = 0xFFD3D3D3;  // a Sector's fill without colours
// 4/3 x (sqrt(2) - 1), the usual factor for drawing a quarter of an ellipse as one cubic: the
// control points lie this fraction of the half axis away from the end points.
constexpr double bezierk = 0.55228474;         // control-point factor of the canvas ellipse
constexpr double piecedegrees = 8;             // PDF arcs: one cubic piece per 8 degrees

QString num(double x) { return rendernumber(x); }

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// False as soon as one value is NaN or infinite. The draw routines then leave the object out, so
// that such numbers reach neither the painter nor the files.
bool finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Within what a painter path takes (it refuses coordinates and angles of 1e128 and beyond): a pixel
// past 1e9 lies far outside any bitmap.
bool drawable(std::initializer_list<double> values) {
  // NaN and infinity fail this comparison too, so a value that overflowed on the way to pixels is
  // refused like one that is merely too large.
  return std::all_of(values.begin(), values.end(), [](double v) { return std::fabs(v) < 1e9; });
}

// Replaces the top byte and keeps red, green and blue: 0xFF112233 with alpha 64 becomes
// 0x40112233. alpha must lie in 0 to 255.
Talphacolor withalpha(Talphacolor color, Talphacolor alpha) { return (color & 0x00FFFFFF) | (alpha << 24); }

// The operand order of the PDF path operators: x, a blank, y. The caller adds the blank that
// follows.
QString pagepoint(const QPointF& p) { return num(p.x()) + " " + num(p.y()); }

// The cubic pieces of an arc: the start point's text in start, then "c" operators.
QString arcpieces(double left, double bottom, double w, double h, double start, double sweep,
                  QString& startpoint) {
  // Arcs under 8 degrees (thin pie slices, short network edges) still take one piece.
  const double n = std::max(1.0, std::trunc(std::fabs(sweep) / piecedegrees));
  // The division is cut down, so pieces come out at 8 degrees or a little more: a sweep of 90
  // gives 11 pieces of about 8.18 degrees, one of 15 a single piece of 15. The sweep must be
  // finite, since an infinite one would make the loop endless; pdfarc and pdfsector check that
  // first.
  const double each = sweep / n;
  QString text;
  for (double k = 0; k < n; ++k) {
    QPointF p0, c1, c2, p1;
    // A piece ends at the angle where the next one starts. The "c" operator continues from the
    // current point, so p0 is needed just once, for the caller's "m" or "l".
    arcbezierpiece(left, bottom, w, h, start + k * each, each, p0, c1, c2, p1);
    if (k == 0) startpoint = pagepoint(p0);
    text += pagepoint(c1) + " " + pagepoint(c2) + " " + pagepoint(p1) + " c ";
  }
  return text;
}

}  // namespace

// The corners are stored as given, in any order and before any logarithm; drawrec sorts, converts
// and clips them.
void addrect(grcontextP grc, double x1, double y1, double x2, double y2, std::int32_t tag, Talphacolor color,
             bool transparent, bool nostroke) {
  grobject* o = addobject(grc, otype::Rec, x1, y1, x2, y2, tag, color);
  o->transparent = transparent;
  o->nostroke = nostroke;
}

void addbubble(grcontextP grc, double x, double y, double r, Talphacolor color, Talphacolor fillcolor,
               bool colormapped, double z, std::int32_t tag, bool transparent) {
  // Both corners are the centre, because the size is kept in r. Its unit depends on colormapped,
  // so drawbubble has to look at that flag before using r.
  grobject* o = addobject(grc, otype::Bubble, x, y, x, y, tag, color);
  o->r = r;
  o->fillColor = fillcolor;
  o->colormapped = colormapped;
  o->z1 = z;
  o->transparent = transparent;
}

void addsector(grcontextP grc, double a1, double a2, double value, double cx, double cy, std::int32_t tag,
               Talphacolor color, Tstrokedash style, bool usesqrt, bool withlabel) {
  // With the root, values 25 and 100 get radii 5 and 10, and so areas in the ratio 1 to 4. A
  // negative value gives NaN here: the label test below fails and drawsector skips the slice.
  const double rho = usesqrt ? std::sqrt(value) : value;
  // The box is laid about the origin, whatever the centre. drawsector doesn't read it but builds
  // its own from x1r, y1r and r.
  grobject* o = addobject(grc, otype::Sector, -rho, -rho, rho, rho, tag, color);
  o->r = rho;
  o->a1 = a1;
  o->a2 = a2;
  o->x1r = cx;
  o->y1r = cy;
  o->style = style;
  o->text = rendernumber(std::trunc(value));
  if (withlabel && rho > 0) {
    // The middle angle in radians: half the sum of the degrees times pi/180. For a slice from 0 to
    // 90 with rho 10 the label lands at 0.8 x 10 x cos 45, about (5.66, 5.66).
    const double m = (a1 + a2) * std::numbers::pi / 360;
    addtextcenter(grc, 0.8 * rho * std::cos(m), 0.8 * rho * std::sin(m), 2, opaqueblack, o->text, true);
  }
}

void addarc(grcontextP grc, double cx, double cy, double a1, double a2, double r, double width,
            std::int32_t tag, Talphacolor color, Tstrokedash style) {
  // The corners are placeholders. The arc's geometry is in x1r, y1r, r, a1 and a2, and drawarc
  // reads only those.
  grobject* o = addobject(grc, otype::Arc, 0, 0, 0, 0, tag, color);
  o->x1r = cx;
  o->y1r = cy;
  o->a1 = a1;
  o->a2 = a2;
  o->r = r;
  o->width = width;
  o->style = style;
}

void addcolcircle(grcontextP grc, double x, double y, double r, double value, std::int32_t tag,
                  bool transparent) {
  // Colour 0 is a filler: drawcolcircle takes the outline from the gradient at fillValue, or black
  // without colours.
  grobject* o = addobject(grc, otype::Colcircle, x, y, x, y, tag, 0);
  o->r = r;
  o->fillValue = value;
  o->transparent = transparent;
}

void drawrec(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  // The logarithm comes first because the view's limits, compared with these values below, are in
  // the same converted units.
  double x1 = grc->logx ? safelog10(o.x1) : o.x1, x2 = grc->logx ? safelog10(o.x2) : o.x2;
  double y1 = grc->logy ? safelog10(o.y1) : o.y1, y2 = grc->logy ? safelog10(o.y2) : o.y2;
  if (!finite({x1, y1, x2, y2}) || segmentoutside(grc, x1, y1, x2, y2)) return;
  // Corners given the other way round (bars below zero, flipped bars) are cut the same way.
  if (x1 > x2) std::swap(x1, x2);
  // The clipping below needs the smaller value first: it raises the first corner to the start of
  // the view and lowers the second to its end. A bar from 0 to 100 in a view from 10 to 50 becomes
  // 10 to 50, with its outline drawn along the cut.
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, grc->xscalestart);
  x2 = std::min(x2, grc->xscaleend);
  y1 = std::max(y1, grc->yscalestart);
  y2 = std::min(y2, grc->yscaleend);
  topixel(grc, x1, y1);
  topixel(grc, x2, y2);
  // A reversed x axis turns the columns round.
  const double left = std::min(x1, x2), right = std::max(x1, x2);
  // Sorted again after the conversion, since a pixel row counts downwards while y grows upwards; w
  // and h must not come out negative.
  const double top = std::min(y1, y2), bottom = std::max(y1, y2);
  const double w = right - left, h = bottom - top;

  // Colour 0 means no fill of its own. With filled regions and colours on, such a rectangle is
  // filled in black, as withalpha adds the alpha to a zero colour.
  const bool filled = o.Color != 0 || grc->filledpoly;
  const Talphacolor base = grc->colors ? o.Color : grayvalue(o.Color);
  // Alpha 128 of 255 is about one half, the same strength as the 0.5 the SVG gets as a separate
  // fill-opacity.
  const Talphacolor fillcolor = withalpha(base, o.transparent ? 128 : 255);
  const QString O = o.transparent ? QStringLiteral("0.5") : QStringLiteral("1");
  const double pw = grc->penwidth;

  const QRectF box(left, top, w, h);
  Tcrispedges crisp(canvas);
  canvas.setOpacity(1);
  if (filled) {
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor::fromRgba(fillcolor));
    canvas.drawRect(box);
  }
  // Fill and outline are drawn in two steps so that the outline stays opaque over a translucent
  // fill.
  canvas.setPen(strokepen(opaqueblack, pw, Qt::SolidLine));
  canvas.setBrush(Qt::NoBrush);
  if (!o.nostroke) canvas.drawRect(box);
  resetstroke(canvas);

  if (grc->svg)
    svgwriteline(grc, "<rect width=\"" + num(w) + "\" height=\"" + num(h) + "\" x=\"" + num(left) +
                          "\" y=\"" + num(top) + "\" fill=\"" +
                          (filled ? svgrgb(fillcolor) : QStringLiteral("none")) + "\" stroke=\"" +
                          (o.nostroke ? QStringLiteral("none") : svgrgb(opaqueblack)) + "\" stroke-width=\"" +
                          num(pw) + "\" fill-opacity=\"" + O + "\"/>");
  // What is neither filled nor outlined shows nothing, in PDF as on the canvas.
  if (grc->pdf && (filled || !o.nostroke)) {
    // q and Q keep the colours, the line width and the /GS1 state inside this rectangle; without
    // them a translucent fill would carry over to whatever is drawn next.
    QString text = QStringLiteral("q 0 0 0 RG ");
    if (filled) text += pdfrgb(fillcolor) + " rg ";
    if (o.transparent) text += QStringLiteral("/GS1 gs ");
    text += num(pw) + " w " + num(left) + " " + num(grc->bitmap.height() - bottom) + " " + num(w) + " " +
            num(h) + " re ";
    // s strokes the closed path, f only fills it, b fills and strokes it. The case of neither is
    // already excluded above.
    text += !filled ? QStringLiteral("s ") : o.nostroke ? QStringLiteral("f ") : QStringLiteral("b ");
    pdfaddcontent(grc, text + "Q ");
  }
}

void drawbubble(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  double px, py;
  if (!pointpixel(grc, o, px, py)) return;
  // Only the x scale is used, so a bubble stays a circle when the axes differ: r 2 at 30 pixels
  // per unit gives 60. A colormapped r is in pixels already and doesn't grow with zoom.
  const double R = o.colormapped ? o.r : o.r * grc->scalex;
  if (!std::isfinite(R)) return;
  const Talphacolor stroke = !grc->colors ? opaqueblack : o.colormapped ? gradientcolor(grc, o.z1) : o.Color;

  bool filled = true;
  // The canvas and the files get separate fills, because a colormapped bubble takes its canvas
  // colour from the gradient at z1 but its file colour from fillColor. transparent plays a part
  // only in the branch without a fill colour.
  Talphacolor canvasfill = 0, filefill = 0;
  double fillopacity = 1;
  QString O = QStringLiteral("1");
  if (o.fillColor != 0) {
    // Callers that map colours pass the gradient colour as the fill colour for the files.
    canvasfill = o.colormapped ? gradientcolor(grc, o.z1) : o.fillColor;
    filefill = o.fillColor;
  } else if (grc->filledpoly) {
    // Without colours the stroke is black, which is its own grey.
    canvasfill = filefill = o.transparent ? withalpha(stroke, 64) : stroke;
    if (o.transparent) {
      fillopacity = 0.75;
      O = QStringLiteral("0.25");
    }
  } else {
    filled = false;
  }

  const double pw = grc->penwidth;
  // The canvas ellipse reaches one pixel further than R on each side: R 5 gives a box 12 wide. The
  // files are given R itself.
  const QRectF box(px - R - 1, py - R - 1, 2 * R + 2, 2 * R + 2);
  if (filled) {
    canvas.setOpacity(fillopacity);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor::fromRgba(canvasfill));
    canvas.drawEllipse(box);
  }
  // Back to full opacity before the outline, which would otherwise be dimmed along with a
  // transparent fill.
  canvas.setOpacity(1);
  canvas.setPen(strokepen(stroke, pw, penstyle(o.style)));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawEllipse(box);
  resetstroke(canvas);

  // The circle has no line end: the next element continues on its line.
  if (grc->svg)
    svgwrite(grc, "<circle cx=\"" + num(px) + "\" cy=\"" + num(py) + "\" r=\"" + num(R) + "\" stroke=\"" +
                      svgrgb(stroke) + "\" fill=\"" + (filled ? svgrgb(filefill) : QStringLiteral("none")) +
                      "\" stroke-width=\"" + num(pw) + "\" fill-opacity=\"" + O + "\"/>");
  if (grc->pdf)
    pdfaddcontent(grc,
                  pdfellipsepath(px, grc->bitmap.height() - py, R, R, true, filled, false, pdfrgb(stroke),
                                 filled ? pdfrgb(filefill) : QString(), pw, O + " ca", QString()));
}

void drawsector(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  const double rho = o.r;
  double xa = o.x1r - rho, ya = o.y1r - rho, xb = o.x1r + rho, yb = o.y1r + rho;
  if (!finite({xa, ya, xb, yb, o.a1, o.a2}) || segmentoutside(grc, xa, ya, xb, yb)) return;
  topixel(grc, xa, ya);
  topixel(grc, xb, yb);
  // Centre and radii come from the converted box, so different axis scales make the slice
  // elliptical, and a reversed axis still gives positive radii.
  const double cx = (xa + xb) / 2, cy = (ya + yb) / 2;
  const double rx = std::fabs(xb - xa) / 2, ry = std::fabs(yb - ya) / 2;
  const double sweep = std::fabs(o.a2 - o.a1);
  // A sector far beyond the view overflows on the way to pixels.
  if (!drawable({cx, cy, rx, ry})) return;
  const Talphacolor fill = grc->colors ? o.Color : lightgray;
  const double pw = grc->penwidth;

  // From the centre to the arc at a2, clockwise on the screen back to a1, and to the centre.
  QPainterPath path(QPointF(cx, cy));
  // Qt counts angles counter-clockwise, hence the negative sweep. A slice from 350 to 380 starts
  // at 20 and runs 30 degrees back to -10, which is 350 again. The sweep is capped at one full
  // turn.
  path.arcTo(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry), std::fmod(o.a2, 360.0), -std::min(sweep, 360.0));
  path.closeSubpath();
  canvas.setOpacity(1);
  canvas.setPen(strokepen(opaqueblack, pw, Qt::SolidLine));
  canvas.setBrush(QColor::fromRgba(fill));
  canvas.drawPath(path);

  if (grc->svg) {
    // The SVG path goes the other way round, from a1 to a2 with sweep flag 0, and encloses the
    // same slice. Sines are subtracted because rows count downwards.
    const double s = radians(o.a1), e = radians(o.a2);
    svgwriteline(grc, "<path d=\"M " + num(cx) + " " + num(cy) + " L " + num(cx + rx * std::cos(s)) + " " +
                          num(cy - ry * std::sin(s)) + " A " + num(rx) + " " + num(ry) + " 0 ");
    svgwriteline(grc, sweep >= 180 ? QStringLiteral("1") : QStringLiteral("0"));  // the large-arc flag
    svgwriteline(grc, " 0 " + num(cx + rx * std::cos(e)) + " " + num(cy - ry * std::sin(e)) + " z\" fill=\"" +
                          svgrgb(fill) + "\" stroke=\"black\" stroke-width=\"" + num(pw) + "\"/>");
  }
  if (grc->pdf) {
    // The same ellipse as on the screen when the two axes have different scales.
    const double Y = grc->bitmap.height() - cy;
    // The PDF writer counts clockwise, so a2 becomes -a2: a slice from 30 to 75 starts at -75 and
    // sweeps 45 to -30. The fill colour is read from the canvas brush, which must still be the one
    // set above.
    pdfsector(grc, canvas, cx, Y, cx - rx, Y - ry, 2 * rx, 2 * ry, -o.a2, sweep);
  }
  // Cleared only now, after pdfsector has read the brush, so that later shapes aren't filled by
  // accident.
  canvas.setBrush(Qt::NoBrush);
}

void drawarc(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  const double px = plotleft(grc) + (o.x1r - grc->xscalestart) * grc->scalex;
  // Counted from the top, so the negated centre falls in the right row: in a view from -10 to 10 a
  // true y of 4 arrives as -4 and lies 6 units below the top, just where 4 belongs.
  const double py = plottop(grc) + (o.y1r - grc->yscalestart) * grc->scaley;
  const double R = o.r * grc->scalex;
  if (!finite({px, py, R, o.a1, o.a2}) || !drawable({px, py, R})) return;
  const double w = canvaswidth(strokewidth(grc, o));
  // Clockwise degrees for pdfarc. An arc from 0 to pi/2 gets start -90 and sweep 90; the painter
  // path below uses the opposite sign, so it starts at 90 and runs back to 0.
  const double start = -degrees(o.a2), sweep = degrees(std::fabs(o.a2 - o.a1));

  const QRectF box(px - R, py - R, 2 * R, 2 * R);
  QPainterPath path;
  // The same arc by angles the painter path takes whatever turns the data gave.
  const double turn = std::fmod(-start, 360.0), arc = std::min(sweep, 360.0);
  path.arcMoveTo(box, turn);
  path.arcTo(box, turn, -arc);
  canvas.setOpacity(1);
  canvas.setPen(strokepen(o.Color, w, penstyle(o.style)));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawPath(path);

  if (grc->svg)
    svgwriteline(grc, "<path d=\"M " + num(px + R * std::cos(o.a1)) + " " + num(py - R * std::sin(o.a1)) +
                          " A " + num(R) + " " + num(R) + " 0 " + (sweep > 180 ? "1" : "0") + " 0 " +
                          num(px + R * std::cos(o.a2)) + " " + num(py - R * std::sin(o.a2)) +
                          "\" fill=\"none\" stroke=\"" + svgrgb(o.Color) + "\" stroke-width=\"" + num(w) +
                          "\"/>");
  // Colour and width aren't passed: pdfarc takes them from the pen set above. The box is given by
  // its lower left corner in page units, hence the flip of py.
  if (grc->pdf) pdfarc(grc, canvas, px - R, grc->bitmap.height() - py - R, 2 * R, 2 * R, start, sweep);
}

void drawcolcircle(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  const double left = o.x1 - o.r, right = o.x1 + o.r, top = o.y1 + o.r, bottom = o.y1 - o.r;
  if (!finite({left, right, top, bottom}) || segmentoutside(grc, left, bottom, right, top)) return;
  const Talphacolor stroke = grc->colors ? gradientcolor(grc, o.fillValue) : opaqueblack;
  const double pw = grc->penwidth;
  // The pen has to be set before ellipsepath, which derives both outline and fill from it.
  canvas.setPen(strokepen(stroke, pw, Qt::SolidLine));
  ellipsepath(grc, canvas, left, right, top, bottom, 0, o.transparent, false);
  resetstroke(canvas);
  const bool filled = grc->filledpoly;
  // ellipsepath leaves its fill colour in the brush, and the files reuse it. Without filled
  // regions the brush holds something unrelated, but then fill isn't used.
  const Talphacolor fill = canvas.brush().color().rgba();

  if (grc->svg) {
    // In world units, turned into pixels by the transform.
    svgwriteline(grc, "<ellipse cx=\"0\" cy=\"0\" rx=\"" + num(o.r) + "\" ry=\"" + num(o.r) +
                          "\" transform=\"translate(" + num(plotleft(grc)) + "," + num(grc->height + plottop(grc)) + "),scale(" +
                          num(grc->scalex) + "," + num(-grc->scaley) + "),translate(" +
                          num(o.x1 - grc->xscalestart) + "," + num(o.y1 - grc->yscalestart) +
                          "),rotate(0,0,0)\" stroke-width=\"" + num(pw / grc->scalex) + "\" stroke=\"" +
                          svgrgb(stroke) + "\" ");
    if (o.transparent) svgwriteline(grc, QStringLiteral("fill-opacity=\"0.25\" "));
    svgwriteline(grc, "fill=\"" + (filled ? svgrgb(fill) : QStringLiteral("none")) + "\"");
    if (o.style != Tstrokedash::solid) {
      // The transform scales lengths up again, so pixel sizes are divided by scalex first: at 40
      // pixels per unit a dash of 5 pixels is written as 0.125. The stroke width above is treated
      // likewise.
      const QString dash = num(5 / grc->scalex);
      svgwriteline(grc, " stroke-dasharray=\"" + dash + "," + dash + "\"");
    }
    svgwriteline(grc, QStringLiteral("/>"));
  }
  if (grc->pdf) {
    const double px = (o.x1 - grc->xscalestart) * grc->scalex + plotleft(grc);
    // Measured upwards from the bottom of the plot area, which is already the PDF direction, so no
    // flip by the bitmap's height is needed.
    const double Yc = (o.y1 - grc->yscalestart) * grc->scaley + plotbottom(grc);
    // The angle is 0, so the matrix is a pure shift to (px, Yc), and the ellipse itself is written
    // about (0, 0).
    const double c = std::cos(0.0), s = std::sin(0.0);
    const QString prefix =
        num(c) + " " + num(s) + " " + num(-s) + " " + num(c) + " " + num(px) + " " + num(Yc) + " cm";
    pdfaddcontent(
        grc, pdfellipsepath(0, 0, o.r * grc->scalex, o.r * grc->scaley, true, filled, false, pdfrgb(stroke),
                            filled ? pdfrgb(fill) : QString(), pw,
                            o.transparent ? QStringLiteral("0.25 ca") : QStringLiteral("1 ca"), prefix));
  }
}

void ellipsepath(grcontextP grc, QPainter& canvas, double left, double right, double top, double bottom,
                 double angle, bool transparent, bool nofill) {
  const double xc = (left + right) / 2, yc = (top + bottom) / 2;
  // Control-point distances in world units. For a box from 0 to 10 the centre is 5 and ka about
  // 2.76, which puts the upper control points at 2.24 and 7.76.
  const double ka = bezierk * (right - left) / 2, kb = bezierk * (top - bottom) / 2;
  // From the left end through the top, the right end and the bottom back to the left end.
  std::array<double, 13> x = {left,  left,    xc - ka, xc,      xc + ka, right, right,
                              right, xc + ka, xc,      xc - ka, left,    left};
  std::array<double, 13> y = {yc,      yc + kb, top,    top,    top,     yc + kb, yc,
                              yc - kb, bottom,  bottom, bottom, yc - kb, yc};
  // Turned in world units, before scaling: with unequal axis scales the result is the true image
  // of the turned ellipse, not a turned image of it.
  turnpoints(x, y, xc, yc, angle);
  std::array<QPointF, 13> p;
  for (std::size_t i = 0; i < p.size(); ++i)
    p[i] = QPointF((x[i] - grc->xscalestart) * grc->scalex + plotleft(grc),
                   grc->height - (y[i] - grc->yscalestart) * grc->scaley + plottop(grc));
  // The 13 points are one start and four groups of three: two control points and an end point,
  // which also starts the next quarter.
  QPainterPath path(p[0]);
  for (std::size_t i = 1; i < p.size(); i += 3)
    path.cubicTo(p[i], p[i + 1], p[i + 2]);

  canvas.setOpacity(1);
  if (grc->filledpoly && !nofill) {
    Talphacolor base = canvas.pen().color().rgba();
    if (!grc->colors) base = grayvalue(base);
    const Talphacolor fill = withalpha(base, transparent ? 64 : 255);
    // The brush is a result as well as a tool: drawcolcircle reads the fill colour back from it
    // for the files.
    canvas.setBrush(QColor::fromRgba(fill));
    canvas.fillPath(path, canvas.brush());
  }
  // Stroked last, so that the fill doesn't cover the inner half of the outline.
  canvas.strokePath(path, canvas.pen());
}

void turnpoints(std::span<double> x, std::span<double> y, double cx, double cy, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // With spans of different length, the surplus coordinates of the longer one stay as they are.
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Both differences are taken before either coordinate is overwritten, as each new value needs
    // both old ones. A quarter turn about the origin takes (1, 0) to (0, 1).
    const double dx = x[i] - cx, dy = y[i] - cy;
    x[i] = cx + dx * c - dy * s;
    y[i] = cy + dx * s + dy * c;
  }
}

void arcbezierpiece(double x, double y, double w, double h, double start, double sweep, QPointF& startpoint,
                    QPointF& control1, QPointF& control2, QPointF& endpoint) {
  const double cx = x + w / 2, cy = y + h / 2, a = w / 2, b = h / 2;
  const double t = radians(start), s = radians(sweep), u = t + s;
  const double tanhalf = std::tan(s / 2);
  // The length of the control arms as a fraction of the ellipse's tangent vector, about 0.0466 for
  // 8 degrees. It takes the sign of the sweep and is 0 for a sweep of 0. The formula suits short
  // pieces; near 180 degrees the tangent grows without bound.
  const double alpha = std::sin(s) * (std::sqrt(4 + 3 * tanhalf * tanhalf) - 1) / 3;
  // The sine is subtracted because the angle runs clockwise while the page's y points up: 90
  // degrees is the lowest point of the ellipse.
  startpoint = QPointF(cx + a * std::cos(t), cy - b * std::sin(t));
  endpoint = QPointF(cx + a * std::cos(u), cy - b * std::sin(u));
  // The vector is the derivative of the point by the angle. Adding it at the start and subtracting
  // it at the end makes neighbouring pieces join without a kink.
  control1 = startpoint + alpha * QPointF(-a * std::sin(t), -b * std::cos(t));
  control2 = endpoint - alpha * QPointF(-a * std::sin(u), -b * std::cos(u));
}

void pdfarc(grcontextP grc, QPainter& canvas, double left, double bottom, double w, double h, double start,
            double sweep) {
  if (!finite({left, bottom, w, h, start, sweep})) return;
  QString startpoint;
  const QString pieces = arcpieces(left, bottom, w, h, start, sweep, startpoint);
  const QPen pen = canvas.pen();
  // S strokes without closing the path, so no chord is drawn between the arc's ends.
  pdfaddcontent(grc, num(canvaswidth(pen.widthF())) + " w " + pdfrgb(pen.color().rgba()) + " RG " +
                         startpoint + " m " + pieces + "S ");
}

void pdfsector(grcontextP grc, QPainter& canvas, double apexx, double apexy, double left, double bottom,
               double w, double h, double start, double sweep) {
  if (!finite({apexx, apexy, left, bottom, w, h, start, sweep})) return;
  QString startpoint;
  const QString pieces = arcpieces(left, bottom, w, h, start, sweep, startpoint);
  // The path runs from the apex by a line to the arc's start and along the pieces; b then closes
  // it back to the apex, fills it and strokes it.
  pdfaddcontent(grc, num(grc->penwidth) + " w " + pdfrgb(canvas.brush().color().rgba()) + " rg 0 0 0 RG " +
                         num(apexx) + " " + num(apexy) + " m " + startpoint + " l " + pieces + "b ");
}

}  // namespace lumo
