#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <algorithm>

#include "analyses/curvefit/gausspackUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "graph/grpalette.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_gausspack {

constexpr Talphacolor red = 0xFFFF0000;

struct speciespackbench : taskbench<TspeciespackForm> {
  speciespackbench() : taskbench<TspeciespackForm>("Model/Species packing (Gaussian)") {}
};

QString fixture() { return filesheet("gausspack.txt", "\t-\t-\t-\t-\t-"); }

QStringList column(const Tresultgrid& g, int c) {
  QStringList cells;
  for (int r = 0; r < g.rowcount(); ++r)
    cells << g.cell(c, r);
  return cells;
}

std::vector<const grobject*> objectsof(grcontextP grc, otype kind) {
  std::vector<const grobject*> list;
  for (const auto& o : grc->grobjects)
    if (o->otyp == kind) list.push_back(o.get());
  return list;
}

// Gradient 1..12 with four taxa: A and B as fitted by R 4.2 nls from the window's start values
// (A: a 18.67325, u 5.439514, t 2.037249, R^2 0.9917793; B: 19.96494, 9.807121, 2.216054,
// 0.9966671); Z absent everywhere; S present at gradient 6 only, its tolerance (12 - 1)/100.
TEST(speciespack, tableoffourtaxa) {
  speciespackbench bench;
  bench.sheet(fixture());
  TspeciespackForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Species packing (Gaussian)");
  EXPECT_TRUE(bench.messages().texts().empty());
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 5);
  ASSERT_EQ(g.rowcount(), 5);
  EXPECT_EQ(column(g, 0), QStringList({"", "Optimum", "Tolerance", "Maximum", "R^2"}));
  QStringList a = column(g, 1), b = column(g, 2);
  a[2].remove('-');  // only t^2 enters the curve
  b[2].remove('-');
  EXPECT_EQ(a, QStringList({"A", "5.4395", "2.0372", "18.673", "0.99178"}));
  EXPECT_EQ(b, QStringList({"B", "9.8071", "2.2161", "19.965", "0.99667"}));
  EXPECT_EQ(column(g, 3), QStringList({"Z", "1", "1", "0", "NA"}));
  const QStringList s = column(g, 4);
  EXPECT_EQ(s.mid(0, 4), QStringList({"S", "6", "0.11", "7"}));

  // Running the command again rebuilds the list without duplicates.
  EXPECT_EQ(w->taxaCombo->count(), 5);
  bench.run();
  EXPECT_EQ(w->taxaCombo->count(), 5);
  EXPECT_EQ(w->taxaCombo->itemText(0), "All");
  EXPECT_EQ(w->taxaCombo->itemText(4), "S");
}

TEST(speciespack, curvesandpoints) {
  speciespackbench bench;
  bench.sheet(fixture());
  TspeciespackForm* w = bench.run();
  ASSERT_TRUE(w);
  grcontextP grc = w->PaintBox1->graph();
  // "All": one curve per taxon in the palette, with the legend and no points.
  TarrayCol palette;
  makepalette(palette, 4, grc->discretecolorscheme);
  auto curves = objectsof(grc, otype::Polyline);
  ASSERT_EQ(curves.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(curves[k]->Color, palette.at(k)) << k;
    EXPECT_EQ(curves[k]->pointlistx.size(), 200u);
    EXPECT_EQ(grc->legendcolors.at(k + 1), palette.at(k));
  }
  EXPECT_EQ(curves[0]->pointlistx.front(), 1);
  EXPECT_EQ(curves[0]->pointlistx.back(), 12);
  EXPECT_TRUE(grc->legend);
  ASSERT_TRUE(grc->legendstringlist);
  EXPECT_EQ(*grc->legendstringlist, QStringList({"A", "B", "Z", "S"}));
  EXPECT_TRUE(objectsof(grc, otype::Dot).empty());
  EXPECT_EQ(grc->xlabeltext, "Gradient");
  EXPECT_EQ(grc->ylabeltext, "Abundance");

  // One taxon: its red curve, its 12 points, its name as the title.
  bench.setoption("taxaCombo", "A");
  curves = objectsof(grc, otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->Color, red);
  EXPECT_FALSE(grc->legend);
  EXPECT_EQ(grc->title, "A");
  const auto points = objectsof(grc, otype::Dot);
  ASSERT_EQ(points.size(), 12u);
  EXPECT_EQ(points[4]->x1, 5);
  EXPECT_EQ(points[4]->y1, 19);
  const double peak = *std::max_element(curves[0]->pointlisty.begin(), curves[0]->pointlisty.end());
  EXPECT_NEAR(peak, 18.67, 0.01);

  // Flipped: the abundance runs along x for the curve and the points alike.
  bench.setoption("flipCheck", "true");
  EXPECT_TRUE(grc->flipaxes);
  curves = objectsof(grc, otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->pointlisty.front(), 1);
  EXPECT_EQ(curves[0]->pointlisty.back(), 12);
  EXPECT_NEAR(*std::max_element(curves[0]->pointlistx.begin(), curves[0]->pointlistx.end()), 18.67, 0.01);
  const auto flipped = objectsof(grc, otype::Dot);
  ASSERT_EQ(flipped.size(), 12u);
  EXPECT_EQ(flipped[4]->x1, 19);
  EXPECT_EQ(flipped[4]->y1, 5);
  // The abundance axis is the rounded one: now x. The points run from 0 (A at 12) to 19, which
  // round to 0..20; the point at 0 would sit on the frame, so the lower limit leaves it a fortieth
  // of the range, 0 - 19 / 40 = -0.475, while 20 already clears 19. The gradient, not rounded, runs
  // from 1 to 12 with 11 / 40 = 0.275 of room each side.
  EXPECT_DOUBLE_EQ(grc->xscalestart, -0.475);
  EXPECT_DOUBLE_EQ(grc->xscaleend, 20);
  EXPECT_DOUBLE_EQ(grc->yscalestart, 0.725);
  EXPECT_DOUBLE_EQ(grc->yscaleend, 12.275);
}

TEST(speciespack, missingvaluesandrefusals) {
  {
    // A missing gradient value takes its row out of every taxon and out of the span: S's
    // tolerance becomes (11 - 1)/100. A missing abundance drops that row from its taxon only.
    speciespackbench bench;
    bench.sheet(columnsheet({{"G", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", ""}},
                             {"S", {"0", "0", "0", "0", "0", "7", "0", "0", "0", "0", "0", "5"}},
                             {"T", {"", "0", "0", "0", "0", "4", "0", "0", "0", "0", "0", "0"}}}));
    TspeciespackForm* w = bench.run();
    ASSERT_TRUE(w);
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.colcount(), 3);
    EXPECT_EQ(column(g, 1).mid(0, 4), QStringList({"S", "6", "0.1", "7"}));
    EXPECT_EQ(column(g, 2).mid(0, 4), QStringList({"T", "6", "0.1", "4"}));
  }
  {
    speciespackbench bench;
    bench.sheet(fixture());
    TspeciespackForm* w = bench.run("A1:A12");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>({"Error: At least two columns required"}));
  }
  {
    // A taxon without a single complete pair has nothing to show and no curve.
    speciespackbench bench;
    bench.sheet(columnsheet({{"G", {"1", "2", "3", "4", ""}}, {"A", {"1", "3", "2", "0", "1"}}, {"E", {"", "", "", "", "5"}}}));
    TspeciespackForm* w = bench.run("A1:C5");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->TMSFMXGrid1->colcount(), 3);
    EXPECT_EQ(column(*w->TMSFMXGrid1, 2), QStringList({"E", "NA", "NA", "NA", "NA"}));
    EXPECT_EQ(objectsof(w->PaintBox1->graph(), otype::Polyline).size(), 1u);
  }
}

}  // namespace test_gausspack
