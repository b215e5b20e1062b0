#include "graph/grlines.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "graph/grcolors.h"
#include "graph/grpalette.h"
#include "graph/groutput.h"
#include "graph/grpixel.h"
#include "graph/grscale.h"

namespace lumo {

namespace {

// Segments per SVG element and PDF subpath of an open path: long paths are cut into pieces, each
// starting again at the last point of the one before.
constexpr std::size_t firstpiece = 30000;
constexpr std::size_t laterpiece = 30001;

namespace grlines {
QString num(double x) { return rendernumber(x); }
}  // namespace grlines

Talphacolor strokecolor(grcontextP grc, const grobject& o) { return grc->colors ? o.Color : opaqueblack; }

struct ends {
  double x1, y1, x2, y2;
};

// A segment's ends in pixels, after the log transforms and, with cut, the cut to the viewport
// (whose result is not consulted: what misses the viewport is hidden by the plot area's clip).
// False when the segment lies wholly beyond one edge, or an end is not a finite number.
bool pixelends(grcontextP grc, double x1, double y1, double x2, double y2, bool cut, ends& e) {
  if (grc->logx) {
    x1 = safelog10(x1);
    x2 = safelog10(x2);
  }
  if (grc->logy) {
    y1 = safelog10(y1);
    y2 = safelog10(y2);
  }
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  if (segmentoutside(grc, x1, y1, x2, y2)) return false;
  if (cut) clipline(x1, y1, x2, y2, grc->xscalestart, grc->xscaleend, grc->yscalestart, grc->yscaleend);
  topixel(grc, x1, y1);
  topixel(grc, x2, y2);
  e = {x1, y1, x2, y2};
  return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

QString svgline(const ends& e, double w, Talphacolor color) {
  return "<line x1=\"" + grlines::num(e.x1) + "\" y1=\"" + grlines::num(e.y1) + "\" x2=\"" +
         grlines::num(e.x2) + "\" y2=\"" + grlines::num(e.y2) + "\" stroke-width=\"" + grlines::num(w) +
         "\" stroke=\"" + svgrgb(color) + "\"";
}

QString pdfline(grcontextP grc, const ends& e, double w, Talphacolor color) {
  const double H = grc->bitmap.height();
  return grlines::num(w) + " w " + pdfrgb(color) + " RG " + grlines::num(e.x1) + " " +
         grlines::num(H - e.y1) + " m " + grlines::num(e.x2) + " " + grlines::num(H - e.y2) + " l S ";
}

// A vertex as the canvas path holds it.
struct canvaspoint {
  float x, y;
};

// The vertices of a Polyline or Polygon in pixels, through the log transforms. A vertex that is no
// finite number on the canvas is left out, as a missing pair is.
std::vector<canvaspoint> pathpoints(grcontextP grc, const grobject& o) {
  const std::size_t n = o.pointlistx.size();
  if (o.pointlisty.size() < n) throw rangeerror();
  std::vector<canvaspoint> points;
  points.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    double x = grc->logx ? safelog10(o.pointlistx[i]) : o.pointlistx[i];
    double y = grc->logy ? safelog10(o.pointlisty[i]) : o.pointlisty[i];
    topixel(grc, x, y);
    const canvaspoint p{static_cast<float>(x), static_cast<float>(y)};
    if (std::isfinite(p.x) && std::isfinite(p.y)) points.push_back(p);
  }
  return points;
}

QPolygonF canvaspolygon(const std::vector<canvaspoint>& points) {
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const canvaspoint& p : points)
    polygon.append(QPointF(p.x, p.y));
  return polygon;
}

QString pair(const canvaspoint& p) { return grlines::num(p.x) + " " + grlines::num(p.y); }
QString pagepair(const canvaspoint& p, double H) { return grlines::num(p.x) + " " + grlines::num(H - p.y); }

// The "d" attribute's text of points first to last, written point by point.
void svgpathdata(grcontextP grc, const std::vector<canvaspoint>& points, std::size_t first,
                 std::size_t last) {
  svgwrite(grc, "<path d=\"M " + pair(points[first]));
  for (std::size_t k = first + 1; k <= last; ++k)
    svgwrite(grc, (k == first + 1 ? QStringLiteral(" L ") : QStringLiteral(" ")) + pair(points[k]));
}

void drawerrorbar(grcontextP grc, int index, QPainter& canvas, bool vertical) {
  const grobject& o = *grc->grobjects[index];
  ends e;
  const bool visible = vertical ? pixelends(grc, o.x1, o.y1, o.x1, o.y2, false, e)
                                : pixelends(grc, o.x1, o.y1, o.x2, o.y1, false, e);
  if (!visible) return;
  const Talphacolor C = strokecolor(grc, o);
  const double pw = grc->penwidth;
  canvas.setOpacity(1);
  canvas.setPen(strokepen(C, pw, penstyle(o.style)));
  // The caps are 6 px long whatever the scale.
  const QLineF vbar[3] = {
      {e.x1, e.y1, e.x1, e.y2}, {e.x1 - 3, e.y1, e.x1 + 3, e.y1}, {e.x1 - 3, e.y2, e.x1 + 3, e.y2}};
  const QLineF hbar[3] = {
      {e.x1, e.y1, e.x2, e.y1}, {e.x1, e.y1 - 3, e.x1, e.y1 + 3}, {e.x2, e.y1 - 3, e.x2, e.y1 + 3}};
  canvas.drawLines(vertical ? vbar : hbar, 3);
  resetstroke(canvas);
  // The numbers of the exports are written only for an export: a screen draw of 10^5 bars would
  // otherwise spend most of its time on them.
  if (!grc->svg && !grc->pdf) return;

  const QString tail =
      "\" stroke=\"" + svgrgb(C) + "\" fill=\"none\" stroke-width=\"" + grlines::num(pw) + "\"/>";
  const double H = grc->bitmap.height();
  const QString head = pdfrgb(C) + " RG " + grlines::num(pw) + " w ";
  // The style shows on the canvas only.
  if (vertical) {
    const QString px = grlines::num(e.x1), l = grlines::num(e.x1 - 3), r = grlines::num(e.x1 + 3);
    const QString py1 = grlines::num(e.y1), py2 = grlines::num(e.y2), Y1 = grlines::num(H - e.y1),
                  Y2 = grlines::num(H - e.y2);
    if (grc->svg)
      svgwriteline(grc, "<path d=\"M " + px + " " + py1 + " L " + px + " " + py2 + " M " + l + " " + py1 +
                            " L " + r + " " + py1 + " M " + l + " " + py2 + " L " + r + " " + py2 + tail);
    if (grc->pdf)
      pdfaddcontent(grc, head + px + " " + Y1 + " m " + px + " " + Y2 + " l " + l + " " + Y1 + " m " + r +
                             " " + Y1 + " l " + l + " " + Y2 + " m " + r + " " + Y2 + " l S ");
  } else {
    const QString px1 = grlines::num(e.x1), px2 = grlines::num(e.x2), py = grlines::num(e.y1),
                  up = grlines::num(e.y1 - 3), down = grlines::num(e.y1 + 3);
    const double Y = H - e.y1;
    const QString Yt = grlines::num(Y), Yu = grlines::num(Y + 3), Yd = grlines::num(Y - 3);
    if (grc->svg)
      svgwriteline(grc, "<path d=\"M " + px1 + " " + py + " L " + px2 + " " + py + " M " + px1 + " " + up +
                            " L " + px1 + " " + down + " M " + px2 + " " + up + " L " + px2 + " " + down +
                            tail);
    if (grc->pdf)
      pdfaddcontent(grc, head + px1 + " " + Yt + " m " + px2 + " " + Yt + " l " + px1 + " " + Yu + " m " +
                             px1 + " " + Yd + " l " + px2 + " " + Yu + " m " + px2 + " " + Yd + " l S ");
  }
}

}  // namespace

Qt::PenStyle penstyle(Tstrokedash style) {
  switch (style) {
  case Tstrokedash::solid:
    return Qt::SolidLine;
  case Tstrokedash::dot:
    return Qt::DotLine;
  case Tstrokedash::dashdot:
    return Qt::DashDotLine;
  case Tstrokedash::dashdotdot:
    return Qt::DashDotDotLine;
  default:
    // A custom style has no pattern of its own here, and a value from a damaged file is some dash too.
    return Qt::DashLine;
  }
}

double strokewidth(grcontextP grc, const grobject& o) { return o.width == -1 ? grc->penwidth : o.width; }

QPen strokepen(Talphacolor color, double width, Qt::PenStyle style) {
  return QPen(QColor::fromRgba(color), std::max(0.0, width), style, Qt::FlatCap, Qt::MiterJoin);
}

void resetstroke(QPainter& canvas) {
  QPen pen = canvas.pen();
  pen.setStyle(Qt::SolidLine);
  pen.setWidthF(1);
  canvas.setPen(pen);
}

double canvaswidth(double width) { return static_cast<float>(std::max(0.0, width)); }

void addline(grcontextP grc, double x1, double y1, double x2, double y2, std::int32_t tag, Talphacolor color,
             Tstrokedash style, double width) {
  if (ismissing(x1) || ismissing(y1) || ismissing(x2) || ismissing(y2)) return;
  grobject* o = addobject(grc, otype::Line, x1, y1, x2, y2, tag, color);
  o->style = style;
  o->width = width;
}

void addarrow(grcontextP grc, double x1, double y1, double x2, double y2, std::int32_t tag, Talphacolor color,
              double headsize, double width, std::int32_t headkind) {
  if (ismissing(x1) || ismissing(y1) || ismissing(x2) || ismissing(y2)) return;
  grobject* o = addobject(grc, otype::Arrow, x1, y1, x2, y2, tag, color);
  o->r = headsize;
  o->width = width;
  o->symbol = headkind;
}

void addhoribarline(grcontextP grc, double x1, double x2, double y, std::int32_t tag, Talphacolor color,
                    Tstrokedash style) {
  addobject(grc, otype::Horibarline, x1, y, x2, y, tag, color)->style = style;
}

void addvertbarline(grcontextP grc, double y1, double y2, double x, std::int32_t tag, Talphacolor color,
                    Tstrokedash style) {
  addobject(grc, otype::Vertbarline, x, y1, x, y2, tag, color)->style = style;
}

void drawsegment(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  ends e;
  if (!pixelends(grc, o.x1, o.y1, o.x2, o.y2, true, e)) return;
  const Talphacolor C = strokecolor(grc, o);
  const double w = canvaswidth(strokewidth(grc, o));
  const bool dashed = o.style != Tstrokedash::solid;
  canvas.setOpacity(1);
  canvas.setPen(strokepen(C, w, penstyle(o.style)));
  canvas.drawLine(QPointF(e.x1, e.y1), QPointF(e.x2, e.y2));
  resetstroke(canvas);
  if (grc->svg) {
    svgwriteline(grc, svgline(e, w, C));
    if (dashed) svgwriteline(grc, QStringLiteral(" stroke-dasharray=\"5,5\""));
    svgwriteline(grc, QStringLiteral("/>"));
  }
  if (grc->pdf)
    pdfaddcontent(grc,
                  (dashed ? QStringLiteral("[5] 0 d ") : QStringLiteral("[] 0 d ")) + pdfline(grc, e, w, C));
}

void drawlinesetpaths(grcontextP grc, const grobject& set, QPainter& canvas) {
  canvas.setOpacity(1);
  QPen pen = strokepen(strokecolor(grc, set), canvaswidth(strokewidth(grc, set)), penstyle(set.style));
  // Flat-ended segments leave a notch at each joint; a bevel fills it and, unlike a mitre, adds no
  // spike where a noisy curve turns sharply.
  pen.setJoinStyle(Qt::BevelJoin);
  canvas.setPen(pen);
  QPolygonF path;
  std::uint32_t firstplace = 0, lastplace = 0;
  bool firstplaced = false, lastplaced = false;
  double endx = 0, endy = 0;  // where the chain's last segment ended
  // Segments that chain into no path (the bars of a relay plot) and whose ends fall in the cells
  // of one drawn a few times already add nothing to the eye.
  Tdrawnplaces drawn;
  auto flush = [&] {
    const bool lone = path.size() == 2 && firstplaced && lastplaced;
    if (path.size() >= 2 && !(lone && drawn.again(std::uint64_t(firstplace) << 32 | lastplace)))
      canvas.drawPolyline(path);
    path.clear();
  };
  auto extend = [&](double x, double y) {
    std::uint32_t place = 0;
    const bool placed = quarterpixel(x, y, place);
    // The chain's first segment is kept whole; later points in the cell of the last one move it.
    if (path.size() >= 2 && placed && lastplaced && place == lastplace) {
      path.back() = QPointF(x, y);
      return;
    }
    path.append(QPointF(x, y));
    if (path.size() == 1) {
      firstplace = place;
      firstplaced = placed;
    }
    lastplace = place;
    lastplaced = placed;
  };
  for (std::size_t k = 0, m = setelements(set); k < m; ++k) {
    ends e;
    if (!pixelends(grc, set.pointlistx[2 * k], set.pointlisty[2 * k], set.pointlistx[2 * k + 1],
                   set.pointlisty[2 * k + 1], true, e)) {
      flush();
      continue;
    }
    if (path.isEmpty() || e.x1 != endx || e.y1 != endy) {
      flush();
      extend(e.x1, e.y1);
    }
    extend(e.x2, e.y2);
    endx = e.x2;
    endy = e.y2;
  }
  flush();
  resetstroke(canvas);
}

void drawarrow(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  const double dx = o.x2 - o.x1, dy = o.y2 - o.y1;
  const bool head = o.r > 0 && dx * dx + dy * dy > 0 && (o.symbol == 0 || o.symbol == 1);
  ends e;
  if (!pixelends(grc, o.x1, o.y1, o.x2, o.y2, true, e)) return;
  const Talphacolor C = strokecolor(grc, o);
  const double w = canvaswidth(strokewidth(grc, o));
  canvas.setOpacity(1);
  canvas.setPen(strokepen(C, w, Qt::SolidLine));
  canvas.drawLine(QPointF(e.x1, e.y1), QPointF(e.x2, e.y2));

  // Two sides of length r at 30 degrees either side of the shaft, seen from the tip.
  const double theta = std::atan2(e.y1 - e.y2, e.x1 - e.x2);
  const double side = std::numbers::pi / 6;
  const QPointF tip(e.x2, e.y2);
  const QPointF h1(e.x2 + o.r * std::cos(theta - side), e.y2 + o.r * std::sin(theta - side));
  const QPointF h2(e.x2 + o.r * std::cos(theta + side), e.y2 + o.r * std::sin(theta + side));
  if (head) {
    if (o.symbol == 0) {
      canvas.drawLine(tip, h1);
      canvas.drawLine(tip, h2);
    } else {
      canvas.setBrush(QColor::fromRgba(C));
      canvas.drawPolygon(QPolygonF({tip, h1, h2, tip}));
      canvas.setBrush(Qt::NoBrush);
    }
  }
  resetstroke(canvas);

  const double H = grc->bitmap.height();
  if (grc->svg) {
    svgwriteline(grc, svgline(e, w, C) + "/>");
    if (head) {
      const QString c = svgrgb(C);
      const QString p1 = grlines::num(h1.x()) + " " + grlines::num(h1.y()),
                    p2 = grlines::num(h2.x()) + " " + grlines::num(h2.y());
      const QString t = grlines::num(e.x2) + " " + grlines::num(e.y2);
      if (o.symbol == 0)
        svgwriteline(grc,
                     "<path d=\"M " + p1 + " L " + t + " " + p2 + "\" fill=\"none\" stroke=\"" + c + "\"/>");
      else
        svgwriteline(
            grc, "<path d=\"M " + t + " L " + p1 + " " + p2 + "\" fill=\"" + c + "\" stroke=\"" + c + "\"/>");
    }
  }
  if (grc->pdf) {
    pdfaddcontent(grc, "[] 0 d " + pdfline(grc, e, w, C));
    if (head) {
      const QString path = grlines::num(h1.x()) + " " + grlines::num(H - h1.y()) + " m " +
                           grlines::num(e.x2) + " " + grlines::num(H - e.y2) + " l " + grlines::num(h2.x()) +
                           " " + grlines::num(H - h2.y()) + " l ";
      pdfaddcontent(grc, o.symbol == 0 ? path + "S " : pdfrgb(C) + " rg " + path + "f ");
    }
  }
}

void drawhoribarline(grcontextP grc, int index, QPainter& canvas) { drawerrorbar(grc, index, canvas, false); }

void drawvertbarline(grcontextP grc, int index, QPainter& canvas) { drawerrorbar(grc, index, canvas, true); }

void drawopenpath(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  const std::vector<canvaspoint> points = pathpoints(grc, o);
  if (points.empty()) return;
  const Talphacolor C = strokecolor(grc, o);
  const double w = canvaswidth(strokewidth(grc, o));
  canvas.setOpacity(1);
  canvas.setPen(strokepen(C, w, penstyle(o.style)));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawPolyline(canvaspolygon(points));

  // The style is not written: the files draw paths solid.
  const std::size_t last = points.size() - 1;
  const double H = grc->bitmap.height();
  std::size_t first = 0, end = std::min(last, firstpiece);
  for (;;) {
    if (grc->svg) {
      svgpathdata(grc, points, first, end);
      svgwriteline(
          grc, "\" stroke=\"" + svgrgb(C) + "\" fill=\"none\" stroke-width=\"" + grlines::num(w) + "\"/>");
    }
    if (grc->pdf) {
      const QString move = pagepair(points[first], H) + " m ";
      pdfaddcontent(grc, first == 0 ? pdfrgb(C) + " RG " + grlines::num(w) + " w " + move : move);
      for (std::size_t k = first + 1; k <= end; ++k)
        pdfaddcontent(grc, pagepair(points[k], H) + " l ");
      pdfaddcontent(grc, QStringLiteral("S "));
    }
    if (end >= last) break;
    first = end;
    end = std::min(last, first + laterpiece);
  }
}

void drawpolygon(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  std::vector<canvaspoint> points = pathpoints(grc, o);
  if (points.empty()) return;
  const std::size_t n = points.size();
  points.push_back(points.front());  // the closing copy of the first vertex

  const Talphacolor C = strokecolor(grc, o);
  const bool fill = !o.force_nofill && (o.fillColor != 0 || grc->filledpoly);
  Talphacolor base = C;  // without a fill colour of its own it fills in its outline colour at 25 %
  bool quarter = true;
  if (o.fillColor != 0) {
    base = o.colormapped ? gradientcolor(grc, o.fillValue) : o.fillColor;
    quarter = o.transparent;
  }
  if (!grc->colors) base = grayvalue(base);
  if (!fill) quarter = false;
  const Talphacolor fillcolor = (base & 0x00FFFFFF) | (quarter ? 0x40000000u : 0xFF000000u);
  const QString O = quarter ? QStringLiteral("0.25") : QStringLiteral("1");

  const QPolygonF polygon = canvaspolygon(points);
  canvas.setOpacity(1);
  if (fill) {
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor::fromRgba(fillcolor));
    canvas.drawPolygon(polygon);
  }
  canvas.setPen(strokepen(C, grc->penwidth, penstyle(o.style)));
  canvas.setBrush(Qt::NoBrush);
  if (!o.nostroke) canvas.drawPolyline(polygon);

  if (grc->svg) {
    svgpathdata(grc, points, 0, n);
    svgwriteline(grc, "\" stroke=\"" + (o.nostroke ? QStringLiteral("none") : svgrgb(C)) + "\" fill=\"" +
                          (fill ? svgrgb(fillcolor) : QStringLiteral("none")) + "\" stroke-width=\"" +
                          grlines::num(grc->penwidth) + "\" fill-opacity=\"" + O + "\"/>");
  }
  // What is neither filled nor outlined shows nothing, in PDF as on the canvas.
  if (grc->pdf && (fill || !o.nostroke)) {
    const double H = grc->bitmap.height();
    QString text = "q " + grlines::num(grc->penwidth) + " w " + pdfrgb(C) + " RG ";
    if (fill) text += pdfrgb(fillcolor) + " rg ";
    if (quarter) text += QStringLiteral("/GS1 gs ");
    text += pagepair(points[0], H) + " m ";
    for (std::size_t k = 1; k < n; ++k)
      text += pagepair(points[k], H) + " l ";
    text += !fill ? QStringLiteral("s ") : o.nostroke ? QStringLiteral("f ") : QStringLiteral("b ");
    pdfaddcontent(grc, text + "Q ");
  }
}

}  // namespace lumo
