#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "analyses/outlines/eigenshapesUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_eigenshapes {

const QString eigencommand = "Geometry/Outlines (2D)/Eigenshapes";

QString types(int columns) {
  QString t;
  for (int j = 0; j < columns; ++j)
    t += "\t-";
  return t;
}

// tests/data/eigenshapes.txt, written by tests/data/eigenshapes_numpy.py: row i = 0..11 holds 40
// points t = 2 pi k / 40, x = 2 cos t, y = (1 + 0.05 i) sin t + 0.1 (i mod 3) sin 3t, 6 decimals.
QString fixture() { return filesheet("eigenshapes.txt", types(80)); }

// Outlines of n points of an ellipse with semi-axes a[r], 1, named 1, 2, ...
QString ellipses(int n, std::vector<double> a, int columns = -1) {
  if (columns < 0) columns = 2 * n;
  QString s = types(columns) + "\n";
  for (int j = 0; j < columns; ++j)
    s += QString("\tc%1").arg(j + 1);
  for (std::size_t r = 0; r < a.size(); ++r) {
    s += "\n" + QString::number(r + 1);
    for (int j = 0; j < columns; ++j) {
      const double t = 2 * std::numbers::pi * (j / 2) / n;
      s += "\t" + QString::number(j % 2 == 0 ? a[r] * std::cos(t) : std::sin(t), 'g', 17);
    }
  }
  return s;
}

// numpy (tests/data/eigenshapes_numpy.py): interp on the cumulative length, the direction rule,
// svd of the centred profiles gives P = 20 and, open (18 angles) 0.142113, 0.037443, 0.00444167 =
// 77.02, 20.293, 2.4072 %; closed (20 angles) 0.156967, 0.0410014, 0.0050118 = 77.128, 20.147,
// 2.4626 %.
TEST(eigenshapes, profilesandcomponents) {
  taskbench<TeigenshapesForm> bench(eigencommand);
  bench.sheet(fixture());
  TeigenshapesForm* w = bench.run();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Eigenshapes");
  EXPECT_EQ(w->pointNLabel->text(), "20");
  Tresultgrid* g = w->summaryGrid;
  EXPECT_EQ(g->rowcount(), 12);
  EXPECT_EQ(g->cell(0, 0), "PC");
  const char* open[3][2] = {{"0.142113", "77.02"}, {"0.037443", "20.293"}, {"0.00444167", "2.4072"}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(g->cell(1, k + 1), open[k][0]);
    EXPECT_EQ(g->cell(2, k + 1), open[k][1]);
  }
  for (int c = 1; c <= w->Nang; ++c) {
    double s = 0;
    for (int j = 1; j <= w->Nang; ++j)
      s += w->res.V[j][c];
    EXPECT_GE(s, 0) << c;
  }
  EXPECT_EQ(w->shapeCombo->count(), 10);
  EXPECT_EQ(w->shapeCombo->objectName(), "shapeCombo");

  // The mean profile rebuilt from unit steps: from the origin along +x, back to the origin.
  bench.setoption("scoreSpin", "0");
  ASSERT_EQ(w->grc2->grobjects.size(), 1u);
  const grobject& o = *w->grc2->grobjects[0];
  ASSERT_EQ(o.pointlistx.size(), 19u);
  EXPECT_EQ(o.pointlistx[0], 0);
  EXPECT_EQ(o.pointlisty[0], 0);
  EXPECT_NEAR(o.pointlistx[1], 1, 1e-15);
  EXPECT_NEAR(o.pointlisty[1], 0, 1e-15);
  EXPECT_EQ(o.pointlistx[18], 0);
  EXPECT_EQ(o.pointlisty[18], 0);
  EXPECT_EQ(o.Color, 0xFF0000FFu);
  EXPECT_TRUE(w->grc2->filledpoly);

  bench.setoption("closedCheck", "true");
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->Nang, 20);
  const char* closed[3][2] = {{"0.156967", "77.128"}, {"0.0410014", "20.147"}, {"0.0050118", "2.4626"}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(g->cell(1, k + 1), closed[k][0]);
    EXPECT_EQ(g->cell(2, k + 1), closed[k][1]);
  }
}

TEST(eigenshapes, refusedselections) {
  QString question = ellipses(10, {3, 2});
  question.replace("\t3\t", "\t?\t");
  QString zero = types(20) + "\n" + QString("\tc").repeated(20) + "\n1" +
                 ellipses(10, {3}).split('\n')[2].mid(1) + "\n2" + QString("\t5").repeated(20);
  struct refusal {
    const char* name;
    QString sheet;
    QString message;
  } cases[] = {
      {"19 columns", ellipses(10, {3, 2}, 19), "Error: At least 20 columns required (10 x,y pairs)"},
      {"21 columns", ellipses(11, {3, 2}, 21), "Error: Even number of columns required (x/y)"},
      {"one row", ellipses(10, {3}), "Error: At least two rows required"},
      {"10,002 columns", ellipses(5001, {3, 2}), "Error: PCA handles maximum 10,000 columns"},
      {"a ? cell", question, "Error: Missing values not supported"},
      {"zero length", zero, "Error: Zero length outline in row 2"},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(k.name);
    taskbench<TeigenshapesForm> bench(eigencommand);
    bench.sheet(k.sheet);
    TeigenshapesForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{k.message});
    if (w) {
      EXPECT_FALSE(w->isVisible());
      EXPECT_FALSE(w->arr);
    }
  }
}

// Identical outlines have no variance; the window stays usable.
TEST(eigenshapes, identicaloutlines) {
  taskbench<TeigenshapesForm> bench(eigencommand);
  bench.sheet(ellipses(12, {3, 3, 3}));
  TeigenshapesForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Total variance is zero"});
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  ASSERT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(bench.messages().texts().size(), 2u);
  EXPECT_TRUE(w->close());
}

// The computation runs in the background on its own copy: Recompute stays available and Stop is
// shown, and a menu run on another block replaces the run with one of the new copy.
TEST(eigenshapes, menurunwhilecomputingreplacesit) {
  taskbench<TeigenshapesForm> bench(eigencommand);
  bench.sheet(fixture());
  TeigenshapesForm* w = bench.run();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->M, 12);
  EXPECT_EQ(w->summaryGrid->cell(1, 1), "0.142113");
  w->recomputeButton->click();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->findChild<QPushButton*>("stopButton")->isVisible());
  EXPECT_TRUE(bench.select("A1:V3"));
  bench.command(eigencommand);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_EQ(w->M, 3);
  EXPECT_NE(w->summaryGrid->cell(1, 1), "0.142113");
}

}  // namespace test_eigenshapes
