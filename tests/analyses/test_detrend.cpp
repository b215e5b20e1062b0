#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "analyses/ordination/detrendUnit.h"
#include "app/bottompanel.h"
#include "app/helpUnit.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/helpbase.h"

using namespace lumo;
using namespace lumo::test;

namespace test_detrend {

// The window analyses in the background.
struct dcabench : taskbench<TdetrendForm> {
  dcabench() : taskbench("Multivariate/Ordination/Detrended correspondence (DCA)") {}
  TdetrendForm* open(const char* fixture, const QString& range = "all") {
    sheet(datafixture(fixture));
    return run(range);
  }
};

QStringList eigenlabels(const TdetrendForm* w) {
  return {w->e1Label->text(), w->e2Label->text(), w->e3Label->text(), w->e4Label->text()};
}

// The grid row of the row or column of that name, without the name.
QStringList scorerow(const Tresultgrid* g, const QString& name) {
  for (int r = 1; r < g->rowcount(); ++r)
    if (g->cell(0, r) == name) return {g->cell(1, r), g->cell(2, r), g->cell(3, r)};
  ADD_FAILURE() << name.toStdString();
  return {};
}

// A table of rows x cols values 1 + (i j mod 7), every one positive.
QString modtable(int rows, int cols) {
  QString s = "\t" + QString("-\t").repeated(cols - 1) + "-\n";
  for (int j = 1; j <= cols; ++j)
    s += "\tc" + QString::number(j);
  for (int i = 1; i <= rows; ++i) {
    s += "\nr" + QString::number(i);
    for (int j = 1; j <= cols; ++j)
      s += "\t" + QString::number(1 + (i * j) % 7);
  }
  return s;
}

// R: decorana(sipoo)$evals.decorana and trunc(100 * scores(decorana(sipoo), origin = FALSE)) for
// sites and species (vegan's sipoo, 18 islands x 50 birds).
TEST(detrend, sipooeigenvaluesandscores) {
  dcabench bench;
  TdetrendForm* w = bench.open("sipoo.txt");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Detrended correspondence analysis");
  EXPECT_EQ(w->TabControl1->tabText(w->TabControl1->currentIndex()), "Scatter plot");
  EXPECT_EQ(w->MKSpin->value(), 26);
  EXPECT_EQ(eigenlabels(w), QStringList({"0.4154", "0.2465", "0.1391", "0.04992"}));
  const Tresultgrid *rows = w->TMSFMXGrid1, *cols = w->TMSFMXGrid2;
  ASSERT_EQ(rows->rowcount(), 19);
  ASSERT_EQ(rows->colcount(), 4);
  ASSERT_EQ(cols->rowcount(), 51);
  EXPECT_EQ(rows->cell(3, 0), "Axis 3");
  EXPECT_EQ(scorerow(rows, "Svartholm"), QStringList({"291", "48", "69"}));
  EXPECT_EQ(scorerow(rows, "Onas"), QStringList({"0", "110", "36"}));
  EXPECT_EQ(scorerow(cols, "Frincoel"), QStringList({"268", "107", "181"}));
  // Every rescaled axis starts at 0.
  for (int k = 1; k <= 3; ++k) {
    std::vector<double> v;
    for (int r = 1; r < rows->rowcount(); ++r)
      v.push_back(cellvalue(rows->cell(k, r)));
    EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0) << k;
  }

  EXPECT_EQ(w->grc->xlabeltext, "Axis 1");
  EXPECT_EQ(w->grc->ylabeltext, "Axis 2");
  EXPECT_TRUE(w->grc->frame);
  auto bluedot = [&](double x, double y) {
    for (const auto& o : w->grc->grobjects)
      if (o->otyp == otype::Dot && o->Color == 0xFF0000FF && o->x1 == x && o->y1 == y) return true;
    return false;
  };
  EXPECT_TRUE(bluedot(268, 107));
  bench.setoption("axisCheck", "true");
  EXPECT_EQ(w->grc->xlabeltext, "Axis 2");
  EXPECT_EQ(w->grc->ylabeltext, "Axis 3");
  EXPECT_TRUE(bluedot(107, 181));
  EXPECT_EQ(scorerow(cols, "Frincoel"), QStringList({"268", "107", "181"}));
  EXPECT_TRUE(bench.messages().messages.empty());

  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), w->grc->bitmap.size());
  for (int tab : {1, 2}) {
    w->TabControl1->setCurrentIndex(tab);
    ASSERT_TRUE(bench.click("copyButton"));
    EXPECT_EQ(clipboard->text(), gridtotext(tab == 1 ? *rows : *cols));
  }
}

// R: decorana(sipoo, ira = 1)$evals, equal to cca(sipoo)$CA$eig[1:4]; decorana(sipoo, mk = 10) and
// decorana(sipoo, mk = 46) for the segments, which the box keeps within 10..46.
TEST(detrend, detrendingoffandsegments) {
  dcabench bench;
  TdetrendForm* w = bench.open("sipoo.txt");
  ASSERT_TRUE(w);
  bench.setoption("detrendCheck", "false");
  EXPECT_EQ(eigenlabels(w), QStringList({"0.4154", "0.3245", "0.2657", "0.227"}));
  EXPECT_EQ(w->ira, 1);
  // The segments do not count now; the box is back on after the run, its label is not.
  EXPECT_TRUE(w->MKSpin->isEnabled());
  EXPECT_FALSE(w->Label1->isEnabled());
  EXPECT_TRUE(w->detrendCheck->isEnabled());
  bench.setoption("MKSpin", "2");
  EXPECT_EQ(eigenlabels(w), QStringList({"0.4154", "0.3245", "0.2657", "0.227"}));
  bench.setoption("detrendCheck", "true");
  EXPECT_TRUE(w->Label1->isEnabled());

  struct segmentcase {
    const char* spin;
    QStringList labels;
  };
  const segmentcase cases[] = {
      {"2", {"0.4154", "0.2726", "0.207", "0.1384"}},    {"10", {"0.4154", "0.2726", "0.207", "0.1384"}},
      {"99", {"0.4154", "0.2194", "0.0456", "0.01465"}}, {"46", {"0.4154", "0.2194", "0.0456", "0.01465"}},
      {"26", {"0.4154", "0.2465", "0.1391", "0.04992"}},
  };
  for (const segmentcase& c : cases) {
    bench.setoption("MKSpin", c.spin);
    EXPECT_EQ(eigenlabels(w), c.labels) << c.spin;
  }
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(bench.messages().messages.empty());
}

// A row and a column without a positive value take no part: the others keep the scores of the
// table without them, each in its own row of the grids, and the empty ones are not plotted.
TEST(detrend, emptyrowsandcolumnskeeptheirplaces) {
  const QStringList a = {"3", "1", "0", "0", "2", "5"}, b = {"1", "4", "2", "0", "0", "1"},
                    c = {"0", "2", "5", "3", "1", "0"}, d = {"0", "0", "1", "4", "3", "1"};
  dcabench bench;
  bench.sheet(columnsheet({{"a", a}, {"b", b}, {"c", c}, {"d", d}}));
  TdetrendForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 7);
  QStringList rows, cols;
  for (int r = 1; r <= 6; ++r)
    rows << w->TMSFMXGrid1->cell(1, r) << w->TMSFMXGrid1->cell(2, r) << w->TMSFMXGrid1->cell(3, r);
  for (const char* name : {"a", "b", "c", "d"})
    cols << scorerow(w->TMSFMXGrid2, name);

  // The same with an empty third row and an empty second column, zeros and negatives alike absent.
  auto widen = [](QStringList v) {
    v.insert(2, "0");
    return v;
  };
  bench.sheet(columnsheet({{"a", widen(a)},
                           {"gap", {"0", "-1", "0", "0", "0", "0", "0"}},
                           {"b", widen(b)},
                           {"c", widen(c)},
                           {"d", widen(d)}}));
  EXPECT_EQ(bench.run(), w);
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 8);
  ASSERT_EQ(w->TMSFMXGrid2->rowcount(), 6);
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid1).section("\r\n", 3, 3), "\t\t\t");
  EXPECT_EQ(scorerow(w->TMSFMXGrid2, "gap"), QStringList({"", "", ""}));
  QStringList spreadrows, spreadcols;
  for (int r = 1; r <= 7; ++r)
    if (r != 3)
      spreadrows << w->TMSFMXGrid1->cell(1, r) << w->TMSFMXGrid1->cell(2, r) << w->TMSFMXGrid1->cell(3, r);
  for (const char* name : {"a", "b", "c", "d"})
    spreadcols << scorerow(w->TMSFMXGrid2, name);
  EXPECT_EQ(spreadrows, rows);
  EXPECT_EQ(spreadcols, cols);
  int dots = 0, labels = 0;
  for (const auto& o : w->grc->grobjects) {
    dots += o->otyp == otype::Dot && o->Color == 0xFF0000FF;
    labels += o->otyp == otype::Txt && o->Color == 0xFF000000;
    EXPECT_NE(o->text, "gap");
  }
  EXPECT_EQ(dots, 4);
  EXPECT_EQ(labels, 6);
}

// Two blocks of rows and columns that share nothing: axis 1 separates them with eigenvalue 1 and is
// not rescaled; its species scores are scaled so that the largest magnitude is 1. R:
// decorana(x)$evals.decorana[1] and 100 * scores(decorana(x), "species", origin = FALSE)[, 1]:
// 100, 100, -66.67, -66.67 (99 here, where the division leaves 0.99999...).
TEST(detrend, disjointblocksarenotrescaled) {
  dcabench bench;
  bench.sheet(columnsheet({{"a", {"3", "2", "0", "0", "0"}},
                           {"b", {"1", "2", "0", "0", "0"}},
                           {"c", {"0", "0", "4", "1", "2"}},
                           {"d", {"0", "0", "1", "2", "2"}}}));
  TdetrendForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->e1Label->text(), "1");
  const std::vector<double> want = {100, 100, -66, -66};
  for (int s = 1; s <= 4; ++s)
    EXPECT_NEAR(cellvalue(w->TMSFMXGrid2->cell(1, s)), want[s - 1], 1) << s;
  EXPECT_EQ(w->TMSFMXGrid2->cell(1, 2), "100");
}

TEST(detrend, sizechecks) {
  {
    dcabench bench;
    TdetrendForm* w = bench.open("sipoo.txt", "A1:E3");
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"At least 4 rows and 2 coumns required"}));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
  }
  {
    dcabench bench;
    TdetrendForm* w = bench.open("sipoo.txt", "B1:B18");
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"At least 4 rows and 2 coumns required"}));
    EXPECT_FALSE(w->arr);
  }
  dcabench bench;
  bench.sheet(columnsheet({{"a", {"1", "5", "2", "4"}}, {"b", {"3", "1", "4", "2"}}}));
  TdetrendForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->computed);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 5);
}

// The condensed table holds at most 1,000,000 positive values. A table past it shows its message
// and nothing else: the grids and labels are filled only by a run whose analysis ran, so neither a
// new window nor one that showed another table reads scores this run never made.
TEST(detrend, condensedtablelimit) {
  const QString command = "Multivariate/Ordination/Detrended correspondence (DCA)";
  dcabench bench;
  // The sheet sized at once, not row by row as the fill meets them.
  bench.fill("", 3 + 1001, 1 + 1001);
  bench.sheet(modtable(1000, 1001));
  TdetrendForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"No more space for data"}));
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->arr);
  EXPECT_FALSE(w->computed);
  EXPECT_FALSE(w->processing);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 0);
  EXPECT_EQ(w->e1Label->text(), "");

  // The same window after a smaller table: what it showed stays as it was.
  bench.messages().messages.clear();
  EXPECT_TRUE(bench.select("A1:E6"));
  EXPECT_EQ(bench.command(command).status, workbench::outcome::ran);
  EXPECT_TRUE(bench.waitidle());
  ASSERT_TRUE(w->isVisible());
  const QString shown = gridtotext(*w->TMSFMXGrid1) + w->e1Label->text();
  EXPECT_TRUE(bench.select("all"));
  bench.command(command);
  EXPECT_TRUE(bench.waitidle());
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"No more space for data"}));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid1) + w->e1Label->text(), shown);

  // One column fewer: exactly 1,000,000 positive values.
  bench.messages().messages.clear();
  EXPECT_TRUE(bench.select("A1:ALL1000"));
  bench.command(command);
  EXPECT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->dcaM, 1000);
  EXPECT_FALSE(w->e1Label->text().isEmpty());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1001);
}

// A table without one positive value: the first axis cannot be extracted, nor any after it. The
// window shows, with empty eigenvalues and score cells and nothing plotted.
TEST(detrend, noaxiswithoutpositivevalues) {
  dcabench bench;
  bench.sheet(columnsheet({{"a", {"0", "0", "-2", "0"}}, {"b", {"0", "0", "0", "0"}}}));
  TdetrendForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"Eigenanalysis failed for axis 1"}));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(eigenlabels(w), QStringList({"", "", "", ""}));
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 5);
  EXPECT_EQ(scorerow(w->TMSFMXGrid2, "b"), QStringList({"", "", ""}));
  for (const auto& o : w->grc->grobjects)
    EXPECT_NE(o->otyp, otype::Dot);
  EXPECT_TRUE(w->close());
}

using detrendhelp = helptest;

TEST_F(detrendhelp, helppages) {
  struct helpcase {
    const char* command;
    const char* page;
  };
  const helpcase cases[] = {
      {"Multivariate/Ordination/Correspondence (CA)", "http://help.test/correspondance.html"},
      {"Multivariate/Ordination/Detrended correspondence (DCA)", "http://help.test/dca.html"}};
  for (const helpcase& c : cases) {
    commandbench<QWidget> bench(c.command);
    bench.sheet(datafixture("caith.txt"));
    ASSERT_TRUE(bench.select("all"));
    bench.command(c.command);
    QWidget* w = bench.commandwindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.click("helpButton"));
    std::vector<ThelpForm*> help;
    for (QObject* o : w->children())
      if (auto* h = qobject_cast<ThelpForm*>(o)) help.push_back(h);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0]->address(), c.page);
  }
}

}  // namespace test_detrend
