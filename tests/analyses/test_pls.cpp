#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "analyses/ordination/PLSunit.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pls {

struct plsbench : commandbench<TplsForm> {
  plsbench() : commandbench("Multivariate/Ordination/Partial Least Squares (PLS)") {}
  // The window computes in the background: each step waits until its run has been handed over.
  TplsForm* open(const QString& fixture, answer a = QString("2")) {
    sheet(fixture);
    messages().queue(std::move(a));
    TplsForm* w = run();
    EXPECT_TRUE(waitidle());
    return w;
  }
  void recompute() {
    EXPECT_TRUE(click("recomputeButton"));
    EXPECT_TRUE(waitidle());
  }
};

QString f4() { return datafixture("ordination_f4.txt"); }

QStringList summaryrow(const TplsForm* w, int r, int columns = 3) {
  QStringList t;
  for (int c = 0; c < columns; ++c)
    t << w->summaryGrid->cell(c, r);
  return t;
}

QStringList gridrowtexts(const Tresultgrid* g, int r) {
  QStringList t;
  for (int c = 0; c < g->colcount(); ++c)
    t << g->cell(c, r);
  return t;
}

std::vector<double> gridcolumn(const Tresultgrid* g, int c) {
  std::vector<double> v;
  for (int r = 1; r < g->rowcount(); ++r)
    v.push_back(cellvalue(g->cell(c, r)));
  return v;
}

// The sign of a pair of singular vectors is the decomposition's; both blocks' columns of an axis
// turn together.
void expectpair(const std::vector<double>& b1, const std::vector<double>& want1,
                const std::vector<double>& b2, const std::vector<double>& want2, double tol) {
  ASSERT_EQ(b1.size(), want1.size());
  ASSERT_EQ(b2.size(), want2.size());
  const double sign = b1[0] * want1[0] < 0 ? -1 : 1;
  for (std::size_t i = 0; i < b1.size(); ++i)
    EXPECT_NEAR(b1[i], sign * want1[i], tol) << i;
  for (std::size_t i = 0; i < b2.size(); ++i)
    EXPECT_NEAR(b2[i], sign * want2[i], tol) << i;
}

// R: s <- svd(cov(F4[, 1:2], F4[, 3:4])): s$d 4.907668 2.326971, 100 s$d^2/sum(s$d^2) 81.64477
// 18.35523, 100 sum(s$d^2)/sum(outer(sd[1:2]^2, sd[3:4]^2)) 33.53543; X <- scale(F4, scale = FALSE):
// X[, 1:2] %*% s$u, X[, 3:4] %*% s$v; s$u, s$v. Under "Correlation" svd(cor(...)): 0.9502229
// 0.5843235, 100 sum(d^2)/4 = 31.10894.
TEST(pls, f4covarianceandcorrelation) {
  plsbench bench;
  TplsForm* w = bench.open(f4());
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  EXPECT_EQ(bench.messages().prompts,
            std::vector<QString>{"Partial Least Squares / Variables in first block:"});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Two-block Partial Least Squares");
  ASSERT_EQ(w->summaryGrid->rowcount(), 3);
  EXPECT_EQ(summaryrow(w, 0, 4), QStringList({"Axis", "Sing.val.", "% covar", "Perm.p"}));
  EXPECT_EQ(summaryrow(w, 1), QStringList({"1", "4.9077", "81.645"}));
  EXPECT_EQ(summaryrow(w, 2), QStringList({"2", "2.327", "18.355"}));
  EXPECT_EQ(w->sqcovarLabel->text(), "33.535");

  const Tresultgrid* s = w->TMSFMXGrid1;
  ASSERT_EQ(s->rowcount(), 7);
  EXPECT_EQ(gridrowtexts(s, 0), QStringList({"", "B1:Axis 1", "B1:Axis 2", "B2:Axis 1", "B2:Axis 2"}));
  expectpair(gridcolumn(s, 1), {0.4689579, -2.6302592, 0.9759218, -1.1306928, 4.1965485, -1.8804760},
             gridcolumn(s, 3), {1.873571, -1.750746, 3.163626, -1.136425, 1.750746, -3.900772}, 1e-4);
  expectpair(gridcolumn(s, 2),
             {-2.461271278, -1.832897722, 1.630548316, 2.380331516, 0.009572272, 0.273716897},
             gridcolumn(s, 4), {-2.3957737, -0.4299854, 0.4913977, 1.7200401, 0.4299854, 0.1843358}, 1e-4);
  const Tresultgrid* l = w->TMSFMXGrid2;
  ASSERT_EQ(l->rowcount(), 5);
  EXPECT_EQ(l->cell(0, 3), "y1");
  const std::vector<double> c1 = gridcolumn(l, 1), c2 = gridcolumn(l, 2);
  expectpair({c1[0], c1[1]}, {-0.1214096, 0.9926025}, {c1[2], c1[3]}, {-0.7371459, 0.6757336}, 1e-3);
  expectpair({c2[0], c2[1]}, {0.9926025, 0.1214096}, {c2[2], c2[3]}, {0.6757336, 0.7371459}, 1e-3);

  // The loadings bars of block 2, axis 1, under their column names.
  bench.setoption("block2Radio", "true");
  std::vector<double> bars;
  for (const auto& o : w->grc2->grobjects)
    if (o->otyp == otype::Rec) {
      EXPECT_EQ(o->Color, 0xFF00FFFFu);
      bars.push_back(o->y1 != 0 ? o->y1 : o->y2);
    }
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NEAR(std::fabs(bars[0]), 0.7371459, 1e-6);
  EXPECT_EQ(*w->grc2->xlabelstringlist, QStringList({"y1", "y2"}));

  bench.setoption("matrixCombo", "Correlation");
  bench.recompute();
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->summaryGrid->cell(1, 1), "0.95022");
  EXPECT_EQ(w->summaryGrid->cell(1, 2), "0.58432");
  EXPECT_EQ(w->sqcovarLabel->text(), "31.109");
}

// Over all 720 orders of F4's six block-1 rows (numpy, svd of the cross-covariances), a share at
// least the observed one comes up in 81.25 % (axis 1) and 18.89 % (axis 2) of them; 99 rounds put p
// within 0.16 of that but for chance below 1e-4.
TEST(pls, permutationtest) {
  plsbench bench;
  TplsForm* w = bench.open(f4());
  ASSERT_TRUE(w);
  bench.setoption("permutEdit", "0");
  bench.recompute();
  EXPECT_EQ(w->summaryGrid->colcount(), 3);

  bench.setoption("permutEdit", "99");
  auto pvalues = [&] {
    setrandomseed(-2);
    bench.recompute();
    EXPECT_EQ(w->summaryGrid->colcount(), 4);
    return std::vector<double>{cellvalue(w->summaryGrid->cell(3, 1)), cellvalue(w->summaryGrid->cell(3, 2))};
  };
  const std::vector<double> p = pvalues();
  for (double v : p) {
    EXPECT_GE(v, 0.01);
    EXPECT_LE(v, 1);
    EXPECT_NEAR(v * 100, std::round(v * 100), 1e-9);
  }
  EXPECT_NEAR(p[0], 0.8125, 0.16);
  EXPECT_NEAR(p[1], 0.1889, 0.16);
  EXPECT_EQ(pvalues(), p);
}

// F4 with y1 of row 1 empty. R: the same with that cell set to its column's mean 4.6:
// svd(cov(...))$d 4.868123 1.019695, shares 95.79691 4.203091.
TEST(pls, missingcellstaketheircolumnmean) {
  QStringList lines = f4().split('\n');
  QStringList cells = lines[2].split('\t');
  cells[3] = "";
  lines[2] = cells.join('\t');
  plsbench bench;
  TplsForm* w = bench.open(lines.join('\n'));
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  EXPECT_EQ(summaryrow(w, 1), QStringList({"1", "4.8681", "95.797"}));
  EXPECT_EQ(summaryrow(w, 2), QStringList({"2", "1.0197", "4.2031"}));
  for (const Tresultgrid* g : {w->summaryGrid, w->TMSFMXGrid1, w->TMSFMXGrid2})
    for (int r = 1; r < g->rowcount(); ++r)
      for (int c = 1; c < g->colcount(); ++c)
        EXPECT_LT(std::fabs(cellvalue(g->cell(c, r))), 100) << g->objectName().toStdString() << c << " " << r;
}

TEST(pls, refusalsandfailedruns) {
  {
    plsbench bench;
    TplsForm* w = bench.open(f4(), QString("1"));
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList{"At least 4 rows and 2+2 columns required"});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arrorg);
  }
  {
    QStringList lines = f4().split('\n');
    for (int r = 2; r < lines.size(); ++r) {
      QStringList cells = lines[r].split('\t');
      if (cells.size() > 4) cells[4] = "?";  // an empty column would not be in the block
      lines[r] = cells.join('\t');
    }
    plsbench bench;
    TplsForm* w = bench.open(lines.join('\n'));
    ASSERT_TRUE(w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList{"No values for variable y2"});
    EXPECT_FALSE(w->isVisible());
  }
  for (const answer& a : std::vector<answer>{cancel{}, QString()}) {
    plsbench bench;
    TplsForm* w = bench.open(f4(), a);
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arrorg);
  }
  {
    // A constant column under "Correlation", on a window whose earlier run used other data.
    plsbench bench;
    TplsForm* w = bench.open(f4());
    ASSERT_TRUE(w);
    bench.setoption("matrixCombo", "Correlation");
    QStringList lines = f4().split('\n');
    for (int r = 2; r < lines.size(); ++r) {
      QStringList cells = lines[r].split('\t');
      if (cells.size() > 4) cells[4] = "3";
      lines[r] = cells.join('\t');
    }
    TplsForm* v = bench.open(lines.join('\n'));
    ASSERT_EQ(v, w);
    EXPECT_EQ(messagetexts(bench.messages()), QStringList{"Zero variance in column"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->summaryGrid->rowcount(), 0);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 0);
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 0);
    EXPECT_TRUE(w->sqcovarLabel->text().isEmpty());

    // Refused again: the copy is given back and Recompute has nothing to work on.
    bench.messages().clear();
    bench.setoption("matrixCombo", "Variance-covariance");
    TplsForm* u = bench.open(f4(), QString("1"));
    ASSERT_EQ(u, w);
    bench.messages().clear();
    bench.recompute();
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_EQ(w->summaryGrid->rowcount(), 0);
  }
}

}  // namespace test_pls
