// The "Percentile plot" window: both percentile methods, the table, the curves and the refusals.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

#include "analyses/plot/percentilesUnit.h"
#include "app/resultgrid.h"
#include "pointplottesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_percentiles {

const QString percentilescommand = "Plot/Percentiles";
using percentilesbench = commandbench<TpercentilesForm>;

std::vector<const grobject*> polylines(const grcontext& grc) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == otype::Polyline) v.push_back(o.get());
  return v;
}

// R: quantile(1:10, c(.01, .10, .25, .5, .75, .9, 1), type = 6) gives the interpolated values; the
// rounded ones by hand from the ranks 0.11, 1.1, 2.75, 5.5, 8.25, 9.9, 11 (5.5 goes to the even 6).
TEST(percentiles, bothmethodsoftentvalues) {
  percentilesbench bench(percentilescommand);
  bench.sheet(columnsheet({{"v", {"7", "2", "10", "1", "5", "3", "9", "4", "8", "6"}}}));
  TpercentilesForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Percentile plot");
  EXPECT_TRUE(bench.control("helpButton"));  // every graph window has its page
  const int at[] = {1, 10, 25, 50, 75, 90, 100};
  const char* rounded[] = {"1", "1", "3", "6", "8", "10", "10"};
  const char* interpolated[] = {"1", "1.1", "2.75", "5.5", "8.25", "9.9", "10"};
  const Tresultgrid& grid = *w->TMSFMXGrid;
  ASSERT_EQ(grid.rowcount(), 100);
  ASSERT_EQ(grid.colcount(), 2);
  EXPECT_EQ(grid.fixedrows(), 0);
  for (bool interpolate : {false, true}) {
    SCOPED_TRACE(interpolate ? "interpolation" : "rounding");
    bench.setoption(interpolate ? "interpolRadio" : "roundingRadio", "true");
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(grid.cell(0, at[k] - 1), QString::number(at[k]));
      EXPECT_EQ(grid.cell(1, at[k] - 1), interpolate ? interpolated[k] : rounded[k]) << at[k];
    }
    const auto lines = polylines(*w->grc);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->pointlistx.size(), 100u);
    EXPECT_EQ(lines[0]->pointlistx[49], 50);
    EXPECT_EQ(lines[0]->pointlisty[49], interpolate ? 5.5 : 6);
  }
  // The percentile axis is 0..100 whichever way the axes stand.
  EXPECT_EQ(w->grc->xscalestart, 0);
  EXPECT_EQ(w->grc->xscaleend, 100);
  EXPECT_EQ(w->grc->xlabeltext, "Percentile");
  EXPECT_EQ(w->grc->ylabeltext, "Value");
  bench.setoption("flipCheck", "true");
  EXPECT_EQ(w->grc->yscalestart, 0);
  EXPECT_EQ(w->grc->yscaleend, 100);
  EXPECT_EQ(polylines(*w->grc)[0]->pointlisty[49], 50);
  EXPECT_FALSE(w->grc->legend);

  // Copy copies the page in view.
  w->TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), gridtotext(grid));
  w->TabControl1->setCurrentIndex(0);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->image(), w->grc->bitmap);
}

// Ranks below 1 and at or above n, and the half-way ranks that go to the even neighbour, by hand.
TEST(percentiles, rankedges) {
  const TarrayD x = {0, 10, 20, 30};  // one-based: 10, 20, 30
  struct {
    int i;
    double rounded, interpolated;
  } cases[] = {
      {1, 10, 10},     // rank 0.04
      {24, 10, 10},    // rank 0.96
      {25, 10, 10},    // rank 1
      {50, 20, 20},    // rank 2
      {62, 20, 24.8},  // rank 2.48
      {63, 30, 25.2},  // rank 2.52
      {75, 30, 30},    // rank 3
      {100, 30, 30},   // rank 4, beyond n
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TpercentilesForm::percentile(x, 3, c.i, false), c.rounded) << c.i;
    EXPECT_NEAR(TpercentilesForm::percentile(x, 3, c.i, true), c.interpolated, 1e-12) << c.i;
  }
  // Halves go to the even rank, not away from zero: z[k] = k, so the value is the rank taken.
  const TarrayD z = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  struct {
    int n, i, rank;
  } halves[] = {{5, 25, 2} /* 1.5 */,  {4, 50, 2} /* 2.5 */, {6, 50, 4} /* 3.5 */,
                {15, 15, 2} /* 2.4 */, {3, 50, 2} /* 2 */,   {15, 25, 4} /* 4 */};
  for (const auto& h : halves)
    EXPECT_EQ(TpercentilesForm::percentile(z, h.n, h.i, false), h.rank) << h.n << " " << h.i;
}

// Two columns: two curves, a legend and four table columns; a split whose combination (B, Y) has no
// row leaves that series' columns empty and draws the other three.
TEST(percentiles, seriesandsplits) {
  percentilesbench bench(percentilescommand);
  bench.sheet(columnsheet({{"a", numbers(1, 10)}, {"b", numbers(11, 30)}}));
  TpercentilesForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->grc->legend);
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"a", "b"}));
  EXPECT_EQ(w->TMSFMXGrid->colcount(), 4);
  EXPECT_EQ(w->TMSFMXGrid->cell(3, 49), "20");  // rank 10.5 of 11..30 rounds to the even 10
  EXPECT_EQ(polylines(*w->grc).size(), 2u);

  bench.fill("-\tGroup\tGroup\nv\tg1\tg2\n1\tA\tX\n2\tA\tY\n3\tB\tX\n4\tA\tX\n5\tA\tY\n6\tB\tX", 4, 1);
  w = bench.run("A1:C6");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_EQ(w->columns->numcolumns, 4);
  const Tresultgrid& grid = *w->TMSFMXGrid;
  ASSERT_EQ(grid.colcount(), 8);
  for (int r : {0, 49, 99}) {
    EXPECT_TRUE(grid.cell(6, r).isEmpty());
    EXPECT_TRUE(grid.cell(7, r).isEmpty());
  }
  EXPECT_EQ(grid.cell(4, 99), "100");
  EXPECT_EQ(grid.cell(5, 99), "6");  // B X holds 3 and 6
  EXPECT_EQ(polylines(*w->grc).size(), 3u);
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"A", "A", "B", "B"}));
}

TEST(percentiles, refusals) {
  percentilesbench bench(percentilescommand);
  bench.sheet(columnsheet({{"a", {"5"}}, {"b", {"1", "2"}}}));
  TpercentilesForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: More than one value must be given"});

  // Only a Group column: no data column at all.
  percentilesbench groups(percentilescommand);
  groups.fill("Group\ng\nA\nB", 4, 1);
  w = groups.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(groups.messages().texts(), std::vector<QString>{"Error: No data selected"});
}

}  // namespace test_percentiles
