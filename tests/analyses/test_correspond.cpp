#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

#include "analyses/ordination/correspondUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/svd.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_correspond {

// The window decomposes in the background.
struct cabench : taskbench<TcorrespondForm> {
  cabench() : taskbench("Multivariate/Ordination/Correspondence (CA)") {}
  TcorrespondForm* open(const char* fixture, const QString& range = "all") {
    sheet(datafixture(fixture));
    return run(range);
  }
};

// caith turned round: hair colours as rows, eye colours as columns.
const QString caithturned = columnsheet({{"blue", {"326", "38", "241", "110", "3"}},
                                         {"light", {"688", "116", "584", "188", "4"}},
                                         {"medium", {"343", "84", "909", "412", "26"}},
                                         {"dark", {"98", "48", "403", "681", "85"}}});

// The cells of a grid without its row names.
QStringList scorecells(const Tresultgrid* g) {
  QStringList cells;
  for (int r = 0; r < g->rowcount(); ++r)
    for (int c = 1; c < g->colcount(); ++c)
      cells << g->cell(c, r);
  return cells;
}

std::vector<double> axiscolumn(const Tresultgrid* g, int axis) {
  std::vector<double> v;
  for (int r = 1; r < g->rowcount(); ++r)
    v.push_back(cellvalue(g->cell(axis, r)));
  return v;
}

void expectnear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << i;
}

int countobjects(const grcontext* g, otype kind, int tag) {
  int n = 0;
  for (const auto& o : g->grobjects)
    n += o->otyp == kind && o->tag == tag;
  return n;
}

// caith has fewer rows than columns, so the residuals are decomposed turned round.
// R: vegan::cca(MASS::caith)$CA$eig for the eigenvalues; the principal coordinates from
// s <- svd(Z) of the standardised residuals Z, as s$u %*% diag(s$d) / sqrt(r) (rows) and
// s$v / sqrt(c) (column standard coordinates).
TEST(correspond, caithsummaryscoresandtheturnedtable) {
  cabench bench;
  TcorrespondForm* w = bench.open("caith.txt");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Correspondence analysis");
  EXPECT_EQ(w->TabControl1->tabText(w->TabControl1->currentIndex()), "Scatter plot");
  EXPECT_EQ(gridtotext(*w->summaryGrid),
            "Axis\tEigenvalue\t% of total\tCumulative\r\n"
            "1\t0.199245\t86.556\t86.556\r\n"
            "2\t0.0300868\t13.07\t99.627\r\n"
            "3\t0.000859481\t0.37338\t100\r\n");
  EXPECT_EQ(w->pc1Combo->count(), 3);
  EXPECT_EQ(w->pc2Combo->currentText(), "Axis 2");
  const Tresultgrid* rows = w->TMSFMXGrid1;
  ASSERT_EQ(rows->rowcount(), 5);
  ASSERT_EQ(rows->colcount(), 4);
  EXPECT_EQ(rows->cell(1, 0), "Axis 1");
  EXPECT_EQ(rows->cell(0, 4), "dark");
  // Four of the nine entries of the first singular pair are negative, so its sign stays as R has it.
  EXPECT_EQ(rows->cell(1, 1), "0.4003");
  expectnear(axiscolumn(rows, 1), {0.40029985, 0.44070764, -0.03361434, -0.70273880}, 1e-6);
  expectuptosign(axiscolumn(rows, 2), {0.16541100, 0.08846303, -0.24500190, 0.13391383}, 1e-6);
  expectnear(axiscolumn(w->TMSFMXGrid2, 1), {1.21871379, 0.52257500, 0.09414671, -1.31888486, -2.45176017},
             1e-5);
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString summary = gridtotext(*w->summaryGrid);
  const QStringList rowcells = scorecells(w->TMSFMXGrid1), colcells = scorecells(w->TMSFMXGrid2);

  cabench turned;
  turned.sheet(caithturned);
  TcorrespondForm* t = turned.run();
  ASSERT_TRUE(t);
  EXPECT_EQ(gridtotext(*t->summaryGrid), summary);
  // The turned table's rows are the columns: under "Column principal" its grids hold what the
  // first table's hold under "Row principal", exchanged.
  turned.setoption("scaleCombo", "Column principal");
  EXPECT_EQ(scorecells(t->TMSFMXGrid2), rowcells);
  EXPECT_EQ(scorecells(t->TMSFMXGrid1), colcells);
  EXPECT_EQ(t->TMSFMXGrid2->cell(0, 4), "dark");
}

// F3 is square: the decomposition runs on the table as it stands. R as for caith.
TEST(correspond, squaretableandbiplotscaling) {
  cabench bench;
  TcorrespondForm* w = bench.open("ordination_f3.txt");
  ASSERT_TRUE(w);
  EXPECT_EQ(gridtotext(*w->summaryGrid),
            "Axis\tEigenvalue\t% of total\tCumulative\r\n"
            "1\t0.322368\t87.915\t87.915\r\n"
            "2\t0.0443149\t12.085\t100\r\n");
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 3);
  expectuptosign(axiscolumn(w->TMSFMXGrid1, 1), {-0.735569, 0.0889374, 0.646632}, 1e-6);
  // Row principal: columns in standard coordinates, G / Dalpha.
  expectuptosign(axiscolumn(w->TMSFMXGrid2, 1), {-1.42743773, -0.06930688, 1.05811726}, 1e-5);

  // The columns are the blue dots.
  auto plotted = [&](otype kind) {
    std::vector<double> xs;
    for (const auto& o : w->grc->grobjects)
      if (o->otyp == kind && o->Color == 0xFF0000FF) xs.push_back(o->x1);
    return xs;
  };
  const QString summary = gridtotext(*w->summaryGrid);
  const std::vector<double> before = plotted(otype::Dot);
  const std::vector<double> relay = elements(w->sampscore);
  ASSERT_EQ(before.size(), 3u);
  EXPECT_NEAR(std::fabs(before[0]), 1.42743773, 1e-9);

  bench.setoption("scaleCombo", "Column principal");
  EXPECT_EQ(gridtotext(*w->summaryGrid), summary);
  expectuptosign(axiscolumn(w->TMSFMXGrid1, 1), {-1.295530, 0.156642, 1.138888}, 1e-5);
  expectuptosign(axiscolumn(w->TMSFMXGrid2, 1), {-0.8104632, -0.0393507, 0.6007723}, 1e-5);
  const std::vector<double> after = plotted(otype::Dot);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_NEAR(std::fabs(after[0]), 0.8104632, 1e-6);
  // The relay plot depends only on the order along axis 1, the same in both scalings.
  w->relayplot();
  const std::vector<double> relayafter = elements(w->sampscore);
  expectnear(relayafter, relay, 1e-9);

  // Plot switches: rows off leaves the column dots and the group overlays of the rows alone.
  bench.setoption("rowsCheck", "false");
  EXPECT_EQ(plotted(otype::Dot).size(), 3u);
  bench.setoption("columnsCheck", "false");
  EXPECT_TRUE(plotted(otype::Dot).empty());
  EXPECT_TRUE(bench.messages().messages.empty());
}

// R as above: the axis-1 row scores order the rows dark < medium < blue < light, the column scores
// black < dark < medium < red < fair.
TEST(correspond, relayplotofcaith) {
  cabench bench;
  TcorrespondForm* w = bench.open("caith.txt");
  ASSERT_TRUE(w);
  const grcontext* g = w->grc2;
  ASSERT_TRUE(g->xlabelstringlist);
  EXPECT_EQ(*g->xlabelstringlist, QStringList({"black", "dark", "medium", "red", "fair"}));
  EXPECT_TRUE(g->xlabels);
  EXPECT_EQ(g->M, 5);
  EXPECT_TRUE(g->scrollbox);
  EXPECT_EQ(g->ylabeltext, "Relay index");
  EXPECT_DOUBLE_EQ(g->yscaleend, 105);
  EXPECT_GE(g->bitmap.width(), 350);
  EXPECT_GE(w->PaintBox2->width(), 350);
  // Rows 2 (light) and 4 (dark); the others in between, by (s - lo) 99 / (hi - lo) + 1.
  EXPECT_DOUBLE_EQ(w->sampscore[4], 1);
  EXPECT_DOUBLE_EQ(w->sampscore[2], 100);
  EXPECT_NEAR(w->sampscore[1], (0.40029985 + 0.70273880) * 99 / (0.44070764 + 0.70273880) + 1, 1e-6);
  // One relay a column, and a bar to each row from it; the longest bar of a relay is 0.75.
  EXPECT_EQ(countobjects(g, otype::Line, 1), 5);
  EXPECT_EQ(countobjects(g, otype::Dot, 2), 20);
  EXPECT_EQ(countobjects(g, otype::Line, 2), 20);
  double longest = 0;
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Dot && o->x1 < 1.5) longest = std::max(longest, o->x1 - 0.7);
  EXPECT_NEAR(longest, 0.75, 1e-12);  // black's relay, at 0.7

  bench.setoption("invertCheck", "true");
  EXPECT_DOUBLE_EQ(w->sampscore[4], 100);
  EXPECT_DOUBLE_EQ(w->sampscore[2], 1);
  bench.setoption("invertCheck", "false");
  bench.setoption("logCheck", "true");
  EXPECT_DOUBLE_EQ(w->sampscore[4], 0);
  EXPECT_DOUBLE_EQ(w->sampscore[2], 2);
  EXPECT_EQ(g->ylabeltext, "Log relay");
  EXPECT_DOUBLE_EQ(g->yscaleend, 2.1);
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Line && o->tag == 1) {
      EXPECT_DOUBLE_EQ(o->y2, 2);
    }
}

TEST(correspond, copybytab) {
  cabench bench;
  TcorrespondForm* w = bench.open("ordination_f3.txt");
  ASSERT_TRUE(w);
  QClipboard* clipboard = QGuiApplication::clipboard();
  struct tabcase {
    int tab;
    const Tresultgrid* grid;
    const grcontext* graph;
  };
  const tabcase cases[] = {{0, w->summaryGrid, nullptr},
                           {1, nullptr, w->grc},
                           {2, w->TMSFMXGrid1, nullptr},
                           {3, w->TMSFMXGrid2, nullptr},
                           {4, nullptr, w->grc2}};
  for (const tabcase& c : cases) {
    clipboard->clear();
    w->TabControl1->setCurrentIndex(c.tab);
    ASSERT_TRUE(bench.click("copyButton"));
    if (c.grid)
      EXPECT_EQ(clipboard->text(), gridtotext(*c.grid)) << c.tab;
    else
      EXPECT_EQ(clipboard->image().size(), c.graph->bitmap.size()) << c.tab;
  }
}

TEST(correspond, badtables) {
  {
    cabench bench;
    TcorrespondForm* w = bench.open("caith.txt", "A1:C2");
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"At least 3 rows and 3 columns required"}));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
  }
  struct badcase {
    std::vector<std::pair<QString, QStringList>> columns;
    const char* message;
  };
  const badcase cases[] = {
      {{{"a", {"1", "0", "3"}}, {"b", {"2", "0", "1"}}, {"c", {"4", "0", "2"}}},
       "Matrix contains all-zero rows"},
      {{{"a", {"1", "2", "3"}}, {"b", {"0", "0", "0"}}, {"c", {"4", "5", "2"}}},
       "Matrix contains all-zero columns"},
      {{{"a", {"0", "0", "0"}}, {"b", {"0", "0", "0"}}, {"c", {"0", "0", "0"}}}, "Matrix is all zero"},
  };
  for (const badcase& c : cases) {
    cabench bench;
    bench.sheet(columnsheet(c.columns));
    TcorrespondForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({c.message}));
    EXPECT_FALSE(w->isVisible()) << c.message;
    EXPECT_TRUE(w->arr) << c.message;  // the copy stays with the window after a later check
    EXPECT_FALSE(w->computed);
    EXPECT_EQ(w->summaryGrid->rowcount(), 0);
  }
  // A missing cell takes its column's mean, so this row is not empty.
  {
    cabench bench;
    bench.sheet(columnsheet({{"a", {"1", "", "3"}}, {"b", {"2", "0", "1"}}, {"c", {"4", "0", "2"}}}));
    TcorrespondForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->summaryGrid->rowcount(), 3);
  }
}

// Every row has the column profile: no inertia, nothing to show, and a window that still closes.
// A rerun on such a table clears what an earlier table showed. In the 5 x 5 table of 3s the masses
// are rounded (0.2 has no exact binary form), which leaves residuals of about 1e-17.
TEST(correspond, equalvaluesshownothing) {
  for (const char* value : {"2", "3"}) {
    cabench bench;
    TcorrespondForm* w = bench.open("ordination_f3.txt");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->summaryGrid->rowcount(), 3);
    const QStringList cells(5, value);
    bench.sheet(columnsheet({{"a", cells}, {"b", cells}, {"c", cells}, {"d", cells}, {"e", cells}}));
    const QString range = QString(value) == "2" ? "A1:D4" : "A1:E5";
    EXPECT_EQ(bench.run(range), w);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->computed);
    EXPECT_FALSE(w->processing);
    EXPECT_EQ(w->summaryGrid->rowcount(), 0) << value;
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 0);
    EXPECT_EQ(w->pc1Combo->count(), 0);
    EXPECT_TRUE(w->grc->grobjects.empty());
    EXPECT_TRUE(w->grc2->grobjects.empty());
    bench.setoption("scaleCombo", "Column principal");
    bench.setoption("logCheck", "true");
    EXPECT_TRUE(w->grc->grobjects.empty());
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_TRUE(w->close());
  }
}

// From relaysetcells cells on, the relay plot holds its dots and bars as one set each: the same
// marks, to the bit, that it adds one by one below that size (that loop kept here as reference).
// A table of counts from 1 to 17 with no two columns alike.
int largecell(int i, int j) { return 1 + (7 * i + 13 * j + i * j % 5) % 17; }

QString largesheet(int rows, int cols) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (int j = 1; j <= cols; ++j) {
    QStringList v;
    for (int i = 1; i <= rows; ++i)
      v << QString::number(largecell(i, j));
    columns.emplace_back(QStringLiteral("c%1").arg(j), v);
  }
  return columnsheet(columns);
}

TEST(correspond, largerelayplotholdsitsmarksassets) {
  const int rows = 160, cols = 130;
  ASSERT_GE(rows * cols, TcorrespondForm::relaysetcells);
  auto cell = largecell;
  cabench bench;
  bench.sheet(largesheet(rows, cols));
  TcorrespondForm* w = bench.run();
  ASSERT_TRUE(w);
  std::vector<double> dotx, doty, barx, bary;
  for (int p = 1; p <= cols; ++p) {
    const int m = static_cast<int>(w->indx[p]);
    const double relay = p - 0.3;
    double u = 0;
    for (int i = 1; i <= rows; ++i)
      u = std::max(u, static_cast<double>(cell(i, m)));
    for (int i = 1; i <= rows; ++i) {
      const double end = relay + 0.75 * cell(i, m) / u;
      dotx.push_back(end);
      doty.push_back(w->sampscore[i]);
      barx.insert(barx.end(), {end, relay});
      bary.insert(bary.end(), {w->sampscore[i], w->sampscore[i]});
    }
  }
  const grcontext* g = w->grc2;
  EXPECT_EQ(countobjects(g, otype::Line, 1), cols);
  EXPECT_EQ(countobjects(g, otype::Dot, 2), 0);
  EXPECT_EQ(countobjects(g, otype::Line, 2), 0);
  ASSERT_EQ(countobjects(g, otype::Dotset, 2), 1);
  ASSERT_EQ(countobjects(g, otype::Lineset, 2), 1);
  for (const auto& o : g->grobjects) {
    if (o->otyp == otype::Dotset) {
      EXPECT_EQ(o->Color, blue);
      EXPECT_EQ(o->pointlistx, dotx);
      EXPECT_EQ(o->pointlisty, doty);
    }
    if (o->otyp == otype::Lineset) {
      EXPECT_EQ(o->Color, blue);
      EXPECT_EQ(o->width, -1);
      EXPECT_EQ(o->pointlistx, barx);
      EXPECT_EQ(o->pointlisty, bary);
    }
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Each relay plot is drawn once, at the size its box ends up with, and only while its tab is in
// view: as the tab is shown (the box taking its width from the columns) and after an option that
// redraws it. Drawn before the box was sized and again by it, or on its hidden tab, the plot of a
// large table cost its window twice the time.
TEST(correspond, relayplotisdrawnonceforeachchange) {
  const struct {
    const char* name;
    QString sheet;
  } tables[] = {{"caith", datafixture("caith.txt")}, {"sets of marks", largesheet(160, 130)}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    cabench bench;
    bench.sheet(t.sheet);
    TcorrespondForm* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible());
    const grcontext* g = w->grc2;
    ASSERT_FALSE(g->grobjects.empty());
    // The relay tab hidden: not drawn, neither as the run is shown nor after a change.
    EXPECT_EQ(w->PaintBox2->drawnobjects(), 0u);
    bench.setoption("logCheck", "true");
    bench.processevents();
    EXPECT_EQ(w->PaintBox2->drawnobjects(), 0u);
    // Shown: drawn once as the tab opens, and once more by each change, at the box's size.
    w->TabControl1->setCurrentIndex(w->TabControl1->count() - 1);
    bench.processevents();
    ASSERT_TRUE(w->PaintBox2->isVisible());
    EXPECT_EQ(w->PaintBox2->drawnobjects(), g->grobjects.size());
    EXPECT_EQ(g->bitmap.size(), w->PaintBox2->size());
    for (const char* log : {"false", "true"}) {
      const std::size_t before = w->PaintBox2->drawnobjects();
      bench.setoption("logCheck", log);
      bench.processevents();
      EXPECT_EQ(w->PaintBox2->drawnobjects() - before, g->grobjects.size());
      EXPECT_EQ(g->bitmap.size(), w->PaintBox2->size());
    }
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// From 501 rows the decomposition goes to the library's SVD: the inertias, row and column
// coordinates of the written routine to rounding, each axis turned by the sign rule (the largest
// element of its right singular vector positive). Counted on a table of 640 rows, and turned round.
TEST(correspond, largetablethroughthelibrarysvd) {
  const int rows = 640, cols = 6;
  auto cell = [](int i, int j) { return 1 + (7 * i + j * j * 3) % 11 + i % (j + 2) + (j == 3 ? i % 7 : 0); };
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    const int M = turned ? cols : rows, N = turned ? rows : cols;
    std::vector<std::pair<QString, QStringList>> columns;
    TarrayDD A(M + 1, N + 1);
    for (int j = 1; j <= N; ++j) {
      QStringList v;
      for (int i = 1; i <= M; ++i) {
        A[i][j] = turned ? cell(j, i) : cell(i, j);
        v << QString::number(A[i][j]);
      }
      columns.emplace_back(QStringLiteral("c%1").arg(j), v);
    }
    cabench bench;
    bench.sheet(columnsheet(columns));
    TcorrespondForm* w = bench.run();
    ASSERT_TRUE(w && w->computed);

    // The written routine on the same residuals, as the window computed them below 501 rows.
    double S = 0;
    TarrayD r(M + 1, 0.0), c(N + 1, 0.0);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j)
        S += A[i][j];
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) {
        r[i] += A[i][j] / S;
        c[j] += A[i][j] / S;
      }
    const int big = std::max(M, N), small = std::min(M, N);
    TarrayDD Z(big + 1, small + 1), V(small + 1, small + 1);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j)
        (turned ? Z[j][i] : Z[i][j]) = (A[i][j] / S - r[i] * c[j]) / std::sqrt(r[i] * c[j]);
    TarrayD d(small + 1);
    std::int32_t err = 0;
    svdecompose(Z, big, small, d, V, err, false, false);
    ASSERT_EQ(err, 0);
    svdreorder(Z, V, d, big, small);
    for (int k = 1; k < small; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(w->Dalpha[k], d[k], 1e-12);
      int top = 1;
      for (int j = 2; j <= small; ++j)
        if (std::fabs(V[j][k]) > std::fabs(V[top][k])) top = j;
      const double sign = V[top][k] > 0 ? 1 : -1;
      const TarrayDD& rowside = turned ? V : Z;
      const TarrayDD& colside = turned ? Z : V;
      for (int i = 1; i <= M; ++i)
        EXPECT_NEAR(w->F[i][k], sign * d[k] * rowside[i][k] / std::sqrt(r[i]), 1e-9) << i;
      for (int j = 1; j <= N; ++j)
        EXPECT_NEAR(w->G[j][k], sign * d[k] * colside[j][k] / std::sqrt(c[j]), 1e-9) << j;
    }
  }
}

}  // namespace test_correspond
