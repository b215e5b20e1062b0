#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <functional>

#include "analyses/landmark3dtesting.h"
#include "analyses/landmarks/landmark3dCACUnit.h"
#include "analyses/landmarks/landviewport.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/view3d.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_landcac3d {

const QString cac3dcommand = "Geometry/Landmarks (3D)/Common Allometric Component";

double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

std::vector<QString> errorbox(const QString& text) { return {QStringLiteral("Error: ") + text}; }

struct cac3dbench : taskbench<Tlandmark3dCACForm> {
  cac3dbench() : taskbench(cac3dcommand) {}
  // Sex, cs and the 21 coordinates.
  Tlandmark3dCACForm* macaques() {
    std::vector<int> columns = coordinatecolumns();
    columns.insert(columns.begin(), {0, 1});
    sheet(macaquessheet(columns));
    return run();
  }
};

Tscene3d& scene(Tlandmark3dCACForm* w) { return w->viewport->Viewport3D1->scene; }

// The scene position of P_k + s D_k, D_k the three coordinates of landmark k in direction.
Tvec3 along(const Tlandmark3dCACForm* w, int k, double s, const std::function<double(int)>& direction) {
  const TarrayD& m = w->res.meanshape;
  return w->viewport->box.at(m[3 * k - 2] + s * direction(3 * k - 2), m[3 * k - 1] + s * direction(3 * k - 1),
                             m[3 * k] + s * direction(3 * k));
}

// Columns of cells made from a formula of row and column.
QString formulasheet(int rows, int cols, const std::function<double(int, int)>& cell) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (int j = 1; j <= cols; ++j) {
    QStringList cells;
    for (int i = 1; i <= rows; ++i)
      cells << QString::fromStdString(formatg(cell(i, j), 15));
    columns.emplace_back(QStringLiteral("c") + QString::number(j), cells);
  }
  return columnsheet(columns);
}

// numpy (/usr/bin/python3), by hand as for the 2-D component: X = coordinates centred within each
// sex, then by column; s = log(cs); a = X's' / s's, normalised; R = X - (X a) a', centred;
// d = svd(R)^2 / 17, each vector's sum made >= 0; R2 from the straight line of each column of X on s;
// scores (coordinates less their means) . a and . v1; the scene P + 0.1 a with P the mean shape,
// R = 1.1 x its largest half range = 55.3531, at ((x - cx)/R, (cz - z)/R, (y - cy)/R).
TEST(landmark3dCAC, macaquesbysex) {
  cac3dbench bench;
  Tlandmark3dCACForm* w = bench.macaques();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Landmark Common Allometric Component");
  const char* tabs[] = {"Summary", "Scatter plot", "Scores", "Deformations", "Loadings", "Scree plot"};
  ASSERT_EQ(w->TabControl1->count(), 6);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(w->TabControl1->tabText(k), tabs[k]);

  // min(21 - 5, 18 - 1) = 16 components: the common one and 15 residual ones.
  for (QComboBox* list : {w->pc1Combo, w->pc2Combo, w->compoCombo}) {
    ASSERT_EQ(list->count(), 16);
    EXPECT_EQ(list->itemText(0), "CAC");
    EXPECT_EQ(list->itemText(1), "RSC 1");
    EXPECT_EQ(list->itemText(15), "RSC 15");
  }
  const Tresultgrid& s = *w->summaryGrid;
  ASSERT_EQ(s.rowcount(), 16);
  const char* summary[][3] = {
      {"1", "338.185", "64.775"}, {"2", "100.289", "19.209"}, {"3", "39.8583", "7.6344"}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(s.cell(c, r), summary[r - 1][c]) << r << " " << c;
  const Tresultgrid& L = *w->TMSFMXGrid2;
  EXPECT_EQ(L.cell(1, 0), "CAC");
  EXPECT_EQ(L.cell(2, 0), "RSC 1");
  EXPECT_EQ(L.cell(0, 1), "x1");
  EXPECT_NEAR(value(L.cell(1, 1)), -0.65027, 1e-5);
  EXPECT_NEAR(value(L.cell(1, 2)), -0.055851, 1e-6);
  EXPECT_NEAR(value(L.cell(1, 3)), 0.11859, 1e-5);
  EXPECT_EQ(w->R2Label->text(), "0.043267");
  const Tresultgrid& S = *w->TMSFMXGrid1;
  EXPECT_EQ(S.cell(1, 1), "10.133");
  EXPECT_EQ(S.cell(2, 1), "-12.171");
  EXPECT_EQ(w->PaintBox1->graph()->xlabeltext, "Commmon Allometric Component");
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "Residual Shape Component 1");

  // The first scene: score 0.1 along the common component.
  const Tscene3d& sc = scene(w);
  EXPECT_NEAR(w->viewport->boundsphere_radius, 55.3531, 1e-4);
  expectnear3(sc.tagged(1)[0]->position, {-0.91027, 0.32773, -0.40238}, 1e-5);
  EXPECT_NEAR(ofkind(sc, -1, Tshape3d::cylinder)[0]->height, 0.0011984, 1e-7);
  // The common component is never scaled; the residual ones are.
  bench.setoption("eigenvalCheck", "true");
  expectnear3(sc.tagged(1)[0]->position, {-0.91027, 0.32773, -0.40238}, 1e-5);
  bench.setoption("compoCombo", "RSC 1");
  expectnear3(sc.tagged(1)[0]->position, {-0.90356, 0.32854, -0.38957}, 1e-5);
  bench.setoption("eigenvalCheck", "false");
  expectnear3(sc.tagged(1)[0]->position, {-0.90879, 0.32798, -0.40158}, 1e-5);

  // A recompute keeps the score and goes back to the common component: Q = P + s a.
  bench.setoption("scoreSpin", "2");
  const std::size_t objects = sc.objects.size();
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_DOUBLE_EQ(w->scoreSpin->value(), 2);
  EXPECT_EQ(w->compoCombo->currentIndex(), 0);
  EXPECT_EQ(sc.objects.size(), objects);
  for (int k = 1; k <= 7; ++k)
    expectnear3(sc.tagged(k)[0]->position, along(w, k, 2, [w](int j) { return w->res.a[j]; }), 1e-12);
  bench.setoption("compoCombo", "RSC 3");
  for (int k = 1; k <= 7; ++k)
    expectnear3(sc.tagged(k)[0]->position, along(w, k, 2, [w](int j) { return w->res.v[j][3]; }), 1e-12);

  // Sizes unlogged count from the next computation on (numpy as above with s = cs).
  bench.setoption("logCheck", "false");
  EXPECT_EQ(w->R2Label->text(), "0.043267");
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->R2Label->text(), "0.0447676");
  EXPECT_NEAR(value(L.cell(1, 1)), -0.64763, 1e-5);
}

TEST(landmark3dCAC, refusalsandsmallcases) {
  const struct {
    const char* range;
    const char* message;
  } refused[] = {
      {"A1:F4", "At least 2 rows and 7 columns required"},
      {"A1:G1", "At least 2 rows and 7 columns required"},
      {"A1:H4", "Incorrect number of columns (require size plus x-y-z landmarks)"},
      {"A5:G6", "Size values (column 1) must be non-zero, positive"},
      {"A7:G8", "Missing values not supported"},
  };
  const QString fixture = columnsheet({{"size", {"1", "2", "3", "4", "0", "2", "1", "2"}},
                                       {"x1", {"1", "2", "4", "3", "1", "2", "1", ""}},
                                       {"y1", {"2", "1", "2", "5", "2", "3", "2", "1"}},
                                       {"z1", {"3", "1", "2", "6", "3", "1", "3", "1"}},
                                       {"x2", {"1", "3", "2", "6", "5", "5", "4", "3"}},
                                       {"y2", {"1", "2", "2", "6", "3", "5", "4", "3"}},
                                       {"z2", {"4", "2", "1", "3", "3", "5", "4", "3"}},
                                       {"x3", {"1", "2", "2", "6", "3", "5", "4", "3"}}});
  for (const auto& c : refused) {
    SCOPED_TRACE(c.range);
    cac3dbench bench;
    bench.sheet(fixture);
    Tlandmark3dCACForm* w = bench.run(c.range);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_TRUE(!w || !w->orgarr);
    EXPECT_EQ(bench.messages().texts(), errorbox(c.message));
  }
  {
    // Two landmarks leave no residual component.
    cac3dbench bench;
    bench.sheet(fixture);
    Tlandmark3dCACForm* w = bench.run("A1:G4");
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(bench.messages().texts(), errorbox("Total variance is zero"));
    ASSERT_EQ(w->compoCombo->count(), 1);
    EXPECT_EQ(w->compoCombo->itemText(0), "CAC");
    EXPECT_TRUE(scene(w).tagged(1).empty());
  }
  {
    // Sizes equal within each group: the window stays, with nothing computed.
    cac3dbench bench;
    bench.sheet(formulasheet(4, 10, [](int i, int j) { return j == 1 ? 2 : std::sin(1.3 * i * j + j); }));
    Tlandmark3dCACForm* w = bench.run();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(bench.messages().texts(), errorbox("Size does not vary within groups"));
    EXPECT_EQ(w->pc1Combo->count(), 0);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
  }
  {
    // 10 landmarks of 40 specimens: N - 5 = 25 components, the common one and 24 residual ones.
    cac3dbench bench;
    bench.sheet(
        formulasheet(40, 31, [](int i, int j) { return j == 1 ? 1 + i : std::sin(1.7 * i * j + j); }));
    Tlandmark3dCACForm* w = bench.run();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(bench.messages().messages.empty());
    ASSERT_EQ(w->compoCombo->count(), 25);
    EXPECT_EQ(w->compoCombo->itemText(24), "RSC 24");
    EXPECT_EQ(w->summaryGrid->rowcount(), 25);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 26);
    EXPECT_EQ(ofkind(scene(w), 10, Tshape3d::sphere).size(), 1u);
  }
}

// A run of the command on the open window: a selection that fails its checks hides it and
// releases the copy. The decomposition runs in the background: meanwhile Recompute waits and the
// lists still move the scene of the result shown.
TEST(landmark3dCAC, runagainandwhilecomputing) {
  cac3dbench bench;
  Tlandmark3dCACForm* w = bench.macaques();
  ASSERT_TRUE(w && w->isVisible());
  w->recomputeButton->click();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->recomputeButton->isEnabled());  // a second Recompute replaces the run
  const Tvec3 before = scene(w).tagged(1)[0]->position;
  w->compoCombo->setCurrentIndex(2);
  const Tvec3 moved = scene(w).tagged(1)[0]->position;
  EXPECT_GT(std::fabs(moved.x - before.x) + std::fabs(moved.y - before.y) + std::fabs(moved.z - before.z), 0);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->computing);
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->M, 18);

  bench.run("A1:F4");
  EXPECT_EQ(bench.messages().texts(), errorbox("At least 2 rows and 7 columns required"));
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->orgarr);
  EXPECT_EQ(w->compoCombo->count(), 0);
  // The scene went with the results: "Links" has no landmark left to move.
  EXPECT_TRUE(scene(w).tagged(1).empty());
  w->viewport->linkCheck->setChecked(false);
  EXPECT_TRUE(scene(w).tagged(1).empty());
}

}  // namespace test_landcac3d
