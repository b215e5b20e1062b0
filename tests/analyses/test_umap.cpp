#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <random>

#include "analyses/ordination/umapUnit.h"
#include "app/bottompanel.h"
#include "app/numberbox.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/nonlinearembed.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/numberblock.h"

using namespace lumo;
using namespace lumo::test;

namespace test_umap {

struct umapbench : commandbench<TumapForm> {
  umapbench() : commandbench("Multivariate/Ordination/Nonlinear ordination (UMAP)") {}
  TumapForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
  void compute() {
    EXPECT_TRUE(click("recomputeButton"));
    EXPECT_TRUE(waitidle());
  }
};

std::vector<double> column(const Tresultgrid* g, int c) {
  std::vector<double> v;
  for (int r = 1; r < g->rowcount(); ++r)
    v.push_back(cellvalue(g->cell(c, r)));
  return v;
}

std::size_t drawnobjects(const TumapForm* w) { return w->PaintBox1->graph()->grobjects.size(); }

// Two tight clusters of five rows, far apart.
QString twoclusters() {
  QString s = "\t-\t-\n\tx\ty";
  const double at[10][2] = {{0, 0},   {0.3, 0.1},   {0.1, 0.4},   {0.5, 0.3},   {0.2, 0.6},
                            {20, 20}, {20.4, 20.1}, {20.2, 20.5}, {20.6, 20.2}, {20.1, 20.7}};
  for (int i = 0; i < 10; ++i)
    s += QString("\n%1\t%2\t%3").arg(i + 1).arg(at[i][0]).arg(at[i][1]);
  return s;
}

// The presets of "Embed neighbors:" and "UMAP neighbors:" by the number of rows, and the sizes
// refused.
TEST(umap, presetsandsizechecks) {
  struct preset {
    int rows, embed, neighbours;
  };
  for (const preset& p :
       {preset{2, 2, 2}, preset{28, 15, 15}, preset{29, 15, 15}, preset{100, 51, 15}, preset{101, 50, 15},
        preset{200, 50, 15}, preset{201, 21, 15}, preset{10000, 1001, 15}}) {
    SCOPED_TRACE(p.rows);
    umapbench bench;
    TumapForm* w = bench.open(numberblock(p.rows, 2, 7));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->embednNumber->value(), p.embed);
    EXPECT_EQ(w->umapnNumber->value(), p.neighbours);
    EXPECT_FALSE(w->computed);
    EXPECT_TRUE(bench.messages().messages.empty());
  }
  struct refused {
    int rows, cols;
    const char* message;
  };
  for (const refused& r : {refused{10001, 2, "UMAP handles maximum 10000 rows"},
                           refused{5, 1, "At least 2 rows and 2 columns required"},
                           refused{1, 3, "At least 2 rows and 2 columns required"}}) {
    SCOPED_TRACE(r.rows);
    umapbench bench;
    TumapForm* w = bench.open(numberblock(r.rows, r.cols, 7));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({r.message}));
  }
}

// F12, six points on a line, 2 nearest neighbours: R: eigen() of the normalised Laplacian
// diag(D)^-1/2 (D - W) diag(D)^-1/2 of the symmetric 2-nearest-neighbour union (lowest-numbered
// ties), the vectors of the second and third smallest eigenvalues. "UMAP" with no iterations leaves
// that start; the other UMAP options do not enter.
TEST(umap, spectrallayoutofF12) {
  const std::vector<double> coord1 = {-0.44514, -0.44514, -0.32202, 0.32202, 0.44514, 0.44514},
                            coord2 = {0.32733, 0.32733, -0.53452, -0.53452, 0.32733, 0.32733};
  umapbench bench;
  TumapForm* w = bench.open(datafixture("ordination_f12.txt"));
  ASSERT_TRUE(w);
  bench.setoption("embednNumber", "2");
  bench.compute();
  ASSERT_TRUE(w->computed);
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->colcount(), 3);
  ASSERT_EQ(g->rowcount(), 7);
  EXPECT_EQ(g->cell(1, 0), "Coord 1");
  EXPECT_EQ(g->cell(2, 0), "Coord 2");
  EXPECT_EQ(g->cell(0, 1), "1");
  const bool flip1 = column(g, 1)[0] > 0, flip2 = column(g, 2)[0] < 0;
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(column(g, 1)[i], flip1 ? -coord1[i] : coord1[i], 1e-5) << i;
    EXPECT_NEAR(column(g, 2)[i], flip2 ? -coord2[i] : coord2[i], 1e-5) << i;
  }
  const QString spectral = gridtotext(*g);
  bench.compute();
  EXPECT_EQ(gridtotext(*g), spectral);

  bench.setoption("umapRadio", "true");
  bench.setoption("iterNumber", "0");
  bench.setoption("umapnNumber", "3");
  bench.setoption("mindistNumber", "0.7");
  bench.compute();
  EXPECT_EQ(gridtotext(*g), spectral);
  EXPECT_TRUE(bench.messages().messages.empty());
  // Squared distances are kept for the spanning tree.
  EXPECT_EQ(w->dist[1][3], 4);
}

// The gradient's product by two pool tasks gives the bits of one thread's, whatever the halves.
TEST(umap, twotaskproductmatchesonethread) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n : {1, 2, 7, 33}) {
    TarrayDD P(n + 1, n + 1), Z(n + 1, n + 1);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) {
        P[i][j] = P[j][i] = u(gen);
        Z[i][j] = Z[j][i] = 1 / (u(gen) + 0.001);
      }
    TarrayDD one(n + 1, n + 1), two(n + 1, n + 1);
    umap::complementproduct(P, Z, n, 1, n, one);
    twotaskproduct(P, Z, n, two);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        double want = 0;
        for (int l = 1; l <= n; ++l)
          want += (1 - P[i][l]) * Z[j][l];
        ASSERT_EQ(two[i][j], one[i][j]) << n << ": " << i << "," << j;
        EXPECT_NEAR(one[i][j], want, 1e-12 * std::fabs(want)) << n << ": " << i << "," << j;
      }
  }
}

// Iris, 100 gradient steps: every coordinate finite, and the same layout twice (no random draws).
TEST(umap, irisdescentreproducesitself) {
  umapbench bench;
  TumapForm* w = bench.open(filesheet("iris.txt", "\t-\t-\t-\t-\tGroup"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->n, 150);
  bench.setoption("umapRadio", "true");
  bench.compute();
  ASSERT_TRUE(w->computed);
  EXPECT_EQ(w->MAX_ITER, 100);
  EXPECT_EQ(w->N_NEIGHBOR, 15);
  for (int i = 1; i <= 150; ++i)
    for (int c = 1; c <= 2; ++c)
      ASSERT_TRUE(std::isfinite(w->yfinal[i][c])) << i << "," << c;
  const TarrayDD first = w->yfinal;
  bench.compute();
  for (int i = 1; i <= 150; ++i)
    for (int c = 1; c <= 2; ++c)
      ASSERT_EQ(w->yfinal[i][c], first[i][c]) << i << "," << c;
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Two far clusters end apart: every row nearer its own cluster's rows than any of the other's.
TEST(umap, descentkeepsclustersapart) {
  umapbench bench;
  TumapForm* w = bench.open(twoclusters());
  ASSERT_TRUE(w);
  bench.setoption("umapRadio", "true");
  bench.setoption("embednNumber", "3");
  bench.setoption("umapnNumber", "5");
  bench.setoption("iterNumber", "50");
  bench.compute();
  ASSERT_TRUE(w->computed);
  auto gap = [&](int i, int j) {
    return std::hypot(w->yfinal[i][1] - w->yfinal[j][1], w->yfinal[i][2] - w->yfinal[j][2]);
  };
  double within = 0, between = 1e300;
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j < i; ++j) {
      if ((i <= 5) == (j <= 5))
        within = std::max(within, gap(i, j));
      else
        between = std::min(between, gap(i, j));
    }
  EXPECT_LT(within, between);
}

// Opening computes nothing; a check box then redraws nothing. After a result, a new selection of
// another size draws nothing until "Compute". A failing index keeps the table; the next index
// computes.
TEST(umap, lifecycle) {
  umapbench bench;
  TumapForm* w = bench.open(twoclusters());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "UMAP");
  EXPECT_FALSE(w->computed);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 0);
  for (QWidget* box : {static_cast<QWidget*>(w->umapnNumber), static_cast<QWidget*>(w->mindistNumber),
                       static_cast<QWidget*>(w->iterNumber)})
    EXPECT_TRUE(box->isEnabled());
  bench.setoption("labelsCheck", "true");
  EXPECT_EQ(drawnobjects(w), 0u);
  EXPECT_EQ(w->PaintBox1->graph()->xlabeltext, "Coordinate 1");

  bench.compute();
  ASSERT_TRUE(w->computed);
  EXPECT_GT(drawnobjects(w), 0u);
  bench.setoption("labelsCheck", "false");
  std::size_t labels = 0;
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Txt) ++labels;
  EXPECT_EQ(labels, 10u);  // hidden, but there

  // The method's boxes follow the choice.
  bench.setoption("umapRadio", "true");
  EXPECT_TRUE(w->iterNumber->isEnabled());
  bench.setoption("spectralRadio", "true");
  EXPECT_FALSE(w->iterNumber->isEnabled());
  EXPECT_FALSE(w->umapnNumber->isEnabled());
  EXPECT_FALSE(w->mindistNumber->isEnabled());

  EXPECT_TRUE(bench.select("A1:B4"));
  EXPECT_EQ(bench.command("Multivariate/Ordination/Nonlinear ordination (UMAP)").status,
            workbench::outcome::ran);
  EXPECT_EQ(w->n, 4);
  EXPECT_FALSE(w->computed);
  bench.setoption("mstCheck", "true");
  bench.setoption("convexCheck", "true");
  EXPECT_EQ(drawnobjects(w), 0u);
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(umap, failingindexkeepsthetable) {
  umapbench bench;
  // Two equal columns: their covariance matrix has no inverse.
  TumapForm* w =
      bench.open(columnsheet({{"a", {"1", "2", "4", "7", "8"}}, {"b", {"1", "2", "4", "7", "8"}}}));
  ASSERT_TRUE(w);
  bench.compute();
  ASSERT_TRUE(w->computed);
  const QString shown = gridtotext(*w->TMSFMXGrid1);
  bench.setoption("corrCombo", "Mahalanobis");
  bench.compute();
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"Error in Gauss - ill conditioned matrix"}));
  EXPECT_EQ(w->err, 1);
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), shown);
  bench.messages().messages.clear();
  bench.setoption("corrCombo", "Manhattan");
  bench.compute();
  EXPECT_EQ(w->err, 0);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->dist[1][3], 36);  // |1 - 4| + |1 - 4|, squared
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
}

// While the run goes on in the background the window is busy, with Stop shown.
TEST(umap, busywhilecomputing) {
  umapbench bench;
  TumapForm* w = bench.open(twoclusters());
  ASSERT_TRUE(w);
  expectbusyuntilidle(bench, w, w->processing);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->isVisible());
}

}  // namespace test_umap
