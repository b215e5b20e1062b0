#include "graph/grlegend.h"

#include <cmath>

#include "graph/grcolors.h"
#include "graph/grcrisp.h"
#include "graph/groutput.h"
#include "graph/grtext.h"

namespace lumo {

namespace {

QString num(double x) { return rendernumber(x); }

}  // namespace

void drawlegend(grcontextP grc, QPainter& canvas) {
  const double W = grc->bitmap.width(), H = grc->bitmap.height();
  const int n = grc->legendstringlist ? static_cast<int>(grc->legendstringlist->size()) : 0;
  const double cw = n > 4 ? (W - 180) / (n / 4) : 0;  // column width
  for (int i = 1; i <= n; ++i) {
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
  canvas.setPen(QPen(Qt::black, 1));
}

void drawcolorscale(grcontextP grc, QPainter& canvas) {
  const double W = grc->bitmap.width(), H = grc->bitmap.height();
  const double L = (H - 140) / 3;  // the bar's length
  const double b = (L + H) / 2;    // its bottom edge: the bar is centred on H/2
  const double lo = grc->colorscalemin, hi = grc->colorscalemax;
  canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));

  const double values[4] = {lo, 2.0 / 3 * lo + 1.0 / 3 * hi, 1.0 / 3 * lo + 2.0 / 3 * hi, hi};
  for (int k = 0; k < 4; ++k) {
    const QString text = rendernumber(values[k], 3);
    const double yk = b - k * L / 3;
    const QSizeF size = textextent(canvas, text);
    canvas.drawText(QRectF(QPointF(W - 42, yk - size.height() / 2), size), Qt::AlignCenter | Qt::TextDontClip,
                    text);
    if (grc->svg)
      svgwriteline(grc, "<text x=\"" + num(W - 42) + "\" y=\"" + num(yk + 3) + "\" font-size=\"" +
                            num(grc->fontsize) + "\" fill=\"" + svgrgb(opaqueblack) + "\" font-family=\"" +
                            grc->font + "\" text-anchor=\"start\">" + xmlescape(text) + "</text>");
    if (grc->pdf) pdftextrun(grc, text, W - 42, H - yk - 3, opaqueblack, grc->fontsize);
  }

  // From the minimum's colour at the bottom to the maximum's at the top.
  const int steps = static_cast<int>(std::trunc(L));
  for (int i = 1; i <= steps; ++i) {
    const Talphacolor color = gradientcolor(grc, lo + (hi - lo) * (i - 1) / L);
    canvas.setPen(QPen(QColor::fromRgba(color), 1));
    {
      Tcrispedges crisp(canvas);
      canvas.drawLine(QPointF(W - 55, b - i), QPointF(W - 45, b - i));
    }
    if (grc->svg)
      svgwriteline(grc, "<line x1=\"" + num(W - 55) + "\" y1=\"" + num(b - i) + "\" x2=\"" + num(W - 45) +
                            "\" y2=\"" + num(b - i) + "\" stroke-width=\"2.2\" stroke=\"" + svgrgb(color) +
                            "\"/>");
    if (grc->pdf)
      pdfaddcontent(grc, pdfrgb(color) + " RG 2.0 w " + num(W - 55) + " " + num(H - b + i) + " m " +
                             num(W - 45) + " " + num(H - b + i) + " l S ");
  }
  canvas.setPen(QPen(Qt::black, 1));
}

}  // namespace lumo
