#include "graph/grlegend.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <cmath>

#include "graph/grbuilders.h"
#include "graph/grcolors.h"
#include "graph/grcrisp.h"
#include "graph/groutput.h"
#include "graph/grpixel.h"
#include "graph/grtext.h"

namespace lumo {

namespace {

QString num(double x) { return rendernumber(x); }

// The world point that pixel (px, py) shows, the inverse of pointpixel.
void toworld(grcontextP grc, double px, double py, double& x, double& y) {
  const double dx = (px - plotleft(grc)) / grc->scalex;
  x = grc->reversex ? grc->xscaleend - dx : grc->xscalestart + dx;
  y = grc->yscalestart + (plottop(grc) + grc->height - py) / grc->scaley;
  if (grc->logx) x = std::pow(10.0, x);
  if (grc->logy) y = std::pow(10.0, y);
}

void drawkeytext(grcontextP grc, QPainter& canvas, const QString& text, double x, double y) {
  const double H = grc->bitmap.height();
  const QSizeF size = textextent(canvas, text);
  canvas.setPen(QPen(Qt::black, 1));
  canvas.drawText(QRectF(QPointF(x, y - size.height() / 2), size), Qt::AlignCenter | Qt::TextDontClip, text);
  if (grc->svg)
    svgwriteline(grc, "<text x=\"" + num(x) + "\" y=\"" + num(y + 4) + "\" font-size=\"" +
                          num(grc->fontsize) + "\" text-anchor=\"start\" fill=\"black\" font-family=\"" +
                          grc->font + "\">" + xmlescape(text) + "</text>");
  if (grc->pdf) pdftextrun(grc, text, x, H - y - 4, opaqueblack, grc->fontsize);
}

}  // namespace

void drawlegend(grcontextP grc, QPainter& canvas) {
  const double W = grc->bitmap.width(), H = grc->bitmap.height();
  const int n = grc->legendstringlist ? static_cast<int>(grc->legendstringlist->size()) : 0;
  double cw = n > 4 ? (W - 180) / (n / 4) : 0;  // column width
  // Columns too narrow for their entries would print them over one another: the columns are then
  // as wide as the widest entry, as many as the top margin holds, and the last place says how many
  // entries are left out.
  int shown = n;
  QString more;
  if (n > 4) {
    double widest = 0;
    for (const QString& text : *grc->legendstringlist)
      widest = std::max(widest, textextent(canvas, text).width());
    const double needed = 15 + widest + 8;
    if (cw < needed) {
      const int columns = std::max(1, static_cast<int>(std::floor((W - 120) / needed)));
      cw = needed;
      if (n > 4 * columns) {
        shown = 4 * columns - 1;
        more = QStringLiteral("%1 more not shown").arg(n - shown);
      }
    }
  }
  for (int i = 1; i <= shown; ++i) {
    const double x = 60 + ((i - 1) / 4) * cw, y = 10 + 12 * ((i - 1) % 4);
    const Talphacolor color = i < grc->legendcolors.length() ? grc->legendcolors[i] : opaqueblack;
    canvas.setPen(QPen(QColor::fromRgba(color), 5, Qt::SolidLine, Qt::FlatCap));
    {
      Tcrispedges crisp(canvas);
      canvas.drawLine(QPointF(x, y + 6), QPointF(x + 10, y + 6));
    }
    if (grc->svg)
      svgwriteline(grc, "<line x1=\"" + num(x) + "\" y1=\"" + num(y + 6) + "\" x2=\"" + num(x + 10) +
                            "\" y2=\"" + num(y + 6) + "\" stroke-width=\"5\" stroke=\"" + svgrgb(color) +
                            "\"/>");
    if (grc->pdf)
      pdfaddcontent(grc, pdfrgb(color) + " RG 5 w " + num(x) + " " + num(H - y - 6) + " m " + num(x + 10) +
                             " " + num(H - y - 6) + " l S ");

    const QString& text = grc->legendstringlist->at(i - 1);
    const QSizeF size = textextent(canvas, text);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.drawText(QRectF(QPointF(x + 15, y + 6 - size.height() / 2), size),
                    Qt::AlignCenter | Qt::TextDontClip, text);
    if (grc->svg)
      svgwriteline(grc, "<text x=\"" + num(x + 15) + "\" y=\"" + num(y + 10) + "\" font-size=\"" +
                            num(grc->fontsize) + "\" text-anchor=\"start\" fill=\"black\" font-family=\"" +
                            grc->font + "\">" + xmlescape(text) + "</text>");
    if (grc->pdf) pdftextrun(grc, text, x + 15, H - y - 10, opaqueblack, grc->fontsize);
  }
  if (!more.isEmpty())
    drawkeytext(grc, canvas, more, std::min(60 + (shown / 4) * cw, W - 3 - textextent(canvas, more).width()),
                10 + 12 * (shown % 4) + 6);
  canvas.setPen(QPen(Qt::black, 1));
}

void drawgroupkey(grcontextP grc, QPainter& canvas, const QRectF& framerect,
                  const std::function<void(int)>& drawone) {
  const auto& keys = grc->groupkeys;
  if (keys.empty() || grc->scalex <= 0 || grc->scaley <= 0) return;
  const double H = grc->bitmap.height();
  double textwidth = 0, textheight = 0;
  for (const auto& key : keys) {
    const QSizeF size = textextent(canvas, key.name);
    textwidth = std::max(textwidth, size.width());
    textheight = std::max(textheight, size.height());
  }
  const double lh = std::max(14.0, textheight + 2), pad = 4, inset = 3;
  const int room = static_cast<int>(std::floor((framerect.height() - 2 * inset - 2 * pad) / lh));
  if (room < 1) return;
  const int n = static_cast<int>(keys.size());
  const int shown = n <= room ? n : room - 1;
  const QString more = n <= room ? QString() : QStringLiteral("%1 more groups").arg(n - shown);
  if (!more.isEmpty()) textwidth = std::max(textwidth, textextent(canvas, more).width());
  const double w = 2 * pad + 14 + textwidth, h = 2 * pad + lh * (shown + (more.isEmpty() ? 0 : 1));
  if (w > framerect.width() - 2 * inset) return;

  // The corner whose box holds the fewest points; among equals the first of top right, top left,
  // bottom right, bottom left.
  const double l = framerect.left() + inset, r = framerect.right() - inset - w;
  const double t = framerect.top() + inset, b = framerect.bottom() - inset - h;
  const QRectF corners[4] = {{r, t, w, h}, {l, t, w, h}, {r, b, w, h}, {l, b, w, h}};
  int best = 0, bestcount = -1;
  for (int c = 0; c < 4; ++c) {
    int count = 0;
    for (const auto& o : grc->grobjects) {
      double px, py;
      if (pointpixel(grc, *o, px, py) && corners[c].adjusted(-4, -4, 4, 4).contains(px, py)) ++count;
    }
    if (bestcount < 0 || count < bestcount) {
      best = c;
      bestcount = count;
    }
  }
  const QRectF box = corners[best];
  canvas.setPen(QPen(QColor(128, 128, 128), 1));
  canvas.setBrush(Qt::white);
  canvas.drawRect(box);
  canvas.setBrush(Qt::NoBrush);
  if (grc->svg)
    svgwriteline(grc, "<rect x=\"" + num(box.x()) + "\" y=\"" + num(box.y()) + "\" width=\"" + num(w) +
                          "\" height=\"" + num(h) + "\" stroke=\"rgb(128,128,128)\" fill=\"white\"/>");
  if (grc->pdf)
    pdfaddcontent(grc, "1 w 1 1 1 rg 0.502 0.502 0.502 RG " + num(box.x()) + " " + num(H - box.bottom()) +
                           " " + num(w) + " " + num(h) + " re B ");

  for (int k = 0; k < shown; ++k) {
    const double cy = box.top() + pad + lh * (k + 0.5);
    double wx, wy;
    toworld(grc, box.left() + pad + 5, cy, wx, wy);
    const std::size_t before = grc->grobjects.size();
    addsymbol(grc, wx, wy, 3, keys[k].symbol, QString(), keys[k].color);
    for (std::size_t i = before; i < grc->grobjects.size(); ++i)
      drawone(static_cast<int>(i));
    grc->grobjects.resize(before);
    drawkeytext(grc, canvas, keys[k].name, box.left() + pad + 14, cy);
  }
  if (!more.isEmpty()) drawkeytext(grc, canvas, more, box.left() + pad, box.top() + pad + lh * (shown + 0.5));
  canvas.setPen(QPen(Qt::black, 1));
}

namespace {

// The four value labels of the colour-scale bar, from its minimum up.
std::array<QString, 4> colorscalelabels(grcontextP grc) {
  const double lo = grc->colorscalemin, hi = grc->colorscalemax;
  const double values[4] = {lo, 2.0 / 3 * lo + 1.0 / 3 * hi, 1.0 / 3 * lo + 2.0 / 3 * hi, hi};
  std::array<QString, 4> texts;
  for (int k = 0; k < 4; ++k)
    texts[static_cast<std::size_t>(k)] = rendernumber(values[k], 3);
  return texts;
}

double colorscalelabelroom(grcontextP grc, const QFontMetricsF& metrics) {
  double widest = 0;
  for (const QString& text : colorscalelabels(grc))
    widest = std::max(widest, metrics.horizontalAdvance(text));
  // The labels start 42 px from the right edge, and further in when the widest would reach it.
  return std::max(42.0, widest + 3);
}

}  // namespace

double colorscaleroom(grcontextP grc, const QFontMetricsF& metrics) {
  return 5 + 10 + 3 + colorscalelabelroom(grc, metrics);
}

void drawcolorscale(grcontextP grc, QPainter& canvas) {
  const double W = grc->bitmap.width(), H = grc->bitmap.height();
  const double L = (H - 140) / 3;  // the bar's length
  const double b = (L + H) / 2;    // its bottom edge: the bar is centred on H/2
  const double lo = grc->colorscalemin, hi = grc->colorscalemax;
  // The bar stands 3 px left of its labels, which end within the bitmap.
  const double textx = W - colorscalelabelroom(grc, QFontMetricsF(canvas.font(), canvas.device()));
  const double barright = textx - 3, barleft = barright - 10;
  canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));

  const std::array<QString, 4> labels = colorscalelabels(grc);
  for (int k = 0; k < 4; ++k) {
    const QString& text = labels[static_cast<std::size_t>(k)];
    const double yk = b - k * L / 3;
    const QSizeF size = textextent(canvas, text);
    canvas.drawText(QRectF(QPointF(textx, yk - size.height() / 2), size), Qt::AlignCenter | Qt::TextDontClip,
                    text);
    if (grc->svg)
      svgwriteline(grc, "<text x=\"" + num(textx) + "\" y=\"" + num(yk + 3) + "\" font-size=\"" +
                            num(grc->fontsize) + "\" fill=\"" + svgrgb(opaqueblack) + "\" font-family=\"" +
                            grc->font + "\" text-anchor=\"start\">" + xmlescape(text) + "</text>");
    if (grc->pdf) pdftextrun(grc, text, textx, H - yk - 3, opaqueblack, grc->fontsize);
  }

  // From the minimum's colour at the bottom to the maximum's at the top.
  const int steps = static_cast<int>(std::trunc(L));
  for (int i = 1; i <= steps; ++i) {
    const Talphacolor color = gradientcolor(grc, lo + (hi - lo) * (i - 1) / L);
    canvas.setPen(QPen(QColor::fromRgba(color), 1));
    {
      Tcrispedges crisp(canvas);
      canvas.drawLine(QPointF(barleft, b - i), QPointF(barright, b - i));
    }
    if (grc->svg)
      svgwriteline(grc, "<line x1=\"" + num(barleft) + "\" y1=\"" + num(b - i) + "\" x2=\"" + num(barright) +
                            "\" y2=\"" + num(b - i) + "\" stroke-width=\"2.2\" stroke=\"" + svgrgb(color) +
                            "\"/>");
    if (grc->pdf)
      pdfaddcontent(grc, pdfrgb(color) + " RG 2.0 w " + num(barleft) + " " + num(H - b + i) + " m " +
                             num(barright) + " " + num(H - b + i) + " l S ");
  }
  canvas.setPen(QPen(Qt::black, 1));
}

}  // namespace lumo
