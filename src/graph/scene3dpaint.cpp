#include "graph/scene3dpaint.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graph/grexport.h"
#include "platform/savefile.h"

namespace lumo {

// Named, not anonymous: the folder is compiled a few files at a time as one unit.
namespace scene3dpaintunit {

using std::sqrt;

Tvec3 operator+(const Tvec3& a, const Tvec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Tvec3 operator-(const Tvec3& a, const Tvec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Tvec3 operator*(double k, const Tvec3& a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(const Tvec3& a, const Tvec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Tvec3 cross(const Tvec3& a, const Tvec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Tvec3 unit(const Tvec3& v) {
  const double n = sqrt(dot(v, v));
  return n > 0 ? (1 / n) * v : v;
}

// The camera as the viewport sets it up: a perspective of the scene's angle of view (vertical),
// nothing nearer than the near plane.
struct Tprojection {
  Tvec3 eye;
  Tcameraaxes axes;
  double focal = 1, cx = 0, cy = 0;
  static constexpr double nearplane = 0.01;

  // Depth along the view; false for a point behind the near plane.
  bool project(const Tvec3& p, QPointF& at, double& depth) const {
    const Tvec3 v = p - eye;
    depth = dot(v, axes.forward);
    if (depth <= nearplane) return false;
    at = {cx + focal * dot(v, axes.right) / depth, cy + focal * dot(v, axes.down) / depth};
    return true;
  }
  // The on-screen size of a length at a depth.
  double pixels(double length, double depth) const { return focal * length / depth; }
};

// One thing to draw, at its depth.
struct Titem {
  enum Tkind { polygon, ellipse, rod, line, label } kind = polygon;
  double depth = 0;
  QPolygonF points;  // polygon; rod and line: the two ends; ellipse and text: the anchor first
  double size = 0;   // ellipse: radius; rod and line: width; text: pixel size
  QColor colour;
  QString text;
  Ttextalign align = Ttextalign::centre;
};

QColor qcolour(Talphacolor c) { return QColor::fromRgba(c); }

// A lit surface of colour c whose normal n makes the angle it does with the light: a share of
// ambient light, the rest as the light falls on it, either side alike.
QColor lit(QColor c, const Tvec3& n, const Tvec3& light, Talphacolor ambient) {
  const double k = 0.35 + 0.65 * std::abs(dot(unit(n), light));
  const QColor a = qcolour(ambient);
  auto channel = [&](int v, int av) { return std::clamp(int(v * k + av * 0.5), 0, 255); };
  return QColor(channel(c.red(), a.red()), channel(c.green(), a.green()), channel(c.blue(), a.blue()),
                c.alpha());
}

const Tmaterial3d* materialof(const Tscene3d& s, const Tobject3d& o) {
  return o.material >= 0 && o.material < int(s.materials.size()) ? &s.materials[o.material] : nullptr;
}

// The colour a material gives at texture coordinates (u, v): the first row of a picture is at v = 0.
QColor surfacecolour(const Tmaterial3d* m, double u, double v) {
  if (!m) return QColor(200, 200, 200);
  if (m->kind == Tmaterialkind::colour) return qcolour(m->colour);
  if (!m->texture.isNull()) {
    const QImage& t = m->texture;
    const int x = std::clamp(int(std::lround(u * (t.width() - 1))), 0, t.width() - 1);
    const int y = std::clamp(int(std::lround(v * (t.height() - 1))), 0, t.height() - 1);
    return t.pixelColor(x, y);
  }
  return m->kind == Tmaterialkind::texture ? QColor(Qt::white) : qcolour(m->diffuse);
}

class Tpainterscene {
public:
  Tpainterscene(const Tscene3d& s, QSize size) : s_(s) {
    pr_.eye = s.camera.position;
    pr_.axes = cameraaxes(s);
    pr_.cx = size.width() / 2.0;
    pr_.cy = size.height() / 2.0;
    const double half = std::clamp(s.camera.angle, 1.0, 179.0) * std::numbers::pi / 360;
    pr_.focal = pr_.cy / std::tan(half);
    light_ = unit(rotate(rotationmatrix(s.light.rotation), {0, 0, 1}));
  }

  std::vector<Titem> items() {
    for (const Tobject3d& o : s_.objects)
      if (o.visible) add(o);
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Titem& a, const Titem& b) { return a.depth > b.depth; });
    return std::move(items_);
  }

private:
  // A point of the object's own unit shape in the scene.
  Tvec3 place(const Tobject3d& o, const Tmatrix3& r, const Tvec3& local) const {
    const Tvec3 sized{local.x * o.width * o.scale.x, local.y * o.height * o.scale.y,
                      local.z * o.depth * o.scale.z};
    return o.position + rotate(r, sized);
  }
  QColor shaded(const Tobject3d& o, const Tvec3& normal, double u = 0, double v = 0) const {
    const Tmaterial3d* m = materialof(s_, o);
    const QColor c = surfacecolour(m, u, v);
    if (m && m->kind != Tmaterialkind::lit) return c;
    // A lit material blends nothing on the screen: its colours' alpha plays no part there (the
    // box's edges, of colour 0, show black), so none here either.
    QColor shown = lit(c, normal, light_, m ? m->ambient : 0xFF202020);
    shown.setAlpha(255);
    return shown;
  }
  void face(const std::vector<Tvec3>& corners, QColor colour) {
    Titem it;
    double sum = 0;
    for (const Tvec3& c : corners) {
      QPointF at;
      double depth;
      if (!pr_.project(c, at, depth)) return;
      it.points << at;
      sum += depth;
    }
    it.depth = sum / double(corners.size());
    it.colour = colour;
    items_.push_back(std::move(it));
  }
  void segment(Titem::Tkind kind, const Tvec3& a, const Tvec3& b, double width, QColor colour, bool world) {
    QPointF pa, pb;
    double da, db;
    if (!pr_.project(a, pa, da) || !pr_.project(b, pb, db)) return;
    Titem it;
    it.kind = kind;
    it.depth = (da + db) / 2;
    it.points << pa << pb;
    it.size = world ? pr_.pixels(width, it.depth) : width;
    it.colour = colour;
    items_.push_back(std::move(it));
  }

  void add(const Tobject3d& o) {
    const Tmatrix3 r = rotationmatrix(o.rotation);
    switch (o.kind) {
    case Tshape3d::sphere: {
      QPointF at;
      double depth;
      if (!pr_.project(o.position, at, depth)) return;
      Titem it;
      it.kind = Titem::ellipse;
      it.depth = depth;
      it.points << at;
      it.size = pr_.pixels(0.5 * o.width * o.scale.x, depth);
      it.colour = shaded(o, -1 * pr_.axes.forward);
      items_.push_back(std::move(it));
      return;
    }
    case Tshape3d::cylinder:
    case Tshape3d::cone: {
      const Tvec3 a = place(o, r, {0, -0.5, 0}), b = place(o, r, {0, 0.5, 0});
      const double radius = 0.5 * o.width * o.scale.x;
      // Lit as its side that faces the viewer.
      const Tvec3 axis = unit(b - a), towards = -1 * pr_.axes.forward;
      const Tvec3 n = towards - dot(towards, axis) * axis;
      const QColor c = shaded(o, dot(n, n) > 1e-12 ? n : towards);
      if (o.kind == Tshape3d::cylinder) {
        segment(Titem::rod, a, b, 2 * radius, c, true);
        return;
      }
      // The point at a, the base about b, its rim across the view.
      const Tvec3 across = unit(cross(axis, pr_.axes.forward));
      if (dot(across, across) == 0) return;
      face({a, b + radius * across, b - radius * across}, c);
      return;
    }
    case Tshape3d::cube: {
      static constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                          {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
      Tvec3 corner[8];
      for (int k = 0; k < 8; ++k)
        corner[k] = place(o, r, {k & 4 ? 0.5 : -0.5, k & 2 ? 0.5 : -0.5, k & 1 ? 0.5 : -0.5});
      for (const auto& f : faces) {
        const Tvec3 n = cross(corner[f[1]] - corner[f[0]], corner[f[3]] - corner[f[0]]);
        face({corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]]}, shaded(o, n));
      }
      return;
    }
    case Tshape3d::mesh: {
      if (o.mesh < 0 || o.mesh >= int(s_.meshes.size())) return;
      const Tmesh3d& m = s_.meshes[o.mesh];
      std::array<float, 3> lo, hi;
      m.bounds(lo, hi);
      // Stretched onto a unit box about the object's position, as the viewport fits it.
      auto vertex = [&](std::uint32_t i) {
        Tvec3 local;
        double* axis[3] = {&local.x, &local.y, &local.z};
        for (int k = 0; k < 3; ++k) {
          const double extent = hi[k] > lo[k] ? hi[k] - lo[k] : 1;
          *axis[k] = (m.positions[3 * std::size_t(i) + k] - (lo[k] + hi[k]) / 2.0) / extent;
        }
        return place(o, r, local);
      };
      const bool textured = m.texcoords.size() >= m.positions.size() / 3 * 2;
      for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const std::uint32_t i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
        const Tvec3 a = vertex(i[0]), b = vertex(i[1]), c = vertex(i[2]);
        double u = 0, v = 0;
        if (textured)
          for (std::uint32_t k : i) {
            u += m.texcoords[2 * std::size_t(k)] / 3.0;
            v += m.texcoords[2 * std::size_t(k) + 1] / 3.0;
          }
        face({a, b, c}, shaded(o, cross(c - a, b - a), u, v));
      }
      return;
    }
    case Tshape3d::gridplane: {
      Talphacolor lc = o.linecolour;
      const int alpha = std::clamp(int(qAlpha(lc) * o.opacity + 0.5), 0, 255);
      QColor c = qcolour(lc);
      c.setAlpha(alpha);
      for (int k = 0; k <= 10; ++k) {
        const double w = -0.5 + 0.1 * k;
        segment(Titem::line, place(o, r, {w, -0.5, 0}), place(o, r, {w, 0.5, 0}), 1, c, false);
        segment(Titem::line, place(o, r, {-0.5, w, 0}), place(o, r, {0.5, w, 0}), 1, c, false);
      }
      return;
    }
    case Tshape3d::text: {
      QPointF at;
      double depth;
      if (o.text.isEmpty() || !pr_.project(textanchor(o), at, depth)) return;
      Titem it;
      it.kind = Titem::label;
      it.depth = depth;
      it.points << at;
      // The picture of a text fills 80 of its box's 100 rows.
      it.size = pr_.pixels(0.8 * o.height * o.scale.y, depth);
      const Tmaterial3d* m = materialof(s_, o);
      it.colour = !m                                 ? QColor(Qt::black)
                  : m->kind == Tmaterialkind::colour ? qcolour(m->colour)
                                                     : qcolour(m->diffuse);
      it.text = o.text;
      it.align = o.align;
      if (it.size >= 1) items_.push_back(std::move(it));
      return;
    }
    case Tshape3d::dummy:
      return;
    }
  }

  const Tscene3d& s_;
  Tprojection pr_;
  Tvec3 light_;
  std::vector<Titem> items_;
};

}  // namespace scene3dpaintunit

void paintscene3d(const Tscene3d& scene, QPainter& p, QSize size) {
  using scene3dpaintunit::Titem;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  p.setClipRect(QRect(QPoint(0, 0), size));
  QFont font(QStringLiteral("Arial"));
  for (const Titem& it : scene3dpaintunit::Tpainterscene(scene, size).items()) {
    switch (it.kind) {
    case Titem::polygon:
      // An outline of the face's own colour closes the hairline seams between neighbouring faces.
      p.setPen(QPen(it.colour, 0.6));
      p.setBrush(it.colour);
      p.drawPolygon(it.points);
      break;
    case Titem::ellipse:
      p.setPen(QPen(it.colour.darker(130), 0.6));
      p.setBrush(it.colour);
      p.drawEllipse(it.points[0], it.size, it.size);
      break;
    case Titem::rod:
    case Titem::line:
      p.setPen(QPen(it.colour, std::max(it.size, 0.6), Qt::SolidLine,
                    it.kind == Titem::rod ? Qt::RoundCap : Qt::FlatCap));
      p.drawLine(it.points[0], it.points[1]);
      break;
    case Titem::label: {
      font.setPixelSize(std::max(1, int(std::lround(it.size))));
      p.setFont(font);
      p.setPen(it.colour);
      const QFontMetricsF fm(font);
      const double w = fm.horizontalAdvance(it.text);
      const QPointF a = it.points[0];
      const double left = it.align == Ttextalign::left    ? a.x()
                          : it.align == Ttextalign::right ? a.x() - w
                                                          : a.x() - w / 2;
      // Centred on the anchor's height, as in the viewport's picture of the text.
      p.drawText(QPointF(left, a.y() + (fm.ascent() - fm.descent()) / 2), it.text);
      break;
    }
    }
  }
  p.restore();
}

QImage scene3dimage(const Tscene3d& scene, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  paintscene3d(scene, p, size);
  return image;
}

bool exportscene3d(const Tscene3d& scene, QSize size, const QString& path, exportformat format,
                   QString& error) {
  if (size.width() < 1 || size.height() < 1) {
    error = QStringLiteral("Nothing to export: the view has no size");
    return false;
  }
  auto paintto = [&](QPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) {
      error = QStringLiteral("Could not write %1").arg(path);
      return false;
    }
    paintscene3d(scene, p, size);
    return p.end();
  };
  if (format == exportformat::svg || format == exportformat::pdf) {
    // Written whole or not at all: a failure leaves an earlier file of the name as it was.
    platform::Tsavefile save(path);
    if (!save.open()) {
      error = save.error();
      return false;
    }
    bool painted = false;
    if (format == exportformat::svg) {
      QSvgGenerator svg;
      svg.setOutputDevice(&save.device());
      svg.setSize(size);
      svg.setViewBox(QRect(QPoint(0, 0), size));
      painted = paintto(svg);
    } else {
      QPdfWriter pdf(&save.device());
      pdf.setResolution(96);
      pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      painted = paintto(pdf);
    }
    if (!painted) return false;
    if (!save.commit()) {
      error = save.error();
      return false;
    }
    return true;
  }
  return writebitmapfile(scene3dimage(scene, size), path, error);
}

}  // namespace lumo
