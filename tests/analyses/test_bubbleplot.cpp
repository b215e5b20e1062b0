// The "Bubble plot" window: x, y and a size per row, largest bubble first.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSlider>

#include "analyses/plot/bubbleplotUnit.h"
#include "analyses/common/combotrack.h"
#include "app/numberbox.h"
#include "graph/grcolors.h"
#include "pointplottesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_bubbleplot {

const QString bubblecommand = "Plot/Bubble plot";
using bubblebench = commandbench<TbubbleplotForm>;

// The y values are x + 4 in each row, so a bubble's expected x also identifies its row and gives
// its y. The tests vary the sizes alone.
QString sizesheet(const QStringList& sizes) {
  return columnsheet({{"x", {"1", "2", "3"}}, {"y", {"5", "6", "7"}}, {"size", sizes}});
}

// The radii worked by hand: size (less the minimum) times 10^((v - 50)/25), a negative size as 0.
TEST(bubbleplot, radiiandorder) {
  // At track 75 the factor is 10^((75 - 50)/25) = 10, so size 9 gives radius 90; at 0 it is 10^-2,
  // giving 0.09. With the minimum 10 subtracted, sizes 10, 12, 20 become 0, 2, 10. The last case
  // is the one whose rows are in neither ascending nor descending order of size: 20, 10, 12 must
  // come out as rows 1, 3, 2.
  struct {
    QStringList sizes;
    const char* track;
    bool subtract;
    std::vector<double> radii, xs;  // in the order the bubbles are added
  } cases[] = {
      {{"1", "4", "9"}, "50", false, {9, 4, 1}, {3, 2, 1}},
      {{"1", "4", "9"}, "75", false, {90, 40, 10}, {3, 2, 1}},
      {{"1", "4", "9"}, "0", false, {0.09, 0.04, 0.01}, {3, 2, 1}},
      {{"-2", "3", "5"}, "50", false, {5, 3, 0}, {3, 2, 1}},
      {{"10", "12", "20"}, "50", true, {10, 2, 0}, {3, 2, 1}},
      {{"20", "10", "12"}, "50", false, {20, 12, 10}, {1, 3, 2}},
  };
  for (const auto& c : cases) {
    const std::string what = c.sizes.join(" ").toStdString() + " at " + c.track;
    // A new bench for each case keeps the track value and the subtract option of one case from
    // reaching the next.
    bubblebench bench(bubblecommand);
    bench.sheet(sizesheet(c.sizes));
    TbubbleplotForm* w = bench.run();
    ASSERT_TRUE(w) << what;
    EXPECT_TRUE(w->isVisible()) << what;
    bench.setoption("bubbleComboTrackBar", c.track);
    if (c.subtract) bench.setoption("subtractCheck", "true");
    const grcontext& g = *w->grc;
    EXPECT_EQ(g.xlabeltext, "x");
    EXPECT_EQ(g.ylabeltext, "y");
    EXPECT_FALSE(g.colorscale);
    const auto bubbles = objectsof(g, otype::Bubble);
    ASSERT_EQ(bubbles.size(), 3u) << what;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(bubbles[k]->r, c.radii[k], 1e-12) << what << " bubble " << k;
      EXPECT_EQ(bubbles[k]->x1, c.xs[k]) << what;
      EXPECT_EQ(bubbles[k]->y1, c.xs[k] + 4) << what;
      EXPECT_FALSE(bubbles[k]->colormapped);
      EXPECT_EQ(bubbles[k]->tag, 1);
      EXPECT_TRUE(bubbles[k]->transparent);
      EXPECT_EQ(bubbles[k]->fillColor, 0u);
    }
  }
}

// Subtraction and a track value are set before the colour map goes on, so the test can show that
// the map overrides both, and that both take effect again once it is off.
TEST(bubbleplot, colourmap) {
  bubblebench bench(bubblecommand);
  bench.sheet(sizesheet({"10", "12", "20"}));
  TbubbleplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("subtractCheck", "true");
  bench.setoption("bubbleComboTrackBar", "40");
  EXPECT_TRUE(w->subtractCheck->isEnabled());
  bench.setoption("colorCheck", "true");
  EXPECT_FALSE(w->subtractCheck->isEnabled());
  // This reference is read again after later options change, so the test relies on the window
  // redrawing into the same context. The bubbles are fetched anew after the map is switched off.
  const grcontext& g = *w->grc;
  EXPECT_TRUE(g.colorscale);
  // The sizes themselves: "Subtract minimum" has no say under the colour map.
  EXPECT_EQ(g.colorscalemin, 10);
  EXPECT_EQ(g.colorscalemax, 20);
  const auto bubbles = objectsof(g, otype::Bubble);
  ASSERT_EQ(bubbles.size(), 3u);
  const double sizes[] = {20, 12, 10};
  for (int k = 0; k < 3; ++k) {
    // Under the colour map the radius is the track value itself, 40 for every bubble; the size
    // shows in the colour alone, though the largest is still added first.
    EXPECT_EQ(bubbles[k]->r, 40);  // pixels
    EXPECT_TRUE(bubbles[k]->colormapped);
    EXPECT_EQ(bubbles[k]->z1, sizes[k]);
    EXPECT_EQ(bubbles[k]->Color, gradientcolor(w->grc, sizes[k]));
    EXPECT_EQ(bubbles[k]->fillColor, bubbles[k]->Color);
  }
  // A gradient that gave one colour for every size would pass the loop above, but not this.
  EXPECT_NE(bubbles[0]->Color, bubbles[2]->Color);

  bench.setoption("colorCheck", "false");
  EXPECT_FALSE(g.colorscale);
  EXPECT_TRUE(w->subtractCheck->isEnabled());
  // (20 - 10) times 10^((40 - 50)/25) = 10^-0.4 = 0.3981071705534972
  EXPECT_NEAR(objectsof(g, otype::Bubble)[0]->r, 3.981071705534972, 1e-12);
}

// Row 2 has no size: no bubble, no label, and the tree joins the three others only.
TEST(bubbleplot, rowwithoutsize) {
  bubblebench bench(bubblecommand);
  // The first two lines are headers; each row then holds colour, symbol, name, x, y and size. Row
  // r2 ends in a tab, which leaves its size blank.
  bench.fill(
      "\t\t\t-\t-\t-\n\t\t\tx\ty\ts\n#FFFF0000\tDot\tr1\t0\t0\t1\nBlack\tDot\tr2\t5\t5\t\n"
      "#FF00FF00\tDot\tr3\t1\t0\t2\nBlack\tDot\tr4\t0\t1\t3",
      1, 1);
  TbubbleplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("mstCheck", "true");
  bench.setoption("labelsCheck", "true");
  const grcontext& g = *w->grc;
  const auto bubbles = objectsof(g, otype::Bubble);
  ASSERT_EQ(bubbles.size(), 3u);
  // By falling size the order is r4, r3, r1, so index 1 is r3.
  EXPECT_EQ(bubbles[1]->Color, 0xFF00FF00u);  // row 3's own colour
  QStringList names;
  for (const grobject* t : objectsof(g, otype::Txt)) {
    EXPECT_TRUE(t->visible);
    // The labels share one colour, whatever colour their row has.
    EXPECT_EQ(t->Color, 0xFF0000FFu);
    EXPECT_EQ(t->tag, 2);
    names << t->text;
  }
  EXPECT_EQ(names, QStringList({"r4", "r3", "r1"}));
  const auto tree = objectsof(g, otype::Line);
  // A tree over n points has n - 1 edges: two for the three rows that have a size.
  ASSERT_EQ(tree.size(), 2u);
  for (const grobject* l : tree)
    for (double c : {l->x1, l->y1, l->x2, l->y2})
      EXPECT_LE(c, 1);  // never out to row 2 at (5, 5)
}

TEST(bubbleplot, threecolumnsrequired) {
  // One column too few and one too many: the count must be exactly three.
  for (int n : {2, 4}) {
    std::vector<std::pair<QString, QStringList>> columns;
    for (int j = 1; j <= n; ++j)
      columns.push_back({QString("c%1").arg(j), {"1", "2"}});
    bubblebench bench(bubblecommand);
    bench.sheet(columnsheet(columns));
    TbubbleplotForm* w = bench.run();
    ASSERT_TRUE(w) << n;
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: 3 columns required"}) << n;
    EXPECT_FALSE(w->isVisible()) << n;
    // The refused run still returns a window, but it stays hidden and holds no data.
    EXPECT_FALSE(w->arr) << n;
  }
}

// The size control: typed or dragged, its two halves agree and the window hears each change once.
TEST(bubbleplot, sizecontrol) {
  bubblebench bench(bubblecommand);
  bench.sheet(sizesheet({"1", "4", "9"}));
  TbubbleplotForm* w = bench.run();
  ASSERT_TRUE(w);
  Tcombotrack* t = w->bubbleComboTrackBar;
  EXPECT_EQ(t->value(), 0);
  int changes = 0;
  QObject::connect(t, &Tcombotrack::changed, w, [&changes] { ++changes; });
  bench.setoption("bubbleComboTrackBar", "50");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(t->slider->value(), 50);
  // Neither entry may raise the signal: the first repeats the current value, and the second is not
  // a number, so the text goes back to 50.
  bench.setoption("bubbleComboTrackBar", "50");
  bench.setoption("bubbleComboTrackBar", "big");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(t->edit->text(), "50");
  t->slider->setValue(75);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(t->edit->text(), "75");
  // The drag also redraws the plot: 9 times 10^((75 - 50)/25) = 90.
  EXPECT_NEAR(objectsof(*w->grc, otype::Bubble)[0]->r, 90, 1e-12);
  bench.setoption("bubbleComboTrackBar", "250");  // held to the range
  EXPECT_EQ(t->value(), 100);
  EXPECT_EQ(t->slider->value(), 100);
}

}  // namespace test_bubbleplot
