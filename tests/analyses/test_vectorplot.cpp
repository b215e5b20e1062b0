// The "Vector plot" window: an arrow per row from (x, y) along its vector.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <cmath>

#include "analyses/common/combotrack.h"
#include "analyses/plot/vectorUnit.h"
#include "app/bottompanel.h"
#include "app/helpUnit.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/helpbase.h"

using namespace lumo;
using namespace lumo::test;

namespace test_vectorplot {

const QString vectorcommand = "Plot/Vector plot";
using vectorbench = commandbench<TvectorForm>;

// Returns the graph's single arrow. The size check is non-fatal, so with several arrows the first
// comes back and with none the result is null; callers assert or check the pointer before reading
// it. Tests call it again after an option change instead of relying on the old pointer.
const grobject* onlyarrow(const TvectorForm* w) {
  const auto arrows = objectsof(*w->grc, otype::Arrow);
  EXPECT_EQ(arrows.size(), 1u);
  return arrows.empty() ? nullptr : arrows[0];
}

TEST(vectorplot, arrowsandscale) {
  vectorbench bench(vectorcommand);
  // The three leading tabs skip the columns that hold each row's colour, symbol and name, so the
  // data starts in the fourth field.
  bench.fill("\t\t\t-\t-\t-\t-\n\t\t\tx\ty\tdx\tdy\n#FFFF0000\tDot\tr1\t0\t0\t1\t1", 1, 1);
  TvectorForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Vector plot");
  EXPECT_TRUE(bench.messages().messages.empty());
  const grobject* a = onlyarrow(w);
  ASSERT_TRUE(a);
  // At scale 0 the factor is 10^0 = 1, so the arrow from (0, 0) along (1, 1) ends exactly at (1,
  // 1).
  EXPECT_EQ(std::make_tuple(a->x1, a->y1, a->x2, a->y2), std::make_tuple(0., 0., 1., 1.));
  EXPECT_EQ(a->tag, 2);
  EXPECT_EQ(a->Color, 0xFFFF0000u);
  EXPECT_EQ(a->r, 6);       // head size
  EXPECT_EQ(a->symbol, 0);  // open head
  EXPECT_EQ(a->width, -1);  // the graph's pen
  EXPECT_TRUE(w->grc->axes);
  EXPECT_FALSE(w->grc->xlabels);

  // The vector times 10 to the scale; 10^0.25 = 1.7782794100389228 by hand.
  const struct {
    const char* scale;
    double end;
  } scales[] = {{"1", 10}, {"-1", 0.1}, {"0.254", 1.7782794100389228}, {"0", 1}};
  // The entry 0.254 must act as 0.25: the scale has steps of a hundredth, and 10^0.254 = 1.795
  // would fall far outside the tolerance. The entry 0 comes last because the slider check after
  // the loop expects it.
  for (const auto& s : scales) {
    bench.setoption("scaleComboTrack", s.scale);
    a = onlyarrow(w);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->x2, s.end, 1e-12) << s.scale;
    EXPECT_NEAR(a->y2, s.end, 1e-12) << s.scale;
  }
  EXPECT_EQ(w->scaleComboTrack->slider->value(), 0);
  // 50 hundredths give a scale of 0.5, hence a factor of 10^0.5 = 3.1623.
  w->scaleComboTrack->slider->setValue(50);  // dragged: in hundredths
  EXPECT_EQ(w->scaleComboTrack->value(), 0.5);
  EXPECT_NEAR(onlyarrow(w)->x2, std::sqrt(10.0), 1e-12);

  bench.setoption("headComboTrack", "12");
  bench.setoption("filledCheck", "true");
  a = onlyarrow(w);
  EXPECT_EQ(a->r, 12);
  EXPECT_EQ(a->symbol, 1);
}

TEST(vectorplot, anglesandlengths) {
  vectorbench bench(vectorcommand);
  bench.sheet(
      columnsheet({{"x", {"0", "0"}}, {"y", {"0", "0"}}, {"angle", {"90", "180"}}, {"length", {"2", "1"}}}));
  TvectorForm* w = bench.run();
  ASSERT_TRUE(w);
  // The third column is now read as degrees counterclockwise from the x axis and the fourth as
  // length: 90 and 2 give (0, 2), 180 and 1 give (-1, 0). The ends are compared with a tolerance
  // because the cosine of 90 degrees is not exactly zero in floating point.
  bench.setoption("anglesCheck", "true");
  const auto arrows = objectsof(*w->grc, otype::Arrow);
  ASSERT_EQ(arrows.size(), 2u);
  const double ends[2][2] = {{0, 2}, {-1, 0}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(arrows[i]->x2, ends[i][0], 1e-12) << i;
    EXPECT_NEAR(arrows[i]->y2, ends[i][1], 1e-12) << i;
  }
}

// Row 1 is 3 px wide; row 2 has no width and takes the graph's pen; row 3 lacks its vector.
TEST(vectorplot, widthsandlabels) {
  vectorbench bench(vectorcommand);
  bench.fill(
      "\t\t\t-\t-\t-\t-\t-\n\t\t\tx\ty\tdx\tdy\tw\n#FF00FF00\tDot\tr1\t0\t0\t2\t4\t3\n"
      "Black\tDot\tr2\t1\t1\t1\t1\t\nBlack\tDot\tr3\t2\t2\t\t1\t1",
      1, 1);
  TvectorForm* w = bench.run();
  ASSERT_TRUE(w);
  // N counts the selected columns, here x, y, dx, dy and w, not the three rows.
  EXPECT_EQ(w->N, 5);
  bench.setoption("labelsCheck", "true");
  const auto arrows = objectsof(*w->grc, otype::Arrow);
  // A row with a missing dx draws neither arrow nor label, while a missing width only falls back
  // to the default.
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_EQ(arrows[0]->width, 3);
  EXPECT_EQ(arrows[1]->width, -1);
  const auto labels = objectsof(*w->grc, otype::Txt);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->text, "r1");
  // The arrow runs from (0, 0) to (2, 4), which puts its middle at (1, 2).
  EXPECT_EQ(std::make_pair(labels[0]->x1r, labels[0]->y1r), std::make_pair(1., 2.));  // the midpoint
  EXPECT_EQ(labels[0]->tag, 3);
  EXPECT_EQ(labels[0]->Color, 0xFF00FF00u);
  EXPECT_TRUE(labels[0]->visible);
}

TEST(vectorplot, fourorfivecolumns) {
  // These are the nearest counts on either side of the accepted four and five.
  for (int n : {3, 6}) {
    std::vector<std::pair<QString, QStringList>> columns;
    for (int j = 1; j <= n; ++j)
      columns.push_back({QString("c%1").arg(j), {"1", "2"}});
    vectorbench bench(vectorcommand);
    bench.sheet(columnsheet(columns));
    TvectorForm* w = bench.run();
    // A refused selection still yields a window object, so the checks below can show that it stays
    // hidden and holds no data.
    ASSERT_TRUE(w) << n;
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Four or five columns must be selected"})
        << n;
    EXPECT_FALSE(w->isVisible()) << n;
    EXPECT_FALSE(w->arr) << n;
  }
}

TEST_F(helptest, vectorplothelpandsettings) {
  vectorbench bench(vectorcommand);
  bench.sheet(columnsheet({{"x", {"0"}}, {"y", {"0"}}, {"dx", {"1"}}, {"dy", {"1"}}}));
  TvectorForm* w = bench.run();
  ASSERT_TRUE(w);
  // "Graph settings" stands at the foot of the options, not on the bottom bar.
  EXPECT_NE(w->graphsetButton->parentWidget(), static_cast<QWidget*>(w->bottomPanel));
  EXPECT_EQ(w->graphsetButton->parentWidget(), w->headComboTrack->parentWidget());
  ASSERT_TRUE(bench.click("helpButton"));
  std::vector<ThelpForm*> help;
  // Only direct children are searched, so the help window must have the plot window itself as its
  // parent.
  for (QObject* o : w->children())
    if (auto* h = qobject_cast<ThelpForm*>(o)) help.push_back(h);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0]->address(), "http://help.test/vectorplot.html");
}

}  // namespace test_vectorplot
