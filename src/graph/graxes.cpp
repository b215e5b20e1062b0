#include "graph/graxes.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "graph/grcrisp.h"
#include "graph/grfont.h"
#include "graph/grlegend.h"
#include "graph/grpixel.h"
#include "graph/grrender.h"
#include "graph/grtext.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

constexpr int labelchars = 20;   // text labels of categorical axes are cut to this many characters
constexpr int maxintdigits = 7;  // a fixed-point tick label longer than this before the point is scientific
constexpr Talphacolor gridgray = 0xFF808080;

namespace graxes {
QString num(double x) { return rendernumber(x); }
}  // namespace graxes

// Calls f(t) for t = first, first + step, ... while t <= last. A step that cannot advance the walk
// (zero, negative, NaN, or lost against t) gives the first tick only.
template <class F>
void walkticks(double first, double step, double last, F f) {
  for (double t = first; t <= last;) {
    f(t);
    const double next = t + step;
    if (!(next > t)) break;
    t = next;
  }
}

struct segment {
  double x1, y1, x2, y2;  // pixels, y down
};

// Black 1 px lines: on the canvas, one SVG line each, and one PDF content line for them all.
void drawblacklines(grcontextP grc, QPainter& canvas, const std::vector<segment>& lines) {
  if (lines.empty()) return;
  const double H = grc->bitmap.height();
  QString pdf = QStringLiteral("0 0 0 RG 1 w ");
  Tcrispedges crisp(canvas);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const segment& s = lines[k];
    canvas.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
    if (grc->svg)
      svgwriteline(grc, "<line x1=\"" + graxes::num(s.x1) + "\" y1=\"" + graxes::num(s.y1) + "\" x2=\"" +
                            graxes::num(s.x2) + "\" y2=\"" + graxes::num(s.y2) +
                            "\" stroke-width=\"1\" stroke=\"black\"/>");
    pdf += graxes::num(s.x1) + " " + graxes::num(H - s.y1) + " m " + graxes::num(s.x2) + " " +
           graxes::num(H - s.y2) + (k + 1 < lines.size() ? " l " : " l S ");
  }
  if (grc->pdf) pdfaddcontent(grc, pdf);
}

// text filling the box of its own size with its top-left corner at (x, y).
void drawtextbox(QPainter& canvas, double x, double y, const QSizeF& size, const QString& text) {
  canvas.drawText(QRectF(QPointF(x, y), size), Qt::AlignCenter | Qt::TextDontClip, text);
}

// An SVG text element: position, then the attributes given, then the text escaped.
void svgtext(grcontextP grc, double x, double y, const QString& attributes, const QString& text) {
  if (grc->svg)
    svgwriteline(grc, "<text x=\"" + graxes::num(x) + "\" y=\"" + graxes::num(y) + "\"" + attributes + ">" +
                          xmlescape(text) + "</text>");
}

// The attributes of the ternary labels and the text labels: font, colour and family.
QString labelattributes(grcontextP grc, Talphacolor color) {
  return " font-size=\"" + graxes::num(grc->fontsize) + "\" fill=\"" + svgrgb(color) + "\" font-family=\"" +
         grc->font + "\"";
}

// The attributes of tick labels and titles, after their own placement attributes.
QString tickattributes(grcontextP grc, const QString& before, const QString& anchor) {
  return before + " font-size=\"" + graxes::num(grc->fontsize) + "\" text-anchor=\"" + anchor +
         "\" fill=\"black\" font-family=\"" + grc->font + "\"";
}

QString scientificlabel(double v, int decimals) {
  return QString::fromStdString(formatscientific(v, decimals + 1, 2, '.'));
}

// Fixed-point with `decimals` decimals; with more than 7 digits before the point the scientific form
// with scidecimals + 1 significant digits.
QString fixedlabel(double v, int decimals, int scidecimals) {
  const std::string s = formatfixed(v, decimals, '.');
  const std::size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
  const std::size_t point = s.find('.');
  const std::size_t intdigits = (point == std::string::npos ? s.size() : point) - start;
  if (std::isfinite(v) && intdigits > maxintdigits) return scientificlabel(v, scidecimals);
  return QString::fromStdString(s);
}

struct ticklayout {
  double first = 0, step = 0, last = 0;
  bool degenerate = false;
  int decimals = 0;
  bool exponent = false, largerange = false;
};

ticklayout layoutfor(double min, double max, int count) {
  ticklayout l;
  niceticks(min, max, count, l.first, l.step, l.last, l.degenerate, l.decimals, l.exponent, l.largerange);
  return l;
}

// The decimals that multiples of step need to be written exactly (at most 12).
int stepdecimals(double step) {
  int decimals = 0;
  while (decimals < 12) {
    const double scaled = step * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled) break;
    ++decimals;
  }
  return decimals;
}

// Ticks that would need E notation share one power of ten instead, written once beside the axis
// title: "0 2 4 6 8" over "x1E+06" reads at a glance where "0E+00 2E+06 ... 8E+06" does not.
struct sharedpower {
  bool on = false;
  int exponent = 0;  // of the largest tick shown
  int decimals = 0;  // of the ticks' mantissas
  double divisor = 1;
};

sharedpower sharedpowerof(const ticklayout& l, double lo, double hi) {
  sharedpower p;
  if (l.degenerate) return p;
  double top = 0;
  bool ordinary = true;
  walkticks(l.first, l.step, l.last, [&](double t) {
    if (!(lo <= t && t <= hi)) return;
    const double m = std::fabs(t);
    top = std::max(top, m);
    // The walk's residue about 0 is 0.
    if (m >= 1e-9 * l.step && (m < 1e-4 || m > 1e6)) ordinary = false;
  });
  if (ordinary || !(top > 0) || !std::isfinite(top)) return p;
  const int e = static_cast<int>(std::floor(std::log10(top)));
  const double divisor = std::pow(10.0, e);
  if (!(divisor > 0) || !std::isfinite(divisor) || !std::isfinite(l.step / divisor)) return p;
  p.on = true;
  p.exponent = e;
  p.divisor = divisor;
  p.decimals = stepdecimals(l.step / divisor);
  return p;
}

// "x1E+06", the factor every tick label of the axis is to be multiplied by.
QString powertext(const sharedpower& p) {
  return QString(QChar(0x00D7)) + QString::fromStdString(formatscientific(p.divisor, 1, 2, '.'));
}

void drawternarylabels(grcontextP grc, QPainter& canvas) {
  const double H = grc->bitmap.height();
  const QString attributes = labelattributes(grc, opaqueblack);

  // The corners of the unit triangle, wherever the viewport puts them: (0.5, h) on top, (0, 0)
  // and (1, 0) below.
  double leftx = 0, lefty = 0, rightx = 1, righty = 0, topx = 0.5, topy = 0;
  topixel(grc, leftx, lefty);
  topixel(grc, rightx, righty);
  topixel(grc, topx, topy);
  // The top label's baseline stands as far below the viewport's top as in the unit viewport.
  const double bottom = plottop(grc) + 4 + (grc->yscaleend - 0.9) * grc->scaley;
  const QSizeF s1 = textextent(canvas, grc->ternarylabel1);
  drawtextbox(canvas, topx - s1.width() / 2, bottom - s1.height(), s1, grc->ternarylabel1);
  svgtext(grc, topx, bottom, attributes + " text-anchor=\"middle\"", grc->ternarylabel1);
  if (grc->pdf)
    pdftextrun(grc, grc->ternarylabel1, topx - s1.width() / 2, H - bottom, opaqueblack, grc->fontsize);

  const QSizeF s2 = textextent(canvas, grc->ternarylabel2);
  drawtextbox(canvas, leftx - s2.width(), lefty, s2, grc->ternarylabel2);
  svgtext(grc, leftx, lefty + 3, attributes + " text-anchor=\"end\"", grc->ternarylabel2);
  if (grc->pdf)
    pdftextrun(grc, grc->ternarylabel2, leftx - s2.width(), H - lefty - 3, opaqueblack, grc->fontsize);

  const QSizeF s3 = textextent(canvas, grc->ternarylabel3);
  drawtextbox(canvas, rightx, righty, s3, grc->ternarylabel3);
  svgtext(grc, rightx, righty + 3, attributes, grc->ternarylabel3);
  if (grc->pdf) pdftextrun(grc, grc->ternarylabel3, rightx, H - righty - 3, opaqueblack, grc->fontsize);
}

void drawaxislines(grcontextP grc, QPainter& canvas) {
  const double W = grc->bitmap.width(), H = grc->bitmap.height();
  const double L = plotleft(grc), T = plottop(grc), R = W - plotright(grc), B = H - plotbottom(grc);
  std::vector<segment> lines;
  if (grc->centerAx) {
    // Where world 0 lies on each axis; reversex plays no part here.
    const double x0 = L - grc->xscalestart * grc->scalex;
    const double y0 = B + grc->yscalestart * grc->scaley;
    lines.push_back({x0, T, x0, B});
    lines.push_back({L, y0, R, y0});
  } else if (!grc->frame) {
    if (!grc->novertaxis) lines.push_back({L, T, L, B});
    if (!grc->nohorizaxis) lines.push_back({L, B, R, B});
  }
  drawblacklines(grc, canvas, lines);
}

// Entry i - 1 of a label list cut to its first 20 characters; empty past the list's end.
QString textlabel(const QStringList* list, int i) {
  if (!list || i < 1 || i > list->size()) return {};
  return firstchars(list->at(i - 1), labelchars);
}

int xtextlabelcount(grcontextP grc) {
  return grc->xlabelstringlist ? std::min<int>(grc->M, grc->xlabelstringlist->size()) : 0;
}

// Where x text label i stands in world units along its axis.
double xtextlabelposition(grcontextP grc, int i) {
  return !grc->xlabelpos.empty() && i < grc->xlabelpos.length() ? grc->xlabelpos[i] : i;
}

// The x text labels are thinned as the numeric tick labels are: to every 2nd, 5th, 10th, 20th ...
// label from the first, the first step at which no two drawn labels touch, scale being the pixels
// per world unit along their axis. Labels stacked one above the other, or turned, clear each other
// by the text height alone; only when that is not enough are the widths of the labels that would be
// drawn measured, and a step they cannot fit stops at its first label too wide, so that the work
// is bounded by the axis's length, not by the number of labels.
int xtextlabelstep(grcontextP grc, const QFontMetricsF& metrics, double scale) {
  const int count = xtextlabelcount(grc);
  const double theta = grc->vertfontrotation * std::numbers::pi / 180;
  // The parts of a step along the axis that run across the text and along it.
  const double across = grc->flipaxes ? 1 : std::fabs(std::sin(theta));
  const double along = grc->flipaxes ? 0 : std::fabs(std::cos(theta));
  const double th = metrics.height();
  // 1, 2, 5, 10, 20, 50 ...: mantissa times decade.
  for (std::int64_t decade = 1, mantissa = 1;;) {
    const std::int64_t k = mantissa * decade;
    if (k >= count) return static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(k, count), 1));
    const int step = static_cast<int>(k);
    // The closest two neighbours among the labels drawn at this step.
    double reach = std::numeric_limits<double>::infinity();
    for (int i = 1; i + step <= count; i += step)
      reach = std::min(reach, std::fabs(xtextlabelposition(grc, i + step) - xtextlabelposition(grc, i)));
    reach *= std::fabs(scale);
    if (reach * across >= th + 4) return step;
    const double room = reach * along - 4;
    if (room > 0) {
      bool fits = true;
      for (int i = 1; i <= count && fits; i += step)
        fits = metrics.horizontalAdvance(textlabel(grc->xlabelstringlist.get(), i)) <= room;
      if (fits) return step;
    }
    if (mantissa == 5) {
      mantissa = 1;
      decade *= 10;
    } else {
      mantissa = mantissa == 1 ? 2 : 5;
    }
  }
}

void drawxtextlabels(grcontextP grc, QPainter& canvas) {
  const double H = grc->bitmap.height();
  const int count = xtextlabelcount(grc);
  const double theta = grc->vertfontrotation * std::numbers::pi / 180;
  const QString attributes = labelattributes(grc, opaqueblack) + " text-anchor=\"end\"";
  const int every = xtextlabelstep(grc, QFontMetricsF(canvas.font(), canvas.device()),
                                   grc->flipaxes ? grc->scaley : grc->scalex);
  for (int i = 1; i <= count; i += every) {
    const QString label = textlabel(grc->xlabelstringlist.get(), i);
    const double a = xtextlabelposition(grc, i);
    const QSizeF size = textextent(canvas, label);
    const double tw = size.width(), th = size.height();
    if (grc->flipaxes) {
      const double y = H - plotbottom(grc) - (a - grc->yscalestart + grc->xlabeloffset) * grc->scaley;
      const double right = plotleft(grc) - 3;
      drawtextbox(canvas, right - tw, y - 7, size, label);
      svgtext(grc, right, y - 7, attributes, label);
      if (grc->pdf) pdftextrun(grc, label, right - tw, H - y + 7 - th, opaqueblack, grc->fontsize);
    } else {
      // Text labels stand at their own positions: reversex and logx play no part.
      const double x = plotleft(grc) + (a - grc->xscalestart + grc->xlabeloffset) * grc->scalex;
      drawrotatedtext(grc, canvas, x - 8 - std::cos(theta) * tw / 2,
                      H - plotbottom(grc) + tw * std::sin(theta) + 3, -grc->vertfontrotation, label);
    }
  }
}

void drawytextlabels(grcontextP grc, QPainter& canvas) {
  const double H = grc->bitmap.height();
  const int count = grc->ylabelstringlist ? std::min<int>(grc->N, grc->ylabelstringlist->size()) : 0;
  for (int i = 1; i <= count; ++i) {
    const Talphacolor color = i < grc->ylabelcolors.length() ? grc->ylabelcolors[i] : opaqueblack;
    const QString label = textlabel(grc->ylabelstringlist.get(), i);
    const QSizeF size = textextent(canvas, label);
    const double tw = size.width(), th = size.height();
    // Label i stands at world y = 1 - i: the first at 0, the next at -1, and so on.
    const double y = H - plotbottom(grc) - ((1 - i) - grc->yscalestart + grc->xlabeloffset) * grc->scaley;
    const double right = plotleft(grc) - 3;
    canvas.setPen(QPen(QColor::fromRgba(color), 1));
    drawtextbox(canvas, right - tw, y - 7, size, label);
    svgtext(grc, right, y + 3, labelattributes(grc, color) + " text-anchor=\"end\"", label);
    if (grc->pdf) pdftextrun(grc, label, right - tw, H - y + 9 - th, color, grc->fontsize);
  }
  canvas.setPen(QPen(Qt::black, 1));
}

// A numeric tick: its value in the viewport and the text it is labelled with.
struct tickmark {
  double v;
  QString text;
  bool zero;  // the value shown is 0 (no label where centred axes cross)
};

// The power the numeric labels of an axis share, when they share one. A log axis and the doubled
// values of a linearized one write their own labels.
sharedpower xpower(grcontextP grc) {
  if (grc->logx) return {};
  return sharedpowerof(layoutfor(grc->xscalestart, grc->xscaleend, grc->mintick), grc->xscalestart,
                       grc->xscaleend);
}

sharedpower ypower(grcontextP grc) {
  if (grc->logy || grc->linearizey) return {};
  return sharedpowerof(layoutfor(grc->yscalestart, grc->yscaleend, grc->mintick2), grc->yscalestart,
                       grc->yscaleend);
}

// The text of a numeric tick, under the axis's shared power when it has one.
QString numerictick(double shown, const ticklayout& l, const sharedpower& p) {
  if (p.on) return fixedlabel(shown / p.divisor, p.decimals, p.decimals);
  return ticklabel(shown, l.decimals, l.exponent, l.largerange);
}

std::vector<tickmark> xtickmarks(grcontextP grc) {
  std::vector<tickmark> marks;
  const ticklayout l = layoutfor(grc->xscalestart, grc->xscaleend, grc->mintick);
  const sharedpower p = xpower(grc);
  walkticks(l.first, l.step, l.last, [&](double t) {
    const double v = std::fabs(t) < 1e-10 ? 0 : t;
    if (!(grc->xscalestart <= v && v <= grc->xscaleend)) return;
    double shown = grc->negativex ? -v : v;
    if (grc->flipaxes && grc->absolutey) shown = std::fabs(shown);
    if (grc->absolutex) shown = std::fabs(shown);
    const QString text =
        grc->logx ? fixedlabel(std::pow(10.0, shown), l.decimals, l.decimals) : numerictick(shown, l, p);
    marks.push_back({v, text, shown == 0});
  });
  return marks;
}

std::vector<tickmark> ytickmarks(grcontextP grc) {
  std::vector<tickmark> marks;
  const ticklayout l = layoutfor(grc->yscalestart, grc->yscaleend, grc->mintick2);
  const sharedpower p = ypower(grc);
  walkticks(l.first, l.step, l.last, [&](double t) {
    // Adding step repeatedly leaves a residue of about 1e-17 where the walk crosses 0, far above
    // 1e-20; a value that small against the step is that crossing. (Tiny ranges keep 1e-20.)
    const double v = std::fabs(t) < 1e-20 || (!l.degenerate && std::fabs(t) < 1e-6 * l.step) ? 0 : t;
    if (!(grc->yscalestart <= v && v <= grc->yscaleend)) return;
    double shown = grc->negativey ? -v : v;
    if (grc->absolutey) shown = std::fabs(shown);
    QString text;
    if (grc->linearizey)
      text = fixedlabel(std::pow(2.0, shown), l.decimals, l.decimals);
    else if (grc->logy)
      text = fixedlabel(std::pow(10.0, shown), l.decimals, l.decimals);
    else
      text = numerictick(shown, l, p);
    marks.push_back({v, text, shown == 0});
  });
  return marks;
}

// The axis titles as drawn: followed by the power the tick labels share, or that power alone.
QString withpower(const QString& title, const sharedpower& p) {
  if (!p.on) return title;
  return title.isEmpty() ? powertext(p) : title + QStringLiteral(" (") + powertext(p) + u')';
}
QString xaxistitle(grcontextP grc) {
  return withpower(grc->flipaxes ? grc->ylabeltext : grc->xlabeltext, xpower(grc));
}
QString yaxistitle(grcontextP grc) {
  return withpower(grc->flipaxes ? grc->xlabeltext : grc->ylabeltext, ypower(grc));
}

bool drawsxticks(grcontextP grc) { return (!grc->xlabels || grc->flipaxes) && !grc->nohorizaxis; }
bool drawsyticks(grcontextP grc) {
  return (!grc->xlabels || !grc->flipaxes) && !grc->ylabels && !grc->novertaxis;
}

// How far below the frame the x axis title's box starts: where it always stood, or lower when tick
// labels of a large font reach down to there.
double xtitleoffset(double th, double drop) { return std::max(25.0, 7 + th + drop); }

// How far the x labels' row may have to drop so that its first label clears the lowest y label,
// which reaches half a text height below the frame when its tick is on the frame's bottom.
double maxcornerdrop(double th) { return std::max(0.0, th / 2 - 4); }

// How far the x labels' row drops below its place so that no label meets the lowest y label at the
// frame's corner; 0 where they keep apart (and with centred axes, whose labels stand on the lines).
double cornerdrop(grcontextP grc, QPainter& canvas, const std::vector<QRectF>& xboxes) {
  if (grc->centerAx || !drawsyticks(grc)) return 0;
  const std::vector<tickmark> ymarks = ytickmarks(grc);
  if (ymarks.empty()) return 0;
  const auto lowest = std::min_element(ymarks.begin(), ymarks.end(),
                                       [](const tickmark& a, const tickmark& b) { return a.v < b.v; });
  const double H = grc->bitmap.height();
  const QSizeF size = textextent(canvas, lowest->text);
  const double y = H - plotbottom(grc) - grc->scaley * (lowest->v - grc->yscalestart);
  const QRectF ybox(plotleft(grc) - 7 - size.width(), y - size.height() / 2, size.width(), size.height());
  double drop = 0;
  for (const QRectF& box : xboxes)
    if (box.intersects(ybox)) drop = std::max(drop, ybox.bottom() - box.top() + 1);
  return drop;
}

void drawxticks(grcontextP grc, QPainter& canvas) {
  const double W = grc->bitmap.width(), H = grc->bitmap.height();
  const double L = plotleft(grc), Bm = plotbottom(grc);
  const double u = -grc->scaley * grc->yscalestart;  // height of world y = 0 above the plot's bottom
  const std::vector<tickmark> marks = xtickmarks(grc);
  // Labels wider than their ticks' spacing are thinned to every 2nd, 5th, 10th ... tick, counted from
  // the tick at 0 where there is one, so that no two of them touch; every tick keeps its mark.
  std::ptrdiff_t every = 1, anchor = 0;
  if (marks.size() > 1) {
    double widest = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      widest = std::max(widest, textextent(canvas, marks[i].text).width());
      if (marks[i].zero) anchor = static_cast<std::ptrdiff_t>(i);
    }
    const double spacing = grc->scalex * std::fabs(marks[1].v - marks[0].v);
    for (std::ptrdiff_t k : {1, 2, 5, 10, 20, 50, 100}) {
      every = k;
      if (spacing * static_cast<double>(k) >= widest + 4) break;
    }
  }
  auto tickpixel = [&](const tickmark& m) {
    return grc->reversex ? L + grc->scalex * (grc->xscaleend - m.v)
                         : L + grc->scalex * (m.v - grc->xscalestart);
  };
  auto labelled = [&](std::size_t i) { return (static_cast<std::ptrdiff_t>(i) - anchor) % every == 0; };
  std::vector<QRectF> boxes;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (labelled(i)) {
      const QSizeF size = textextent(canvas, marks[i].text);
      boxes.emplace_back(tickpixel(marks[i]) - size.width() / 2, H - Bm + 5, size.width(), size.height());
    }
  const double drop = cornerdrop(grc, canvas, boxes);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const tickmark& m = marks[i];
    const double p = tickpixel(m);
    double lift = 0, gap = drop;  // with centred axes the ticks sit on the line of world y = 0
    if (grc->centerAx) {
      if (m.zero) continue;
      lift = u;
      gap = 2;
    }
    const QSizeF size = textextent(canvas, m.text);
    drawblacklines(grc, canvas, {{p, H - lift - Bm, p, H - lift - Bm + 5}});
    if (!labelled(i)) continue;
    drawtextbox(canvas, p - size.width() / 2, H - lift - Bm + 5 + gap, size, m.text);
    // The SVG baseline is written where the canvas puts it: renderers differ on dominant-baseline.
    svgtext(grc, p, H - lift - Bm + 5 + gap + textascent(canvas), tickattributes(grc, {}, "middle"), m.text);
    if (grc->pdf)
      pdftextrun(grc, m.text, p - size.width() / 2, lift + Bm - 16 - drop, opaqueblack, grc->fontsize);
  }

  const QString title = xaxistitle(grc);
  const QSizeF size = textextent(canvas, title);
  const double top = H - Bm + xtitleoffset(size.height(), drop);
  drawtextbox(canvas, W / 2 - size.width() / 2, top, size, title);
  svgtext(grc, W / 2, top + 10, tickattributes(grc, {}, "middle"), title);
  if (grc->pdf) pdftextrun(grc, title, W / 2 - size.width() / 2, H - top - 10, opaqueblack, grc->fontsize);
}

void drawyticks(grcontextP grc, QPainter& canvas) {
  const double H = grc->bitmap.height();
  const double L = plotleft(grc), Bm = plotbottom(grc);
  const double w = -grc->scalex * grc->xscalestart;  // pixel offset of world x = 0
  for (const tickmark& m : ytickmarks(grc)) {
    const double q = grc->scaley * (m.v - grc->yscalestart);
    const double y = H - q - Bm;
    double shift = 0;  // with centred axes the ticks sit on the line of world x = 0
    if (grc->centerAx) {
      if (m.zero) continue;
      shift = w;
    }
    const QSizeF size = textextent(canvas, m.text);
    drawblacklines(grc, canvas, {{shift + L - 5, y, shift + L, y}});
    drawtextbox(canvas, shift + L - 7 - size.width(), y - size.height() / 2, size, m.text);
    svgtext(grc, shift + L - 8, y - size.height() / 2 + textascent(canvas), tickattributes(grc, {}, "end"),
            m.text);
    if (grc->pdf)
      pdftextrun(grc, m.text, shift + L - 7 - size.width(), q + Bm - 4, opaqueblack, grc->fontsize);
  }

  // The title reads upwards along the left edge.
  const QString title = yaxistitle(grc);
  drawrotatedtext(grc, canvas, 10, (H + textextent(canvas, title).width()) / 2, -90, title);
}

}  // namespace

void fitmargins(grcontextP grc) {
  double left = minmarginx, right = minmarginx, top = minmarginy, bottom = minmarginy;
  if (grc->axes && !grc->ternary) {
    const QFont font = graphfont(grc);
    const QFontMetricsF metrics =
        grc->bitmap.isNull() ? QFontMetricsF(font) : QFontMetricsF(font, &grc->bitmap);
    const double th = metrics.height();
    constexpr double gap = 3;  // px kept free between two texts, and between a text and the edge
    auto widest = [&](const QStringList* list, int count) {
      double w = 0;
      for (int i = 1; i <= count; ++i)
        w = std::max(w, metrics.horizontalAdvance(textlabel(list, i)));
      return w;
    };
    if (grc->ylabels) {
      const int count = grc->ylabelstringlist ? std::min<int>(grc->N, grc->ylabelstringlist->size()) : 0;
      left = std::max(left, 3 + widest(grc->ylabelstringlist.get(), count) + gap);
    }
    if (!grc->centerAx && drawsyticks(grc)) {
      double tw = 0;
      for (const tickmark& m : ytickmarks(grc))
        tw = std::max(tw, metrics.horizontalAdvance(m.text));
      // The labels end 7 px left of the frame; the title reads upwards from x = 10.
      const QString title = yaxistitle(grc);
      left = std::max(left, 7 + tw + (title.isEmpty() ? gap : 10 + th + gap));
    }
    if (!grc->centerAx && drawsxticks(grc)) {
      const std::vector<tickmark> marks = xtickmarks(grc);
      const QString title = xaxistitle(grc);
      const double drop = maxcornerdrop(th);
      bottom = std::max(bottom, title.isEmpty() ? 5 + drop + th + gap : xtitleoffset(th, drop) + th + gap);
      // The end labels are centred on their ticks, half of them beyond the frame.
      if (!marks.empty()) {
        const double first = metrics.horizontalAdvance(marks.front().text) / 2 + gap;
        const double last = metrics.horizontalAdvance(marks.back().text) / 2 + gap;
        left = std::max(left, grc->reversex ? last : first);
        right = std::max(right, grc->reversex ? first : last);
      }
    }
    // However long the texts, a third of the bitmap each way is left to the plot area.
    const double W = grc->bitmap.width(), H = grc->bitmap.height();
    // The colour-scale bar and its labels stand in the right margin.
    if (grc->colorscale) right = std::max(right, colorscaleroom(grc, metrics));
    auto clampx = [&](double margin) { return std::max(minmarginx, std::min(margin, W / 3)); };
    auto clampy = [&](double margin) { return std::max(minmarginy, std::min(margin, H / 3)); };
    if (grc->xlabels) {
      // The room of the text labels is that of the ones drawn, thinned on the plot area that the
      // other margins leave along their axis (which the labels' own margin does not shorten).
      const bool flip = grc->flipaxes;
      const double start = flip ? grc->yscalestart : grc->xscalestart;
      const double end = flip ? grc->yscaleend : grc->xscaleend;
      const double extent = std::max(1.0, flip ? H - top - clampy(bottom) : W - clampx(left) - clampx(right));
      const double scale = end != start ? extent / (end - start) : (flip ? grc->scaley : grc->scalex);
      const int count = xtextlabelcount(grc);
      double tw = 0;
      for (int i = 1, every = xtextlabelstep(grc, metrics, scale); i <= count; i += every)
        tw = std::max(tw, metrics.horizontalAdvance(textlabel(grc->xlabelstringlist.get(), i)));
      if (flip) {
        left = std::max(left, 3 + tw + gap);
      } else {
        // Rotated by the angle below the frame, starting 3 px under it.
        const double theta = grc->vertfontrotation * std::numbers::pi / 180;
        bottom =
            std::max(bottom, 3 + tw * std::fabs(std::sin(theta)) + th * std::fabs(std::cos(theta)) + gap);
      }
    }
    left = clampx(left);
    right = clampx(right);
    bottom = clampy(bottom);
  }
  grc->marginleft = left;
  grc->marginright = right;
  grc->margintop = top;
  grc->marginbottom = bottom;
}

namespace {

// The grid's whole units between two viewport ends: k from kfirst to klast, each at k * 10^exponent.
struct gridunits {
  double kfirst = 1, klast = 0;
  int exponent = 0;
};

gridunits unitsbetween(double start, double end, bool droptop) {
  double m1, m2;
  int e;
  commonexponent(start, end, m1, m2, e);
  while (m2 - m1 < 2) {
    m1 *= 10;
    m2 *= 10;
    --e;
  }
  if (m1 < 0) m1 -= 1;
  if (m2 < 0) m2 -= 1;
  // The line on the frame's top edge is left out (when the common exponent is 0).
  if (droptop && std::trunc(m2) == end) m2 -= 1;
  gridunits g;
  g.kfirst = std::trunc(m1 + 1);
  g.klast = std::trunc(m2);
  g.exponent = e;
  // Far more lines than a plot area can show only come from ranges beyond a double's reach.
  if (!std::isfinite(g.kfirst) || !std::isfinite(g.klast) || g.klast - g.kfirst > 1000)
    g.klast = g.kfirst - 1;
  return g;
}

const QString gridsvgstyle =
    QStringLiteral("\" stroke-width=\"0.75\" stroke=\"gray\" stroke-dasharray=\"5,5\" />");
const QString gridpdfstyle = QStringLiteral("[5] 0 d 0.75 w 0.5 0.5 0.5 RG ");

void gridline(grcontextP grc, QPainter& canvas, double x1, double y1, double x2, double y2, double H) {
  {
    Tcrispedges crisp(canvas);
    canvas.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  }
  if (grc->svg)
    svgwriteline(grc, "<line x1=\"" + graxes::num(x1) + "\" y1=\"" + graxes::num(y1) + "\" x2=\"" +
                          graxes::num(x2) + "\" y2=\"" + graxes::num(y2) + gridsvgstyle);
  if (grc->pdf)
    pdfaddcontent(grc, gridpdfstyle + graxes::num(x1) + " " + graxes::num(H - y1) + " m " + graxes::num(x2) +
                           " " + graxes::num(H - y2) + " l S ");
}

}  // namespace

void niceticks(double min, double max, int count, double& first, double& step, double& last, bool& degenerate,
               int& decimals, bool& exponent, bool& largerange) {
  // A degenerate layout leaves no flag undefined for the caller's labels.
  decimals = 0;
  exponent = false;
  largerange = false;
  degenerate = true;
  if (min > max) {
    first = last = min;
    return;
  }
  if (count <= 1) {
    first = last = min;
    step = 1;
    return;
  }
  degenerate = false;
  double hi = max, lo = min;
  const int k = count - 1;
  double a = std::fabs(max);
  if (a == 0) a = 1;
  // A range negligible against the maximum is widened to reach 0 (or 1 when both ends are 0).
  if ((hi - lo) / a <= 5e-6) {
    if (hi < 0)
      hi = 0;
    else if (hi != 0)
      lo = 0;
    else
      hi = 1;
  }
  step = (hi - lo) / k;
  if (!std::isfinite(step) || !(step > 0)) {
    // Ends beyond a double's range (or NaN) give no usable steps: one tick at min.
    degenerate = true;
    first = last = min;
    step = 1;
    return;
  }
  double s = step;
  while (s < 1)
    s *= 10;
  while (s >= 10)
    s /= 10;
  for (double candidate : {1.0, 1.5, 2.0, 2.5, 5.0, 7.5, 10.0})
    if (candidate >= s - 0.0001) {
      step = step * candidate / s;
      break;
    }
  const double span = step * k;
  // The span is centred on the range, on a multiple of step.
  const double t = ((lo + hi - span) / step + 1) * 0.5;
  double v = std::trunc(t - 0.0001);
  if (t < 0) v -= 1;
  first = step * v;
  if (lo >= 0 && hi <= span) first = 0;
  last = first + span;
  if (hi <= 0 && span >= -lo) {
    last = 0;
    first = -span;
  }

  // The decimals the labels need, and whether they need scientific notation: from each value in
  // min..max written with 5 significant digits.
  bool mixed = false, seenexponent = false;
  double x = std::fabs(first) < 1e-20 ? 0 : first;
  while (x <= last) {
    // Rounding residue about 0 is 0; against the step, so that ticks finer than it still advance.
    if (std::fabs(x) < 1e-9 * step && std::fabs(x) < 1e-15) x = 0;
    if (min <= x && x <= max) {
      const std::string text = formatgeneral(x, 5, 0, '.');
      const std::size_t e = text.find('E');
      const std::size_t point = text.find('.');
      if (point != std::string::npos) {
        const int d = static_cast<int>((e == std::string::npos ? text.size() : e) - point - 1);
        if (d > decimals) decimals = d;
      }
      if (e != std::string::npos) {
        exponent = true;
        seenexponent = true;
      } else if (seenexponent) {
        mixed = true;
      }
    }
    const double next = x + step;
    if (!(next > x)) break;
    x = next;
  }
  if (mixed) exponent = false;
  // Ordinary magnitudes read better written out: "135000" and "0.00025", not "1.35E+05". The
  // decimals are then those that the step itself needs.
  if (exponent) {
    bool ordinary = true;
    for (double v = first; ordinary && v <= last + step / 2; v += step) {
      const double m = std::fabs(v);
      if (m >= 1e-9 * step && (m < 1e-4 || m > 1e6)) ordinary = false;
    }
    if (ordinary) {
      exponent = false;
      decimals = stepdecimals(step);
    }
  }
  largerange = !exponent && last - first >= 1000;
}

QString ticklabel(double v, int decimals, bool exponent, bool largerange) {
  if (exponent) return scientificlabel(v, decimals);
  return fixedlabel(v, largerange ? 0 : decimals, decimals);
}

void drawaxes(grcontextP grc, QPainter& canvas) {
  canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  canvas.setBrush(Qt::black);
  if (grc->ternary) {
    drawternarylabels(grc, canvas);
    return;
  }
  drawaxislines(grc, canvas);
  if (grc->xlabels) drawxtextlabels(grc, canvas);
  if (grc->ylabels) drawytextlabels(grc, canvas);
  // A categorical axis (text labels) has neither numeric ticks nor a title.
  if (drawsxticks(grc)) drawxticks(grc, canvas);
  if (drawsyticks(grc)) drawyticks(grc, canvas);
}

void drawgrid(grcontextP grc, QPainter& canvas) {
  if (grc->polargrid) return;
  const double W = canvas.device()->width(), H = canvas.device()->height();
  canvas.setPen(QPen(QColor::fromRgba(gridgray), 1, Qt::DashLine));
  if (grc->pdf) pdfaddcontent(grc, QStringLiteral("q "));

  const double L = plotleft(grc), T = plottop(grc), R = W - plotright(grc), B = H - plotbottom(grc);
  const gridunits gx = unitsbetween(grc->xscalestart, grc->xscaleend, false);
  for (double k = gx.kfirst; k <= gx.klast; ++k) {
    const double x = k * std::pow(10.0, gx.exponent);
    const double p = L + grc->scalex * (x - grc->xscalestart);  // reversex plays no part
    gridline(grc, canvas, p, T, p, B, H);
  }
  const gridunits gy = unitsbetween(grc->yscalestart, grc->yscaleend, true);
  for (double k = gy.kfirst; k <= gy.klast; ++k) {
    const double y = k * std::pow(10.0, gy.exponent);
    const double q = grc->scaley * (y - grc->yscalestart);
    gridline(grc, canvas, L, B - q, R, B - q, H);
  }

  if (grc->pdf) pdfaddcontent(grc, QStringLiteral("Q "));
  canvas.setPen(QPen(QColor::fromRgba(gridgray), 1, Qt::SolidLine));
}

}  // namespace lumo
