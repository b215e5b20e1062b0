#include <gtest/gtest.h>

#include <QLineEdit>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "analyses/curvefit/changepointUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_changepoint {

struct changepointbench : taskbench<TchangepointForm> {
  changepointbench() : taskbench("Model/Change-point") {}
  TchangepointForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
};

double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

const grcontext& graph(TchangepointForm* w) { return *w->PaintBox1->graph(); }

// The copy has its gaps filled by row number; nothing is computed, and no view draws, before
// "Compute".
TEST(changepoint, filledcopyandnothingbeforecompute) {
  changepointbench bench;
  TchangepointForm* w = bench.open(columnsheet({{"a", {"?", "2", "?", "?", "8", "?"}}}));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const double filled[] = {2, 2, 4, 6, 8, 8};
  ASSERT_EQ(w->arr->numrows, 6);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(w->arr->arr[i][1], filled[i - 1]) << i;
  EXPECT_EQ(w->nLabel->text(), "-");
  EXPECT_TRUE(graph(w).grobjects.empty());
  const int rows = w->TMSFMXGrid1->rowcount();
  bench.setoption("modelRadio", "true");
  EXPECT_TRUE(graph(w).grobjects.empty());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), rows);

  bench.setoption("nsimNumber", "50000");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_TRUE(w->computed);
  const auto points = symbolsof(graph(w));
  ASSERT_EQ(points.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(points[i]->x1, i + 1);
    EXPECT_EQ(points[i]->y1, filled[i]);
  }
}

// Fewer simulations than the box allows, typed in: refused, nothing runs, every control usable.
TEST(changepoint, toofewsimulations) {
  changepointbench bench;
  TchangepointForm* w = bench.open(columnsheet({{"a", {"1", "2", "3", "9", "8", "9"}}}));
  ASSERT_TRUE(w);
  // Typed into the box's edit, as a user types it: the box's own value stays at its minimum.
  QLineEdit* edit = w->nsimNumber->findChild<QLineEdit*>();
  ASSERT_TRUE(edit);
  edit->setText("40000");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.messages().texts(),
            (std::vector<QString>{"Error: Number of simulations must be at least 50000"}));
  EXPECT_FALSE(w->computed);
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
}

// The three views as tables and graphs, from one run of the default 100000 simulations.
TEST(changepoint, viewsandtables) {
  changepointbench bench;
  TchangepointForm* w = bench.open(columnsheet(
      {{"a", {"1", "2", "1", "2", "9", "8", "9", "8"}}, {"b", {"5", "5", "6", "5", "1", "0", "1", "1"}}}));
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(w->computed);
  const Tresultgrid& t = *w->TMSFMXGrid1;
  ASSERT_EQ(t.rowcount(), 9);
  ASSERT_EQ(t.colcount(), 2);
  EXPECT_EQ(t.cell(0, 0), "Position");
  EXPECT_EQ(t.cell(1, 0), " % change points");
  double total = 0;
  for (int i = 1; i <= 8; ++i)
    total += value(t.cell(1, i));
  EXPECT_NEAR(total, 100 * w->res.avchp, 0.05);
  EXPECT_EQ(objectsof(graph(w), otype::Rec).size(), 8u);

  bench.setoption("modelRadio", "true");
  ASSERT_EQ(t.rowcount(), 9);
  ASSERT_EQ(t.colcount(), 3);
  EXPECT_EQ(t.cell(0, 0), "Position");
  EXPECT_EQ(t.cell(1, 0), "a");
  EXPECT_EQ(t.cell(2, 0), "b");

  bench.setoption("historyRadio", "true");
  ASSERT_EQ(t.rowcount(), 10001);
  EXPECT_EQ(t.cell(0, 0), "Iteration");
  EXPECT_EQ(t.cell(1, 0), "Log likel.");
  EXPECT_EQ(t.cell(0, 1), "1");
  EXPECT_EQ(t.cell(0, 2), "11");
  EXPECT_EQ(t.cell(0, 10000), "99991");
  const auto trace = objectsof(graph(w), otype::Polyline);
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0]->pointlistx.size(), 10000u);
  EXPECT_EQ(trace[0]->Color, 0xFFFF0000u);
  const auto lines = objectsof(graph(w), otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->x1, 20000);
  EXPECT_EQ(lines[0]->x2, 20000);
  EXPECT_EQ(lines[0]->Color, 0xFF0000FFu);
  // "Flip axes" leaves the trace as it is.
  EXPECT_EQ(graph(w).xlabeltext, "Iteration");
  bench.setoption("flipCheck", "true");
  EXPECT_EQ(graph(w).xlabeltext, "Iteration");
}

// Two rows split only into two one-row segments, which are never accepted.
TEST(changepoint, tworowsnochangepoint) {
  changepointbench bench;
  TchangepointForm* w = bench.open(columnsheet({{"a", {"1", "7"}}}));
  ASSERT_TRUE(w);
  bench.setoption("nsimNumber", "50000");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(w->nLabel->text(), "0");
  for (int i = 1; i <= 2; ++i)
    EXPECT_EQ(w->TMSFMXGrid1->cell(1, i), "0");
}

// R: the least-squares single split of Nile is after row 28, with means 1097.75 and 849.97. The
// sampler finds it in every run, though the runs differ.
TEST(changepoint, nileoverseveralruns) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    changepointbench bench;
    TchangepointForm* w = bench.open(filesheet("nile.txt", "\t-"));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->R, 100);
    ASSERT_TRUE(bench.click("computeButton"));
    const Tresultgrid& t = *w->TMSFMXGrid1;
    int top = 1;
    for (int i = 2; i <= 100; ++i)
      if (value(t.cell(1, i)) > value(t.cell(1, top))) top = i;
    EXPECT_GE(top, 26);
    EXPECT_LE(top, 28);
    EXPECT_GT(value(t.cell(1, 26)) + value(t.cell(1, 27)) + value(t.cell(1, 28)), 60);
    bench.setoption("modelRadio", "true");
    for (int i = 1; i <= 100; ++i) {
      const double m = value(t.cell(1, i));
      if (i <= 20) {
        EXPECT_GT(m, 1050) << i;
        EXPECT_LT(m, 1120) << i;
      } else if (i >= 41) {
        EXPECT_GT(m, 800) << i;
        EXPECT_LT(m, 900) << i;
      }
    }
    const double n = value(w->nLabel->text());
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 6);
  }
}

// A constant column's model is its mean everywhere. While the sampler runs the bar and Stop show.
TEST(changepoint, constantcolumnandbusy) {
  changepointbench bench;
  TchangepointForm* w = bench.open(columnsheet(
      {{"a", {"1", "2", "1", "2", "9", "8", "9", "8"}}, {"b", {"3", "3", "3", "3", "3", "3", "3", "3"}}}));
  ASSERT_TRUE(w);
  bench.setoption("nsimNumber", "50000");
  ASSERT_TRUE(bench.workbench::click("computeButton"));
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(w->isVisible());
  bench.setoption("modelRadio", "true");
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(w->TMSFMXGrid1->cell(2, i), "3") << i;
}

// A column without any value cannot be filled in.
TEST(changepoint, columnwithoutvalues) {
  changepointbench bench;
  TchangepointForm* w = bench.open(columnsheet({{"a", {"1", "2", "3"}}, {"b", {"?", "?", "?"}}}));
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: Every column needs at least one value"}));
  EXPECT_TRUE(!w || (!w->isVisible() && !w->arr));
}

}  // namespace test_changepoint
