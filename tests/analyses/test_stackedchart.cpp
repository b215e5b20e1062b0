// The "Stacked chart" window: the series stacked row by row, as bars or as bands.
#include <gtest/gtest.h>

#include <QComboBox>

#include "analyses/plot/stackedchartUnit.h"
#include "graph/grpalette.h"
#include "pointplottesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_stackedchart {

const QString stackedcommand = "Plot/Stacked chart";
using stackedbench = commandbench<TstackedchartForm>;

// Four rows (w1..w4) of three series; the stacks are 3, 4, 6 and 6 high.
const char* fourrows =
    "\t\t\t-\t-\t-\n\t\t\ta\tb\tc\nBlack\tDot\tw1\t1\t1\t1\nBlack\tDot\tw2\t2\t1\t1\n"
    "Black\tDot\tw3\t3\t2\t1\nBlack\tDot\tw4\t4\t1\t1";

TarrayCol palette(const TstackedchartForm* w, int n) {
  TarrayCol p;
  makepalette(p, n, w->grc->discretecolorscheme);
  return p;
}

TEST(stackedchart, barsandpercentages) {
  stackedbench bench(stackedcommand);
  bench.fill(fourrows, 1, 1);
  TstackedchartForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Stacked chart");
  EXPECT_TRUE(bench.messages().messages.empty());
  const TarrayCol p = palette(w, 3);
  const double values[4][3] = {{1, 1, 1}, {2, 1, 1}, {3, 2, 1}, {4, 1, 1}};
  auto rects = objectsof(*w->grc, otype::Rec);
  ASSERT_EQ(rects.size(), 12u);
  for (int i = 0; i < 4; ++i) {
    double s = 0;
    for (int k = 0; k < 3; ++k) {
      const grobject* r = rects[3 * i + k];
      EXPECT_NEAR(r->x1, i + 1 - 0.3, 1e-12) << i << k;
      EXPECT_NEAR(r->x2, i + 1 + 0.3, 1e-12) << i << k;
      EXPECT_EQ(r->y1, s) << i << k;
      EXPECT_EQ(r->y2, s + values[i][k]) << i << k;
      EXPECT_EQ(r->Color, p.at(k)) << i << k;
      EXPECT_FALSE(r->transparent);
      EXPECT_FALSE(r->nostroke);
      s += values[i][k];
    }
  }
  EXPECT_TRUE(w->grc->axes);
  EXPECT_TRUE(w->grc->xlabels);
  ASSERT_TRUE(w->grc->xlabelstringlist);
  EXPECT_EQ(*w->grc->xlabelstringlist, QStringList({"w1", "w2", "w3", "w4"}));
  EXPECT_EQ(w->grc->M, 4);
  EXPECT_TRUE(w->grc->legend);
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"a", "b", "c"}));
  EXPECT_EQ(w->grc->legendcolors.at(3), p.at(2));

  bench.setoption("percCheck", "true");
  rects = objectsof(*w->grc, otype::Rec);
  ASSERT_EQ(rects.size(), 12u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(rects[3 * i + 2]->y2, 100, 1e-9) << i;
  EXPECT_NEAR(rects[3]->y2, 50, 1e-12);  // 2 of 4
  EXPECT_EQ(w->grc->yscaleend, 100.01);

  // On its side the values run along the horizontal axis.
  bench.setoption("flipCheck", "true");
  rects = objectsof(*w->grc, otype::Rec);
  EXPECT_TRUE(w->grc->flipaxes);
  EXPECT_NEAR(rects[3]->x2, 50, 1e-12);
  EXPECT_NEAR(rects[3]->y1, 2 - 0.3, 1e-12);
  EXPECT_EQ(w->grc->xscaleend, 100.01);
}

TEST(stackedchart, firstcolumnpositions) {
  stackedbench bench(stackedcommand);
  bench.sheet(columnsheet({{"x", {"0", "1", "3"}}, {"a", {"1", "1", "1"}}, {"b", {"2", "2", "2"}}}));
  TstackedchartForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("xvaluesCheck", "true");
  const auto rects = objectsof(*w->grc, otype::Rec);
  ASSERT_EQ(rects.size(), 6u);
  // 0.6 of the distance to the one neighbour at the ends, of half the distance between the two inside.
  const double centres[] = {0, 1, 3}, widths[] = {0.6, 0.9, 1.2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(rects[2 * i]->x1, centres[i] - widths[i] / 2, 1e-12) << i;
    EXPECT_NEAR(rects[2 * i]->x2, centres[i] + widths[i] / 2, 1e-12) << i;
    EXPECT_EQ(rects[2 * i + 1]->y2, 3) << i;
  }
  EXPECT_FALSE(w->grc->xlabels);
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"a", "b"}));

  // One row has no neighbour to measure by.
  stackedbench one(stackedcommand);
  one.sheet(columnsheet({{"x", {"5"}}, {"a", {"1"}}}));
  TstackedchartForm* v = one.run();
  ASSERT_TRUE(v);
  one.setoption("xvaluesCheck", "true");
  const auto bar = objectsof(*v->grc, otype::Rec);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NEAR(bar[0]->x1, 4.7, 1e-12);
  EXPECT_NEAR(bar[0]->x2, 5.3, 1e-12);
  // Two columns with positions: one series, which names the graph.
  EXPECT_FALSE(v->grc->legend);
  EXPECT_EQ(v->grc->title, "a");
}

TEST(stackedchart, areabands) {
  stackedbench bench(stackedcommand);
  bench.sheet(
      columnsheet({{"a", {"1", "2", "3", "4"}}, {"b", {"1", "", "1", "1"}}, {"c", {"1", "1", "1", "1"}}}));
  TstackedchartForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("typeComboBox", "Stacked area");
  EXPECT_TRUE(objectsof(*w->grc, otype::Rec).empty());
  const auto bands = objectsof(*w->grc, otype::Polygon);
  ASSERT_EQ(bands.size(), 3u);
  const TarrayCol p = palette(w, 3);
  // Band b lies on a; where b is missing it has no thickness and c stays on a.
  const std::vector<double> bx = {1, 2, 3, 4, 4, 3, 2, 1, 1};
  const std::vector<double> by = {1, 2, 3, 4, 5, 4, 2, 2, 1};
  const std::vector<double> cy = {2, 2, 4, 5, 6, 5, 3, 3, 2};
  EXPECT_EQ(bands[1]->pointlistx, bx);
  EXPECT_EQ(bands[1]->pointlisty, by);
  EXPECT_EQ(bands[2]->pointlisty, cy);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(bands[k]->pointlistx.size(), 9u) << k;
    EXPECT_EQ(bands[k]->tag, 0) << k;
    EXPECT_EQ(bands[k]->Color, p.at(k)) << k;
    EXPECT_EQ(bands[k]->fillColor, p.at(k)) << k;
    EXPECT_FALSE(bands[k]->transparent);
    EXPECT_FALSE(bands[k]->nostroke);
    EXPECT_FALSE(bands[k]->force_nofill);
  }
  // Flipped, the window swaps the points itself.
  bench.setoption("flipCheck", "true");
  EXPECT_EQ(objectsof(*w->grc, otype::Polygon)[1]->pointlisty, bx);
}

TEST(stackedchart, oneseries) {
  stackedbench bench(stackedcommand);
  bench.sheet(columnsheet({{"only", {"2", "3"}}}));
  TstackedchartForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->grc->legend);
  EXPECT_EQ(w->grc->title, "only");
  ASSERT_EQ(objectsof(*w->grc, otype::Rec).size(), 2u);
  // With the only column taken as positions there is nothing to stack: the picture stays.
  const double start = w->grc->yscalestart, end = w->grc->yscaleend;
  bench.setoption("xvaluesCheck", "true");
  EXPECT_EQ(objectsof(*w->grc, otype::Rec).size(), 2u);
  EXPECT_TRUE(w->grc->xlabels);
  EXPECT_EQ(std::make_pair(w->grc->yscalestart, w->grc->yscaleend), std::make_pair(start, end));
}

}  // namespace test_stackedchart
