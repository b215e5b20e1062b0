// The 3-D scene of the plot windows as plain data: shapes, texts, grid planes and meshes with their
// transforms, sizes and materials, a camera and a directional light. Windows build and change the
// scene here; the viewport (view3d) mirrors it on the screen, and tests read it without any.
//
// Conventions of the scene: Y points down, so a data point's height is -Y; rotation angles are in
// degrees about X, then Y, then Z (right-handed); a cylinder's or cone's height runs along its own
// Y, and a cone's point is at its own -Y (up).
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "numlib/arrays.h"  // Talphacolor

namespace lumo {

struct Tvec3 {
  double x = 0, y = 0, z = 0;
};

enum class Tshape3d { sphere, cube, cone, cylinder, text, gridplane, mesh, dummy };
enum class Tmaterialkind { lit, colour, texture };
enum class Ttextalign { left, centre, right };

struct Tmaterial3d {
  Tmaterialkind kind = Tmaterialkind::lit;
  // Lit material.
  Talphacolor ambient = 0xFF202020, diffuse = 0xFFFFFFFF, emissive = 0, specular = 0xFF606060;
  double shininess = 30;
  // Plain colour material.
  Talphacolor colour = 0xFF000000;
  // The texture of a lit or texture material; a null image is none.
  QImage texture;
  bool fixed = false;  // kept when the scene is emptied for a rebuild
};

// Vertices in flat arrays (three coordinates, two texture coordinates and three normal components a
// vertex) and three indices a triangle, so that a mesh of millions of vertices stays compact.
struct Tmesh3d {
  std::vector<float> positions, texcoords, normals;
  std::vector<std::uint32_t> indices;
  int vertexcount() const { return static_cast<int>(positions.size() / 3); }
  int trianglecount() const { return static_cast<int>(indices.size() / 3); }
  // The normal (c - a) x (b - a) of each triangle a, b, c, of unit length, in the order of the
  // indices, written to its three vertices (a vertex shared by two triangles keeps the later one); a
  // degenerate triangle leaves its zeros.
  void computenormals();
  // The smallest and largest position along each axis (all zero for an empty mesh).
  void bounds(std::array<float, 3>& lo, std::array<float, 3>& hi) const;
};

struct Tobject3d {
  int id = 0;  // the scene's own number of the object, kept for its life
  Tshape3d kind = Tshape3d::dummy;
  int tag = 0;
  QString name;        // the designed objects' names: "centerDummy", "Mesh1", "Grid3D1"
  bool fixed = false;  // kept when the scene is emptied for a rebuild
  Tvec3 position, rotation, scale{1, 1, 1};
  double width = 1, height = 1, depth = 1;
  bool visible = true;
  int material = -1;  // index into the scene's materials; -1 for none
  // Text.
  QString text;
  Ttextalign align = Ttextalign::centre;
  // Grid plane: lines every 0.1 of the plane, which lies in its own X-Y plane.
  Talphacolor linecolour = 0xFF000000;
  double opacity = 1;
  // Mesh: index into the scene's meshes. It is stretched to the object's width, height and depth
  // about the object's position, then scaled.
  int mesh = -1;
};

struct Tcamera3d {
  double angle = 45;  // angle of view, degrees
  Tvec3 position{0, 0, -5};
  int target = -1;  // id of the object it looks at; -1 looks at the origin
};

struct Tlight3d {
  Talphacolor colour = 0xFFFFFFFF;
  // The light shines along the scene's +Z turned by these angles (about X, then Y, then Z).
  Tvec3 rotation;
};

// The camera's own axes in the scene, of unit length: to the right of the picture, down it, and
// forward from the camera to what it looks at; right x down = forward, so a picture drawn on the
// right and down axes is never mirrored. A camera looking straight up or down takes the scene's X
// as its right.
struct Tcameraaxes {
  Tvec3 right{1, 0, 0}, down{0, 1, 0}, forward{0, 0, 1};
};

// A 3 x 3 rotation matrix of the scene's convention, rows first.
using Tmatrix3 = std::array<std::array<double, 3>, 3>;
Tmatrix3 rotationmatrix(const Tvec3& degrees);
Tvec3 rotate(const Tmatrix3& m, const Tvec3& v);

class Tscene3d {
public:
  std::vector<Tobject3d> objects;
  std::vector<Tmaterial3d> materials;
  std::vector<Tmesh3d> meshes;
  Tcamera3d camera;
  Tlight3d light;

  // A new object (or material, mesh); the reference lasts until the next addition.
  Tobject3d& add(Tshape3d kind, int tag = 0, const Tvec3& position = {});
  int addmaterial(const Tmaterial3d& m);
  int addmesh(Tmesh3d m);

  // Lookup by id or by name; nullptr when there is none.
  Tobject3d* find(int id);
  const Tobject3d* find(int id) const;
  Tobject3d* named(const QString& name);
  const Tobject3d* named(const QString& name) const;
  std::vector<const Tobject3d*> tagged(int tag) const;

  // Removes every object but the fixed ones, and every material and mesh but the fixed ones and those
  // fixed objects use: what a window keeps of its design when it builds its content anew. What is
  // kept keeps its order, so what a window makes first keeps its index.
  void clear();
  // Moves an object in place, keeping everything else.
  void moveobject(int id, const Tvec3& position);
  // A cylinder of the given thickness from p to q (scene coordinates): centred at the midpoint, its
  // height their distance L, its Y axis turned onto the direction. With dx, dy, dz the direction in
  // the data's axes (X, Z and -Y), the turn is -acos(dz/L) degrees about X, then 90 - atan2(dy, dx)
  // about Y. Two equal points give no cylinder (nullptr).
  Tobject3d* addsegment(const Tvec3& p, const Tvec3& q, double thickness, int tag, int material);

private:
  int nextid_ = 1;
};

// The axes of the scene's camera (the origin when its target is gone).
Tcameraaxes cameraaxes(const Tscene3d& scene);

// Where a text stands: the point of its aligned edge (its left end for a left-aligned text, its
// right end for a right-aligned one, its middle for a centred one) with the text turned as its
// rotation asks. Texts are drawn facing the viewer, upright, with that edge at this point, so that
// they can be read from every side of the scene.
Tvec3 textanchor(const Tobject3d& text);

// Puts a cylinder or cone from p to q (scene coordinates) as addsegment does; two equal points give
// height 0 and no turn.
void placesegment(Tobject3d& c, const Tvec3& p, const Tvec3& q);

// The two ends of a cylinder along its turned Y axis: centre -/+ half its height.
void cylinderends(const Tobject3d& c, Tvec3& a, Tvec3& b);

// The quads of a grid of rows x cols nodes (node(j, m, x, y, z, v) gives node j, m's position and
// its texture coordinate v, j and m from 1): quad (j, m), m fastest, with the four vertices (j, m),
// (j + 1, m), (j + 1, m + 1), (j, m + 1) of its own at 4q and the indices 4q + 1, 4q + 2, 4q + 3,
// 4q + 3, 4q, 4q + 1; texture coordinates (0, v); face normals computed.
template <class Node>
Tmesh3d gridmesh(int rows, int cols, Node node) {
  Tmesh3d m;
  const std::size_t quads = rows > 1 && cols > 1 ? std::size_t(rows - 1) * std::size_t(cols - 1) : 0;
  m.positions.reserve(quads * 12);
  m.texcoords.reserve(quads * 8);
  m.indices.reserve(quads * 6);
  auto vertex = [&](int j, int k) {
    double x, y, z, v;
    node(j, k, x, y, z, v);
    m.positions.insert(m.positions.end(), {float(x), float(y), float(z)});
    m.texcoords.insert(m.texcoords.end(), {0.0f, float(v)});
  };
  std::uint32_t q = 0;
  for (int j = 1; j < rows; ++j)
    for (int k = 1; k < cols; ++k, ++q) {
      vertex(j, k);
      vertex(j + 1, k);
      vertex(j + 1, k + 1);
      vertex(j, k + 1);
      const std::uint32_t b = 4 * q;
      m.indices.insert(m.indices.end(), {b + 1, b + 2, b + 3, b + 3, b, b + 1});
    }
  m.computenormals();
  return m;
}

}  // namespace lumo
