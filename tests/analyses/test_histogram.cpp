// The "Histogram" window: its bins and their table, the edges typed by the user, the bihistogram
// and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "analyses/plot/histogramUnit.h"
#include "app/resultgrid.h"
#include "pointplottesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_histogram {

const QString histogramcommand = "Plot/Histogram";
using histogrambench = commandbench<ThistogramForm>;

std::vector<const grobject*> objects(const grcontext& grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

QStringList row(const Tresultgrid& grid, int r) {
  QStringList s;
  for (int c = 0; c < grid.colcount(); ++c)
    s << grid.cell(c, r);
  return s;
}

// The limits: R binom.test(d, 20)$conf.int * 20 = 1.7314, 9.8209 (d = 5), 5.4392, 14.561 (d = 10)
// and 0, 3.3687 (d = 0).
TEST(histogram, binsandtheirtable) {
  histogrambench bench(histogramcommand);
  bench.sheet(columnsheet({{"v", numbers(1, 20)}}));
  ThistogramForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Histogram");
  EXPECT_TRUE(bench.control("helpButton"));
  // The pooled defaults are in the controls and in force.
  EXPECT_EQ(w->startEdit->text(), "1");
  EXPECT_EQ(w->endEdit->text(), "20");
  EXPECT_EQ(w->numbins, w->binsSpin->value());
  EXPECT_FALSE(w->bihistogramCheck->isEnabled());
  EXPECT_FALSE(w->grc->legend);
  EXPECT_EQ(w->grc->ylabeltext, "Frequency");
  EXPECT_TRUE(w->grc->absolutey);

  bench.setoption("binsSpin", "4");
  const Tresultgrid& grid = *w->TMSFMXGrid1;
  ASSERT_EQ(grid.rowcount(), 5);
  ASSERT_EQ(grid.colcount(), 5);
  EXPECT_EQ(row(grid, 0), QStringList({"Bin start", "Bin end", "All", "95% CI lo", "95% CI hi"}));
  EXPECT_EQ(row(grid, 1), QStringList({"1", "5.75", "5", "1.7314", "9.8209"}));
  EXPECT_EQ(row(grid, 4), QStringList({"15.25", "20", "5", "1.7314", "9.8209"}));
  EXPECT_EQ(objects(*w->grc, otype::Rec).size(), 4u);

  // The bars and the table agree as the end moves: 1..10 and 11..20 in the first two bins.
  bench.setoption("endEdit", "40");
  EXPECT_EQ(w->endbin, 40);
  EXPECT_EQ(row(grid, 1).mid(2), QStringList({"10", "5.4392", "14.561"}));
  EXPECT_EQ(row(grid, 3).mid(2), QStringList({"0", "0", "3.3687"}));
  EXPECT_EQ(row(grid, 4).mid(2), QStringList({"0", "0", "3.3687"}));
  EXPECT_EQ(objects(*w->grc, otype::Rec).size(), 2u);

  // A text that is no number changes nothing, and draws nothing new.
  const grobject* before = w->grc->grobjects.front().get();
  bench.setoption("startEdit", "abc");
  EXPECT_EQ(w->startbin, 1);
  EXPECT_EQ(w->grc->grobjects.front().get(), before);
  EXPECT_EQ(row(grid, 1).mid(0, 2), QStringList({"1", "10.75"}));

  // Copy: the table as text on the "Numbers" page, the bitmap on the graph's.
  w->TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), gridtotext(grid));

  // Start equal to end: the edges are written, the counts left empty, "No spread in data" drawn.
  bench.setoption("startEdit", "40");
  EXPECT_EQ(row(grid, 2), QStringList({"40", "40", "", "", ""}));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No spread in data"});
}

// Two series mirror the second below a black zero line; three disable and clear "Bihistogram".
TEST(histogram, bihistogram) {
  histogrambench bench(histogramcommand);
  bench.sheet(columnsheet({{"a", {"1", "2", "2", "3"}}, {"b", {"1", "3", "3", "3"}}, {"c", {"2", "2"}}}));
  ThistogramForm* w = bench.run("A1:B4");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->bihistogramCheck->isEnabled());
  EXPECT_TRUE(w->grc->legend);
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"a", "b"}));
  bench.setoption("binsSpin", "2");
  bench.setoption("bihistogramCheck", "true");
  const grcontext& g = *w->grc;
  int down = 0;
  for (const grobject* r : objects(g, otype::Rec))
    if (std::min(r->y1, r->y2) < 0) ++down;
  EXPECT_EQ(down, 2);  // both bins of b
  const auto lines = objects(g, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Color, opaqueblack);
  EXPECT_EQ(lines[0]->y1, 0);
  EXPECT_EQ(lines[0]->x1, g.xscalestart);
  EXPECT_EQ(lines[0]->x2, g.xscaleend);
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 8);

  w = bench.run("A1:C4");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->bihistogramCheck->isEnabled());
  EXPECT_FALSE(w->bihistogramCheck->isChecked());
  EXPECT_TRUE(objects(*w->grc, otype::Line).empty());
}

TEST(histogram, refusals) {
  histogrambench bench(histogramcommand);
  bench.sheet(columnsheet({{"a", {"1", "2"}}, {"b", {"5"}}}));
  ThistogramForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->err);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Need more than one value for histogram"});
  // Nothing drawn while the input failed, even through the graph's replot.
  w->grc->plotcallback();
  EXPECT_TRUE(w->grc->grobjects.empty());
}

}  // namespace test_histogram
