// The "Radar chart" window: a spoke per column, a polygon per row through its values on the spokes.
#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>
#include <numbers>

#include "analyses/plot/radarUnit.h"
#include "app/bottompanel.h"
#include "app/helpUnit.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/helpbase.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_radar {

const QString radarcommand = "Plot/Radar chart";
using radarbench = commandbench<TradarForm>;
// Colour and tag together are how the helpers below tell the chart's lines and texts apart, so a
// new default colour for spokes, labels or rings has to be followed here.
constexpr Talphacolor black = 0xFF000000;
constexpr Talphacolor blue = 0xFF0000FF;
constexpr Talphacolor grey = 0xFF808080;

// Picks out the black lines with tag 1. The pointers are borrowed from w->grc, so the tests
// collect them again after each option change instead of keeping them.
std::vector<const grobject*> spokes(const TradarForm* w) {
  std::vector<const grobject*> v;
  for (const grobject* o : objectsof(*w->grc, otype::Line))
    if (o->Color == black && o->tag == 1) v.push_back(o);
  return v;
}

// Takes the grey lines with tag 0, the straight pieces of the rings. Rings drawn as circles are
// Ellipse objects and never show up here.
std::vector<const grobject*> ringlines(const TradarForm* w) {
  std::vector<const grobject*> v;
  for (const grobject* o : objectsof(*w->grc, otype::Line))
    if (o->Color == grey && o->tag == 0) v.push_back(o);
  return v;
}

// The spoke labels (blue) and the ring values (black, centred).
QStringList texts(const TradarForm* w, Talphacolor colour) {
  // All three alignments are gathered because the label of a left-pointing spoke is TxtRight,
  // unlike its neighbours. The order is that of grobjects, which the list comparisons rely on.
  QStringList s;
  for (const auto& o : w->grc->grobjects)
    if ((o->otyp == otype::Txt || o->otyp == otype::TxtRight || o->otyp == otype::TxtCenter) &&
        o->Color == colour)
      s << o->text;
  return s;
}

TEST(radar, onerowoffourcolumns) {
  radarbench bench(radarcommand);
  // The largest value, 4, is the c of the comments below: spoke length, axis ranges and ring limit
  // are all multiples of it.
  bench.sheet(columnsheet({{"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}, {"d", {"4"}}}));
  TradarForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Radar chart");
  EXPECT_TRUE(bench.messages().messages.empty());
  // Spokes 1.2 c = 4.8 long at 0, 90, 180 and 270 degrees.
  const auto s = spokes(w);
  ASSERT_EQ(s.size(), 4u);
  // Spoke j points to 90j degrees. Cosines and sines of these angles are not exactly 0 in floating
  // point, hence the 1e-12 tolerance.
  const double ends[4][2] = {{4.8, 0}, {0, 4.8}, {-4.8, 0}, {0, -4.8}};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(std::make_pair(s[j]->x1, s[j]->y1), std::make_pair(0., 0.)) << j;
    EXPECT_NEAR(s[j]->x2, ends[j][0], 1e-12) << j;
    EXPECT_NEAR(s[j]->y2, ends[j][1], 1e-12) << j;
  }
  // Only the label of the spoke pointing left ends at the spoke.
  const auto right = objectsof(*w->grc, otype::TxtRight);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0]->text, "c");
  EXPECT_EQ(right[0]->Color, blue);
  EXPECT_EQ(texts(w, blue), QStringList({"a", "b", "c", "d"}));
  const auto polygons = objectsof(*w->grc, otype::Polygon);
  ASSERT_EQ(polygons.size(), 1u);
  // Each vertex is the value times the direction of its spoke: the 3 of column c, at 180 degrees,
  // gives (-3, 0).
  const double vertices[4][2] = {{1, 0}, {0, 2}, {-3, 0}, {0, -4}};
  ASSERT_EQ(polygons[0]->pointlistx.size(), 4u);
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(polygons[0]->pointlistx[j], vertices[j][0], 1e-12) << j;
    EXPECT_NEAR(polygons[0]->pointlisty[j], vertices[j][1], 1e-12) << j;
  }
  EXPECT_EQ(polygons[0]->tag, 0);
  EXPECT_EQ(polygons[0]->fillColor, 0u);
  EXPECT_TRUE(w->grc->filledpoly);
  // A single polygon gets no legend; the three rows of rowsaspolygons turn it on.
  EXPECT_FALSE(w->grc->legend);
  // The axes reach 5.6 across and 5.2 up, both past the spoke ends at 4.8.
  EXPECT_EQ(std::make_pair(w->grc->xscalestart, w->grc->xscaleend), std::make_pair(-1.4 * 4, 1.4 * 4));
  EXPECT_EQ(std::make_pair(w->grc->yscalestart, w->grc->yscaleend), std::make_pair(-1.3 * 4, 1.3 * 4));

  // Rings below 1.15 c = 4.6 in steps of 1 ("Coarse", five ticks over 0..4) or 0.5 ("Fine", nine).
  EXPECT_EQ(texts(w, black), QStringList({"1", "2", "3", "4"}));
  // Four rings of four pieces, each piece joining two neighbouring spokes. The innermost ring
  // comes first, so index 1 is its second piece.
  EXPECT_EQ(ringlines(w).size(), 16u);
  const grobject* ring = ringlines(w)[1];  // ring 1 from 90 to 180 degrees
  EXPECT_NEAR(ring->x1, 0, 1e-12);
  EXPECT_NEAR(ring->y1, 1, 1e-12);
  EXPECT_NEAR(ring->x2, -1, 1e-12);
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::TxtCenter) {
      EXPECT_EQ(o->y1r, -0.25) << o->text.toStdString();
    }
  bench.setoption("densityFinebutton", "true");
  // The limit of 4.6 lets in a ring at 4.5, beyond the largest value, whereas the next coarse
  // ring, 5, would lie outside it.
  EXPECT_EQ(texts(w, black), QStringList({"0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5"}));
  bench.setoption("typePolarbutton", "true");
  EXPECT_TRUE(ringlines(w).empty());
  const auto circles = objectsof(*w->grc, otype::Ellipse);
  // The density stays at "Fine" when the type changes, so there is one circle for each of the nine
  // values; the last is the outermost, with radius 4.5.
  ASSERT_EQ(circles.size(), 9u);
  EXPECT_EQ(std::make_tuple(circles[8]->x2, circles[8]->y2, circles[8]->Color),
            std::make_tuple(4.5, 4.5, grey));
  EXPECT_TRUE(circles[8]->force_nofill);
  EXPECT_TRUE(circles[8]->transparent);
  // Without rings their values go too, which leaves no black text at all.
  bench.setoption("typeNonebutton", "true");
  EXPECT_TRUE(objectsof(*w->grc, otype::Ellipse).empty());
  EXPECT_TRUE(ringlines(w).empty());
  EXPECT_TRUE(texts(w, black).isEmpty());
}

TEST(radar, onecolumnspokesperrow) {
  radarbench bench(radarcommand);
  // Each data row starts with its colour, symbol and name. The value of r4 is left empty, and only
  // r1 differs from the others in colour and symbol.
  bench.fill(
      "\t\t\t-\n\t\t\tv\n#FFFF0000\tStar\tr1\t1\nBlack\tDot\tr2\t2\nBlack\tDot\tr3\t3\nBlack\tDot\tr4\t\n"
      "Black\tDot\tr5\t5",
      1, 1);
  TradarForm* w = bench.run();
  ASSERT_TRUE(w);
  // With one column the rows become the spokes and together form one polygon. r4 keeps its spoke
  // and label although it has no value.
  EXPECT_EQ(spokes(w).size(), 5u);
  EXPECT_EQ(texts(w, blue), QStringList({"r1", "r2", "r3", "r4", "r5"}));
  const auto polygons = objectsof(*w->grc, otype::Polygon);
  ASSERT_EQ(polygons.size(), 1u);
  ASSERT_EQ(polygons[0]->pointlistx.size(), 5u);
  // The missing value of r4 lies at the centre.
  EXPECT_EQ(std::make_pair(polygons[0]->pointlistx[3], polygons[0]->pointlisty[3]), std::make_pair(0., 0.));
  EXPECT_NEAR(polygons[0]->pointlistx[0], 1, 1e-12);
  EXPECT_EQ(polygons[0]->Color, 0xFFFF0000u);
  EXPECT_FALSE(w->grc->legend);
  // The points of the one polygon wear the first row's symbol and colour.
  bench.setoption("pointsCheck", "true");
  const auto points = symbolsof(*w->grc);
  // The missing value counts here as well: r4 gets a point like the rest.
  ASSERT_EQ(points.size(), 5u);
  for (const grobject* p : points) {
    EXPECT_EQ(p->otyp, otype::Star);
    EXPECT_EQ(p->Color, 0xFFFF0000u);
  }
}

TEST(radar, rowsaspolygons) {
  radarbench bench(radarcommand);
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/radarrows.dat")));
  TradarForm* w = bench.run();
  ASSERT_TRUE(w);
  const auto polygons = objectsof(*w->grc, otype::Polygon);
  ASSERT_EQ(polygons.size(), 3u);
  const Talphacolor colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(polygons[i]->Color, colours[i]) << i;
    EXPECT_EQ(polygons[i]->pointlistx.size(), 4u) << i;
    // legendcolors is indexed from 1 here, the polygons from 0.
    EXPECT_EQ(w->grc->legendcolors.at(i + 1), colours[i]) << i;
  }
  // r2 lacks b: its second vertex is the centre.
  EXPECT_NEAR(polygons[1]->pointlisty[1], 0, 1e-12);
  EXPECT_TRUE(w->grc->legend);
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"r1", "r2", "r3"}));
  bench.setoption("pointsCheck", "true");
  const auto points = symbolsof(*w->grc);
  // Three rows times four columns, the missing b of r2 included. Points run row by row, so index 4
  // is the first of r2 and index 8 the first of r3.
  ASSERT_EQ(points.size(), 12u);
  EXPECT_EQ(points[4]->otyp, otype::Filledsq);
  EXPECT_EQ(points[8]->Color, 0xFF0000FFu);
}

TEST(radar, refusalsandemptyextent) {
  {
    radarbench bench(radarcommand);
    // Two columns fall between the accepted cases: one column turns its rows into spokes, and
    // three or more are spokes themselves.
    bench.sheet(columnsheet({{"a", {"1", "2"}}, {"b", {"3", "4"}}}));
    TradarForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Either one, or at least three, columns must be given"});
    // The form still exists after a refusal, but it stays hidden and arr is not set.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
  }
  // Nothing above 0, or no number at all: the chart keeps the extent of a largest value of 1.
  for (const QStringList& cells : {QStringList{"0", "0", "0"}, QStringList{"?", "?", "?"}}) {
    radarbench bench(radarcommand);
    bench.sheet(columnsheet({{"a", cells}, {"b", cells}, {"c", cells}}));
    TradarForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_TRUE(w->isVisible());
    const auto s = spokes(w);
    ASSERT_EQ(s.size(), 3u);
    // The same factors as for c = 4, now with c = 1: 1.2 for the spokes and 1.4 for the x axis.
    EXPECT_NEAR(s[0]->x2, 1.2, 1e-12);
    EXPECT_EQ(w->grc->xscaleend, 1.4);
    // Rows without any number still get a polygon each.
    EXPECT_EQ(objectsof(*w->grc, otype::Polygon).size(), 3u);
  }
}

// A block of a Group column alone is taken too: no spokes, nothing to draw them by.
TEST(radar, groupsonly) {
  radarbench bench(radarcommand);
  bench.fill("\t\t\tGroup\n\t\t\tg\nBlack\tDot\tr1\ta\nBlack\tDot\tr2\tb", 1, 1);
  TradarForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->isVisible());
  // The Group column is not counted in N, yet a count of 0 does not bring up the error about the
  // number of columns.
  EXPECT_EQ(w->N, 0);
  EXPECT_TRUE(spokes(w).empty());
  EXPECT_TRUE(objectsof(*w->grc, otype::Polygon).empty());
}

TEST_F(helptest, radarhelpandsettings) {
  radarbench bench(radarcommand);
  bench.sheet(columnsheet({{"a", {"1"}}}));
  TradarForm* w = bench.run();
  ASSERT_TRUE(w);
  // The graph settings button must sit beside the points checkbox, not in the bottom panel.
  EXPECT_NE(w->graphsetButton->parentWidget(), static_cast<QWidget*>(w->bottomPanel));
  EXPECT_EQ(w->graphsetButton->parentWidget(), w->pointsCheck->parentWidget());
  ASSERT_TRUE(bench.click("helpButton"));
  std::vector<ThelpForm*> help;
  // children() lists direct children only, so the help window has to be owned by the form itself
  // to be found.
  for (QObject* o : w->children())
    if (auto* h = qobject_cast<ThelpForm*>(o)) help.push_back(h);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0]->address(), "http://help.test/radar.html");
}

}  // namespace test_radar
