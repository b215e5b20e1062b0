// The network plot: similarities in percent, edges by the cutoff, the layouts and what is drawn of
// them, and the window's options.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <numbers>

#include "analyses/plot/networkUnit.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_network {

constexpr double pi = std::numbers::pi;
const QString networkcommand = "Plot/Network plot";
using networkbench = taskbench<TnetworkForm>;

TnetworkForm* runon(networkbench& bench, const QString& fixture, const QString& range = "all") {
  bench.sheet(fixture);
  return bench.run(range);
}

QString twocolumns(const QStringList& x, const QStringList& y) { return columnsheet({{"x", x}, {"y", y}}); }

struct placed {
  double x, y;
};

std::vector<placed> nodes(const grcontext& g) {
  std::vector<placed> p;
  for (const grobject* o : objectsof(g, otype::Bubble))
    p.push_back({o->x1, o->y1});
  return p;
}

// Four rows on the circle, every pair joined: the diagonals are straight lines, the other edges arcs
// of circles meeting the unit circle at right angles, stored with their centre's y negated.
TEST(network, circularfour) {
  networkbench bench(networkcommand);
  TnetworkForm* w = runon(bench, twocolumns({"1", "2", "4", "8"}, {"3", "1", "0", "5"}));
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->isVisible());
  const grcontext& g = *w->grc;
  EXPECT_FALSE(g.axes);
  EXPECT_FALSE(g.frame);
  EXPECT_TRUE(g.filledpoly);
  EXPECT_FALSE(g.plotcallback);
  bench.setoption("cutoffEdit", "0");
  const std::vector<placed> p = nodes(g);
  ASSERT_EQ(p.size(), 4u);
  const placed at[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(p[i].x, at[i].x, 1e-12) << i;
    EXPECT_NEAR(p[i].y, at[i].y, 1e-12) << i;
  }
  // Edges in the order (2,1), (3,1), (3,2), (4,1), (4,2), (4,3); (3,1) and (4,2) are the diagonals.
  const auto lines = objectsof(g, otype::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0]->x1, -1, 1e-12);
  EXPECT_NEAR(lines[0]->x2, 1, 1e-12);
  EXPECT_NEAR(lines[1]->y1, -1, 1e-12);
  EXPECT_NEAR(lines[1]->y2, 1, 1e-12);
  const auto arcs = objectsof(g, otype::Arc);
  ASSERT_EQ(arcs.size(), 4u);
  // Rows 2 and 1, by hand: det = -1, centre (1, 1), radius 1; the nodes seen from the centre at pi
  // and 3 pi/2.
  EXPECT_NEAR(arcs[0]->x1r, 1, 1e-12);
  EXPECT_NEAR(arcs[0]->y1r, -1, 1e-12);
  EXPECT_NEAR(arcs[0]->r, 1, 1e-12);
  EXPECT_NEAR(arcs[0]->a1, pi, 1e-12);
  EXPECT_NEAR(arcs[0]->a2, 1.5 * pi, 1e-12);
  // Rows 4 and 1: centre (1, -1) stored as (1, 1); the shorter way from pi/2 to pi.
  EXPECT_NEAR(arcs[2]->x1r, 1, 1e-12);
  EXPECT_NEAR(arcs[2]->y1r, 1, 1e-12);
  EXPECT_NEAR(arcs[2]->a1, 0.5 * pi, 1e-12);
  EXPECT_NEAR(arcs[2]->a2, pi, 1e-12);
  for (const grobject* a : arcs)
    EXPECT_EQ(a->Color, 0xFF000000u);
}

// Two rows are 100 % alike with themselves and 0 % with each other, so the cutoff decides the one edge.
TEST(network, tworowsandthecutoff) {
  networkbench bench(networkcommand);
  TnetworkForm* w = runon(bench, twocolumns({"1", "4"}, {"2", "6"}));
  ASSERT_TRUE(w);
  ASSERT_EQ(w->M, 2);
  EXPECT_EQ(w->carr[1][1], 100);
  EXPECT_EQ(w->carr[2][2], 100);
  EXPECT_EQ(w->carr[1][2], 0);
  EXPECT_EQ(w->carr[2][1], 0);
  struct cut {
    QString text;
    size_t lines;
    int count, maxcard;
  };
  for (const cut& c : {cut{"50", 0, 0, 1}, cut{"0", 1, 1, 1}, cut{"101", 0, 0, 1}}) {
    bench.setoption("cutoffEdit", c.text);
    // Opposite nodes of two: a straight line.
    EXPECT_EQ(objectsof(*w->grc, otype::Line).size(), c.lines) << c.text.toStdString();
    EXPECT_EQ(w->cardinality[1], c.count);
    EXPECT_EQ(w->cardinality[2], c.count);
    EXPECT_EQ(w->maxcard, c.maxcard);
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Node radii by the number of edges and edge widths by the similarity: rows on a line at 0, 0, 10,
// 40, 1 .. 6 (Euclidean over 40 at most), so rows 1 and 2 are 100 % alike, rows 3 and 1 75 %, and the
// row at 40 has no pair at 50 % or more while the nine others are all joined.
TEST(network, sizesandwidths) {
  networkbench bench(networkcommand);
  TnetworkForm* w = runon(bench, filesheet("network_line10.txt", "\t-\t-"));
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->carr[3][1], 75, 1e-12);
  EXPECT_EQ(w->cardinality[4], 0);
  EXPECT_EQ(w->maxcard, 8);
  auto radii = [&] {
    std::vector<double> r;
    for (const grobject* o : objectsof(*w->grc, otype::Bubble))
      r.push_back(o->r);
    return r;
  };
  std::vector<double> r = radii();
  ASSERT_EQ(r.size(), 10u);
  EXPECT_NEAR(r[3], 0.01, 1e-12);
  EXPECT_NEAR(r[0], 0.06, 1e-12);
  bench.setoption("scalenodesCheck", "false");
  for (double v : radii())
    EXPECT_NEAR(v, 0.05, 1e-12);
  // (2,1) at 100 % and (3,1) at 75 % are the first two edges, both arcs.
  const auto arcs = objectsof(*w->grc, otype::Arc);
  ASSERT_GE(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0]->width, 2.1, 1e-12);
  EXPECT_NEAR(arcs[1]->width, 1.1, 1e-12);
  bench.setoption("edgelengthCheck", "false");
  EXPECT_EQ(objectsof(*w->grc, otype::Arc)[0]->width, -1);
  // A cutoff of 100 keeps only the pairs at 100 %, drawn at the top width.
  bench.setoption("edgelengthCheck", "true");
  bench.setoption("cutoffEdit", "100");
  const auto top = objectsof(*w->grc, otype::Arc);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_NEAR(top[0]->width, 2.1, 1e-12);
  // The node size scales every radius and shows as a whole number.
  w->TrackBar1->setValue(50);
  EXPECT_EQ(w->Label4->text(), "50");
  EXPECT_NEAR(radii()[3], 0.025, 1e-12);
}

// Principal coordinates of two clusters, and of two rows, which have one axis only.
TEST(network, principalcoordinates) {
  networkbench bench(networkcommand);
  TnetworkForm* w = runon(bench, filesheet("network_clusters5.txt", "\t-\t-"));
  ASSERT_TRUE(w);
  bench.setoption("algoCombo", "Principal Coordinates");
  EXPECT_FALSE(w->redrawButton->isEnabled());
  EXPECT_TRUE(w->corrCombo->isEnabled());
  // R 4.2: p <- cmdscale(as.dist(100 - carr), k = 2), carr = 100 (1 - d/max(d)) for d <- dist(X),
  // each column then spread as 2 (v - min)/(max - min) - 1.
  const double x[5] = {-1, -0.902376, -0.907387, 0.902376, 1};
  const double y[5] = {0.026342, 1, -1, -0.500503, 0.473155};
  const std::vector<placed> p = nodes(*w->grc);
  ASSERT_EQ(p.size(), 5u);
  const double sx = p[0].x < 0 ? 1 : -1;
  const double sy = p[1].y > 0 ? 1 : -1;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(sx * p[i].x, x[i], 1e-5) << i;
    EXPECT_NEAR(sy * p[i].y, y[i], 1e-5) << i;
  }

  networkbench two(networkcommand);
  w = runon(two, twocolumns({"1", "4"}, {"2", "6"}));
  ASSERT_TRUE(w);
  two.setoption("algoCombo", "Principal Coordinates");
  const std::vector<placed> q = nodes(*w->grc);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NEAR(std::abs(q[0].x), 1, 1e-12);
  EXPECT_NEAR(q[0].x + q[1].x, 0, 1e-12);
  EXPECT_EQ(q[0].y, 0);
  EXPECT_EQ(q[1].y, 0);
  EXPECT_TRUE(two.messages().messages.empty());
}

// The incidence table 1 0 / 2 5 / 0 0: rows and columns on two lines, a brown S-curve per positive
// cell, as wide as the cell's value.
TEST(network, bipartite) {
  networkbench bench(networkcommand);
  TnetworkForm* w = runon(bench, columnsheet({{"a", {"1", "2", "0"}}, {"b", {"0", "5", "0"}}}));
  ASSERT_TRUE(w);
  bench.setoption("algoCombo", "Bipartite linear");
  EXPECT_FALSE(w->corrCombo->isEnabled());
  EXPECT_FALSE(w->redrawButton->isEnabled());
  EXPECT_EQ(w->cardinality[1], 1);
  EXPECT_EQ(w->cardinality[2], 2);
  EXPECT_EQ(w->cardinality[3], 0);
  EXPECT_EQ(w->maxcard, 2);
  EXPECT_EQ(w->cardinalitycol[1], 2);
  EXPECT_EQ(w->cardinalitycol[2], 1);
  EXPECT_EQ(w->maxcardcol, 2);
  const grcontext& g = *w->grc;
  const auto curves = objectsof(g, otype::Polyline);
  ASSERT_EQ(curves.size(), 3u);
  const double widths[3] = {1, 2, 5};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(curves[k]->Color, 0xFFA52A2Au);
    ASSERT_EQ(curves[k]->pointlistx.size(), 101u);
    EXPECT_EQ(curves[k]->width, widths[k]);
    EXPECT_EQ(curves[k]->pointlistx.front(), 0);
    EXPECT_EQ(curves[k]->pointlistx.back(), 1);
  }
  // Row 2 (y 0) to column 2 (y -0.5): half way along, half way down.
  EXPECT_NEAR(curves[2]->pointlisty[0], 0, 1e-12);
  EXPECT_NEAR(curves[2]->pointlisty[50], -0.25, 1e-12);
  EXPECT_NEAR(curves[2]->pointlisty[100], -0.5, 1e-12);
  const auto b = objectsof(g, otype::Bubble);
  ASSERT_EQ(b.size(), 5u);
  // Radius (0.005 S + 0.01) times count/maximum over the larger of rows and columns.
  EXPECT_NEAR(b[0]->r, 0.51 * 0.5 / 3, 1e-12);
  EXPECT_EQ(b[2]->r, 0);
  EXPECT_NEAR(b[2]->y1, -1, 1e-12);
  EXPECT_EQ(b[3]->x1, 1);
  EXPECT_EQ(b[3]->Color, 0xFF0000FFu);
  EXPECT_NEAR(g.yscalestart, -3, 1e-12);
  EXPECT_NEAR(g.yscaleend, 3, 1e-12);
  bench.setoption("labelsCheck", "true");
  EXPECT_EQ(objectsof(*w->grc, otype::TxtRight).size(), 3u);
  EXPECT_EQ(objectsof(*w->grc, otype::Txt).size(), 2u);
}

// What the appearance options keep and what recomputes: under the force-directed layout the node
// positions stay through labels, node size and scalings, and "Redraw" gives a new start.
TEST(network, redrawskeepthelayout) {
  networkbench bench(networkcommand);
  TnetworkForm* w = runon(bench, filesheet("network_line10.txt", "\t-\t-"));
  ASSERT_TRUE(w);
  bench.setoption("algoCombo", "Fruchterman-Reingold");
  EXPECT_TRUE(w->redrawButton->isEnabled());
  auto xs = [&] {
    std::vector<double> v;
    for (const placed& p : nodes(*w->grc))
      v.push_back(p.x);
    return v;
  };
  const std::vector<double> before = xs();
  ASSERT_EQ(before.size(), 10u);
  bench.setoption("labelsCheck", "true");
  EXPECT_EQ(objectsof(*w->grc, otype::Txt).size(), 10u);
  bench.setoption("scalenodesCheck", "false");
  bench.setoption("edgelengthCheck", "false");
  w->TrackBar1->setValue(150);
  EXPECT_EQ(xs(), before);
  ASSERT_TRUE(bench.click("redrawButton"));
  EXPECT_NE(xs(), before);
  // Each axis of the force-directed layout fills [-1, 1].
  const std::vector<double> after = xs();
  EXPECT_EQ(*std::min_element(after.begin(), after.end()), -1);
  EXPECT_EQ(*std::max_element(after.begin(), after.end()), 1);
  // A cutoff that is no number changes nothing.
  const size_t objects = w->grc->grobjects.size();
  bench.setoption("cutoffEdit", "x");
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>({"Error: Invalid value for cutoff"}));
  EXPECT_EQ(xs(), after);
  EXPECT_EQ(w->grc->grobjects.size(), objects);
  EXPECT_EQ(w->cutoff, 50);
}

// Selections the window refuses, an index that fails, and "Mixed" asking at every computation.
TEST(network, refusalsandfailures) {
  for (const QString& range : {QString("A1:B1"), QString("A1:A3")}) {
    networkbench bench(networkcommand);
    TnetworkForm* w = runon(bench, twocolumns({"1", "2", "3"}, {"3", "2", "1"}), range);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>({"Error: At least 2 rows and 2 columns required"}));
  }
  // Rows 3 and 4 share no known column: Gower says so, and the earlier picture stays.
  networkbench bench(networkcommand);
  TnetworkForm* w = runon(bench, twocolumns({"1", "2", "5", ""}, {"3", "4", "", "6"}), "A1:B2");
  ASSERT_TRUE(w);
  bench.setoption("corrCombo", "Gower");
  const size_t objects = w->grc->grobjects.size();
  ASSERT_GT(objects, 0u);
  w = bench.run("A3:B4");
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>({"Error: Matrix contains pairs of rows with no common known values"}));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->grc->grobjects.size(), objects);

  networkbench mixed(networkcommand);
  w = runon(mixed, filesheet("network_clusters5.txt", "\t-\t-"));
  ASSERT_TRUE(w);
  for (int k = 0; k < 2; ++k)
    mixed.messages().queue(
        dialogaction([](QDialog& d) { d.findChild<QPushButton*>("closeButton")->click(); }));
  mixed.setoption("corrCombo", "Mixed");
  mixed.setoption("cutoffEdit", "40");
  EXPECT_EQ(mixed.messages().dialogs.size(), 2u);
  EXPECT_EQ(objectsof(*w->grc, otype::Bubble).size(), 5u);
}

}  // namespace test_network
