#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>
#include <limits>
#include <numbers>

#include "analyses/univariate/correlationUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/randomgenerators.h"
#include "numlib/twosampletests.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_correlation {

const QString correlationcommand = "Univariate/Correlation";

struct correlationbench : commandbench<TcorrelationForm> {
  correlationbench() : commandbench(correlationcommand) {}
  // Picks a radio button or check box as a user does.
  TcorrelationForm* pick(TcorrelationForm* w, const QString& name, const QString& value = "true") {
    setoption(name, value);
    return w;
  }
};

// A tab-separated R table of tests/data (header line of names) as a sheet fixture, its first rows
// only when rows > 0.
QString rfixture(const char* file, int rows = 0) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  std::vector<std::pair<QString, QStringList>> columns;
  for (const QString& name : lines[0].split('\t'))
    columns.push_back({name, {}});
  for (int r = 1; r < lines.size() && (rows == 0 || r <= rows); ++r) {
    const QStringList cells = lines[r].split('\t');
    for (std::size_t c = 0; c < columns.size(); ++c)
      columns[c].second << cells.value(int(c));
  }
  return columnsheet(columns);
}

QStringList numbers(std::initializer_list<double> v) {
  QStringList s;
  for (double x : v)
    s << QString::number(x, 'g', 17);
  return s;
}

QStringList range(int from, int to) {
  QStringList s;
  for (int k = from; from <= to ? k <= to : k >= to; k += from <= to ? 1 : -1)
    s << QString::number(k);
  return s;
}

// The 1..9 fixture of the checks.
QString ninefixture() {
  return columnsheet({{"a", range(1, 9)}, {"b", numbers({2, 1, 4, 3, 6, 5, 8, 9, 7})}});
}

QString cell(const TcorrelationForm* w, int c, int r) { return w->corrGrid->cell(c, r); }

void expectallna(const TcorrelationForm* w, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (i != j) {
        EXPECT_EQ(cell(w, i, j), "NA") << i << "," << j;
      }
    }
}

int countobjects(const grcontext& g, otype kind, int tag = -1) {
  int k = 0;
  for (const auto& o : g.grobjects)
    if (o->otyp == kind && (tag < 0 || o->tag == tag)) ++k;
  return k;
}

const grobject* findobject(const grcontext& g, otype kind, double x, double y) {
  for (const auto& o : g.grobjects)
    if (o->otyp == kind && std::fabs(o->x1 - x) < 1e-12 && std::fabs(o->y1 - y) < 1e-12) return o.get();
  return nullptr;
}

void resetgenerator() {
  setrandomseed(-2);
  resetnormalcache(0);
}

// R: cor.test(x, y) for the three pairs of trees; Bonferroni by hand (x 3); Bayes factors from the
// closed form with scipy.special.hyp2f1 and gammaln (5 digits); partial: cor of the lm residuals on
// the third column, t with 28 df; phi: var(log(x/y))/var(log(x)) and cor.test(lx + ly, lx - ly);
// Spearman: cor.test(method = "spearman", exact = FALSE).
TEST(correlation, treescoefficients) {
  correlationbench bench;
  bench.sheet(rfixture("trees.txt"));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Correlation");
  EXPECT_EQ(cell(w, 1, 0), "Girth");
  EXPECT_EQ(cell(w, 0, 3), "Volume");
  EXPECT_EQ(cell(w, 2, 2), "");
  EXPECT_EQ(cell(w, 1, 2), "0.51928");
  EXPECT_EQ(cell(w, 2, 1), "0.0027578");
  EXPECT_EQ(cell(w, 1, 3), "0.96712");
  EXPECT_EQ(cell(w, 3, 1), "8.6443E-19");
  EXPECT_EQ(cell(w, 2, 3), "0.59825");
  EXPECT_EQ(cell(w, 3, 2), "0.00037838");
  EXPECT_NEAR(w->pvals[2][1], 0.002757815, 0.002757815 * 1e-6);  // R: cor.test(Girth, Height)$p.value
  bench.pick(w, "bonfCheck");
  EXPECT_EQ(cell(w, 2, 1), "0.0082734");
  EXPECT_EQ(cell(w, 1, 2), "0.51928");
  bench.pick(w, "bonfCheck", "false");

  bench.pick(w, "BayesRadio");
  EXPECT_EQ(cell(w, 1, 2), "16.115");
  EXPECT_EQ(cell(w, 2, 1), "16.115");
  EXPECT_EQ(cell(w, 2, 3), "92.843");
  // scipy: the closed form with hyp2f1 at r = 0.9671193683 (R: cor(trees)) gives 2.9122E15.
  EXPECT_EQ(cell(w, 1, 3), "2.9122E15");

  bench.pick(w, "partialRadio");
  EXPECT_TRUE(w->stat_and_pRadio->isChecked());
  EXPECT_FALSE(w->BayesRadio->isEnabled());
  EXPECT_EQ(cell(w, 1, 2), "-0.29098");
  EXPECT_EQ(cell(w, 2, 1), "0.11876");
  EXPECT_EQ(cell(w, 1, 3), "0.95861");
  EXPECT_EQ(cell(w, 3, 1), "8.2233E-17");
  EXPECT_EQ(cell(w, 2, 3), "0.44189");
  EXPECT_EQ(cell(w, 3, 2), "0.014491");

  bench.pick(w, "phiRadio");
  EXPECT_EQ(cell(w, 1, 2), "5.538");  // x the higher-numbered column: Height against Girth
  EXPECT_EQ(cell(w, 2, 1), "2.9605E-8");

  bench.pick(w, "spearmanRSRadio");
  EXPECT_EQ(cell(w, 1, 2), "0.44084");
  EXPECT_EQ(cell(w, 2, 1), "0.013056");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// R: cor.test(a, b) (Pearson), cor.test(exact = TRUE) (Spearman), cor.test(method = "kendall",
// exact = FALSE, continuity = FALSE); D = sum of squared rank differences = 12, its normal p by hand
// from E(D) = 120 and var(D) = 8 * 9^2 * 10^2 / 36.
TEST(correlation, ninepairsallcoefficients) {
  correlationbench bench;
  bench.sheet(ninefixture());
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  struct expected {
    const char* radio;
    const char* statistic;
    const char* p;
  };
  const expected cases[] = {{"pearsonRadio", "0.9", "0.00094306"},
                            {"spearmanRSRadio", "0.9", "0.0020282"},
                            {"spearmanDRadio", "12", "0.010909"},
                            {"kendallRadio", "0.72222", "0.0067144"},
                            {"partialRadio", "0.9", "0.00094306"}};  // two columns: the linear r
  for (const expected& c : cases) {
    SCOPED_TRACE(c.radio);
    bench.pick(w, c.radio);
    EXPECT_EQ(cell(w, 1, 2), c.statistic);
    EXPECT_EQ(cell(w, 2, 1), c.p);
  }
  bench.pick(w, "pearsonRadio");
  EXPECT_TRUE(w->BayesRadio->isEnabled());
  bench.pick(w, "BayesRadio");
  EXPECT_EQ(cell(w, 1, 2), "40.244");
  EXPECT_EQ(cell(w, 2, 1), "40.244");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// A constant column: r = 0 by the 1e-20 term, p = 1; identical columns: r = 1 with a p that is tiny
// but not 0 (the 1e-10 terms).
TEST(correlation, linearguardterms) {
  correlationbench bench;
  bench.sheet(columnsheet({{"c", {"4", "4", "4", "4", "4"}}, {"x", range(1, 5)}, {"y", range(1, 5)}}));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(cell(w, 1, 2), "0");
  EXPECT_EQ(cell(w, 2, 1), "1");
  EXPECT_EQ(cell(w, 2, 3), "1");
  EXPECT_GT(w->pvals[3][2], 0);
  EXPECT_LT(w->pvals[3][2], 1e-8);
}

// R: optimize() on the two-step likelihood with thresholds qnorm(cumsum(table(y))/n) and z with
// divisor n gives rho = -0.5528851; its LR test pchisq(chisq, 1, lower.tail = FALSE) 0.00020529831.
TEST(correlation, polyserialwarpbreaks) {
  correlationbench bench;
  bench.sheet(rfixture("warpbreaks.txt"));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.pick(w, "polyserialRadio");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_NEAR(w->rvals[2][1], -0.552885, 2e-6);
  EXPECT_EQ(cell(w, 2, 1), "0.0002053");
  const QString rho = cell(w, 1, 2);

  // Only the shifted codes matter.
  QFile f(QString(LUMO_TEST_DATA) + "/warpbreaks.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  QStringList breaks, shifted, broken;
  for (int r = 1; r < lines.size(); ++r) {
    const QStringList c = lines[r].split('\t');
    breaks << c[0];
    shifted << QString::number(c[1].toInt() + 4);
    broken << (r == 7 ? QString("2.5") : c[1]);
  }
  correlationbench bench2;
  bench2.sheet(columnsheet({{"breaks", breaks}, {"tension", shifted}}));
  TcorrelationForm* w2 = bench2.run();
  ASSERT_TRUE(w2);
  bench2.pick(w2, "polyserialRadio");
  EXPECT_EQ(cell(w2, 1, 2), rho);
  EXPECT_EQ(cell(w2, 2, 1), "0.0002053");

  correlationbench bench3;
  bench3.sheet(columnsheet({{"breaks", breaks}, {"tension", broken}}));
  TcorrelationForm* w3 = bench3.run();
  ASSERT_TRUE(w3);
  bench3.pick(w3, "polyserialRadio");
  EXPECT_TRUE(bench3.messages().messages.empty());
  EXPECT_EQ(cell(w3, 1, 2), "NA");
  EXPECT_EQ(cell(w3, 2, 1), "NA");
}

// 30, 10, 10, 30 cases: Bonett and Price's formula by hand in R, pmin the smallest marginal
// proportion: r = 0.6934325008, p = 2 pnorm(-|r/se|) = 2.076744033e-10.
TEST(correlation, tetrachoricfourfold) {
  QStringList x, y;
  auto add = [&](int count, const char* a, const char* b) {
    for (int k = 0; k < count; ++k) {
      x << a;
      y << b;
    }
  };
  add(30, "1", "1");
  add(10, "1", "0");
  add(10, "0", "1");
  add(30, "0", "0");
  correlationbench bench;
  bench.sheet(columnsheet({{"x", x}, {"y", y}}));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.pick(w, "tetraRadio");
  EXPECT_EQ(cell(w, 1, 2), "0.69343");
  EXPECT_EQ(cell(w, 2, 1), "2.0767E-10");

  // An empty cell still gives a finite r: a = 40, b = 0, c = 0, d = 40 -> w = 40.5^2/0.25.
  TarrayD u(41), v(41);
  for (int k = 1; k <= 40; ++k)
    u[k] = v[k] = k <= 20 ? 1 : 0;
  double r = 0, p = 0;
  tetrachoric(u, v, 40, r, p);
  EXPECT_TRUE(std::isfinite(r));
  EXPECT_GT(r, 0.99);
  EXPECT_LT(r, 1);
}

// The exact permutation p of Pearson's r over all 9! orderings of the 1..9 fixture is 0.0020282
// (counted in Python); 9999 shuffles land within Monte Carlo error of it.
TEST(correlation, permutationpvalues) {
  correlationbench bench;
  bench.sheet(ninefixture());
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  resetgenerator();
  bench.pick(w, "permutRadio");
  EXPECT_TRUE(w->haveperm);
  const double first = w->ppvals[2][1];
  EXPECT_GE(first, 0.0008);
  EXPECT_LE(first, 0.0036);
  EXPECT_EQ(cell(w, 1, 2), cell(w, 2, 1));
  EXPECT_EQ(cell(w, 1, 2), formatnumber(first, 5));
  // Selecting it again computes nothing new while the values are there.
  bench.pick(w, "statisticRadio");
  bench.pick(w, "permutRadio");
  EXPECT_EQ(w->ppvals[2][1], first);
  // The draw order is part of the result: the same after a reset, new without.
  resetgenerator();
  w->recalc();
  EXPECT_EQ(w->ppvals[2][1], first);
  w->recalc();
  EXPECT_NE(w->ppvals[2][1], first);

  correlationbench same;
  same.sheet(columnsheet({{"x", range(1, 20)}, {"y", range(1, 20)}}));
  TcorrelationForm* s = same.run();
  ASSERT_TRUE(s);
  same.pick(s, "permutRadio");
  EXPECT_EQ(cell(s, 1, 2), "0.0001");
  // Leaving the linear coefficient leaves its format as well.
  same.pick(s, "spearmanDRadio");
  EXPECT_TRUE(s->stat_and_pRadio->isChecked());
  same.pick(s, "permutRadio");
  EXPECT_EQ(cell(s, 1, 2), "0.0002");
  // Among the other coefficients the format stays and the recomputation permutes at once.
  same.pick(s, "kendallRadio");
  EXPECT_EQ(cell(s, 1, 2), "0.0001");
  same.pick(s, "spearmanRSRadio");
  EXPECT_EQ(cell(s, 1, 2), "0.0001");

  // D above the centre of its permutation distribution: the doubled lower tail is capped at 1.
  correlationbench reversed;
  reversed.sheet(columnsheet({{"x", range(1, 9)}, {"y", range(9, 1)}}));
  TcorrelationForm* rv = reversed.run();
  ASSERT_TRUE(rv);
  reversed.pick(rv, "spearmanDRadio");
  reversed.pick(rv, "permutRadio");
  EXPECT_EQ(cell(rv, 1, 2), "1");
  EXPECT_TRUE(reversed.messages().messages.empty());
}

TEST(correlation, permutationnotavailable) {
  correlationbench bench;
  bench.sheet(rfixture("trees.txt"));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  for (const char* radio : {"partialRadio", "phiRadio"})
    for (const char* bonf : {"false", "true"}) {
      SCOPED_TRACE(std::string(radio) + " " + bonf);
      bench.pick(w, radio);
      bench.pick(w, "bonfCheck", bonf);
      bench.pick(w, "permutRadio");
      expectallna(w, 3);
      bench.pick(w, "stat_and_pRadio");
    }
  correlationbench poly;
  poly.sheet(rfixture("warpbreaks.txt"));
  TcorrelationForm* p = poly.run();
  ASSERT_TRUE(p);
  poly.pick(p, "polyserialRadio");
  poly.pick(p, "permutRadio");
  EXPECT_EQ(cell(p, 1, 2), "NA");
  EXPECT_EQ(cell(p, 2, 1), "NA");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The merge count gives kendalltau's own tau for every rearrangement, ties in x, in y and in both
// included.
TEST(correlation, kendallpermutermatcheskendalltau) {
  const int n = 40;
  TarrayD x(n + 1), y(n + 1);
  for (int k = 1; k <= n; ++k) {
    x[k] = (k * 7) % 9;
    y[k] = (k * 5) % 6;
  }
  Tkendallpermuter kp(x, y, n);
  TarrayI at(n + 1);
  for (int k = 1; k <= n; ++k)
    at[k] = k;
  TarrayD ys(n + 1);
  resetgenerator();
  for (int round = 0; round < 50; ++round) {
    for (int k = n; k >= 2; --k)
      std::swap(at[k], at[1 + int(uniformrandom() * k)]);
    for (int k = 1; k <= n; ++k)
      ys[k] = y[at[k]];
    double tau, z, p;
    kendalltau(x, ys, n, tau, z, p);
    EXPECT_EQ(kp.tau(ys), tau) << round;
  }
  TarrayD flat(n + 1, 3.0);
  Tkendallpermuter none(x, flat, n);
  EXPECT_EQ(none.tau(flat), missingvalue);
}

// scipy.special.hyp2f1(1.5, 2.5, 3, 0.25) = 1.428140953282454; F(1/2, 1/2; 3/2; z) is
// arcsin(sqrt z)/sqrt z, 1.4780376623747751 at z = 0.99, a series that needs thousands of terms.
TEST(correlation, hypergeometricseries) {
  EXPECT_NEAR(loghypgeom(1.5, 2.5, 3, 0.25), std::log(1.428140953282454), 1e-13);
  EXPECT_EQ(loghypgeom(1.5, 2.5, 3, 0), 0);
  EXPECT_NEAR(loghypgeom(0.5, 0.5, 1.5, 0.99), std::log(1.4780376623747751), 1e-12);
  EXPECT_EQ(loghypgeom(0.5, 0.5, 1.5, 1), std::numeric_limits<double>::infinity());
}

// Mend: a series cut after 102 terms made the factor too small where its terms peak late, near
// r = +-1 (4 pairs at r = 0.99924: 5.53 for 7.55) or with many pairs (1000 at r = 0.5: e^126 for
// e^140). scipy: sqrt(pi)/2 exp(gammaln((n+1)/2) - gammaln((n+2)/2)) hyp2f1((2n-3)/4, (2n-1)/4,
// (n+2)/2, r^2).
TEST(correlation, bayesfactorwholeseries) {
  const struct {
    double r;
    int n;
    double lnbf;
  } cases[] = {{0.9992449980048618, 4, std::log(7.5536886304047099)},
               {0.5, 1000, 140.03842844907777},
               {0.3, 10, std::log(0.53050885004873138)},
               {0.99, 3, std::log(1.5469875216419589)}};
  for (const auto& c : cases)
    EXPECT_NEAR(std::log(correlationbayesfactor(c.r, c.n)), c.lnbf, 1e-9) << c.n << " " << c.r;
  EXPECT_EQ(correlationbayesfactor(1, 10), missingvalue);
}

// Mend: the factor of 10^5 pairs with r near 1 is beyond the range of a double; it shows "NA"
// while r and p stand. R: cor(x, x + 3000 * sin(x)) = 0.99731.
TEST(correlation, largesamplebayesfactor) {
  QStringList x, y;
  for (int k = 1; k <= 100000; ++k) {
    x << QString::number(k);
    y << QString::number(k + 3000 * std::sin(double(k)), 'g', 17);
  }
  correlationbench bench;
  bench.sheet(columnsheet({{"x", x}, {"y", y}}));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(cell(w, 1, 2), "0.99731");
  EXPECT_EQ(cell(w, 2, 1), "0");
  bench.pick(w, "BayesRadio");
  EXPECT_EQ(cell(w, 1, 2), "NA");
  EXPECT_EQ(cell(w, 2, 1), "NA");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Mend: no residual degree of freedom (M = N) leaves every partial pair "NA"; with 4 rows there is
// one. R: residuals of lm on Volume for trees[1:4, ], t with 1 df: r = -0.98396748, p = 0.11415053.
TEST(correlation, partialdegreesoffreedom) {
  correlationbench bench;
  bench.sheet(rfixture("trees.txt", 3));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.pick(w, "partialRadio");
  EXPECT_TRUE(bench.messages().messages.empty());
  expectallna(w, 3);

  correlationbench four;
  four.sheet(rfixture("trees.txt", 4));
  TcorrelationForm* w4 = four.run();
  ASSERT_TRUE(w4);
  four.pick(w4, "partialRadio");
  EXPECT_TRUE(four.messages().messages.empty());
  EXPECT_EQ(cell(w4, 1, 2), "-0.98397");
  EXPECT_EQ(cell(w4, 2, 1), "0.11415");
}

TEST(correlation, windowrules) {
  correlationbench two;
  two.sheet(ninefixture());
  TcorrelationForm* w2 = two.run();
  ASSERT_TRUE(w2);
  EXPECT_FALSE(w2->bonfCheck->isEnabled());
  EXPECT_FALSE(w2->bonfCheck->isChecked());

  correlationbench bench;
  bench.sheet(rfixture("trees.txt"));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->bonfCheck->isEnabled());
  EXPECT_EQ(w->TabControl1->tabText(0), "Table");
  EXPECT_EQ(w->TabControl1->tabText(1), "Plot");
  bench.pick(w, "BayesRadio");
  bench.pick(w, "kendallRadio");
  EXPECT_FALSE(w->BayesRadio->isEnabled());
  EXPECT_TRUE(w->stat_and_pRadio->isChecked());
  bench.pick(w, "pearsonRadio");
  EXPECT_TRUE(w->BayesRadio->isEnabled());

  // A table format refills the table only.
  const grcontext& g = *w->grc;
  const auto before = g.grobjects.size();
  const grobject* first = g.grobjects.front().get();
  bench.pick(w, "statisticRadio");
  EXPECT_EQ(g.grobjects.size(), before);
  EXPECT_EQ(g.grobjects.front().get(), first);
  EXPECT_EQ(cell(w, 2, 1), "0.51928");
}

// Circles of radius 0.45 |r| centred on the cells; ellipses with semi-axes 0.45 and
// 0.45 sqrt((1 - r)/(1 + r)) for r = 0.51928 (R cor(Girth, Height)).
TEST(correlation, matrixplot) {
  correlationbench bench;
  bench.sheet(rfixture("trees.txt"));
  TcorrelationForm* w = bench.run();
  ASSERT_TRUE(w);
  const grcontext& g = *w->grc;
  EXPECT_EQ(g.colorscheme, 4);
  EXPECT_EQ(g.colorscalemin, -1);
  EXPECT_EQ(g.colorscalemax, 1);
  EXPECT_EQ(g.xscaleend, 3);
  EXPECT_EQ(g.xlabeloffset, 2.5);
  ASSERT_TRUE(g.ylabelstringlist);
  EXPECT_EQ(*g.ylabelstringlist, (QStringList{"Girth", "Height", "Volume"}));
  EXPECT_EQ(countobjects(g, otype::Toplabel, 10), 3);
  EXPECT_EQ(countobjects(g, otype::Colcircle, 2), 9);
  for (auto [x, y] : {std::pair{0.5, 1.5}, std::pair{1.5, 2.5}}) {
    const grobject* c = findobject(g, otype::Colcircle, x, y);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->r, 0.233676, 1e-6);
  }
  bench.pick(w, "lowerCheck", "false");
  EXPECT_EQ(countobjects(g, otype::Colcircle), 6);
  bench.pick(w, "lowerCheck", "true");

  bench.pick(w, "ellipseCheck");
  EXPECT_EQ(countobjects(g, otype::Colcircle), 0);
  EXPECT_EQ(countobjects(g, otype::Ellipse, 1), 6);
  EXPECT_EQ(countobjects(g, otype::Line, 2), 3);  // the diagonal
  const grobject* e = findobject(g, otype::Ellipse, 0.5, 1.5);
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->x2, 0.45, 1e-12);
  EXPECT_NEAR(e->y2, 0.253128, 1e-6);
  EXPECT_NEAR(e->r, std::numbers::pi / 4, 1e-12);
  bench.pick(w, "ellipseCheck", "false");

  bench.pick(w, "numbersCheck");
  QStringList texts;
  for (const auto& o : g.grobjects)
    if (o->otyp == otype::TxtCenter) {
      texts << o->text;
      const bool light = o->text == "0.97" || o->text == "1.00";
      EXPECT_EQ(o->Color, light ? 0xFF808080u : 0xFF000000u) << o->text.toStdString();
    }
  EXPECT_EQ(texts.size(), 9);
  EXPECT_TRUE(texts.contains("0.52"));
  EXPECT_TRUE(texts.contains("0.97"));
  EXPECT_TRUE(texts.contains("1.00"));
  bench.pick(w, "numbersCheck", "false");

  bench.pick(w, "ppinkRadio");
  EXPECT_EQ(countobjects(g, otype::Rec, 1), 9);  // every pair is significant, the diagonal too

  // Girth-Height's partial p is 0.119: its two cells are crossed.
  bench.pick(w, "partialRadio");
  bench.pick(w, "pcrossRadio");
  EXPECT_EQ(countobjects(g, otype::Line, 3), 4);
  for (const auto& o : g.grobjects)
    if (o->otyp == otype::Line && o->tag == 3) {
      EXPECT_EQ(o->Color, 0xFF000000u);
      const double cx = (o->x1 + o->x2) / 2, cy = (o->y1 + o->y2) / 2;
      EXPECT_TRUE((cx == 0.5 && cy == 1.5) || (cx == 1.5 && cy == 2.5)) << cx << " " << cy;
    }
  bench.pick(w, "pblankRadio");
  EXPECT_EQ(countobjects(g, otype::Colcircle), 7);
}

TEST(correlation, refusedinput) {
  {
    correlationbench bench;
    bench.sheet(columnsheet({{"x", {"1", "2"}}, {"y", {"3", "4"}}}));
    TcorrelationForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: At least 3 rows and 2 columns required"});
    EXPECT_TRUE(!w || !w->isVisible());
  }
  {
    // At opening the window shows the names only.
    correlationbench bench;
    bench.sheet(columnsheet({{"x", {"1", "2", "3", "4"}}, {"y", {"1", "", "", "2"}}}));
    TcorrelationForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Some pair of columns contains too many missing values"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(cell(w, 1, 0), "x");
    EXPECT_EQ(cell(w, 1, 2), "");
    EXPECT_EQ(cell(w, 2, 1), "");
  }
  {
    // Later failures keep the earlier table and plot.
    correlationbench bench;
    bench.sheet(
        columnsheet({{"x", {"1", "2", "0", "4"}}, {"y", {"1", "3", "2", "5"}}, {"z", {"2", "1", "", ""}}}));
    TcorrelationForm* w = bench.run("A1:B4");
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    const QString r = cell(w, 1, 2);
    const auto objects = w->grc->grobjects.size();
    bench.pick(w, "phiRadio");
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: All values must be positive (not 0)"});
    EXPECT_EQ(cell(w, 1, 2), r);
    EXPECT_EQ(w->grc->grobjects.size(), objects);
    bench.messages().clear();
    bench.pick(w, "spearmanDRadio");
    ASSERT_TRUE(bench.select("A1:C4"));
    bench.messages().clear();
    w->execute();
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Some pair of columns contains too many missing values"});
    bench.messages().clear();
    bench.pick(w, "polyserialRadio");
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: Polyserial correlation supported for two columns only"});
    bench.messages().clear();
    ASSERT_TRUE(bench.select("B1:C4"));
    w->execute();
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>{"Error: The columns contain too few non-missing values"});
  }
}

}  // namespace test_correlation
