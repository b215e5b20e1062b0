/*
 * Builds and updates a 3-D scene that compares a reference configuration with a shown one.
 * plotpoints stores the reference, derives the box and the scene unit from it, and creates
 * spheres, vectors, links and axes, each marked by its tag. setsticksize then finds the objects by
 * kind and tag and places them from the reference and the callback shown, so a change of the
 * window's controls needs no rebuild. The callback must be set before anything can be placed.
 */
#include "analyses/landmarks/landviewport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "graph/camerapanel.h"
#include "graph/view3d.h"

namespace lumo {

namespace {

constexpr int maxlandmark = 9999;  // what the link tag can hold

QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
  auto* c = new QCheckBox(QLatin1String(caption), parent);
  c->setObjectName(QLatin1String(name));
  c->setChecked(true);
  return c;
}

}  // namespace

Tlandviewport::Tlandviewport(QWidget* parent) : QWidget(parent) {
  QVBoxLayout* panel;
  Viewport3D1 = addviewport(this, panel);
  // The check boxes need a widget as parent, which is the one that holds the panel's layout.
  QWidget* options = panel->parentWidget();
  controls = new QVBoxLayout;
  controls->setContentsMargins(0, 0, 0, 0);
  panel->addLayout(controls);
  linkCheck = check(options, "linkCheck", "Links");
  vectorCheck = check(options, "vectorCheck", "Vectors");
  panel->addWidget(linkCheck);
  panel->addWidget(vectorCheck);
  camera = new Tcamerapanel(panel, Viewport3D1);
  AziDial = camera->AziDial;
  eleTrack = camera->eleTrack;
  zoomTrack = camera->zoomTrack;
  lightelTrack = camera->lightelTrack;
  eLabel = camera->eLabel;
  zoomLabel = camera->zoomLabel;
  lightelLabel = camera->lightelLabel;
  savejpgButton = addsavejpgbutton(panel, Viewport3D1);
  panel->addStretch();

  centerDummy = designscene(Viewport3D1->scene);

  for (QCheckBox* b : {linkCheck, vectorCheck})
    connect(b, &QCheckBox::toggled, this, [this] {
      // Placing changes only the scene's objects, so the repaint is asked for separately.
      setsticksize();
      Viewport3D1->repaint3d();
    });
}

void Tlandviewport::plotpoints(const TarrayD& meanshape, int N, const std::vector<std::vector<int>>& polygons,
                               bool spheresbyvector) {
  Tscene3d& s = Viewport3D1->scene;
  s.clear();
  // Integer division ignores coordinates left over after the last whole landmark.
  n = N / 3;
  vecx = TarrayD(n + 1);
  vecy = TarrayD(n + 1);
  vecz = TarrayD(n + 1);
  for (int k = 1; k <= n; ++k) {
    vecx[k] = meanshape[3 * k - 2];
    vecy[k] = meanshape[3 * k - 1];
    vecz[k] = meanshape[3 * k];
  }
  // The box and the unit come from the reference alone: a deformation may leave the box.
  double lo[3] = {2147483647.0, 2147483647.0, 2147483647.0},
         hi[3] = {-2147483647.0, -2147483647.0, -2147483647.0};
  const TarrayD* axes[3] = {&vecx, &vecy, &vecz};
  for (int a = 0; a < 3; ++a)
    for (int k = 1; k <= n; ++k) {
      lo[a] = std::min(lo[a], (*axes[a])[k]);
      hi[a] = std::max(hi[a], (*axes[a])[k]);
    }
  double* centre[3] = {&box.cx, &box.cy, &box.cz};
  double* wlo[3] = {&box.minx2, &box.miny2, &box.minz2};
  double* whi[3] = {&box.maxx2, &box.maxy2, &box.maxz2};
  double extent = 0;
  for (int a = 0; a < 3; ++a) {
    // Without landmarks the limits still hold their huge start values, which would give an
    // enormous extent; zeros collapse the box instead.
    if (n == 0) lo[a] = hi[a] = 0;
    *centre[a] = (lo[a] + hi[a]) / 2;
    // The box is a tenth longer than the data on each axis: values from 2 to 12 have the centre 7
    // and h = 5.5, so the walls stand at 1.5 and 12.5.
    const double h = (hi[a] - lo[a]) * 1.1 / 2;
    *wlo[a] = *centre[a] - h;
    *whi[a] = *centre[a] + h;
    // The unit is the largest half side, so the longest axis stick is 2 scene units long.
    extent = std::max({extent, std::fabs(*wlo[a] - *centre[a]), std::fabs(*whi[a] - *centre[a])});
  }
  // A reference without extent would divide by zero; the unit then stays 1.
  box.R = boundsphere_radius = extent > 0 ? extent : 1;
  box.def_size = def_size = 0.04;

  Tmaterial3d landmark, vector, link, axis;
  landmark.ambient = 0xFF000000;
  landmark.diffuse = 0xFF808080;
  vector.ambient = 0x0000007F;
  vector.diffuse = 0xFF0000FF;
  link.ambient = 0x007F0000;
  link.diffuse = 0xFFFF0000;
  axis.ambient = axis.diffuse = 0;
  const int vectorm = s.addmaterial(vector);
  const int spherem = spheresbyvector ? vectorm : s.addmaterial(landmark);
  const int linkm = s.addmaterial(link), axism = s.addmaterial(axis);

  // Tags tell the objects apart later: k for a sphere, -k for both parts of a vector, above
  // linkbase for a link and 0 for an axis stick.
  for (int k = 1; k <= n; ++k)
    s.add(Tshape3d::sphere, k).material = spherem;
  setspheresize();
  for (int k = 1; k <= n; ++k) {
    Tobject3d& shaft = s.add(Tshape3d::cylinder, -k);
    shaft.width = shaft.depth = 0.3 * def_size;
    shaft.material = vectorm;
    Tobject3d& cone = s.add(Tshape3d::cone, -k);
    // This height is final, while the shaft gets its length in setsticksize.
    cone.width = cone.depth = cone.height = 1.5 * def_size;
    cone.material = vectorm;
  }
  for (const std::vector<int>& p : polygons) {
    const int m = static_cast<int>(p.size());
    if (m < 2) continue;
    // Two landmarks make a single link, not one there and one back; more make a closed outline, so
    // 1, 2, 3 gives 1-2, 2-3 and 3-1.
    const int links = m == 2 ? 1 : m;
    for (int i = 0; i < links; ++i) {
      const int a = p[i], b = p[(i + 1) % m];
      // Polygons edited for another configuration name landmarks this one lacks.
      if (a < 1 || a > n || b < 1 || b > n || a > maxlandmark || b > maxlandmark) continue;
      Tobject3d& l = s.add(Tshape3d::cylinder, linkbase + 10000 * a + b);
      l.width = l.depth = 0.3 * def_size;
      l.material = linkm;
    }
  }
  // With tag 0 the axis sticks match no branch of setsticksize and stay where they are put. The
  // three meet in the box corner of lowest x, highest y and lowest z.
  auto axisstick = [&](Tvec3 at, double height, Tvec3 rotation) {
    Tobject3d& a = s.add(Tshape3d::cylinder, 0, scene(at));
    a.width = a.depth = 0.2 * def_size;
    a.height = height;
    a.rotation = rotation;
    a.material = axism;
  };
  const double R = box.R;
  axisstick({box.cx, box.maxy2, box.minz2}, (box.maxx2 - box.minx2) / R, {0, 0, 90});
  axisstick({box.minx2, box.cy, box.minz2}, (box.maxy2 - box.miny2) / R, {90, 0, 0});
  axisstick({box.minx2, box.maxy2, box.cz}, (box.maxz2 - box.minz2) / R, {});
  // Vectors and links have no place or length until this call, which must follow the creation of
  // all objects.
  setsticksize();

  s.moveobject(centerDummy, {0, 0, 0});
  s.camera.target = centerDummy;
  camera->setcamera();
  camera->setlight();
}

void Tlandviewport::setsticksize() {
  // Calling an empty std::function throws, so nothing is moved until a window has set shown.
  if (!shown || n == 0) return;
  // All positions are worked out first, so shown runs once per landmark however many links share
  // it.
  std::vector<Tvec3> P(n + 1), Q(n + 1);
  for (int k = 1; k <= n; ++k) {
    P[k] = scene({vecx[k], vecy[k], vecz[k]});
    Q[k] = scene(shown(k));
  }
  const bool vectors = vectorCheck->isChecked(), links = linkCheck->isChecked();
  for (Tobject3d& o : Viewport3D1->scene.objects) {
    const int t = o.tag;
    if (o.kind == Tshape3d::sphere && t >= 1 && t <= n) {
      o.position = Q[t];
    } else if ((o.kind == Tshape3d::cylinder || o.kind == Tshape3d::cone) && t <= -1 && t >= -n) {
      // placesegment fits the object to the whole segment, height included, so the cone's own
      // height is saved before the call.
      const double h = o.height;
      placesegment(o, P[-t], Q[-t]);
      if (o.kind == Tshape3d::cone) o.height = h;  // a cone keeps its size
      o.visible = vectors;
    } else if (o.kind == Tshape3d::cylinder && t > linkbase) {
      // Undoes the tag's sum: landmarks 12 and 7 give 100000 + 120000 + 7 = 220007, from which
      // 120007 / 10000 is 12 and the last four digits are 7. This works only while b stays below
      // 10000.
      const int a = (t - linkbase) / 10000, b = t % 10000;
      if (a > n || b > n) continue;
      placesegment(o, Q[a], Q[b]);
      o.visible = links;
    }
  }
}

void Tlandviewport::setspheresize() {
  // The size is in scene units, so spheres look alike whatever the scale of the data.
  for (Tobject3d& o : Viewport3D1->scene.objects)
    if (o.kind == Tshape3d::sphere) o.width = o.height = o.depth = 0.05;
}

void Tlandviewport::setcamera() { camera->setcamera(); }

}  // namespace lumo
