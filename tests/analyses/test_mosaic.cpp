// The "Mosaic plot" window: a table of counts as rectangles whose areas are the counts' shares.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <array>

#include "analyses/plot/mosaicUnit.h"
#include "graph/grpalette.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_mosaic {

const QString mosaiccommand = "Plot/Mosaic plot";
using mosaicbench = commandbench<TmosaicForm>;
constexpr Talphacolor black = 0xFF000000;
using Tcorners = std::array<double, 4>;  // x1, y1, x2, y2

void expectrects(const TmosaicForm* w, const std::vector<Tcorners>& expected, const char* what) {
  const auto rects = objectsof(*w->grc, otype::Rec);
  ASSERT_EQ(rects.size(), expected.size()) << what;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Tcorners got = {rects[i]->x1, rects[i]->y1, rects[i]->x2, rects[i]->y2};
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got[c], expected[i][c], 1e-9) << what << " rect " << i << " corner " << c;
  }
}

// The texts on layer 2 that are no rotated labels: the annotations, in drawing order.
QStringList annotations(const TmosaicForm* w) {
  QStringList s;
  for (const grobject* t : objectsof(*w->grc, otype::Txt))
    if (t->tag == 2) s << t->text;
  return s;
}

// Two rows (r1, r2) of the columns c1 = 10, 30 and c2 = 20, 40: the cells 10 %, 30 %, 20 % and 40 %.
const char* table = "\t\t\t-\t-\n\t\t\tc1\tc2\nBlack\tDot\tr1\t10\t20\nBlack\tDot\tr2\t30\t40";

TEST(mosaic, twocolumntable) {
  mosaicbench bench(mosaiccommand);
  bench.fill(table, 1, 1);
  TmosaicForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Mosaic plot");
  EXPECT_TRUE(bench.messages().messages.empty());
  // Columns 40 and 60 wide; cells 25 and 75 high in the first, 100/3 and 200/3 in the second.
  expectrects(w,
              {{0, 104, 40, 79},
               {0, 77, 40, 2},
               {42, 104, 102, 70.666666666666667},
               {42, 68.666666666666667, 102, 2}},
              "spacing 2");
  TarrayCol p;
  makepalette(p, 2, w->grc->discretecolorscheme);
  const auto rects = objectsof(*w->grc, otype::Rec);
  EXPECT_EQ(rects[0]->Color, p.at(0));
  EXPECT_EQ(rects[3]->Color, p.at(1));
  EXPECT_FALSE(rects[0]->transparent);
  const auto headings = objectsof(*w->grc, otype::Txt);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[0]->text, "c1");
  EXPECT_EQ(std::make_pair(headings[0]->x1r, headings[0]->y1r), std::make_pair(0., 111.));
  EXPECT_EQ(std::make_pair(headings[1]->x1r, headings[1]->y1r), std::make_pair(42., 111.));
  EXPECT_EQ(headings[1]->Color, black);
  // The row names turned up the left of the first column, at the foot of their cells.
  const auto rows = objectsof(*w->grc, otype::TxtRot);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]->text, "r2");
  EXPECT_EQ(std::make_pair(rows[1]->x1, rows[1]->y1), std::make_pair(-8., 2.));
  EXPECT_EQ(w->Label1->text(), "Spacing: 2");
  EXPECT_EQ(std::make_pair(w->grc->xscalestart, w->grc->xscaleend), std::make_pair(-10., 104.));
  EXPECT_EQ(std::make_pair(w->grc->yscalestart, w->grc->yscaleend), std::make_pair(0., 119.));
  EXPECT_FALSE(w->grc->axes);

  // Without gaps the cells touch and each column is exactly 100 high.
  w->spacingTrack->setValue(0);
  EXPECT_EQ(w->Label1->text(), "Spacing: 0");
  expectrects(w,
              {{0, 100, 40, 75},
               {0, 75, 40, 0},
               {40, 100, 100, 66.666666666666667},
               {40, 66.666666666666667, 100, 0}},
              "spacing 0");
}

TEST(mosaic, annotations) {
  // The counts 1, 3 / 2, 4: shares 10, 30, 20 and 40 percent of 10.
  mosaicbench bench(mosaiccommand);
  bench.sheet(columnsheet({{"c1", {"1", "3"}}, {"c2", {"2", "4"}}}));
  TmosaicForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(annotations(w).isEmpty());
  bench.setoption("percentRadio", "true");
  EXPECT_EQ(annotations(w), QStringList({"10", "30", "20", "40"}));
  bench.setoption("givenRadio", "true");
  EXPECT_EQ(annotations(w), QStringList({"1", "3", "2", "4"}));
  // In the middle of the cell, a little to the left and up: cell 1 is (0, 104)-(40, 79).
  for (const grobject* t : objectsof(*w->grc, otype::Txt))
    if (t->tag == 2) {
      EXPECT_EQ(std::make_pair(t->x1r, t->y1r), std::make_pair(17., 92.5));
      break;
    }
  // Three significant digits: 1 of 3 is 33.3 %.
  mosaicbench thirds(mosaiccommand);
  thirds.sheet(columnsheet({{"c1", {"1", "1"}}, {"c2", {"1", ""}}}));
  TmosaicForm* v = thirds.run();
  ASSERT_TRUE(v);
  thirds.setoption("percentRadio", "true");
  EXPECT_EQ(annotations(v), QStringList({"33.3", "33.3", "33.3", "0"}));
}

TEST(mosaic, zerocells) {
  {
    mosaicbench bench(mosaiccommand);
    bench.sheet(columnsheet({{"c1", {"0", "30"}}, {"c2", {"20", "40"}}}));
    TmosaicForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("givenRadio", "true");
    // S = 90: the first column is 100/3 wide, its empty cell a flat rectangle with its count.
    const double W = 100.0 / 3, x2 = W + 2;
    expectrects(w,
                {{0, 104, W, 104},
                 {0, 102, W, 2},
                 {x2, 104, 102, 70.666666666666667},
                 {x2, 68.666666666666667, 102, 2}},
                "shown");
    EXPECT_EQ(annotations(w), QStringList({"0", "30", "20", "40"}));
    // Hidden, it leaves its gap: the cells below stay where they were.
    bench.setoption("hidezeroCheck", "true");
    expectrects(w, {{0, 102, W, 2}, {x2, 104, 102, 70.666666666666667}, {x2, 68.666666666666667, 102, 2}},
                "hidden");
    EXPECT_EQ(annotations(w), QStringList({"30", "20", "40"}));
  }
  // A column without counts is its heading and its gap only.
  mosaicbench empty(mosaiccommand);
  empty.sheet(columnsheet({{"c1", {"0", "0"}}, {"c2", {"1", "3"}}}));
  TmosaicForm* v = empty.run();
  ASSERT_TRUE(v);
  EXPECT_TRUE(empty.messages().messages.empty());
  expectrects(v, {{2, 104, 102, 79}, {2, 77, 102, 2}}, "empty column");
  EXPECT_EQ(objectsof(*v->grc, otype::Txt).size(), 2u);
}

TEST(mosaic, refusals) {
  const struct {
    const char* fixture;
    const char* message;
  } cases[] = {
      {"\t\t\t-\t-\t-\n\t\t\ta\tb\tc\nBlack\tDot\tr1\t1\t2\t3",
       "Too many columns - must be either 2, or 1 with groups"},
      {"\t\t\tGroup\t-\n\t\t\tg\tn\nBlack\tDot\tr1\ta\t1\nBlack\tDot\tr2\tb\t2",
       "Must have either 2 or 3 group columns"},
      {"\t\t\tGroup\tGroup\t-\n\t\t\tg\th\tn\nBlack\tDot\tr1\ta\tx\t1\nBlack\tDot\tr2\tb\tx\t2\n"
       "Black\tDot\tr3\ta\tx\t3",
       "Duplicate group assignments - must be unique"},
      {"\t\t\tGroup\tGroup\tGroup\t-"
       "\n\t\t\tg\th\tk\tn\nBlack\tDot\tr1\ta\tx\tp\t1\nBlack\tDot\tr2\ta\tx\tp\t2",
       "Duplicate group assignments - must be unique"},
  };
  for (const auto& c : cases) {
    mosaicbench bench(mosaiccommand);
    bench.fill(c.fixture, 1, 1);
    TmosaicForm* w = bench.run();
    ASSERT_TRUE(w) << c.message;
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message});
    EXPECT_FALSE(w->isVisible()) << c.message;
    EXPECT_FALSE(w->arr) << c.message;
  }
}

// g1 = a, b, c and g2 = x, y with the counts x: 10, 20, 10 and y: 5, 5, 10 (S = 60).
TEST(mosaic, twogroupcolumns) {
  mosaicbench bench(mosaiccommand);
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/mosaicgroups.dat")));
  TmosaicForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(std::make_tuple(w->dims, w->N1, w->N2), std::make_tuple(2, 3, 2));
  const double W = 200.0 / 3, x2 = W + 2;
  expectrects(w,
              {{0, 106, W, 81},
               {0, 79, W, 29},
               {0, 27, W, 2},
               {x2, 106, 102, 81},
               {x2, 79, 102, 54},
               {x2, 52, 102, 2}},
              "two groups");
  TarrayCol p;
  makepalette(p, 3, w->grc->discretecolorscheme);
  EXPECT_EQ(objectsof(*w->grc, otype::Rec)[5]->Color, p.at(2));
  const auto headings = objectsof(*w->grc, otype::Txt);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[0]->text, "x");
  EXPECT_EQ(headings[1]->text, "y");
  EXPECT_EQ(std::make_pair(headings[1]->x1r, headings[1]->y1r), std::make_pair(x2, 113.));
  const auto labels = objectsof(*w->grc, otype::TxtRot);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[2]->text, "c");
  EXPECT_EQ(std::make_pair(labels[2]->x1, labels[2]->y1), std::make_pair(-8., 3.));
}

// A combination without a row takes neither room nor gap: column y holds only a.
TEST(mosaic, missingcombination) {
  mosaicbench bench(mosaiccommand);
  bench.fill(
      "\t\t\tGroup\tGroup\t-\n\t\t\tg\th\tn\nBlack\tDot\tr1\ta\tx\t1\nBlack\tDot\tr2\tb\tx\t3\n"
      "Black\tDot\tr3\ta\ty\t2",
      1, 1);
  TmosaicForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const double W = 200.0 / 3, x2 = W + 2;
  expectrects(w, {{0, 104, W, 79}, {0, 77, W, 2}, {x2, 104, 102, 4}}, "missing combination");
}

// Band A holds x: 1, 3 and y: 2, 2 (p, q); band B only zeros and a missing count.
TEST(mosaic, threegroupcolumns) {
  mosaicbench bench(mosaiccommand);
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/mosaicbands.dat")));
  TmosaicForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->dims, 3);
  // The first band's top: (N1 - 1) 2b + 100 + (N3 - 1) N1 b = 4 + 100 + 4.
  expectrects(w, {{0, 108, 50, 83}, {0, 81, 50, 6}, {52, 108, 102, 58}, {52, 56, 102, 6}}, "bands");
  const auto bands = objectsof(*w->grc, otype::TxtRot);
  // Band labels on layer 1 and the cell labels of each band's first column on layer 2.
  QStringList texts;
  for (const grobject* t : bands)
    texts << t->text;
  EXPECT_EQ(texts, QStringList({"A", "p", "q", "B"}));
  EXPECT_EQ(std::make_pair(bands[0]->x1, bands[0]->y1), std::make_pair(-14., 9.));
  // Band B has no height: its label stands below band A's last gap.
  EXPECT_EQ(std::make_pair(bands[3]->x1, bands[3]->y1), std::make_pair(-14., 3.));
  const auto headings = objectsof(*w->grc, otype::Txt);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(std::make_pair(headings[1]->x1r, headings[1]->y1r), std::make_pair(52., 118.));
  EXPECT_EQ(std::make_pair(w->grc->xscalestart, w->grc->xscaleend), std::make_pair(-16., 104.));
  EXPECT_EQ(w->grc->yscaleend, 123.);
}

}  // namespace test_mosaic
