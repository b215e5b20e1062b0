#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <cmath>
#include <vector>

#include "graph/grboxplot.h"
#include "graph/grhistogram.h"
#include "graph/grpalette.h"
#include "graph/grrose.h"
#include "numlib/onebased.h"
#include "renderfixture.h"
#include "support/messagecapture.h"
#include "support/testdata.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_grhistogram {

constexpr double missing = missingvalue;
constexpr Talphacolor red = 0xFFFF0000;

const grobject& obj(const rendergraph& g, std::size_t k) { return *g.grc->grobjects.at(k); }

std::vector<const grobject*> ofkind(const rendergraph& g, otype kind) {
  std::vector<const grobject*> found;
  for (const auto& o : g.grc->grobjects)
    if (o->otyp == kind) found.push_back(o.get());
  return found;
}

// R's faithful$eruptions, three decimals as R holds them.
TarrayD faithful() {
  QFile f((QString(LUMO_TEST_DATA) + QStringLiteral("/faithful-eruptions.txt")));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  std::vector<double> v;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) v.push_back(line.trimmed().toDouble());
  EXPECT_EQ(v.size(), 272u);
  return onebased(v);
}

Talphacolor seriescolor(std::int32_t s, std::int32_t count, std::int32_t scheme) {
  TarrayCol p;
  makepalette(p, count, scheme);
  return p.at(s);
}

struct range {
  double start = missing, end = missing;
};

TEST(grhistogram, countsandbars) {
  {  // No range: 1 and 4 come from the data; 4 falls into the last bin.
    rendergraph g;
    range r;
    addhistogram(g.grc, vec({4, 1, 3, 2}), 0, 1, 0, 3, r.start, r.end, false, false, false, false, false);
    EXPECT_EQ(r.start, 1);
    EXPECT_EQ(r.end, 4);
    ASSERT_EQ(g.grc->grobjects.size(), 3u);
    const double heights[] = {1, 1, 2};
    for (std::size_t i = 0; i < 3; ++i) {
      const grobject& bar = obj(g, i);
      EXPECT_EQ(bar.otyp, otype::Rec);
      EXPECT_EQ(bar.x1, 1.0 + i);
      EXPECT_EQ(bar.x2, 2.0 + i);
      EXPECT_EQ(bar.y1, heights[i]);
      EXPECT_EQ(bar.y2, 0);
      EXPECT_EQ(bar.tag, 1);
      EXPECT_TRUE(bar.transparent);
      EXPECT_FALSE(bar.nostroke);
      EXPECT_EQ(bar.Color, seriescolor(0, 1, g.grc->discretecolorscheme));
    }
  }
  {  // Range 2..4 in two bins: 1.5 is less than a bin below start, 0.5 more; empty bins get no bar.
    rendergraph g;
    double start = 2, end = 4;
    addhistogram(g.grc, vec({1.5, 0.5, 2.5, missing, 4, 9}), 0, 1, red, 2, start, end, false, false, false,
                 false, false);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    ASSERT_EQ(g.grc->grobjects.size(), 2u);
    EXPECT_EQ(obj(g, 0).y1, 2);
    EXPECT_EQ(obj(g, 0).Color, red);
    EXPECT_EQ(obj(g, 1).y1, 1);

    rendergraph h;
    start = 0;
    end = 4;
    addhistogram(h.grc, vec({3.5}), 0, 1, red, 4, start, end, false, false, false, false, false);
    ASSERT_EQ(h.grc->grobjects.size(), 1u);
    EXPECT_EQ(obj(h, 0).x1, 3);
  }
}

TEST(grhistogram, nospreadandreversedrange) {
  test::scopedcapture capture;
  {
    rendergraph g;
    range r;
    addhistogram(g.grc, vec({3, 3, missing, 3}), 0, 1, 0, 4, r.start, r.end, true, true, false, true, false);
    EXPECT_TRUE(g.grc->grobjects.empty());
    EXPECT_EQ(r.start, 3);
    EXPECT_EQ(r.end, 3);
  }
  {
    rendergraph g;
    double start = 2, end = 2;
    addhistogram(g.grc, vec({1, 2, 3}), 0, 1, 0, 4, start, end, true, true, false, true, false);
    EXPECT_TRUE(g.grc->grobjects.empty());
  }
  {  // No known value at all.
    rendergraph g;
    range r;
    addhistogram(g.grc, vec({missing, missing}), 0, 1, 0, 4, r.start, r.end, true, true, false, true, false);
    TarrayD none(1);
    addhistogram(g.grc, none, 0, 1, 0, 4, r.start, r.end, true, true, false, true, false);
    EXPECT_TRUE(g.grc->grobjects.empty());
  }
  ASSERT_EQ(capture->messages.size(), 4u);
  for (const auto& m : capture->messages) {
    EXPECT_EQ(m.kind, platform::msgkind::error);
    EXPECT_EQ(m.text, QStringLiteral("No spread in data"));
  }
  capture->clear();
  rendergraph g;
  double start = 5, end = 1;
  addhistogram(g.grc, vec({1, 2, 3}), 0, 1, 0, 4, start, end, true, true, false, true, false);
  EXPECT_TRUE(g.grc->grobjects.empty());
  EXPECT_TRUE(capture->messages.empty());
}

TEST(grhistogram, seriesshiftmirrorandflip) {
  {  // Series 1 of 2: a fifth of the bin width divided between two series.
    rendergraph g;
    g.grc->discretecolorscheme = palettepastels;
    range r;
    addhistogram(g.grc, vec({1, 2, 3, 4}), 1, 2, 0, 3, r.start, r.end, true, false, false, true, false);
    const auto bars = ofkind(g, otype::Rec);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_DOUBLE_EQ(bars[0]->x1, 1.1);
    EXPECT_DOUBLE_EQ(bars[0]->x2, 2.1);
    EXPECT_EQ(bars[0]->Color, seriescolor(1, 2, palettepastels));
    const auto ci = ofkind(g, otype::Vertbarline);
    ASSERT_EQ(ci.size(), 3u);
    EXPECT_DOUBLE_EQ(ci[0]->x1, 1.6);
    EXPECT_EQ(ci[0]->Color, opaqueblack);
    EXPECT_EQ(ci[0]->tag, 1);
    const auto curves = ofkind(g, otype::Polygon);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->Color, seriescolor(1, 2, palettepastels));
  }
  {  // Mirrored: not shifted, pointing down, limits and curve as well.
    rendergraph g;
    range r;
    addhistogram(g.grc, vec({1, 2, 3, 4}), 1, 2, red, 3, r.start, r.end, true, false, false, true, true);
    const auto bars = ofkind(g, otype::Rec);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0]->x1, 1);
    EXPECT_EQ(bars[2]->y1, -2);
    const auto ci = ofkind(g, otype::Vertbarline);
    ASSERT_EQ(ci.size(), 3u);
    EXPECT_EQ(ci[0]->x1, 1.5);
    EXPECT_LE(ci[0]->y2, ci[0]->y1);
    EXPECT_LT(ci[0]->y2, -1);
    const auto curves = ofkind(g, otype::Polygon);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_LT(curves[0]->pointlisty[100], 0);
    EXPECT_EQ(curves[0]->Color, seriescolor(1, 2, g.grc->discretecolorscheme));  // never the bars' colour
  }
  {  // On its side: bins along y, counts along x, horizontal limits, curve vertices (count, X).
    rendergraph g;
    range r;
    addhistogram(g.grc, vec({1, 2, 3, 4}), 0, 1, 0, 3, r.start, r.end, true, true, true, true, false);
    const auto bars = ofkind(g, otype::Rec);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[2]->x1, 0);
    EXPECT_EQ(bars[2]->y1, 3);
    EXPECT_EQ(bars[2]->x2, 2);
    EXPECT_EQ(bars[2]->y2, 4);
    EXPECT_TRUE(ofkind(g, otype::Vertbarline).empty());
    const auto ci = ofkind(g, otype::Horibarline);
    ASSERT_EQ(ci.size(), 3u);
    EXPECT_EQ(ci[2]->y1, 3.5);
    const auto curves = ofkind(g, otype::Polygon);
    ASSERT_EQ(curves.size(), 2u);
    for (const grobject* c : curves) {
      ASSERT_EQ(c->pointlistx.size(), 201u);
      EXPECT_EQ(c->pointlistx.front(), 0);
      EXPECT_EQ(c->pointlistx.back(), 0);
      EXPECT_GT(c->pointlistx[100], 0);
    }
    EXPECT_DOUBLE_EQ(curves[0]->pointlisty.front(), 1.2 * 1 - 0.2 * 4);  // the range and a fifth beyond
    EXPECT_DOUBLE_EQ(curves[0]->pointlisty.back(), 1.2 * 4 - 0.2 * 1);
  }
}

// R's faithful$eruptions: the bin count, the counts and exact limits of the histogram in 6 bins.
TEST(grhistogram, faithfuleruptions) {
  const TarrayD x = faithful();
  // R: w <- sort(x); q1 = w[69] 2.167, q3 = w[205] 4.467, sd 1.14137, h 0.614794; 5.693 rounds to 6.
  EXPECT_EQ(histogrambins(x), 6);
  // R: bw.nrd0(faithful$eruptions), which here agrees with the rule's own quartiles.
  EXPECT_NEAR(kernelbandwidth(x), 0.3347770345, 1e-9);

  rendergraph g;
  range r;
  addhistogram(g.grc, x, 0, 1, 0, 6, r.start, r.end, false, false, false, true, false);
  EXPECT_EQ(r.start, 1.6);
  EXPECT_EQ(r.end, 5.1);
  const auto bars = ofkind(g, otype::Rec);
  const auto ci = ofkind(g, otype::Vertbarline);
  ASSERT_EQ(bars.size(), 6u);
  ASSERT_EQ(ci.size(), 6u);
  // R: trunc(6 (x - 1.6) / 3.5), 6 into 5, tabulated.
  const double counts[] = {71, 23, 7, 29, 85, 57};
  // R: binom.test(c, 272)$conf.int * 272.
  const double lower[] = {57.08096554, 14.78537212, 2.831020438, 19.74042121, 70.14635724, 44.26925905};
  const double upper[] = {86.3578957, 33.7764317, 14.22651391, 40.67020256, 100.980074, 71.48537833};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(bars[i]->y1, counts[i]) << i;
    EXPECT_NEAR(ci[i]->y1, lower[i], 1e-6) << i;
    EXPECT_NEAR(ci[i]->y2, upper[i], 1e-6) << i;
    EXPECT_NEAR(ci[i]->x1, 1.6 + (i + 0.5) * 3.5 / 6, 1e-12) << i;
  }
  // Objects in order: bars, then the limits.
  EXPECT_EQ(obj(g, 5).otyp, otype::Rec);
  EXPECT_EQ(obj(g, 6).otyp, otype::Vertbarline);
}

TEST(grhistogram, binlimitsofemptyandfullbins) {
  rendergraph g;
  range r;
  // 1, 2, 3 in the first of three bins over 1..10, 10 in the last, the middle one empty.
  addhistogram(g.grc, vec({1, 2, 3, 10}), 0, 1, 0, 3, r.start, r.end, false, false, false, true, false);
  const auto ci = ofkind(g, otype::Vertbarline);
  ASSERT_EQ(ci.size(), 3u);
  // R: binom.test(3, 4)$conf.int * 4, binom.test(0, 4)..., binom.test(1, 4)...
  EXPECT_NEAR(ci[0]->y1, 0.7764817987, 1e-8);
  EXPECT_NEAR(ci[0]->y2, 3.9747621472, 1e-8);
  EXPECT_EQ(ci[1]->y1, 0);
  EXPECT_NEAR(ci[1]->y2, 2.409458542, 1e-8);
  EXPECT_NEAR(ci[2]->y1, 0.02523785284, 1e-9);
  EXPECT_NEAR(ci[2]->y2, 3.22351820127, 1e-8);
}

// The limits and both curves count the known values: a missing value changes nothing but N.
TEST(grhistogram, missingvaluesscaletheknownvalues) {
  rendergraph g;
  range r;
  addhistogram(g.grc, vec({1, 2, missing}), 0, 1, 0, 1, r.start, r.end, true, true, false, true, false);
  const auto ci = ofkind(g, otype::Vertbarline);
  ASSERT_EQ(ci.size(), 1u);
  // R: binom.test(2, 2)$conf.int * 2
  EXPECT_NEAR(ci[0]->y1, 0.316227766, 1e-9);
  EXPECT_EQ(ci[0]->y2, 2);
  const auto curves = ofkind(g, otype::Polygon);
  ASSERT_EQ(curves.size(), 2u);
  const grobject& normal = *curves[0];
  ASSERT_EQ(normal.pointlistx.size(), 201u);
  ASSERT_EQ(normal.pointlisty.size(), 201u);
  EXPECT_EQ(normal.tag, 2);
  EXPECT_EQ(normal.fillColor, 0u);
  EXPECT_FALSE(normal.force_nofill || normal.nostroke || normal.colormapped);
  EXPECT_EQ(normal.Color, seriescolor(0, 1, g.grc->discretecolorscheme));
  // Mean 1.5, variance 0.5, bin width 1, 2 values: 2 / sqrt(pi) at the middle.
  EXPECT_DOUBLE_EQ(normal.pointlistx[100], 1.5);
  EXPECT_NEAR(normal.pointlisty[100], 1.1283791671, 1e-9);
  EXPECT_EQ(normal.pointlisty.front(), 0);
  EXPECT_EQ(normal.pointlisty.back(), 0);
  EXPECT_DOUBLE_EQ(normal.pointlistx.front(), 0.8);
  EXPECT_DOUBLE_EQ(normal.pointlistx.back(), 2.2);

  const grobject& kernel = *curves[1];
  ASSERT_EQ(kernel.pointlistx.size(), 201u);
  // R: h <- 0.9 * sd(c(1, 2)) * 2^-0.2 (0.554015); from 0.8 - 3h to 2.2 + 3h; at 1.5
  // 2 * (2 * exp(-0.5 * (0.5 / h)^2)) / (h * 2 * sqrt(2 * pi)).
  EXPECT_NEAR(kernel.pointlistx.front(), -0.862044958, 1e-9);
  EXPECT_NEAR(kernel.pointlistx.back(), 3.862044958, 1e-9);
  EXPECT_NEAR(kernel.pointlistx[100], 1.5, 1e-12);
  EXPECT_NEAR(kernel.pointlisty[100], 0.9584064338, 1e-9);
  EXPECT_EQ(kernel.pointlisty.front(), 0);
  EXPECT_EQ(kernel.pointlisty.back(), 0);
  for (const grobject* c : curves)
    for (std::size_t k = 0; k < 201; ++k)
      EXPECT_TRUE(std::isfinite(c->pointlisty[k]) && std::isfinite(c->pointlistx[k])) << k;
}

TEST(grhistogram, curvesleftoutwithoutspread) {
  rendergraph g;
  double start = 0, end = 10;
  addhistogram(g.grc, vec({4, 4, 4}), 0, 1, 0, 5, start, end, true, true, false, false, false);
  ASSERT_EQ(g.grc->grobjects.size(), 1u);  // the bar alone
  EXPECT_EQ(obj(g, 0).otyp, otype::Rec);
}

TEST(grhistogram, bincount) {
  std::vector<double> hundred, tight;
  for (int k = 1; k <= 100; ++k)
    hundred.push_back(k);
  for (int k = 0; k < 100; ++k)
    tight.push_back(1 + k / 1000.0);
  tight.push_back(1e12);
  const struct {
    const char* what;
    TarrayD values;
    std::int32_t bins;
  } table[] = {
      // q1 26, q3 76, s = min(29.01, 37.06), h 21.81: 99 / 21.81 = 4.54.
      {"1..100", onebased(hundred), 5},
      {"one value", vec({7}), 2},
      {"equal values", vec({3, 3, 3, 3}), 2},
      {"no value", vec({missing}), 2},
      // The missing values are left out: 1..100 again.
      {"1..100 and missing",
       [&] {
         std::vector<double> v = hundred;
         v.insert(v.begin() + 10, missing);
         v.push_back(missing);
         return onebased(v);
       }(),
       5},
      // h = 3.49 x 0.0371 x 101^(-1/3) = 0.0278 would give 3.6e13 bins.
      {"tight core and one far value", onebased(tight), 1000000},
  };
  for (const auto& c : table)
    EXPECT_EQ(histogrambins(c.values), c.bins) << c.what;
}

TEST(grhistogram, kernelbandwidthfallsbackonthestandarddeviation) {
  // Quartiles w[3] = w[7] = 5. R: 0.9 * sd(c(1, 5, 5, 5, 5, 5, 5, 9)) * 8^-0.2
  EXPECT_NEAR(kernelbandwidth(vec({5, 1, 5, 5, 9, 5, 5, 5})), 1.269551963, 1e-9);
  // 1, 2: s = 1 / 1.34 exceeds sd = 0.7071. R: 0.9 * sd(c(1, 2)) * 2^-0.2
  EXPECT_NEAR(kernelbandwidth(vec({2, 1})), 0.554014986, 1e-9);
  EXPECT_EQ(kernelbandwidth(vec({4})), 0);
  EXPECT_EQ(kernelbandwidth(TarrayD(1)), 0);
}

// The sums along evenly spaced points, near the values and far out in the tails. scipy:
// gaussian_kde(x, bw_method=h / x.std(ddof=1)).evaluate(pts) * len(x) * h * sqrt(2 pi), x = 0, 1,
// 3, 3.2, h = 0.5, pts = -1, 0, 0.75, 2.5, 3.1, 5, 20 (points k = 0, 20, 35, 70, 82, 120, 420).
TEST(grhistogram, gaussiankernelsumsalongthepoints) {
  std::vector<double> d(421);
  gaussiankernelsums(vec({0, 1, 3, 3.2}), 0.5, -1, 0.05, 421, d.data());
  const struct {
    int k;
    double sum;
  } cases[] = {{0, 1.35670746e-001},  {20, 1.13533530e+000},  {35, 1.20719555e+000}, {70, 9.92954482e-001},
               {82, 1.96054510e+000}, {120, 1.86927331e-003}, {420, 7.07052136e-246}};
  for (const auto& c : cases)
    EXPECT_NEAR(d[c.k], c.sum, 1e-8 * c.sum) << c.k;
  // A single point is the plain sum.
  double one = 0;
  gaussiankernelsums(vec({0, 1, 3, 3.2}), 0.5, 0.75, 0.05, 1, &one);
  EXPECT_NEAR(one, 1.20719555, 1e-8);
}

// The three builders in one graph export to files their readers accept.
TEST(grhistogram, distributionplotsexport) {
  rendergraph g(500, 400);
  g.grc->filledpoly = true;
  TarrayD angles(201);
  for (int k = 1; k <= 200; ++k)
    angles[k] = std::fmod(k * 37.3, 360);
  std::int32_t largest = 0;
  addrose(g.grc, angles, 0, 72, true, false, true, true, true, true, largest);
  TarrayD box = vec({1, 2, 3, 4, 5, 6, 7, 8, 9, 30});
  TarrayBool flags(11);
  addboxplot(g.grc, box, 8, 1, 0, true, true, false, 0xFFFFE4C4, flags);
  range r;
  addhistogram(g.grc, faithful(), 0, 1, 0, 6, r.start, r.end, true, true, false, true, false);
  g.viewport(-10, 40, -10, 100);
  g.exportsvg();
  EXPECT_TRUE(g.drew);
  EXPECT_EQ(test::xmllint(g.path("graph.svg")), 0);
  g.exportpdf();
  EXPECT_TRUE(g.drew);
  EXPECT_EQ(test::qpdfcheck(g.path("graph.pdf")), 0);
}

}  // namespace test_grhistogram
