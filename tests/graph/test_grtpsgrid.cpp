/*
 * Checks addtpsgrid, which bends a rectangular net of lines by the thin-plate spline that carries
 * one set of landmarks onto another and adds each cell to a graph as a polygon. Landmark sets are
 * built with one-based arrays, passed in as source and target, and the resulting polygons and
 * colour scale limits are compared with nodes computed here or with reference numbers from scipy.
 * Other cases cover expansion factors switched off, landmarks that give a singular system, and too
 * few lines to form a cell.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graph/grtpsgrid.h"
#include "renderfixture.h"
#include "support/messagecapture.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_grtpsgrid {

// Landmark k has its coordinates at x[k] and y[k], counted from 1; slot 0 exists but holds no
// landmark.
struct configuration {
  TarrayD x, y;
};

configuration makeconfiguration(std::initializer_list<std::pair<double, double>> points) {
  // One slot more than there are points, so that the last one-based index is valid: six points
  // need length 7.
  configuration c{TarrayD(static_cast<std::ptrdiff_t>(points.size()) + 1),
                  TarrayD(static_cast<std::ptrdiff_t>(points.size()) + 1)};
  std::ptrdiff_t k = 1;
  for (const auto& [x, y] : points) {
    c.x[k] = x;
    c.y[k] = y;
    ++k;
  }
  return c;
}

configuration scaled(const configuration& c, double f) {
  configuration s = c;
  for (std::ptrdiff_t k = 1; k < s.x.length(); ++k) {
    s.x[k] *= f;
    s.y[k] *= f;
  }
  return s;
}

// Takes off the unused slot 0, so an array of length 7 gives 6 landmarks.
int count(const configuration& c) { return static_cast<int>(c.x.length()) - 1; }

// An irregular shape of six landmarks, and a net over -1..3 x -0.5..2.
const configuration shape =
    makeconfiguration({{0, 0}, {2, 0.2}, {2.4, 1.3}, {1.1, 1.9}, {-0.3, 1.2}, {0.9, 0.7}});
constexpr double xs = -1, ys = -0.5, xe = 3, ye = 2;

// The node (i, j) of the undeformed net of g lines.
std::pair<double, double> node(int i, int j, int g) {
  // The cast keeps i / (g - 1) from being an integer division, which would put every node but the
  // last on the lower edge. For g = 7 and i = 3, x = -1 + 0.5 * 4 = 1.
  return {xs + (static_cast<double>(i) / (g - 1)) * (xe - xs),
          ys + (static_cast<double>(j) / (g - 1)) * (ye - ys)};
}

TEST(tpsgrid, identicalconfigurationsgivetheundeformednet) {
  rendergraph g;
  addtpsgrid(g.grc, shape.x, shape.y, shape.x, shape.y, count(shape), true, xs, ys, xe, ye, 20);
  // 20 lines each way enclose 19 x 19 = 361 cells.
  ASSERT_EQ(g.grc->grobjects.size(), 361u);
  for (int i = 0; i < 19; ++i)
    for (int j = 0; j < 19; ++j) {
      const grobject& o = *g.grc->grobjects[static_cast<std::size_t>(i) * 19 + j];
      ASSERT_EQ(o.otyp, otype::Polygon);
      EXPECT_EQ(o.tag, 0);
      EXPECT_EQ(o.Color, 0xFF0000FFu);
      EXPECT_EQ(o.style, Tstrokedash::solid);
      EXPECT_TRUE(o.colormapped);
      EXPECT_FALSE(o.nostroke);
      EXPECT_FALSE(o.transparent);
      EXPECT_EQ(o.fillColor, 0xFF808080u);
      EXPECT_FALSE(o.force_nofill);
      // The fill value is the cell's local area factor, which is 1 where nothing is deformed.
      EXPECT_NEAR(o.fillValue, 1, 1e-9);
      // Corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1): cells go column by column.
      ASSERT_EQ(o.pointlistx.size(), 4u);
      const std::pair<int, int> corners[4] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
      for (int c = 0; c < 4; ++c) {
        const auto [x, y] = node(corners[c].first, corners[c].second, 20);
        EXPECT_NEAR(o.pointlistx[c], x, 1e-9);
        EXPECT_NEAR(o.pointlisty[c], y, 1e-9);
      }
    }
  EXPECT_TRUE(g.grc->colorscale);
  EXPECT_NEAR(g.grc->colorscalemin, 1, 1e-9);
  EXPECT_NEAR(g.grc->colorscalemax, 1, 1e-9);
}

TEST(tpsgrid, twicethesizegivesanettwiceaslargeandfactorsoffour) {
  rendergraph g;
  const configuration big = scaled(shape, 2);
  addtpsgrid(g.grc, shape.x, shape.y, big.x, big.y, count(shape), true, xs, ys, xe, ye, 7);
  ASSERT_EQ(g.grc->grobjects.size(), 36u);
  for (std::size_t k = 0; k < 36; ++k) {
    const grobject& o = *g.grc->grobjects[k];
    // Six cells to a column, so k = 8 is column 1, row 2; corner 0 of a cell is its node (i, j).
    const auto [x, y] = node(static_cast<int>(k / 6), static_cast<int>(k % 6), 7);
    EXPECT_NEAR(o.pointlistx[0], 2 * x, 1e-9);
    EXPECT_NEAR(o.pointlisty[0], 2 * y, 1e-9);
    // Lengths double in both directions, so areas grow by 2 * 2 = 4.
    EXPECT_NEAR(o.fillValue, 4, 1e-9);
  }
  EXPECT_NEAR(g.grc->colorscalemin, 4, 1e-9);
  EXPECT_NEAR(g.grc->colorscalemax, 4, 1e-9);
}

TEST(tpsgrid, withoutexpansionthecellsstayunfilledandthescaleoff) {
  rendergraph g;
  // Set to true, with unusual limits below, so that the checks can tell a cleared flag and
  // untouched limits from mere defaults.
  g.grc->colorscale = true;
  g.grc->filledpoly = true;  // "Filled regions"
  g.grc->colorscalemin = -3;
  g.grc->colorscalemax = 7;
  const configuration big = scaled(shape, 1.5);
  // The net scaled by 1.5 spans -1.5..4.5 by -0.75..3 and so fits inside this viewport.
  g.viewport(-2, 5, -1, 4);
  addtpsgrid(g.grc, shape.x, shape.y, big.x, big.y, count(shape), false, xs, ys, xe, ye, 5);
  ASSERT_EQ(g.grc->grobjects.size(), 16u);
  EXPECT_FALSE(g.grc->colorscale);
  EXPECT_EQ(g.grc->colorscalemin, -3);
  EXPECT_EQ(g.grc->colorscalemax, 7);
  for (const auto& o : g.grc->grobjects) {
    EXPECT_EQ(o->fillColor, 0u);
    EXPECT_TRUE(o->force_nofill);
    EXPECT_EQ(o->fillValue, 0);
  }
  const QList<QByteArray> lines = lumo::test::svgplotlines(g.exportsvg());
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
  // Without this an empty export would pass the loop below unchecked.
  ASSERT_FALSE(lines.isEmpty());
  for (const QByteArray& line : lines)
    if (line.contains("fill=")) {
      EXPECT_TRUE(line.contains("fill=\"none\"")) << line.constData();
    }
}

TEST(tpsgrid, agreeswithscipy) {
  // The unit square's corners and its centre, the centre carried to (0.6, 0.5); 5 lines over 0..1.
  // scipy: RBFInterpolator(A, B, kernel='thin_plate_spline', degree=1, smoothing=0) at the nodes;
  // the factors |det J| from central differences (h = 1e-6) of that interpolant at the cell centres
  // (x + 1/8, y + 1/8) of all 5 x 5 nodes.
  const configuration a = makeconfiguration({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}});
  const configuration b = makeconfiguration({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.6, 0.5}});
  rendergraph g;
  const double lo = 0, hi = 1;
  addtpsgrid(g.grc, a.x, a.y, b.x, b.y, 5, true, lo, lo, hi, hi, 5);
  ASSERT_EQ(g.grc->grobjects.size(), 16u);
  // Four cells to a column: index 6 = 1 * 4 + 2, column 1, row 2.
  const grobject& seventh = *g.grc->grobjects[6];  // nodes (1, 2) to (2, 3): 0.25..0.5 x 0.5..0.75
  const double x[4] = {0.3255930066452686, 0.6, 0.5755930066452686, 0.3088570709128031};
  const double y[4] = {0.5, 0.5, 0.75, 0.75};
  // Corner 1 is node (2, 2), the centre landmark itself, so it must land on (0.6, 0.5).
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(seventh.pointlistx[c], x[c], 1e-9) << c;
    EXPECT_NEAR(seventh.pointlisty[c], y[c], 1e-9) << c;
  }
  // Looser than the corners' tolerance, because the reference factors come from finite
  // differences.
  EXPECT_NEAR(seventh.fillValue, 1.0911851317832595, 1e-6);
  EXPECT_NEAR(g.grc->colorscalemin, 0.847556101779084, 1e-6);
  EXPECT_NEAR(g.grc->colorscalemax, 1.1524438982888898, 1e-6);
}

TEST(tpsgrid, anunsolvablesystemaddsnothing) {
  // Two landmarks at one place make the system singular: the solver's message, and nothing else.
  const configuration a = makeconfiguration({{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}});
  const configuration b = makeconfiguration({{0, 0}, {1.1, 0}, {1, 1.2}, {1, 1.2}, {0, 1}});
  rendergraph g;
  // Set beforehand so that the last check shows the flag is cleared even when the solver fails.
  g.grc->colorscale = true;
  test::scopedcapture capture;
  addtpsgrid(g.grc, a.x, a.y, b.x, b.y, 5, true, 0.0, 0.0, 1.0, 1.0, 10);
  ASSERT_EQ(capture->messages.size(), 1u);
  const QString text = capture->messages[0].text;
  // Rounding during elimination can leave a tiny pivot instead of an exact zero, so either message
  // is accepted.
  EXPECT_TRUE(text == "Error in Gauss - singular matrix" || text == "Error in Gauss - ill conditioned matrix")
      << text.toStdString();
  EXPECT_TRUE(g.grc->grobjects.empty());
  EXPECT_FALSE(g.grc->colorscale);
}

TEST(tpsgrid, fewerthantwolinesaddnothing) {
  // One line encloses no cell and would make the g - 1 intervals zero; zero and negative counts
  // must be turned away as well.
  for (const int lines : {1, 0, -3}) {
    rendergraph g;
    g.grc->colorscale = true;
    addtpsgrid(g.grc, shape.x, shape.y, shape.x, shape.y, count(shape), true, xs, ys, xe, ye, lines);
    EXPECT_TRUE(g.grc->grobjects.empty()) << lines;
  }
}

}  // namespace test_grtpsgrid
