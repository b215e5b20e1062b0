#include "graph/grscale.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>

#include "graph/graxes.h"
#include "graph/grellipse.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

// The preferences window shows the viewport last used; writing it must not look like an edit.
void showviewport(grcontextP grc) {
  if (!grc->prefForm) return;
  const std::pair<const char*, double> boxes[] = {{"xstartEdit", grc->xscalestart},
                                                  {"xendEdit", grc->xscaleend},
                                                  {"ystartEdit", grc->yscalestart},
                                                  {"yendEdit", grc->yscaleend}};
  for (const auto& [name, value] : boxes) {
    auto* edit = grc->prefForm->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!edit) continue;
    // A text that already stands for the value stays as typed: rewriting "0.0" as "0" while the
    // user types 0.05 would take the digits from under the cursor.
    double shown;
    if (strictstrtofloat(edit->text().toStdString(), decimalseparator(), shown) && shown == value) continue;
    const QSignalBlocker block(edit);
    edit->setText(QString::fromStdString(formatg(value)));
  }
}

bool is3d(otype kind) {
  return kind >= otype::Line3D && kind <= otype::Filldiamond3D;
}

bool haspointlists(otype kind) {
  return kind == otype::Polybez || kind == otype::Polygon || kind == otype::Polyline ||
         kind == otype::PolyCard;
}

struct extent {
  double lo = 1e30, hi = -1e30;
  void takein(double v) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
};

// Moves the limits outward to whole units of the larger limit's power of ten, unless that would
// more than double the range; then the range grows by a tenth on each side instead. The scaling by
// 0.1 and 10 in loops and the truncation are kept as they are, so that viewports stay the same
// from one version to the next.
void roundlimits(double& lo, double& hi) {
  double m1, m2;
  int e;
  commonexponent(lo, hi, m1, m2, e);
  m1 = m1 < 0 ? std::trunc(m1) - 1 : std::trunc(m1);
  m2 = m2 < 0 ? std::trunc(m2) : std::trunc(m2) + 1;
  const double rlo = m1 * std::pow(10.0, e);
  const double rhi = m2 * std::pow(10.0, e);
  if (hi - lo >= (rhi - rlo) / 2) {
    lo = rlo;
    hi = rhi;
  } else {
    const double d = (hi - lo) * 0.1;
    lo -= d;
    hi += d;
  }
}

// A ternary triangle is equilateral, and a map true to its ground, only when a unit is as long
// across as up: the viewport is widened about its centre on the axis whose unit would be longer,
// whatever shape the window has.
void equalizescales(grcontextP grc) {
  const double sx = grc->scalex, sy = grc->scaley;
  if (!(sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy))) return;
  const double s = std::min(sx, sy);
  if (std::fabs(sx - sy) > 1e-12 * s) {
    if (sx > sy) {
      const double mid = (grc->xscalestart + grc->xscaleend) / 2, half = grc->width / s / 2;
      grc->xscalestart = mid - half;
      grc->xscaleend = mid + half;
    } else {
      const double mid = (grc->yscalestart + grc->yscaleend) / 2, half = grc->height / s / 2;
      grc->yscalestart = mid - half;
      grc->yscaleend = mid + half;
    }
  }
  grc->scalex = grc->scaley = s;
}

} // namespace

void fitplotarea(grcontextP grc) {
  // The viewport that equal scales widen can bring longer tick labels, so a second round settles
  // the margins on it.
  const bool equal = grc->ternary || grc->equalscales;
  for (int round = 0; round < (equal ? 2 : 1); ++round) {
    fitmargins(grc);
    grc->width = grc->bitmap.width() - plotleft(grc) - plotright(grc);
    grc->height = grc->bitmap.height() - plottop(grc) - plotbottom(grc);
    if (grc->width <= 0) grc->width = 1;
    if (grc->height <= 0) grc->height = 1;
    if (grc->xscaleend != grc->xscalestart) grc->scalex = grc->width / (grc->xscaleend - grc->xscalestart);
    if (grc->yscaleend != grc->yscalestart) grc->scaley = grc->height / (grc->yscaleend - grc->yscalestart);
    if (equal) equalizescales(grc);
  }
}

void setscale(grcontextP grc) {
  fitplotarea(grc);
  showviewport(grc);
}

void topixel(grcontextP grc, double& x, double& y) {
  if (grc->reversex)
    x = plotleft(grc) + (grc->xscaleend - x) * grc->scalex;
  else
    x = plotleft(grc) + (x - grc->xscalestart) * grc->scalex;
  y = plottop(grc) + grc->height - (y - grc->yscalestart) * grc->scaley;
}

double safelog10(double x) {
  return x > 0 ? std::log10(x) : -10;
}

bool outsideview(grcontextP grc, double x, double y) {
  return x < grc->xscalestart || x > grc->xscaleend || y < grc->yscalestart || y > grc->yscaleend;
}

bool pointpixel(grcontextP grc, const grobject& o, double& px, double& py) {
  return pointpixel(grc, o.x1, o.y1, px, py);
}

bool pointpixel(grcontextP grc, double x, double y, double& px, double& py) {
  px = grc->logx ? safelog10(x) : x;
  py = grc->logy ? safelog10(y) : y;
  if (!std::isfinite(px) || !std::isfinite(py) || outsideview(grc, px, py)) return false;
  topixel(grc, px, py);
  return true;
}

bool segmentoutside(grcontextP grc, double x1, double y1, double x2, double y2) {
  return (x1 < grc->xscalestart && x2 < grc->xscalestart) || (x1 > grc->xscaleend && x2 > grc->xscaleend) ||
         (y1 < grc->yscalestart && y2 < grc->yscalestart) || (y1 > grc->yscaleend && y2 > grc->yscaleend);
}

int outcode(double x, double y, double xmin, double xmax, double ymin, double ymax) {
  int code = 0;
  if (y > ymax)
    code = 8;
  else if (y < ymin)
    code = 4;
  if (x > xmax)
    code += 2;
  else if (x < xmin)
    code += 1;
  return code;
}

bool clipline(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax, double ymin,
              double ymax) {
  int c1 = outcode(x1, y1, xmin, xmax, ymin, ymax);
  int c2 = outcode(x2, y2, xmin, xmax, ymin, ymax);
  for (;;) {
    if (c1 == 0 && c2 == 0) return true;
    if (c1 & c2) return false;
    const int c = c1 != 0 ? c1 : c2;
    double x, y;
    if (c & 4) {
      y = ymin;
      x = x1 + (x2 - x1) * (ymin - y1) / (y2 - y1);
    } else if (c & 2) {
      x = xmax;
      y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1);
    } else if (c & 1) {
      x = xmin;
      y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1);
    } else {
      y = ymax;
      x = x1 + (x2 - x1) * (ymax - y1) / (y2 - y1);
    }
    if (c == c1) {
      x1 = x;
      y1 = y;
      c1 = outcode(x1, y1, xmin, xmax, ymin, ymax);
    } else {
      x2 = x;
      y2 = y;
      c2 = outcode(x2, y2, xmin, xmax, ymin, ymax);
    }
  }
}

void splitexponent(double x, double& mantissa, int& exponent) {
  mantissa = x;
  exponent = 0;
  // An infinity or NaN has no decimal exponent; scaling it would never end.
  if (!std::isfinite(x)) return;
  while (std::fabs(mantissa) >= 10) {
    mantissa *= 0.1;
    ++exponent;
  }
  if (mantissa == 0) return;
  while (std::fabs(mantissa) < 1) {
    mantissa *= 10;
    --exponent;
  }
}

void commonexponent(double lo, double hi, double& m1, double& m2, int& exponent) {
  int e1, e2;
  splitexponent(lo, m1, e1);
  splitexponent(hi, m2, e2);
  while (e1 < e2) {
    m1 *= 0.1;
    ++e1;
  }
  while (e2 < e1) {
    m2 *= 0.1;
    ++e2;
  }
  exponent = e1;
}

void autoscale(grcontextP grc, bool roundx, bool roundy) {
  if (grc->grobjects.empty()) return;
  extent ex, ey;
  for (const auto& o : grc->grobjects) {
    if (o->otyp == otype::Ellipse) {
      // The box around the rotated ellipse at its drawn size; an ellipse that is not drawn (a
      // concentration ellipse of 2 points) adds nothing.
      double u, t;
      if (!ellipsesemiaxes(grc, *o, u, t)) continue;
      const double c = std::cos(o->r), s = std::sin(o->r);
      const double dx = std::fabs(u * c) + std::fabs(t * s);
      const double dy = std::fabs(t * c) + std::fabs(u * s);
      ex.takein(o->x1 - dx);
      ex.takein(o->x1 + dx);
      ey.takein(o->y1 - dy);
      ey.takein(o->y1 + dy);
    } else if (haspointlists(o->otyp)) {
      const std::size_t n = std::min(o->pointlistx.size(), o->pointlisty.size());
      for (std::size_t i = 0; i < n; ++i) {
        ex.takein(o->pointlistx[i]);
        ey.takein(o->pointlisty[i]);
      }
    } else if (is3d(o->otyp)) {
      ex.takein(o->x1r / o->z1r);
      ey.takein(o->y1r / o->z1r);
      ex.takein(o->x2r / o->z2r);
      ey.takein(o->y2r / o->z2r);
    } else {
      ex.takein(o->x1);
      ey.takein(o->y1);
      ex.takein(o->x2);
      ey.takein(o->y2);
    }
  }
  if (grc->logx) {
    ex.lo = safelog10(ex.lo);
    ex.hi = safelog10(ex.hi);
  }
  if (grc->logy) {
    ey.lo = safelog10(ey.lo);
    ey.hi = safelog10(ey.hi);
  }
  if (roundx) roundlimits(ex.lo, ex.hi);
  if (roundy) roundlimits(ey.lo, ey.hi);
  grc->xscalestart = ex.lo;
  grc->xscaleend = ex.hi;
  grc->yscalestart = ey.lo;
  grc->yscaleend = ey.hi;
  setscale(grc);
}

} // namespace lumo
