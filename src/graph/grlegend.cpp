#include "graph/grlegend.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "graph/grbuilders.h"
#include "graph/grcolors.h"
#include "graph/grcrisp.h"
#include "graph/groutput.h"
#include "graph/grpixel.h"
#include "graph/grtext.h"

namespace lumo {

namespace {

QString num(double x) { return rendernumber(x); }

// While it lives, the world is the bitmap's pixels, x from its left edge and y up from its bottom
// edge, over the whole bitmap: a key's symbols are drawn where the key is, in a margin as well.
class pixelworld {
public:
  explicit pixelworld(grcontextP grc) : grc_(grc), saved_(*grc) {
    // A margin of 0 stands for the least margin; a hair above it is none.
    grc->marginleft = grc->margintop = 1e-9;
    grc->xscalestart = grc->yscalestart = 0;
    grc->xscaleend = grc->bitmap.width();
    grc->yscaleend = grc->height = grc->bitmap.height();
    grc->scalex = grc->scaley = 1;
    grc->logx = grc->logy = grc->reversex = false;
  }
  ~pixelworld() {
    grc_->marginleft = saved_.marginleft;
    grc_->margintop = saved_.margintop;
    grc_->xscalestart = saved_.xscalestart;
    grc_->xscaleend = saved_.xscaleend;
    grc_->yscalestart = saved_.yscalestart;
    grc_->yscaleend = saved_.yscaleend;
    grc_->height = saved_.height;
    grc_->scalex = saved_.scalex;
    grc_->scaley = saved_.scaley;
    grc_->logx = saved_.logx;
    grc_->logy = saved_.logy;
    grc_->reversex = saved_.reversex;
  }
  pixelworld(const pixelworld&) = delete;
  pixelworld& operator=(const pixelworld&) = delete;

private:
  struct mapping {
    explicit mapping(const grcontext& g)
        : marginleft(g.marginleft),
          margintop(g.margintop),
          xscalestart(g.xscalestart),
          xscaleend(g.xscaleend),
          yscalestart(g.yscalestart),
          yscaleend(g.yscaleend),
          height(g.height),
          scalex(g.scalex),
          scaley(g.scaley),
          logx(g.logx),
          logy(g.logy),
          reversex(g.reversex) {}
    double marginleft, margintop, xscalestart, xscaleend, yscalestart, yscaleend, height, scalex, scaley;
    bool logx, logy, reversex;
  };
  grcontextP grc_;
  mapping saved_;
};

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

// The pixels of the bitmap under box that something is drawn on: neither white nor the colour of
// the plot area. The canvas draws straight into the bitmap, so this is what is there so far.
int inkin(grcontextP grc, const QRectF& box) {
  const QImage& image = grc->bitmap;
  const QRect r = box.toAlignedRect() & image.rect();
  const QRgb white = 0xFFFFFF, ground = (grc->frame && grc->blue ? grc->framecol : 0xFFFFFFFFu) & 0xFFFFFF;
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = line[x] & 0xFFFFFF;
      if (p != white && p != ground) ++ink;
    }
  }
  return ink;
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

namespace {

// The size of the group key and what it shows when at most height px are free for it: every
// entry, or as many as fit and a last line that says how many are left out; no entry (shown < 0)
// when not even that line fits.
struct keylayout {
  double w = 0, h = 0, lh = 0;
  int shown = -1;
  QString more;
};
constexpr double keypad = 4;

keylayout measurekey(grcontextP grc, QPainter& canvas, double height) {
  const auto& keys = grc->groupkeys;
  keylayout k;
  double textwidth = 0, textheight = 0;
  for (const auto& key : keys) {
    const QSizeF size = textextent(canvas, key.name);
    textwidth = std::max(textwidth, size.width());
    textheight = std::max(textheight, size.height());
  }
  k.lh = std::max(14.0, textheight + 2);
  const int n = static_cast<int>(keys.size());
  const double lines = std::floor((height - 2 * keypad) / k.lh);
  const int room = lines >= n ? n : static_cast<int>(lines);
  if (room < 1) return k;
  k.shown = n <= room ? n : room - 1;
  if (n > room) {
    k.more = QStringLiteral("%1 more groups").arg(n - k.shown);
    textwidth = std::max(textwidth, textextent(canvas, k.more).width());
  }
  k.w = 2 * keypad + 14 + textwidth;
  k.h = 2 * keypad + k.lh * (k.shown + (k.more.isEmpty() ? 0 : 1));
  return k;
}

// The key's box at box and its entries, each symbol an object appended to the list for drawone to
// draw and taken away again.
void paintkey(grcontextP grc, QPainter& canvas, const QRectF& box, const keylayout& k,
              const std::function<void(int)>& drawone) {
  const auto& keys = grc->groupkeys;
  const double H = grc->bitmap.height();
  canvas.setPen(QPen(QColor(128, 128, 128), 1));
  canvas.setBrush(Qt::white);
  canvas.drawRect(box);
  canvas.setBrush(Qt::NoBrush);
  if (grc->svg)
    svgwriteline(grc, "<rect x=\"" + num(box.x()) + "\" y=\"" + num(box.y()) + "\" width=\"" + num(k.w) +
                          "\" height=\"" + num(k.h) + "\" stroke=\"rgb(128,128,128)\" fill=\"white\"/>");
  if (grc->pdf)
    pdfaddcontent(grc, "1 w 1 1 1 rg 0.502 0.502 0.502 RG " + num(box.x()) + " " + num(H - box.bottom()) +
                           " " + num(k.w) + " " + num(k.h) + " re B ");

  for (int e = 0; e < k.shown; ++e) {
    const double cy = box.top() + keypad + k.lh * (e + 0.5);
    const std::size_t before = grc->grobjects.size();
    {
      const pixelworld pixels(grc);
      addsymbol(grc, box.left() + keypad + 5, H - cy, 3, keys[e].symbol, QString(), keys[e].color);
      for (std::size_t i = before; i < grc->grobjects.size(); ++i)
        drawone(static_cast<int>(i));
    }
    grc->grobjects.resize(before);
    drawkeytext(grc, canvas, keys[e].name, box.left() + keypad + 14, cy);
  }
  if (!k.more.isEmpty())
    drawkeytext(grc, canvas, k.more, box.left() + keypad, box.top() + keypad + k.lh * (k.shown + 0.5));
  canvas.setPen(QPen(Qt::black, 1));
}

}  // namespace

void drawgroupkey(grcontextP grc, QPainter& canvas, const QRectF& framerect,
                  const std::function<void(int)>& drawone) {
  if (grc->groupkeys.empty() || grc->scalex <= 0 || grc->scaley <= 0) return;
  const double H = grc->bitmap.height(), inset = 3;
  const keylayout k = measurekey(grc, canvas, framerect.height() - 2 * inset);
  if (k.shown < 0 || k.w > framerect.width() - 2 * inset) return;
  const double w = k.w, h = k.h;

  // The corner whose box holds the fewest points, and among those the one that covers the least of
  // what is drawn already (a grid circle, an angle label, a legend); among equals the first of top
  // right, top left, bottom right, bottom left. Without axes the margins hold no tick labels, and
  // the corners of the bitmap are tried after those of the plot area.
  std::vector<QRectF> corners;
  auto addcorners = [&](const QRectF& area) {
    const double l = area.left() + inset, r = area.right() - inset - w;
    const double t = area.top() + inset, b = area.bottom() - inset - h;
    for (const QRectF& c : {QRectF(r, t, w, h), QRectF(l, t, w, h), QRectF(r, b, w, h), QRectF(l, b, w, h)})
      corners.push_back(c);
  };
  addcorners(framerect);
  if (!grc->axes) addcorners(QRectF(0, 0, grc->bitmap.width(), H));
  // Each object's place is found once, however many corners there are: a graph may hold 10^5 points.
  std::vector<int> counts(corners.size(), 0);
  for (const auto& o : grc->grobjects) {
    double px, py;
    if (!pointpixel(grc, *o, px, py)) continue;
    for (std::size_t c = 0; c < corners.size(); ++c)
      if (corners[c].adjusted(-4, -4, 4, 4).contains(px, py)) ++counts[c];
  }
  std::size_t best = 0;
  std::pair<int, int> bestcount{-1, -1};
  for (std::size_t c = 0; c < corners.size(); ++c) {
    const std::pair<int, int> score{counts[c], inkin(grc, corners[c])};
    if (bestcount.first < 0 || score < bestcount) {
      best = c;
      bestcount = score;
    }
  }
  paintkey(grc, canvas, corners[best], k, drawone);
}

QSizeF groupkeysize(grcontextP grc, QPainter& canvas) {
  if (grc->groupkeys.empty()) return {};
  const keylayout k = measurekey(grc, canvas, std::numeric_limits<double>::infinity());
  return {k.w, k.h};
}

void paintgroupkey(grcontextP grc, QPainter& canvas, QPointF topleft,
                   const std::function<void(int)>& drawone) {
  if (grc->groupkeys.empty()) return;
  const keylayout k = measurekey(grc, canvas, std::numeric_limits<double>::infinity());
  paintkey(grc, canvas, QRectF(topleft, QSizeF(k.w, k.h)), k, drawone);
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
