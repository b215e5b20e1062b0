#include <gtest/gtest.h>

#include <cmath>

#include "graph/scene3d.h"

using namespace lumo;

namespace test_scene3d {

void expectnear(const Tvec3& a, const Tvec3& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The segment's turn (about X, then Y) must put its two ends on the two points, whatever the
// direction: along each axis, diagonals, straight up and straight down.
TEST(scene3d, segmentendsareitspoints) {
  const Tvec3 cases[][2] = {{{0, 0, 0}, {1, 0, 0}},
                            {{0, 0, 0}, {0, 1, 0}},
                            {{0, 0, 0}, {0, 0, 1}},
                            {{0, 0, 0}, {0, -2, 0}},
                            {{1, 2, 3}, {-1, 0.5, 7}},
                            {{-0.3, 0.4, 0.1}, {0.6, -0.9, -0.5}},
                            {{0.2, 0.2, 0.2}, {0.2, 0.2, -0.8}},
                            {{5, -1, 2}, {-3, -1, 2}}};
  for (const auto& c : cases) {
    Tscene3d s;
    Tobject3d* seg = s.addsegment(c[0], c[1], 0.008, 1000000, -1);
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->kind, Tshape3d::cylinder);
    EXPECT_EQ(seg->tag, 1000000);
    EXPECT_DOUBLE_EQ(seg->width, 0.008);
    Tvec3 a, b;
    cylinderends(*seg, a, b);
    // The cylinder has no direction of its own: either end may be either point.
    const bool forward = std::fabs(a.x - c[0].x) + std::fabs(a.y - c[0].y) + std::fabs(a.z - c[0].z) < 1e-6;
    expectnear(forward ? a : b, c[0], 1e-9);
    expectnear(forward ? b : a, c[1], 1e-9);
  }
  Tscene3d s;
  EXPECT_EQ(s.addsegment({1, 2, 3}, {1, 2, 3}, 0.008, 1000000, -1), nullptr);
  EXPECT_TRUE(s.objects.empty());
}

TEST(scene3d, rotationturnsaboutxthenythenz) {
  // (0, 1, 0) turned 90 degrees about X lies along Z; then 90 about Y brings Z onto X.
  expectnear(rotate(rotationmatrix({90, 90, 0}), {0, 1, 0}), {1, 0, 0}, 1e-12);
  // In the other order Y would stay Y under the turn about Y and end along Z.
  expectnear(rotate(rotationmatrix({90, 0, 0}), rotate(rotationmatrix({0, 90, 0}), {0, 1, 0})), {0, 0, 1},
             1e-12);
  expectnear(rotate(rotationmatrix({0, 0, 90}), {1, 0, 0}), {0, 1, 0}, 1e-12);
}

// Emptying for a rebuild keeps the fixed objects, the fixed materials and what fixed objects use,
// renumbered in order, and drops the rest.
TEST(scene3d, clearkeepsthefixedpart) {
  Tscene3d s;
  Tmaterial3d fixedmat;
  fixedmat.fixed = true;
  fixedmat.colour = 0xFF123456;
  const int m0 = s.addmaterial(fixedmat);
  const int m1 = s.addmaterial({});  // a point's material
  Tmaterial3d meshmat;
  meshmat.diffuse = 0xFF00FF00;
  const int m2 = s.addmaterial(meshmat);  // used by the fixed mesh object only
  Tobject3d& dummy = s.add(Tshape3d::dummy);
  dummy.fixed = true;
  dummy.name = "centerDummy";
  const int dummyid = dummy.id;
  s.add(Tshape3d::sphere, 1).material = m1;
  const int gone = s.add(Tshape3d::sphere, 2).id;
  const int meshid = s.addmesh({});
  const int keptmesh = s.addmesh(Tmesh3d{{0, 0, 0}, {}, {}, {}});
  Tobject3d& mesh = s.add(Tshape3d::mesh);
  mesh.fixed = true;
  mesh.material = m2;
  mesh.mesh = keptmesh;
  const int meshobject = mesh.id;
  EXPECT_EQ(meshid, 0);

  s.clear();
  ASSERT_EQ(s.objects.size(), 2u);
  EXPECT_NE(s.find(dummyid), nullptr);
  EXPECT_EQ(s.find(gone), nullptr);
  EXPECT_EQ(s.named("centerDummy")->id, dummyid);
  ASSERT_EQ(s.materials.size(), 2u);
  EXPECT_EQ(s.materials[m0].colour, 0xFF123456u);
  EXPECT_EQ(s.find(meshobject)->material, 1);
  EXPECT_EQ(s.materials[1].diffuse, 0xFF00FF00u);
  ASSERT_EQ(s.meshes.size(), 1u);
  EXPECT_EQ(s.find(meshobject)->mesh, 0);
  EXPECT_EQ(s.meshes[0].vertexcount(), 1);
  // Ids go on after the removed ones, so that a viewport never takes a new object for an old one.
  EXPECT_GT(s.add(Tshape3d::cube).id, gone);
  s.moveobject(dummyid, {1, 2, 3});
  expectnear(s.find(dummyid)->position, {1, 2, 3}, 0);
}

// The quads of a 2 x 3 grid: m runs fastest, each quad has four vertices of its own.
TEST(scene3d, gridmeshlayout) {
  Tmesh3d m = gridmesh(2, 3, [](int j, int k, double& x, double& y, double& z, double& v) {
    x = j;
    y = 0;
    z = k;
    v = 10 * j + k;
  });
  ASSERT_EQ(m.vertexcount(), 8);
  ASSERT_EQ(m.trianglecount(), 4);
  const std::vector<std::uint32_t> indices{1, 2, 3, 3, 0, 1, 5, 6, 7, 7, 4, 5};
  EXPECT_EQ(m.indices, indices);
  // Quad 2 is (1, 2), (2, 2), (2, 3), (1, 3).
  const float v[] = {11, 21, 22, 12, 12, 22, 23, 13};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m.texcoords[2 * i], 0.0f);
    EXPECT_EQ(m.texcoords[2 * i + 1], v[i]) << i;
  }
  EXPECT_EQ(m.positions[3 * 4], 1.0f);
  EXPECT_EQ(m.positions[3 * 4 + 2], 2.0f);
  // A flat grid in the X-Z plane: every normal (c - a) x (b - a) along +Y (down), of unit length.
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(m.normals[3 * i], 0);
    EXPECT_FLOAT_EQ(m.normals[3 * i + 1], 1) << i;
    EXPECT_FLOAT_EQ(m.normals[3 * i + 2], 0);
  }
  EXPECT_EQ(gridmesh(1, 5, [](int, int, double& x, double& y, double& z, double& v) { x = y = z = v = 0; })
                .vertexcount(),
            0);
  EXPECT_EQ(gridmesh(4, 1, [](int, int, double& x, double& y, double& z, double& v) { x = y = z = v = 0; })
                .trianglecount(),
            0);
}

TEST(scene3d, normalsofatiltedanddegeneratetriangle) {
  Tmesh3d m;
  // A triangle in the plane x + z = 1, and one whose points lie on a line.
  m.positions = {1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0};
  m.indices = {0, 1, 2, 3, 4, 5};
  m.computenormals();
  const float r = float(1 / std::sqrt(2.0));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(std::fabs(m.normals[3 * i]), r, 1e-6);
    EXPECT_NEAR(m.normals[3 * i + 1], 0, 1e-6);
    EXPECT_NEAR(m.normals[3 * i + 2], m.normals[3 * i], 1e-6);
  }
  for (int i = 9; i < 18; ++i)
    EXPECT_EQ(m.normals[i], 0.0f);
  std::array<float, 3> lo, hi;
  m.bounds(lo, hi);
  EXPECT_EQ(lo, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(hi, (std::array<float, 3>{2, 1, 1}));
}

}  // namespace test_scene3d
