#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <numbers>
#include <vector>

#include "graph/grellipse.h"
#include "graph/groverlays.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_groverlays {

constexpr Talphacolor green = 0xFF00FF00;
constexpr Talphacolor blue = 0xFF0000FF;

struct xy {
  double x, y;
  bool operator==(const xy&) const = default;
};

std::ostream& operator<<(std::ostream& os, const xy& p) { return os << "(" << p.x << ", " << p.y << ")"; }

// One-based columns of a selection: rows of points, their groups and colours.
struct rows {
  TarrayD x, y;
  TarrayI groups;
  TarrayCol colors;
  rows(const std::vector<xy>& points, const std::vector<std::int32_t>& group,
       const std::vector<Talphacolor>& color = {}) {
    const auto n = static_cast<std::ptrdiff_t>(points.size());
    x.setlength(n + 1);
    y.setlength(n + 1);
    groups.setlength(n + 1);
    colors.setlength(n + 1, blue);
    for (std::ptrdiff_t i = 1; i <= n; ++i) {
      x[i] = points[i - 1].x;
      y[i] = points[i - 1].y;
      groups[i] = group[i - 1];
      if (static_cast<std::size_t>(i) <= color.size()) colors[i] = color[i - 1];
    }
  }
};

std::vector<xy> vertices(const grobject& o) {
  std::vector<xy> v;
  for (std::size_t i = 0; i < o.pointlistx.size(); ++i)
    v.push_back({o.pointlistx[i], o.pointlisty[i]});
  return v;
}

std::vector<const grobject*> objectsof(grcontextP grc, otype kind) {
  std::vector<const grobject*> found;
  for (const auto& o : grc->grobjects)
    if (o->otyp == kind) found.push_back(o.get());
  return found;
}

TEST(addgrouphulls, squarewithcentre) {
  rendergraph g;
  rows r({{1, 0}, {0, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}, {1, 1, 1, 1, 1}, {green});
  addgrouphulls(g.grc, r.x, r.y, r.groups, 1, r.colors, false);
  ASSERT_EQ(g.grc->grobjects.size(), 1u);
  const grobject& o = *g.grc->grobjects[0];
  EXPECT_EQ(o.otyp, otype::Polygon);
  EXPECT_EQ(o.tag, 0);
  EXPECT_EQ(o.fillColor, 0u);
  EXPECT_EQ(o.Color, green);
  EXPECT_EQ(o.style, Tstrokedash::solid);
  EXPECT_FALSE(o.nostroke);
  EXPECT_EQ(vertices(o), (std::vector<xy>{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
}

// Counter-clockwise from the first lowest point; of points along one edge the lowest-numbered
// acceptable one comes next; duplicates within 1e-10 count once.
TEST(addgrouphulls, vertexorder) {
  struct hullcase {
    const char* name;
    std::vector<xy> points;
    std::vector<xy> hull;  // empty: no Polygon
  };
  const hullcase cases[] = {
      {"edge point first", {{0, 0}, {1, 0}, {2, 0}, {2, 2}}, {{0, 0}, {1, 0}, {2, 0}, {2, 2}}},
      {"edge point last", {{0, 0}, {2, 0}, {1, 0}, {2, 2}}, {{0, 0}, {2, 0}, {2, 2}}},
      {"first of two lowest", {{3, 1}, {1, 1}, {2, 3}}, {{3, 1}, {2, 3}, {1, 1}}},
      {"near duplicate dropped", {{0, 0}, {4, 0}, {2, 3}, {4 + 1e-11, 1e-11}}, {{0, 0}, {4, 0}, {2, 3}}},
      {"two distinct points", {{0, 0}, {1, 1}, {1e-12, 0}}, {}},
      {"collinear, slanted", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {}},
      {"all on one y", {{0, 5}, {1, 5}, {3, 5}, {2, 5}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rendergraph g;
    rows r(c.points, std::vector<std::int32_t>(c.points.size(), 1));
    std::feclearexcept(FE_ALL_EXCEPT);
    addgrouphulls(g.grc, r.x, r.y, r.groups, 1, r.colors, false);
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
    if (c.hull.empty()) {
      EXPECT_TRUE(g.grc->grobjects.empty());
    } else {
      ASSERT_EQ(g.grc->grobjects.size(), 1u);
      EXPECT_EQ(vertices(*g.grc->grobjects[0]), c.hull);
    }
  }
}

TEST(addgrouphulls, groupsmissingandflip) {
  constexpr double missing = 2147483647.0;
  // Group 1: a triangle whose first row is missing, so its colour is the second row's; group 2 has
  // only two usable rows; group 3 lies beyond the group count.
  rows r({{missing, 0}, {0, 0}, {4, 0}, {0, 2}, {9, 9}, {8, missing}, {8, 8}, {7, 9}, {5, 5}, {6, 5}, {5, 6}},
         {1, 1, 1, 1, 2, 2, 2, 0, 3, 3, 3}, {blue, green});
  rendergraph g;
  addgrouphulls(g.grc, r.x, r.y, r.groups, 2, r.colors, false);
  ASSERT_EQ(g.grc->grobjects.size(), 1u);
  EXPECT_EQ(g.grc->grobjects[0]->Color, green);
  EXPECT_EQ(vertices(*g.grc->grobjects[0]), (std::vector<xy>{{0, 0}, {4, 0}, {0, 2}}));

  // A group count far above the groups present costs nothing and takes in group 3.
  rendergraph all;
  addgrouphulls(all.grc, r.x, r.y, r.groups, 2147483647, r.colors, false);
  EXPECT_EQ(all.grc->grobjects.size(), 2u);

  const rows before = r;
  rendergraph flipped;
  addgrouphulls(flipped.grc, r.x, r.y, r.groups, 2, r.colors, true);
  ASSERT_EQ(flipped.grc->grobjects.size(), 1u);
  EXPECT_EQ(vertices(*flipped.grc->grobjects[0]), (std::vector<xy>{{0, 0}, {2, 0}, {0, 4}}));
  for (std::ptrdiff_t i = 1; i < r.x.length(); ++i) {
    EXPECT_EQ(r.x[i], before.x[i]);
    EXPECT_EQ(r.y[i], before.y[i]);
  }
}

TEST(addgroupellipses, rectangle) {
  rendergraph g;
  rows r({{0, 0}, {2, 0}, {0, 1}, {2, 1}}, {1, 1, 1, 1}, {green});
  addgroupellipses(g.grc, r.x, r.y, r.groups, r.colors, false);
  ASSERT_EQ(g.grc->grobjects.size(), 1u);
  const grobject& o = *g.grc->grobjects[0];
  EXPECT_EQ(o.otyp, otype::Ellipse);
  EXPECT_DOUBLE_EQ(o.x1, 1);
  EXPECT_DOUBLE_EQ(o.y1, 0.5);
  EXPECT_NEAR(o.x1r, 4.0 / 3, 1e-12);
  EXPECT_NEAR(o.y1r, 1.0 / 3, 1e-12);
  EXPECT_EQ(o.a1, 4);
  EXPECT_NEAR(std::fabs(std::sin(o.r)), 0, 1e-12);
  EXPECT_EQ(o.tag, 0);
  EXPECT_EQ(o.Color, green);
  EXPECT_EQ(o.style, Tstrokedash::solid);
  EXPECT_TRUE(o.transparent);
  EXPECT_FALSE(o.force_nofill);
  // k = 2 * 3 / 2 * F(2, 2) at 5 % = 3 * 19: semi-axes sqrt(57 * 4 / 3) and sqrt(57 / 3).
  double a, b;
  ASSERT_TRUE(ellipsesemiaxes(g.grc, o, a, b));
  EXPECT_NEAR(a, std::sqrt(76.0), 1e-7);
  EXPECT_NEAR(b, std::sqrt(19.0), 1e-7);
}

// A covariance matrix with four equal elements decomposes without a message (the test handler
// fails on any) into a flat ellipse along the diagonal.
TEST(addgroupellipses, flatgroup) {
  rendergraph g;
  rows r({{1, 1}, {2, 2}, {3, 3}}, {1, 1, 1});
  addgroupellipses(g.grc, r.x, r.y, r.groups, r.colors, false);
  ASSERT_EQ(g.grc->grobjects.size(), 1u);
  const grobject& o = *g.grc->grobjects[0];
  EXPECT_NEAR(o.x1r, 2, 1e-12);
  EXPECT_NEAR(o.y1r, 0, 1e-12);
  const double angle = o.r;
  EXPECT_TRUE(std::fabs(angle - std::numbers::pi / 4) < 1e-12 ||
              std::fabs(angle + 0.75 * std::numbers::pi) < 1e-12)
      << angle;
}

TEST(addgroupellipses, whichgroupsgetone) {
  constexpr double missing = 2147483647.0;
  // Group 1: three rows at two points; group 2: three identical rows; group 3: two usable rows;
  // group 4: three rows, flipped they lie along y.
  rows r(
      {{0, 0}, {0, 0}, {1, 0}, {5, 5}, {5, 5}, {5, 5}, {1, 2}, {2, missing}, {3, 1}, {0, 0}, {4, 0}, {8, 0}},
      {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
  rendergraph g;
  addgroupellipses(g.grc, r.x, r.y, r.groups, r.colors, false);
  ASSERT_EQ(g.grc->grobjects.size(), 2u);
  EXPECT_EQ(g.grc->grobjects[0]->a1, 3);
  EXPECT_NEAR(g.grc->grobjects[0]->x1, 1.0 / 3, 1e-12);
  EXPECT_NEAR(g.grc->grobjects[1]->x1, 4, 1e-12);

  rendergraph flipped;
  addgroupellipses(flipped.grc, r.x, r.y, r.groups, r.colors, true);
  ASSERT_EQ(flipped.grc->grobjects.size(), 2u);
  const grobject& o = *flipped.grc->grobjects[1];
  EXPECT_NEAR(o.x1, 0, 1e-12);
  EXPECT_NEAR(o.y1, 4, 1e-12);
  EXPECT_NEAR(o.x1r, 16, 1e-12);
  EXPECT_NEAR(std::fabs(std::cos(o.r)), 0, 1e-12);
}

TEST(addgrouplabels, centroidsinred) {
  constexpr double missing = 2147483647.0;
  rows r({{2, 3}, {0, 0}, {4, 2}, {missing, 1}, {7, 7}}, {1, 2, 2, 2, 3});
  const QStringList names{QStringLiteral("one"), QStringLiteral("two")};
  rendergraph g;
  addgrouplabels(g.grc, r.x, r.y, r.groups, names, false);
  const auto labels = objectsof(g.grc, otype::TxtCenter);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->x1, 2);
  EXPECT_EQ(labels[0]->y1, 3);
  EXPECT_EQ(labels[0]->text, QStringLiteral("one"));
  EXPECT_EQ(labels[0]->Color, 0xFFFF0000u);
  EXPECT_EQ(labels[0]->tag, 3);
  EXPECT_TRUE(labels[0]->visible);
  EXPECT_EQ(labels[1]->x1, 2);
  EXPECT_EQ(labels[1]->y1, 1);
  EXPECT_EQ(labels[1]->text, QStringLiteral("two"));
  // A group without a name gets an empty label rather than a crash.
  EXPECT_TRUE(labels[2]->text.isEmpty());

  rendergraph flipped;
  addgrouplabels(flipped.grc, r.x, r.y, r.groups, names, true);
  const auto swapped = objectsof(flipped.grc, otype::TxtCenter);
  ASSERT_EQ(swapped.size(), 3u);
  EXPECT_EQ(swapped[0]->x1, 3);
  EXPECT_EQ(swapped[0]->y1, 2);
}

namespace {

std::vector<std::pair<xy, xy>> segments(grcontextP grc) {
  std::vector<std::pair<xy, xy>> found;
  for (const grobject* o : objectsof(grc, otype::Line))
    found.push_back({{o->x1, o->y1}, {o->x2, o->y2}});
  return found;
}

TEST(addspanningtree, greylinesofthetree) {
  constexpr double missing = 2147483647.0;
  // The unit square's corners with a missing row among them: the tree of the corners in the
  // order minspantree finds it, between usable points 3-4, 1-4 and 2-3.
  rows r({{0, 0}, {1, missing}, {1, 0}, {1, 1}, {0, 1}}, {1, 1, 1, 1, 1});
  rendergraph g;
  addspanningtree(g.grc, r.x, r.y, 5, TarrayDD(), false, false);
  ASSERT_EQ(g.grc->grobjects.size(), 3u);
  for (const auto& o : g.grc->grobjects) {
    EXPECT_EQ(o->otyp, otype::Line);
    EXPECT_EQ(o->Color, 0xFF808080u);
    EXPECT_EQ(o->tag, 1);
    EXPECT_EQ(o->width, -1);
    EXPECT_EQ(o->style, Tstrokedash::solid);
  }
  using seg = std::pair<xy, xy>;
  EXPECT_EQ(segments(g.grc), (std::vector<seg>{{{1, 1}, {0, 1}}, {{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}}));

  // n limits the rows: of rows 1 and 2 only one point is usable.
  rendergraph one;
  addspanningtree(one.grc, r.x, r.y, 2, TarrayDD(), false, false);
  EXPECT_TRUE(one.grc->grobjects.empty());
}

// The caller's distances are indexed by usable point, not by row; they override the plane.
TEST(addspanningtree, givendistancesandflip) {
  constexpr double missing = 2147483647.0;
  rows r({{0, 0}, {missing, 0}, {1, 0}, {5, 0}}, {1, 1, 1, 1});
  TarrayDD d(4, 4);
  d[1][2] = 9;  // (0, 0)-(1, 0)
  d[1][3] = 1;  // (0, 0)-(5, 0)
  d[2][3] = 2;  // (1, 0)-(5, 0)
  rendergraph g;
  addspanningtree(g.grc, r.x, r.y, 4, d, true, false);
  using seg = std::pair<xy, xy>;
  EXPECT_EQ(segments(g.grc), (std::vector<seg>{{{0, 0}, {5, 0}}, {{1, 0}, {5, 0}}}));

  rendergraph flipped;
  addspanningtree(flipped.grc, r.x, r.y, 4, d, false, true);
  EXPECT_EQ(segments(flipped.grc), (std::vector<seg>{{{0, 0}, {0, 1}}, {{0, 1}, {0, 5}}}));
}

}  // namespace

}  // namespace test_groverlays
