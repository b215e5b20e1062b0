#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "analyses/landmark3dtesting.h"
#include "analyses/landmarks/landpca3dUnit.h"
#include "analyses/landmarks/landviewport.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/camerapanel.h"
#include "graph/view3d.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_landpca3d {

const QString pca3dcommand = "Geometry/Landmarks (3D)/3D PCA (relative warps)";

double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

struct pca3dbench : taskbench<Tlandpca3dForm> {
  pca3dbench() : taskbench(pca3dcommand) {}
  // Sex and the 21 coordinates, with the links {1, 2} and {1, 2, 3}.
  Tlandpca3dForm* macaques(std::vector<std::vector<int>> polygons = {{1, 2}, {1, 2, 3}}) {
    mainform().landmarkpolygons = std::move(polygons);
    std::vector<int> columns = coordinatecolumns();
    columns.insert(columns.begin(), 0);
    sheet(macaquessheet(columns));
    return run();
  }
};

Tscene3d& scene(Tlandpca3dForm* w) { return w->viewport->Viewport3D1->scene; }

int count(const Tscene3d& s, Tshape3d kind) {
  int n = 0;
  for (const Tobject3d& o : s.objects)
    if (o.kind == kind) ++n;
  return n;
}

// The scene of the macaques at the first score 0.1 on PC 1. R: P = colMeans of the coordinates,
// Q = P + 0.1 * prcomp(...)$rotation[, 1] (column sum made >= 0), with "Eigenvalue scale" times
// sqrt(651.544); R = 1.1 x the largest half range of P = 55.3531; scene ((x - cx)/R, (cz - z)/R,
// (y - cy)/R).
TEST(landpca3d, macaquesscene) {
  pca3dbench bench;
  Tlandpca3dForm* w = bench.macaques();
  ASSERT_TRUE(w && w->isVisible());
  const Tscene3d& s = scene(w);
  EXPECT_NEAR(w->viewport->boundsphere_radius, 55.3531, 1e-4);
  for (int k = 1; k <= 7; ++k) {
    ASSERT_EQ(ofkind(s, k, Tshape3d::sphere).size(), 1u) << k;
    EXPECT_EQ(ofkind(s, -k, Tshape3d::cylinder).size(), 1u) << k;
    EXPECT_EQ(ofkind(s, -k, Tshape3d::cone).size(), 1u) << k;
  }
  EXPECT_EQ(count(s, Tshape3d::sphere), 7);
  EXPECT_EQ(count(s, Tshape3d::cone), 7);
  std::vector<int> links;
  for (const Tobject3d& o : s.objects)
    if (o.tag > 100000) links.push_back(o.tag);
  EXPECT_EQ(links, (std::vector<int>{110002, 110002, 120003, 130001}));
  std::vector<double> axes;
  for (const Tobject3d* o : ofkind(s, 0, Tshape3d::cylinder))
    axes.push_back(o->height);
  ASSERT_EQ(axes.size(), 3u);
  EXPECT_NEAR(axes[0], 2, 1e-7);
  EXPECT_NEAR(axes[1], 0.885005, 1e-6);
  EXPECT_NEAR(axes[2], 0.721479, 1e-6);

  expectnear3(s.tagged(1)[0]->position, {-0.90854, 0.32806, -0.40159}, 1e-5);
  EXPECT_NEAR(ofkind(s, -1, Tshape3d::cylinder)[0]->height, 0.00088576, 1e-7);
  // Materials: grey spheres, blue vectors, red links, one of each shared.
  const Tmaterial3d& sphere = s.materials[s.tagged(1)[0]->material];
  EXPECT_EQ(sphere.diffuse, 0xFF808080u);
  EXPECT_EQ(sphere.ambient, 0xFF000000u);
  EXPECT_EQ(s.materials[ofkind(s, -1, Tshape3d::cone)[0]->material].diffuse, 0xFF0000FFu);
  EXPECT_EQ(s.materials[s.tagged(110002)[0]->material].ambient, 0x007F0000u);
  EXPECT_EQ(s.tagged(2)[0]->material, s.tagged(1)[0]->material);
  EXPECT_EQ(s.tagged(1)[0]->width, 0.05);

  // Each shaft runs from P_k to Q_k; each link from Q_a to Q_b.
  const Tlandviewport& v = *w->viewport;
  for (int k = 1; k <= 7; ++k) {
    Tvec3 a, b;
    cylinderends(*ofkind(s, -k, Tshape3d::cylinder)[0], a, b);
    const Tvec3 p = v.box.at(v.vecx[k], v.vecy[k], v.vecz[k]), q = s.tagged(k)[0]->position;
    const bool forward =
        std::fabs(a.x - p.x) + std::fabs(a.y - p.y) < std::fabs(b.x - p.x) + std::fabs(b.y - p.y);
    expectnear3(forward ? a : b, p, 1e-9);
    expectnear3(forward ? b : a, q, 1e-9);
  }
  Tvec3 a, b;
  cylinderends(*s.tagged(120003)[0], a, b);
  const Tvec3 q2 = s.tagged(2)[0]->position, q3 = s.tagged(3)[0]->position;
  const bool forward = std::fabs(a.x - q2.x) < std::fabs(b.x - q2.x);
  expectnear3(forward ? a : b, q2, 1e-9);
  expectnear3(forward ? b : a, q3, 1e-9);

  bench.setoption("eigenvalCheck", "true");
  expectnear3(s.tagged(1)[0]->position, {-0.89503, 0.33088, -0.38482}, 1e-5);
  EXPECT_NEAR(ofkind(s, -1, Tshape3d::cylinder)[0]->height, 0.022609, 1e-6);
}

// What the controls do to an existing scene, and a rebuild.
TEST(landpca3d, updatesinplace) {
  pca3dbench bench;
  Tlandpca3dForm* w = bench.macaques();
  ASSERT_TRUE(w);
  Tscene3d& s = scene(w);
  const std::size_t objects = s.objects.size(), materials = s.materials.size();
  std::vector<Tvec3> axes;
  for (const Tobject3d* o : ofkind(s, 0, Tshape3d::cylinder))
    axes.push_back(o->position);
  const Tvec3 sphere = s.tagged(1)[0]->position, link = s.tagged(120003)[0]->position;
  const Tvec3 cone = ofkind(s, -1, Tshape3d::cone)[0]->position;

  bench.setoption("scoreSpin", "2");
  EXPECT_GT(std::fabs(s.tagged(1)[0]->position.x - sphere.x), 1e-4);
  EXPECT_GT(std::fabs(s.tagged(120003)[0]->position.x - link.x), 1e-4);
  EXPECT_GT(std::fabs(ofkind(s, -1, Tshape3d::cone)[0]->position.x - cone.x), 1e-5);
  EXPECT_DOUBLE_EQ(ofkind(s, -1, Tshape3d::cone)[0]->height, 0.06);
  const auto after = ofkind(s, 0, Tshape3d::cylinder);
  for (std::size_t i = 0; i < 3; ++i)
    expectnear3(after[i]->position, axes[i], 0);
  EXPECT_EQ(s.objects.size(), objects);

  bench.setoption("vectorCheck", "false");
  for (const Tobject3d& o : s.objects) {
    if (o.tag < 0)
      EXPECT_FALSE(o.visible);
    else
      EXPECT_TRUE(o.visible) << o.tag;
  }
  bench.setoption("vectorCheck", "true");
  bench.setoption("linkCheck", "false");
  for (const Tobject3d& o : s.objects)
    EXPECT_EQ(o.visible, o.tag <= 100000) << o.tag;
  bench.setoption("linkCheck", "true");

  // Another component moves the scene; the score stays through two recomputes, one scene left.
  const Tvec3 pc1 = s.tagged(1)[0]->position;
  bench.setoption("compoCombo", "PC 2");
  EXPECT_GT(std::fabs(s.tagged(1)[0]->position.x - pc1.x) + std::fabs(s.tagged(1)[0]->position.y - pc1.y),
            1e-5);
  ASSERT_TRUE(bench.click("recomputeButton"));
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(s.objects.size(), objects);
  EXPECT_EQ(s.materials.size(), materials);
  EXPECT_DOUBLE_EQ(w->scoreSpin->value(), 2);
  expectnear3(s.tagged(1)[0]->position, pc1, 1e-12);  // the lists start again at PC 1
}

// The camera and light controls of the viewport.
TEST(landpca3d, cameracontrols) {
  pca3dbench bench;
  Tlandpca3dForm* w = bench.macaques();
  ASSERT_TRUE(w);
  Tlandviewport* v = w->viewport;
  Tscene3d& s = scene(w);
  expectnear3(s.camera.position, {0, -1.36808, -3.75877}, 1e-5);
  EXPECT_EQ(s.camera.target, s.named("centerDummy")->id);
  EXPECT_EQ(v->eLabel->text(), "20");
  EXPECT_EQ(v->zoomLabel->text(), "7");
  EXPECT_EQ(v->lightelLabel->text(), "120");
  EXPECT_DOUBLE_EQ(s.light.rotation.x, 210);
  EXPECT_DOUBLE_EQ(s.light.rotation.y, 180);
  auto distance = [&] {
    const Tvec3 p = s.camera.position;
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  };
  const std::tuple<double, double, const char*> zooms[] = {{10, 1, "10"}, {1, 10, "1"}, {7.5, 3.5, "7.5"}};
  for (auto [zoom, r, label] : zooms) {
    v->camera->setzoom(zoom);
    EXPECT_NEAR(distance(), r, 1e-12) << zoom;
    EXPECT_EQ(v->zoomLabel->text(), label);
  }
  // Halves round to the even degree.
  v->camera->setelevation(20.5);
  EXPECT_EQ(v->eLabel->text(), "20");
  v->camera->setelevation(21.5);
  EXPECT_EQ(v->eLabel->text(), "22");
  EXPECT_NEAR(s.camera.position.y, -3.5 * std::sin(21.5 * M_PI / 180), 1e-12);
  v->lightelTrack->setValue(30);
  EXPECT_DOUBLE_EQ(s.light.rotation.x, 120);
}

// Links naming a landmark the configuration lacks are left out, the polygon's others stay; a
// polygon of one landmark adds nothing; one landmark has no extent and builds with R = 1.
TEST(landpca3d, oddlinksandoneLandmark) {
  pca3dbench bench;
  Tlandpca3dForm* w = bench.macaques({{1, 2, 8}, {3}, {4, 10000}});
  ASSERT_TRUE(w);
  std::vector<int> links;
  for (const Tobject3d& o : scene(w).objects)
    if (o.tag > 100000) links.push_back(o.tag);
  EXPECT_EQ(links, (std::vector<int>{110002}));

  pca3dbench one;
  one.mainform().landmarkpolygons = {{1, 2}};
  one.sheet("\t-\t-\t-\n\tx\ty\tz\n1\t1\t2\t3\n2\t2\t1\t5\n3\t0\t4\t4");
  Tlandpca3dForm* w1 = one.run();
  ASSERT_TRUE(w1 && w1->isVisible());
  EXPECT_TRUE(one.messages().messages.empty());
  EXPECT_EQ(w1->viewport->boundsphere_radius, 1);
  EXPECT_EQ(ofkind(scene(w1), 1, Tshape3d::sphere).size(), 1u);
  for (const Tobject3d& o : scene(w1).objects)
    EXPECT_TRUE(std::isfinite(o.position.x) && std::isfinite(o.height) && std::isfinite(o.rotation.x))
        << o.tag << " " << int(o.kind) << " " << o.position.x << " " << o.height << " " << o.rotation.x << " "
        << w1->res.meanshape[1] << " " << w1->lambdascaled[1][1] << " " << w1->res.V[1][1];
}

// The analysis. R: prcomp(macaques coordinates)$sdev^2 and their shares of the sum.
TEST(landpca3d, summaryandchecks) {
  pca3dbench bench;
  Tlandpca3dForm* w = bench.macaques();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->summaryGrid->rowcount(), 18);
  const double eig[] = {651.544, 232.817, 79.5346}, pct[] = {61.901, 22.119, 7.5563};
  for (int r = 1; r <= 3; ++r) {
    EXPECT_NEAR(value(w->summaryGrid->cell(1, r)), eig[r - 1], 1e-5 * eig[r - 1]);
    EXPECT_NEAR(value(w->summaryGrid->cell(2, r)), pct[r - 1], 1e-4 * pct[r - 1]);
  }

  pca3dbench small;
  small.sheet("\t-\t-\n\ta\tb\n1\t1\t2\n2\t3\t4");
  Tlandpca3dForm* refused = small.run();
  EXPECT_TRUE(!refused || !refused->isVisible());
  EXPECT_EQ(small.messages().texts(),
            (std::vector<QString>{"Error: At least 2 rows and 3 columns required"}));
}

// "Bootstrap N:": a text that is no whole number computes nothing; a count above the limit is cut
// to it; with a group mode the refusal and "0".
TEST(landpca3d, bootstrapbox) {
  pca3dbench bench;
  bench.sheet(
      "\t-\t-\t-\n\ta\tb\tc\n1\t1\t2\t3\n2\t2\t1\t5\n3\t0\t4\t4\n4\t3\t3\t1\n5\t1\t0\t2\n6\t5\t2\t2\n"
      "7\t2\t2\t0\n8\t4\t1\t3\n9\t0\t0\t1\n10\t3\t5\t4");
  Tlandpca3dForm* w = bench.run();
  ASSERT_TRUE(w);
  const QString before = w->summaryGrid->cell(1, 1);
  w->bootEdit->setText("x");
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: 'x' is not a valid integer value"}));
  EXPECT_EQ(w->res.bootn, 0);
  EXPECT_EQ(w->summaryGrid->colcount(), 3);
  EXPECT_EQ(w->summaryGrid->cell(1, 1), before);
  bench.messages().messages.clear();

  w->bootEdit->setText("-5");
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->bootn, 0);
  EXPECT_TRUE(bench.messages().messages.empty());

  w->bootEdit->setText("200000");
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->bootEdit->text(), "100000");
  EXPECT_EQ(w->res.bootn, 100000);
  EXPECT_EQ(w->summaryGrid->colcount(), 5);

  pca3dbench groups;
  Tlandpca3dForm* g = groups.macaques();
  ASSERT_TRUE(g);
  groups.setoption("groupsCombo", "Within-group");
  g->bootEdit->setText("50");
  ASSERT_TRUE(groups.click("recomputeButton"));
  EXPECT_EQ(
      groups.messages().texts(),
      (std::vector<QString>{"Error: Bootstrapping not yet supported for within- or between-group PCA"}));
  EXPECT_EQ(g->bootEdit->text(), "0");
}

// The bootstrap runs in the background: the component lists still move the scene of the result
// shown, and the menu command on the open window replaces the run.
TEST(landpca3d, bootstrapinthebackground) {
  pca3dbench bench;
  Tlandpca3dForm* w = bench.macaques();
  ASSERT_TRUE(w);
  w->bootEdit->setText("3000");
  w->recomputeButton->click();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->recomputeButton->isEnabled());  // a second Recompute replaces the run
  const Tvec3 before = scene(w).tagged(1)[0]->position;
  w->compoCombo->setCurrentIndex(1);
  EXPECT_GT(std::fabs(scene(w).tagged(1)[0]->position.x - before.x) +
                std::fabs(scene(w).tagged(1)[0]->position.y - before.y) +
                std::fabs(scene(w).tagged(1)[0]->position.z - before.z),
            0);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(w->res.bootn, 3000);
  w->bootEdit->setText("4000");
  w->recomputeButton->click();
  EXPECT_EQ(bench.command(pca3dcommand).status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_EQ(w->res.bootn, 4000);
}

}  // namespace test_landpca3d
