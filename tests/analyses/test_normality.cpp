#include <gtest/gtest.h>

#include <QLineEdit>

#include "analyses/univariate/normalityUnit.h"
#include "app/resultgrid.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_normality {

const QString normalitycommand = "Univariate/Normality tests";
using normalitybench = commandbench<TnormalityForm>;
constexpr Talphacolor pink = 0xFFFAEBD7, white = 0xFFFFFFFF;

const QStringList eight = {"2.1", "2.3", "2.2", "2.4", "2.0", "2.2", "3.9", "2.3"};

QStringList column(const Tresultgrid& g, int c) {
  QStringList v;
  for (int r = 0; r < g.rowcount(); ++r)
    v << g.cell(c, r);
  return v;
}

QStringList montecarlo(const Tresultgrid& g) {
  QStringList v;
  for (int c = 1; c < g.colcount(); ++c)
    for (int r : {6, 9, 12})
      v << g.cell(c, r);
  return v;
}

// R's PlantGrowth, weight by group. W and p: R shapiro.test; A: scipy.stats.anderson, its p by the
// D'Agostino-Stephens formulas by hand; L: statsmodels lilliefors, its p by the Molin-Abdi polynomial by
// hand; JB and p: scipy jarque_bera. The Monte Carlo rows only as to their range.
TEST(normality, plantgrowthbygroup) {
  normalitybench bench(normalitycommand);
  bench.sheet(filesheet("plantgrowth.txt", "\t-\tGroup"));
  TnormalityForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tresultgrid& g = *w->normGrid;
  ASSERT_EQ(g.colcount(), 4);
  ASSERT_EQ(g.rowcount(), 13);
  EXPECT_EQ(column(g, 0),
            (QStringList{"", "N", "Shapiro-Wilk W", "  p(normal)", "Anderson-Darling A", "  p(normal)",
                         "  p(Monte Carlo)", "Lilliefors L", "  p(normal)", "  p(Monte Carlo)",
                         "Jarque-Bera JB", "  p(normal)", "  p(Monte Carlo)"}));
  const QStringList expected[] = {
      {"ctrl", "10", "0.9567", "0.7475", "0.2829", "0.5546", "", "0.1735", "0.5278", "", "0.312", "0.8556",
       ""},
      {"trt1", "10", "0.9304", "0.4519", "0.3298", "0.4439", "", "0.1865", "0.4103", "", "0.6962", "0.706",
       ""},
      {"trt2", "10", "0.941", "0.5643", "0.3089", "0.5026", "", "0.1874", "0.4026", "", "0.7585", "0.6844",
       ""},
  };
  for (int s = 1; s <= 3; ++s) {
    SCOPED_TRACE(s);
    QStringList got = column(g, s);
    for (int r : {6, 9, 12}) {
      const double p = got[r].toDouble();
      EXPECT_GT(p, 0.05) << r;
      EXPECT_LE(p, 1) << r;
      got[r] = "";
    }
    EXPECT_EQ(got, expected[s - 1]);
    for (int r : {3, 5, 6, 8, 9, 11, 12})
      EXPECT_EQ(g.background(s, r), white) << r;
    EXPECT_EQ(g.background(s, 2), 0u);
  }
}

// The asymptotic numbers are the same programs' as above, on these eight values.
TEST(normality, skewedcolumnismarked) {
  normalitybench bench(normalitycommand);
  bench.sheet(columnsheet({{"x", eight}}));
  TnormalityForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->normGrid;
  ASSERT_EQ(g.colcount(), 2);
  // One column without Group columns is one group.
  EXPECT_EQ(g.cell(1, 0), "All");
  const std::pair<int, const char*> cells[] = {{1, "8"},      {2, "0.6193"},    {3, "0.0002667"},
                                               {4, "1.416"},  {5, "0.0004148"}, {7, "0.3914"},
                                               {8, "0.0001"}, {10, "8.155"},    {11, "0.01695"}};
  for (auto [r, text] : cells)
    EXPECT_EQ(g.cell(1, r), text) << r;
  for (int r : {3, 5, 6, 8, 9, 11, 12})
    EXPECT_EQ(g.background(1, r), pink) << r;
  for (int r : {6, 9, 12}) {
    // Multiples of 1/(N + 1), at least one of them.
    const double p = g.cell(1, r).toDouble();
    EXPECT_GE(p, 0.0001);
    EXPECT_NEAR(p * 10000, std::round(p * 10000), 1e-6);
  }
}

TEST(normality, montecarlofollowsthegenerator) {
  normalitybench bench(normalitycommand);
  bench.sheet(filesheet("plantgrowth.txt", "\t-\tGroup"));
  setrandomseed(-2);
  TnormalityForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  const QStringList first = montecarlo(*w->normGrid);
  setrandomseed(-2);
  bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  EXPECT_EQ(montecarlo(*w->normGrid), first);
  // Recompute draws on from where the generator stands.
  EXPECT_TRUE(bench.click("Button1"));
  EXPECT_TRUE(bench.waitidle());
  EXPECT_NE(montecarlo(*w->normGrid), first);

  bench.setoption("permEdit", "0");
  EXPECT_TRUE(bench.click("Button1"));
  EXPECT_TRUE(bench.waitidle());
  EXPECT_EQ(montecarlo(*w->normGrid), QStringList(9, "1"));
  EXPECT_EQ(w->normGrid->cell(1, 2), "0.9567");

  // An empty box is no count: the conversion error, and the table stays.
  bench.setoption("permEdit", "");
  EXPECT_TRUE(bench.click("Button1"));
  EXPECT_TRUE(bench.waitidle());
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: '' is not a valid integer value"}));
  EXPECT_EQ(montecarlo(*w->normGrid), QStringList(9, "1"));
}

TEST(normality, samplewithoutspreadshowsonlyitsname) {
  normalitybench bench(normalitycommand);
  // 150 copies of 5.1 do not sum to 150 x 5.1 exactly: the column must still count as one without
  // spread.
  bench.sheet(columnsheet(
      {{"x", eight}, {"c", {"5", "5", "5"}}, {"one", {"7"}}, {"c150", QStringList(150, "5.1")}}));
  TnormalityForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tresultgrid& g = *w->normGrid;
  ASSERT_EQ(g.colcount(), 5);
  EXPECT_EQ(g.cell(1, 0), "x");
  EXPECT_EQ(g.cell(1, 2), "0.6193");
  const char* names[] = {"", "", "c", "one", "c150"};
  for (int s : {2, 3, 4}) {
    QStringList c = column(g, s);
    EXPECT_EQ(c.takeFirst(), names[s]);
    EXPECT_EQ(c, QStringList(12, ""));
  }
}

TEST(normality, onlyagroupcolumnisnodata) {
  normalitybench bench(normalitycommand);
  bench.sheet("\tGroup\n\tg\n1\ta\n2\tb");
  TnormalityForm* w = bench.run();
  EXPECT_TRUE(bench.waitidle());  // the permutations run as a background task
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: No data selected"}));
  EXPECT_TRUE(!w || !w->isVisible());
}

}  // namespace test_normality
