/*
 * Runs five windows for counts and proportions through their menu commands and compares what they
 * show with reference figures from R, statsmodels or hand calculation. The table analyses get
 * their input from a sheet built by twocolumns or columnsheet, so it must be in place before run;
 * the two calculators are filled in through named edit fields and a button. Results are read back
 * as plain report lines, grid cells or graph objects. Refusals come by two routes: the table
 * analyses raise a message, collected by errors, and stay hidden, while the calculators print the
 * message in place of their report and raise nothing.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <vector>

#include "analyses/univariate/countratioUnit.h"
#include "analyses/univariate/mantelcochranUnit.h"
#include "analyses/univariate/multiplepropUnit.h"
#include "analyses/univariate/proportionUnit.h"
#include "analyses/univariate/riskoddsUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_proportions {

// Empty lines are dropped, so spacing between blocks of a report does not affect comparisons or
// line indexes. A blank report gives an empty list.
QStringList reportlines(const Treportview* r) { return r->plaintext().split("\r\n", Qt::SkipEmptyParts); }

// A two-column block from its rows.
QString twocolumns(const std::vector<std::pair<QString, QString>>& rows) {
  // Turns rows into columns, because columnsheet takes its data by column. Both columns come out
  // equally long; a block of another width has to call columnsheet directly.
  QStringList a, b;
  for (const auto& [x, y] : rows) {
    a << x;
    b << y;
  }
  return columnsheet({{"A", a}, {"B", b}});
}

// Texts in the order they were raised. Tests compare the whole vector, so an additional message
// fails them as much as a missing one.
std::vector<QString> errors(workbench& bench) {
  std::vector<QString> v;
  for (const auto& m : bench.messages().messages)
    v.push_back(m.text);
  return v;
}

// R: mantelhaen.test(array(c(a, c, b, d, ...), c(2, 2, K)), correct = TRUE); UCBAdmissions by
// department, a male and a female row each. The third table has a stratum of one observation,
// which adds nothing: the figures of the first two strata stay.
TEST(mantelcochran, reportsandrefuses) {
  struct Case {
    const char* name;
    std::vector<std::pair<QString, QString>> rows;
    QStringList report;
  };
  // Two consecutive rows form one 2x2 stratum. For the two strata, the common odds ratio is
  // sum(ad/n) / sum(bc/n) = (120/33 + 72/24) / (30/33 + 12/24) = 6.63636 / 1.40909 = 4.7097. The
  // stratum of one needs care because the variance term divides by n - 1, here 0.
  const std::vector<Case> cases = {
      {"UCBAdmissions",
       {{"512", "313"},
        {"89", "19"},
        {"353", "207"},
        {"17", "8"},
        {"120", "205"},
        {"202", "391"},
        {"138", "279"},
        {"131", "244"},
        {"53", "138"},
        {"94", "299"},
        {"22", "351"},
        {"24", "317"}},
       {"chi2MH:\t1.4269", "p (same):\t0.23226", "Common odds ratio:\t0.9047"}},
      {"two strata",
       {{"10", "6"}, {"5", "12"}, {"8", "3"}, {"4", "9"}},
       {"chi2MH:\t6.1028", "p (same):\t0.013497", "Common odds ratio:\t4.7097"}},
      {"a stratum of one",
       {{"10", "6"}, {"5", "12"}, {"8", "3"}, {"4", "9"}, {"1", "0"}, {"0", "0"}},
       {"chi2MH:\t6.1028", "p (same):\t0.013497", "Common odds ratio:\t4.7097"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commandbench<TmantelcochranForm> bench("Univariate/Mantel-Cochran-Haenszel test");
    bench.sheet(twocolumns(c.rows));
    TmantelcochranForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // The whole list is compared, so the order of the lines counts and no further line may appear.
    EXPECT_EQ(reportlines(w->TMSFMXHTMLText1), c.report);
    EXPECT_TRUE(errors(bench).empty());
  }
  commandbench<TmantelcochranForm> bench("Univariate/Mantel-Cochran-Haenszel test");
  // With three rows the last stratum would have only its first row.
  bench.sheet(twocolumns({{"1", "2"}, {"3", "4"}, {"5", "6"}}));
  TmantelcochranForm* w = bench.run();
  // A refused run may give back no window or a hidden one; both pass.
  EXPECT_FALSE(w && w->isVisible());
  EXPECT_EQ(errors(bench), std::vector<QString>{"Two columns, and even number of rows required"});
  // An empty cell is refused rather than counted as the missing-value code.
  commandbench<TmantelcochranForm> withgap("Univariate/Mantel-Cochran-Haenszel test");
  // Four rows in two columns meet the shape rule, so only the check for missing values can refuse
  // this sheet.
  withgap.sheet(twocolumns({{"10", "6"}, {"5", ""}, {"8", "3"}, {"4", "9"}}));
  TmantelcochranForm* g = withgap.run();
  EXPECT_FALSE(g && g->isVisible());
  EXPECT_EQ(errors(withgap),
            std::vector<QString>{"Missing values not allowed for the Mantel-Cochran-Haenszel test"});
}

// statsmodels Table2x2([[a, b], [c, d]]): riskratio, oddsratio and their log confidence intervals
// (1.96); R prop.test(c(a, c), c(a + b, c + d), correct = FALSE) for z pooled (its statistic z^2);
// the Wald interval and unpooled z by hand.
TEST(riskodds, reports) {
  struct Case {
    std::vector<std::pair<QString, QString>> rows;
    QStringList report;
  };
  // First table by hand: the risks are 10/30 = 0.33333 and 30/70 = 0.42857, so their difference is
  // -0.095238 and their ratio 0.77778; the odds ratio is 10*40 / (20*30) = 0.66667.
  const std::vector<Case> cases = {
      {{{"10", "20"}, {"30", "40"}},
       {"Risk difference:\t-0.095238", "95% confidence:\t[-0.2999 .. 0.1094]", "z pooled:\t-0.89087",
        "p (same):\t0.373", "z unpooled:\t-0.91197", "p (same):\t0.36179", "Risk ratio:\t0.77778",
        "95% confidence:\t[0.4382 .. 1.381]", "z:\t-0.8584", "p (ratio=1):\t0.39067", "Odds ratio:\t0.66667",
        "95% confidence:\t[0.2725 .. 1.631]", "z:\t-0.88833", "p (ratio=1):\t0.37436"}},
      // a zero cell: the ratios are 0, their standard errors infinite
      {{{"0", "20"}, {"30", "40"}},
       {"Risk difference:\t-0.42857", "95% confidence:\t[-0.5445 .. -0.3126]", "Risk ratio:\t0",
        "95% confidence:\t[0 .. NA]", "z:\tNA", "p (ratio=1):\tNA", "Odds ratio:\t0",
        "95% confidence:\t[0 .. NA]", "z:\tNA", "p (ratio=1):\tNA"}},
  };
  for (const Case& c : cases) {
    commandbench<TriskoddsForm> bench("Univariate/Risk/odds");
    bench.sheet(twocolumns(c.rows));
    TriskoddsForm* w = bench.run();
    ASSERT_TRUE(w);
    QStringList lines = reportlines(w->TMSFMXHTMLText1);
    // Lines are looked up anywhere in the report, so a case may list just the ones it cares about.
    // The failure text prints the full report.
    for (const QString& l : c.report)
      EXPECT_TRUE(lines.contains(l)) << l.toStdString() << "\n" << lines.join("|").toStdString();
    EXPECT_TRUE(errors(bench).empty());
  }
}

TEST(riskodds, refusals) {
  struct Case {
    std::vector<std::pair<QString, QString>> rows;
    QString message;
  };
  // A zero row leaves its risk as 0/0. A zero column makes both risks 0 or both 1, so the pooled
  // standard error is 0; one case has the second column empty, the other the first. A single zero
  // cell is accepted, as the test above shows.
  const std::vector<Case> cases = {
      {{{"1", "2"}, {"3", "4"}, {"5", "6"}}, "Exactly 2 rows and 2 columns required"},
      {{{"1", ""}, {"3", "4"}}, "Missing values not allowed for risk/odds analysis"},
      {{{"0", "0"}, {"3", "4"}}, "All-zero rows not allowed"},
      {{{"1", "0"}, {"3", "0"}}, "All-zero columns not allowed"},
      {{{"0", "1"}, {"0", "3"}}, "All-zero columns not allowed"},
  };
  for (const Case& c : cases) {
    commandbench<TriskoddsForm> bench("Univariate/Risk/odds");
    bench.sheet(twocolumns(c.rows));
    TriskoddsForm* w = bench.run();
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_EQ(errors(bench), std::vector<QString>{c.message});
  }
}

// R: binom.test(x, N)$conf.int; the normal interval, z and its p by hand from the typed p.
TEST(proportion, reportsandmessages) {
  commandbench<TproportionForm> bench("Univariate/Single proportion test");
  TproportionForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->p_HTMLText->plaintext().isEmpty());
  // Sets all three fields before the click, so no value from an earlier call remains. In the first
  // call below, the normal interval uses the typed p, not 2/10: 0.25 -/+ 1.96*sqrt(0.25*0.75/10) =
  // -0.01838 .. 0.5184, with the lower limit not cut at 0. Z takes its standard error from the
  // hypothetical value: -0.25 / sqrt(0.5*0.5/10) = -1.5811.
  auto compute = [&](const QString& p, const QString& n, const QString& p0) {
    bench.setoption("obsEdit", p);
    bench.setoption("nEdit", n);
    bench.setoption("hypEdit", p0);
    EXPECT_TRUE(bench.click("tcomputeButton"));
    return reportlines(w->p_HTMLText);
  };
  // Clicked before the test has entered anything: the sample size is what gets reported.
  EXPECT_TRUE(bench.click("tcomputeButton"));
  EXPECT_EQ(reportlines(w->p_HTMLText), QStringList{"Invalid value for sample size N"});
  // 0.25 x 10 = 2.5 is 2 successes
  EXPECT_EQ(
      compute("0.25", "10", "0.5"),
      (QStringList{"Observed proportion:\t0.25", "N :\t10", "95% conf. interval (exact):\t(0.02521 0.5561)",
                   "95% conf. interval (normal):\t(-0.01838 0.5184)", "Hypothetical proportion:\t0.5",
                   "Z :\t-1.5811", "p (same):\t0.11385"}));
  // At p = 0 the normal standard error is 0 and its interval shrinks to a point, while the exact
  // upper limit is 1 - 0.025^(1/20) = 0.1684.
  QStringList zero = compute("0", "20", "0.5");
  EXPECT_TRUE(zero.contains("95% conf. interval (exact):\t(0 0.1684)"));
  EXPECT_TRUE(zero.contains("95% conf. interval (normal):\t(0 0)"));
  EXPECT_EQ(compute("2", "x", "0.5"), QStringList{"Invalid value for sample size N"});
  // The observed value is a proportion, not a count: 2 is refused even though it would be a
  // possible count out of 10.
  EXPECT_EQ(compute("2", "10", "0.5"), QStringList{"Invalid value for observed proportion"});
  // A hypothetical 1 would make the standard error under the hypothesis 0, and Z would divide by
  // it.
  EXPECT_EQ(compute("0.5", "10", "1"), QStringList{"Invalid value for hypothetical proportion"});
  EXPECT_EQ(compute("0.5", "1", "0.5"), QStringList{"Invalid value for sample size N"});
  EXPECT_TRUE(errors(bench).empty());
}

// The intervals of an R simulation of the same scheme (10^6 replicates) for 50, 50, 50: parametric
// 0.775 .. 1.289, percentile 0.821 .. 1.218.
TEST(countratio, intervals) {
  commandbench<TcountratioForm> bench("Univariate/Ratios of counts CI");
  TcountratioForm* w = bench.run();
  ASSERT_TRUE(w);
  // Reads "label, tab, low; high". A missing part becomes 0 through value(), so a malformed line
  // fails the comparisons below instead of indexing out of range.
  auto bounds = [](const QString& line) {
    const QStringList parts = line.section('\t', 1).split("; ");
    return std::pair<double, double>(parts.value(0).toDouble(), parts.value(1).toDouble());
  };
  // The intervals are simulated, so the seed is set right before the click. No counts are entered
  // first: the window's initial ones are used, and N : 150 confirms their sum.
  setrandomseed(-2);
  ASSERT_TRUE(bench.click("computeButton"));
  const QStringList lines = reportlines(w->p_HTMLText);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "r :\t1\tN :\t150");
  const auto [plo, phi] = bounds(lines[1]);
  const auto [slo, shi] = bounds(lines[2]);
  const auto [blo, bhi] = bounds(lines[3]);
  // The tolerance of 0.01 leaves room for simulation error in the window's run.
  EXPECT_NEAR(plo, 0.775, 0.01);
  EXPECT_NEAR(phi, 1.289, 0.01);
  EXPECT_NEAR(blo, 0.821, 0.01);
  EXPECT_NEAR(bhi, 1.218, 0.01);
  // The middle interval mirrors the percentile one about the estimate r = 1: its lower limit is
  // 2*1 - 1.218 = 0.782. Both must come from the same replicates to agree this closely; 1e-4 only
  // covers rounding in the printed text.
  EXPECT_NEAR(slo, 2 - bhi, 1e-4);
  EXPECT_NEAR(shi, 2 - blo, 1e-4);
  // Without setting the seed again the generator would carry on from the first run and the lines
  // could not be expected to match.
  setrandomseed(-2);
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(reportlines(w->p_HTMLText), lines);

  struct Case {
    QString a, b, c, message;
  };
  // The first case has counts that are acceptable singly but leave a zero sum; the others have one
  // bad field each: negative, not a number, not whole.
  for (const Case& c : std::vector<Case>{{"5", "0", "0", "b+c must be > 0"},
                                         {"-1", "5", "5", "Invalid value for a"},
                                         {"1", "x", "5", "Invalid value for b"},
                                         {"1", "5", "2.5", "Invalid value for c"}}) {
    bench.setoption("aEdit", c.a);
    bench.setoption("bEdit", c.b);
    bench.setoption("cEdit", c.c);
    ASSERT_TRUE(bench.click("computeButton"));
    EXPECT_EQ(reportlines(w->p_HTMLText), QStringList{c.message});
  }
  EXPECT_TRUE(errors(bench).empty());
}

// R: binom.test(x, N)$conf.int with x = 4 (45 % of 10, half to even), 0 of 20 and 20 of 20.
TEST(multipleprop, tableandplot) {
  commandbench<TmultiplepropForm> bench("Univariate/Multiple proportion CIs");
  // Three complete pairs, then one row without a proportion and one without N.
  bench.sheet(twocolumns({{"45", "10"}, {"0", "20"}, {"100", "20"}, {"?", "10"}, {"30", "?"}}));
  TmultiplepropForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  // Proportions are percentages, but the limits are fractions. If either input is missing both
  // limits are "?", and the row still keeps its place.
  const std::vector<QStringList> rows = {{"45", "0.121552", "0.737622", "10"},
                                         {"0", "0", "0.168433", "20"},
                                         {"100", "0.831567", "1", "20"},
                                         {"?", "?", "?", "10"},
                                         {"30", "?", "?", "?"}};
  ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 6);
  EXPECT_EQ(w->TMSFMXGrid1->cell(2, 0), "95% CI, lower");
  for (int i = 0; i < 5; ++i)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(w->TMSFMXGrid1->cell(c + 1, i + 1), rows[i][c]) << i << " " << c;

  // Searches the graph anew at each call, so a call after an option change sees the redrawn plot.
  // The pointers remain owned by the graph and should not be kept across a redraw.
  auto objects = [&](otype t) {
    std::vector<const grobject*> v;
    for (const auto& o : w->grc->grobjects)
      if (o->otyp == t) v.push_back(o.get());
    return v;
  };
  // A dot needs only the proportion, so the row without N has one. It sits at x = 5, its row
  // number: the incomplete row 4 leaves a gap.
  auto dots = objects(otype::Dot);
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_EQ(dots[3]->x1, 5);
  EXPECT_EQ(dots[3]->y1, 30);
  // Bars need both values, hence three. Their ends are scaled to percent to match the dots:
  // 0.121552 becomes 12.1552.
  auto bars = objects(otype::Vertbarline);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0]->x1, 1);
  EXPECT_NEAR(bars[0]->y1, 12.1552, 1e-4);
  EXPECT_NEAR(bars[0]->y2, 73.7622, 1e-4);
  EXPECT_EQ(w->grc->xscalestart, 0);
  EXPECT_EQ(w->grc->xscaleend, 6);
  EXPECT_EQ(w->grc->ylabeltext, "Proportion");

  // The flip stays on for the remaining checks, which is why they look for horizontal bars.
  bench.setoption("flipCheck", "true");
  EXPECT_EQ(w->grc->xlabeltext, "Proportion");
  EXPECT_TRUE(w->grc->ylabeltext.isEmpty());
  EXPECT_EQ(objects(otype::Horibarline).size(), 3u);
  EXPECT_EQ(w->grc->yscaleend, 6);
  bench.setoption("confidenceCheck", "false");
  EXPECT_TRUE(objects(otype::Horibarline).empty());
  bench.setoption("fenceCheck", "true");
  EXPECT_FALSE(objects(otype::Polyline).empty() && objects(otype::Line).empty());
  EXPECT_TRUE(errors(bench).empty());
}

TEST(multipleprop, refusals) {
  struct Case {
    QString sheet, message;
  };
  // The bad values lie just past the limits, 101 against 100 and N = 1 against 2, and in the
  // second row, so checking the first row alone would not find them.
  const std::vector<Case> cases = {
      {columnsheet({{"A", {"1"}}, {"B", {"10"}}, {"C", {"3"}}}),
       "Two columns (proportions and N) must be selected"},
      {twocolumns({{"50", "10"}, {"101", "10"}}), "Illegal proportion (percentage) value"},
      {twocolumns({{"50", "10"}, {"40", "1"}}), "Illegal value for sample size N (must be >1)"},
  };
  for (const Case& c : cases) {
    commandbench<TmultiplepropForm> bench("Univariate/Multiple proportion CIs");
    bench.sheet(c.sheet);
    TmultiplepropForm* w = bench.run();
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_EQ(errors(bench), std::vector<QString>{c.message});
  }
}

}  // namespace test_proportions
