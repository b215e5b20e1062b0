/*
 * Checks how addrose turns a list of angles in degrees into graph objects: one sector per bin,
 * optional count labels and an optional kernel curve. The tests call it through rose(), which
 * returns the largest bin count, then pick the added objects out of the graph with ofkind() and
 * compare radii, edges, text and points. Nothing is rendered; the checks read the object list
 * directly. Calls add to that list, so each case starts with a fresh rendergraph.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graph/grrose.h"
#include "numlib/onebased.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_grrose {

constexpr Talphacolor sectortan = 0xFFD2B48C;
constexpr Talphacolor maroon = 0xFF800000;

// The pointers are borrowed from the graph, so they hold only while it keeps those objects.
// Insertion order is kept, which lets the tests index sectors by bin.
std::vector<const grobject*> ofkind(const rendergraph& g, otype kind) {
  std::vector<const grobject*> found;
  for (const auto& o : g.grc->grobjects)
    if (o->otyp == kind) found.push_back(o.get());
  return found;
}

// The defaults give plain sectors. Designated initializers in the tests must name the fields in
// this order.
struct roseoptions {
  bool equalarea = false, axial = false, draw = true, sectors = true, kernel = false, labels = false;
};

std::int32_t rose(rendergraph& g, const TarrayD& angles, std::int32_t bins, roseoptions o) {
  // Starts at -1, so a result of 0 shows that addrose wrote the count itself.
  std::int32_t largest = -1;
  addrose(g.grc, angles, 0, bins, o.equalarea, o.axial, o.draw, o.sectors, o.kernel, o.labels, largest);
  return largest;
}

TEST(grrose, countsandsectors) {
  rendergraph g;
  // With sectors of 90 degrees, 0 and 10 fall in the first and 350 in the last; 360 also counts in
  // the last instead of wrapping to the first.
  EXPECT_EQ(rose(g, vec({0, 10, 350, 360}), 4, {}), 2);
  const auto s = ofkind(g, otype::Sector);
  ASSERT_EQ(s.size(), 4u);
  ASSERT_EQ(g.grc->grobjects.size(), 4u);
  const double radii[] = {2, 0, 0, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i]->r, radii[i]) << i;
    EXPECT_EQ(s[i]->a1, 90.0 * i) << i;
    EXPECT_EQ(s[i]->a2, 90.0 * (i + 1)) << i;
    EXPECT_EQ(s[i]->x1r, 0);
    EXPECT_EQ(s[i]->y1r, 0);
    EXPECT_EQ(s[i]->tag, 1);
    EXPECT_EQ(s[i]->Color, sectortan);
    EXPECT_EQ(s[i]->style, Tstrokedash::solid);
  }

  rendergraph off;
  // Without drawing, the kernel and label options add nothing either, yet the largest count still
  // comes back.
  EXPECT_EQ(rose(off, vec({0, 10, 350, 360}), 4, {.draw = false, .kernel = true, .labels = true}), 2);
  EXPECT_TRUE(off.grc->grobjects.empty());

  rendergraph nosectors;
  EXPECT_EQ(rose(nosectors, vec({0, 10}), 4, {.sectors = false}), 2);
  EXPECT_TRUE(nosectors.grc->grobjects.empty());
}

TEST(grrose, sevensectorsmatchtheircounts) {
  // Edges at multiples of 360 / 7 = 51.4286; 51.5 lies just past the first one, 51.4 just before.
  rendergraph g;
  EXPECT_EQ(rose(g, vec({51.4, 51.5, 102.8, 102.9, 359}), 7, {}), 2);
  const auto s = ofkind(g, otype::Sector);
  ASSERT_EQ(s.size(), 7u);
  const double counts[] = {1, 2, 1, 0, 0, 0, 1};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(s[i]->r, counts[i]) << i;
    EXPECT_NEAR(s[i]->a1, i * 51.428571428571, 1e-9) << i;
  }
  // Compared exactly, unlike the inner edges: the last sector has to close the circle without a
  // rounding gap.
  EXPECT_EQ(s[6]->a2, 360);
}

TEST(grrose, labelsandequalarea) {
  {  // Axial: only the first half of the circle is labelled.
    rendergraph g;
    // Slot 0 is unused in these one-based arrays, so size 17 holds 16 angles: 10, 55, ... 325,
    // each twice, two per 45 degree sector.
    TarrayD a(17);
    for (int k = 1; k <= 16; ++k)
      a[k] = (k - 1) % 8 * 45 + 10;
    rose(g, a, 8, {.axial = true, .labels = true});
    ASSERT_EQ(g.grc->grobjects.size(), 8u + 4);
    std::size_t labelled = 0;
    for (std::size_t k = 0; k < g.grc->grobjects.size(); ++k) {
      const grobject& o = *g.grc->grobjects[k];
      if (o.otyp != otype::TxtCenter) continue;
      ++labelled;
      // Were a label ever first, k - 1 would wrap round and at() would throw instead of reading
      // outside the list.
      const grobject& sector = *g.grc->grobjects.at(k - 1);  // a label follows its sector
      EXPECT_LT(sector.a1, 180);
      EXPECT_EQ(o.text, QStringLiteral("2"));
      EXPECT_EQ(o.tag, 2);
    }
    EXPECT_EQ(labelled, 4u);

    rendergraph all;
    rose(all, a, 8, {.labels = true});
    EXPECT_EQ(ofkind(all, otype::TxtCenter).size(), 8u);
  }
  {  // Equal area: a count of 9 has radius 3, its label still the count.
    rendergraph g;
    rose(g, vec({5, 5, 5, 5, 5, 5, 5, 5, 5, 200}), 4, {.equalarea = true, .labels = true});
    const auto s = ofkind(g, otype::Sector);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0]->r, 3);
    EXPECT_EQ(s[2]->r, 1);
    const auto labels = ofkind(g, otype::TxtCenter);
    // The two empty sectors get no label.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, QStringLiteral("9"));
  }
}

TEST(grrose, noanglesandunusableangles) {
  rendergraph g;
  // Size 1 is only the unused slot 0, hence no angles.
  EXPECT_EQ(rose(g, TarrayD(1), 4, {.kernel = true, .labels = true}), 0);
  const auto s = ofkind(g, otype::Sector);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(g.grc->grobjects.size(), 4u);  // no label, no curve
  for (const grobject* o : s)
    EXPECT_EQ(o->r, 0);

  // An angle off the circle has no sector to count in; no bins, nothing at all.
  rendergraph off;
  // 720 is not reduced to 0; only 100 is counted.
  EXPECT_EQ(rose(off, vec({720, -400, 2147483647.0, 100}), 4, {}), 1);
  rendergraph none;
  EXPECT_EQ(rose(none, vec({10, 20}), 0, {.kernel = true}), 0);
  EXPECT_TRUE(none.grc->grobjects.empty());

  // One direction has no spread for a kernel.
  rendergraph one;
  rose(one, vec({45}), 4, {.kernel = true});
  EXPECT_TRUE(ofkind(one, otype::Polyline).empty());
}

TEST(grrose, kernelcurve) {
  // numpy by the rule: bandwidth 0.9 x sd x 6^-0.2 = 84.3270 (sd below (q3 - q1) / 1.34), h = 56.2180,
  // T = 6 x 90; d the arc-cosine distance in degrees; r = T sum(exp(-d^2 / 2h^2)) / (h 6 sqrt(2 pi)).
  const TarrayD a = vec({10, 20, 30, 100, 200, 350});
  rendergraph g;
  rose(g, a, 4, {.kernel = true});
  const auto curves = ofkind(g, otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  const grobject& c = *curves[0];
  EXPECT_EQ(&c, g.grc->grobjects.back().get());
  EXPECT_EQ(c.tag, 1);
  EXPECT_EQ(c.Color, maroon);
  EXPECT_EQ(c.width, -1);
  EXPECT_EQ(c.style, Tstrokedash::solid);
  ASSERT_EQ(c.pointlistx.size(), 100u);
  ASSERT_EQ(c.pointlisty.size(), 100u);
  EXPECT_NEAR(c.pointlistx[0], 2.5531187959613355, 1e-9);
  EXPECT_EQ(c.pointlisty[0], 0);
  EXPECT_NEAR(c.pointlistx[99], 2.5531187959613355, 1e-9);
  EXPECT_NEAR(c.pointlisty[99], 0, 1e-12);
  // The 100 points span 0 to 360 degrees with both ends included, in steps of 360 / 99. Point 25
  // therefore lies at 90.91 degrees, just past the vertical, and its x is slightly negative.
  EXPECT_NEAR(c.pointlistx[25], -0.027372393425083026, 1e-9);
  EXPECT_NEAR(c.pointlisty[25], 1.7250101086330984, 1e-9);
  const auto s = ofkind(g, otype::Sector);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0]->r, 3);

  rendergraph e;
  rose(e, a, 4, {.equalarea = true, .sectors = false, .kernel = true});
  ASSERT_EQ(e.grc->grobjects.size(), 1u);
  // Equal area takes the square root of the curve's radius too, keeping it on the scale of the
  // sectors.
  EXPECT_NEAR(e.grc->grobjects[0]->pointlistx[0], std::sqrt(2.5531187959613355), 1e-9);
}

}  // namespace test_grrose
