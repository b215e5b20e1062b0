#include "graph/grrender.h"

#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "graph/grareas.h"
#include "graph/graxes.h"
#include "graph/grcolors.h"
#include "graph/grcrisp.h"
#include "graph/grellipse.h"
#include "graph/grfont.h"
#include "graph/grlegend.h"
#include "graph/grlines.h"
#include "graph/groutput.h"
#include "graph/grraster.h"
#include "graph/grrepel.h"
#include "graph/grscale.h"
#include "graph/grsymbols.h"
#include "graph/grtext.h"
#include "graph/grttfont.h"
#include "graph/grwatch.h"
#include "graph/symbitmaps.h"
#include "numlib/codepage.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

// Saves the canvas state and restores it at the end of the scope, also when drawing throws.
class canvasstate {
public:
  explicit canvasstate(QPainter& canvas) : canvas_(canvas) { canvas_.save(); }
  ~canvasstate() { canvas_.restore(); }
  canvasstate(const canvasstate&) = delete;
  canvasstate& operator=(const canvasstate&) = delete;

private:
  QPainter& canvas_;
};

QString num(double x) { return rendernumber(x); }

QString tendigits(std::int64_t offset) {
  return QStringLiteral("%1").arg(static_cast<qlonglong>(offset), 10, 10, QLatin1Char('0'));
}

// The drawing's physical size is the screen's: a pixel is 1/96 inch, 0.75 pt.
void writesvghead(grcontextP grc, int W, int H, const QRectF& plot) {
  const QString w = num(W), h = num(H);
  svgwriteline(grc, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
                                   "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 ") +
                        w + " " + h + "\" width=\"" + num(0.75 * W) + "pt\" height=\"" + num(0.75 * H) + "pt\">");
  svgwriteline(grc, QStringLiteral("<defs>"));
  svgwriteline(grc, QStringLiteral("  <clipPath id=\"cliprect\">"));
  svgwriteline(grc, "    <rect x=\"" + num(plot.x()) + "\" y=\"" + num(plot.y()) + "\" width=\"" +
                        num(plot.width()) + "\" height=\"" + num(plot.height()) + "\" />");
  svgwriteline(grc, QStringLiteral("  </clipPath>"));
  svgwriteline(grc, QStringLiteral("</defs>"));
  // A viewer's own background does not show through.
  svgwriteline(grc, "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"white\"/>");
}

// The image of the first Matrix: its cut to the viewport, one hex digit pair per channel, row by
// row from the top. A cut of no pixels (the Matrix beside the viewport, or with an empty extent)
// is written as one white pixel, since the page resources name the image all the same.
void writepdfimage(grcontextP grc, const grobject& o) {
  const double m = static_cast<double>(o.matrix.length() - 1);  // rows
  const double n = static_cast<double>(o.matrix.width() - 1);   // columns
  double left = n * (grc->xscalestart - o.x1) / (o.x2 - o.x1);
  if (left < 0) left = 0;
  double top = m * (1 - (grc->yscaleend - o.y1) / (o.y2 - o.y1));
  if (top < 0) top = 0;
  const double right = n * (grc->xscaleend - o.x1) / (o.x2 - o.x1);
  const double bottom = m * (1 - (grc->yscalestart - o.y1) / (o.y2 - o.y1));
  double w = std::trunc(right - left), h = std::trunc(bottom - top);
  constexpr double maxside = 2147483647.0;
  const bool blank =
      !(m >= 1 && n >= 1 && w >= 1 && h >= 1 && w <= maxside && h <= maxside && matrixmeetsviewport(grc, o));
  if (blank) w = h = 1;
  const double col0 = std::trunc(left), row0 = std::trunc(top);

  pdfwriteline(grc, QStringLiteral("6 0 obj << /Type /XObject /Subtype /Image"));
  pdfwriteline(grc, "/Width " + num(w));
  pdfwriteline(grc, "/Height " + num(h));
  pdfwriteline(grc, QStringLiteral("/ColorSpace /DeviceRGB /BitsPerComponent 8"));
  if (o.colormapped) pdfwriteline(grc, QStringLiteral("/Interpolate true"));
  pdfwriteline(grc, "/Length " + num(6 * w * h + 2) + " /Filter /ASCIIHexDecode >>");
  pdfwriteline(grc, QStringLiteral("stream"));

  // The data line can run to megabytes; it goes out in pieces.
  static const char hex[] = "0123456789ABCDEF";
  QByteArray chunk;
  chunk.reserve(1 << 16);
  for (double r = 0; r < h; ++r) {
    for (double c = 0; c < w; ++c) {
      Talphacolor color = 0xFFFFFFFF;
      if (!blank) {
        const double sr = row0 + r, sc = col0 + c;
        color =
            sr < m && sc < n
                ? rastercolor(
                      grc, o.matrix[static_cast<std::ptrdiff_t>(sr) + 1][static_cast<std::ptrdiff_t>(sc) + 1])
                : 0xFFFFFFFF;  // beyond the cells: white, as on the screen
      }
      for (int shift : {20, 16, 12, 8, 4, 0})
        chunk.append(hex[(color >> shift) & 0xF]);
      if (chunk.size() >= (1 << 16) - 6) {
        pdfwritebytes(grc, chunk);
        chunk.clear();
      }
    }
  }
  chunk.append("> endstream endobj\r\n");
  pdfwritebytes(grc, chunk);
}

// Object 5, the font: the graph font's subset with its parts as objects C + 1 to C + 4, or, when
// it cannot be embedded, the font named with the code page.
void writepdffont(grcontextP grc, pdfwriter& pdf, int C) {
  if (!pdf.font.embedded()) {
    pdf.objectoffset[5] = pdf.offset;
    QString font = grc->font;
    font.remove(QLatin1Char(' '));
    // The text is written in the code page: without the encoding a viewer would read its accented
    // bytes by the standard encoding ("°" and "µ" as other glyphs).
    pdfwriteline(
        grc, "5 0 obj<</Type /Font /Subtype /TrueType /BaseFont /" + font + " /Encoding /WinAnsiEncoding>>");
    pdfwriteline(grc, QStringLiteral("endobj"));
    return;
  }
  pdf.font.write(
      5, C + 1, [&](int k) { pdf.objectoffset[k] = pdf.offset; },
      [&](const QString& line) { pdfwriteline(grc, line); },
      [&](const QByteArray& bytes) { pdfwritebytes(grc, bytes); });
}

// Object 4, the page's resources, with the fonts given.
void writepdfresources(grcontextP grc, const pdfwriter& pdf, const QString& fonts) {
  pdfwriteline(grc, "4 0 obj<</Font <<" + fonts + ">> /ExtGState << /GS1 <</ca 0.25>> >>");
  if (pdf.hasmatrix) pdfwriteline(grc, QStringLiteral("/ProcSet [/PDF /ImageB] /XObject << /Im1 6 0 R >>"));
  pdfwriteline(grc, QStringLiteral(">>"));
  pdfwriteline(grc, QStringLiteral("endobj"));
}

void writepdfhead(grcontextP grc, pdfwriter& pdf, int W, int H, int C, const grobject* matrix) {
  auto object = [&](int k) { pdf.objectoffset[k] = pdf.offset; };
  pdfwriteline(grc, QStringLiteral("%PDF-1.4"));
  object(1);
  pdfwriteline(grc, QStringLiteral("1 0 obj <</Type /Catalog /Pages 2 0 R>>"));
  pdfwriteline(grc, QStringLiteral("endobj"));
  object(2);
  pdfwriteline(grc, QStringLiteral("2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>>"));
  pdfwriteline(grc, QStringLiteral("endobj"));
  object(3);
  pdfwriteline(grc, QStringLiteral("3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 ") +
                        num(W) + " " + num(H) + "] /Contents " + num(C) + " 0 R>>");
  pdfwriteline(grc, QStringLiteral("endobj"));
  object(4);
  writepdfresources(grc, pdf, QStringLiteral("/F1 5 0 R"));
  pdf.font.load(graphfont(grc));
  if (matrix) {
    object(6);
    writepdfimage(grc, *matrix);
  }
  object(C);
  pdfwriteline(grc, num(C) + " 0 obj");
  pdf.content.clear();
}

void writepdftail(grcontextP grc, pdfwriter& pdf, int C) {
  pdfwriteline(grc, "<< /Length " + num(pdf.content.size()) + ">>");
  pdfwriteline(grc, QStringLiteral("stream"));
  // The content already ends with CR LF: it is written as one line, so an empty line follows.
  pdfwritebytes(grc, pdf.content + crlf);
  pdfwriteline(grc, QStringLiteral("endstream"));
  pdfwriteline(grc, QStringLiteral("endobj"));
  writepdffont(grc, pdf, C);
  const int last = pdf.font.embedded() ? C + 4 : C;
  const std::int64_t xref = pdf.offset;
  pdfwriteline(grc, QStringLiteral("xref"));
  pdfwriteline(grc, "0 " + num(last + 1));
  pdfwriteline(grc, tendigits(0) + " 65535 f");
  // Objects 1 to 5, the image when there is one, the content, and the embedded font's parts.
  for (int k = 1; k <= last; ++k)
    pdfwriteline(grc, tendigits(pdf.objectoffset[k]) + " 00000 n");
  pdfwriteline(grc, "trailer <</Size " + num(last + 1) + "/Root 1 0 R>>");
  pdfwriteline(grc, QStringLiteral("startxref"));
  pdfwriteline(grc, num(xref));
  pdfwriteline(grc, QStringLiteral("%%EOF"));
  pdf.font.writefallbackupdate(
      last + 1, xref, [&] { return pdf.offset; },
      [&](const QString& fonts) { writepdfresources(grc, pdf, fonts); },
      [&](const QString& line) { pdfwriteline(grc, line); },
      [&](const QByteArray& bytes) { pdfwritebytes(grc, bytes); });
}

void drawobject(grcontextP grc, int index, QPainter& canvas) {
  switch (grc->grobjects[index]->otyp) {
  case otype::Dot:
    drawdot(grc, index, canvas);
    break;
  case otype::Cross:
    drawcross(grc, index, canvas);
    break;
  case otype::Square:
    drawsquare(grc, index, canvas);
    break;
  case otype::Crossx:
    drawcrossx(grc, index, canvas);
    break;
  case otype::Triangle:
    drawtriangle(grc, index, canvas);
    break;
  case otype::Circle:
    drawcircle(grc, index, canvas);
    break;
  case otype::Diamond:
    drawdiamond(grc, index, canvas);
    break;
  case otype::Linesymbol:
    drawlinesymbol(grc, index, canvas);
    break;
  case otype::Bar:
    drawbar(grc, index, canvas);
    break;
  case otype::Filledsq:
    drawfilledsq(grc, index, canvas);
    break;
  case otype::Star:
    drawstar(grc, index, canvas);
    break;
  case otype::Oval:
    drawoval(grc, index, canvas);
    break;
  case otype::Filledtri:
    drawfilledtri(grc, index, canvas);
    break;
  case otype::Invtri:
    drawinvtri(grc, index, canvas);
    break;
  case otype::Fillinvtri:
    drawfillinvtri(grc, index, canvas);
    break;
  case otype::Filldiamond:
    drawfilldiamond(grc, index, canvas);
    break;
  case otype::Image:
    drawimage(grc, index, canvas);
    break;
  case otype::Ellipse:
    drawellipsefigure(grc, index, canvas);
    break;
  case otype::Txt:
    drawtxt(grc, index, canvas);
    break;
  case otype::TxtRight:
    drawtxtright(grc, index, canvas);
    break;
  case otype::TxtCenter:
    drawtxtcenter(grc, index, canvas);
    break;
  case otype::TxtRot:
    drawtxtrot(grc, index, canvas);
    break;
  case otype::Line:
    drawsegment(grc, index, canvas);
    break;
  case otype::Arrow:
    drawarrow(grc, index, canvas);
    break;
  case otype::Horibarline:
    drawhoribarline(grc, index, canvas);
    break;
  case otype::Vertbarline:
    drawvertbarline(grc, index, canvas);
    break;
  case otype::Polyline:
    drawopenpath(grc, index, canvas);
    break;
  case otype::Polygon:
    drawpolygon(grc, index, canvas);
    break;
  case otype::Rec:
    drawrec(grc, index, canvas);
    break;
  case otype::Bubble:
    drawbubble(grc, index, canvas);
    break;
  case otype::Sector:
    drawsector(grc, index, canvas);
    break;
  case otype::Arc:
    drawarc(grc, index, canvas);
    break;
  case otype::Colcircle:
    drawcolcircle(grc, index, canvas);
    break;
  case otype::Matrix:
    drawraster(grc, index, canvas);
    break;
  default:
    // Labels outside the frame are drawn after the axes; bitmaps, 3-D twins and the curve kinds
    // are never drawn; every other kind draws through the routine of its own unit.
    break;
  }
}

// Draws a mark of a set through its single kind's routine: the mark stands in the set's place in the
// list for the call.
void drawsetmark(grcontextP grc, int index, std::unique_ptr<grobject>& mark, QPainter& canvas) {
  std::swap(grc->grobjects[index], mark);
  struct back {
    std::unique_ptr<grobject>& a;
    std::unique_ptr<grobject>& b;
    ~back() { std::swap(a, b); }
  } restore{grc->grobjects[index], mark};
  drawobject(grc, index, canvas);
}

// True when a marker centred at pixel (px, py) reaches past the frame.
bool markerreachesover(grcontextP grc, double px, double py, const QRectF& frame) {
  const double d = 2 * grc->symbolsize + 1;  // the largest half-size of a marker, with its outline
  return px - d < frame.left() || px + d > frame.right() || py - d < frame.top() || py + d > frame.bottom();
}

// True for a marker, an image symbol or a text whose point lies in the viewport and whose drawing
// reaches past the frame: the clip cuts it in part.
bool reachesoverframe(grcontextP grc, const grobject& o, QPainter& canvas, const QRectF& frame) {
  const otype kind = o.otyp;
  const bool text =
      kind == otype::Txt || kind == otype::TxtRight || kind == otype::TxtCenter || kind == otype::TxtRot;
  if (!ismarker(kind) && kind != otype::Image && !text) return false;
  if (text && kind != otype::TxtRot && !o.visible) return false;
  double px, py;
  if (!pointpixel(grc, o, px, py)) return false;
  if (ismarker(kind)) return markerreachesover(grc, px, py, frame);
  QRectF box;
  if (kind == otype::Image) {
    if (o.symbol < 1 || o.symbol > Tsymbitmaps::count) return false;
    const QImage& picture = symbitmaps()[o.symbol];
    const double k = grc->symbolsize / 3, w = k * picture.width(), h = k * picture.height();
    box = QRectF(px - w / 2, py - h / 2, w, h);
  } else {
    const QSizeF size = textextent(canvas, o.text);
    const double w = size.width(), h = size.height();
    if (kind == otype::TxtRot) {
      const double r = w + h;  // turned about its anchor, it stays within this reach
      box = QRectF(px - r, py - r, 2 * r, 2 * r);
    } else {
      const double left = kind == otype::Txt ? px : kind == otype::TxtRight ? px - w : px - w / 2;
      box = QRectF(left, py - h / 2, w, h);
    }
  }
  // A box of no width (an empty text) is inside when its edges are.
  return box.left() < frame.left() || box.right() > frame.right() || box.top() < frame.top() ||
         box.bottom() > frame.bottom();
}

// Marks left out or merged change nothing to the eye only where they are opaque and solid, and
// only the bitmap is being drawn: the files keep every mark.
bool fastonbitmap(grcontextP grc, const grobject& set) {
  const Talphacolor color = grc->colors ? set.Color : opaqueblack;
  return !grc->svg && !grc->pdf && color >> 24 == 0xFF &&
         (set.otyp == otype::Dotset || set.style == Tstrokedash::solid);
}

// A set on the bitmap alone, when no file is being written. Its marks share kind, colour, size and
// pen: the dots are stamped from one picture, and of the dots whose centres fall in one
// quarter-pixel cell only the first few are drawn, which already darken the antialiased edge as
// far as the rest would. The segments are stroked as the paths they chain into.
void drawsetonbitmap(grcontextP grc, int index, QPainter& canvas, const QRectF& framerect,
                     std::vector<std::pair<int, std::size_t>>& wholemarks) {
  const grobject& set = *grc->grobjects[index];
  if (set.otyp == otype::Lineset) return drawlinesetpaths(grc, set, canvas);
  Tdrawnplaces drawn;
  Tdotstamps stamps(grc, set.Color);
  for (std::size_t k = 0, m = setelements(set); k < m; ++k) {
    double px = 0, py = 0;
    std::uint32_t place = 0;
    if (!pointpixel(grc, set.pointlistx[k], set.pointlisty[k], px, py)) continue;
    // Also where a dot reaches over the frame: on a rank curve with a steep head nearly all of the
    // tail lies along the frame's bottom edge.
    if (quarterpixel(px, py, place) && drawn.again(place)) continue;
    if (markerreachesover(grc, px, py, framerect))
      wholemarks.emplace_back(index, k);
    else
      stamps.stamp(canvas, px, py);
  }
}

// The marks of sets that reach over the frame, drawn whole after the clipped objects; a set's
// marks are listed together.
void drawwholemarks(grcontextP grc, const std::vector<std::pair<int, std::size_t>>& wholemarks,
                    std::unique_ptr<grobject>& mark, QPainter& canvas) {
  std::optional<Tdotstamps> stamps;
  int stamped = -1;
  for (const auto& [i, k] : wholemarks) {
    const grobject& set = *grc->grobjects[i];
    double px = 0, py = 0;
    if (set.otyp == otype::Dotset && fastonbitmap(grc, set)) {
      if (stamped != i) stamps.emplace(grc, set.Color);
      stamped = i;
      if (pointpixel(grc, set.pointlistx[k], set.pointlisty[k], px, py)) stamps->stamp(canvas, px, py);
    } else {
      setelement(set, k, *mark);
      drawsetmark(grc, i, mark, canvas);
    }
  }
}

void drawtitle(grcontextP grc, QPainter& canvas, int W, int H) {
  const QSizeF size = textextent(canvas, grc->title);
  const double tw = size.width(), th = size.height();
  canvas.setPen(QColor::fromRgba(opaqueblack));
  canvas.drawText(QRectF(W / 2.0 - tw / 2, 35 - th / 2, tw, th), Qt::AlignCenter | Qt::TextDontClip,
                  grc->title);
  if (grc->svg)
    svgwriteline(grc, "<text x=\"" + num(W / 2.0) + "\" y=\"45\" font-size=\"" + num(grc->fontsize) +
                          "\" text-anchor=\"middle\" fill=\"black\" font-family=\"" + grc->font + "\">" +
                          xmlescape(grc->title) + "</text>");
  if (grc->pdf) pdftextrun(grc, grc->title, W / 2.0 - tw / 2, H - 45, opaqueblack, grc->fontsize);
}

}  // namespace

namespace {

bool drawnkind(otype k) {
  const auto n = static_cast<std::int32_t>(k);
  // The 3-D twins, the curve kinds, bitmaps and the raster (whose values are colours) are not
  // points of the graph.
  return !(n >= static_cast<std::int32_t>(otype::Line3D) && n <= static_cast<std::int32_t>(otype::Polybez)) &&
         k != otype::PolyCard && k != otype::Bbitmap && k != otype::Matrix;
}

bool textkind(otype k) {
  return k == otype::Txt || k == otype::TxtRot || k == otype::TxtRight || k == otype::TxtCenter ||
         k == otype::Toplabel || k == otype::Rightlabel;
}

// The first coordinate of o that is no finite number, if any. The vertices of a line through a
// point list are not asked: a curve drawn over a range leaves out the points where it has no value.
bool nonfinitecoordinate(const grobject& o, double& value) {
  auto bad = [&](std::initializer_list<double> values) {
    for (double v : values)
      if (!std::isfinite(v)) {
        value = v;
        return true;
      }
    return false;
  };
  if (bad({o.x1, o.y1, o.x2, o.y2})) return true;
  switch (o.otyp) {
  case otype::Dotset:
  case otype::Lineset:
    for (const std::vector<double>* list : {&o.pointlistx, &o.pointlisty})
      for (const double v : *list)
        if (bad({v})) return true;
    return false;
  case otype::Sector:
  case otype::Arc:
    return bad({o.x1r, o.y1r, o.r, o.a1, o.a2});
  case otype::Ellipse:
  case otype::Bubble:
  case otype::Colcircle:
  case otype::Arrow:
    return bad({o.r});
  default:
    return false;
  }
}

}  // namespace

void watchrender(grcontextP grc) {
  if (graphwatch.willchange) graphwatch.willchange(grc, Tgraphchange::picture);
  if (graphwatch.nonfinite)
    for (const auto& o : grc->grobjects) {
      double v = 0;
      if (drawnkind(o->otyp) && nonfinitecoordinate(*o, v)) {
        graphwatch.nonfinite(v);
        break;
      }
    }
  if (graphwatch.shows) {
    for (const QString* t : {&grc->title, &grc->xlabeltext, &grc->ylabeltext})
      graphwatch.shows(*t);
    for (const QStringList* list :
         {grc->xlabelstringlist.get(), grc->ylabelstringlist.get(), grc->legendstringlist.get()})
      if (list)
        for (const QString& t : *list)
          graphwatch.shows(t);
    for (const auto& o : grc->grobjects)
      if (textkind(o->otyp) || o->otyp == otype::Sector) graphwatch.shows(o->text);
  }
}

bool drawgraph(grcontextP grc) {
  watchrender(grc);
  const grobject* matrix = nullptr;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Matrix) {
      matrix = o.get();
      break;
    }
  const int C = matrix ? 7 : 6;  // the content object

  if (grc->bitmap.isNull()) return false;
  if (grc->bitmap.format() != QImage::Format_ARGB32_Premultiplied)
    grc->bitmap.convertTo(QImage::Format_ARGB32_Premultiplied);
  const int W = grc->bitmap.width(), H = grc->bitmap.height();
  QPainter canvas(&grc->bitmap);
  // A label's size is asked where its reach past the frame is decided and again where it is drawn.
  Ttextextentmemo measured;
  // Smooth edges on screen and in the bitmap exports; the SVG and PDF text does not depend on it.
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setRenderHint(QPainter::TextAntialiasing);
  canvas.setFont(graphfont(grc));
  canvas.fillRect(QRect(0, 0, W, H), Qt::white);

  // An empty or NaN viewport stops here as well.
  if (W < 120 || H < 140 || !(grc->xscalestart < grc->xscaleend) || !(grc->yscalestart < grc->yscaleend)) {
    canvas.end();
    return false;
  }
  // The margins fit the texts as they are now: labels may have changed since the last setscale.
  fitplotarea(grc);
  const QRectF framerect(plotleft(grc), plottop(grc), W - plotleft(grc) - plotright(grc),
                         H - plottop(grc) - plotbottom(grc));

  // The caller sets at most one switch; with both, the SVG is written and no PDF.
  const bool svg = grc->svg, pdf = !svg && grc->pdf;
  pdfwriter writer;
  writer.grc = grc;
  writer.hasmatrix = matrix != nullptr;
  std::optional<pdfscope> scope;
  if (pdf) scope.emplace(writer);

  if (svg)
    writesvghead(grc, W, H, framerect);
  else if (pdf)
    writepdfhead(grc, writer, W, H, C, matrix);

  // The plot area on the PDF page, whose y counts up from the bottom edge.
  const QString plotrect = num(framerect.x()) + " " + num(plotbottom(grc)) + " " + num(framerect.width()) +
                           " " + num(framerect.height());
  if (grc->frame) {
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(grc->blue ? QBrush(QColor::fromRgba(grc->framecol)) : QBrush(Qt::NoBrush));
    {
      Tcrispedges crisp(canvas);
      canvas.drawRect(framerect);
    }
    if (grc->svg)
      svgwriteline(grc, "<rect width=\"" + num(framerect.width()) + "\" height=\"" + num(framerect.height()) +
                            "\" x=\"" + num(framerect.x()) + "\" y=\"" + num(framerect.y()) +
                            "\" stroke=\"black\" fill=\"" +
                            (grc->blue ? svgrgb(grc->framecol) : QStringLiteral("none")) + "\"/>");
    if (grc->pdf) {
      if (grc->blue)
        pdfaddcontent(grc, "1 w " + pdfrgb(grc->framecol) + " rg 0 0 0 RG " + plotrect + " re B ");
      else
        pdfaddcontent(grc, "1 w 0 0 0 RG " + plotrect + " re S ");
    }
  }

  // The labels are laid out afresh from their anchors, after the frame and before the objects.
  if (!grc->fixedlabels) repellabels(grc, canvas);

  const int count = static_cast<int>(grc->grobjects.size());
  std::vector<int> whole;  // markers and texts that reach over the frame, in drawing order
  std::vector<std::pair<int, std::size_t>> wholemarks;  // the same among the marks of sets
  auto mark = std::make_unique<grobject>();
  {
    const canvasstate clip(canvas);
    canvas.setClipRect(grc->frame ? framerect : QRectF(0, 0, W, H));
    if (grc->svg) svgwriteline(grc, QStringLiteral("<g clip-path=\"url(#cliprect)\">"));
    if (grc->pdf) pdfaddcontent(grc, "q " + plotrect + " re W n ");
    for (int layer = 0; layer <= 3; ++layer) {
      for (int i = 0; i < count; ++i)
        if (grc->grobjects[i]->tag == layer) {
          if (const grobject& set = *grc->grobjects[i]; issetkind(set.otyp)) {
            if (fastonbitmap(grc, set))
              drawsetonbitmap(grc, i, canvas, framerect, wholemarks);
            else
              for (std::size_t k = 0, m = setelements(set); k < m; ++k) {
                setelement(set, k, *mark);
                if (reachesoverframe(grc, *mark, canvas, framerect))
                  wholemarks.emplace_back(i, k);
                else
                  drawsetmark(grc, i, mark, canvas);
              }
          } else if (reachesoverframe(grc, *grc->grobjects[i], canvas, framerect))
            whole.push_back(i);
          else
            drawobject(grc, i, canvas);
        }
      // The grid is drawn after layer 0, so that it lies above it and below layers 1 to 3.
      if (layer == 0 && grc->grid) drawgrid(grc, canvas);
    }
  }
  if (grc->svg) svgwriteline(grc, QStringLiteral("</g>"));
  if (grc->pdf) pdfaddcontent(grc, QStringLiteral("Q "));
  // A marker or text whose point lies in the plot area is drawn whole: where the clip would cut it
  // at the frame it is drawn after the clipped objects, without the clip.
  for (int i : whole)
    drawobject(grc, i, canvas);
  drawwholemarks(grc, wholemarks, mark, canvas);

  if (grc->colorscale) drawcolorscale(grc, canvas);
  if (grc->axes) drawaxes(grc, canvas);
  if (grc->legend) drawlegend(grc, canvas);

  for (int i = 0; i < count; ++i) {
    const grobject& o = *grc->grobjects[i];
    if (o.tag != 10) continue;
    if (o.otyp == otype::Toplabel)
      drawtoplabel(grc, i, canvas, 0);
    else if (o.otyp == otype::Rightlabel)
      drawrightlabel(grc, i, canvas, 0);
  }

  if (!grc->title.isEmpty() && !grc->legend) drawtitle(grc, canvas, W, H);
  // Last, so that it can find the corner where it hides the least of everything else.
  drawgroupkey(grc, canvas, framerect, [&](int i) { drawobject(grc, i, canvas); });
  canvas.end();

  if (svg) {
    svgwriteline(grc, QStringLiteral("</svg>"));
    flushout(grc->svgfile);
  } else if (pdf) {
    writepdftail(grc, writer, C);
    flushout(grc->pdffile);
  }

  grc->thumbnail = makethumbnail(grc->bitmap);
  return true;
}

QImage groupkeyimage(const std::vector<grcontext::groupkey>& keys) {
  if (keys.empty()) return {};
  // A context of its own only for the drawing: what a new graph starts with for symbols and text.
  grcontext g;
  g.symbolsize = 1.5;
  g.penwidth = 1;
  g.fontsize = 11;
  g.colors = true;
  g.font = QStringLiteral("Arial");
  g.groupkeys = keys;
  QSizeF size;
  {
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&probe);
    canvas.setFont(graphfont(&g));
    size = groupkeysize(&g, canvas);
  }
  const int w = static_cast<int>(std::ceil(size.width())) + 1;
  const int h = static_cast<int>(std::ceil(size.height())) + 1;
  g.bitmap = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  g.bitmap.fill(Qt::white);
  QPainter canvas(&g.bitmap);
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setRenderHint(QPainter::TextAntialiasing);
  canvas.setFont(graphfont(&g));
  paintgroupkey(&g, canvas, QPointF(0, 0), [&](int i) { drawobject(&g, i, canvas); });
  canvas.end();
  return g.bitmap;
}

}  // namespace lumo
