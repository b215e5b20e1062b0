/*
 * Draws point markers and image symbols on a QPainter canvas and, when the graph has SVG or PDF
 * output open, writes the same shape there as text. The draw routines for markers all lead to
 * drawsymbol, which finds the pixel centre, fills one symbolframe from the symbol size and hands
 * it to paintcanvas, svgelement and pdfelement, so the three outputs share their measures.
 * Tdotstamps reuses paintcanvas to prepare small dot pictures, and drawimage takes a path of its
 * own for pictures from the slots. The add routines only append objects to the graph's list.
 */
#include "graph/grsymbols.h"

#include <QBuffer>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "graph/grcrisp.h"
#include "graph/grpdfellipse.h"
#include "graph/groutput.h"
#include "graph/grscale.h"
#include "graph/symbitmaps.h"

namespace lumo {

namespace {

// Where and how large a marker stands: the pixel centre, its y on the PDF page, and the sizes
// derived from the symbol size s.
struct symbolframe {
  // Pixel y grows downward and Y upward, so the same corner has opposite signs in the two systems:
  // the tip of an upright triangle is py - t on the canvas and Y + t on the page.
  double px, py;  // pixel centre
  double Y;       // page y of the centre: counted up from the bitmap's bottom edge
  double s;       // symbol size
  double d;       // half-size of most shapes
  double t;       // half-height of the triangles (the square root of 3 taken as 1.732)
  double q;       // reach of the star's slanting arms along each axis
};

namespace grsymbols {
QString num(double x) { return rendernumber(x); }
}  // namespace grsymbols

// Numbers separated by blanks.
QString nums(std::initializer_list<double> values) {
  QString text;
  for (double v : values) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += grsymbols::num(v);
  }
  return text;
}

enum class paint { filled, outline, lines };

// Decides pen and brush for the canvas only; svgelement and pdfelement choose fill or stroke in
// their own cases. A new marker kind therefore needs a case in all of them, and one left out here
// is painted as a filled shape.
paint paintof(otype kind) {
  switch (kind) {
  case otype::Cross:
  case otype::Crossx:
  case otype::Star:
    return paint::lines;
  case otype::Square:
  case otype::Triangle:
  case otype::Circle:
  case otype::Diamond:
  case otype::Oval:
  case otype::Invtri:
    return paint::outline;
  default:
    return paint::filled;
  }
}

// The sign of apex turns the shape: with py 100, an apex of -2.598 puts the tip at 97.402 and the
// base at 102.598, so it points up. The point lies at half the height, not at the centre of
// gravity.
QPolygonF triangle(const symbolframe& f, double apex) {
  return {{QPointF(f.px, f.py + apex), QPointF(f.px - f.d, f.py - apex), QPointF(f.px + f.d, f.py - apex),
           QPointF(f.px, f.py + apex)}};
}

QPolygonF diamond(const symbolframe& f) {
  return {{QPointF(f.px, f.py - f.d), QPointF(f.px - f.d, f.py), QPointF(f.px, f.py + f.d),
           QPointF(f.px + f.d, f.py), QPointF(f.px, f.py - f.d)}};
}

// Sets opacity, pen and brush itself, so it does not depend on what was painted before, but it
// leaves them changed on the canvas for whatever is painted next.
void paintcanvas(QPainter& canvas, otype kind, const symbolframe& f, Talphacolor color) {
  const QColor c = QColor::fromRgba(color);
  canvas.setOpacity(1);
  if (paintof(kind) == paint::filled) {
    // Without a pen the filled shape ends at its computed edge; a 1 px outline would add half a
    // pixel all round.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(c);
  } else {
    // Flat caps end the arms of the crosses and the star exactly at their end points, and mitred
    // joins keep the corners of squares, triangles and diamonds pointed.
    canvas.setPen(QPen(c, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    canvas.setBrush(Qt::NoBrush);
  }
  const double px = f.px, py = f.py, s = f.s, d = f.d, q = f.q;
  const QRectF box(px - d, py - d, 2 * d, 2 * d);
  switch (kind) {
  case otype::Dot:
  case otype::Circle:
    canvas.drawEllipse(box);
    break;
  case otype::Oval:
    canvas.drawEllipse(QRectF(px - d, py - s, 2 * d, 2 * s));
    break;
  case otype::Square:
  case otype::Filledsq: {
    // The braces end the life of crisp with this case. They are also required by the language,
    // since a switch may not jump past an initialised variable into a later label.
    Tcrispedges crisp(canvas);
    canvas.drawRect(box);
    break;
  }
  case otype::Linesymbol: {
    Tcrispedges crisp(canvas);
    canvas.drawRect(QRectF(px - d, py - s, 2 * d, 2 * s));
    break;
  }
  case otype::Bar: {
    Tcrispedges crisp(canvas);
    canvas.drawRect(QRectF(px - s, py - d, 2 * s, 2 * d));
    break;
  }
  case otype::Cross: {
    Tcrispedges crisp(canvas);
    canvas.drawLine(QPointF(px - d, py), QPointF(px + d, py));
    canvas.drawLine(QPointF(px, py - d), QPointF(px, py + d));
    break;
  }
  case otype::Crossx:
    canvas.drawLine(QPointF(px - d, py - d), QPointF(px + d, py + d));
    canvas.drawLine(QPointF(px - d, py + d), QPointF(px + d, py - d));
    break;
  case otype::Star:
    // The slanting arms are drawn before crisp exists, so it affects only the upright and level
    // arms in the block below.
    canvas.drawLine(QPointF(px - q, py - q), QPointF(px + q, py + q));
    canvas.drawLine(QPointF(px - q, py + q), QPointF(px + q, py - q));
    {
      Tcrispedges crisp(canvas);
      canvas.drawLine(QPointF(px, py - d), QPointF(px, py + d));
      canvas.drawLine(QPointF(px - d, py), QPointF(px + d, py));
    }
    break;
  case otype::Triangle:
  case otype::Filledtri:
    canvas.drawPolygon(triangle(f, -f.t));
    break;
  case otype::Invtri:
  case otype::Fillinvtri:
    canvas.drawPolygon(triangle(f, f.t));
    break;
  case otype::Diamond:
  case otype::Filldiamond:
    canvas.drawPolygon(diamond(f));
    break;
  default:
    break;
  }
}

// Returns one complete element; C is the colour text, put into whichever of the three endings
// suits the kind. Coordinates are canvas pixels with y downward, so the signs match those in
// paintcanvas.
QString svgelement(otype kind, const symbolframe& f, const QString& C) {
  const double px = f.px, py = f.py, s = f.s, d = f.d, t = f.t, q = f.q;
  // Each ending supplies the paint attributes and closes the element, so a case must append
  // exactly one of them, as its last part.
  const QString filled = "fill=\"" + C + "\" stroke=\"none\"/>";
  const QString outline = "stroke=\"" + C + "\" fill=\"none\"/>";
  const QString lines = "stroke-width=\"1\" stroke=\"" + C + "\"/>";
  // Takes the size before the position and leaves the element open, ending in a blank for the
  // attributes that follow.
  auto rect = [](double w, double h, double x, double y) {
    return "<rect width=\"" + grsymbols::num(w) + "\" height=\"" + grsymbols::num(h) + "\" x=\"" +
           grsymbols::num(x) + "\" y=\"" + grsymbols::num(y) + "\" ";
  };
  const QString centre = "cx=\"" + grsymbols::num(px) + "\" cy=\"" + grsymbols::num(py) + "\" ";
  switch (kind) {
  case otype::Dot:
    return "<circle " + centre + "r=\"" + grsymbols::num(d) + "\" " + filled;
  case otype::Cross:
    return "<path d=\"M " + nums({px - d, py}) + " L " + nums({px + d, py}) + " M " + nums({px, py - d}) +
           " L " + nums({px, py + d}) + "\" " + lines;
  case otype::Square:
    return rect(2 * d, 2 * d, px - d, py - d) + outline;
  case otype::Crossx:
    return "<path d=\"M " + nums({px - d, py - d}) + " L " + nums({px + d, py + d}) + " M " +
           nums({px - d, py + d}) + " L " + nums({px + d, py - d}) + "\" " + lines;
  case otype::Triangle:
    // The numbers after L are read in pairs, each a further line. The outline returns to its first
    // point explicitly because nothing else closes the path.
    return "<path d=\"M " + nums({px, py - t}) + " L " + nums({px - d, py + t, px + d, py + t, px, py - t}) +
           "\" " + outline;
  case otype::Circle:
    return "<circle " + centre + "r=\"" + grsymbols::num(d) + "\" " + outline;
  case otype::Diamond:
    return "<path d=\"M " + nums({px, py - d}) + " L " +
           nums({px - d, py, px, py + d, px + d, py, px, py - d}) + "\" " + outline;
  case otype::Linesymbol:
    // The height d equals the 2 * s used on the canvas, since drawsymbol sets d to twice s. The
    // bar below uses the same equality for its width.
    return rect(2 * d, d, px - d, py - s) + filled;
  case otype::Bar:
    return rect(d, 2 * d, px - s, py - d) + filled;
  case otype::Filledsq:
    return rect(2 * d, 2 * d, px - d, py - d) + filled;
  case otype::Star:
    return "<path d=\"M " + nums({px - q, py - q}) + " L " + nums({px + q, py + q}) + " M " +
           nums({px - q, py + q}) + " L " + nums({px + q, py - q}) + " M " + nums({px, py - d}) + " L " +
           nums({px, py + d}) + " M " + nums({px - d, py}) + " L " + nums({px + d, py}) + "\" " + lines;
  case otype::Oval:
    return "<ellipse " + centre + "rx=\"" + grsymbols::num(d) + "\" ry=\"" + grsymbols::num(s) + "\" " +
           outline;
  case otype::Filledtri:
    // The return to the tip is left out here, as filling closes an open path by itself.
    return "<path d=\"M " + nums({px, py - t}) + " L " + nums({px - d, py + t, px + d, py + t}) + "\" " +
           filled;
  case otype::Invtri:
    return "<path d=\"M " + nums({px, py + t}) + " L " + nums({px - d, py - t, px + d, py - t, px, py + t}) +
           "\" " + outline;
  case otype::Fillinvtri:
    return "<path d=\"M " + nums({px, py + t}) + " L " + nums({px - d, py - t, px + d, py - t}) + "\" " +
           filled;
  case otype::Filldiamond:
    return "<path d=\"M " + nums({px, py - d}) + " L " + nums({px - d, py, px, py + d, px + d, py}) + "\" " +
           filled;
  default:
    return {};
  }
}

// Returns content stream operators with the numbers before the operator, each piece ending in a
// blank so that further content can follow directly. P holds the colour components, used with RG
// for strokes and rg for fills.
QString pdfelement(otype kind, const symbolframe& f, const QString& P) {
  const double px = f.px, Y = f.Y, s = f.s, d = f.d, t = f.t, q = f.q;
  const QString stroke = P + " RG 1 w ";
  const QString fill = P + " rg ";
  switch (kind) {
  case otype::Dot:
    return pdfellipsepath(px, Y, d, d, false, true, false, QString(), P, 1, QString(), QString());
  case otype::Cross:
    // Capital S strokes the two arms as they are; the outlined shapes below end in small s, which
    // first closes the path back to its start.
    return stroke + nums({px - d, Y}) + " m " + nums({px + d, Y}) + " l " + nums({px, Y - d}) + " m " +
           nums({px, Y + d}) + " l S ";
  case otype::Square:
    // The operator re takes the lower left corner, which is Y - d because page y counts upward;
    // the SVG rectangle starts from the upper left corner instead.
    return stroke + nums({px - d, Y - d, 2 * d, 2 * d}) + " re S ";
  case otype::Crossx:
    return stroke + nums({px - d, Y + d}) + " m " + nums({px + d, Y - d}) + " l " + nums({px - d, Y - d}) +
           " m " + nums({px + d, Y + d}) + " l S ";
  case otype::Triangle:
    return stroke + nums({px, Y + t}) + " m " + nums({px - d, Y - t}) + " l " + nums({px + d, Y - t}) +
           " l s ";
  case otype::Circle:
    return pdfellipsepath(px, Y, d, d, true, false, false, P, QString(), 1, QString(), QString());
  case otype::Diamond:
    // The open diamond is stroked a little heavier than the other outlines.
    return P + " RG 1.5 w " + nums({px, Y + d}) + " m " + nums({px - d, Y}) + " l " + nums({px, Y - d}) +
           " l " + nums({px + d, Y}) + " l s ";
  case otype::Linesymbol:
    return fill + nums({px - d, Y - s, 2 * d, d}) + " re f ";
  case otype::Bar:
    return fill + nums({px - s, Y - d, d, 2 * d}) + " re f ";
  case otype::Filledsq:
    return fill + nums({px - d, Y - d, 2 * d, 2 * d}) + " re f ";
  case otype::Star:
    return stroke + nums({px - q, Y + q}) + " m " + nums({px + q, Y - q}) + " l " + nums({px - q, Y - q}) +
           " m " + nums({px + q, Y + q}) + " l " + nums({px, Y + d}) + " m " + nums({px, Y - d}) + " l " +
           nums({px - d, Y}) + " m " + nums({px + d, Y}) + " l S ";
  case otype::Oval:
    // The same helper as for the circle, but with radii d across and s up, so the oval is twice as
    // wide as it is high.
    return pdfellipsepath(px, Y, d, s, true, false, false, P, QString(), 1, QString(), QString());
  case otype::Filledtri:
    return fill + nums({px, Y + t}) + " m " + nums({px - d, Y - t}) + " l " + nums({px + d, Y - t}) + " l f ";
  case otype::Invtri:
    return stroke + nums({px, Y - t}) + " m " + nums({px - d, Y + t}) + " l " + nums({px + d, Y + t}) +
           " l s ";
  case otype::Fillinvtri:
    return fill + nums({px, Y - t}) + " m " + nums({px - d, Y + t}) + " l " + nums({px + d, Y + t}) + " l f ";
  case otype::Filldiamond:
    return fill + nums({px, Y + d}) + " m " + nums({px - d, Y}) + " l " + nums({px, Y - d}) + " l " +
           nums({px + d, Y}) + " l f ";
  default:
    return {};
  }
}

// The sequence every marker kind shares; kind is the shape to draw the object as.
void drawsymbol(grcontextP grc, int index, QPainter& canvas, otype kind) {
  const double s = grc->symbolsize;
  // Leaves before anything is painted or written, so a hidden marker is missing from the files as
  // well as from the bitmap.
  if (s == 0) return;
  if (grc->pointsymbols) kind = otype::Dot;
  // The index is not checked here; the caller must pass one that exists in the object list.
  const grobject& o = *grc->grobjects[index];
  symbolframe f;
  // The frame starts out unset, and this call supplies the pixel centre; when it returns false
  // there is nothing to draw in any output.
  if (!pointpixel(grc, o, f.px, f.py)) return;
  // With a bitmap 400 px high, a centre at py 100 gets Y 300.
  f.Y = grc->bitmap.height() - f.py;
  f.s = s;
  f.d = 2 * s;
  // With the height 2t = 3.464s and the base 2d = 4s, all three sides come to about 4s, so the
  // triangle is equilateral.
  f.t = 1.732 * s;
  // An arm reaching 1.414s along both axes is about 2s long, the same as the upright arms. For s =
  // 1.5 the frame holds d = 3, t = 2.598 and q = 2.121.
  f.q = 1.414 * s;
  // With colours off the object's own alpha is dropped along with its colour.
  const Talphacolor color = grc->colors ? o.Color : opaqueblack;
  paintcanvas(canvas, kind, f, color);
  if (grc->svg) svgwriteline(grc, svgelement(kind, f, svgrgb(color)));
  if (grc->pdf) pdfaddcontent(grc, pdfelement(kind, f, pdfrgb(color)));
}

}  // namespace

QStringList base64lines(const QImage& picture) {
  QByteArray png;
  // The buffer writes into png, so the picture is encoded in memory without a temporary file.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  const QByteArray text = png.toBase64();
  QStringList lines;
  // The last line takes what remains: 100 characters give lines of 76 and 24. An empty text gives
  // an empty list, which drawimage allows for.
  for (qsizetype k = 0; k < text.size(); k += 76)
    lines.append(QString::fromLatin1(text.mid(k, 76)));
  return lines;
}

// Tests two runs of otype by their order, so moving an enumerator or inserting one inside a run
// changes the answer.
bool ismarker(otype kind) {
  return (kind >= otype::Dot && kind <= otype::Oval) ||
         (kind >= otype::Filledtri && kind <= otype::Filldiamond);
}

// A marker has a single position, so this and the add routines below pass the same x and y for
// both coordinate pairs of addobject.
void addcross(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Cross, x, y, x, y, tag, color);
}
void addsquare(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Square, x, y, x, y, tag, color);
}
void addcrossx(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Crossx, x, y, x, y, tag, color);
}
void addtriangle(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Triangle, x, y, x, y, tag, color);
}
void addcircle(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Circle, x, y, x, y, tag, color);
}
void adddiamond(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Diamond, x, y, x, y, tag, color);
}
void addlinesymbol(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Linesymbol, x, y, x, y, tag, color);
}
void addbar(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Bar, x, y, x, y, tag, color);
}
void addfilledsq(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Filledsq, x, y, x, y, tag, color);
}
void addstar(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Star, x, y, x, y, tag, color);
}
void addoval(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Oval, x, y, x, y, tag, color);
}
void addfilledtri(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Filledtri, x, y, x, y, tag, color);
}
void addinvtri(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Invtri, x, y, x, y, tag, color);
}
void addfillinvtri(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Fillinvtri, x, y, x, y, tag, color);
}
void addfilldiamond(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Filldiamond, x, y, x, y, tag, color);
}

void drawdot(grcontextP grc, int index, QPainter& canvas) { drawsymbol(grc, index, canvas, otype::Dot); }

Tdotstamps::Tdotstamps(grcontextP grc, Talphacolor color)
    : size_(grc->symbolsize),
      color_(QColor::fromRgba(grc->colors ? color : opaqueblack)),
      margin_(static_cast<int>(std::ceil(2 * std::max(0.0, grc->symbolsize))) + 2) {}

void Tdotstamps::stamp(QPainter& canvas, double px, double py) {
  if (size_ == 0) return;
  // Rounding down rather than toward zero keeps the fraction positive left of the origin: px =
  // -0.3 gives x = -1 and a fraction of 0.7.
  const double x = std::floor(px), y = std::floor(py);
  // For px = 10.6 the fraction 0.6 falls in quarter 2. The limit of 3 is needed because a tiny
  // negative px can round to a fraction of exactly 1, which would give index 4.
  const int qx = std::min(3, static_cast<int>((px - x) * 4)),
            qy = std::min(3, static_cast<int>((py - y) * 4));
  QImage& picture = pictures_[4 * qy + qx];
  // A null picture marks a place not used yet, so at most sixteen are painted, each on first need.
  // It keeps the render hints the canvas had at that moment.
  if (picture.isNull()) {
    picture = QImage(2 * margin_ + 1, 2 * margin_ + 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before the dot is composed onto
    // it.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHints(canvas.renderHints());
    symbolframe f{};
    // The dot is painted at the middle of its quarter: quarter 2 stands at 0.625, so a centre at
    // 10.6 is shown at 10.625.
    f.px = margin_ + (qx + 0.5) / 4;
    f.py = margin_ + (qy + 0.5) / 4;
    f.s = size_;
    f.d = 2 * size_;
    paintcanvas(p, otype::Dot, f, color_.rgba());
  }
  canvas.setOpacity(1);
  // The offset is a whole number of pixels, so on an unscaled canvas the picture is copied without
  // resampling and its edge stays as painted.
  canvas.drawImage(QPointF(x - margin_, y - margin_), picture);
}
void drawcross(grcontextP grc, int index, QPainter& canvas) { drawsymbol(grc, index, canvas, otype::Cross); }
void drawsquare(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Square);
}
void drawcrossx(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Crossx);
}
void drawtriangle(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Triangle);
}
void drawcircle(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Circle);
}
void drawdiamond(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Diamond);
}
void drawlinesymbol(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Linesymbol);
}
void drawbar(grcontextP grc, int index, QPainter& canvas) { drawsymbol(grc, index, canvas, otype::Bar); }
void drawfilledsq(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Filledsq);
}
void drawstar(grcontextP grc, int index, QPainter& canvas) { drawsymbol(grc, index, canvas, otype::Star); }
void drawoval(grcontextP grc, int index, QPainter& canvas) { drawsymbol(grc, index, canvas, otype::Oval); }
void drawfilledtri(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Filledtri);
}
void drawinvtri(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Invtri);
}
void drawfillinvtri(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Fillinvtri);
}
void drawfilldiamond(grcontextP grc, int index, QPainter& canvas) {
  drawsymbol(grc, index, canvas, otype::Filldiamond);
}

void drawimage(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  // A slot number from outside (a basket file) that names no slot draws like an empty slot.
  if (o.symbol < 1 || o.symbol > Tsymbitmaps::count) return;
  const QImage& picture = symbitmaps()[o.symbol];
  if (picture.isNull()) return;
  double px, py;
  if (!pointpixel(grc, o, px, py)) return;
  // A size of 3 shows the picture at its own pixel size; at 1.5 a picture of 40 by 20 becomes 20
  // by 10.
  const double k = grc->symbolsize / 3;
  const double w = k * picture.width(), h = k * picture.height();
  const double left = px - w / 2, top = py - h / 2;

  // The hint is remembered and put back after drawing, so smoothing for this picture does not
  // carry over to later objects.
  const bool smooth = canvas.testRenderHint(QPainter::SmoothPixmapTransform);
  canvas.setOpacity(1);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
  canvas.drawImage(QRectF(left, top, w, h), picture, QRectF(0, 0, picture.width(), picture.height()));
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, smooth);

  if (grc->svg) {
    // One element; only the base64 text is broken into lines.
    QStringList lines = base64lines(picture);
    // With no text at all the list would be empty, and first() and last() need an entry to work
    // on.
    if (lines.isEmpty()) lines.append(QString());
    lines.first().prepend("<image preserveAspectRatio=\"none\" width=\"" + grsymbols::num(w) +
                          "\" height=\"" + grsymbols::num(h) + "\" x=\"" + grsymbols::num(left) + "\" y=\"" +
                          grsymbols::num(top) + "\" xlink:href=\"data:image/png;base64,");
    // When the text fits on one line, first and last are the same entry, which then carries both
    // the opening and the closing of the element.
    lines.last().append(QStringLiteral("\"/>"));
    for (const QString& line : lines)
      svgwriteline(grc, line);
  }
}

}  // namespace lumo
