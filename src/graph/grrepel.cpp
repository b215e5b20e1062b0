#include "graph/grrepel.h"

#include <cmath>
#include <vector>

#include "graph/grrender.h"
#include "graph/grscale.h"

namespace lumo {

namespace {

constexpr int passes = 10;
constexpr double firststep = 3;  // px: the largest move of a label in the first pass
constexpr double stepshrink = 0.9;
constexpr double startoffset = 4;  // px right of and above the point
constexpr double nearby = 20;      // px: closer labels push five times as hard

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

  const double W = grc->bitmap.width();
  for (std::size_t j = 0; j < L; ++j) {
    X[j] += startoffset;
    Y[j] -= startoffset;
    // A label running past the right edge of the plot area is pulled back to end 4 px inside it.
    if (X[j] > W - plotleft) {
      const double w = textextent(canvas, list.labels[j]->text).width();
      X[j] = std::trunc(W - plotleft - w - startoffset);
    }
    if (Y[j] < plottop) Y[j] = plottop;
  }

  // The spacing takes the margins off the plot area once more. When one side of the plot area is
  // too small the product is negative and there is no spacing: the labels stay at their starts.
  const double area = (grc->height - 2 * plottop) * (grc->width - 2 * plotleft);
  if (area >= 0) {
    const double d = std::sqrt(area / static_cast<double>(L));
    const double strength = grc->repel * 0.001 * d * d;
    if (std::isfinite(strength)) push(X, Y, strength);
  }

  for (std::size_t j = 0; j < L; ++j) {
    const double dx = (X[j] - plotleft) / grc->scalex;
    double x = grc->reversex ? grc->xscaleend - dx : grc->xscalestart + dx;
    double y = grc->yscalestart + (grc->height + plottop - Y[j]) / grc->scaley;
    if (grc->logx) x = std::pow(10.0, x);
    if (grc->logy) y = std::pow(10.0, y);
    list.labels[j]->x1 = x;
    list.labels[j]->y1 = y;
  }
}

}  // namespace lumo
