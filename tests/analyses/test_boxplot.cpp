// The "Box plot" window: boxes by both quartile methods, outliers, the cluster layout of two Group
// columns, the reseeded jitter that keeps each point's row, bars with their whiskers, violins and the
// connecting line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <cmath>

#include "analyses/plot/boxplotUnit.h"
#include "pointplottesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_boxplot {

const QString boxplotcommand = "Plot/Barchart/Boxplot";
using boxplotbench = commandbench<TboxplotForm>;

std::vector<double> boxcentres(const grcontext& grc) {
  std::vector<double> v;
  for (const grobject* r : objectsof(grc, otype::Rec))
    v.push_back((r->x1 + r->x2) / 2);
  return v;
}

bool hasline(const grcontext& grc, double x1, double y1, double x2, double y2) {
  for (const grobject* l : objectsof(grc, otype::Line))
    if (std::abs(l->x1 - x1) < 1e-9 && std::abs(l->y1 - y1) < 1e-9 && std::abs(l->x2 - x2) < 1e-9 &&
        std::abs(l->y2 - y2) < 1e-9)
      return true;
  return false;
}

// R: quantile(1:6, c(.25, .5, .75), type = 6) gives 1.75, 3.5, 5.25; by rounding the ranks 1.75, 3.5
// and 5.25 go to 2, 4 (the even one) and 5.
TEST(boxplot, boxesbyquartilemethod) {
  boxplotbench bench(boxplotcommand);
  bench.sheet(columnsheet({{"v", {"4", "1", "6", "2", "5", "3"}}}));
  TboxplotForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Box plot");
  EXPECT_TRUE(bench.control("helpButton"));  // every graph window has its page
  EXPECT_TRUE(bench.messages().messages.empty());
  const grcontext& g = *w->grc;
  auto boxes = objectsof(g, otype::Rec);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_DOUBLE_EQ(boxes[0]->x1, 0.75);
  EXPECT_DOUBLE_EQ(boxes[0]->y1, 1.75);
  EXPECT_DOUBLE_EQ(boxes[0]->x2, 1.25);
  EXPECT_DOUBLE_EQ(boxes[0]->y2, 5.25);
  EXPECT_TRUE(hasline(g, 0.75, 3.5, 1.25, 3.5));  // median
  EXPECT_TRUE(hasline(g, 0.9, 1, 1.1, 1));        // whisker caps at the extremes
  EXPECT_TRUE(hasline(g, 0.9, 6, 1.1, 6));
  // The lone sample keeps the column's name; the category axis runs 0 .. 2.
  EXPECT_EQ(*g.xlabelstringlist, QStringList{"v"});
  EXPECT_TRUE(g.xlabels);
  EXPECT_FALSE(g.legend);
  EXPECT_EQ(g.xscalestart, 0);
  EXPECT_EQ(g.xscaleend, 2);
  EXPECT_FALSE(w->connectCheck->isEnabled());
  EXPECT_TRUE(w->xposCheck->isEnabled());

  bench.setoption("roundingButton", "true");
  boxes = objectsof(*w->grc, otype::Rec);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->y1, 2);
  EXPECT_EQ(boxes[0]->y2, 5);
  EXPECT_TRUE(hasline(*w->grc, 0.75, 4, 1.25, 4));

  // Quartiles of 1..6, 20 are 2 and 6 (ranks 2 and 6): 20 lies beyond 3 IQRs of the box.
  boxplotbench outliers(boxplotcommand);
  outliers.sheet(columnsheet({{"v", {"1", "2", "3", "4", "5", "6", "20"}}}));
  w = outliers.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(hasline(*w->grc, 0.9, 20, 1.1, 20));
  EXPECT_TRUE(objectsof(*w->grc, otype::Star).empty());
  outliers.setoption("outlierCheck", "true");
  const auto stars = objectsof(*w->grc, otype::Star);
  ASSERT_EQ(stars.size(), 1u);
  EXPECT_EQ(stars[0]->x1, 1);
  EXPECT_EQ(stars[0]->y1, 20);
  EXPECT_TRUE(hasline(*w->grc, 0.9, 6, 1.1, 6));
  EXPECT_FALSE(hasline(*w->grc, 0.9, 20, 1.1, 20));
}

// Which option groups each plot type enables, and the two track labels.
TEST(boxplot, controlsbyplottype) {
  boxplotbench bench(boxplotcommand);
  bench.sheet(columnsheet({{"a", {"1", "2", "3"}}, {"b", {"4", "5", "6"}}}));
  TboxplotForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->connectCheck->isEnabled());
  struct {
    const char* type;
    bool whiskers, box, jitter;
  } cases[] = {{"Bar chart", true, false, false},        {"Box plot", false, true, false},
               {"Mean and whisker", true, false, false}, {"Jitter plot", false, false, true},
               {"Box and jitter", false, true, true},    {"Violin plot", false, false, false},
               {"Violin and box", false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    bench.setoption("typeComboBox", c.type);
    EXPECT_EQ(w->whiskertypeGroup->isEnabled(), c.whiskers);
    EXPECT_EQ(w->whiskerlengthGroup->isEnabled(), c.whiskers);
    EXPECT_EQ(w->notchCheck->isEnabled(), c.box);
    EXPECT_EQ(w->outlierCheck->isEnabled(), c.box);
    EXPECT_EQ(w->quartileGroup->isEnabled(), c.box);
    EXPECT_EQ(w->jitterTrack->isEnabled(), c.jitter);
  }
  EXPECT_EQ(w->jitterLabel->text(), "Jitter: 0 %");
  w->widthTrack->setValue(37);
  EXPECT_EQ(w->widthLabel->text(), "Width: 37 %");
}

// Two Group columns: clusters of n2 + 2 places, labels centred under them, a legend of the second
// group. A combination without rows draws no box and no message. One Group column: plain places.
TEST(boxplot, clustersoftwogroupcolumns) {
  const QString rows[] = {"A\tX", "A\tY", "A\tZ", "B\tX", "B\tY", "B\tZ"};
  QString fixture = "-\tGroup\tGroup\nv\tg1\tg2";
  QString withoutbz = fixture;
  for (int k = 0; k < 12; ++k) {
    const QString row = QStringLiteral("\n%1\t").arg(k + 1) + rows[k % 6];
    fixture += row;
    if (k % 6 != 5) withoutbz += row;
  }
  boxplotbench bench(boxplotcommand);
  bench.fill(fixture, 4, 1);
  TboxplotForm* w = bench.run("A1:C12");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->twogroupcolumns);
  EXPECT_EQ(boxcentres(*w->grc), (std::vector<double>{1, 2, 3, 6, 7, 8}));
  EXPECT_EQ(*w->grc->xlabelstringlist, QStringList({"A", "B"}));
  EXPECT_EQ(w->grc->M, 2);
  EXPECT_EQ(w->grc->xlabelpos.at(1), 2);
  EXPECT_EQ(w->grc->xlabelpos.at(2), 7);
  EXPECT_TRUE(w->grc->legend);
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"X", "Y", "Z"}));
  // Box colours follow the second group.
  const auto boxes = objectsof(*w->grc, otype::Rec);
  EXPECT_EQ(boxes[0]->Color, boxes[3]->Color);
  EXPECT_NE(boxes[0]->Color, boxes[1]->Color);
  EXPECT_FALSE(w->xposCheck->isChecked());
  EXPECT_FALSE(w->xposCheck->isEnabled());

  boxplotbench missing(boxplotcommand);
  missing.fill(withoutbz, 4, 1);
  w = missing.run("A1:C10");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(missing.messages().messages.empty());
  EXPECT_EQ(boxcentres(*w->grc), (std::vector<double>{1, 2, 3, 6, 7}));
  // Bars draw the empty sample at mean 0; the connecting line joins its neighbours past it.
  missing.setoption("typeComboBox", "Bar chart");
  EXPECT_EQ(objectsof(*w->grc, otype::Rec).size(), 6u);
  missing.setoption("typeComboBox", "Box plot");
  missing.setoption("connectCheck", "true");
  // Medians: A X 1, 7 -> 4; ... B Y 5, 11 -> 8.
  EXPECT_TRUE(hasline(*w->grc, 2, 5, 3, 6));
  EXPECT_TRUE(hasline(*w->grc, 3, 6, 6, 7));
  EXPECT_FALSE(hasline(*w->grc, 7, 8, 8, 0));

  boxplotbench one(boxplotcommand);
  one.fill("-\tGroup\nv\tg\n1\tA\n2\tB\n3\tC\n4\tA\n5\tB\n6\tC", 4, 1);
  w = one.run("A1:B6");
  ASSERT_TRUE(w);
  EXPECT_EQ(boxcentres(*w->grc), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(*w->grc->xlabelstringlist, QStringList({"A", "B", "C"}));
  EXPECT_FALSE(w->grc->legend);
  EXPECT_TRUE(w->xposCheck->isEnabled());
}

// Deviates of the second generator from seed 100 (s := 134775813 s + 1 mod 2^32, u = s / 2^32), by
// hand: 0.137994, 0.998233, 0.014298. Each point keeps its own row's symbol and colour.
TEST(boxplot, jitterfromareseededgenerator) {
  boxplotbench bench(boxplotcommand);
  bench.fill("\t\t\t-\n\t\t\tv\n#FFFF0000\tSquare\tr1\t5\n#FF0000FF\tPlus\tr2\t1\n#FF00FF00\tDot\tr3\t3", 1,
             1);
  TboxplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("typeComboBox", "Jitter plot");
  w->jitterTrack->setValue(100);
  EXPECT_EQ(w->jitterLabel->text(), "Jitter: 100 %");
  const double x[] = {0.637994, 1.498233, 0.514298};
  const double y[] = {5, 1, 3};
  const otype kind[] = {otype::Square, otype::Cross, otype::Dot};
  for (int redraw = 0; redraw < 2; ++redraw) {
    const auto p = symbolsof(*w->grc);
    ASSERT_EQ(p.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[i]->x1, x[i], 1e-6) << i;
      EXPECT_EQ(p[i]->y1, y[i]);
      EXPECT_EQ(p[i]->otyp, kind[i]);
    }
    bench.setoption("flipCheck", "true");
    bench.setoption("flipCheck", "false");
  }
  // "Box and jitter" sorts the values first: the deviates go in ascending order, the rows along.
  bench.setoption("typeComboBox", "Box and jitter");
  auto p = symbolsof(*w->grc);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0]->otyp, otype::Cross);
  EXPECT_EQ(p[0]->y1, 1);
  EXPECT_NEAR(p[0]->x1, 0.637994, 1e-6);
  EXPECT_EQ(p[2]->otyp, otype::Square);
  EXPECT_NEAR(p[2]->x1, 0.514298, 1e-6);
  w->jitterTrack->setValue(0);
  for (const grobject* o : symbolsof(*w->grc))
    EXPECT_EQ(o->x1, 1);
}

// With "Outliers" the flagged values appear only as the box's marks; the other points keep the
// places they had without it.
TEST(boxplot, jitteroutliersdrawnonce) {
  boxplotbench bench(boxplotcommand);
  bench.sheet(columnsheet({{"v", {"1", "2", "3", "4", "5", "6", "20"}}}));
  TboxplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("typeComboBox", "Box and jitter");
  w->jitterTrack->setValue(50);
  std::vector<double> before;
  for (const grobject* o : symbolsof(*w->grc))
    before.push_back(o->x1);
  ASSERT_EQ(before.size(), 7u);
  bench.setoption("outlierCheck", "true");
  const auto after = symbolsof(*w->grc);
  ASSERT_EQ(after.size(), 7u);  // the Star and six points
  EXPECT_EQ(after[0]->otyp, otype::Star);
  for (int i = 1; i < 7; ++i)
    EXPECT_EQ(after[i]->x1, before[i - 1]) << i;
}

// 1..16: sd = sqrt(16 * 17 / 12) = 4.760952 by hand, so the standard error is 1.190238.
TEST(boxplot, barsandwhiskers) {
  boxplotbench bench(boxplotcommand);
  bench.sheet(columnsheet({{"v", numbers(1, 16)}}));
  TboxplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("typeComboBox", "Bar chart");
  const double se = 4.760952 / 4;
  struct {
    bool conf95, stdev;
    std::vector<double> lengths;
  } cases[] = {{false, false, {se}}, {true, false, {1.96 * se}}, {true, true, {1.96 * 4.760952, 1.96 * se}}};
  for (const auto& c : cases) {
    bench.setoption(c.conf95 ? "conf95Radio" : "onesigmaRadio", "true");
    bench.setoption("stdevCheck", c.stdev ? "true" : "false");
    const auto bars = objectsof(*w->grc, otype::Rec);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_DOUBLE_EQ(bars[0]->y2, 8.5);
    EXPECT_DOUBLE_EQ(bars[0]->x2 - bars[0]->x1, 0.5);
    std::vector<double> stems;
    for (const grobject* l : objectsof(*w->grc, otype::Line))
      if (l->x1 == 1 && l->x2 == 1) stems.push_back((l->y1 - l->y2) / 2);
    ASSERT_EQ(stems.size(), c.lengths.size());
    for (std::size_t k = 0; k < stems.size(); ++k)
      EXPECT_NEAR(stems[k], c.lengths[k], 1e-6);
  }
  bench.setoption("typeComboBox", "Mean and whisker");
  const auto dots = objectsof(*w->grc, otype::Dot);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0]->y1, 8.5);
  EXPECT_TRUE(objectsof(*w->grc, otype::Rec).empty());
}

// Widths in the ratio of the root of the sample sizes; "First row is x pos" places each sample at
// its first value and leaves that value out; the connecting line through medians or means.
TEST(boxplot, widthspositionsandline) {
  boxplotbench bench(boxplotcommand);
  bench.sheet(columnsheet({{"a", numbers(1, 25)}, {"b", numbers(1, 100)}}));
  TboxplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("wScaleCheck", "true");
  auto boxes = objectsof(*w->grc, otype::Rec);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_DOUBLE_EQ(boxes[0]->x2 - boxes[0]->x1, 0.25);
  EXPECT_DOUBLE_EQ(boxes[1]->x2 - boxes[1]->x1, 0.5);

  boxplotbench pos(boxplotcommand);
  pos.sheet(columnsheet({{"a", {"100", "1", "2", "9"}}, {"b", {"110", "5", "6", "7"}}}));
  w = pos.run();
  ASSERT_TRUE(w);
  pos.setoption("connectCheck", "true");
  EXPECT_TRUE(hasline(*w->grc, 1, 5.5, 2, 6.5));  // medians of 100, 1, 2, 9 and 110, 5, 6, 7
  pos.setoption("typeComboBox", "Box and jitter");
  EXPECT_TRUE(hasline(*w->grc, 1, 28, 2, 32));  // means
  pos.setoption("flipCheck", "true");
  EXPECT_TRUE(hasline(*w->grc, 28, 1, 32, 2));
  EXPECT_EQ(w->grc->yscalestart, 0);
  EXPECT_EQ(w->grc->yscaleend, 3);
  pos.setoption("flipCheck", "false");
  pos.setoption("typeComboBox", "Box plot");
  pos.setoption("xposCheck", "true");
  EXPECT_EQ(boxcentres(*w->grc), (std::vector<double>{100, 110}));
  EXPECT_TRUE(hasline(*w->grc, 100, 2, 110, 6));  // medians of 1, 2, 9 and 5, 6, 7
  EXPECT_EQ(w->grc->xlabelpos.at(1), 100);
  EXPECT_EQ(w->grc->xlabelpos.at(2), 110);
  // Scaled to the data, not from 0.
  EXPECT_GT(w->grc->xscalestart, 50);
  EXPECT_GE(w->grc->xscaleend, 110);
}

// The violin: 400 points mirrored about the sample's place over the range of the values, widest at
// 0.4 w; equal values have no bandwidth and no violin.
TEST(boxplot, violins) {
  boxplotbench bench(boxplotcommand);
  bench.sheet(columnsheet({{"a", {"1", "2", "2", "3", "7"}}, {"b", {"4", "4", "4"}}}));
  TboxplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("typeComboBox", "Violin plot");
  auto polys = objectsof(*w->grc, otype::Polygon);
  ASSERT_EQ(polys.size(), 1u);
  const grobject& v = *polys[0];
  ASSERT_EQ(v.pointlistx.size(), 400u);
  EXPECT_EQ(v.tag, 2);
  EXPECT_EQ(v.fillColor, 0u);
  EXPECT_EQ(v.pointlisty[0], 1);
  EXPECT_EQ(v.pointlisty[199], 7);
  double widest = 0;
  for (int k = 0; k < 200; ++k) {
    EXPECT_DOUBLE_EQ(v.pointlisty[399 - k], v.pointlisty[k]);
    EXPECT_NEAR(v.pointlistx[k] - 1, 1 - v.pointlistx[399 - k], 1e-12);
    widest = std::max(widest, v.pointlistx[k] - 1);
  }
  EXPECT_DOUBLE_EQ(widest, 0.4);
  // Densest near the tied 2s, thin towards the lone 7.
  EXPECT_GT(v.pointlistx[33] - 1, v.pointlistx[199] - 1);
  EXPECT_TRUE(objectsof(*w->grc, otype::Rec).empty());

  bench.setoption("typeComboBox", "Violin and box");
  ASSERT_EQ(objectsof(*w->grc, otype::Polygon).size(), 1u);
  const auto boxes = objectsof(*w->grc, otype::Rec);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NEAR(boxes[0]->x2 - boxes[0]->x1, 0.1, 1e-12);
}

TEST(boxplot, nodata) {
  boxplotbench bench(boxplotcommand);
  bench.fill("Group\ng\nA\nB", 4, 1);
  TboxplotForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No data selected"});
}

}  // namespace test_boxplot
