/*
 * Builds the solids of a 3-D scatter scene: markers, sticks, the box, and its ticks and texts.
 * Each builder appends objects to the caller's scene and keeps no state of its own; positions and
 * lengths are in scene units, data differences divided by R. Markers come in two steps, addmarker
 * choosing solids and turns and sizemarker giving dimensions later. Box edges and tick marks share
 * one cylinder helper, while addaxes3d takes its values from ticks3d and its texts from addtext3d.
 */
#include "graph/scatter3dparts.h"

#include "graph/graxes.h"

#include <QFont>
#include <QFontMetricsF>

namespace lumo {

void pointmaterial(Tmaterial3d& m, Talphacolor c) {
  m.diffuse = c;
  // Each channel is masked out before it is halved, so its lowest bit cannot spill into the
  // channel below: 0xFF8040 gives 0x7F4020.
  m.ambient = (((c >> 16) & 0xFF) / 2) << 16 | (((c >> 8) & 0xFF) / 2) << 8 | (c & 0xFF) / 2;
}

// Leaves width, height and depth alone; sizemarker sets them from the kind of solid. An unknown
// symbol adds no object.
void addmarker(Tscene3d& s, const QString& sym, int tag, int ovaltag, const Tvec3& p, int material) {
  auto part = [&](Tshape3d kind, int t, Tvec3 rotation = {}) {
    Tobject3d& o = s.add(kind, t, p);
    o.rotation = rotation;
    o.material = material;
  };
  if (sym == QLatin1String("Dot") || sym == QLatin1String("O")) {
    part(Tshape3d::sphere, tag);
  } else if (sym == QLatin1String("Oval")) {
    part(Tshape3d::sphere, ovaltag);
  } else if (sym == QLatin1String("Square") || sym == QLatin1String("Fill square")) {
    part(Tshape3d::cube, tag);
  } else if (sym == QLatin1String("Diamond") || sym == QLatin1String("Fill diamond")) {
    part(Tshape3d::cube, tag, {45, 0, 0});
  } else if (sym == QLatin1String("Triangle") || sym == QLatin1String("Fill triang")) {
    part(Tshape3d::cone, tag);
  } else if (sym == QLatin1String("Inv. triang") || sym == QLatin1String("Fill inv. tri")) {
    part(Tshape3d::cone, tag, {180, 0, 0});
  } else if (sym == QLatin1String("Dash")) {
    part(Tshape3d::cylinder, tag, {90, 0, 0});
  } else if (sym == QLatin1String("Bar")) {
    part(Tshape3d::cylinder, tag);
  } else if (sym == QLatin1String("Plus") || sym == QLatin1String("X") || sym == QLatin1String("Star")) {
    // A star is the plus and the X together, four cylinders, so it passes both tests while the
    // other two symbols pass one each.
    if (sym != QLatin1String("X")) {
      part(Tshape3d::cylinder, tag);
      part(Tshape3d::cylinder, tag, {0, 0, 90});
    }
    if (sym != QLatin1String("Plus")) {
      part(Tshape3d::cylinder, tag, {0, 0, -45});
      part(Tshape3d::cylinder, tag, {0, 0, 45});
    }
  }
}

// A cylinder with oval set keeps its dimensions, as does a kind not listed, such as text.
void sizemarker(Tobject3d& o, double b, bool oval) {
  switch (o.kind) {
  case Tshape3d::sphere:
    o.width = o.depth = oval ? 0.7 * b : b;
    o.height = oval ? 1.2 * b : b;
    break;
  case Tshape3d::cube:
  case Tshape3d::cone:
    o.width = o.height = o.depth = b;
    break;
  case Tshape3d::cylinder:
    if (!oval) {
      o.width = o.depth = 0.5 * b;
      o.height = 1.1 * b;
    }
    break;
  default:
    break;
  }
}

Tobject3d& addstick3d(Tscene3d& s, const Tscatterbox3d& box, const Tvec3& p, double z, int tag,
                      int material) {
  const double R = box.R;
  // A cylinder is placed by its centre, so the scene Y is the mean of the point's (cz - z)/R and
  // the floor's (cz - minz2)/R. With cz 5, minz2 0, R 10 and z 8 these are -0.3 and 0.5, giving
  // centre 0.1 and height 0.8. z is in data units, while p is already in scene units and its y is
  // not used.
  Tobject3d& stick = s.add(Tshape3d::cylinder, tag, {p.x, (2 * box.cz - z - box.minz2) / (2 * R), p.z});
  stick.width = stick.depth = 0.2 * box.def_size;
  stick.height = (z - box.minz2) / R;
  stick.visible = false;
  stick.material = material;
  return stick;
}

namespace {

// An unrotated cylinder stands along Y; 90 degrees about Z lays it along X, and 90 about X lays it
// along the scene's Z.
Tobject3d& edge(Tscene3d& s, const Tscatterbox3d& box, Tvec3 at, double length, Tvec3 rotation,
                int material) {
  Tobject3d& e = s.add(Tshape3d::cylinder, 0, at);
  e.width = e.depth = 0.2 * box.def_size;
  e.height = length;
  e.rotation = rotation;
  e.material = material;
  return e;
}

}  // namespace

// Every edge is centred on 0 along its own length, so the corners meet only when cx, cy and cz lie
// midway between the widened bounds.
void addbox3d(Tscene3d& s, const Tscatterbox3d& b, int material) {
  const double R = b.R;
  const double left = (b.minx2 - b.cx) / R, right = (b.maxx2 - b.cx) / R, front = (b.miny2 - b.cy) / R,
               back = (b.maxy2 - b.cy) / R, floor = b.floor(), ceiling = (b.cz - b.maxz2) / R;
  // The floor's rectangle and the lid's: a box closed on every side reads as a box from any angle.
  for (double y : {floor, ceiling}) {
    for (double z : {front, back})
      edge(s, b, {0, y, z}, (b.maxx2 - b.minx2) / R, {0, 0, 90}, material);
    for (double x : {left, right})
      edge(s, b, {x, y, 0}, (b.maxy2 - b.miny2) / R, {90, 0, 0}, material);
  }
  for (double x : {left, right})
    for (double z : {front, back})
      edge(s, b, {x, 0, z}, (b.maxz2 - b.minz2) / R, {}, material);
}

Tobject3d& addtext3d(Tscene3d& s, const Tscatterbox3d& box, const QString& text, const Tvec3& p,
                     Ttextalign align, const Tvec3& rotation, int material, int tag) {
  Tobject3d& o = s.add(Tshape3d::text, tag, p);
  o.text = text;
  o.align = align;
  o.width = 100;
  o.height = 10;
  o.depth = 0;
  const double k = 0.23 * box.def_size;
  o.scale = {k, k, k};
  o.rotation = rotation;
  o.material = material;
  return o;
}

std::vector<double> ticks3d(double lo, double hi, int count, double& step, double& first, double& last) {
  bool degenerate, exponent, largerange;
  int decimals;
  step = 1;
  first = lo;
  last = hi;
  niceticks(lo, hi, count, first, step, last, degenerate, decimals, exponent, largerange);
  // With a step of 0 the loop below would repeat the first value up to its cap. The caller gets
  // the corrected step too, and addaxes3d uses it for spacing.
  if (step == 0) step = 1;
  std::vector<double> v;
  // The cap ends the loop even when t never passes last, as with a NaN.
  for (int k = 0; k < 10000; ++k) {
    // Multiplying rather than adding up keeps rounding errors from growing. The small tolerance
    // saves the last tick: 3 * 0.1 comes out just above 0.3 and would otherwise be dropped.
    const double t = first + k * step;
    if (t > last + step * 1e-9) break;
    v.push_back(t);
  }
  return v;
}

void addaxes3d(Tscene3d& s, const Tscatterbox3d& b, const QString (&titles)[3],
               const std::function<int(double)>& count,
               const std::function<QString(double, double, double)>& label, int tickmaterial,
               int textmaterial) {
  const double R = b.R, d = b.def_size;
  const double right = (b.maxx2 - b.cx) / R, front = (b.miny2 - b.cy) / R, back = (b.maxy2 - b.cy) / R,
               floor = b.floor();
  auto text = [&](const QString& t, Tvec3 at, Ttextalign align, Tvec3 rotation) {
    addtext3d(s, b, t, at, align, rotation, textmaterial);
  };
  auto tick = [&](Tvec3 at, Tvec3 rotation) { edge(s, b, at, d, rotation, tickmaterial); };
  // Texts face the viewer upright, 8 k high (k the text scale): the x labels stand side by side
  // along their axis, the others one above another. Where their ticks stand closer than a label
  // needs, only every 2nd, 5th, 10th ... is labelled, as on a flat graph; every tick keeps its mark.
  const double textheight = 0.8 * 10 * 0.23 * d;
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(80);
  const QFontMetricsF metrics(font);
  auto spaced = [&](const std::vector<double>& ticks, double step, double first, double last,
                    bool sidebyside) {
    // Height plus a gap is enough for stacked labels; side by side, the widest label decides, its
    // width measured at 80 pixels and scaled to the text height.
    double need = textheight + 0.5 * d;
    if (sidebyside)
      for (double v : ticks)
        need = std::max(need, metrics.horizontalAdvance(label(v, first, last)) / 80 * textheight + d);
    // With d 0.04 stacked labels need 0.0936. Ticks 0.02 apart in the scene fail at 1 (0.02) and 2
    // (0.04) and pass at 5 (0.1), so every fifth is labelled.
    for (int every : {1, 2, 5, 10, 20, 50, 100})
      if (every * step / R >= need) return every;
    return 100;
  };
  // One axis: its ticks over lo..hi (from one step above lo when abovefloor), each put in place by
  // at(v, labelled).
  auto axis = [&](double lo, double hi, bool abovefloor, bool sidebyside, const auto& at) {
    double step, first, last;
    const std::vector<double> ticks = ticks3d(lo, hi, count(hi - lo), step, first, last);
    const int every = spaced(ticks, step, first, last, sidebyside);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const double v = ticks[i];
      // The index counts from the first tick of the list even when the bounds drop that one: with
      // every 5 and tick 0 outside, the first label falls on tick 5.
      if ((abovefloor ? lo + step <= v : lo < v) && v < hi) at(v, label(v, first, last), i % every == 0);
    }
  };
  axis(b.minx2, b.maxx2, false, true, [&](double v, const QString& t, bool labelled) {
    // Centred under its tick, below the floor and in front of the tick's end, clear of both.
    if (labelled) text(t, {(v - b.cx) / R, floor + 2.5 * d, front - 2.5 * d}, Ttextalign::centre, {});
    // The mark is d long and placed by its centre, so half of d outward makes it start at the box
    // edge.
    tick({(v - b.cx) / R, floor, front - 0.5 * d}, {90, 0, 0});
  });
  axis(b.miny2, b.maxy2, false, false, [&](double v, const QString& t, bool labelled) {
    if (labelled) text(t, {right + 13 * d, floor, (v - b.cy) / R}, Ttextalign::left, {-90, 0, 0});
    tick({right + 0.5 * d, floor, (v - b.cy) / R}, {0, 0, 90});
  });
  axis(b.minz2, b.maxz2, true, false, [&](double v, const QString& t, bool labelled) {
    if (labelled) text(t, {right + 13 * d, (b.cz - v) / R, back}, Ttextalign::left, {});
    tick({right + 0.5 * d, (b.cz - v) / R, back}, {0, 0, 90});
  });
  // Below the x labels from every elevation the view offers.
  text(titles[0], {0, floor + 6 * d, front - 6 * d}, Ttextalign::centre, {-90, 0, 0});
  // At 9 d these titles stand between the tick ends at 1 d and the labels placed at 13 d.
  text(titles[1], {right + 9 * d, floor, 0}, Ttextalign::centre, {0, 90, 90});
  text(titles[2], {right + 9 * d, 0, back}, Ttextalign::centre, {0, 0, 90});
}

}  // namespace lumo
