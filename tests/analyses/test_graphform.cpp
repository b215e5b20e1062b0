// The "Graph" window and the parts every plot window shares: the value transforms, the rows the
// plotted values came from and the fresh graph of every run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

#include "analyses/common/plotframe.h"
#include "analyses/plot/graphformUnit.h"
#include "graph/graphprefUnit.h"
#include "graph/grpalette.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_graphform {

const QString graphcommand = "Plot/Graph";
using graphbench = commandbench<TgraphForm>;

constexpr double M = missingvalue;

std::vector<const grobject*> objects(const grcontext& grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc.grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

// The point symbols of the graph as (kind, x, y), in the order they were added.
struct Tpoint {
  otype kind;
  double x, y;
  bool operator==(const Tpoint&) const = default;
};
std::vector<Tpoint> points(const grcontext& grc) {
  std::vector<Tpoint> v;
  for (const auto& o : grc.grobjects)
    if (o->tag == 2 && o->otyp != otype::Line && o->otyp != otype::Rec) v.push_back({o->otyp, o->x1, o->y1});
  return v;
}

QString tensheet(int columns) {
  std::vector<std::pair<QString, QStringList>> c = {{"a", {}}, {"b", {}}, {"c", {}}};
  for (int i = 1; i <= 10; ++i) {
    c[0].second << QString::number(i);
    c[1].second << QString::number(11 - i);
    c[2].second << QString::number(i % 3 + 1);
  }
  c.resize(columns);
  return columnsheet(c);
}

TarrayD values(std::initializer_list<double> v) {
  TarrayD a(static_cast<std::ptrdiff_t>(v.size()) + 1, 0.0);
  std::copy(v.begin(), v.end(), a.begin() + 1);
  return a;
}

TEST(graphform, twocolumnsdefaults) {
  graphbench bench(graphcommand);
  bench.sheet(tensheet(2));
  TgraphForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Graph");
  EXPECT_TRUE(bench.control("helpButton"));  // every graph window has its page
  EXPECT_TRUE(bench.messages().messages.empty());
  const grcontext& g = *w->grc;
  TarrayCol pastels;
  makepalette(pastels, 2, palettepastels);
  int first = 0, second = 0;
  for (const grobject* o : objects(g, otype::Line)) {
    EXPECT_EQ(o->tag, 1);
    if (o->Color == pastels[0]) ++first;
    if (o->Color == pastels[1]) ++second;
  }
  EXPECT_EQ(first, 9);
  EXPECT_EQ(second, 9);
  EXPECT_EQ(objects(g, otype::Line).size(), 18u);
  EXPECT_TRUE(g.legend);
  EXPECT_EQ(*g.legendstringlist, QStringList({"a", "b"}));
  EXPECT_EQ(g.legendcolors[2], pastels[1]);
  EXPECT_TRUE(g.title.isEmpty());
  EXPECT_EQ(g.xscalestart, 1);
  EXPECT_EQ(g.xscaleend, 10);
  // Rounded outward by the engine's rule, by hand: 1..10 over the power 10 rounds to 0..20, more
  // than twice the range, so each end moves out by a tenth of the range instead.
  EXPECT_NEAR(g.yscalestart, 0.1, 1e-12);
  EXPECT_NEAR(g.yscaleend, 10.9, 1e-12);
  // Copy: the bitmap as last rendered.
  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->image(), g.bitmap);
}

// Three bars share the half unit around their position: by hand 5 - 0.25 + (k - 1)/6 .. + k/6.
TEST(graphform, barsbesideeachother) {
  graphbench bench(graphcommand);
  bench.sheet(tensheet(3));
  TgraphForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("lineCheck", "false");
  bench.setoption("barsCheck", "true");
  const double spans[3][2] = {{4.75, 4.916667}, {4.916667, 5.083333}, {5.083333, 5.25}};
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "flipped" : "upright");
    bench.setoption("flipCheck", flip ? "true" : "false");
    const grcontext& g = *w->grc;
    const auto rects = objects(g, otype::Rec);
    ASSERT_EQ(rects.size(), 30u);
    int found = 0;
    for (const grobject* r : rects) {
      const double lo = flip ? std::min(r->y1, r->y2) : std::min(r->x1, r->x2);
      const double hi = flip ? std::max(r->y1, r->y2) : std::max(r->x1, r->x2);
      for (const auto& s : spans)
        if (std::abs(lo - s[0]) < 1e-6 && std::abs(hi - s[1]) < 1e-6) ++found;
    }
    EXPECT_EQ(found, 3);
    EXPECT_EQ(flip ? g.yscalestart : g.xscalestart, 0);
    EXPECT_EQ(flip ? g.yscaleend : g.xscaleend, 11);
    EXPECT_TRUE(g.flipaxes == flip);
  }
}

// By hand from the two rules; "both" averages the logs: (2 + 1 + 2)/3 etc.
TEST(graphform, valuetransforms) {
  struct Tcase {
    const char* what;
    QStringList cells;
    TarrayD in;
    bool log, avg;
    std::vector<double> out;
  } cases[] = {
      {"log", {"100", "0", "-3", "10"}, values({100, 0, -3, 10}), true, false, {2, 0, 0, 1}},
      {"average", {"3", "6", "9", "12"}, values({3, 6, 9, 12}), false, true, {4, 6, 9, 11}},
      {"average over a gap", {"3", "?", "9"}, values({3, M, 9}), false, true, {3, M, 9}},
      {"both", {"10", "100", "1000"}, values({10, 100, 1000}), true, true, {4.0 / 3, 2, 8.0 / 3}},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.what);
    TarrayD v = c.in;
    transformvalues(v, c.log, c.avg);
    ASSERT_EQ(v.length(), static_cast<std::ptrdiff_t>(c.out.size()) + 1);
    for (std::size_t i = 0; i < c.out.size(); ++i)
      EXPECT_NEAR(v[static_cast<std::ptrdiff_t>(i) + 1], c.out[i], 1e-12) << i;

    // The same through the window, read off the points of the lone series.
    graphbench bench(graphcommand);
    bench.sheet(columnsheet({{"v", c.cells}}));
    TgraphForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("pointsCheck", "true");
    bench.setoption("logCheck", c.log ? "true" : "false");
    bench.setoption("avgCheck", c.avg ? "true" : "false");
    std::vector<Tpoint> expected;
    for (std::size_t i = 0; i < c.out.size(); ++i)
      if (c.out[i] != M) expected.push_back({otype::Dot, double(i + 1), c.out[i]});
    // The line joins the known values, across a gap.
    const auto lines = objects(*w->grc, otype::Line);
    ASSERT_EQ(lines.size(), expected.size() - 1);
    EXPECT_EQ(lines.back()->x2, expected.back().x);
    const auto got = points(*w->grc);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, expected[i].x);
      EXPECT_NEAR(got[i].y, expected[i].y, 1e-12);
    }
  }
}

TEST(graphform, sharedhelpers) {
  EXPECT_EQ(seriessymbol(1), "Dot");
  EXPECT_EQ(seriessymbol(16), "Fill diamond");
  EXPECT_EQ(seriessymbol(17), "Dot");
  EXPECT_EQ(seriessymbol(18), "Plus");
  Tcolumns set;
  set.firstrow = 3;
  set.numrows = 4;
  set.rownames = {"r1", "r2", "r3", "r4"};
  set.rowsymbols = {"Dot", "Plus", "Square", "X"};
  set.rowcolors = TarrayCol{0, 1, 2, 3, 4};
  set.group1nums = TarrayI{0, 1, 2, missinggroup, 1};
  Tcolumn c;
  c.firstrow = 4;  // one row below the block's first
  c.nall = 3;
  const Tvaluerows a = rowattributes(set, valuerows(set, c));
  EXPECT_EQ(a.names, QStringList({"r2", "r3", "r4"}));
  EXPECT_EQ(a.symbols, QStringList({"Plus", "Square", "X"}));
  EXPECT_EQ(elements(a.colors), (std::vector<Talphacolor>{2, 3, 4}));
  EXPECT_EQ(elements(a.groups), (std::vector<std::int32_t>{2, missinggroup, 1}));
  c.nall = 4;  // a value beyond the block is refused, not read from past the lists
  EXPECT_THROW(rowattributes(set, valuerows(set, c)), rangeerror);
}

TEST(graphform, groupsplit) {
  graphbench bench(graphcommand);
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/graphgroups.dat")));
  // Checked in a run of two columns, the two boxes are cleared and greyed by the split.
  TgraphForm* w = bench.run("A1:D9");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->columns && w->arr);  // both copies taken
  bench.setoption("rowsCheck", "true");
  bench.setoption("xlabelsCheck", "true");
  w = bench.run("A1:C9");
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_FALSE(w->rowsCheck->isChecked());
  EXPECT_FALSE(w->rowsCheck->isEnabled());
  EXPECT_FALSE(w->xlabelsCheck->isChecked());
  EXPECT_FALSE(w->xlabelsCheck->isEnabled());
  const grcontext& g = *w->grc;
  ASSERT_EQ(w->columns->numcolumns, 4);
  EXPECT_TRUE(g.legend);
  EXPECT_EQ(*g.legendstringlist, QStringList({"A", "A", "B", "B"}));
  EXPECT_TRUE(g.title.isEmpty());
  // AX holds rows 1 and 5, AY 2 and 6, BX 3 and 7, BY 4 and 8: one line each.
  TarrayCol palette;
  makepalette(palette, 4, palettepastels);
  const auto lines = objects(g, otype::Line);
  ASSERT_EQ(lines.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(lines[k]->y1, k + 1);
    EXPECT_EQ(lines[k]->y2, k + 5);
    EXPECT_EQ(lines[k]->Color, palette[k]);
  }
  // Each point in the symbol of its own row, and the empty row above the values lends none.
  bench.setoption("pointsCheck", "true");
  EXPECT_EQ(points(g), (std::vector<Tpoint>{{otype::Dot, 1, 1},
                                            {otype::Triangle, 2, 5},
                                            {otype::Cross, 1, 2},
                                            {otype::Circle, 2, 6},
                                            {otype::Square, 1, 3},
                                            {otype::Diamond, 2, 7},
                                            {otype::Crossx, 1, 4},
                                            {otype::Star, 2, 8}}));
  for (const auto& o : w->grc->grobjects) {
    if (o->tag != 2) continue;
    EXPECT_EQ(o->Color, palette[(int(o->y1) - 1) % 4]);
  }
}

TEST(graphform, onecolumnwithoutgroups) {
  graphbench bench(graphcommand);
  bench.sheet(columnsheet({{"v", {"1", "2", "3"}}}));
  TgraphForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->columns->numcolumns, 1);
  EXPECT_EQ(w->grc->title, "All");
  EXPECT_FALSE(w->grc->legend);
  EXPECT_EQ(objects(*w->grc, otype::Line).size(), 2u);
  EXPECT_FALSE(w->rowsCheck->isEnabled());
}

TEST(graphform, rowmode) {
  graphbench bench(graphcommand);
  bench.fill("\t\t\t-\t-\t-\n\t\t\tp\tq\tr\n#FFFF0000\tDot\tfirst\t1\t2\t3\n#FF0000FF\tPlus\tsecond\t4\t5\t6",
             1, 1);
  TgraphForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->rowsCheck->isEnabled());
  bench.setoption("rowsCheck", "true");
  bench.setoption("lineCheck", "false");
  bench.setoption("barsCheck", "true");
  const grcontext& g = *w->grc;
  const auto rects = objects(g, otype::Rec);
  ASSERT_EQ(rects.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rects[i]->Color, 0xFFFF0000u);
    EXPECT_EQ(rects[i + 3]->Color, 0xFF0000FFu);
  }
  EXPECT_EQ(g.xscalestart, 0);
  EXPECT_EQ(g.xscaleend, 4);
  EXPECT_FALSE(g.xlabels);
  bench.setoption("xlabelsCheck", "true");
  EXPECT_TRUE(g.xlabels);
  EXPECT_EQ(g.M, 3);
  EXPECT_EQ(*g.xlabelstringlist, QStringList({"p", "q", "r"}));
  EXPECT_TRUE(g.title.isEmpty());

  // Points of a row in its own symbol and colour, turned with the axes.
  bench.setoption("barsCheck", "false");
  bench.setoption("pointsCheck", "true");
  bench.setoption("flipCheck", "true");
  EXPECT_EQ(points(g), (std::vector<Tpoint>{{otype::Dot, 1, 1},
                                            {otype::Dot, 2, 2},
                                            {otype::Dot, 3, 3},
                                            {otype::Cross, 4, 1},
                                            {otype::Cross, 5, 2},
                                            {otype::Cross, 6, 3}}));

  // One selected row names the graph.
  w = bench.run("A2:C2");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->rowsCheck->isChecked());
  EXPECT_EQ(w->grc->title, "second");
}

// Rows of a Group column get a key of the groups (name and first row's symbol): in column mode
// only with "Points", the symbols in black since the series colours are the legend's; in row mode
// in the rows' own colours; a lone column split by its groups has the legend for its key.
TEST(graphform, groupkeyofrows) {
  graphbench bench(graphcommand);
  bench.fill(
      "\t\t\t-\t-\tGroup\n\t\t\tp\tq\tg\n#FFFF0000\tDot\tr1\t1\t2\ta\n"
      "#FF0000FF\tPlus\tr2\t4\t5\tb\n#FF0000FF\tSquare\tr3\t3\t1\tb",
      1, 1);
  using key = std::tuple<QString, QString, Talphacolor>;
  auto keys = [](const TgraphForm* w) {
    std::vector<key> v;
    for (const auto& k : w->grc->groupkeys)
      v.emplace_back(k.name, k.symbol, k.color);
    return v;
  };
  TgraphForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(keys(w).empty());  // lines only: no symbol to explain
  bench.setoption("pointsCheck", "true");
  EXPECT_EQ(keys(w), (std::vector<key>{{"a", "Dot", opaqueblack}, {"b", "Plus", opaqueblack}}));
  bench.setoption("pointsCheck", "false");
  bench.setoption("rowsCheck", "true");
  EXPECT_EQ(keys(w), (std::vector<key>{{"a", "Dot", 0xFFFF0000u}, {"b", "Plus", 0xFF0000FFu}}));
  w = bench.run("cols:A,C");
  ASSERT_TRUE(w);
  bench.setoption("pointsCheck", "true");
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"a", "b"}));
  EXPECT_TRUE(keys(w).empty());
}

// A preferences change replots through the window, and the next run starts from the defaults.
TEST(graphform, freshgraphperrun) {
  graphbench bench(graphcommand);
  bench.sheet(tensheet(2));
  TgraphForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.click("graphsetButton"));
  auto* pref = qobject_cast<TgraphprefForm*>(w->grc->prefForm.data());
  ASSERT_TRUE(pref);
  pref->schemeCombo->setCurrentIndex(paletteprimaries);
  TarrayCol primaries;
  makepalette(primaries, 2, paletteprimaries);
  EXPECT_EQ(objects(*w->grc, otype::Line)[0]->Color, primaries[0]);
  w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->grc->discretecolorscheme, palettepastels);
  TarrayCol pastels;
  makepalette(pastels, 2, palettepastels);
  EXPECT_EQ(objects(*w->grc, otype::Line)[0]->Color, pastels[0]);
}

}  // namespace test_graphform
