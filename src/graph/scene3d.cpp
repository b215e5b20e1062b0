/*
 * Builds a scene as flat lists and does the geometry of its objects and camera. Objects refer to
 * materials and meshes by index, while the camera names its target by id, so clear() renumbers the
 * indices inside the surviving objects but leaves ids alone. add() hands out rising ids and
 * appends, which gives find() its sorted list. The placing functions share the turning convention
 * of rotationmatrix(), applied to points through rotate().
 */
#include "graph/scene3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumo {

namespace {

constexpr double rad = std::numbers::pi / 180;

Tmatrix3 multiply(const Tmatrix3& a, const Tmatrix3& b) {
  Tmatrix3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        c[i][j] += a[i][k] * b[k][j];
  return c;
}

}  // namespace

// For degrees {90, 0, 0} the matrix takes (0, 1, 0) to (0, 0, 1).
Tmatrix3 rotationmatrix(const Tvec3& degrees) {
  const double cx = std::cos(degrees.x * rad), sx = std::sin(degrees.x * rad);
  const double cy = std::cos(degrees.y * rad), sy = std::sin(degrees.y * rad);
  const double cz = std::cos(degrees.z * rad), sz = std::sin(degrees.z * rad);
  const Tmatrix3 rx{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
  const Tmatrix3 ry{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
  const Tmatrix3 rz{{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
  // About X first: the matrix nearest the vector.
  return multiply(rz, multiply(ry, rx));
}

Tvec3 rotate(const Tmatrix3& m, const Tvec3& v) {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

void Tmesh3d::computenormals() {
  normals.assign(positions.size(), 0.0f);
  // Written as t + 2 < size because the size is unsigned: size - 2 would wrap round for an empty
  // list. One or two indices left at the end are ignored.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const float* a = &positions[3 * std::size_t(indices[t])];
    const float* b = &positions[3 * std::size_t(indices[t + 1])];
    const float* c = &positions[3 * std::size_t(indices[t + 2])];
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    // (c - a) x (b - a): a height field laid out as the surface windows lay it out faces +Y, the
    // side their light falls on; both sides are drawn with the same normal.
    const double nx = vy * uz - vz * uy, ny = vz * ux - vx * uz, nz = vx * uy - vy * ux;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len == 0) continue;
    for (int k = 0; k < 3; ++k) {
      float* n = &normals[3 * std::size_t(indices[t + k])];
      n[0] = float(nx / len);
      n[1] = float(ny / len);
      n[2] = float(nz / len);
    }
  }
}

void Tmesh3d::bounds(std::array<float, 3>& lo, std::array<float, 3>& hi) const {
  lo = {0, 0, 0};
  hi = {0, 0, 0};
  if (positions.empty()) return;
  // Starting from the first vertex keeps the origin out of the box: x values from 2 to 5 give lo
  // 2, not 0.
  for (int k = 0; k < 3; ++k)
    lo[k] = hi[k] = positions[k];
  for (std::size_t i = 0; i < positions.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], positions[i + k]);
      hi[k] = std::max(hi[k], positions[i + k]);
    }
}

Tobject3d& Tscene3d::add(Tshape3d kind, int tag, const Tvec3& position) {
  Tobject3d& o = objects.emplace_back();
  // The counter is not reset by clear(), so an id handed out earlier is not given to a new object.
  o.id = nextid_++;
  o.kind = kind;
  o.tag = tag;
  o.position = position;
  return o;
}

int Tscene3d::addmaterial(const Tmaterial3d& m) {
  materials.push_back(m);
  return static_cast<int>(materials.size()) - 1;
}

int Tscene3d::addmesh(Tmesh3d m) {
  meshes.push_back(std::move(m));
  return static_cast<int>(meshes.size()) - 1;
}

Tobject3d* Tscene3d::find(int id) {
  // Ids grow with the position in the list, so a binary search finds them.
  auto it = std::lower_bound(objects.begin(), objects.end(), id,
                             [](const Tobject3d& o, int i) { return o.id < i; });
  // lower_bound stops at the first id that is not smaller, so equality must still be checked:
  // among 1, 4, 7 a search for 5 lands on 7.
  return it != objects.end() && it->id == id ? &*it : nullptr;
}

const Tobject3d* Tscene3d::find(int id) const { return const_cast<Tscene3d*>(this)->find(id); }

Tobject3d* Tscene3d::named(const QString& name) {
  for (Tobject3d& o : objects)
    if (o.name == name) return &o;
  return nullptr;
}

const Tobject3d* Tscene3d::named(const QString& name) const {
  return const_cast<Tscene3d*>(this)->named(name);
}

// The pointers lead into the objects list itself, so adding objects or clearing the scene can
// invalidate them.
std::vector<const Tobject3d*> Tscene3d::tagged(int tag) const {
  std::vector<const Tobject3d*> found;
  for (const Tobject3d& o : objects)
    if (o.tag == tag) found.push_back(&o);
  return found;
}

// Objects go first, so that only the survivors mark what they use. In the maps -1 means drop and 0
// means keep, until compact replaces each 0 by the new index.
void Tscene3d::clear() {
  std::erase_if(objects, [](const Tobject3d& o) { return !o.fixed; });
  // Keep the materials and meshes of the fixed objects, renumbered in their order.
  std::vector<int> newmaterial(materials.size(), -1), newmesh(meshes.size(), -1);
  for (std::size_t i = 0; i < materials.size(); ++i)
    if (materials[i].fixed) newmaterial[i] = 0;
  for (const Tobject3d& o : objects) {
    if (o.material >= 0) newmaterial[o.material] = 0;
    if (o.mesh >= 0) newmesh[o.mesh] = 0;
  }
  // Marks {-1, 0, 0} become {-1, 0, 1}: entries 1 and 2 move down to 0 and 1, and the list shrinks
  // to two. The test against n avoids moving an entry onto itself.
  auto compact = [](auto& list, std::vector<int>& map) {
    int n = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (map[i] == 0) {
        if (int(i) != n) list[n] = std::move(list[i]);
        map[i] = n++;
      }
    list.resize(n);
  };
  compact(materials, newmaterial);
  compact(meshes, newmesh);
  for (Tobject3d& o : objects) {
    if (o.material >= 0) o.material = newmaterial[o.material];
    if (o.mesh >= 0) o.mesh = newmesh[o.mesh];
  }
}

void Tscene3d::moveobject(int id, const Tvec3& position) {
  if (Tobject3d* o = find(id)) o->position = position;
}

// The turn points the object's own +Y from q back to p, so a cone has its point at q. For p = (0,
// 0, 0) and q = (1, 0, 0), dx = 1 and dz = 0 give the rotation (-90, 90, 0), which takes (0, 1, 0)
// to (-1, 0, 0).
void placesegment(Tobject3d& c, const Tvec3& p, const Tvec3& q) {
  // The direction in the data's axes: x along X, y along Z, z up (-Y).
  const double dx = q.x - p.x, dy = q.z - p.z, dz = p.y - q.y;
  const double L = std::sqrt(dx * dx + dy * dy + dz * dz);
  c.position = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
  c.height = L;
  c.rotation = {};
  // Rounding can put dz/L a hair outside -1..1.
  if (L > 0) c.rotation = {-std::acos(std::clamp(dz / L, -1.0, 1.0)) / rad, 90 - std::atan2(dy, dx) / rad, 0};
}

Tobject3d* Tscene3d::addsegment(const Tvec3& p, const Tvec3& q, double thickness, int tag, int material) {
  // Tested before add(), so a refused segment leaves no object behind and uses up no id.
  if (p.x == q.x && p.y == q.y && p.z == q.z) return nullptr;
  Tobject3d& c = add(Tshape3d::cylinder, tag);
  placesegment(c, p, q);
  c.width = c.depth = thickness;
  c.material = material;
  return &c;
}

// For a segment from placesegment() with a positive y scale, a is its q and b its p, since own +Y
// runs towards p.
void cylinderends(const Tobject3d& c, Tvec3& a, Tvec3& b) {
  const Tvec3 axis = rotate(rotationmatrix(c.rotation), {0, c.height * c.scale.y / 2, 0});
  a = {c.position.x - axis.x, c.position.y - axis.y, c.position.z - axis.z};
  b = {c.position.x + axis.x, c.position.y + axis.y, c.position.z + axis.z};
}

Tcameraaxes cameraaxes(const Tscene3d& scene) {
  Tvec3 target;
  if (const Tobject3d* t = scene.find(scene.camera.target)) target = t->position;
  const Tvec3& e = scene.camera.position;
  // Reports through ok whether the vector was long enough to give a direction; a shorter one comes
  // back unscaled.
  auto unit = [](Tvec3 v, bool& ok) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    ok = n > 1e-12;
    return ok ? Tvec3{v.x / n, v.y / n, v.z / n} : v;
  };
  auto cross = [](const Tvec3& a, const Tvec3& b) {
    return Tvec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  Tcameraaxes a;
  bool ok;
  const Tvec3 f = unit({target.x - e.x, target.y - e.y, target.z - e.z}, ok);
  // A camera standing on its target has no direction of view and gets the default axes.
  if (!ok) return a;
  a.forward = f;
  // The scene's down (+Y) stays down the picture as far as the view allows.
  Tvec3 r = unit(cross({0, 1, 0}, f), ok);
  // Reached when the view runs along Y, where the first cross product vanishes. With f = (0, 1, 0)
  // the inner product is (0, 0, -1) and the outer one (1, 0, 0), the scene's X.
  if (!ok) r = unit(cross(cross(f, {1, 0, 0}), f), ok);
  a.right = r;
  // Needs no scaling, as f and r are perpendicular and of unit length.
  a.down = cross(f, r);
  return a;
}

Tvec3 textanchor(const Tobject3d& text) {
  // Turning about the centre does not move the centre, so no rotation is needed.
  if (text.align == Ttextalign::centre) return text.position;
  // A left-aligned text of width 2 and scale 1 gives -1, one unit along its own X before the turn.
  const double half = (text.align == Ttextalign::left ? -0.5 : 0.5) * text.width * text.scale.x;
  const Tvec3 d = rotate(rotationmatrix(text.rotation), {half, 0, 0});
  return {text.position.x + d.x, text.position.y + d.y, text.position.z + d.z};
}

}  // namespace lumo
