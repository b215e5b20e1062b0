#include "graph/scatter3dparts.h"

#include "graph/graxes.h"

namespace lumo {

void pointmaterial(Tmaterial3d& m, Talphacolor c) {
  m.diffuse = c;
  m.ambient = (((c >> 16) & 0xFF) / 2) << 16 | (((c >> 8) & 0xFF) / 2) << 8 | (c & 0xFF) / 2;
}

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
  Tobject3d& stick = s.add(Tshape3d::cylinder, tag, {p.x, (2 * box.cz - z - box.minz2) / (2 * R), p.z});
  stick.width = stick.depth = 0.2 * box.def_size;
  stick.height = (z - box.minz2) / R;
  stick.visible = false;
  stick.material = material;
  return stick;
}

namespace {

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

void addbox3d(Tscene3d& s, const Tscatterbox3d& b, int material) {
  const double R = b.R;
  const double left = (b.minx2 - b.cx) / R, right = (b.maxx2 - b.cx) / R, front = (b.miny2 - b.cy) / R,
               back = (b.maxy2 - b.cy) / R, floor = b.floor();
  for (double z : {front, back})
    edge(s, b, {0, floor, z}, (b.maxx2 - b.minx2) / R, {0, 0, 90}, material);
  for (double x : {left, right})
    edge(s, b, {x, floor, 0}, (b.maxy2 - b.miny2) / R, {90, 0, 0}, material);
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
  if (step == 0) step = 1;
  std::vector<double> v;
  for (int k = 0; k < 10000; ++k) {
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
  double step, first, last;
  for (double v : ticks3d(b.minx2, b.maxx2, count(b.maxx2 - b.minx2), step, first, last))
    if (b.minx2 < v && v < b.maxx2) {
      text(label(v, first, last), {(v - b.cx) / R, floor, front - 13 * d}, Ttextalign::left, {0, 90, 90});
      tick({(v - b.cx) / R, floor, front - 0.5 * d}, {90, 0, 0});
    }
  for (double v : ticks3d(b.miny2, b.maxy2, count(b.maxy2 - b.miny2), step, first, last))
    if (b.miny2 < v && v < b.maxy2) {
      text(label(v, first, last), {right + 13 * d, floor, (v - b.cy) / R}, Ttextalign::left, {-90, 0, 0});
      tick({right + 0.5 * d, floor, (v - b.cy) / R}, {0, 0, 90});
    }
  for (double v : ticks3d(b.minz2, b.maxz2, count(b.maxz2 - b.minz2), step, first, last))
    if (b.minz2 + step <= v && v < b.maxz2) {
      text(label(v, first, last), {right + 13 * d, (b.cz - v) / R, back}, Ttextalign::left, {});
      tick({right + 0.5 * d, (b.cz - v) / R, back}, {0, 0, 90});
    }
  text(titles[0], {0, floor, front - 10 * d}, Ttextalign::centre, {-90, 0, 0});
  text(titles[1], {right + 9 * d, floor, 0}, Ttextalign::centre, {0, 90, 90});
  text(titles[2], {right + 9 * d, 0, back}, Ttextalign::centre, {0, 0, 90});
}

}  // namespace lumo
