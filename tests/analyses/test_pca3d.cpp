#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <cmath>

#include "analyses/ordination/pca3dview.h"
#include "analyses/ordination/pcaUnit.h"
#include "graph/camerapanel.h"
#include "graph/view3d.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pca3d {

const QString pcacommand = "Multivariate/Ordination/Principal components (PCA)";

// The window computes in the background: each step waits until its run has been handed over.
struct pca3dbench : taskbench<TpcaForm> {
  pca3dbench() : taskbench(pcacommand) {}
  TpcaForm* iris() {
    sheet(filesheet("iris.txt", "\t-\t-\t-\t-\tGroup"));
    return run();
  }
  // Rows of colour, symbol, name and values from the sheet's first column.
  TpcaForm* rows(const QStringList& rows, int columns) {
    QString text = "\t\t", names = "\t\t";
    for (int j = 0; j < columns; ++j) {
      text += "\t-";
      names += "\t" + QString(QChar('a' + j));
    }
    text += "\n" + names;
    for (const QString& r : rows)
      text += "\n" + r;
    fill(text, 1, 1);
    return run();
  }
};

Tscene3d& scene(TpcaForm* w) { return w->scatter3d->Viewport3D1->scene; }

std::vector<const Tobject3d*> kind(const Tscene3d& s, int tag, Tshape3d k) {
  std::vector<const Tobject3d*> v;
  for (const Tobject3d* o : s.tagged(tag))
    if (o->kind == k) v.push_back(o);
  return v;
}

int count(const Tscene3d& s, bool (*test)(const Tobject3d&)) {
  int n = 0;
  for (const Tobject3d& o : s.objects)
    if (test(o)) ++n;
  return n;
}

void expectnear(const Tvec3& a, const Tvec3& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The iris scene. R: s = scale(iris[, 1:4], scale = FALSE) %*% prcomp(iris[, 1:4])$rotation with
// each column's sum made >= 0; row 1's scores (-2.6841256, 0.31939725, -0.027914828), midpoints
// (0.28592084, 0.054096948, 0.033009299), and R = 1.1 x half the PC 1 range = 3.860697 by the
// radius sequence worked on those ranges.
TEST(pca3d, irisscene) {
  pca3dbench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  const Tscene3d& s = scene(w);
  Tpca3dview* v = w->scatter3d;
  EXPECT_NEAR(v->box.cx, 0.28592084, 1e-7);
  EXPECT_NEAR(v->box.cy, 0.054096948, 1e-7);
  EXPECT_NEAR(v->box.cz, 0.033009299, 1e-7);
  EXPECT_NEAR(v->boundsphere_radius, 3.860697, 1e-6);
  int spheres = 0, sticks = 0;
  for (int i = 1; i <= 150; ++i) {
    spheres += static_cast<int>(kind(s, i, Tshape3d::sphere).size());
    const auto st = kind(s, -i, Tshape3d::cylinder);
    ASSERT_EQ(st.size(), 1u) << i;
    EXPECT_FALSE(st[0]->visible);
    ++sticks;
  }
  EXPECT_EQ(spheres, 150);
  EXPECT_EQ(sticks, 150);
  const Tobject3d* row1 = s.tagged(1)[0];
  // ((s1 - cx)/R, -(s3 - cz)/R, (s2 - cy)/R)
  expectnear(row1->position, {-0.76930317, 0.015780603, 0.068718238}, 1e-6);
  // Row 1's stick stands on the floor (cz - minz2)/R and reaches the point.
  const Tobject3d* stick = s.tagged(-1)[0];
  const double floor = (v->box.cz - v->box.minz2) / v->box.R;
  EXPECT_NEAR(stick->position.y + stick->height / 2, floor, 1e-12);
  EXPECT_NEAR(stick->position.y - stick->height / 2, row1->position.y, 1e-12);

  EXPECT_EQ(kind(s, 1000000, Tshape3d::cylinder).size(), 4u);
  const auto names = kind(s, 1000000, Tshape3d::text);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0]->text, "Sepal.Length");
  for (const Tobject3d* o : s.tagged(1000000))
    EXPECT_FALSE(o->visible);
  // The box's twelve edges (floor, lid and uprights) are the tag-0 cylinders of length one of the
  // widened ranges.
  int edges = 0;
  for (const Tobject3d* o : kind(s, 0, Tshape3d::cylinder))
    if (o->height > v->def_size * 1.5) ++edges;
  EXPECT_EQ(edges, 12);
  QStringList titles;
  for (const Tobject3d* o : kind(s, 0, Tshape3d::text))
    if (o->text.startsWith("PC")) titles << o->text;
  EXPECT_EQ(titles, (QStringList{"PC 1", "PC 2", "PC 3"}));
  for (const Tobject3d* o : kind(s, 0, Tshape3d::text)) {
    EXPECT_DOUBLE_EQ(o->scale.x, 0.23 * 0.04);
    EXPECT_EQ(o->width, 100);
    EXPECT_EQ(o->depth, 0);
  }
  // A biplot vector runs from the score origin to its tip: its two ends are those scene points.
  // R: 0.7 * (range of PC 2 x 1.1) * prcomp(iris[, 1:4])$rotation["Sepal.Length", 1:3] (signs as
  // above) = 0.7 * 2.904950 * (0.361386592, 0.656588771, -0.582029851).
  const Tobject3d* v1 = kind(s, 1000000, Tshape3d::cylinder)[0];
  Tvec3 a, b;
  cylinderends(*v1, a, b);
  const double L0 = 0.7 * 1.1 * (1.3741651 + 1.2659712);
  const Tvec3 origin = v->box.at(0, 0, 0),
              tip = v->box.at(L0 * 0.361386592, L0 * 0.656588771, L0 * -0.582029851);
  const bool forward = std::fabs(a.x - origin.x) < 1e-5;
  expectnear(forward ? a : b, origin, 1e-5);
  expectnear(forward ? b : a, tip, 1e-5);
  expectnear(names[0]->position, tip, 1e-5);
}

// The radius on given scores, the tick counts, the "0" label and the lowest vertical tick.
TEST(pca3d, radiusandticks) {
  TarrayD s1(3), s2(3), s3(3);
  s1[1] = -1, s1[2] = 1, s2[1] = -2, s2[2] = 2, s3[1] = 0, s3[2] = 1;
  const Tscatterbox3d b = pca3dbox(s1, s2, s3, 2);
  // PC 1's widened half range 1.1; PC 2's widened 2.2 beats it, and R takes its unwidened 2.
  EXPECT_DOUBLE_EQ(b.R, 2);
  EXPECT_NEAR(b.minz2, -0.05, 1e-15);
  Tpca3dview view;
  view.boundsphere_radius = b.R;
  EXPECT_EQ(view.tickmarks(b.maxx2 - b.minx2), 6);
  EXPECT_EQ(view.tickmarks(b.maxy2 - b.miny2), 13);
  EXPECT_EQ(view.tickmarks(b.maxz2 - b.minz2), 3);
  EXPECT_EQ(view.tickmarks(1e-9), 1);
  EXPECT_EQ(pca3dticklabel(1e-17, -2, 2), "0");
  EXPECT_EQ(pca3dticklabel(0.5, -2, 2), "0.5");
  EXPECT_EQ(pca3dticklabel(-1.23456789, -2, 2), "-1.2346");
  // All three scores equal: no extent, the unit stays 1.
  TarrayD z(2);
  z[1] = 3;
  EXPECT_EQ(pca3dbox(z, z, z, 1).R, 1);
}

// No label of PC 3 stands at the floor's tick: the first is one step above it. Scores 0..10 on all
// three components: widened to -0.5..10.5, R = 5.5, tickmarks(11) = 12, ticks a step of 1 apart.
TEST(pca3d, thirdaxislabels) {
  pca3dbench bench;  // the application the view needs
  Tpca3dview view;
  TarrayDD V(2, 4, 1.0);
  TarrayD d(4, 1.0);
  TarrayCol colours(12, 0xFF000000);
  Tpca3dinput in;
  in.M = 11;
  in.p = 1;
  in.score = [](int i, int) { return double(i - 1); };
  in.V = &V;
  in.d = &d;
  in.colours = &colours;
  for (int i = 0; i < 11; ++i)
    in.symbols << "Dot";
  in.names << "v";
  view.columnsplot3d(in);
  EXPECT_DOUBLE_EQ(view.boundsphere_radius, 5.5);
  const Tscatterbox3d& b = view.box;
  const double right = (b.maxx2 - b.cx) / b.R, back = (b.maxy2 - b.cy) / b.R, front = (b.miny2 - b.cy) / b.R;
  QStringList vertical, along;
  for (const Tobject3d* o : kind(view.Viewport3D1->scene, 0, Tshape3d::text)) {
    if (std::fabs(o->position.z - back) < 1e-12 && std::fabs(o->position.x - (right + 13 * 0.04)) < 1e-12)
      vertical << o->text;
    if (std::fabs(o->position.z - (front - 2.5 * 0.04)) < 1e-12) along << o->text;
  }
  EXPECT_EQ(along, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(vertical, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

// Camera and light at the start and after moving the controls.
TEST(pca3d, cameraandlight) {
  pca3dbench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  Tpca3dview* v = w->scatter3d;
  Tscene3d& s = scene(w);
  // (-D cos 20 cos -90, -D sin 20, D cos 20 sin -90) with D = 11 - 7.
  expectnear(s.camera.position, {0, -1.36808, -3.75877}, 1e-5);
  EXPECT_EQ(s.camera.target, s.named("centerDummy")->id);
  EXPECT_DOUBLE_EQ(s.camera.angle, 45);
  EXPECT_EQ(v->eLabel->text(), "20");
  EXPECT_EQ(v->zoomLabel->text(), "7");
  EXPECT_EQ(v->lightelLabel->text(), "120");
  EXPECT_EQ(v->sizeLabel->text(), "100");
  EXPECT_DOUBLE_EQ(s.light.rotation.x, 210);
  v->camera->setzoom(10);
  const Tvec3 p = s.camera.position;
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1, 1e-12);
  v->lightelTrack->setValue(0);
  EXPECT_DOUBLE_EQ(s.light.rotation.x, 90);
  EXPECT_DOUBLE_EQ(s.light.rotation.y, 180);
  EXPECT_EQ(v->lightelLabel->text(), "0");
}

// One row of each symbol kind; three columns of values that spread over three components.
TEST(pca3d, symbols) {
  pca3dbench bench;
  TpcaForm* w = bench.rows({"Red\tOval\tr1\t1\t0\t0", "\tSquare\tr2\t0\t2\t0", "\tDiamond\tr3\t0\t0\t3",
                            "\tTriangle\tr4\t1\t1\t0", "\tInv. triang\tr5\t0\t1\t1", "\tPlus\tr6\t2\t0\t1",
                            "\tX\tr7\t3\t1\t2", "\tStar\tr8\t1\t3\t1", "\tLabel text\tr9\t2\t2\t5"},
                           3);
  ASSERT_TRUE(w);
  const Tscene3d& s = scene(w);
  EXPECT_TRUE(s.tagged(1).empty());
  const auto oval = s.tagged(1000001);
  ASSERT_EQ(oval.size(), 1u);
  EXPECT_EQ(oval[0]->kind, Tshape3d::sphere);
  EXPECT_DOUBLE_EQ(oval[0]->width, 0.028);
  EXPECT_DOUBLE_EQ(oval[0]->height, 0.048);
  EXPECT_DOUBLE_EQ(oval[0]->depth, 0.028);
  // Red: diffuse the row colour, ambient each channel halved, alpha 0.
  EXPECT_EQ(s.materials[oval[0]->material].diffuse, 0xFFFF0000u);
  EXPECT_EQ(s.materials[oval[0]->material].ambient, 0x007F0000u);
  ASSERT_EQ(kind(s, 2, Tshape3d::cube).size(), 1u);
  EXPECT_EQ(kind(s, 2, Tshape3d::cube)[0]->rotation.x, 0);
  ASSERT_EQ(kind(s, 3, Tshape3d::cube).size(), 1u);
  EXPECT_EQ(kind(s, 3, Tshape3d::cube)[0]->rotation.x, 45);
  ASSERT_EQ(kind(s, 4, Tshape3d::cone).size(), 1u);
  EXPECT_EQ(kind(s, 4, Tshape3d::cone)[0]->rotation.x, 0);
  ASSERT_EQ(kind(s, 5, Tshape3d::cone).size(), 1u);
  EXPECT_EQ(kind(s, 5, Tshape3d::cone)[0]->rotation.x, 180);
  EXPECT_EQ(kind(s, 6, Tshape3d::cylinder).size(), 2u);
  EXPECT_EQ(kind(s, 7, Tshape3d::cylinder).size(), 2u);
  EXPECT_EQ(kind(s, 8, Tshape3d::cylinder).size(), 4u);
  EXPECT_DOUBLE_EQ(kind(s, 8, Tshape3d::cylinder)[0]->width, 0.02);
  EXPECT_DOUBLE_EQ(kind(s, 8, Tshape3d::cylinder)[0]->height, 0.044);
  EXPECT_TRUE(s.tagged(9).empty());
  for (int i = 1; i <= 9; ++i)
    EXPECT_EQ(kind(s, -i, Tshape3d::cylinder).size(), 1u) << i;
}

// The options act on the scene in place; a recompute keeps them; the scale box waits for it.
TEST(pca3d, options) {
  pca3dbench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  Tscene3d& s = scene(w);
  const std::size_t objects = s.objects.size();
  auto solids = [](const Tobject3d& o) { return o.tag >= 1 && o.tag <= 999999 && o.visible; };
  auto shownsticks = [](const Tobject3d& o) { return o.tag < 0 && o.visible; };

  bench.setoption("typeComboBox", "Bars");
  EXPECT_EQ(count(s, solids), 0);
  EXPECT_EQ(count(s, shownsticks), 150);
  EXPECT_DOUBLE_EQ(s.tagged(-1)[0]->width, 0.04);
  EXPECT_DOUBLE_EQ(s.tagged(-1)[0]->depth, 0.04);
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(s.objects.size(), objects);
  EXPECT_EQ(count(s, solids), 0);
  EXPECT_EQ(count(s, shownsticks), 150);
  EXPECT_DOUBLE_EQ(s.tagged(-7)[0]->width, 0.04);

  bench.setoption("typeComboBox", "Bubbles+sticks");
  EXPECT_EQ(count(s, solids), 150);
  EXPECT_EQ(count(s, shownsticks), 150);
  EXPECT_DOUBLE_EQ(s.tagged(-1)[0]->width, 0.008);
  w->scatter3d->sizeTrack->setValue(200);
  EXPECT_EQ(w->scatter3d->sizeLabel->text(), "200");
  EXPECT_DOUBLE_EQ(s.tagged(1)[0]->width, 0.08);
  EXPECT_DOUBLE_EQ(s.tagged(1)[0]->height, 0.08);

  const int others = count(s, [](const Tobject3d& o) { return o.tag != 1000000 && o.visible; });
  bench.setoption("linesCheck", "true");
  for (const Tobject3d* o : s.tagged(1000000))
    EXPECT_TRUE(o->visible);
  EXPECT_EQ(count(s, [](const Tobject3d& o) { return o.tag != 1000000 && o.visible; }), others);
  bench.setoption("linesCheck", "false");
  for (const Tobject3d* o : s.tagged(1000000))
    EXPECT_FALSE(o->visible);

  // "Eigenvalue scale" redraws the 2-D scatter only; the scene follows at the next recompute.
  const Tvec3 before = s.tagged(1)[0]->position;
  bench.setoption("scaleCheck", "true");
  expectnear(s.tagged(1)[0]->position, before, 0);
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_GT(std::fabs(s.tagged(1)[0]->position.x - before.x), 1e-3);
}

// Too few components or too many rows leave the scene that was there.
TEST(pca3d, keepsscenewhenbeyonditsreach) {
  pca3dbench bench;
  TpcaForm* w = bench.iris();
  ASSERT_TRUE(w);
  Tscene3d& s = scene(w);
  const std::size_t objects = s.objects.size();
  const Tvec3 row1 = s.tagged(1)[0]->position;

  ASSERT_TRUE(bench.select("A1:B150"));  // two columns: two components
  EXPECT_EQ(bench.command(pcacommand).status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(w->numcomp, 2);
  EXPECT_EQ(s.objects.size(), objects);
  expectnear(s.tagged(1)[0]->position, row1, 0);

  QString big = "\t-\t-\t-\t-\tGroup\n\ta\tb\tc\td\tg";
  for (int i = 1; i <= 1000; ++i)
    big += QString("\n%1\t%2\t%3\t%4\t%5\tx")
               .arg(i)
               .arg(i % 7)
               .arg((i * 13) % 11)
               .arg((i * i) % 17)
               .arg((i * 5) % 3);
  bench.sheet(big);
  ASSERT_TRUE(bench.select("A1:D1000"));
  EXPECT_EQ(bench.command(pcacommand).status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(w->M, 1000);
  EXPECT_EQ(s.objects.size(), objects);
  expectnear(s.tagged(1)[0]->position, row1, 0);
}

}  // namespace test_pca3d
