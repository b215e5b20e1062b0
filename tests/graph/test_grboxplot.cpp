#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "graph/grboxplot.h"
#include "numlib/onebased.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_grboxplot {

constexpr Talphacolor fill = 0xFF8080FF;

struct seg {
  double x1, y1, x2, y2;
  bool operator==(const seg&) const = default;
};
std::ostream& operator<<(std::ostream& os, const seg& s) {
  return os << "(" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")";
}
seg segof(const grobject& o) { return {o.x1, o.y1, o.x2, o.y2}; }

// One box plot of values at position a, width b, in a graph of its own. The flags start all set,
// so that the clearing shows.
struct boxplot {
  rendergraph g;
  TarrayD v;
  TarrayBool flags;
  boxplot(const std::vector<double>& values, std::int32_t method, bool notch, bool outliers, bool flip,
          double a = 2, double b = 1)
      : v(onebased(values)), flags(v.length(), true) {
    addboxplot(g.grc, v, a, b, method, notch, outliers, flip, fill, flags);
  }
  std::size_t size() const { return g.grc->grobjects.size(); }
  const grobject& operator[](std::size_t k) const { return *g.grc->grobjects.at(k); }
};

// The five black lines of a box in layer 2 at b[first..first + 4]: lower cap, upper cap, median,
// upper whisker, lower whisker.
void expectlines(const boxplot& b, std::size_t first) {
  for (std::size_t k = first; k < first + 5; ++k) {
    EXPECT_EQ(b[k].otyp, otype::Line) << k;
    EXPECT_EQ(b[k].tag, 2) << k;
    EXPECT_EQ(b[k].Color, opaqueblack) << k;
    EXPECT_EQ(b[k].width, -1) << k;
    EXPECT_EQ(b[k].style, Tstrokedash::solid) << k;
  }
}

// The sorted positions 1..n whose flags are set.
std::vector<std::ptrdiff_t> flagged(const boxplot& b) {
  std::vector<std::ptrdiff_t> k;
  for (std::ptrdiff_t i = 1; i < b.flags.length(); ++i)
    if (b.flags[i]) k.push_back(i);
  return k;
}

using positions = std::vector<std::ptrdiff_t>;

// Quartiles read off the box (q1, q3) and the median line, for both methods.
TEST(grboxplot, quartilesbymethod) {
  // PlantGrowth "ctrl" weights in R's order; R: quantile(x, c(.25, .5, .75), type = 6) for method 1.
  // Nearest rank by hand: positions 2.75, 5.5, 8.25 round to 3, 6 and 8.
  const std::vector<double> ctrl = {4.17, 5.58, 5.18, 6.11, 4.50, 4.61, 5.17, 4.53, 5.33, 5.14};
  const struct {
    std::vector<double> values;
    std::int32_t method;
    double q1, q2, q3;
  } table[] = {
      {{5, 4, 3, 2, 1}, 1, 1.5, 3, 4.5},
      {{5, 4, 3, 2, 1}, 0, 2, 3, 4},
      {{1, 2}, 0, 1, 2, 2},
      {{1, 2}, 1, 1, 1.5, 2},
      {{7}, 1, 7, 7, 7},
      {{7}, 2, 7, 7, 7},
      {ctrl, 1, 4.5225, 5.155, 5.3925},
      {ctrl, 0, 4.53, 5.17, 5.33},
  };
  for (const auto& c : table) {
    const boxplot b(c.values, c.method, false, false, false);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_NEAR(b[5].y1, c.q1, 1e-12) << c.method << " " << c.values.size();
    EXPECT_NEAR(b[2].y1, c.q2, 1e-12) << c.method << " " << c.values.size();
    EXPECT_NEAR(b[5].y2, c.q3, 1e-12) << c.method << " " << c.values.size();
    std::vector<double> sorted = c.values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(values(b.v), sorted);
  }
}

TEST(grboxplot, plainboxlinesandboxinorder) {
  const boxplot b({3, 1, 5, 2, 4}, 1, false, true, false);
  ASSERT_EQ(b.size(), 6u);
  expectlines(b, 0);
  EXPECT_EQ(segof(b[0]), (seg{1.9, 1, 2.1, 1}));
  EXPECT_EQ(segof(b[1]), (seg{1.9, 5, 2.1, 5}));
  EXPECT_EQ(segof(b[2]), (seg{1.75, 3, 2.25, 3}));
  EXPECT_EQ(segof(b[3]), (seg{2, 4.5, 2, 5}));
  EXPECT_EQ(segof(b[4]), (seg{2, 1.5, 2, 1}));
  const grobject& box = b[5];
  EXPECT_EQ(box.otyp, otype::Rec);
  EXPECT_EQ(segof(box), (seg{1.75, 1.5, 2.25, 4.5}));
  EXPECT_EQ(box.tag, 1);
  EXPECT_EQ(box.Color, fill);
  EXPECT_FALSE(box.transparent);
  EXPECT_FALSE(box.nostroke);
  EXPECT_EQ(flagged(b), positions{});
  EXPECT_TRUE(b.flags[0]);  // not one of the values'
}

TEST(grboxplot, outliers) {
  {  // q1 2, q3 4 by nearest rank: the step is 3 and 100 lies beyond 4 + 6.
    const boxplot b({100, 1, 2, 3, 4}, 0, false, true, false);
    ASSERT_EQ(b.size(), 7u);
    EXPECT_EQ(b[0].otyp, otype::Star);
    EXPECT_EQ(b[0].x1, 2);
    EXPECT_EQ(b[0].y1, 100);
    EXPECT_EQ(b[0].tag, 1);
    EXPECT_EQ(b[0].Color, opaqueblack);
    expectlines(b, 1);
    EXPECT_EQ(segof(b[2]), (seg{1.9, 4, 2.1, 4}));  // upper cap
    EXPECT_EQ(segof(b[4]), (seg{2, 4, 2, 4}));      // upper whisker
    EXPECT_EQ(flagged(b), positions{5});
  }
  {  // Interpolated, q3 = 4 + 0.5 (100 - 4) = 52: no outlier.
    const boxplot b({1, 2, 3, 4, 100}, 1, false, true, false);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[5].y2, 52);
    EXPECT_EQ(segof(b[1]), (seg{1.9, 100, 2.1, 100}));
    EXPECT_EQ(flagged(b), positions{});
  }
  {  // Without outliers the whiskers reach both ends.
    const boxplot b({1, 2, 3, 4, 100}, 0, false, false, false);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0].y1, 1);
    EXPECT_EQ(b[1].y1, 100);
    EXPECT_EQ(flagged(b), positions{});
  }
  {  // -5 is below 2 - 6 (far), 8 above 4 + 3 but not 4 + 6 (near); both sides, in sorted order.
    const boxplot b({8, 3, -5, 4, 2}, 0, false, true, false, 0, 2);
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b[0].otyp, otype::Star);
    EXPECT_EQ(b[0].y1, -5);
    EXPECT_EQ(b[1].otyp, otype::Circle);
    EXPECT_EQ(b[1].y1, 8);
    EXPECT_EQ(b[1].tag, 1);
    EXPECT_EQ(b[1].Color, opaqueblack);
    EXPECT_EQ(segof(b[2]), (seg{-0.2, 2, 0.2, 2}));  // lower cap at the lowest value inside
    EXPECT_EQ(segof(b[3]), (seg{-0.2, 4, 0.2, 4}));
    EXPECT_EQ(flagged(b), (positions{1, 5}));
  }
  {  // q1 = q3: the step is 0 and every other value is a far outlier.
    const boxplot b({5, 5, 1, 5, 5, 9, 5}, 0, false, true, false, 1, 1);
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b[0].otyp, otype::Star);
    EXPECT_EQ(b[0].y1, 1);
    EXPECT_EQ(b[1].otyp, otype::Star);
    EXPECT_EQ(b[1].y1, 9);
    EXPECT_EQ(segof(b[2]), (seg{0.9, 5, 1.1, 5}));
    EXPECT_EQ(segof(b[3]), (seg{0.9, 5, 1.1, 5}));
    EXPECT_EQ(flagged(b), (positions{1, 7}));
  }
}

TEST(grboxplot, notchedbox) {
  // 1..9 by nearest rank: q1 2, median 5, q3 8; h = 1.58 x 6 / 3 = 3.16 reaches past both quartiles.
  const boxplot b({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, true, false, false);
  ASSERT_EQ(b.size(), 6u);
  expectlines(b, 0);
  EXPECT_EQ(segof(b[2]), (seg{1.875, 5, 2.125, 5}));
  const grobject& box = b[5];
  EXPECT_EQ(box.otyp, otype::Polygon);
  EXPECT_EQ(box.tag, 0);
  EXPECT_EQ(box.Color, opaqueblack);
  EXPECT_EQ(box.fillColor, fill);
  EXPECT_FALSE(box.transparent);
  EXPECT_EQ(box.style, Tstrokedash::solid);
  EXPECT_EQ(box.pointlistx,
            (std::vector<double>{1.75, 2.25, 2.25, 2.125, 2.25, 2.25, 1.75, 1.75, 1.875, 1.75}));
  EXPECT_EQ(box.pointlisty, (std::vector<double>{8, 8, 8, 5, 2, 2, 2, 2, 5, 8}));

  // 1..20: q1 5, median 10 (10.5 to even), q3 16; h = 1.58 x 11 / sqrt(20) = 3.886 stays inside.
  std::vector<double> twenty;
  for (int k = 1; k <= 20; ++k)
    twenty.push_back(k);
  const boxplot n(twenty, 0, true, false, false, 0, 1);
  const double h = 1.58 * 11 / std::sqrt(20.0);
  EXPECT_EQ(n[5].pointlisty, (std::vector<double>{16, 16, 10 + h, 10, 10 - h, 5, 5, 10 - h, 10, 10 + h}));
}

TEST(grboxplot, flipswapseverypair) {
  const boxplot b({1, 2, 3, 4, 100}, 0, false, true, true);
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(b[0].otyp, otype::Star);
  EXPECT_EQ(b[0].x1, 100);
  EXPECT_EQ(b[0].y1, 2);
  EXPECT_EQ(segof(b[1]), (seg{1, 1.9, 1, 2.1}));    // lower cap
  EXPECT_EQ(segof(b[3]), (seg{3, 1.75, 3, 2.25}));  // median
  EXPECT_EQ(segof(b[4]), (seg{4, 2, 4, 2}));        // upper whisker
  EXPECT_EQ(segof(b[5]), (seg{2, 2, 1, 2}));        // lower whisker
  EXPECT_EQ(segof(b[6]), (seg{2, 1.75, 4, 2.25}));  // the box along x

  const boxplot n({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, true, false, true);
  EXPECT_EQ(n[5].pointlisty,
            (std::vector<double>{1.75, 2.25, 2.25, 2.125, 2.25, 2.25, 1.75, 1.75, 1.875, 1.75}));
  EXPECT_EQ(n[5].pointlistx, (std::vector<double>{8, 8, 8, 5, 2, 2, 2, 2, 5, 8}));
}

TEST(grboxplot, emptyandshortflags) {
  rendergraph g;
  TarrayD none(1);
  TarrayBool flags(1, true);
  addboxplot(g.grc, none, 1, 1, 1, true, true, false, fill, flags);
  TarrayD nothing;
  addboxplot(g.grc, nothing, 1, 1, 1, true, true, false, fill, flags);
  EXPECT_TRUE(g.grc->grobjects.empty());

  // Flags for fewer values than given are the caller's fault, reported, never written past.
  TarrayD v = vec({1, 2, 3});
  TarrayBool few(3);
  EXPECT_THROW(addboxplot(g.grc, v, 1, 1, 1, false, true, false, fill, few), rangeerror);
}

}  // namespace test_grboxplot
