/*
 * Checks the functions that turn columns of data into graph objects: symbols, dots, labels, lines,
 * steps, stems, bars, curves and silhouettes. Small one-based arrays made by the helpers go to a
 * builder along with the context of a rendergraph, and the resulting objects are read back from
 * grobjects in the order they were added. Rows with a missing coordinate, the flip that swaps x
 * and y, and companion lists that are too short recur throughout. Two later tests go further: one
 * exports a mixed graph to SVG and PDF, the other unpacks the sets that long series become.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "graph/grbuilders.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_grbuilders {

// Marks a gap in the short data lists below.
constexpr double m = missingvalue;
constexpr Talphacolor red = 0xFFFF0000;
constexpr Talphacolor green = 0xFF00FF00;

// A one-based array of the values (element 0 unused).
template <class T>
Tarray<T> onebased(std::initializer_list<T> values) {
  // One element more than there are values, because copying starts at index 1: onebased({7, 9})
  // has length 3, with 7 at [1] and 9 at [2].
  Tarray<T> a(static_cast<std::ptrdiff_t>(values.size()) + 1);
  std::copy(values.begin(), values.end(), a.begin() + 1);
  return a;
}

TarrayD vec(std::initializer_list<double> values) { return onebased(values); }
TarrayCol cols(std::initializer_list<Talphacolor> values) { return onebased(values); }

// The bounds-checked at() turns a missing object into a test failure by exception instead of
// undefined behaviour. The reference lasts only as long as the graph keeps the object.
const grobject& obj(const rendergraph& g, std::size_t k) { return *g.grc->grobjects.at(k); }

// Equality is exact on both doubles, which works because the expected coordinates are copied or
// come from simple arithmetic that doubles hold exactly.
struct pt {
  double x, y;
  bool operator==(const pt&) const = default;
};

// Zips the two point lists into pairs. The x list sets the count, and at() throws if the y list is
// shorter; surplus y entries would go unnoticed.
std::vector<pt> vertices(const grobject& o) {
  std::vector<pt> p;
  for (std::size_t k = 0; k < o.pointlistx.size(); ++k)
    p.push_back({o.pointlistx[k], o.pointlisty.at(k)});
  return p;
}

// A "Label text" symbol: its label centred on the point, visible.
void expectlabeltext(const grobject& t, const char* text, std::int32_t tag, Talphacolor color, double x,
                     double y) {
  EXPECT_EQ(t.otyp, otype::TxtCenter);
  EXPECT_EQ(t.text, QString::fromLatin1(text));
  EXPECT_TRUE(t.visible);
  EXPECT_EQ(t.tag, tag);
  EXPECT_EQ(t.Color, color);
  // Compares the anchor fields x1r and y1r, not x1 and y1, so a caller that cares about the latter
  // has to check them itself.
  EXPECT_EQ(t.x1r, x);
  EXPECT_EQ(t.y1r, y);
}

TEST(grbuilders, addsymbolmapseverynametoitskind) {
  const struct {
    const char* name;
    otype kind;
  } table[] = {
      {"Dot", otype::Dot},
      {"Plus", otype::Cross},
      {"Square", otype::Square},
      {"X", otype::Crossx},
      {"Triangle", otype::Triangle},
      {"O", otype::Circle},
      {"Diamond", otype::Diamond},
      {"Dash", otype::Linesymbol},
      {"Bar", otype::Bar},
      {"Fill square", otype::Filledsq},
      {"Star", otype::Star},
      {"Oval", otype::Oval},
      {"Fill triang", otype::Filledtri},
      {"Inv. triang", otype::Invtri},
      {"Fill inv. tri", otype::Fillinvtri},
      {"Fill diamond", otype::Filldiamond},
  };
  for (const auto& row : table) {
    // A fresh graph for each row keeps the symbol under test at index 0.
    rendergraph g;
    addsymbol(g.grc, 1.5, -2, 3, QString::fromLatin1(row.name), QStringLiteral("unused"), red);
    ASSERT_EQ(g.grc->grobjects.size(), 1u) << row.name;
    const grobject& o = obj(g, 0);
    EXPECT_EQ(o.otyp, row.kind) << row.name;
    EXPECT_EQ(o.x1, 1.5) << row.name;
    EXPECT_EQ(o.y1, -2) << row.name;
    EXPECT_EQ(o.tag, 3) << row.name;
    EXPECT_EQ(o.Color, red) << row.name;
    // The label passed in must be dropped: only "Label text" makes use of it.
    EXPECT_TRUE(o.text.isEmpty()) << row.name;
  }
}

TEST(grbuilders, addsymbollabeltextandimages) {
  rendergraph g;
  addsymbol(g.grc, 4, 5, 1, QStringLiteral("Label text"), QStringLiteral("row 3"), green);
  // The digit in the name ends up in the object's symbol field, so "Image 5" gives symbol 5.
  for (int k = 1; k <= 8; ++k)
    addsymbol(g.grc, k, 0, 2, QStringLiteral("Image %1").arg(k), QString(), red);
  ASSERT_EQ(g.grc->grobjects.size(), 9u);
  expectlabeltext(obj(g, 0), "row 3", 1, green, 4, 5);
  // The label took index 0, so image k is found at index k.
  for (int k = 1; k <= 8; ++k) {
    const grobject& o = obj(g, k);
    EXPECT_EQ(o.otyp, otype::Image) << k;
    EXPECT_EQ(o.symbol, k);
    EXPECT_EQ(o.x1, k);
    EXPECT_EQ(o.tag, 2);
  }
}

// Names match exactly. A different case, a leading or trailing space, or an image number outside 1
// to 8 makes addsymbol return without adding an object, and without an error.
TEST(grbuilders, addsymbolothernamesaddnothing) {
  rendergraph g;
  for (const char* name :
       {"dot", "", "Label Text", "label text", "Image 0", "Image 9", "Image", " Dot", "Dot "})
    addsymbol(g.grc, 1, 1, 2, QString::fromLatin1(name), QStringLiteral("x"), red);
  EXPECT_TRUE(g.grc->grobjects.empty());
}

TEST(grbuilders, addpointsskipsmissingpairsandtakesrowentries) {
  rendergraph g;
  // Only rows 1 and 3 have both coordinates: row 2 lacks x and row 4 lacks y.
  const TarrayD x = vec({1, m, 3, 4});
  const TarrayD y = vec({10, 20, 30, m});
  // The string lists count from 0 while the number and colour arrays count from 1, so row 3 takes
  // names[2], labels[2] and the third colour.
  const QStringList names = {QStringLiteral("Square"), QStringLiteral("Dot"), QStringLiteral("Label text"),
                             QStringLiteral("Star")};
  const QStringList labels = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                              QStringLiteral("d")};
  addpoints(g.grc, x, y, 0, names, labels, cols({red, red, green, red}), false);
  ASSERT_EQ(g.grc->grobjects.size(), 2u);
  EXPECT_EQ(obj(g, 0).otyp, otype::Square);
  EXPECT_EQ(obj(g, 0).x1, 1);
  EXPECT_EQ(obj(g, 0).y1, 10);
  EXPECT_EQ(obj(g, 0).tag, 0);
  // Row 3 became the second object but kept its own name, label and green colour. Skipped rows
  // must not shift the companions.
  expectlabeltext(obj(g, 1), "c", 0, green, 3, 30);

  rendergraph f;
  // The same rows with flip set: (1, 10) is now placed at (10, 1) and (3, 30) at (30, 3).
  addpoints(f.grc, x, y, 2, names, labels, cols({red, red, green, red}), true);
  ASSERT_EQ(f.grc->grobjects.size(), 2u);
  EXPECT_EQ(obj(f, 0).x1, 10);
  EXPECT_EQ(obj(f, 0).y1, 1);
  EXPECT_EQ(obj(f, 1).x1r, 30);
  EXPECT_EQ(obj(f, 1).y1r, 3);
}

TEST(grbuilders, dotsandlabels) {
  rendergraph g;
  // Row 2, at (2, 5), is the only complete pair, so each of the four calls below adds exactly one
  // object.
  const TarrayD x = vec({1, 2, m});
  const TarrayD y = vec({m, 5, 6});
  const QStringList labels = {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r"),
                              QStringLiteral("s")};
  adddots(g.grc, x, y, red, false);
  adddots(g.grc, x, y, red, true);
  addlabels(g.grc, x, y, green, labels, false, false);
  // The offset shifts the label index and not the position: row 2 would read labels[1], and with
  // offset 2 it reads labels[3], "s". Row 3 would need a fifth label, but being incomplete it is
  // skipped before that matters.
  addlabelsoffset(g.grc, x, y, green, labels, 2, true, true);
  ASSERT_EQ(g.grc->grobjects.size(), 4u);
  const struct {
    otype kind;
    double x, y;
    const char* text;
    bool visible;
  } expected[] = {
      {otype::Dot, 2, 5, "", false},
      {otype::Dot, 5, 2, "", false},
      {otype::Txt, 2, 5, "q", false},
      {otype::Txt, 5, 2, "s", true},
  };
  for (std::size_t k = 0; k < 4; ++k) {
    const grobject& o = obj(g, k);
    EXPECT_EQ(o.otyp, expected[k].kind) << k;
    EXPECT_EQ(o.x1, expected[k].x) << k;
    EXPECT_EQ(o.y1, expected[k].y) << k;
    // The calls above pass no tag, so 2 is the value the builders set themselves.
    EXPECT_EQ(o.tag, 2) << k;
    EXPECT_EQ(o.text, QString::fromLatin1(expected[k].text)) << k;
    EXPECT_EQ(o.visible, expected[k].visible) << k;
  }
  // The labels keep their anchors for the repel.
  EXPECT_EQ(obj(g, 3).x1r, 5);
  EXPECT_EQ(obj(g, 3).y1r, 2);
}

// In a series only the values are given. Value i stands at position i + offset - 1, and a missing
// value still uses up its position.
TEST(grbuilders, dotandsymbolseriesstandattheirpositions) {
  rendergraph g;
  const TarrayD v = vec({7, m, 9});
  const QStringList names = {QStringLiteral("O"), QStringLiteral("Dot"), QStringLiteral("Label text")};
  const QStringList labels = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  // With offset 3 the values 7 and 9 stand at 3 and 5, leaving position 4 empty for the gap.
  adddotseries(g.grc, v, 3, red, false);
  // Offset 0 starts at position 0, and flip moves the position to y, giving (7, 0) and (9, 2).
  adddotseries(g.grc, v, 0, red, true);
  addsymbolseries(g.grc, v, names, labels, 2, green, false);
  addsymbolseries(g.grc, v, names, labels, 2, green, true);
  ASSERT_EQ(g.grc->grobjects.size(), 8u);
  // Two objects per call, in call order. The symbol "Dot" of row 2 is absent because its value is
  // missing; row 3 still gets "Label text" and its own label "c".
  const struct {
    otype kind;
    double x, y;
  } expected[] = {
      {otype::Dot, 3, 7},    {otype::Dot, 5, 9},       {otype::Dot, 7, 0},    {otype::Dot, 9, 2},
      {otype::Circle, 2, 7}, {otype::TxtCenter, 4, 9}, {otype::Circle, 7, 2}, {otype::TxtCenter, 9, 4},
  };
  for (std::size_t k = 0; k < 8; ++k) {
    const grobject& o = obj(g, k);
    EXPECT_EQ(o.otyp, expected[k].kind) << k;
    EXPECT_EQ(o.x1, expected[k].x) << k;
    EXPECT_EQ(o.y1, expected[k].y) << k;
    EXPECT_EQ(o.tag, 2) << k;
  }
  EXPECT_EQ(obj(g, 4).Color, green);
  EXPECT_EQ(obj(g, 5).text, QStringLiteral("c"));
}

TEST(grbuilders, polylinebridgesmissingpairs) {
  rendergraph g;
  // No row here has both coordinates. The polyline is added all the same, with empty point lists,
  // so code that draws polylines has to cope with zero points.
  addpolyline(g.grc, vec({m, 2, m}), vec({1, m, 3}), 3, red, Tstrokedash::dash, false, -1);
  addpolyline(g.grc, vec({0, 1, 2}), vec({5, m, 7}), 1, green, Tstrokedash::solid, false, 2.5);
  addpolyline(g.grc, vec({0, 1, 2}), vec({5, m, 7}), 1, green, Tstrokedash::solid, true, 2.5);
  ASSERT_EQ(g.grc->grobjects.size(), 3u);
  const grobject& empty = obj(g, 0);
  EXPECT_EQ(empty.otyp, otype::Polyline);
  EXPECT_TRUE(empty.pointlistx.empty());
  EXPECT_TRUE(empty.pointlisty.empty());
  EXPECT_EQ(empty.tag, 3);
  EXPECT_EQ(empty.Color, red);
  EXPECT_EQ(empty.style, Tstrokedash::dash);
  EXPECT_EQ(empty.width, -1);
  // The incomplete middle row is left out of the list, so its neighbours (0, 5) and (2, 7) are
  // joined directly instead of the line being broken.
  EXPECT_EQ(vertices(obj(g, 1)), (std::vector<pt>{{0, 5}, {2, 7}}));
  EXPECT_EQ(obj(g, 1).width, 2.5);
  EXPECT_EQ(vertices(obj(g, 2)), (std::vector<pt>{{5, 0}, {7, 2}}));
}

// The outline runs along the complete points and then returns through two extra corners on the
// zero line, below the last point and below the first. Flip swaps every vertex, so the area then
// closes on x = 0.
TEST(grbuilders, filledareasclosetothezeroline) {
  rendergraph g;
  addfilledcurve(g.grc, vec({0, 1, 2}), vec({1, m, 3}), 1, red, false);
  addfilledcurve(g.grc, vec({0, 1, 2}), vec({1, m, 3}), 1, red, true);
  // A silhouette has values only; they stand at positions 1, 2 and so on, without an offset.
  addsilhouette(g.grc, vec({2, 3}), 0, green, true);
  addsilhouette(g.grc, vec({m, 2, 3}), 0, green, false);
  ASSERT_EQ(g.grc->grobjects.size(), 4u);
  // In the last row the first value is missing, so the outline starts at position 2 and its
  // closing corner is (2, 0), not (1, 0). The corners follow the first and last usable point, not
  // the ends of the array.
  const std::vector<pt> expected[] = {
      {{0, 1}, {2, 3}, {2, 0}, {0, 0}},
      {{1, 0}, {3, 2}, {0, 2}, {0, 0}},
      {{2, 1}, {3, 2}, {0, 2}, {0, 1}},
      {{2, 2}, {3, 3}, {3, 0}, {2, 0}},
  };
  for (std::size_t k = 0; k < 4; ++k) {
    const grobject& o = obj(g, k);
    EXPECT_EQ(o.otyp, otype::Polygon) << k;
    EXPECT_EQ(vertices(o), expected[k]) << k;
    EXPECT_TRUE(o.transparent) << k;
    EXPECT_TRUE(o.nostroke) << k;
    EXPECT_FALSE(o.colormapped) << k;
    EXPECT_FALSE(o.force_nofill) << k;
    EXPECT_EQ(o.style, Tstrokedash::solid) << k;
    // These areas have no stroke, so the fill colour is what shows; it has to match Color.
    EXPECT_EQ(o.fillColor, o.Color) << k;
  }
  EXPECT_EQ(obj(g, 0).tag, 1);
  EXPECT_EQ(obj(g, 0).Color, red);
  EXPECT_EQ(obj(g, 2).tag, 0);
  EXPECT_EQ(obj(g, 2).Color, green);
}

// Unlike a polyline, a filled area without a single usable point adds no object at all.
TEST(grbuilders, filledareaswithoutusablepointsaddnothing) {
  rendergraph g;
  addfilledcurve(g.grc, vec({m, 1}), vec({1, m}), 1, red, false);
  addfilledcurve(g.grc, TarrayD(), TarrayD(), 1, red, false);
  addsilhouette(g.grc, vec({m, m}), 1, red, true);
  // Length 1 holds just the unused element 0, so it counts as empty like the array of length 0
  // above.
  addsilhouette(g.grc, TarrayD(1), 1, red, false);
  EXPECT_TRUE(g.grc->grobjects.empty());
}

// The first data array sets the number of rows. When a row needs an entry that a companion array
// or list does not have, the builder throws rangeerror. Only the throw is checked, not what the
// graph holds afterwards.
TEST(grbuilders, shortcompanionsarearangeerror) {
  rendergraph g;
  const TarrayD x = vec({1, 2, 3});
  const QStringList three = {QStringLiteral("Dot"), QStringLiteral("Dot"), QStringLiteral("Dot")};
  const QStringList two = {QStringLiteral("Dot"), QStringLiteral("Dot")};
  EXPECT_THROW(adddots(g.grc, x, vec({1, 2}), red, false), rangeerror);
  EXPECT_THROW(addpoints(g.grc, x, x, 2, three, three, cols({red, red}), false), rangeerror);
  EXPECT_THROW(addpoints(g.grc, x, x, 2, two, three, cols({red, red, red}), false), rangeerror);
  EXPECT_THROW(addlabels(g.grc, x, x, red, two, true, false), rangeerror);
  // Three labels suffice for three rows at offset 0, but offset 1 makes row 3 ask for labels[3].
  EXPECT_THROW(addlabelsoffset(g.grc, x, x, red, three, 1, true, false), rangeerror);
  // Here row 1 asks for labels[-1], so the lower bound is checked as well.
  EXPECT_THROW(addlabelsoffset(g.grc, x, x, red, three, -1, true, false), rangeerror);
  EXPECT_THROW(addsymbolseries(g.grc, x, two, three, 1, red, false), rangeerror);
  EXPECT_THROW(addpolyline(g.grc, x, vec({1}), 1, red, Tstrokedash::solid, false, -1), rangeerror);
}

namespace {

// The kind and both end points of an object, the part of it that the case table compares. For a
// rectangle the two ends are opposite corners.
struct seg {
  otype kind;
  double x1, y1, x2, y2;
  bool operator==(const seg&) const = default;
};

// Must stay in the namespace of seg, where GoogleTest finds it by argument lookup; otherwise a
// mismatch prints raw bytes. The kind is shown as its ordinal.
std::ostream& operator<<(std::ostream& out, const seg& s) {
  return out << int(s.kind) << " (" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")";
}

std::vector<seg> segments(const rendergraph& g) {
  std::vector<seg> out;
  for (const auto& o : g.grc->grobjects)
    out.push_back({o->otyp, o->x1, o->y1, o->x2, o->y2});
  return out;
}

// The segments with x and y of both ends swapped, as a flipped plot draws them.
std::vector<seg> swapped(std::vector<seg> list) {
  for (seg& s : list)
    s = {s.kind, s.y1, s.x1, s.y2, s.x2};
  return list;
}

}  // namespace

// Runs each case plain and flipped. Expected segments are written for the plain plot only and
// mirrored by swapped, so a new case needs a single list, in the order in which the builder adds
// its objects.
TEST(grbuilders, seriesbuilders) {
  using build = std::function<void(grcontextP, bool)>;
  constexpr otype L = otype::Line, R = otype::Rec;
  const struct {
    const char* what;
    build add;
    std::vector<seg> expected;  // without flip
  } cases[] = {
      {"line series bridges a gap",
       [](grcontextP grc, bool flip) {
         // The values 1 and 3 stand at positions 4 and 6; one segment spans the gap between them.
         addlineseries(grc, vec({1, m, 3}), 4, red, Tstrokedash::dash, flip);
       },
       {{L, 4, 1, 6, 3}}},
      {"line series of one value",
       [](grcontextP grc, bool flip) {
         // One value has no partner to be joined to, so there is no segment.
         addlineseries(grc, vec({m, 2, m}), 4, red, Tstrokedash::solid, flip);
       },
       {}},
      {"steps around a gap have no risers",
       [](grcontextP grc, bool flip) {
         // A step runs from its position to the next, here 1.5 to 2.5 and 3.5 to 4.5. A line
         // series bridges the gap, but steps leave it open.
         addstepseries(grc, vec({1, m, 3}), 1.5, red, flip);
       },
       {{L, 1.5, 1, 2.5, 1}, {L, 3.5, 3, 4.5, 3}}},
      {"steps with a riser",
       [](grcontextP grc, bool flip) {
         // The riser stands at 2.5, where the first step ends and the second begins, and is added
         // between the two treads.
         addstepseries(grc, vec({1, 2}), 1.5, red, flip);
       },
       {{L, 1.5, 1, 2.5, 1}, {L, 2.5, 1, 2.5, 2}, {L, 2.5, 2, 3.5, 2}}},
      {"stems",
       [](grcontextP grc, bool flip) {
         // Stems start at zero and end at the value, so -2 gives a stem pointing down.
         addstemseries(grc, vec({-2, m, 5}), 0.5, red, flip);
       },
       {{L, 0.5, 0, 0.5, -2}, {L, 2.5, 0, 2.5, 5}}},
      {"bars of series 1 of 2",
       [](grcontextP grc, bool flip) {
         // The bars of one position share a width of 0.5 centred on it, divided by the series
         // count. At position 1 with two series each bar is 0.25 wide: series 1 covers 0.75 to 1,
         // series 2 covers 1 to 1.25.
         addbarseries(grc, vec({3, m, 4}), 1, 1, 2, cols({red, red, green}), flip);
       },
       {{R, 0.75, 0, 1, 3}, {R, 2.75, 0, 3, 4}}},
      {"bars of series 2 of 2",
       [](grcontextP grc, bool flip) { addbarseries(grc, vec({3}), 1, 2, 2, cols({red}), flip); },
       {{R, 1, 0, 1.25, 3}}},
      {"bars of one series",
       [](grcontextP grc, bool flip) { addbarseries(grc, vec({3}), 0.5, 1, 1, cols({red}), flip); },
       {{R, 0.25, 0, 0.75, 3}}},
      {"bars without a series count",
       [](grcontextP grc, bool flip) { addbarseries(grc, vec({3}), 1, 1, 0, cols({red}), flip); },
       {}},
  };
  for (const auto& c : cases) {
    for (bool flip : {false, true}) {
      rendergraph g;
      c.add(g.grc, flip);
      EXPECT_EQ(segments(g), flip ? swapped(c.expected) : c.expected) << c.what << (flip ? ", flipped" : "");
      for (const auto& o : g.grc->grobjects) {
        EXPECT_EQ(o->tag, 1) << c.what;
        // The width is checked for lines only; rectangles are left out of it.
        if (o->otyp == otype::Line) {
          EXPECT_EQ(o->width, -1) << c.what;
        }
      }
    }
  }
}

TEST(grbuilders, seriesobjectfields) {
  rendergraph g;
  addlineseries(g.grc, vec({1, 2}), 1, red, Tstrokedash::dot, false);
  addstepseries(g.grc, vec({1}), 0, green, false);
  addstemseries(g.grc, vec({1}), 0, green, true);
  // The missing value uses up the colour 0 at its own index, so the second bar must come out
  // green. The calls so far add 1 + 1 + 1 + 2 objects.
  addbarseries(g.grc, vec({1, m, 2}), 0, 1, 1, cols({red, 0, green}), false);
  ASSERT_EQ(g.grc->grobjects.size(), 5u);
  const struct {
    Talphacolor color;
    Tstrokedash style;
  } expected[] = {{red, Tstrokedash::dot},
                  {green, Tstrokedash::solid},
                  {green, Tstrokedash::solid},
                  {red, Tstrokedash::solid},
                  {green, Tstrokedash::solid}};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(obj(g, k).Color, expected[k].color) << k;
    EXPECT_EQ(obj(g, k).style, expected[k].style) << k;
  }
  // Bars are opaque and outlined.
  for (std::size_t k = 3; k < 5; ++k) {
    EXPECT_FALSE(obj(g, k).transparent) << k;
    EXPECT_FALSE(obj(g, k).nostroke) << k;
  }
  // Two values with a single colour: bars check their companion too.
  EXPECT_THROW(addbarseries(g.grc, vec({1, 2}), 0, 1, 1, cols({red}), false), rangeerror);
}

TEST(grbuilders, everybuilderrendersvalidfiles) {
  rendergraph g;
  g.viewport(-1, 6, -3, 6);
  // x and y are both present in rows 1 and 4 only, while v lacks just row 3, so the paired
  // builders and the series builders skip different rows.
  const TarrayD x = vec({0, 1, m, 3}), y = vec({1, m, 2, 4}), v = vec({2, -1, m, 3});
  const QStringList names = {QStringLiteral("Star"), QStringLiteral("Label text"), QStringLiteral("Image 2"),
                             QStringLiteral("Fill diamond")};
  const QStringList labels = {QStringLiteral("a<b"), QStringLiteral("b&c"), QStringLiteral("c"),
                              QStringLiteral("d")};
  const TarrayCol colors = cols({red, green, red, green});
  addpoints(g.grc, x, y, 2, names, labels, colors, false);
  adddots(g.grc, x, y, red, true);
  adddotseries(g.grc, v, 1, red, false);
  addlabels(g.grc, x, y, green, labels, true, false);
  addlabelsoffset(g.grc, x, y, green, labels, 0, true, true);
  addsymbolseries(g.grc, v, names, labels, 1, red, false);
  addlineseries(g.grc, v, 1, red, Tstrokedash::dash, false);
  addbarseries(g.grc, v, 1, 1, 2, colors, false);
  addstepseries(g.grc, v, 1, red, true);
  addstemseries(g.grc, v, 1, red, false);
  addpolyline(g.grc, x, y, 1, red, Tstrokedash::solid, false, -1);
  // A polyline with empty point lists goes through the exporters as well and must not spoil either
  // file.
  addpolyline(g.grc, vec({m}), vec({1}), 1, red, Tstrokedash::solid, false, -1);
  addfilledcurve(g.grc, x, y, 0, green, false);
  addsilhouette(g.grc, v, 0, red, true);
  // The export has to come first, since xmllint then reads graph.svg from disk.
  const QByteArray svg = g.exportsvg();
  ASSERT_TRUE(g.drew);
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
  // The label of row 1 contains a less-than sign, which would open a tag if written as it is. The
  // numeric reference shows that the text was escaped.
  EXPECT_TRUE(svg.contains("a&#60;b")) << "labels reach the file";
  g.exportpdf();
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

// A long dot or line series is one set of the same marks the short form adds one by one: gaps
// bridged by the line and skipped by the dots, positions from the offset, axes swapped by flip.
TEST(grbuilders, longseriesareonesetofthesamemarks) {
  // Just beyond the size at which the builders switch from single objects to a set.
  const std::ptrdiff_t n = seriessetsize + 3;
  TarrayD v(n + 1);
  // Each seventh value and the last one are missing, so there are gaps inside the series and at
  // its end. The others are multiples of 0.5 from -2 to 4, which doubles hold exactly, so plain
  // equality works below.
  for (std::ptrdiff_t i = 1; i <= n; ++i)
    v[i] = (i % 7 == 0 || i == n) ? missingvalue : 0.5 * static_cast<double>(i % 13) - 2;
  for (const bool flip : {false, true}) {
    rendergraph g;
    addlineseries(g.grc, v, 4, red, Tstrokedash::dash, flip);
    adddotseries(g.grc, v, 2, green, flip);
    ASSERT_EQ(g.grc->grobjects.size(), 2u);
    const grobject& lines = obj(g, 0);
    const grobject& dots = obj(g, 1);
    ASSERT_EQ(lines.otyp, otype::Lineset);
    ASSERT_EQ(dots.otyp, otype::Dotset);
    EXPECT_EQ(lines.style, Tstrokedash::dash);
    EXPECT_EQ(lines.Color, red);
    EXPECT_EQ(dots.Color, green);
    // The marks as the short form makes them: value i at position i + offset - 1.
    std::vector<std::pair<double, double>> present;
    // The index is kept with the value because a position depends on the original row, not on the
    // count of values present.
    for (std::ptrdiff_t i = 1; i <= n; ++i)
      if (!ismissing(v[i])) present.emplace_back(static_cast<double>(i), v[i]);
    // N present values make N - 1 joining lines but N dots.
    ASSERT_EQ(setelements(lines), present.size() - 1);
    ASSERT_EQ(setelements(dots), present.size());
    auto at = [&](double position, double value, double& x, double& y) {
      x = flip ? value : position;
      y = flip ? position : value;
    };
    // Refilled by setelement for each element in turn, first from the lines and then from the
    // dots.
    grobject mark;
    for (std::size_t k = 0; k + 1 < present.size(); ++k) {
      setelement(lines, k, mark);
      double x1, y1, x2, y2;
      // Offset 4 puts value i at i + 3. Across the gap at 7, value 6 (which is 1) and value 8
      // (which is 2) give the segment (9, 1)-(11, 2), before any flip.
      at(present[k].first + 3, present[k].second, x1, y1);
      at(present[k + 1].first + 3, present[k + 1].second, x2, y2);
      ASSERT_EQ(mark.otyp, otype::Line) << k;
      ASSERT_EQ(mark.style, Tstrokedash::dash) << k;
      ASSERT_TRUE(mark.x1 == x1 && mark.y1 == y1 && mark.x2 == x2 && mark.y2 == y2) << k << " flip " << flip;
    }
    for (std::size_t k = 0; k < present.size(); ++k) {
      setelement(dots, k, mark);
      double x, y;
      // The dots were added with offset 2, hence i + 1.
      at(present[k].first + 1, present[k].second, x, y);
      ASSERT_TRUE(mark.x1 == x && mark.y1 == y) << k << " flip " << flip;
    }
  }
  // One value short of the size, the marks stay objects of their own.
  rendergraph g;
  // Element 0 is unused, so this holds seriessetsize - 1 values. None is missing, which makes
  // seriessetsize - 2 separate line objects.
  TarrayD shortv(seriessetsize);
  for (std::ptrdiff_t i = 1; i < seriessetsize; ++i)
    shortv[i] = static_cast<double>(i);
  addlineseries(g.grc, shortv, 1, red, Tstrokedash::solid, false);
  EXPECT_EQ(g.grc->grobjects.size(), static_cast<std::size_t>(seriessetsize - 2));
}

}  // namespace test_grbuilders
