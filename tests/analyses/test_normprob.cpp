// The "Normal probability plot" window: the order statistic medians, the correlation report, the
// reference line, each point in its own row's symbol, and the series without a correlation.
#include <gtest/gtest.h>

#include "analyses/plot/normprobUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grpalette.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_normprob {

const QString normprobcommand = "Plot/Normal probability plot";
using normprobbench = commandbench<TnormprobForm>;

std::vector<const grobject*> objects(const grcontext& grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

// The medians are the normal quantiles of 1 - 0.5^(1/5), (i - 0.3175)/5.365 and 0.5^(1/5); scipy:
// norm.ppf of those gives -1.12899754, -0.48565271, 0, 0.48565271, 1.12899754, probplot's r is
// 0.905784 and the line's slope sd(y)/sd(m) is 4.068277. The program's inverse normal takes one
// correction step, so it agrees with scipy to the digits shown.
TEST(normprob, fivevaluesinrowsoftheirown) {
  normprobbench bench(normprobcommand);
  bench.fill(
      "\t\t\t-\n\t\t\tx\n#FFFF0000\tDot\tr1\t4\n#FF0000FF\tPlus\tr2\t10\n#FF00FF00\tSquare\tr3\t1\n"
      "#FF000000\tX\tr4\t3\n#FF00FFFF\tTriangle\tr5\t2",
      1, 1);
  TnormprobForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Normal probability plot");
  EXPECT_TRUE(bench.control("helpButton"));  // every graph window has its page
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tresultgrid& grid = *w->TMSFMXGrid;
  EXPECT_EQ(grid.rowcount(), 100);
  EXPECT_EQ(grid.colcount(), 2);
  EXPECT_EQ(grid.fixedrows(), 1);
  EXPECT_EQ(grid.cell(0, 0), "NOSM");
  EXPECT_EQ(grid.cell(1, 0), "x");  // the lone series keeps the column's name
  const double medians[] = {-1.12899754, -0.48565271, 0, 0.48565271, 1.12899754};
  const char* sorted[] = {"1", "2", "3", "4", "10"};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(grid.cell(0, i).toDouble(), medians[i - 1], 5e-6) << i;
    EXPECT_EQ(grid.cell(1, i), sorted[i - 1]);
  }
  EXPECT_EQ(grid.cell(0, 1), "-1.129");  // six digits, trailing zeros dropped
  EXPECT_EQ(w->TMSFMXHTMLText1->plaintext(), "Correlation coefficient\r\n\r\nx\t0.9058\r\n");

  const grcontext& g = *w->grc;
  const auto lines = objects(g, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Color, 0xFFFF0000u);
  EXPECT_NEAR((lines[0]->y2 - lines[0]->y1) / (lines[0]->x2 - lines[0]->x1), 4.068277, 1e-5);
  EXPECT_NEAR(lines[0]->x1, -1.12899754, 5e-6);
  // Through the two means: 4 at the mean median, which is about 0.
  EXPECT_NEAR((lines[0]->y1 + lines[0]->y2) / 2, 4, 1e-6);
  EXPECT_EQ(g.xlabeltext, "Normal order statistic medians");
  EXPECT_EQ(g.ylabeltext, "Sample values");
  EXPECT_FALSE(g.legend);

  // Sorted, each point wears its own row's symbol and colour.
  struct {
    otype kind;
    double y;
    Talphacolor colour;
  } expected[] = {{otype::Square, 1, 0xFF00FF00},
                  {otype::Triangle, 2, 0xFF00FFFF},
                  {otype::Crossx, 3, 0xFF000000},
                  {otype::Dot, 4, 0xFFFF0000},
                  {otype::Cross, 10, 0xFF0000FF}};
  std::vector<const grobject*> points;
  for (const auto& o : g.grobjects)
    if (o->otyp != otype::Line) points.push_back(o.get());
  ASSERT_EQ(points.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(points[i]->otyp, expected[i].kind) << i;
    EXPECT_EQ(points[i]->y1, expected[i].y);
    EXPECT_EQ(points[i]->Color, expected[i].colour);
  }
}

// Equal values: the message at every replot, "N/A", no line and the points still drawn. One value:
// "N/A" without a message. Two columns: legend, headers and lines in the palette colours.
TEST(normprob, serieswithoutacorrelation) {
  normprobbench bench(normprobcommand);
  bench.sheet(columnsheet({{"flat", {"3", "3", "3"}}, {"one", {"7"}}, {"ok", {"1", "2", "4"}}}));
  TnormprobForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero standard deviation on Y"});
  // By hand: the medians of three values are -z, 0, z, so r is that of (-1, 0, 1) and (1, 2, 4):
  // 1.5 / sqrt(42 / 18) = 0.98198.
  EXPECT_EQ(w->TMSFMXHTMLText1->plaintext(),
            "Correlation coefficient\r\n\r\nflat\tN/A\r\none\tN/A\r\nok\t0.982\r\n");
  const grcontext& g = *w->grc;
  EXPECT_TRUE(g.legend);
  EXPECT_EQ(*g.legendstringlist, QStringList({"flat", "one", "ok"}));
  const auto lines = objects(g, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  TarrayCol palette;
  makepalette(palette, 3, g.discretecolorscheme);
  EXPECT_EQ(lines[0]->Color, palette[2]);
  EXPECT_EQ(g.grobjects.size(), 3u + 1u + 3u + 1u);  // points of each series and one line
  const Tresultgrid& grid = *w->TMSFMXGrid;
  EXPECT_EQ(grid.colcount(), 6);
  EXPECT_EQ(grid.cell(2, 0), "NOSM");
  EXPECT_EQ(grid.cell(3, 0), "one");
  EXPECT_NEAR(grid.cell(2, 1).toDouble(), 0, 1e-6);  // the inverse normal of 0.5
  EXPECT_TRUE(grid.cell(2, 2).isEmpty());
  bench.messages().clear();
  w->grc->plotcallback();
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero standard deviation on Y"});
}

}  // namespace test_normprob
