// The Venn diagram: the circle geometry and region algebra on their own, and the window that draws
// two or three sets from the selection.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include "analyses/plot/vennUnit.h"
#include "analyses/plot/venngeometry.h"
#include "pointplottesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;
using namespace lumo::venn;

namespace test_venn {

constexpr double pi = std::numbers::pi;

// The membership pattern of each of the seven regions (in A, in B, in C), in the count order.
constexpr std::array<std::array<bool, 3>, 7> pattern = {{{true, false, false},
                                                         {false, true, false},
                                                         {true, true, false},
                                                         {false, false, true},
                                                         {true, false, true},
                                                         {false, true, true},
                                                         {true, true, true}}};

struct layout {
  std::array<double, 3> x, y, r;
};

layout place(const std::array<double, 7>& sizes) {
  layout l;
  solve_venn3_circles(l.x, l.y, l.r, compute_venn3_areas(sizes));
  return l;
}

bool inside(const layout& l, int i, double px, double py) {
  return std::hypot(px - l.x[i], py - l.y[i]) <= l.r[i];
}

// Monte Carlo areas of the seven membership patterns of the circles (10^6 points, fixed seed).
std::array<double, 7> montecarloareas(const layout& l) {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (int i = 0; i < 3; ++i) {
    x0 = std::min(x0, l.x[i] - l.r[i]);
    x1 = std::max(x1, l.x[i] + l.r[i]);
    y0 = std::min(y0, l.y[i] - l.r[i]);
    y1 = std::max(y1, l.y[i] + l.r[i]);
  }
  std::mt19937_64 gen(20261215);
  std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
  std::array<long, 7> hits{};
  const long n = 1000000;
  for (long k = 0; k < n; ++k) {
    const double px = ux(gen), py = uy(gen);
    const std::array<bool, 3> in = {inside(l, 0, px, py), inside(l, 1, px, py), inside(l, 2, px, py)};
    for (int p = 0; p < 7; ++p)
      if (in == pattern[p]) ++hits[p];
  }
  std::array<double, 7> a;
  for (int p = 0; p < 7; ++p)
    a[p] = (x1 - x0) * (y1 - y0) * hits[p] / n;
  return a;
}

// The overlap of two circles and the distance searches, with their degenerate ends.
TEST(venngeometry, overlapanddistance) {
  // R: integrate(function(x) pmax(0, pmin(sqrt(pmax(r1^2 - x^2, 0)), sqrt(pmax(r2^2 - (x - d)^2, 0)))) * 2,
  //    -r1, r1, rel.tol = 1e-10)
  struct lens {
    double r1, r2, d, area;
  };
  for (const lens& c : {lens{1, 1, 1, 1.228370}, lens{1, 2, 2, 1.403066}, lens{0.5, 1, 1.2, 0.170098},
                        lens{1, 1, 2.5, 0}, lens{0.5, 2, 1, 0.785398}})
    EXPECT_NEAR(fx(c.d, c.r1, c.r2, 0), c.area, 1e-6) << c.r1 << " " << c.r2 << " " << c.d;
  EXPECT_NEAR(fx(1, 1, 1, 0.228370), 1, 1e-6);

  EXPECT_DOUBLE_EQ(find_distance_by_area(1, 2, pi), 1.0001);
  EXPECT_DOUBLE_EQ(find_distance_by_area(2, 1, pi), 1.0001);
  EXPECT_DOUBLE_EQ(find_distance_by_area(1, 2, 0), 3);
  // Same sign at both ends of the bracket: no root.
  EXPECT_EQ(rtbis(3, 4, 0.0001, 1, 2, 0.5), 0);
  // A real search lands within its accuracy of the distance of the wanted overlap.
  const double d = find_distance_by_area(1, 1, 1.228370);
  EXPECT_NEAR(d, 1, 1e-4);
}

// Without "Proportional" the three circles are equal, each pair overlapping by 0.75/4.75, and sit
// on an equilateral triangle about the origin; each count's label lies inside exactly its circles.
TEST(venngeometry, symmetricthreesets) {
  const std::array<double, 7> fixed = {1, 1, 0.5, 1, 0.5, 0.5, 0.25};
  const std::array<double, 7> a = compute_venn3_areas(fixed);
  EXPECT_NEAR(a[0], 2.25 / 4.75, 1e-15);
  EXPECT_NEAR(a[3], 0.75 / 4.75, 1e-15);
  EXPECT_NEAR(a[6], 0.25 / 4.75, 1e-15);
  const layout l = place(fixed);
  double mx = 0, my = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(l.r[i], 0.388302, 1e-6);
    const int j = (i + 1) % 3;
    // R: uniroot(function(d) lens(d) - 0.75/4.75, c(0, 2 * r))$root
    EXPECT_NEAR(std::hypot(l.x[i] - l.x[j], l.y[i] - l.y[j]), 0.429689, 1e-4);
    mx += l.x[i];
    my += l.y[i];
  }
  EXPECT_NEAR(mx, 0, 1e-12);
  EXPECT_NEAR(my, 0, 1e-12);
  const std::array<Tregion, 7> regions = compute_venn3_regions(l.x, l.y, l.r);
  for (int p = 0; p < 7; ++p) {
    double lx, ly;
    label_position(lx, ly, regions[p]);
    ASSERT_NE(lx, absent) << p;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(inside(l, i, lx, ly), pattern[p][i]) << "region " << p << " circle " << i;
  }
}

// For counts of every shape the region algebra gives the areas of the drawn circles' regions, and a
// label inside its region wherever it writes one: symmetric, unequal, no triple overlap, one set apart.
TEST(venngeometry, regionsagreewiththecircles) {
  const std::array<std::array<double, 7>, 4> cases = {{{12, 7, 5, 9, 3, 4, 2},
                                                       {1, 1, 0.5, 1, 0.5, 0.5, 0.25},
                                                       {10, 10, 5, 10, 3, 3, 0},
                                                       {10, 10, 5, 10, 0, 0, 0}}};
  for (const auto& counts : cases) {
    const layout l = place(counts);
    const std::array<Tregion, 7> regions = compute_venn3_regions(l.x, l.y, l.r);
    const std::array<double, 7> mc = montecarloareas(l);
    int arcgons = 0;
    for (int p = 0; p < 7; ++p) {
      const Tregion& g = regions[p];
      if (g.regtype == Tregiontype::Arcgon) {
        ++arcgons;
        EXPECT_NEAR(regionsize(g), mc[p], 0.01 * mc[p]) << counts[0] << " region " << p;
      }
      double lx, ly;
      label_position(lx, ly, g);
      if (lx == absent) {
        EXPECT_LT(mc[p], 1e-3) << "a region of area " << mc[p] << " lost its label, " << p;
        continue;
      }
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(inside(l, i, lx, ly), pattern[p][i]) << counts[0] << " region " << p << " circle " << i;
    }
    EXPECT_GE(arcgons, 3);
  }
}

// The cuts the seven regions rest on: a circle touching a larger one from inside is all inside it;
// a lens whose two corners lie outside the cutting circle leaves two pieces outside, labelled in the
// larger, and a four-arc region inside.
TEST(venngeometry, cuts) {
  Tregion small, sub, inter;
  init_VennCircleRegion(small, 1, 0, 1);
  subtract_and_intersect_circle(sub, inter, small, 0, 0, 2);
  EXPECT_EQ(sub.regtype, Tregiontype::Empty);
  EXPECT_EQ(inter.regtype, Tregiontype::Circle);

  Tregion A, outside, lens;
  init_VennCircleRegion(A, -0.5, 0, 1);
  subtract_and_intersect_circle(outside, lens, A, 0.5, 0, 1);
  ASSERT_EQ(lens.regtype, Tregiontype::Arcgon);
  ASSERT_EQ(lens.numarcs, 2);
  EXPECT_NEAR(regionsize(lens), 1.228370, 1e-6);  // the unit lens at distance 1, as above
  // Moved up, the cutting circle leaves the lower piece larger.
  subtract_and_intersect_circle(sub, inter, lens, 0, 0.05, 0.6);
  ASSERT_EQ(sub.regtype, Tregiontype::Multipiece);
  ASSERT_EQ(inter.regtype, Tregiontype::Arcgon);
  EXPECT_EQ(inter.numarcs, 4);
  EXPECT_LT(sub.label_y, 0);
  EXPECT_GT(std::hypot(sub.label_x, sub.label_y - 0.05), 0.6);
  EXPECT_LT(std::hypot(sub.label_x + 0.5, sub.label_y), 1);
  EXPECT_LT(std::hypot(sub.label_x - 0.5, sub.label_y), 1);
  // Inside part: the lens within the disc, by numerical integration over x of the two heights.
  double area = 0;
  const int n = 200000;
  for (int k = 0; k < n; ++k) {
    const double x = -0.5 + (k + 0.5) / n;
    const double h = std::sqrt(1 - (std::abs(x) + 0.5) * (std::abs(x) + 0.5));  // lens half-height
    if (std::abs(x) >= 0.6) continue;
    const double c = std::sqrt(0.36 - x * x);
    const double top = std::min(h, 0.05 + c), bottom = std::max(-h, 0.05 - c);
    if (top > bottom) area += (top - bottom) / n;
  }
  EXPECT_NEAR(regionsize(inter), area, 1e-5);
}

namespace {

const QString venncommand = "Plot/Venn diagram";
using vennbench = commandbench<TvennForm>;

TvennForm* runcounts(vennbench& bench, const QStringList& cells, bool proportional = true) {
  bench.sheet(columnsheet({{"n", cells}}));
  TvennForm* w = bench.run(QStringLiteral("A1:A%1").arg(cells.size()));
  if (w && !proportional) bench.setoption("proportionalCheck", "false");
  return w;
}

QStringList textsof(const grcontext& g, otype kind) {
  QStringList t;
  for (const grobject* o : objectsof(g, kind))
    t << o->text;
  return t;
}

}  // namespace

// Two sets in the fixed pattern: equal circles overlapping by 0.5 with the data's counts written.
TEST(venn, twosetsfixed) {
  vennbench bench(venncommand);
  TvennForm* w = runcounts(bench, {"5", "3", "2"}, false);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const grcontext& g = *w->grc;
  EXPECT_FALSE(g.axes);
  EXPECT_FALSE(g.frame);
  EXPECT_TRUE(g.filledpoly);
  EXPECT_TRUE(g.plotcallback);
  const auto b = objectsof(g, otype::Bubble);
  ASSERT_EQ(b.size(), 2u);
  // R: uniroot(function(d) lens(d, r, r) - 0.5, c(0, 4 * r))$root with r = sqrt(1.5/pi)
  const double r = 0.690988, l = 0.764638;
  EXPECT_NEAR(b[0]->r, r, 1e-6);
  EXPECT_NEAR(b[1]->r, r, 1e-6);
  EXPECT_EQ(b[0]->x1, 0);
  EXPECT_NEAR(b[1]->x1, l, 1e-4);
  EXPECT_TRUE(b[0]->transparent);
  EXPECT_NE(b[0]->Color, b[1]->Color);
  const auto t = objectsof(g, otype::TxtCenter);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->text, "5");
  EXPECT_NEAR(t[0]->x1, (l - 2 * r) / 2, 1e-4);
  EXPECT_EQ(t[1]->text, "2");
  EXPECT_NEAR(t[1]->x1, l / 2, 1e-4);
  EXPECT_EQ(t[2]->text, "3");
  EXPECT_NEAR(t[2]->x1, (l + 2 * r) / 2, 1e-4);
  EXPECT_NEAR(g.xscalestart, -r, 1e-6);
  EXPECT_NEAR(g.xscaleend, l + r, 1e-4);

  bench.setoption("numbersCheck", "false");
  EXPECT_TRUE(objectsof(*w->grc, otype::TxtCenter).empty());
}

// Proportional placements of two sets that need no search: apart, or one inside the other.
TEST(venn, twosetsapartandnested) {
  struct twocase {
    QStringList cells;
    double distance;  // in units of (rA, rB)
    double ka, kb;
    QStringList numbers;
  };
  const double rA0 = std::sqrt(4 / pi), rB0 = std::sqrt(9 / pi);   // ab = 0: A 4, B 9
  const double rA1 = std::sqrt(10 / pi), rB1 = std::sqrt(3 / pi);  // b = 0: A 7, ab 3
  for (const twocase& c :
       {twocase{{"4", "9", "0"}, 0, 1.1, 1, {"4", "9"}}, twocase{{"7", "0", "3"}, 1, 1, -1, {"7", "3"}}}) {
    vennbench bench(venncommand);
    TvennForm* w = runcounts(bench, c.cells);
    ASSERT_TRUE(w);
    const auto b = objectsof(*w->grc, otype::Bubble);
    ASSERT_EQ(b.size(), 2u);
    const bool apart = c.distance == 0;
    const double rA = apart ? rA0 : rA1, rB = apart ? rB0 : rB1;
    EXPECT_NEAR(b[0]->r, rA, 1e-12);
    EXPECT_NEAR(b[1]->r, rB, 1e-12);
    EXPECT_NEAR(b[1]->x1, c.ka * rA + c.kb * rB, 1e-12) << c.cells.join(",").toStdString();
    EXPECT_EQ(textsof(*w->grc, otype::TxtCenter), c.numbers);
  }
}

// Three sets, C apart from A and B: C beyond B with a gap of 0.1 rC, no number in the empty
// regions, C's number at its centre; a "none" count of 0 makes the box the circles' bounding box.
TEST(venn, threesetswithoneapart) {
  vennbench bench(venncommand);
  TvennForm* w = runcounts(bench, {"10", "10", "5", "10", "0", "0", "0", "0"});
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->outsideboxCheck->isEnabled());
  const auto b = objectsof(*w->grc, otype::Bubble);
  ASSERT_EQ(b.size(), 3u);
  for (const grobject* o : b)
    EXPECT_NEAR(o->y1, 0, 1e-12);
  EXPECT_NEAR(b[2]->x1 - b[2]->r - (b[1]->x1 + b[1]->r), 0.1 * b[2]->r, 1e-12);
  EXPECT_EQ(textsof(*w->grc, otype::TxtCenter), QStringList({"10", "10", "5", "10"}));
  const grobject* cnumber = objectsof(*w->grc, otype::TxtCenter)[3];
  EXPECT_NEAR(cnumber->x1, b[2]->x1, 1e-12);
  EXPECT_NEAR(cnumber->y1, b[2]->y1, 1e-12);

  bench.setoption("outsideboxCheck", "true");
  const grcontext& g = *w->grc;
  const auto rect = objectsof(g, otype::Rec);
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(rect[0]->Color, 0xFFD3D3D3u);
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (const grobject* o : objectsof(g, otype::Bubble)) {
    xmin = std::min(xmin, o->x1 - o->r);
    xmax = std::max(xmax, o->x1 + o->r);
    ymin = std::min(ymin, o->y1 - o->r);
    ymax = std::max(ymax, o->y1 + o->r);
  }
  EXPECT_NEAR(rect[0]->x1, xmin, 1e-12);
  EXPECT_NEAR(rect[0]->x2, xmax, 1e-12);
  EXPECT_NEAR(rect[0]->y1, ymin, 1e-12);
  EXPECT_NEAR(rect[0]->y2, ymax, 1e-12);
  EXPECT_EQ(textsof(g, otype::Txt), QStringList({"0"}));
  EXPECT_NEAR(g.xscalestart, xmin, 1e-12);
  EXPECT_NEAR(g.yscaleend, ymax, 1e-12);
}

// Which layouts are taken and what they do to the "none" box check box.
TEST(venn, layouts) {
  {
    vennbench bench(venncommand);
    bench.sheet(columnsheet({{"in B", {"2", "3"}}, {"not B", {"5", "1"}}}));
    TvennForm* w = bench.run("A1:B2");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->outsideboxCheck->isEnabled());
    bench.setoption("outsideboxCheck", "true");
    // (1,2) A only, (2,1) B only, (1,1) both, (2,2) neither; A is the larger circle, so the
    // "none" count ends at the box's right.
    EXPECT_EQ(textsof(*w->grc, otype::TxtCenter), QStringList({"5", "2", "3"}));
    EXPECT_EQ(textsof(*w->grc, otype::TxtRight), QStringList({"1"}));
    ASSERT_EQ(objectsof(*w->grc, otype::Rec).size(), 1u);
  }
  for (const QStringList& cells :
       {QStringList{"5", "3", "2"}, QStringList{"1", "2", "3", "4", "5", "6", "7"}}) {
    vennbench bench(venncommand);
    TvennForm* w = runcounts(bench, cells);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->outsideboxCheck->isEnabled());
    EXPECT_FALSE(w->outsideboxCheck->isChecked());
    EXPECT_TRUE(objectsof(*w->grc, otype::Rec).empty());
  }
  struct refused {
    QStringList cells;
    QString message;
  };
  for (const refused& c : {refused{{"1", "2", "3", "4", "5"},
                                   "Error: Venn requires either 2 rows and 2 columns (for two sets); or 1 "
                                   "column and 3 or 4 rows (two "
                                   "sets), or 7 or 8 rows (three sets)"},
                           refused{{"1", "", "3"}, "Error: Missing values not supported"}}) {
    vennbench bench(venncommand);
    TvennForm* w = runcounts(bench, c.cells);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>({c.message}));
  }
}

}  // namespace test_venn
