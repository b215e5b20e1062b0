/*
 * Drives the principal coordinates window end to end and compares its summary table, score grid
 * and plot with eigenvalues worked out elsewhere. A test puts data on the sheet and runs the
 * command, then changes options and recomputes through the same bench, so later steps build on the
 * window state left by earlier ones. Option changes for the distance measure and the exponent
 * reach the tables only through a recompute, while the scale option acts at once. Scores are
 * compared up to sign, because an eigenvector and its negative are equally valid. The last test
 * covers refused selections and distances that cannot be computed.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <cmath>

#include "analyses/ordination/pcoUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pco {

struct pcobench : taskbench<TpcoForm> {
  pcobench() : taskbench("Multivariate/Ordination/Principal coordinates (PCoA)") {}
  // The sheet is filled before the command runs on the range. The window is returned even when the
  // input is refused, so callers check visibility separately.
  TpcoForm* open(const char* fixture, const QString& range = "all") {
    sheet(datafixture(fixture));
    return run(range);
  }
  void recompute() { EXPECT_TRUE(click("recomputeButton")); }
};

struct summaryrow {
  double eigenvalue, percent;
};

// Cells are addressed column first, then row, and row 0 holds the headings, hence one more row
// than expected values. The tolerance is relative: 47.9024 may be off by about 0.0024. An expected
// 0 would therefore demand exact equality. The row count is asserted first so that the loop reads
// only existing rows; that assertion ends this helper, not the calling test.
void expectsummary(const TpcoForm* w, const std::vector<summaryrow>& rows, double tol = 5e-5) {
  const Tresultgrid* g = w->summaryGrid;
  ASSERT_EQ(g->rowcount(), static_cast<int>(rows.size()) + 1);
  EXPECT_EQ(g->cell(0, 0), "Axis");
  EXPECT_EQ(g->cell(1, 0), "Eigenvalue");
  EXPECT_EQ(g->cell(2, 0), "Percent");
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int r = static_cast<int>(k) + 1;
    EXPECT_EQ(g->cell(0, r), QString::number(r));
    EXPECT_NEAR(cellvalue(g->cell(1, r)), rows[k].eigenvalue, tol * std::fabs(rows[k].eigenvalue)) << r;
    EXPECT_NEAR(cellvalue(g->cell(2, r)), rows[k].percent, tol * std::fabs(rows[k].percent)) << r;
  }
}

QStringList items(const QComboBox* c) {
  QStringList s;
  for (int i = 0; i < c->count(); ++i)
    s << c->itemText(i);
  return s;
}

// R: cmdscale(dist(F1), k = 3, eig = TRUE): eig, 100 eig / sum(abs(eig)) and points[1, ]; with
// c = 1 the same of cmdscale(sqrt(dist(F1)), eig = TRUE); with c = 4 of cmdscale(dist(F1)^2).
TEST(pco, euclideanexponentsandscores) {
  pcobench bench;
  TpcoForm* w = bench.open("ordination_f1.txt");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Principal coordinates analysis");
  // The window opens at 541 x 409; the Stop button shown beside the bar while the opening run
  // computes may widen it.
  EXPECT_EQ(w->size().height(), 409);
  EXPECT_GE(w->size().width(), 541);
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  EXPECT_EQ(w->corrCombo->count(), 25);
  EXPECT_EQ(w->exponentCombo->currentText(), "c=2");
  expectsummary(w, {{47.9024, 62.7543}, {21.9822, 28.7977}, {6.44871, 8.44810}});
  EXPECT_EQ(items(w->pc1Combo), QStringList({"Coord 1", "Coord 2", "Coord 3"}));
  EXPECT_EQ(w->pc1Combo->currentIndex(), 0);
  EXPECT_EQ(w->pc2Combo->currentIndex(), 1);
  EXPECT_EQ(w->grc->xlabeltext, "Coordinate 1");
  EXPECT_EQ(w->grc->ylabeltext, "Coordinate 2");
  EXPECT_TRUE(w->grc->centerAx);
  EXPECT_FALSE(w->grc->frame);

  // Unit eigenvectors, then scaled by the square roots of the eigenvalues (the PCA scores up to sign).
  const Tresultgrid* scores = w->TMSFMXGrid1;
  ASSERT_EQ(scores->rowcount(), 7);
  ASSERT_EQ(scores->colcount(), 4);
  EXPECT_EQ(scores->cell(1, 0), "Coord 1");
  EXPECT_EQ(scores->cell(0, 1), "1");
  // With the scale option off a column has unit length, so the expected values are the scaled
  // scores divided by the root of the eigenvalue: 2.741780 / sqrt(47.9024) is about 0.396.
  expectuptosign(gridrow(scores, 1),
                 {2.741780 / std::sqrt(47.9024), 2.764 / std::sqrt(21.9822), 0.347488 / std::sqrt(6.44871)},
                 1e-4);
  bench.setoption("scaleCheck", "true");
  expectuptosign(gridrow(scores, 1), {2.7418, 2.764, 0.34749}, 1e-4);
  // The plotted points are the scaled coordinates too.
  double xmax = 0;
  // Taking absolute values makes the largest dot coordinate independent of the sign the
  // eigenvector came out with.
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::Dot) xmax = std::max(xmax, std::fabs(o->x1));
  EXPECT_NEAR(xmax, 3.6601, 1e-4);

  // A new exponent counts only from "Recompute".
  const QString before = gridtotext(*w->summaryGrid);
  bench.setoption("exponentCombo", "c=1");
  bench.setoption("corrCombo", "Manhattan");
  EXPECT_EQ(gridtotext(*w->summaryGrid), before);
  // The measure goes back to Euclidean before the recompute, so the exponent is the only setting
  // that differs from the first run.
  bench.setoption("corrCombo", "Euclidean");
  bench.recompute();
  expectsummary(w, {{5.81642, 43.8031}, {3.26447, 24.5845}, {1.89851, 14.2975}});
  // An integral fourth power: the third eigenvalue is 0 up to rounding.
  bench.setoption("exponentCombo", "c=4");
  bench.recompute();
  EXPECT_NEAR(cellvalue(w->summaryGrid->cell(1, 1)), 2613.53, 0.05);
  EXPECT_NEAR(cellvalue(w->summaryGrid->cell(2, 1)), 59.0308, 1e-3);
  EXPECT_NEAR(cellvalue(w->summaryGrid->cell(2, 2)), 24.3372, 1e-3);
  // This needs an absolute bound, since a tolerance relative to an expected 0 would leave no room
  // for rounding.
  EXPECT_LT(std::fabs(cellvalue(w->summaryGrid->cell(1, 3))), 1e-9);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// R: cmdscale(vegdist(F9, "bray"), eig = TRUE); its six eigenvalues include -0.0043269 and -0.06831,
// which count in the percentages.
TEST(pco, braycurtispercentagesoverallabsoluteeigenvalues) {
  pcobench bench;
  TpcoForm* w = bench.open("ordination_f9.txt");
  ASSERT_TRUE(w);
  bench.setoption("corrCombo", "Bray-Curtis");
  bench.recompute();
  // The three eigenvalues shown add up to 1.18812; the sizes of the two negative ones bring the
  // divisor to 1.26076, and 0.932329 / 1.26076 gives 73.95 percent. Summing with signs would give
  // about 83.6 instead.
  expectsummary(w, {{0.932329, 73.9496}, {0.190419, 15.1035}, {0.0653765, 5.18548}});
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Two rows at distance 2: the centred matrix [[1, -1], [-1, 1]] with eigenvalues 2 and exactly 0.
TEST(pco, tworowsofferoneaxis) {
  pcobench bench;
  bench.sheet(columnsheet({{"x", {"0", "2"}}, {"y", {"0", "0"}}}));
  TpcoForm* w = bench.run();
  ASSERT_TRUE(w);
  // The table lists both eigenvalues, but the axis with eigenvalue 0 is not offered for plotting.
  // Both combo boxes therefore hold the same single entry, and the y axis is labelled with
  // coordinate 1 too.
  EXPECT_EQ(gridtotext(*w->summaryGrid), "Axis\tEigenvalue\tPercent\r\n1\t2\t100\r\n2\t0\t0\r\n");
  EXPECT_EQ(items(w->pc1Combo), QStringList({"Coord 1"}));
  EXPECT_EQ(items(w->pc2Combo), QStringList({"Coord 1"}));
  EXPECT_EQ(w->pc2Combo->currentIndex(), 0);
  EXPECT_EQ(w->grc->ylabeltext, "Coordinate 1");
  bench.setoption("scaleCheck", "true");
  // The unit eigenvector is (1, -1) / sqrt(2); scaling by sqrt(2) gives two coordinates of size 1,
  // half the distance of 2 on either side of the centre.
  expectuptosign({cellvalue(w->TMSFMXGrid1->cell(1, 1)), cellvalue(w->TMSFMXGrid1->cell(1, 2))}, {1, 1},
                 1e-12);
}

TEST(pco, badinputandfaileddistances) {
  // One row of three columns, then six rows of one column, so each limit is broken on its own. A
  // new bench per range keeps the message lists apart.
  for (const char* range : {"A1:C1", "A1:A6"}) {
    pcobench bench;
    TpcoForm* w = bench.open("ordination_f1.txt", range);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"At least 2 rows and 2 columns required"}));
    EXPECT_FALSE(w->arr);
  }
  // Rows 1 and 2 share no known column: Euclidean fails on them, Bray-Curtis does not.
  pcobench bench;
  // Row 1 has only a value for a and row 2 only one for b, while rows 3 and 4 are complete; one
  // such pair is enough to fail the whole Euclidean run.
  bench.sheet(
      columnsheet({{"a", {"1", "", "2", "4"}}, {"b", {"", "3", "1", "2"}}, {"c", {"", "", "5", "1"}}}));
  TpcoForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(messagetexts(bench.messages()),
            QStringList({"Matrix contains pairs of rows with no common known values"}));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->summaryGrid->rowcount(), 0);
  bench.setoption("corrCombo", "Bray-Curtis");
  bench.recompute();
  // Both grids are captured after a successful run, to show below that a failed recompute leaves
  // the earlier results standing.
  const QString shown = gridtotext(*w->summaryGrid) + gridtotext(*w->TMSFMXGrid1);
  EXPECT_EQ(w->summaryGrid->rowcount(), 4);
  // The list still holds the message from the opening run; emptying it lets the next check see
  // only what the second failure reports.
  bench.messages().messages.clear();
  bench.setoption("corrCombo", "Euclidean");
  bench.recompute();
  EXPECT_EQ(messagetexts(bench.messages()),
            QStringList({"Matrix contains pairs of rows with no common known values"}));
  EXPECT_EQ(gridtotext(*w->summaryGrid) + gridtotext(*w->TMSFMXGrid1), shown);
  // After the failure the window must be usable again: the buttons are enabled and the processing
  // flag is down.
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->processing);
}

}  // namespace test_pco
