#include <gtest/gtest.h>

#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <random>

#include "analyses/timeseries/mannkendallUnit.h"
#include "analyses/timeseries/runsUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_runstests {

const QString runstest = "Timeseries/Runs test";
const QString mannkendall = "Timeseries/Mann-Kendall trend test";

QStringList texts(std::initializer_list<double> values) {
  QStringList cells;
  for (double v : values)
    cells << formatnumber(v, 15);
  return cells;
}

QStringList lhvalues() {
  QFile f(QString(LUMO_TEST_DATA) + "/lh.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
}

// The report's plain-text lines, without the empty ones.
QStringList reportlines(const Treportview& r) { return r.plaintext().split("\r\n", Qt::SkipEmptyParts); }

QString lasterror(workbench& bench) {
  return bench.messages().messages.empty() ? QString() : bench.messages().messages.back().text;
}

// The statistics for each preprocessing option. Expected values: statsmodels
// runstest_1samp(x, cutoff=c + 1e-9, correction=False), c the mean or 0, which counts x <= c
// below the cut as N1 does; the binary case also by hand (N1 6, N2 4, R 5, E = 1 + 48/10).
TEST(runs, statisticsforeachoption) {
  struct runcase {
    const char* name;
    QStringList values;
    const char* option;
    QStringList lines;  // all but the Monte Carlo line
  };
  const runcase cases[] = {
      {"binary",
       texts({0, 0, 1, 1, 0, 0, 1, 1, 0, 0}),
       "noneRadio",
       {"N1:\t6", "N2:\t4", "Runs:\t5", "Expected runs:\t5.8", "Z\t-0.56195", "p(random):\t0.57415"}},
      {"lh about the mean",
       lhvalues(),
       "meanRadio",
       {"N1:\t29", "N2:\t19", "Runs:\t14", "Expected runs:\t23.958", "Z\t-3.0406", "p(random):\t0.0023607"}},
      {"lh up and down",
       lhvalues(),
       "diffRadio",
       {"N1:\t35", "N2:\t12", "Runs:\t19", "Expected runs:\t18.872", "Z\t0.04986", "p(random):\t0.96023"}},
      // All in the lower state: no variance, and every replicate is one run as well.
      {"zeros",
       texts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       "noneRadio",
       {"N1:\t10", "N2:\t0", "Runs:\t1", "Expected runs:\t1", "Z\tUndefined", "p(random):\tUndefined"}},
  };
  for (const runcase& c : cases) {
    SCOPED_TRACE(c.name);
    taskbench<TrunsForm> bench(runstest);
    bench.sheet(columnsheet({{"x", c.values}}));
    TrunsForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Runs test");
    bench.setoption(c.option, "true");
    const QStringList lines = reportlines(*w->runs_HTMLText);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 6), c.lines);
    EXPECT_TRUE(lines[6].startsWith("Monte Carlo p:\t"));
    const double mc = lines[6].mid(15).toDouble();
    if (QString(c.name) == "zeros") {
      EXPECT_EQ(lines[6], "Monte Carlo p:\t1");
    } else if (QString(c.name) == "lh about the mean") {
      // The replicates follow the normal approximation closely at these sizes.
      EXPECT_LT(mc, 0.01);
    } else if (QString(c.name) == "lh up and down") {
      EXPECT_GT(mc, 0.8);
    }
  }
}

// The report's markup as it stands, the radio buttons acting when they become checked, and the
// shared generator moving on from one computation to the next.
TEST(runs, markupandrecomputation) {
  taskbench<TrunsForm> bench(runstest);
  bench.sheet(columnsheet({{"x", texts({1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1})}}));
  TrunsForm* w = bench.run();
  ASSERT_TRUE(w);
  const QString markup = w->runs_HTMLText->text();
  EXPECT_TRUE(
      markup.startsWith("<b><i>N</i><sub>1</sub>:</b><ind x=\"100\">5<br>"
                        "<b><i>N</i><sub>2</sub>:</b><ind x=\"100\">7<br>"
                        "<b>Runs:</b><ind x=\"100\">9<br>"))
      << markup.toStdString();
  EXPECT_TRUE(markup.contains("<b>Monte Carlo <i>p</i>:</b><ind x=\"100\">"));
  bench.setoption("diffRadio", "true");
  // 11 differences, 7 of them <= 0.
  EXPECT_EQ(reportlines(*w->runs_HTMLText)[0], "N1:\t7");
  EXPECT_EQ(reportlines(*w->runs_HTMLText)[1], "N2:\t4");
  QStringList mcs;
  for (int k = 0; k < 3; ++k) {
    bench.setoption(k % 2 ? "noneRadio" : "meanRadio", "true");
    mcs << reportlines(*w->runs_HTMLText)[6];
  }
  // The same sequence, none and mean agree on the signs; their Monte Carlo values differ.
  EXPECT_NE(mcs[0], mcs[2]);
}

TEST(runs, refusals) {
  const std::pair<std::vector<std::pair<QString, QStringList>>, QString> cases[] = {
      {{{"a", texts({1, 2, 3, 4, 5, 6, 7, 8, 9})}}, "At least 10 values required"},
      {{{"a", {"1", "2", "", "4", "5", "6", "7", "8", "9", "10"}}}, "At least 10 values required"},
      {{{"a", texts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}, {"b", texts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}},
       "One column must be selected"},
  };
  for (const auto& [sheet, message] : cases) {
    taskbench<TrunsForm> bench(runstest);
    bench.sheet(columnsheet(sheet));
    TrunsForm* w = bench.run();
    EXPECT_EQ(lasterror(bench), message);
    EXPECT_TRUE(!w || (!w->isVisible() && !w->columns));
  }
}

// S, p and verdict. Small samples take twice the exact tail (so that the p is two-sided at every n,
// as the normal approximation is; it used to be one-sided up to 10 values): 1..5 has P(S >= 10) =
// 1/120, p = 2/120; 1..4 P(S >= 6) = 1/24, p = 1/12, no longer significant; S = 0 gives 1. 1..11 by hand: S =
// 55, var = 11 * 10 * 27 / 18 = 165, Z = 54 / sqrt(165); lh with the tie correction, p = erfc(|Z| / sqrt 2)
// (scipy: 2 * norm.sf(1.6570416) = 0.0975111).
TEST(mannkendall, reports) {
  struct mkcase {
    const char* name;
    QStringList values;
    QStringList lines;
  };
  const mkcase cases[] = {
      {"1..5",
       texts({1, 2, 3, 4, 5}),
       {"S :\t10", "p (no trend):\t0.016667", "There is a statistically significant increasing trend"}},
      {"1..4",
       texts({1, 2, 3, 4}),
       {"S :\t6", "p (no trend):\t0.083333", "There is no statistically significant trend"}},
      {"tied decreasing",
       texts({5, 4, 4, 3, 1}),
       {"S :\t-9", "p (no trend):\t0.016667", "There is a statistically significant decreasing trend"}},
      {"no trend",
       texts({3, 1, 4, 2}),
       {"S :\t0", "p (no trend):\t1", "There is no statistically significant trend"}},
      {"1..11",
       texts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
       {"S :\t55", "Z :\t4.2039", "p (no trend):\t0.000026236",
        "There is a statistically significant increasing trend"}},
      {"lh",
       lhvalues(),
       {"S :\t187", "Z :\t1.657", "p (no trend):\t0.097511", "There is no statistically significant trend"}},
      {"gaps skipped",
       {"1", "", "2", "3", "", "4", "5"},
       {"S :\t10", "p (no trend):\t0.016667", "There is a statistically significant increasing trend"}},
  };
  for (const mkcase& c : cases) {
    SCOPED_TRACE(c.name);
    commandbench<TmannkendallForm> bench(mannkendall);
    bench.sheet(columnsheet({{"x", c.values}}));
    TmannkendallForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Mann-Kendall trend test");
    EXPECT_EQ(reportlines(*w->mannkendall_HTMLText), c.lines);
  }
}

// Without ties the exact tail agrees with scipy's exact one-sided p: kendalltau(range(n), x,
// method="exact").pvalue / 2 for the permutation x of the given S. (It was a table of two or three
// significant digits, checked to its rounding; now it is computed, so to the eight or more digits
// pasted.)
TEST(mannkendall, exacttableagreeswithscipy) {
  struct exactcase {
    int n;
    int S;
    double scipy;
  };
  // scipy: kendalltau(range(n), x, method="exact").pvalue / 2
  const exactcase cases[] = {
      {4, 2, 0.375},           {5, 4, 0.24166666667},    {6, 7, 0.13611111111},    {6, 15, 0.0013888888889},
      {7, 11, 0.068055555556}, {7, 21, 0.00019841270},   {8, 16, 0.030505952381},  {8, 28, 0.000024801587},
      {9, 20, 0.022307649912}, {9, 36, 2.7557319224e-6}, {10, 21, 0.036275077160}, {10, 45, 2.7557319224e-7},
  };
  for (const exactcase& c : cases) {
    SCOPED_TRACE(c.n * 100 + c.S);
    const double tail = mannkendallexact(c.n, c.S);
    EXPECT_NEAR(tail, c.scipy, 5e-8 * c.scipy);
    // The index below reaches only with ties and reads the same value.
    EXPECT_EQ(mannkendallexact(c.n, c.S - 1), tail);
  }
}

// The p is two-sided at every n: no jump by a factor of two between 10 and 11 values. Expected: R
// 4.2 cor.test(1:n, x, method = "kendall", exact = TRUE)$p.value for the untied series up to 10,
// exact = FALSE, continuity = TRUE (the tie-corrected normal value with S - sign(S)) above 10; for
// the tied series up to 10 twice the tail P(S >= |S|) of the inversion-count distribution of n
// untied values (in R by the recursion over n, checked at n = 6 against a full enumeration of the
// 720 orderings), at most 1.
TEST(mannkendall, twosidedateveryn) {
  struct mkcase {
    std::vector<double> x;
    long long S;
    double p;
  };
  const mkcase cases[] = {
      {{1, 3, 2, 4}, 4, 0.3333333333},
      {{2, 1, 4, 3, 5}, 6, 0.2333333333},
      {{3, 1, 2, 6, 5, 4}, 5, 0.4694444444},
      {{1, 2, 4, 3, 7, 5, 6}, 15, 0.03015873016},
      {{8, 6, 7, 5, 3, 4, 2, 1}, -24, 0.001736111111},
      {{2, 5, 1, 7, 3, 9, 4, 8, 6}, 14, 0.180180776},
      {{1, 3, 2, 5, 4, 7, 6, 9, 8, 10}, 37, 0.0003576940035},
      {{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5}, 16, 0.234702478},
      {{1, 2, 3, 5, 4, 6, 8, 7, 9, 11, 10, 12}, 60, 5.214911582e-05},
      {{5, 4, 4, 3, 1}, -9, 0.01666666667},
      {{1, 2, 2, 3, 3, 4, 5, 5, 6, 7}, 42, 5.511463845e-06},
  };
  for (const mkcase& c : cases) {
    SCOPED_TRACE(c.x.size());
    TarrayD x(static_cast<std::ptrdiff_t>(c.x.size()) + 1);
    for (std::size_t i = 0; i < c.x.size(); ++i)
      x[static_cast<std::ptrdiff_t>(i) + 1] = c.x[i];
    const QString report = mannkendallreport(x);
    EXPECT_TRUE(report.startsWith(QString("<b><i>S</i> :</b><ind x=\"100\">%1<br>").arg(c.S)));
    const QString label = QStringLiteral("<b><i>p</i> (no trend):</b><ind x=\"100\">");
    const qsizetype at = report.indexOf(label);
    ASSERT_GE(at, 0);
    const QString shown = report.mid(at + label.size()).section(QStringLiteral("<br>"), 0, 0);
    // Five significant digits are shown.
    EXPECT_NEAR(shown.toDouble(), c.p, 5e-5 * c.p) << shown.toStdString();
  }
}

// S counted through the merge equals the sum over all pairs, with and without ties.
TEST(mannkendall, scountsagreewiththepairsum) {
  std::mt19937 gen(5);
  for (int trial = 0; trial < 20; ++trial) {
    const int n = 11 + trial * 7;
    std::uniform_int_distribution<int> value(0, trial % 2 ? 5 : 1000);
    TarrayD x(n + 1);
    for (int i = 1; i <= n; ++i)
      x[i] = value(gen);
    long long S = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        S += (x[j] > x[i]) - (x[j] < x[i]);
    const QString report = mannkendallreport(x);
    EXPECT_TRUE(report.startsWith(QString("<b><i>S</i> :</b><ind x=\"100\">%1<br>").arg(S)))
        << report.toStdString();
  }
}

TEST(mannkendall, refusals) {
  const std::pair<std::vector<std::pair<QString, QStringList>>, QString> cases[] = {
      {{{"a", texts({1, 2, 3})}}, "At least 4 values required"},
      {{{"a", {"1", "", "2", "3"}}}, "At least 4 values required"},
      {{{"a", texts({1, 2, 3, 4})}, {"b", texts({1, 2, 3, 4})}}, "One column must be selected"},
  };
  for (const auto& [sheet, message] : cases) {
    commandbench<TmannkendallForm> bench(mannkendall);
    bench.sheet(columnsheet(sheet));
    TmannkendallForm* w = bench.run();
    EXPECT_EQ(lasterror(bench), message);
    EXPECT_TRUE(!w || !w->isVisible());
  }
}

}  // namespace test_runstests
