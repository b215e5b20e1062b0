#include <gtest/gtest.h>

#include <QPushButton>
#include <vector>

#include "analyses/univariate/contingencyUnit.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_contingency {

const QString contingency = "Univariate/Contingency table (chi^2 etc.)";

// A block from its rows of cell texts, the columns named A, B, ...
QString block(const std::vector<QStringList>& rows) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (qsizetype j = 0; j < rows.front().size(); ++j) {
    QStringList cells;
    for (const QStringList& r : rows)
      cells << r[j];
    columns.emplace_back(QString(QChar('A' + int(j))), cells);
  }
  return columnsheet(columns);
}

struct contingencybench : commandbench<TcontingencyForm> {
  contingencybench() : commandbench(contingency) {}
  TcontingencyForm* ran(const std::vector<QStringList>& rows) {
    sheet(block(rows));
    TcontingencyForm* w = run();
    EXPECT_TRUE(waitidle());
    return w;
  }
  QStringList report() {
    auto* w = qobject_cast<TcontingencyForm*>(commandwindow());
    return w ? w->contingency_HTMLText->plaintext().split("\r\n", Qt::SkipEmptyParts) : QStringList{};
  }
  QStringList errors() {
    QStringList v;
    for (const auto& m : messages().messages)
      v << m.text;
    return v;
  }
  // The grid's data cells row by row, for one residual choice.
  std::vector<QStringList> cells(const QString& choice) {
    setoption("residCombo", choice);
    auto* w = qobject_cast<TcontingencyForm*>(commandwindow());
    std::vector<QStringList> v;
    for (int r = 1; r < w->TMSFMXGrid1->rowcount(); ++r) {
      QStringList row;
      for (int c = 1; c < w->TMSFMXGrid1->colcount(); ++c)
        row << w->TMSFMXGrid1->cell(c, r);
      v.push_back(row);
    }
    return v;
  }
};

bool hasline(const QStringList& lines, const QString& line) { return lines.contains(line); }

// R: chisq.test(x, correct = FALSE) for the statistic, p, $residuals, $stdres and $expected;
// fisher.test(x)$p.value; V = sqrt(chi2 / (N 1)), C = sqrt(chi2 / (chi2 + N)) with N = 95.
TEST(contingency, tableofcountsreportandresiduals) {
  contingencybench bench;
  TcontingencyForm* w = bench.ran({{"10", "20", "30"}, {"20", "10", "5"}});
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.errors().isEmpty());
  const QStringList r = bench.report();
  EXPECT_TRUE(hasline(r, "Rows, columns:\t2, 3\tDegrees freedom:\t2")) << r.join("|").toStdString();
  EXPECT_TRUE(hasline(r, "Chi2:\t19.28\tp (no assoc.):\t0.000065072")) << r.join("|").toStdString();
  EXPECT_TRUE(hasline(r, "p (no assoc.):\t0.000068361")) << r.join("|").toStdString();
  EXPECT_TRUE(hasline(r, "Cramer\u00B4s V :\t0.4505\tContingency C :\t0.41074")) << r.join("|").toStdString();
  EXPECT_TRUE(hasline(r, "Fisher\u00B4s exact"));

  EXPECT_EQ(bench.cells("Raw residuals")[0][0], "-8.9474");
  EXPECT_EQ(bench.cells("Standardized residuals")[0][0], "-2.0555");
  const auto adjusted = bench.cells("Adjusted residuals");
  EXPECT_EQ(adjusted[0][0], "-4.0941");
  EXPECT_EQ(adjusted[0][2], "3.481");
  const auto p = bench.cells("p values");
  EXPECT_EQ(p[0][0], "0.000042389");
  EXPECT_EQ(p[0][1], "0.63005");
  // Exactly the cells below 0.05 are coloured: those of columns 1 and 3 (|adjusted| 4.09 and 3.48).
  for (int row = 1; row <= 2; ++row)
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(w->TMSFMXGrid1->background(c, row), c == 2 ? 0xFFFFFFFFu : 0xFFFAEBD7u) << row << c;
  EXPECT_EQ(bench.cells("Bonferroni corrected p")[0][1], "1");
  EXPECT_EQ(bench.cells("Expected values")[0][0], "18.947");
  bench.cells("Raw residuals");
  for (int row = 1; row <= 2; ++row)
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(w->TMSFMXGrid1->background(c, row), 0xFFFFFFFFu);
}

// R: HairEyeColor summed over sex; chisq.test gives 138.29 and p 2.3e-25; V with min(4, 4) - 1 = 3.
// The table is above the exact test's size limit.
TEST(contingency, busywhiletheexacttestrunsthenrefusal) {
  contingencybench bench;
  bench.sheet(block({{"68", "119", "26", "7"},
                     {"20", "84", "17", "94"},
                     {"15", "54", "14", "10"},
                     {"5", "29", "14", "16"}}));
  ASSERT_TRUE(bench.select("all"));
  ASSERT_EQ(bench.command(contingency).status, workbench::outcome::ran);
  auto* w = qobject_cast<TcontingencyForm*>(bench.commandwindow());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->processing);
  {
    EXPECT_FALSE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_EQ(w->contingency_HTMLText->plaintext().trimmed(), "Processing ...");
    // The command run again starts its test in place of the one going on.
    ASSERT_EQ(bench.command(contingency).status, workbench::outcome::ran);
    EXPECT_TRUE(w->processing);
    EXPECT_EQ(w->contingency_HTMLText->plaintext().trimmed(), "Processing ...");
  }
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_EQ(bench.errors(), QStringList{"Table too large for Fisher\u00B4s exact test"});
  const QStringList r = bench.report();
  EXPECT_TRUE(hasline(r, "Chi2:\t138.29\tp (no assoc.):\t<0.000001")) << r.join("|").toStdString();
  EXPECT_TRUE(hasline(r, "Not available"));
  EXPECT_TRUE(hasline(r, "Cramer\u00B4s V :\t0.27904\tContingency C :\t0.43516"));
}

// The run state of the exact test starts at a clock already past its minute: the 5 x 7 table,
// which takes well under a second, is abandoned.
TEST(contingency, exacttesttimesout) {
  TcontingencyForm::exactstartseconds = 61;
  contingencybench bench;
  bench.ran({{"1", "2", "2", "1", "1", "0", "1"},
             {"2", "0", "0", "2", "3", "0", "0"},
             {"0", "1", "1", "1", "2", "7", "3"},
             {"1", "1", "2", "0", "0", "0", "1"},
             {"0", "1", "1", "1", "1", "0", "0"}});
  TcontingencyForm::exactstartseconds = 0;
  EXPECT_EQ(bench.errors(), QStringList{"Fisher exact test timed out after 60 seconds"});
  EXPECT_TRUE(hasline(bench.report(), "Not available"));
}

// By hand: under the margins 4 4 / 4 4 the tables with a = 0 .. 4 have probabilities 1, 16, 36,
// 16, 1 in 70, and those at least as far from independence as a = 3 make up 34/70 = 0.48571.
// 9999 tables leave a standard error of 0.005.
TEST(contingency, montecarlotestofthetable) {
  contingencybench bench;
  secondrandomseed(11);
  TcontingencyForm* w = bench.ran({{"3", "1"}, {"1", "3"}});
  ASSERT_TRUE(w);
  const double pmc = w->montecarl(9999);
  EXPECT_NEAR(pmc, 34.0 / 70.0, 0.02);
  // Recompute repeats the tests but not the exact one.
  bench.setoption("permEdit", "0");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_TRUE(hasline(bench.report(), "Monte Carlo p :\t1"));
  EXPECT_TRUE(hasline(bench.report(), "p (no assoc.):\t0.48571"));  // R: fisher.test
  bench.setoption("permEdit", "");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.errors(), QStringList{"'' is not a valid integer value"});
  EXPECT_TRUE(hasline(bench.report(), "Monte Carlo p :\t1"));
}

// Degenerate tables: what cannot be divided shows "NA", and no floating-point fault ends the command.
TEST(contingency, degeneratetables) {
  {
    SCOPED_TRACE("a single column");
    contingencybench bench;
    bench.ran({{"3"}, {"4"}, {"5"}});
    const QStringList r = bench.report();
    EXPECT_TRUE(hasline(r, "Rows, columns:\t3, 1\tDegrees freedom:\t0")) << r.join("|").toStdString();
    EXPECT_TRUE(hasline(r, "Chi2:\t0\tp (no assoc.):\t1"));
    EXPECT_TRUE(hasline(r, "Monte Carlo p :\tNA"));
    EXPECT_TRUE(hasline(r, "Cramer\u00B4s V :\t0\tContingency C :\t0"));
    EXPECT_EQ(bench.errors(), QStringList{"Exact: NCOL must be greater than 1"});
  }
  {
    SCOPED_TRACE("an all-zero row");
    contingencybench bench;
    bench.ran({{"0", "0"}, {"3", "4"}});
    const QStringList r = bench.report();
    EXPECT_TRUE(hasline(r, "Rows, columns:\t2, 2\tDegrees freedom:\t0")) << r.join("|").toStdString();
    EXPECT_TRUE(hasline(r, "Chi2:\t0\tp (no assoc.):\t1"));
    EXPECT_TRUE(hasline(r, "Monte Carlo p :\tNA"));
    EXPECT_TRUE(hasline(r, "Cramer\u00B4s V :\t0\tContingency C :\t0"));
    EXPECT_TRUE(bench.errors().contains("Error in Monte Carlo: zero row total"))
        << bench.errors().join("|").toStdString();
    const auto standardized = bench.cells("Standardized residuals");
    EXPECT_EQ(standardized[0], (QStringList{"NA", "NA"}));
    EXPECT_EQ(standardized[1], (QStringList{"0", "0"}));
    for (const char* choice : {"Adjusted residuals", "p values", "Bonferroni corrected p"})
      for (const QStringList& row : bench.cells(choice))
        EXPECT_EQ(row, (QStringList{"NA", "NA"})) << choice;
    for (const QString& e : bench.errors())
      EXPECT_FALSE(e.contains("floating point", Qt::CaseInsensitive)) << e.toStdString();
  }
  {
    SCOPED_TRACE("an all-zero table");
    contingencybench bench;
    bench.ran({{"0", "0"}, {"0", "0"}});
    EXPECT_TRUE(hasline(bench.report(), "Chi2:\t0\tp (no assoc.):\t1"));
    EXPECT_TRUE(hasline(bench.report(), "Cramer\u00B4s V :\t0\tContingency C :\t0"));
  }
}

// Cells are counted truncated toward zero: 2.9 9 / 7 3 is the table 2 9 / 7 3 (R: chisq.test(matrix(c(2,
// 7, 9, 3), 2), correct = FALSE); the block as typed would give 5.5077).
TEST(contingency, truncatedcellsandmissingvalues) {
  {
    contingencybench bench;
    bench.ran({{"2.9", "9"}, {"7", "3"}});
    EXPECT_TRUE(hasline(bench.report(), "Chi2:\t5.7432\tp (no assoc.):\t0.016553"))
        << bench.report().join("|").toStdString();
  }
  {
    contingencybench bench;
    TcontingencyForm* w = bench.ran({{"1", "2"}, {"", "3"}});
    EXPECT_EQ(bench.errors(), QStringList{"Missing values not supported"});
    EXPECT_TRUE(!w || !w->isVisible());
  }
}

// R: chisq.test(c(18, 55, 27), p = c(25, 50, 25) / 100); the Monte Carlo p is near the exact
// multinomial tail 0.28673 (scipy: the sum of multinomial.pmf over the outcomes with X >= 2.62).
TEST(contingency, sampleversusexpected) {
  contingencybench bench;
  secondrandomseed(5);
  TcontingencyForm* w = bench.ran({{"18", "25"}, {"55", "50"}, {"27", "25"}});
  ASSERT_TRUE(w);
  bench.setoption("expectedCheck", "true");
  const QStringList r = bench.report();
  EXPECT_TRUE(hasline(r, "Rows, columns:\t3, 2\tDegrees freedom:\t2")) << r.join("|").toStdString();
  EXPECT_TRUE(hasline(r, "Chi2:\t2.62\tp (no assoc.):\t0.26982"));
  EXPECT_FALSE(r.join("|").contains("Fisher"));
  EXPECT_FALSE(r.join("|").contains("Other statistics"));
  EXPECT_NEAR(w->montecarl_exp(9999), 0.28673, 0.02);
  EXPECT_EQ(bench.cells("Raw residuals"), (std::vector<QStringList>{{"-7", "0"}, {"5", "0"}, {"2", "0"}}));
  EXPECT_EQ(bench.cells("Standardized residuals"),
            (std::vector<QStringList>{{"-1.4", "0"}, {"0.70711", "0"}, {"0.4", "0"}}));
  EXPECT_EQ(bench.cells("p values")[0], (QStringList{"N/A", "N/A"}));
  EXPECT_TRUE(bench.errors().isEmpty());
}

TEST(contingency, sampleversusexpectedneedstwocolumns) {
  contingencybench bench;
  bench.ran({{"1", "2", "3"}, {"4", "5", "6"}});
  const QStringList before = bench.report();
  bench.setoption("expectedCheck", "true");
  EXPECT_TRUE(bench.errors().contains("Two columns required (sample and expected values)"));
  EXPECT_EQ(bench.report(), before);
}

// Read counts beyond 32 bits, and counts near 1e9 whose row totals pass 2^31. The chi-square,
// V, C and the adjusted residuals are R's: chisq.test(x, correct = FALSE) with its $stdres,
// V = sqrt(chi2 / N), C = sqrt(chi2 / (chi2 + N)). The exact and Monte Carlo tests refuse by their
// limits, not by wrapped counts ("zero row total", "must be positive").
TEST(contingency, countsinthebillions) {
  struct Tcase {
    std::vector<QStringList> rows;
    const char *chi2, *vc, *adjusted;
  };
  const Tcase cases[] = {
      {{{"3000000000", "1000000000"}, {"2000000000", "2500000000"}},
       "Chi2:\t8.1627E08\tp (no assoc.):\t<0.000001",
       "Cramer\u00B4s V :\t0.30989\tContingency C :\t0.296",
       "28570"},
      {{{"1000000000", "1000000000"}, {"1000000000", "1200000000"}},
       "Chi2:\t8.6777E06\tp (no assoc.):\t<0.000001",
       "Cramer\u00B4s V :\t0.045455\tContingency C :\t0.045408",
       "2945.8"},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.rows[0].join(" ").toStdString());
    contingencybench bench;
    bench.ran(c.rows);
    const QStringList r = bench.report();
    EXPECT_TRUE(hasline(r, c.chi2)) << r.join("|").toStdString();
    EXPECT_TRUE(hasline(r, c.vc)) << r.join("|").toStdString();
    EXPECT_TRUE(hasline(r, "Monte Carlo p :\tNA")) << r.join("|").toStdString();
    EXPECT_EQ(bench.errors(), (QStringList{"Table too large for Fisher\u00B4s exact test",
                                           "Error in Monte Carlo: total count > 200,000"}));
    EXPECT_EQ(bench.cells("Adjusted residuals")[0][0], c.adjusted);
  }
}


// Goodness of fit on read counts: the Monte Carlo draws each replicate's 9e9 items at once, in 64-bit
// counts, and the rare first category (50 of 9e9, a share below 1e-7) still gets its due; were it
// always drawn empty, every replicate's chi-square would pass 50 and p would be 1. Chi-square and p
// are R's: chisq.test(x, p = e, rescale.p = TRUE) gives 2.293978 and 0.5136755 for the first case
// (R's own simulate.p.value draws every item by sample(); a chain of rbinom over the categories,
// B = 1e5, seed 1, gives 0.51304), and 0.3333333 and 0.5637029 for the second, whose total is past
// the limit the Monte Carlo names.
TEST(contingency, sampleversusexpectedinthebillions) {
  struct Tcase {
    std::vector<QStringList> rows;
    const char* chi2;
    double montecarlo;  // -1: refused
    QStringList errors;
  };
  const Tcase cases[] = {
      {{{"47", "50"}, {"3000061000", "3000000000"}, {"2999950000", "3000000000"}, {"2999989003", "3000000000"}},
       "Chi2:\t2.294\tp (no assoc.):\t0.51368",
       0.51304,
       {}},
      {{{"600000010000000", "600000000000000"}, {"599999990000000", "600000000000000"}},
       "Chi2:\t0.33333\tp (no assoc.):\t0.5637",
       -1,
       {"Error in Monte Carlo: total count > 1E15"}},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.rows[1].join(" ").toStdString());
    contingencybench bench;
    ASSERT_TRUE(bench.ran(c.rows));
    bench.messages().messages.clear();
    bench.setoption("expectedCheck", "true");
    const QStringList r = bench.report();
    EXPECT_TRUE(hasline(r, c.chi2)) << r.join("|").toStdString();
    const QStringList mc = r.filter("Monte Carlo p :\t");
    ASSERT_EQ(mc.size(), 1) << r.join("|").toStdString();
    const QString shown = mc[0].section('\t', 1, 1);
    if (c.montecarlo < 0) {
      EXPECT_EQ(shown, "NA");
    } else {
      // 9999 replicates: a standard error of 0.005 about R's figure.
      bool ok = false;
      EXPECT_NEAR(shown.toDouble(&ok), c.montecarlo, 0.02) << shown.toStdString();
      EXPECT_TRUE(ok) << shown.toStdString();
    }
    EXPECT_EQ(bench.errors(), c.errors);
  }
}

}  // namespace test_contingency
