/*
 * Stores text as graph objects and later paints them on a QPainter canvas, repeating the same text
 * in SVG and PDF when the context asks for them. The add routines append an object in graph or
 * slot units; the draw routines take it by its index, turn its position into pixels and measure
 * the text only then. Unrotated text goes through drawplain, while rotated text and slot labels
 * set the pen and share drawrotatedtext, which reads its colour back from that pen. Qt places a
 * box but SVG and PDF place a baseline, so each output gets its own vertical position.
 */
#include "graph/grtext.h"

#include <QFontMetricsF>
#include <QTransform>
#include <cmath>
#include <numbers>

#include "graph/groutput.h"
#include "graph/grscale.h"

namespace lumo {

namespace {

constexpr int labelchars = 18;  // slot labels are cut to this many characters

enum class placement { left, right, centre };

// Both corners get the same point, since the text's extent is known only when it is measured for
// drawing. x1r and y1r start equal to x1 and y1.
grobject* addplain(grcontextP grc, otype kind, double x, double y, std::int32_t tag, Talphacolor color,
                   const QString& text, bool visible) {
  grobject* o = addobject(grc, kind, x, y, x, y, tag, color);
  o->x1r = x;
  o->y1r = y;
  o->text = text;
  o->visible = visible;
  return o;
}

// Text is never turned into a grey: without colours it is black.
Talphacolor textcolor(grcontextP grc, const grobject& o) { return grc->colors ? o.Color : opaqueblack; }

// Qt multiplies the pen's alpha by the painter's opacity, so an opacity left by an earlier object
// would fade the text further.
void settextcolor(QPainter& canvas, Talphacolor color) {
  canvas.setOpacity(1);
  canvas.setPen(QColor::fromRgba(color));
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

void drawtextinextent(QPainter& canvas, const QRectF& box, const QString& text) {
  const QFontMetricsF metrics(canvas.font(), canvas.device());
  // A line break, a control, a right-to-left or a fallback font's character would change the line
  // that the paragraph layout makes (its height and ascent are then those of every font it uses).
  auto plain = [&] {
    // Walks UTF-16 units, so half of a surrogate pair is above 0x24F and sends the whole text to
    // the paragraph layout. An empty text counts as plain and draws nothing.
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0x24F || !metrics.inFont(c)) return false;
    }
    return true;
  };
  if (plain())
    canvas.drawText(QPointF(box.left(), box.top() + metrics.ascent()), text);
  else
    canvas.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
}

QString firstchars(const QString& text, int n) {
  int units = 0;
  // k counts characters and units counts UTF-16 units. For a letter, a surrogate pair and a letter
  // with n = 2, units goes to 1, then 3, and left(3) keeps the pair whole. A high surrogate at the
  // very end counts as one unit; n of 0 or less gives an empty string.
  for (int k = 0; k < n && units < text.size(); ++k)
    units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
  return text.left(units);
}

namespace {

namespace grtext {
QString num(double x) { return rendernumber(x); }
}  // namespace grtext

// The attributes every SVG text states, after its position.
QString svgtextstyle(grcontextP grc, Talphacolor color) {
  return " font-size=\"" + grtext::num(grc->fontsize) + "\" fill=\"" + svgrgb(color) + "\" font-family=\"" +
         grc->font + "\"";
}

void drawplain(grcontextP grc, int index, QPainter& canvas, placement where) {
  const grobject& o = *grc->grobjects[index];
  if (!o.visible) return;
  double px, py;
  // An anchor that pointpixel rejects leaves the text out of all three outputs, not just the
  // bitmap.
  if (!pointpixel(grc, o, px, py)) return;
  const QSizeF size = textextent(canvas, o.text);
  const double w = size.width(), h = size.height();
  // With px = 100 and w = 40 the box starts at 100, 60 or 80 for left, right and centre.
  const double left = where == placement::left ? px : where == placement::right ? px - w : px - w / 2;
  const Talphacolor color = textcolor(grc, o);
  settextcolor(canvas, color);
  drawtextinextent(canvas, QRectF(left, py - h / 2, w, h), o.text);

  const double H = grc->bitmap.height();
  // SVG measures down from the top and PDF up from the bottom, so pdfy equals H - svgy in each of
  // the three cases: with H = 400, py = 100 and h = 16, left placement gives svgy = 104 and pdfy =
  // 296.
  double svgy = py + 5, pdfy = H - py - 5;
  QString anchor = QStringLiteral(" text-anchor=\"middle\"");
  if (where == placement::left) {
    svgy = py + h / 4;
    pdfy = H - py - h / 4;
    anchor.clear();
  } else if (where == placement::right) {
    svgy = py + 10;
    pdfy = H - py - 10;
    anchor = QStringLiteral(" text-anchor=\"end\"");
  }
  // SVG gets the anchor px and aligns the text itself through text-anchor. PDF text has no such
  // attribute, so it gets the left edge computed from the measured width.
  if (grc->svg)
    svgwriteline(grc, "<text x=\"" + grtext::num(px) + "\" y=\"" + grtext::num(svgy) + "\"" +
                          svgtextstyle(grc, color) + anchor + ">" + xmlescape(o.text) + "</text>");
  if (grc->pdf) pdftextrun(grc, o.text, left, pdfy, color, grc->fontsize);
}

// Restores the canvas matrix when the text has been drawn, also when drawing throws.
class transformkeeper {
public:
  explicit transformkeeper(QPainter& canvas) : canvas_(canvas), kept_(canvas.worldTransform()) {}
  ~transformkeeper() { canvas_.setWorldTransform(kept_); }
  const QTransform& kept() const { return kept_; }
  // A copy would put the matrix back a second time, possibly over one set later.
  transformkeeper(const transformkeeper&) = delete;
  transformkeeper& operator=(const transformkeeper&) = delete;

private:
  QPainter& canvas_;
  QTransform kept_;
};

enum class slotside { top, right };

void drawslotlabel(grcontextP grc, int index, QPainter& canvas, double offset, slotside side) {
  const grobject& o = *grc->grobjects[index];
  const QString text = firstchars(o.text, labelchars);
  const double r = radians(grc->vertfontrotation), s = std::sin(r), c = std::cos(r);
  const double th = textextent(canvas, text).height();
  const double W = grc->bitmap.width(), H = grc->bitmap.height();
  double x, y;
  if (side == slotside::top) {
    // x1 is the position and x2 + 1 the number of slots. Label 1 of 4 has x1 = 0.5 and x2 = 3, so
    // a plot 400 px wide that starts at 50 gives 0.5 * 400 / 4 + 50 = 100, the middle of the first
    // slot. The sine term moves a turned label back by half its height.
    x = o.x1 * (W - plotleft(grc) - plotright(grc)) / (o.x2 + 1) + plotleft(grc) - 2 + offset - (th / 2) * s;
    y = plottop(grc) - 6 - th * c / 2;
  } else {
    x = W - plotright(grc) + th * c / 2;
    // The same slot arithmetic along the height; y grows downward, so the lowest position stands
    // nearest the top of the plot.
    y = o.x1 * (H - plottop(grc) - plotbottom(grc)) / (o.x2 + 1) + plottop(grc) - 8 + offset + (th / 2) * s;
  }
  // The pen has to be set before the call, because drawrotatedtext takes its SVG and PDF colour
  // from it.
  settextcolor(canvas, textcolor(grc, o));
  drawrotatedtext(grc, canvas, x, y, -grc->vertfontrotation, text);
}

}  // namespace

void addtext(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color, const QString& text,
             bool visible) {
  addplain(grc, otype::Txt, x, y, tag, color, text, visible);
}

void addtextright(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color,
                  const QString& text, bool visible) {
  addplain(grc, otype::TxtRight, x, y, tag, color, text, visible);
}

void addtextcenter(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color,
                   const QString& text, bool visible) {
  addplain(grc, otype::TxtCenter, x, y, tag, color, text, visible);
}

void addtextrot(grcontextP grc, double x, double y, std::int32_t tag, std::int32_t centred, Talphacolor color,
                const QString& text) {
  grobject* o = addobject(grc, otype::TxtRot, x, y, x, y, tag, color);
  o->text = text;
  // pin carries the centred flag to drawtxtrot.
  o->pin = centred;
}

void addtoplabel(grcontextP grc, double position, double countminusone, std::int32_t tag, Talphacolor color,
                 const QString& text) {
  // The coordinate fields are borrowed here: x1 holds the slot position and x2 the count less one,
  // and drawslotlabel reads them as such, not as graph coordinates.
  addobject(grc, otype::Toplabel, position, 0, countminusone, 0, tag, color)->text = text;
}

void addrightlabel(grcontextP grc, double position, double countminusone, std::int32_t tag, Talphacolor color,
                   const QString& text) {
  addobject(grc, otype::Rightlabel, position, 0, countminusone, 0, tag, color)->text = text;
}

void drawtxt(grcontextP grc, int index, QPainter& canvas) { drawplain(grc, index, canvas, placement::left); }

void drawtxtright(grcontextP grc, int index, QPainter& canvas) {
  drawplain(grc, index, canvas, placement::right);
}

void drawtxtcenter(grcontextP grc, int index, QPainter& canvas) {
  drawplain(grc, index, canvas, placement::centre);
}

void drawtxtrot(grcontextP grc, int index, QPainter& canvas) {
  const grobject& o = *grc->grobjects[index];
  double px, py;
  if (!pointpixel(grc, o, px, py)) return;
  const QSizeF size = textextent(canvas, o.text);
  const double w = size.width(), h = size.height();
  const double r = radians(grc->vertfontrotation), s = std::sin(r), c = std::cos(r);
  const double d = o.pin != 0 ? w / 2 : h;
  settextcolor(canvas, textcolor(grc, o));
  // At a quarter turn the text's height runs along x, so starting h / 2 to the left makes the text
  // straddle the anchor.
  drawrotatedtext(grc, canvas, px - (h / 2) * s - 2, py - d * c - 2, -grc->vertfontrotation, o.text);
}

void drawtoplabel(grcontextP grc, int index, QPainter& canvas, double offset) {
  drawslotlabel(grc, index, canvas, offset, slotside::top);
}

void drawrightlabel(grcontextP grc, int index, QPainter& canvas, double offset) {
  drawslotlabel(grc, index, canvas, offset, slotside::right);
}

void drawrotatedtext(grcontextP grc, QPainter& canvas, double x, double y, double angle,
                     const QString& text) {
  const Talphacolor color = canvas.pen().color().rgba();
  const QSizeF size = textextent(canvas, text);
  {
    const transformkeeper keeper(canvas);
    const QTransform& m0 = keeper.kept();
    const double tx = m0.dx(), ty = m0.dy();
    // Qt applies the leftmost matrix first: the canvas matrix, then its shift removed so that the
    // turn is about the text's corner, then the shift back plus (x, y). The offset (x, y) is
    // therefore in device pixels and is not scaled by the canvas matrix.
    canvas.setWorldTransform(m0 * QTransform::fromTranslate(-tx, -ty) * QTransform().rotate(angle) *
                             QTransform::fromTranslate(tx + x, ty + y));
    canvas.drawText(QRectF(QPointF(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
  }
  const double S = grc->fontsize;
  // The bitmap starts at the top of the text but SVG and PDF start at the baseline, so y drops by
  // the font size times the cosine: with S = 12 it is 12 at 0 degrees, 6 at 60 and nothing at 90.
  const double liftedy = y + std::cos(radians(angle)) * S;
  if (grc->svg)
    svgwriteline(grc, "<text transform=\"translate(" + grtext::num(x + 10) + "," + grtext::num(liftedy) +
                          "),rotate(" + grtext::num(angle) + ")\"" + svgtextstyle(grc, color) + ">" +
                          xmlescape(text) + "</text>");
  if (grc->pdf) {
    // cos 90 degrees is not exactly zero in floating point; the text matrix shows it as 0.
    auto clean = [](double v) { return std::fabs(v) < 1e-8 ? 0.0 : v; };
    // The angle changes sign because y points up in PDF: -90 on the canvas becomes c = 0, s = 1
    // and the matrix 0 1 -1 0.
    const double c = clean(std::cos(radians(-angle))), s = clean(std::sin(radians(-angle)));
    const double H = grc->bitmap.height();
    pdfaddcontent(grc, pdfrgb(color) + " rg BT /F1 " + grtext::num(S) + " Tf " + grtext::num(c) + " " +
                           grtext::num(s) + " " + grtext::num(-s) + " " + grtext::num(c) + " " +
                           grtext::num(x + 10) + " " + grtext::num(H - liftedy) + " Tm 0 0 Td " +
                           pdfshowtext(grc, text, grtext::num(S)) + " ET ");
  }
}

// Quotes pass unchanged, so the result fits between tags, as used here, but not inside an
// attribute value.
QString xmlescape(const QString& text) {
  QString s = text;
  // The ampersand has to go first; replaced later, it would also hit the references made for the
  // angle brackets and turn them into visible text.
  s.replace(QLatin1Char('&'), QLatin1String("&#38;"));
  s.replace(QLatin1Char('<'), QLatin1String("&#60;"));
  s.replace(QLatin1Char('>'), QLatin1String("&#62;"));
  auto escaped = [](char16_t c) {
    return (c >= 0xC0 && c <= 0xCF) || (c >= 0xD1 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDD) ||
           (c >= 0xE0 && c <= 0xEF) || (c >= 0xF1 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFD) || c == 0xFF ||
           (c >= 0x400 && c <= 0x45F);
  };
  QString out;
  out.reserve(s.size());
  // Surrogate halves lie outside the escaped ranges and are copied one after the other, so pairs
  // stay intact. The letter 0xE9 becomes a reference to 233.
  for (QChar ch : s) {
    if (escaped(ch.unicode()))
      out += "&#" + grtext::num(ch.unicode()) + ";";
    else
      out += ch;
  }
  return out;
}

}  // namespace lumo
