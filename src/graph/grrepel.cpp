#include "graph/grrepel.h"

#include <QRectF>
#include <QSizeF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "graph/groutput.h"
#include "graph/grscale.h"

namespace lumo {

namespace {

constexpr int passes = 10;
constexpr double firststep = 3;  // px: the largest move of a label in the first pass
constexpr double stepshrink = 0.9;
constexpr double startoffset = 4;  // px right of and above the point
constexpr double nearby = 20;      // px: closer labels push five times as hard
constexpr int rings = 12;          // rings of spots tried about a point for a label that overlaps

// The labels taking part, in the order of the object list, with their anchors in pixels.
struct repellist {
  std::vector<grobject*> labels;
  std::vector<double> X, Y;
};

// False when more than the limit take part.
bool collectlabels(grcontextP grc, repellist& list) {
  for (const auto& o : grc->grobjects) {
    if (o->otyp != otype::Txt || !o->visible) continue;
    double px, py;
    // A label whose anchor is not a number is never drawn; it must not spoil the others' forces.
    if (!pointpixel(grc, o->x1r, o->y1r, px, py)) continue;
    if (static_cast<int>(list.labels.size()) == maxrepellabels) return false;
    list.labels.push_back(o.get());
    list.X.push_back(px);
    list.Y.push_back(py);
  }
  return true;
}

// Ten passes of pushes between every two labels; each move is made at once, so the labels after
// it in the same pass see it at its new place.
void push(std::vector<double>& X, std::vector<double>& Y, double strength) {
  const std::size_t L = X.size();
  double s = firststep;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t l = 0; l < L; ++l) {
      double Fx = 0, Fy = 0;
      for (std::size_t m = 0; m < L; ++m) {
        if (m == l) continue;
        const double dx = X[l] - X[m], dy = Y[l] - Y[m];
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r == 0) continue;
        double F = strength / (r * r);
        if (r < nearby) F *= 5;
        Fx += F * dx / r;
        Fy += F * dy / r;
      }
      const double f = std::sqrt(Fx * Fx + Fy * Fy) + 0.001;
      if (f > s) {
        X[l] += Fx * s / f;
        Y[l] += Fy * s / f;
      } else {
        X[l] += Fx;
        Y[l] += Fy;
      }
    }
    s *= stepshrink;
  }
}

// The box a Txt label at (x, y) covers: its text starts at x, vertically centred on y.
QRectF labelbox(double x, double y, const QSizeF& size) {
  return QRectF(x, y - size.height() / 2, size.width(), size.height());
}

// Moves a label's box inside the frame, as far as it fits there.
void keepinside(double& x, double& y, const QSizeF& size, const QRectF& frame) {
  if (size.width() <= frame.width()) x = std::clamp(x, frame.left(), frame.right() - size.width());
  if (size.height() <= frame.height())
    y = std::clamp(y, frame.top() + size.height() / 2, frame.bottom() - size.height() / 2);
}

double overlaparea(const QRectF& a, const QRectF& b) {
  const QRectF c = a.intersected(b);
  return c.isEmpty() ? 0 : c.width() * c.height();
}

// Labels in list order keep their place when it is inside the frame and clear of the labels
// placed before them; otherwise each takes the first free place of rings of spots about its point
// (right, left, above, below and between, farther out ring by ring), or the least crowded one.
void separatelabels(std::vector<double>& X, std::vector<double>& Y, const std::vector<double>& px,
                    const std::vector<double>& py, const std::vector<QSizeF>& sizes, const QRectF& frame) {
  const std::size_t L = X.size();
  std::vector<QRectF> placed;
  placed.reserve(L);
  auto crowding = [&](const QRectF& box) {
    double sum = 0;
    for (const QRectF& p : placed)
      sum += overlaparea(box, p);
    return sum;
  };
  for (std::size_t j = 0; j < L; ++j) {
    const QSizeF& size = sizes[j];
    double x = X[j], y = Y[j];
    keepinside(x, y, size, frame);
    if (crowding(labelbox(x, y, size)) > 0 || x != X[j] || y != Y[j]) {
      const double w = size.width(), h = size.height();
      double bestx = x, besty = y, best = crowding(labelbox(x, y, size));
      for (int ring = 0; ring < rings && best > 0; ++ring) {
        const double r = startoffset + ring * h * 0.75;
        // Spots for the text's left end and centre line, right of the point first.
        const double spots[][2] = {{r, -r},         {r, r},          {-w - r, -r},   {-w - r, r},
                                   {-w / 2, -h / 2 - r}, {-w / 2, h / 2 + r}, {r, 0},   {-w - r, 0}};
        for (const auto& spot : spots) {
          double cx = px[j] + spot[0], cy = py[j] + spot[1];
          keepinside(cx, cy, size, frame);
          const double c = crowding(labelbox(cx, cy, size));
          if (c < best) {
            best = c;
            bestx = cx;
            besty = cy;
            if (c == 0) break;
          }
        }
      }
      x = bestx;
      y = besty;
    }
    X[j] = x;
    Y[j] = y;
    placed.push_back(labelbox(x, y, size));
  }
}

}  // namespace

void repellabels(grcontextP grc, QPainter& canvas) {
  // Without both scales no pixel position could be turned back into world units.
  if (!std::isfinite(grc->scalex) || !std::isfinite(grc->scaley) || grc->scalex == 0 || grc->scaley == 0)
    return;
  repellist list;
  if (!collectlabels(grc, list) || list.labels.empty()) return;
  const std::size_t L = list.labels.size();
  std::vector<double>& X = list.X;
  std::vector<double>& Y = list.Y;
  const std::vector<double> anchorx = X, anchory = Y;

  const double W = grc->bitmap.width();
  const double right = W - plotright(grc);
  std::vector<QSizeF> sizes(L);
  for (std::size_t j = 0; j < L; ++j) {
    sizes[j] = textextent(canvas, list.labels[j]->text);
    X[j] += startoffset;
    Y[j] -= startoffset;
    // A label running past the right edge of the plot area is pulled back to end 4 px inside it.
    if (X[j] > right) X[j] = std::trunc(right - sizes[j].width() - startoffset);
    if (Y[j] < plottop(grc)) Y[j] = plottop(grc);
  }

  // The spacing takes the least margins off the plot area once more. When one side of the plot
  // area is too small the product is negative and there is no spacing: the labels stay at their
  // starts.
  const double area = (grc->height - 2 * minmarginy) * (grc->width - 2 * minmarginx);
  if (area >= 0) {
    const double d = std::sqrt(area / static_cast<double>(L));
    const double strength = grc->repel * 0.001 * d * d;
    if (std::isfinite(strength)) push(X, Y, strength);
  }
  // The pushes spread crowds but promise nothing: labels still on one another, or beyond the
  // frame, are placed afresh beside their points.
  const QRectF frame(plotleft(grc), plottop(grc), grc->width, grc->height);
  separatelabels(X, Y, anchorx, anchory, sizes, frame);

  for (std::size_t j = 0; j < L; ++j) {
    const double dx = (X[j] - plotleft(grc)) / grc->scalex;
    double x = grc->reversex ? grc->xscaleend - dx : grc->xscalestart + dx;
    double y = grc->yscalestart + (grc->height + plottop(grc) - Y[j]) / grc->scaley;
    if (grc->logx) x = std::pow(10.0, x);
    if (grc->logy) y = std::pow(10.0, y);
    list.labels[j]->x1 = x;
    list.labels[j]->y1 = y;
  }
}

}  // namespace lumo
