#include "graph/grraster.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "graph/grcolors.h"
#include "graph/groutput.h"
#include "graph/grpdfellipse.h"
#include "graph/grscale.h"
#include "graph/grsymbols.h"

namespace lumo {

namespace {

constexpr int maxrasterside = 8192;
constexpr double circleradius = 90;  // world units: the spherical map spans 90 degrees
constexpr Talphacolor opaquewhite = 0xFFFFFFFF;

namespace grraster {
QString num(double x) { return rendernumber(x); }
}  // namespace grraster

// The sides of the raster: halved while above the limit, so every 2^k-th row or column is shown.
int rasterside(std::ptrdiff_t cells) {
  std::ptrdiff_t side = cells;
  while (side > maxrasterside)
    side /= 2;
  return static_cast<int>(side);
}

// Matrix row or column (from 1) shown at raster row or column k (from 1).
std::ptrdiff_t sourceindex(std::ptrdiff_t k, std::ptrdiff_t cells, int side) {
  if (cells <= maxrasterside) return k;
  return std::max<std::ptrdiff_t>(
      1, static_cast<std::ptrdiff_t>(std::trunc(static_cast<double>(k) * cells / side)));
}

QImage buildraster(grcontextP grc, const grobject& o, int R, int C) {
  const std::ptrdiff_t R0 = o.matrix.length() - 1, C0 = o.matrix.width() - 1;
  std::vector<std::ptrdiff_t> column(C);
  for (int j = 1; j <= C; ++j)
    column[j - 1] = sourceindex(j, C0, C);
  QImage raster(C, R, QImage::Format_ARGB32);
  for (int i = 1; i <= R; ++i) {
    const double* row = o.matrix[sourceindex(i, R0, R)];
    auto* line = reinterpret_cast<QRgb*>(raster.scanLine(i - 1));
    for (int j = 0; j < C; ++j)
      line[j] = rastercolor(grc, row[column[j]]);
  }
  return raster;
}

// The part of the raster inside the viewport, in raster pixels, and the whole pixels between the
// plot area's edges and the matrix's edges where those lie inside the viewport.
struct rastercut {
  double ca, ra, cb, rb;
  double Lft, Top, Rgt, Bot;
};

rastercut cutraster(grcontextP grc, const grobject& o, double Wr, double Hr) {
  rastercut c{};
  const double dx = o.x2 - o.x1, dy = o.y2 - o.y1;
  c.ca = Wr * (grc->xscalestart - o.x1) / dx;
  if (c.ca < 0) {
    c.Lft = std::trunc(grc->scalex * (o.x1 - grc->xscalestart));
    c.ca = 0;
  }
  c.ra = Hr * (o.y2 - grc->yscaleend) / dy;
  if (c.ra < 0) {
    c.Top = std::trunc(grc->scaley * (grc->yscaleend - o.y2));
    c.ra = 0;
  }
  c.cb = Wr * (grc->xscaleend - o.x1) / dx;
  if (c.cb > Wr) c.Rgt = std::trunc(grc->scalex * (grc->xscaleend - o.x2));
  c.rb = Hr * (o.y2 - grc->yscalestart) / dy;
  if (c.rb > Hr) c.Bot = std::trunc(grc->scaley * (o.y1 - grc->yscalestart));
  return c;
}

// The box of the disc of radius 90 about the origin, in pixels. Its rows are not flipped, which is
// the same disc in the viewports the spherical map uses, symmetric about y = 0.
QRectF circlebox(grcontextP grc) {
  auto px = [&](double x) { return (x - grc->xscalestart) * grc->scalex + plotleft(grc); };
  auto py = [&](double y) { return (y - grc->yscalestart) * grc->scaley + plottop(grc); };
  return QRectF(QPointF(px(-circleradius), py(-circleradius)), QPointF(px(circleradius), py(circleradius)));
}

// The ternary triangle (0, 0), (1, 0), (1/2, sqrt(3)/2) in pixels, through the viewport as the
// points are placed: the kept-aspect viewport of a ternary graph starts left of and below the origin.
QPolygonF trianglepoints(grcontextP grc) {
  QPolygonF t;
  for (const QPointF& q : {QPointF(0, 0), QPointF(1, 0), QPointF(0.5, std::sqrt(3.0) / 2)}) {
    double x = q.x(), y = q.y();
    topixel(grc, x, y);
    t.append(QPointF(x, y));
  }
  return t;
}

// Paints white every pixel of B outside the clip shape; pixels on the shape's smoothed edge keep
// their raster colour.
void applyclipshape(grcontextP grc, std::int32_t shape, QImage& B) {
  QImage mask(B.size(), QImage::Format_ARGB32);
  mask.fill(QColor::fromRgba(opaqueblack));
  {
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(Qt::NoPen);
    m.setBrush(Qt::white);
    if (shape == rastercircle)
      m.drawEllipse(circlebox(grc));
    else
      m.drawPolygon(trianglepoints(grc));
  }
  for (int y = 0; y < B.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(B.scanLine(y));
    for (int x = 0; x < B.width(); ++x)
      if (in[x] == opaqueblack) out[x] = opaquewhite;
  }
}

// The id of the clip path: the first clipped Matrix drawn in a render takes "MYCLIP", later ones
// "MYCLIP2", "MYCLIP3", ..., so that the document keeps unique ids. Counted in drawing order: by
// layer, then by place in the list.
QString clipid(grcontextP grc, int index) {
  const grobject& me = *grc->grobjects[index];
  int earlier = 0;
  for (int k = 0; k < static_cast<int>(grc->grobjects.size()); ++k) {
    const grobject& o = *grc->grobjects[k];
    if (k == index || o.otyp != otype::Matrix || (o.symbol != rastercircle && o.symbol != rastertriangle))
      continue;
    if (o.tag < 0 || o.tag > 3 || !matrixmeetsviewport(grc, o)) continue;
    if (o.tag < me.tag || (o.tag == me.tag && k < index)) ++earlier;
  }
  return earlier == 0 ? QStringLiteral("MYCLIP") : QStringLiteral("MYCLIP") + QString::number(earlier + 1);
}

void writesvg(grcontextP grc, const grobject& o, int index, const QImage& raster, const rastercut& c, int W,
              int H) {
  // The raster's pixels from the cut's corner, the part beyond the raster left transparent. A cut
  // of less than a pixel still gets one, so the image always has data.
  const int pw = static_cast<int>(std::max(1.0, std::trunc(c.cb - c.ca)));
  const int ph = static_cast<int>(std::max(1.0, std::trunc(c.rb - c.ra)));
  QImage P(pw, ph, QImage::Format_ARGB32);
  if (!P.isNull()) {
    P.fill(Qt::transparent);
    const int c0 = static_cast<int>(std::trunc(c.ca)), r0 = static_cast<int>(std::trunc(c.ra));
    const int cols = std::min({pw, raster.width() - c0, static_cast<int>(std::trunc(c.cb)) - c0});
    const int rows = std::min({ph, raster.height() - r0, static_cast<int>(std::trunc(c.rb)) - r0});
    for (int r = 0; r < rows && cols > 0; ++r)
      std::memcpy(P.scanLine(r), raster.constScanLine(r0 + r) + 4 * static_cast<std::ptrdiff_t>(c0),
                  4 * static_cast<std::size_t>(cols));
  }

  QString id;
  if (o.symbol == rastercircle) {
    id = clipid(grc, index);
    const QRectF box = circlebox(grc);
    svgwriteline(grc, "<clipPath id=\"" + id + "\"> <ellipse cx=\"" + grraster::num(box.center().x()) +
                          "\" cy=\"" + grraster::num(box.center().y()) + "\" rx=\"" +
                          grraster::num(box.width() / 2) + "\" ry=\"" + grraster::num(box.height() / 2) +
                          "\"/></clipPath>");
  } else if (o.symbol == rastertriangle) {
    id = clipid(grc, index);
    const QPolygonF t = trianglepoints(grc);
    svgwriteline(grc, "<clipPath id=\"" + id + "\"> <path d=\"M " + grraster::num(t[0].x()) + " " +
                          grraster::num(t[0].y()) + " L " + grraster::num(t[1].x()) + " " +
                          grraster::num(t[1].y()) + " " + grraster::num(t[2].x()) + " " +
                          grraster::num(t[2].y()) + "\"/></clipPath>");
  }

  // One element; only the base64 text is broken into lines.
  QStringList lines = base64lines(P);
  if (lines.isEmpty()) lines.append(QString());
  const double across = W - plotleft(grc) - plotright(grc), down = H - plottop(grc) - plotbottom(grc);
  QString head = "<image preserveAspectRatio=\"none\" width=\"" + grraster::num(across - c.Lft) +
                 "\" height=\"" + grraster::num(down - c.Top) + "\" x=\"" +
                 grraster::num(c.Lft + plotleft(grc)) + "\" y=\"" + grraster::num(c.Top + plottop(grc)) +
                 "\"";
  // Cells stay sharp squares: "pixelated" for the renderers that know it, the older keyword for
  // those that drop the style.
  if (!o.colormapped)
    head += QStringLiteral(" image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\"");
  if (!id.isEmpty()) head += " clip-path=\"url(#" + id + ")\"";
  head += QStringLiteral(" xlink:href=\"data:image/png;base64,");
  lines.first().prepend(head);
  lines.last().append(QStringLiteral("\"/>"));
  for (const QString& line : lines)
    svgwriteline(grc, line);
}

// Places the page's image resource on the same rectangle as the SVG image, inside its own clip.
void writepdf(grcontextP grc, const grobject& o, const rastercut& c, int W, int H) {
  pdfaddcontent(grc, QStringLiteral("q "));
  if (o.symbol == rastercircle) {
    const QRectF box = circlebox(grc);
    pdfaddcontent(
        grc, pdfellipsepath(box.center().x(), H - box.center().y(), box.width() / 2, box.height() / 2, false,
                            false, true, QString(), QString(), 1, QString(), QString()));
  } else if (o.symbol == rastertriangle) {
    const QPolygonF t = trianglepoints(grc);
    QString path;
    for (int k = 0; k < 3; ++k)
      path += grraster::num(t[k].x()) + " " + grraster::num(H - t[k].y()) + (k == 0 ? " m " : " l ");
    pdfaddcontent(grc, path + "W n ");
  }
  const double across = W - plotleft(grc) - plotright(grc), down = H - plottop(grc) - plotbottom(grc);
  pdfaddcontent(grc, grraster::num(across - c.Lft) + " 0 0 " + grraster::num(down - c.Top) + " " +
                         grraster::num(c.Lft + plotleft(grc)) + " " + grraster::num(plotbottom(grc)) +
                         " cm /Im1 Do Q ");
}

}  // namespace

namespace {

grobject* matrixobject(grcontextP grc, const TarrayDD& matrix, double x1, double y1, double x2, double y2,
                       std::int32_t tag, std::int32_t clip, bool smooth) {
  // Row 0 gives the column count; a matrix without it is the caller's index error.
  if (matrix.length() < 1) throw rangeerror();
  grobject* o = addobject(grc, otype::Matrix, x1, y1, x2, y2, tag, 0);
  o->symbol = clip;
  o->colormapped = smooth;
  return o;
}

}  // namespace

void addmatrix(grcontextP grc, const TarrayDD& matrix, double x1, double y1, double x2, double y2,
               std::int32_t tag, std::int32_t clip, bool smooth) {
  grobject* o = matrixobject(grc, matrix, x1, y1, x2, y2, tag, clip, smooth);
  const std::ptrdiff_t rows = matrix.length(), cols = matrix.width();
  o->matrix.setlength(rows, cols);
  for (std::ptrdiff_t i = 1; i < rows; ++i)
    std::copy(matrix[i] + 1, matrix[i] + cols, o->matrix[i] + 1);
}

void addmatrix(grcontextP grc, TarrayDD&& matrix, double x1, double y1, double x2, double y2,
               std::int32_t tag, std::int32_t clip, bool smooth) {
  grobject* o = matrixobject(grc, matrix, x1, y1, x2, y2, tag, clip, smooth);
  o->matrix = std::move(matrix);
  // Row 0 and column 0 hold nothing in the copy the other form makes; so here.
  const std::ptrdiff_t rows = o->matrix.length(), cols = o->matrix.width();
  std::fill(o->matrix[0], o->matrix[0] + cols, 0.0);
  for (std::ptrdiff_t i = 1; i < rows; ++i)
    o->matrix[i][0] = 0;
}

bool knownrange(const TarrayDD& matrix, double& lo, double& hi) {
  bool any = false;
  for (std::ptrdiff_t i = 1; i < matrix.length(); ++i)
    for (std::ptrdiff_t j = 1; j < matrix.width(); ++j) {
      const double v = matrix[i][j];
      if (ismissing(v) || std::isnan(v)) continue;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  return any;
}

bool matrixmeetsviewport(grcontextP grc, const grobject& o) {
  if (o.matrix.length() < 2 || o.matrix.width() < 2) return false;
  // Written so that a NaN edge fails as well.
  return o.x1 < grc->xscaleend && o.x2 > grc->xscalestart && o.y1 < grc->yscaleend &&
         o.y2 > grc->yscalestart && o.x1 < o.x2 && o.y1 < o.y2;
}

void drawraster(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  // Beside the viewport, or without area, it would size its images negatively or divide by zero.
  if (!matrixmeetsviewport(grc, o)) return;
  const int W = grc->bitmap.width(), H = grc->bitmap.height();
  const int R = rasterside(o.matrix.length() - 1), C = rasterside(o.matrix.width() - 1);
  const QImage raster = buildraster(grc, o, R, C);
  const rastercut c = cutraster(grc, o, C, R);

  QImage B(W, H, QImage::Format_ARGB32_Premultiplied);
  B.fill(Qt::white);
  {
    QPainter b(&B);
    b.setRenderHint(QPainter::SmoothPixmapTransform, o.colormapped);
    b.drawImage(QRectF(QPointF(plotleft(grc) + c.Lft, plottop(grc) + c.Top),
                       QPointF(W - plotright(grc) - c.Rgt, H - plotbottom(grc) - c.Bot)),
                raster,
                QRectF(QPointF(c.ca, c.ra), QPointF(std::min<double>(c.cb, C), std::min<double>(c.rb, R))));
  }
  if (o.symbol == rastercircle || o.symbol == rastertriangle) applyclipshape(grc, o.symbol, B);
  // B replaces everything inside the driver's clip: white outside the raster and its clip shape.
  canvas.setOpacity(1);
  canvas.drawImage(QRectF(0, 0, W - 1, H - 1), B, QRectF(0, 0, W - 1, H - 1));

  if (grc->svg) writesvg(grc, o, index, raster, c, W, H);
  if (grc->pdf) writepdf(grc, o, c, W, H);
}

}  // namespace lumo
