#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <cmath>

#include "analyses/plot/paramsurfaceUnit.h"
#include "analyses/plot/surfaceUnit.h"
#include "graph/view3d.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_surface {

const QString surfacecommand = "Plot/3D plots/Surface plot";
const QString paramcommand = "Plot/3D plots/Parametric surface";

// A block of numbers under a type row and a row of names.
template <class Form>
struct blockbench : commandbench<Form> {
  explicit blockbench(const QString& path) : commandbench<Form>(path) {}
  Form* runblock(const std::vector<std::vector<QString>>& rows) {
    QString types, names;
    for (std::size_t j = 0; j < rows[0].size(); ++j) {
      types += "\t-";
      names += "\tc" + QString::number(j + 1);
    }
    QString text = types + "\n" + names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      text += "\nr" + QString::number(i + 1);
      for (const QString& v : rows[i])
        text += "\t" + v;
    }
    this->sheet(text);
    return this->run();
  }
};

const Tobject3d& object(const Tscene3d& s, const char* name) { return *s.named(name); }
const Tmesh3d& meshof(const Tscene3d& s) { return s.meshes[object(s, "Mesh1").mesh]; }

double length(const Tvec3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// A 2 x 2 block is one quad: nodes (1, 1), (2, 1), (2, 2), (1, 2), texture coordinates by value.
TEST(surfaceplot, onequad) {
  blockbench<TsurfaceForm> bench(surfacecommand);
  TsurfaceForm* w = bench.runblock({{"1", "2"}, {"3", "5"}});
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->isVisible());
  const Tscene3d& s = w->Viewport3D1->scene;
  const Tmesh3d& m = meshof(s);
  ASSERT_EQ(m.vertexcount(), 4);
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{1, 2, 3, 3, 0, 1}));
  // v = (value - 1)/(5 - 1); heights 10 at the lowest value, -10 at the highest.
  const float v[] = {0, 0.5, 1, 0.25}, h[] = {10, 0, -10, 5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m.texcoords[2 * i + 1], v[i]) << i;
    EXPECT_FLOAT_EQ(m.positions[3 * i + 1], h[i]) << i;
  }
  // e = 20: x = 20 (j - 1.5), z = 20 (m - 1.5).
  EXPECT_FLOAT_EQ(m.positions[0], -10);
  EXPECT_FLOAT_EQ(m.positions[3], 10);
  EXPECT_FLOAT_EQ(m.positions[8], 10);
  // The start camera: (80 cos 45, -80 sin 45, 0), aimed at the mesh.
  EXPECT_NEAR(s.camera.position.x, 56.5685, 1e-4);
  EXPECT_NEAR(s.camera.position.y, -56.5685, 1e-4);
  EXPECT_NEAR(s.camera.position.z, 0, 1e-12);
  EXPECT_EQ(s.camera.target, object(s, "Mesh1").id);
  EXPECT_EQ(s.light.rotation.x, 30);
  // "Colored+lighted" at the start: the lit material with the strip.
  const Tmaterial3d& lit = s.materials[object(s, "Mesh1").material];
  EXPECT_EQ(lit.kind, Tmaterialkind::lit);
  EXPECT_EQ(lit.texture.size(), QSize(1, 360));
}

// More rows than columns: rows along X over 40 units, columns 40 C/R along Z; then exaggeration and
// the styles.
TEST(surfaceplot, scaleexaggerationandstyle) {
  blockbench<TsurfaceForm> bench(surfacecommand);
  TsurfaceForm* w = bench.runblock({{"1", "2"}, {"3", "4"}, {"5", "7"}});
  ASSERT_TRUE(w);
  const Tscene3d& s = w->Viewport3D1->scene;
  EXPECT_EQ(meshof(s).vertexcount(), 8);
  const Tvec3 scale = object(s, "Mesh1").scale;
  EXPECT_DOUBLE_EQ(scale.x, 40);
  EXPECT_NEAR(scale.z, 26.6667, 1e-4);
  EXPECT_DOUBLE_EQ(scale.y, 19);
  EXPECT_TRUE(object(s, "Grid3D1").visible);
  EXPECT_EQ(object(s, "Grid3D1").linecolour, 0xFF000000u);
  EXPECT_DOUBLE_EQ(object(s, "Grid3D3").position.y, 10);

  w->exaTrack->setValue(20);
  EXPECT_DOUBLE_EQ(object(s, "Mesh1").scale.y, 38);
  EXPECT_DOUBLE_EQ(object(s, "Grid3D1").scale.y, 40);
  EXPECT_DOUBLE_EQ(object(s, "Grid3D2").scale.y, 40);
  EXPECT_DOUBLE_EQ(object(s, "Grid3D3").position.y, 20);
  EXPECT_EQ(w->exaLabel->text(), "2");
  w->exaTrack->setValue(15);
  EXPECT_EQ(w->exaLabel->text(), "1.5");

  bench.setoption("ComboBox1", "Lighted");
  const Tmaterial3d& m = s.materials[object(s, "Mesh1").material];
  EXPECT_EQ(m.kind, Tmaterialkind::lit);
  EXPECT_TRUE(m.texture.isNull());
  EXPECT_EQ(m.diffuse, 0xFF808080u);
  EXPECT_EQ(m.specular, 0xFF000000u);
  bench.setoption("ComboBox1", "Colored");
  EXPECT_EQ(s.materials[object(s, "Mesh1").material].kind, Tmaterialkind::texture);

  // A wide block: columns along Z over 40 units, rows 40 R/C along X.
  blockbench<TsurfaceForm> wide(surfacecommand);
  TsurfaceForm* w2 = wide.runblock({{"1", "2", "3", "4"}, {"3", "4", "5", "6"}});
  ASSERT_TRUE(w2);
  EXPECT_DOUBLE_EQ(object(w2->Viewport3D1->scene, "Mesh1").scale.x, 20);
  EXPECT_DOUBLE_EQ(object(w2->Viewport3D1->scene, "Mesh1").scale.z, 40);
}

// "Grayscale" runs from black at the lowest value to white at the highest here; "Invert" turns it.
TEST(surfaceplot, colourstrip) {
  blockbench<TsurfaceForm> bench(surfacecommand);
  TsurfaceForm* w = bench.runblock({{"1", "2"}, {"3", "5"}});
  ASSERT_TRUE(w);
  bench.setoption("colorCombo", "Grayscale");
  ASSERT_EQ(w->BMP.size(), QSize(1, 360));
  // trunc(255.9 i/360): 0 at row 0, trunc(255.19) at row 359.
  EXPECT_EQ(w->BMP.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(w->BMP.pixel(0, 359), 0xFFFFFFFFu);
  EXPECT_EQ(w->BMP.pixel(0, 180), 0xFF7F7F7Fu);
  bench.setoption("invertCheck", "true");
  EXPECT_EQ(w->BMP.pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(w->BMP.pixel(0, 359), 0xFF000000u);
  // The strip is what the mesh shows.
  EXPECT_EQ(w->Viewport3D1->scene.materials[object(w->Viewport3D1->scene, "Mesh1").material].texture, w->BMP);
  bench.setoption("colorCombo", "Cold-hot");
  EXPECT_EQ(w->BMP.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(w->color_map(1.5), 0xFFFFFFFFu);
  EXPECT_EQ(w->color_map(-0.1), 0xFFFFFFFFu);
}

TEST(surfaceplot, refusalsandaflatblock) {
  {
    blockbench<TsurfaceForm> bench(surfacecommand);
    TsurfaceForm* w = bench.runblock({{"1", "2", "3"}});
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Need at least 2 rows and 2 columns"});
    EXPECT_FALSE(w->isVisible());
  }
  {
    blockbench<TsurfaceForm> bench(surfacecommand);
    TsurfaceForm* w = bench.runblock({{"1", "2"}, {"?", "5"}});
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Missing values not supported"});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
  }
  // All values equal: a flat surface at height 0, in the middle of the strip.
  blockbench<TsurfaceForm> bench(surfacecommand);
  TsurfaceForm* w = bench.runblock({{"4", "4"}, {"4", "4"}});
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tmesh3d& m = meshof(w->Viewport3D1->scene);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.positions[3 * i + 1], 0.0f);
    EXPECT_EQ(m.texcoords[2 * i + 1], 0.5f);
  }
}

// Two rows of two column triples: one quad through the points, scaled to the data's proportions.
TEST(paramsurface, gridofpoints) {
  blockbench<TparamsurfaceForm> bench(paramcommand);
  TparamsurfaceForm* w = bench.runblock({{"0", "0", "0", "2", "0", "0"}, {"0", "1", "0", "2", "1", "1"}});
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tscene3d& s = w->Viewport3D1->scene;
  const Tmesh3d& m = meshof(s);
  ASSERT_EQ(m.vertexcount(), 4);
  // Centre (1, 0.5, 0.5); node (j, k) at (x - 1, -(z - 0.5), y - 0.5), v = z.
  const float pos[] = {-1, 0.5, -0.5, -1, 0.5, 0.5, 1, -0.5, 0.5, 1, 0.5, -0.5};
  for (int i = 0; i < 12; ++i)
    EXPECT_FLOAT_EQ(m.positions[i], pos[i]) << i;
  const float v[] = {0, 0, 1, 0};
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(m.texcoords[2 * i + 1], v[i]) << i;
  // dx 2, dy 1, dz 1: X = dx/D, Y = dz/D, Z = dy/D.
  const Tvec3 scale = object(s, "Mesh1").scale;
  EXPECT_DOUBLE_EQ(scale.x, 1);
  EXPECT_DOUBLE_EQ(scale.y, 0.5);
  EXPECT_DOUBLE_EQ(scale.z, 0.5);
  EXPECT_NEAR(length(s.camera.position), 1.7, 1e-12);
  EXPECT_FALSE(object(s, "Grid3D1").visible);
  EXPECT_EQ(object(s, "Grid3D1").linecolour, 0x50505050u);
  // The window opens on the unlit strip although the style box shows "Colored+lighted".
  EXPECT_EQ(w->ComboBox1->currentText(), "Colored+lighted");
  EXPECT_EQ(s.materials[object(s, "Mesh1").material].kind, Tmaterialkind::texture);
  bench.setoption("ComboBox1", "Lighted");
  EXPECT_EQ(s.materials[object(s, "Mesh1").material].kind, Tmaterialkind::lit);
}

TEST(paramsurface, smallandflatgrids) {
  {
    // One triple: no quads, but a window.
    blockbench<TparamsurfaceForm> bench(paramcommand);
    TparamsurfaceForm* w = bench.runblock({{"0", "0", "0"}, {"1", "2", "3"}});
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(meshof(w->Viewport3D1->scene).vertexcount(), 0);
  }
  {
    blockbench<TparamsurfaceForm> bench(paramcommand);
    TparamsurfaceForm* w = bench.runblock({{"0", "0", "0", "1", "1", "1"}});
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Need at least 2 rows and 2 columns"});
    EXPECT_FALSE(w->isVisible());
  }
  // Every point the same: unit scale, the middle of the strip, no error.
  blockbench<TparamsurfaceForm> bench(paramcommand);
  TparamsurfaceForm* w = bench.runblock({{"1", "1", "1", "1", "1", "1"}, {"1", "1", "1", "1", "1", "1"}});
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tscene3d& s = w->Viewport3D1->scene;
  EXPECT_EQ(object(s, "Mesh1").scale.x, 1);
  EXPECT_EQ(object(s, "Mesh1").scale.y, 1);
  EXPECT_EQ(meshof(s).texcoords[1], 0.5f);
}

}  // namespace test_surface
