// The "XY graph with error bars" window: quadruples of columns as points or lines with black bars.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <tuple>

#include "analyses/plot/graphXYerrorUnit.h"
#include "graph/grpalette.h"
#include "pointplottesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_graphxyerror {

const QString errorcommand = "Plot/XY with error bars";
using errorbench = commandbench<TgraphXYerrorForm>;
using bar = std::tuple<double, double, double, double>;  // x1, y1, x2, y2

std::vector<bar> barsof(const grcontext& grc, otype kind) {
  std::vector<bar> v;
  for (const grobject* o : objectsof(grc, kind)) {
    EXPECT_EQ(o->Color, 0xFF000000u);
    EXPECT_EQ(o->tag, 1);
    EXPECT_EQ(o->style, Tstrokedash::solid);
    v.emplace_back(o->x1, o->y1, o->x2, o->y2);
  }
  return v;
}

// Rows 1, 2 and 5 carry errors 0.5 and 2; row 3 an x error of 0 and a y error of -1; row 4 no y.
const QString errorsheet =
    "\t\t\t-\t-\t-\t-\n\t\t\tx\ty\txe\tye\n"
    "#FFFF0000\tPlus\tr1\t1\t10\t0.5\t2\n#FF00FF00\tSquare\tr2\t2\t20\t0.5\t2\n"
    "Black\tDot\tr3\t3\t30\t0\t-1\nBlack\tDot\tr4\t4\t\t0.5\t2\nBlack\tDot\tr5\t5\t50\t0.5\t2";

TEST(graphxyerror, barsaroundeachpoint) {
  errorbench bench(errorcommand);
  bench.fill(errorsheet, 1, 1);
  TgraphXYerrorForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "XY graph with error bars");
  EXPECT_TRUE(bench.messages().messages.empty());
  const grcontext& g = *w->grc;
  EXPECT_EQ(g.xlabeltext, "x");
  EXPECT_EQ(g.ylabeltext, "y");
  EXPECT_FALSE(g.legend);

  // Each point in its own row's symbol and colour; row 4 has no y and so no point.
  std::vector<std::tuple<otype, Talphacolor, double>> points;
  for (const grobject* o : symbolsof(g))
    points.emplace_back(o->otyp, o->Color, o->x1);
  EXPECT_EQ(points, (std::vector<std::tuple<otype, Talphacolor, double>>{{otype::Cross, 0xFFFF0000, 1},
                                                                         {otype::Square, 0xFF00FF00, 2},
                                                                         {otype::Dot, 0xFF000000, 3},
                                                                         {otype::Dot, 0xFF000000, 5}}));
  // By hand: x +- 0.5 at height y, y +- 2 at x; none for row 3 (errors 0 and -1) or row 4.
  EXPECT_EQ(barsof(g, otype::Horibarline),
            (std::vector<bar>{{0.5, 10, 1.5, 10}, {1.5, 20, 2.5, 20}, {4.5, 50, 5.5, 50}}));
  EXPECT_EQ(barsof(g, otype::Vertbarline), (std::vector<bar>{{1, 8, 1, 12}, {2, 18, 2, 22}, {5, 48, 5, 52}}));
  EXPECT_GE(g.yscaleend, 52);  // the bars widen the axes

  // Flipped, each bar keeps its own data axis: the x error runs up the page at the point's y.
  bench.setoption("flipCheck", "true");
  EXPECT_TRUE(g.flipaxes);
  EXPECT_EQ(barsof(g, otype::Vertbarline),
            (std::vector<bar>{{10, 0.5, 10, 1.5}, {20, 1.5, 20, 2.5}, {50, 4.5, 50, 5.5}}));
  EXPECT_EQ(barsof(g, otype::Horibarline), (std::vector<bar>{{8, 1, 12, 1}, {18, 2, 22, 2}, {48, 5, 52, 5}}));
  EXPECT_EQ(symbolsof(g).front()->x1, 10);
}

TEST(graphxyerror, twoquadruplesaslines) {
  errorbench bench(errorcommand);
  bench.sheet(columnsheet({{"x1", {"1", "2"}},
                           {"y1", {"1", "2"}},
                           {"xe1", {"0.1", "0.1"}},
                           {"ye1", {"0.1", "0.1"}},
                           {"x2", {"3", "4", "5"}},
                           {"y2", {"3", "4", "5"}},
                           {"xe2", {"0.1", "0.1", "0.1"}},
                           {"ye2", {"0.1", "0.1", "0.1"}}}));
  TgraphXYerrorForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->N2, 2);
  bench.setoption("lineRadioButton", "true");
  EXPECT_FALSE(w->pointsRadioButton->isChecked());
  const grcontext& g = *w->grc;
  EXPECT_EQ(g.xlabeltext, "");
  EXPECT_EQ(g.ylabeltext, "");
  EXPECT_FALSE(g.legend);
  TarrayCol palette;
  makepalette(palette, 2, paletteblueyellow);
  const auto lines = objectsof(g, otype::Polyline);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->Color, palette[0]);
  EXPECT_EQ(lines[1]->Color, palette[1]);
  EXPECT_EQ(lines[1]->pointlistx.size(), 3u);
  EXPECT_TRUE(symbolsof(g).empty());
  EXPECT_EQ(objectsof(g, otype::Horibarline).size(), 5u);
}

TEST(graphxyerror, refusals) {
  const QStringList v = {"1", "2", "3"};
  struct {
    const char* what;
    QString sheet;
    const char* message;
    bool destroyed;
  } cases[] = {
      {"five columns", columnsheet({{"x", v}, {"y", v}, {"xe", v}, {"ye", v}, {"z", v}}),
       "Multiple of four columns required (x, y, x err, y err)", false},
      {"y error one cell shorter", columnsheet({{"x", v}, {"y", v}, {"xe", v}, {"ye", {"1", "1"}}}),
       "Unequal number of points in x/y/xerr/yerr columns", true},
      // Equal lengths, but the y values stand a row lower than their x values.
      {"y starting a row lower",
       columnsheet({{"x", {"1", "2", "3", ""}},
                    {"y", {"", "1", "2", "3"}},
                    {"xe", {"1", "1", "1", ""}},
                    {"ye", {"1", "1", "1", ""}}}),
       "Unequal number of points in x/y/xerr/yerr columns", true},
  };
  for (const auto& c : cases) {
    errorbench bench(errorcommand);
    bench.sheet(c.sheet);
    TgraphXYerrorForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message}) << c.what;
    if (c.destroyed) {
      EXPECT_FALSE(w) << c.what;
    } else {
      ASSERT_TRUE(w) << c.what;
      EXPECT_FALSE(w->isVisible()) << c.what;
      EXPECT_FALSE(w->columns) << c.what;
    }
  }
}

}  // namespace test_graphxyerror
