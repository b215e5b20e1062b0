// The "XY graph" window: pairs of columns as points, lines and overlays.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "analyses/plot/graphxyUnit.h"
#include "graph/graphprefUnit.h"
#include "graph/grpalette.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_graphxy {

const QString xycommand = "Plot/XY graph";
using xybench = commandbench<TgraphxyForm>;

bool pointkind(otype k) {
  return k != otype::Line && k != otype::Txt && k != otype::Polyline && k != otype::Polygon &&
         k != otype::Ellipse && k != otype::Rec;
}

std::vector<const grobject*> objects(const grcontext& grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

std::vector<const grobject*> pointobjects(const grcontext& grc) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (pointkind(o->otyp)) v.push_back(o.get());
  return v;
}

// Every object as text, for telling what an option changed.
QStringList described(const grcontext& grc) {
  QStringList v;
  for (const auto& o : grc.grobjects)
    v << QString("%1 %2 %3 %4 %5 %6 %7 %8")
             .arg(int(o->otyp))
             .arg(o->x1)
             .arg(o->y1)
             .arg(o->x2)
             .arg(o->y2)
             .arg(o->Color)
             .arg(o->tag)
             .arg(o->visible);
  return v;
}

TEST(graphxy, onepair) {
  xybench bench(xycommand);
  bench.fill(
      "\t\t\t-\t-\n\t\t\tlength\tweight\n\t\t\t\t\n#FF00FF00\tPlus\tr2\t1\t1000\n"
      "#FF0000FF\tSquare\tr3\t2\t0.01\nBlack\tX\tr4\t3\t-2",
      1, 1);
  TgraphxyForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "XY graph");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_FALSE(w->columnCheck->isEnabled());
  const grcontext& g = *w->grc;
  EXPECT_EQ(g.xlabeltext, "length");
  EXPECT_EQ(g.ylabeltext, "weight");
  EXPECT_FALSE(g.legend);
  EXPECT_EQ(g.discretecolorscheme, paletteblueyellow);
  // Each point in its own row's symbol and colour.
  auto pts = pointobjects(g);
  ASSERT_EQ(pts.size(), 3u);
  const otype kinds[] = {otype::Cross, otype::Square, otype::Crossx};
  const Talphacolor colours[] = {0xFF00FF00, 0xFF0000FF, 0xFF000000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pts[i]->otyp, kinds[i]);
    EXPECT_EQ(pts[i]->Color, colours[i]);
    EXPECT_EQ(pts[i]->tag, 1);
  }
  const auto labels = objects(g, otype::Txt);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->text, "r2");
  EXPECT_EQ(labels[0]->Color, 0xFF0000FFu);

  // By hand: log10 of 1000 and 0.01; -2 is put at 0.
  bench.setoption("logCheck", "true");
  pts = pointobjects(g);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_NEAR(pts[0]->y1, 3, 1e-12);
  EXPECT_NEAR(pts[1]->y1, -2, 1e-12);
  EXPECT_EQ(pts[2]->y1, 0);

  // "Labels" shows the blue names and touches nothing else.
  const QStringList before = described(g);
  bench.setoption("labelsCheck", "true");
  const QStringList after = described(g);
  ASSERT_EQ(before.size(), after.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    if (g.grobjects[i]->otyp == otype::Txt)
      EXPECT_TRUE(g.grobjects[i]->visible);
    else
      EXPECT_EQ(before[i], after[i]);
  }
}

// The second pair starts a row below the first: its points and labels are those of its own rows.
TEST(graphxy, pairstartingonalowerrow) {
  xybench bench(xycommand);
  bench.fill(
      "\t\t\t-\t-\t-\t-\n\t\t\tx1\ty1\tx2\ty2\n#FFFF0000\tDot\tr1\t1\t1\t\t\n"
      "#FF00FF00\tPlus\tr2\t2\t2\t5\t5\nBlack\tSquare\tr3\t3\t3\t6\t6",
      1, 1);
  TgraphxyForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  std::vector<std::pair<otype, Talphacolor>> second;
  for (const grobject* o : pointobjects(*w->grc))
    if (o->x1 >= 5) second.emplace_back(o->otyp, o->Color);
  EXPECT_EQ(second, (std::vector<std::pair<otype, Talphacolor>>{{otype::Cross, 0xFF00FF00},
                                                                {otype::Square, 0xFF000000}}));
  QStringList names;
  for (const grobject* o : objects(*w->grc, otype::Txt))
    if (o->x1r >= 5) names << o->text;
  EXPECT_EQ(names, QStringList({"r2", "r3"}));
}

TEST(graphxy, groupedbycolumns) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (int k = 1; k <= 34; ++k) {
    columns.push_back({QString("x%1").arg(k), {"1", "2"}});
    columns.push_back({QString("y%1").arg(k), {QString::number(k), QString::number(k + 1)}});
  }
  xybench bench(xycommand);
  bench.sheet(columnsheet(columns));
  TgraphxyForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->N2, 34);
  EXPECT_TRUE(w->columnCheck->isEnabled());
  const grcontext& g = *w->grc;
  EXPECT_FALSE(g.legend);
  EXPECT_EQ(g.xlabeltext, "x1");
  bench.setoption("columnCheck", "true");
  EXPECT_TRUE(g.legend);
  EXPECT_EQ(g.xlabeltext, "x1");  // kept from the plot before
  ASSERT_EQ(g.legendstringlist->size(), 34);
  EXPECT_EQ(g.legendstringlist->at(0), "x1");
  EXPECT_EQ(g.legendstringlist->at(33), "x34");
  TarrayCol palette;
  makepalette(palette, 34, paletteblueyellow);
  const auto pts = pointobjects(g);
  ASSERT_EQ(pts.size(), 68u);
  EXPECT_EQ(pts[0]->otyp, otype::Dot);
  EXPECT_EQ(pts[2]->otyp, otype::Cross);
  EXPECT_EQ(pts[32]->otyp, otype::Dot);    // pair 17
  EXPECT_EQ(pts[34]->otyp, otype::Cross);  // pair 18
  EXPECT_EQ(pts[34]->Color, palette[17]);
  EXPECT_EQ(g.legendcolors[18], palette[17]);
}

// The van Krevelen curves' formulas worked by hand: III at (20 + 140*30/50 + 50, 75*(1 - 0.04)); II and I at
// x(40) + 5 of their quintic curves, heights 1.3*536 - 70 and 900*41/40.
TEST(graphxy, vankrevelen) {
  xybench bench(xycommand);
  bench.sheet(columnsheet({{"OI", {"20", "60", "120"}}, {"HI", {"700", "300", "50"}}}));
  TgraphxyForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("vankrevelenCheck", "true");
  const grcontext& g = *w->grc;
  std::vector<const grobject*> red;
  for (const auto& o : g.grobjects)
    if (o->Color == 0xFFFF0000) red.push_back(o.get());
  ASSERT_EQ(red.size(), 6u);
  const otype order[] = {otype::Txt,      otype::Polyline, otype::Txt,
                         otype::Polyline, otype::Polyline, otype::Txt};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(red[i]->otyp, order[i]) << i;
    EXPECT_EQ(red[i]->tag, 1);
  }
  EXPECT_EQ(red[1]->pointlistx.size(), 50u);
  EXPECT_EQ(red[3]->pointlistx.size(), 40u);
  EXPECT_EQ(red[4]->pointlistx.size(), 40u);
  struct {
    const char* text;
    double x, y;
  } labels[] = {{"III", 154, 72}, {"II", 62.4383, 626.8}, {"I", 36.6615, 922.5}};
  const int at[] = {0, 2, 5};
  for (int i = 0; i < 3; ++i) {
    const grobject* t = red[at[i]];
    EXPECT_EQ(t->text, labels[i].text);
    EXPECT_TRUE(t->visible);
    EXPECT_NEAR(t->x1r, labels[i].x, 1e-4) << labels[i].text;
    EXPECT_NEAR(t->y1r, labels[i].y, 1e-4) << labels[i].text;
  }
  EXPECT_EQ(g.xscalestart, 0);
  EXPECT_EQ(g.yscalestart, 0);
  EXPECT_GE(g.yscaleend, 922.5);

  // A sample with an oxygen index of 0 would sit on the frame: x starts a fortieth of the range
  // below 0 instead; the hydrogen indices (50 and up, more than a fortieth of about 1000 above 0)
  // leave y at 0.
  xybench zero(xycommand);
  zero.sheet(columnsheet({{"OI", {"0", "60", "120"}}, {"HI", {"700", "300", "50"}}}));
  TgraphxyForm* z = zero.run();
  ASSERT_TRUE(z);
  zero.setoption("vankrevelenCheck", "true");
  EXPECT_NEAR(z->grc->xscalestart, -z->grc->xscaleend / 40, 1e-9);
  EXPECT_EQ(z->grc->yscalestart, 0);
}

TEST(graphxy, hullspergroup) {
  xybench bench(xycommand);
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/xyhulls.dat")));
  TgraphxyForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  bench.setoption("convexCheck", "true");
  auto hulls = objects(*w->grc, otype::Polygon);
  ASSERT_EQ(hulls.size(), 4u);
  const Talphacolor colours[] = {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hulls[i]->Color, colours[i]);
    EXPECT_EQ(hulls[i]->tag, 0);
    EXPECT_EQ(hulls[i]->pointlistx.size(), 3u);
  }
  EXPECT_EQ(hulls[2]->pointlistx[0], 10);  // the second pair's hulls stand at its own points

  // Group labels come from the group column also when the pairs are the groups.
  bench.setoption("grouplabelsCheck", "true");
  bench.setoption("columnCheck", "true");
  hulls = objects(*w->grc, otype::Polygon);
  ASSERT_EQ(hulls.size(), 2u);
  TarrayCol palette;
  makepalette(palette, 2, paletteblueyellow);
  EXPECT_EQ(hulls[0]->Color, palette[0]);
  EXPECT_EQ(hulls[1]->Color, palette[1]);
  QStringList names;
  for (const auto& o : w->grc->grobjects)
    if (o->tag == 3) names << o->text;
  EXPECT_EQ(names, QStringList({"a", "b", "a", "b"}));

  // "Filled regions" replots through the window: the old objects are gone, the new ones filled.
  ASSERT_TRUE(bench.click("graphsetButton"));
  auto* pref = qobject_cast<TgraphprefForm*>(w->grc->prefForm.data());
  ASSERT_TRUE(pref);
  const grobject* old = w->grc->grobjects.front().get();
  w->grc->grobjects.push_back(std::make_unique<grobject>());
  const std::size_t count = w->grc->grobjects.size();
  pref->filledregionsCheck->setChecked(true);
  EXPECT_TRUE(w->grc->filledpoly);
  EXPECT_EQ(w->grc->grobjects.size(), count - 1);
  EXPECT_NE(w->grc->grobjects.front().get(), old);

  // A scheme chosen there lasts until the next run.
  pref->schemeCombo->setCurrentIndex(palettegrays);
  makepalette(palette, 2, palettegrays);
  EXPECT_EQ(objects(*w->grc, otype::Polygon)[0]->Color, palette[0]);
  w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->grc->discretecolorscheme, paletteblueyellow);
  EXPECT_FALSE(w->grc->filledpoly);
}

// Refusals leave the window hidden and free the copy.
TEST(graphxy, refusals) {
  struct {
    const char* range;
    const char* message;
  } cases[] = {
      {"A1:C10", "Error: Even number of columns required"},
      {"A1:B10", "Error: Unequal number of points in x/y columns"},
      {"C1:D10", "Error: Unequal number of points in x/y columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    xybench bench(xycommand);
    bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/xyrefused.dat")));
    TgraphxyForm* w = bench.run(c.range);
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{c.message});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
}

}  // namespace test_graphxy
