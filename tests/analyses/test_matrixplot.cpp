// The "Matrix plot" window: the block as a raster of gradient colours, row 1 at the top.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "analyses/plot/matrixplotUnit.h"
#include "graph/graphprefUnit.h"
#include "graph/grraster.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_matrixplot {

const QString matrixcommand = "Plot/Matrix plot";
using matrixbench = commandbench<TmatrixplotForm>;

QString block(const std::vector<QStringList>& rows) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (qsizetype j = 0; j < rows[0].size(); ++j) {
    QStringList cells;
    for (const QStringList& r : rows)
      cells << r.value(j);
    columns.push_back({QString("c%1").arg(j + 1), cells});
  }
  return columnsheet(columns);
}

// The raster over x 0..c and y -r..0, its colour scale over the values, with the y numbers negated.
TEST(matrixplot, raster) {
  const struct {
    const char* what;
    std::vector<QStringList> rows;
    double lo, hi;
  } cases[] = {
      {"2 x 2", {{"1", "2"}, {"3", "4"}}, 1, 4},
      {"1 x 1", {{"-3.5"}}, -3.5, -3.5},
      {"missing cell", {{"5", ""}, {"-1", "2"}, {"0", "7"}}, -1, 7},
      // Values beyond a million: the range is still the values' own.
      {"millions", {{"2000000", "3000000"}, {"2500000", "4000000"}}, 2000000, 4000000},
      {"below minus a million", {{"-2000000", "-3000000"}, {"-2500000", "-4000000"}}, -4000000, -2000000},
  };
  for (const auto& c : cases) {
    matrixbench bench(matrixcommand);
    bench.sheet(block(c.rows));
    TmatrixplotForm* w = bench.run();
    ASSERT_TRUE(w) << c.what;
    EXPECT_TRUE(bench.messages().messages.empty()) << c.what;
    EXPECT_TRUE(w->isVisible()) << c.what;
    const double r = static_cast<double>(c.rows.size()), cols = static_cast<double>(c.rows[0].size());
    for (bool smooth : {false, true}) {
      bench.setoption("interCheck", smooth ? "true" : "false");
      const grcontext& g = *w->grc;
      const auto m = objectsof(g, otype::Matrix);
      ASSERT_EQ(m.size(), 1u) << c.what;
      EXPECT_EQ(m[0]->x1, 0) << c.what;
      EXPECT_EQ(m[0]->y1, -r) << c.what;
      EXPECT_EQ(m[0]->x2, cols) << c.what;
      EXPECT_EQ(m[0]->y2, 0) << c.what;
      EXPECT_EQ(m[0]->tag, 0);
      EXPECT_EQ(m[0]->symbol, rasternoclip);
      EXPECT_EQ(m[0]->colormapped, smooth) << c.what;
      // Row 1 of the block is matrix row 1, drawn at the top.
      EXPECT_EQ(m[0]->matrix[1][1], c.rows[0][0].toDouble()) << c.what;
      EXPECT_EQ(g.xscalestart, 0);
      EXPECT_EQ(g.xscaleend, cols);
      EXPECT_EQ(g.yscalestart, -r);
      EXPECT_EQ(g.yscaleend, 0);
      EXPECT_TRUE(g.colorscale);
      EXPECT_EQ(g.colorscalemin, c.lo) << c.what;
      EXPECT_EQ(g.colorscalemax, c.hi) << c.what;
      EXPECT_TRUE(g.negativey);
      EXPECT_FALSE(g.plotcallback);
      EXPECT_TRUE(objectsof(g, otype::Polyline).empty());
    }
  }
}

// Contours are black under "Cold-hot"; another scheme chosen in the preferences turns them blue
// only when the window next redraws, since the window is no replot of its graph's.
TEST(matrixplot, contours) {
  matrixbench bench(matrixcommand);
  bench.sheet(
      block({{"1", "2", "3", "4"}, {"2", "3", "4", "5"}, {"3", "4", "5", "6"}, {"4", "5", "6", "7"}}));
  TmatrixplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("contoursCheck", "true");
  auto lines = objectsof(*w->grc, otype::Polyline);
  // Levels 1 + k 6/11, k = 1..10, each one line across the block's diagonal bands.
  ASSERT_EQ(lines.size(), 10u);
  for (const grobject* l : lines) {
    EXPECT_EQ(l->Color, 0xFF000000u);
    EXPECT_EQ(l->tag, 2);
    for (std::size_t k = 0; k < l->pointlistx.size(); ++k) {
      EXPECT_GE(l->pointlistx[k], 0);
      EXPECT_LE(l->pointlistx[k], 4);
      EXPECT_GE(l->pointlisty[k], -4);
      EXPECT_LE(l->pointlisty[k], 0);
    }
  }
  ASSERT_TRUE(bench.click("graphsetButton"));
  auto* pref = qobject_cast<TgraphprefForm*>(w->grc->prefForm.data());
  ASSERT_TRUE(pref);
  pref->colorCombo->setCurrentIndex(1);
  EXPECT_EQ(w->grc->colorscheme, 1);
  EXPECT_EQ(objectsof(*w->grc, otype::Polyline)[0]->Color, 0xFF000000u);
  bench.setoption("interCheck", "true");
  lines = objectsof(*w->grc, otype::Polyline);
  ASSERT_EQ(lines.size(), 10u);
  for (const grobject* l : lines)
    EXPECT_EQ(l->Color, 0xFF0000FFu);
}

// The names along the axes in place of numbers, each in the middle of its column or band; the row
// names in their rows' colours.
TEST(matrixplot, labels) {
  matrixbench bench(matrixcommand);
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/matrixplot.dat")));
  TmatrixplotForm* w = bench.run();
  ASSERT_TRUE(w);
  const grcontext& g = *w->grc;
  EXPECT_EQ(g.xlabeloffset, -0.5);
  EXPECT_FALSE(g.xlabels);
  EXPECT_FALSE(g.ylabels);
  EXPECT_EQ(g.colorscalemin, 1);
  EXPECT_EQ(g.colorscalemax, 6);
  bench.setoption("xlabelsCheck", "true");
  EXPECT_TRUE(g.xlabels);
  EXPECT_FALSE(g.ylabels);
  EXPECT_EQ(g.M, 3);
  EXPECT_EQ(*g.xlabelstringlist, QStringList({"c1", "c2", "c3"}));
  bench.setoption("ylabelsCheck", "true");
  EXPECT_TRUE(g.ylabels);
  EXPECT_EQ(g.N, 2);
  EXPECT_EQ(*g.ylabelstringlist, QStringList({"first", "second"}));
  ASSERT_GE(g.ylabelcolors.length(), 3);
  EXPECT_EQ(g.ylabelcolors[1], 0xFFFF0000u);
  EXPECT_EQ(g.ylabelcolors[2], 0xFF00FF00u);
  bench.setoption("xlabelsCheck", "false");
  EXPECT_FALSE(g.xlabels);
  EXPECT_TRUE(g.ylabels);
}

// A block without a number never reaches the window.
TEST(matrixplot, nonumbers) {
  matrixbench bench(matrixcommand);
  bench.sheet(block({{"", "?"}, {"?", ""}}));
  TmatrixplotForm* w = bench.run("A1:B2");
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No valid data in array"});
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->arr);
}

}  // namespace test_matrixplot
