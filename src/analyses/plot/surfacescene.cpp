/*
 * Sets up the 3D scene for a surface and supplies the steps that later change its look.
 * makesurfacedesign() comes first and returns the ids through which setsurfacestyle() and
 * setsurfacecamera() find the mesh and its materials. Colours flow from surfacecolour() through
 * colourstrip() into an image, which setsurfacestyle() hands to the materials. takesurfaceblock()
 * guards the data side, so that mesh building can count on a full grid of at least 2 x 2.
 */
#include "analyses/plot/surfacescene.h"

#include <QComboBox>
#include <cmath>
#include <numbers>

#include "app/mainUnit.h"
#include "graph/grcolors.h"
#include "platform/dialogs.h"

namespace lumo {

Tsurfacedesign makesurfacedesign(Tscene3d& scene, Talphacolor gridcolour, bool gridsvisible) {
  Tsurfacedesign d;
  scene.camera.angle = 45;
  scene.light.colour = 0xFFFFFFFF;
  scene.light.rotation = {30, 0, 0};
  Tmaterial3d lit;
  lit.ambient = 0xFF808080;
  lit.diffuse = 0xFF808080;
  lit.emissive = 0;
  lit.specular = 0xFF000000;
  lit.shininess = 100;
  lit.fixed = true;
  d.LightMaterialSource1 = scene.addmaterial(lit);
  Tmaterial3d texture;
  texture.kind = Tmaterialkind::texture;
  texture.fixed = true;
  d.TextureMaterialSource1 = scene.addmaterial(texture);
  auto fixedobject = [&](Tshape3d kind, const char* name) -> Tobject3d& {
    Tobject3d& o = scene.add(kind);
    o.name = QLatin1String(name);
    o.fixed = true;
    return o;
  };
  d.Dummy1 = fixedobject(Tshape3d::dummy, "Dummy1").id;
  Tobject3d& mesh = fixedobject(Tshape3d::mesh, "Mesh1");
  mesh.material = d.TextureMaterialSource1;
  // The id is noted before the grids are added, and ids rather than references are what the design
  // keeps.
  d.Mesh1 = mesh.id;
  auto grid = [&](const char* name, Tvec3 at, Tvec3 rotation, Tvec3 scale) {
    Tobject3d& g = fixedobject(Tshape3d::gridplane, name);
    g.position = at;
    g.rotation = rotation;
    g.scale = scale;
    g.linecolour = gridcolour;
    g.opacity = 0.5;
    g.visible = gridsvisible;
    return g.id;
  };
  // A back wall, a side wall and the floor under the surface.
  d.Grid3D1 = grid("Grid3D1", {0, 0, -20}, {}, {40, 20, 1});
  d.Grid3D2 = grid("Grid3D2", {-20, 0, 0}, {0, 90, 0}, {40, 20, 1});
  d.Grid3D3 = grid("Grid3D3", {0, 10, 0}, {90, 0, 0}, {40, 40, 1});
  scene.camera.target = d.Mesh1;
  return d;
}

QImage colourstrip(const std::function<Talphacolor(double)>& map) {
  // The last row stands for 359/360, so the map is never asked for t = 1.
  QImage strip(1, 360, QImage::Format_ARGB32);
  for (int i = 0; i < 360; ++i)
    strip.setPixel(0, i, map(i / 360.0));
  return strip;
}

Talphacolor surfacecolour(int scheme, bool invert, double t) {
  // Written as a negated range test so that NaN also comes out white. Inverting afterwards keeps t
  // within 0 to 1.
  if (!(t >= 0 && t <= 1)) return 0xFFFFFFFF;
  if (invert) t = 1 - t;
  if (scheme == 1) {
    // The factor 255.9 lets t = 1 reach 255 without overflowing the byte; t = 0.5 gives 127.95,
    // cut to 127.
    const auto g = static_cast<Talphacolor>(std::trunc(255.9 * t));
    return 0xFF000000u | g << 16 | g << 8 | g;
  }
  return schemecolor(scheme, t);
}

void setsurfacestyle(Tscene3d& scene, const Tsurfacedesign& d, Tsurfacestyle style, const QImage& strip) {
  Tobject3d* mesh = scene.find(d.Mesh1);
  scene.materials[d.TextureMaterialSource1].texture = strip;
  Tmaterial3d& lit = scene.materials[d.LightMaterialSource1];
  if (style == Tsurfacestyle::coloured) {
    mesh->material = d.TextureMaterialSource1;
  } else {
    // The empty image removes a strip left from an earlier style, so that plain lighting shows the
    // grey material.
    lit.texture = style == Tsurfacestyle::colouredlighted ? strip : QImage();
    mesh->material = d.LightMaterialSource1;
  }
}

void setsurfacecamera(Tscene3d& scene, const Tsurfacedesign& d, double distance, double elevation,
                      double azimuth) {
  constexpr double rad = std::numbers::pi / 180;
  const double t = elevation * rad, p = azimuth * rad;
  // Up is negative y, hence the minus before the sine. At distance 80, elevation 45 and azimuth 0
  // the camera stands at about (56.6, -56.6, 0); at elevation 90 it is straight above at (0, -80,
  // 0).
  scene.camera.position = {distance * std::cos(t) * std::cos(p), -distance * std::sin(t),
                           -distance * std::cos(t) * std::sin(p)};
  scene.camera.target = d.Mesh1;
}

bool takesurfaceblock(TmyarrayP& arr) {
  if (!mainForm()->replacearray(arr, false)) return false;
  const Tmyarray& a = *arr;
  // Frees the copy that a refers to, so callers must return at once and not touch a again.
  auto refuse = [&arr](const QString& message) {
    platform::showerror(message);
    mainForm()->freearray(arr);
    return false;
  };
  if (a.numrows < 2 || a.numcolumns < 2) return refuse(QStringLiteral("Need at least 2 rows and 2 columns"));
  // An empty cell would otherwise stand as a height of 2147483647 and flatten the rest.
  for (int i = 1; i <= a.numrows; ++i)
    for (int j = 1; j <= a.numcolumns; ++j)
      if (a.arr.at(i, j) == 2147483647.0) return refuse(QStringLiteral("Missing values not supported"));
  return true;
}

QComboBox* newstylecombo(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QStringLiteral("ComboBox1"));
  c->addItems({QStringLiteral("Colored"), QStringLiteral("Lighted"), QStringLiteral("Colored+lighted")});
  // Index 2 is Tsurfacestyle::colouredlighted; the items follow the order of that enum.
  c->setCurrentIndex(2);
  return c;
}

}  // namespace lumo
