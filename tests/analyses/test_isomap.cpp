#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cmath>

#include "analyses/ordination/isomapUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/numberblock.h"

using namespace lumo;
using namespace lumo::test;

namespace test_isomap {

struct isomapbench : commandbench<TisomapForm> {
  isomapbench() : commandbench("Multivariate/Ordination/Nonlinear ordination (ISOMAP)") {}
  TisomapForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
  void compute() {
    EXPECT_TRUE(click("recomputeButton"));
    EXPECT_TRUE(waitidle());
  }
};

// The plotted points, in row order.
std::vector<std::pair<double, double>> plotted(const TisomapForm* w) {
  std::vector<std::pair<double, double>> points;
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Dot) points.emplace_back(o->x1, o->y1);
  return points;
}

QString sheetof(const std::vector<std::pair<double, double>>& rows) {
  QString s = "\t-\t-\n\tx\ty";
  int i = 0;
  for (auto [x, y] : rows)
    s += QString("\n%1\t%2\t%3").arg(++i).arg(x, 0, 'g', 17).arg(y, 0, 'g', 17);
  return s;
}

// Checks the table's two columns and the plotted points against want (unit vectors) and the
// plotted values, each column up to its sign.
void expectlayout(const TisomapForm* w, const std::vector<std::array<double, 2>>& vectors,
                  const std::vector<std::array<double, 2>>& points, double tol) {
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->rowcount(), int(vectors.size()) + 1);
  const auto shown = plotted(w);
  ASSERT_EQ(shown.size(), points.size());
  for (int c = 0; c < 2; ++c) {
    const double sign = std::signbit(cellvalue(g->cell(c + 1, 1))) == std::signbit(vectors[0][c]) ? 1 : -1;
    for (std::size_t r = 0; r < vectors.size(); ++r) {
      EXPECT_NEAR(cellvalue(g->cell(c + 1, int(r) + 1)), sign * vectors[r][c], tol) << r << "," << c;
      EXPECT_NEAR(c == 0 ? shown[r].first : shown[r].second, sign * points[r][c], tol) << r << "," << c;
    }
  }
}

TEST(isomap, presetsandsizechecks) {
  struct preset {
    int rows;
    const char* embed;
  };
  for (const preset& p :
       {preset{2, "2"}, preset{100, "51"}, preset{101, "50"}, preset{200, "50"}, preset{201, "21"}}) {
    SCOPED_TRACE(p.rows);
    isomapbench bench;
    TisomapForm* w = bench.open(numberblock(p.rows, 2, 5));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->embednEdit->text(), p.embed);
    EXPECT_FALSE(w->computed);
  }
  for (int rows : {10001, 1}) {
    isomapbench bench;
    TisomapForm* w = bench.open(numberblock(rows, 2, 5));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
    EXPECT_EQ(messagetexts(bench.messages()),
              QStringList({rows > 2 ? "ISOMAP handles maximum 10000 rows"
                                    : "At least 2 rows and 2 columns required"}));
  }
}

// With 5 neighbours of 6 rows every pair is an edge: classical scaling of the distances.
// R: vegan::isomap(dist(F1), ndim = 2, k = 5)$points[1, ] for the plot, and the same divided by
// sqrt of cmdscale(dist(F1), eig = TRUE)$eig[1:2] for the table's unit vectors.
TEST(isomap, allneighboursisclassicalscalingofF1) {
  isomapbench bench;
  TisomapForm* w = bench.open(datafixture("ordination_f1.txt"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "ISOMAP");
  EXPECT_EQ(w->embednEdit->text(), "4");
  bench.setoption("embednEdit", "5");
  bench.compute();
  ASSERT_TRUE(w->computed);
  const Tresultgrid* g = w->TMSFMXGrid1;
  EXPECT_EQ(g->cell(1, 0), "Coord 1");
  EXPECT_EQ(g->cell(2, 0), "Coord 2");
  expectuptosign(gridrow(g, 1), {-0.39614, 0.58952}, 5e-6);
  const auto shown = plotted(w);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_NEAR(std::fabs(shown[0].first), 2.7418, 5e-5);
  EXPECT_NEAR(std::fabs(shown[0].second), 2.764, 5e-4);
  EXPECT_TRUE(bench.messages().messages.empty());

  // A neighbour count that is no integer: the conversion message, and nothing changes.
  const QString table = gridtotext(*g);
  bench.setoption("embednEdit", "x");
  bench.compute();
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"'x' is not a valid integer value"}));
  EXPECT_EQ(gridtotext(*g), table);
  EXPECT_EQ(plotted(w), shown);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_FALSE(w->processing);
}

// Eight points along an arc, 2 neighbours: the chain's geodesic distances, then classical scaling,
// against numpy/scipy computed once:
//   G = scipy.sparse.csgraph.shortest_path(W, directed=False) of the 2-nearest-neighbour union W;
//   B = -0.5 J G**2 J; lam, V = numpy.linalg.eigh(B), descending; V[:, :2], V[:, :2] sqrt(lam[:2]).
TEST(isomap, arcunrollsalongitschain) {
  isomapbench bench;
  TisomapForm* w = bench.open(sheetof({{3, 0},
                                       {3.1, 1.132},
                                       {1.986, 2.044},
                                       {0.843, 3.035},
                                       {-0.535, 2.952},
                                       {-2.239, 2.506},
                                       {-2.441, 1.154},
                                       {-2.997, 0.125}}));
  ASSERT_TRUE(w);
  bench.setoption("embednEdit", "2");
  bench.compute();
  ASSERT_TRUE(w->computed);
  EXPECT_NEAR(w->d[1], 84.050886844, 1e-7);
  EXPECT_NEAR(w->d[2], 0.28952486979, 1e-9);
  expectlayout(w,
               {{-0.5006422203, -0.6826419849},
                {-0.4084062119, 0.7283528417},
                {-0.2529756293, 0.0274242154},
                {-0.0878317195, 0.0124469898},
                {0.0628705673, -0.0012204967},
                {0.2551542327, -0.0186590801},
                {0.4041102554, -0.0262563879},
                {0.5277207255, -0.0394460973}},
               {{-4.5898513657, -0.36731269014},
                {-3.7442383674, 0.3919085664},
                {-2.3192621214, 0.014756288892},
                {-0.8052347991, 0.0066974159133},
                {0.57639277612, -0.00065671896156},
                {2.3392353984, -0.010039987391},
                {3.704853352, -0.014127909901},
                {4.8381051272, -0.021224964812}},
               5e-6);
}

// Two groups far apart with one neighbour each: the pairs across the gap have no geodesic distance,
// so the run is refused with the advice of the manual page and the earlier result stays; with
// enough neighbours to bridge the gap the groups lie apart on the first axis.
TEST(isomap, disconnectedgraphisrefused) {
  isomapbench bench;
  TisomapForm* w = bench.open(sheetof({{0, 0}, {1, 0}, {0, 2}, {50, 50}, {51, 50}, {50, 52}}));
  ASSERT_TRUE(w);
  bench.setoption("embednEdit", "3");
  bench.compute();
  ASSERT_TRUE(w->computed);
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tresultgrid* g = w->TMSFMXGrid1;
  const double side = cellvalue(g->cell(1, 1));
  ASSERT_NE(side, 0);
  for (int r = 1; r <= 6; ++r)
    EXPECT_EQ(std::signbit(cellvalue(g->cell(1, r))), r <= 3 ? std::signbit(side) : !std::signbit(side)) << r;
  const QString table = gridtotext(*g);
  const auto shown = plotted(w);

  for (const char* k : {"1", "2", "0"}) {
    SCOPED_TRACE(k);
    bench.setoption("embednEdit", k);
    bench.compute();
    EXPECT_EQ(messagetexts(bench.messages()),
              QStringList({"The neighbourhood graph is not connected: raise \"Embed neighbors:\" until it is"}));
    bench.messages().messages.clear();
    EXPECT_EQ(gridtotext(*g), table);
    EXPECT_EQ(plotted(w), shown);
    EXPECT_FALSE(w->processing);
  }
}

// Opening computes nothing and a check box draws nothing; a new selection of another size draws
// nothing until "Compute"; while the run goes on in the background the window is busy, with Stop.
TEST(isomap, lifecycleandbusystate) {
  isomapbench bench;
  TisomapForm* w = bench.open(datafixture("ordination_f1.txt"));
  ASSERT_TRUE(w);
  bench.setoption("ellipseCheck", "true");
  EXPECT_TRUE(w->PaintBox1->graph()->grobjects.empty());
  expectbusyuntilidle(bench, w, w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->PaintBox1->graph()->grobjects.empty());

  EXPECT_TRUE(bench.select("A1:C3"));
  EXPECT_EQ(bench.command("Multivariate/Ordination/Nonlinear ordination (ISOMAP)").status,
            workbench::outcome::ran);
  EXPECT_EQ(w->n, 3);
  bench.setoption("labelsCheck", "true");
  bench.setoption("mstCheck", "true");
  EXPECT_TRUE(w->PaintBox1->graph()->grobjects.empty());
  EXPECT_TRUE(bench.messages().messages.empty());
}

}  // namespace test_isomap
