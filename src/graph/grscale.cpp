#include "graph/grscale.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <array>
#include <cmath>

#include "graph/graxes.h"
#include "graph/grellipse.h"
#include "graph/grsymbols.h"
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

bool is3d(otype kind) { return kind >= otype::Line3D && kind <= otype::Filldiamond3D; }

// A point symbol or image symbol drawn about (x1, y1), in a layer that is drawn.
bool drawnmarker(const grobject& o) {
  return o.tag >= 0 && o.tag <= 3 && (ismarker(o.otyp) || o.otyp == otype::Image);
}

bool haspointlists(otype kind) {
  return kind == otype::Polybez || kind == otype::Polygon || kind == otype::Polyline ||
         kind == otype::PolyCard || kind == otype::Dotset || kind == otype::Lineset;
}

struct extent {
  double lo = 1e30, hi = -1e30;
  void takein(double v) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
};

// Room between the outermost markers and the frame, as a share of the data's range on the axis: a
// marker drawn at the very end of the range would sit on the frame. A fortieth leaves a marker of the
// default size clear of the frame in plot areas from about 170 px, and keeps the whole-unit limits
// that rounding already puts a little beyond the data, as 0 to 8 for data from 0.23 to 7.8.
constexpr double markerroom = 0.025;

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

// The limits of one axis from the extent of all objects, rounded when asked; then a limit that the
// markers (from mlo to mhi) come closer to than the room moves out just far enough. A whole-unit
// limit that leaves the room stays; one that does not gives way to a limit between units, which the
// ticks, on whole steps of their own, do not mind. A limit set by lines, bars or areas stays where
// they end: a bar chart keeps its zero unless a marker stands on it.
void fitaxis(double& lo, double& hi, double mlo, double mhi, bool round) {
  const double room = (hi - lo) * markerroom;
  if (round) roundlimits(lo, hi);
  if (!std::isfinite(room)) return;
  lo = std::min(lo, mlo - room);
  hi = std::max(hi, mhi + room);
}

// The markers' extent in log units; no markers leave it empty.
void logofmarkers(extent& e) {
  if (e.lo > e.hi) return;
  e.lo = safelog10(e.lo);
  e.hi = safelog10(e.hi);
}

// Calls take(x, y) for each drawn marker of o: a point symbol, or each dot of a dot set.
template <class F>
void formarkers(const grobject& o, F&& take) {
  if (o.otyp == otype::Dotset) {
    if (o.tag < 0 || o.tag > 3) return;
    const std::size_t n = std::min(o.pointlistx.size(), o.pointlisty.size());
    for (std::size_t i = 0; i < n; ++i)
      take(o.pointlistx[i], o.pointlisty[i]);
  } else if (drawnmarker(o)) {
    take(o.x1, o.y1);
  }
}

// A ternary triangle is equilateral, and a map true to its ground, only when a unit is as long
// across as up: the viewport is widened about its centre on the axis whose unit would be longer,
// whatever shape the window has.
std::array<double, 4> viewportof(grcontextP grc) {
  return {grc->xscalestart, grc->xscaleend, grc->yscalestart, grc->yscaleend};
}

void equalizescales(grcontextP grc) {
  auto& w = grc->widening;
  if (w.made && viewportof(grc) == w.widened) {
    grc->xscalestart = w.asked[0];
    grc->xscaleend = w.asked[1];
    grc->yscalestart = w.asked[2];
    grc->yscaleend = w.asked[3];
    if (grc->xscaleend != grc->xscalestart) grc->scalex = grc->width / (grc->xscaleend - grc->xscalestart);
    if (grc->yscaleend != grc->yscalestart) grc->scaley = grc->height / (grc->yscaleend - grc->yscalestart);
  }
  w.made = false;
  const double sx = grc->scalex, sy = grc->scaley;
  if (!(sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy))) return;
  w.asked = viewportof(grc);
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
  w.widened = viewportof(grc);
  w.made = true;
}

}  // namespace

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

void autoscale(grcontextP grc, bool roundx, bool roundy) {
  if (grc->grobjects.empty()) return;
  extent ex, ey, mx, my;  // all objects, and the markers alone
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
    formarkers(*o, [&](double x, double y) {
      mx.takein(x);
      my.takein(y);
    });
  }
  if (grc->logx) {
    ex.lo = safelog10(ex.lo);
    ex.hi = safelog10(ex.hi);
    logofmarkers(mx);
  }
  if (grc->logy) {
    ey.lo = safelog10(ey.lo);
    ey.hi = safelog10(ey.hi);
    logofmarkers(my);
  }
  fitaxis(ex.lo, ex.hi, mx.lo, mx.hi, roundx);
  fitaxis(ey.lo, ey.hi, my.lo, my.hi, roundy);
  grc->xscalestart = ex.lo;
  grc->xscaleend = ex.hi;
  grc->yscalestart = ey.lo;
  grc->yscaleend = ey.hi;
  setscale(grc);
}

void leavemarkerroom(grcontextP grc) {
  const bool xok = grc->xscaleend > grc->xscalestart, yok = grc->yscaleend > grc->yscalestart;
  extent mx, my;
  if (xok && yok)
    for (const auto& o : grc->grobjects)
      formarkers(*o, [&](double x, double y) {
        double px = grc->logx ? safelog10(x) : x, py = grc->logy ? safelog10(y) : y;
        // A marker the caller's limits leave out stays out.
        if (!(px >= grc->xscalestart && px <= grc->xscaleend && py >= grc->yscalestart &&
              py <= grc->yscaleend))
          return;
        mx.takein(px);
        my.takein(py);
      });
  if (mx.lo <= mx.hi) {
    fitaxis(grc->xscalestart, grc->xscaleend, mx.lo, mx.hi, false);
    fitaxis(grc->yscalestart, grc->yscaleend, my.lo, my.hi, false);
  }
  setscale(grc);
}

}  // namespace lumo
