#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <vector>

#include "analyses/univariate/twosamplepairedUnit.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_twosamplepaired {

const QString paired = "Univariate/Two-sample tests/Two-sample paired tests";

struct pairedbench : commandbench<TtwosamplepairedForm> {
  pairedbench() : commandbench(paired) {}
  void columns(const QStringList& a, const QStringList& b) { sheet(columnsheet({{"A", a}, {"B", b}})); }
  TtwosamplepairedForm* ran(const QString& range = "all") {
    TtwosamplepairedForm* w = run(range);
    EXPECT_TRUE(waitidle());
    return w;
  }
  QStringList report() {
    auto* w = qobject_cast<TtwosamplepairedForm*>(commandwindow());
    return w ? w->TMSFMXHTMLText1->plaintext().split("\r\n") : QStringList{};
  }
};

QStringList numbers(const std::vector<double>& v) {
  QStringList l;
  for (double x : v)
    l << QString::number(x, 'g', 17);
  return l;
}

QString linestarting(const QStringList& lines, const QString& prefix) {
  for (const QString& l : lines)
    if (l.startsWith(prefix)) return l;
  return {};
}

// Expected: R t.test(A, B, paired = TRUE), binom.test(5, 6), wilcox.test(A, B, paired = TRUE,
// correct = FALSE, exact = FALSE) and its exact p; scipy quad of the JZS integrand 3.4742; 4 of the 64
// sign patterns reach |D| >= 0.46667.
TEST(twosamplepaired, reportofthefixture) {
  QFile f(QString(LUMO_TEST_DATA) + "/paired.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList a, b;
  const QStringList rows = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  for (int i = 1; i < rows.size(); ++i) {
    a << rows[i].section('\t', 0, 0);
    b << rows[i].section('\t', 1, 1);
  }
  pairedbench bench;
  bench.columns(a, b);
  secondrandomseed(7);
  TtwosamplepairedForm* w = bench.ran();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  const QStringList r = bench.report();
  const QStringList expected = {"N:\t6",
                                "Mean:\t5.5833\tMean:\t5.1167",
                                "Median:\t5.7\tMedian:\t5.05",
                                "Mean difference:\t0.46667\t95% conf.:\t(0.087318 0.84602)",
                                "t :\t3.1623\tp (same mean):\t0.025031",
                                "Exact:\tp (same mean):\t0.0625",
                                "Bayes factor:\t3.474",
                                "Substantial evidence for unequal means",
                                "r :\t5\tp (same median):\t0.21875",
                                "Wilcoxon test :",
                                "W :\t20",
                                "Normal appr. z :\t1.9917\tp (same median):\t0.046399"};
  for (const QString& l : expected)
    EXPECT_TRUE(r.contains(l)) << l.toStdString() << "\n" << r.join('\n').toStdString();
  QStringList tail = r;
  while (!tail.isEmpty() && tail.last().isEmpty())
    tail.removeLast();
  ASSERT_FALSE(tail.isEmpty());
  EXPECT_EQ(tail.last(), "Exact:\tp (same median):\t0.0625");
  const QString mc = linestarting(r, "Monte Carlo (n=99999):\tp (same median):\t");
  ASSERT_FALSE(mc.isEmpty());
  EXPECT_NEAR(mc.section('\t', 2).toDouble(), 0.0625, 0.01);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Each failed check shows its message and leaves the window hidden.
TEST(twosamplepaired, inputchecks) {
  struct row {
    const char* name;
    QString sheet, range, message;
  };
  const QString ten = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
  const std::vector<row> rows = {
      {"three columns", columnsheet({{"A", {"1", "2"}}, {"B", {"3", "4"}}, {"C", {"5", "6"}}}), "all",
       "Error: Two columns must be selected"},
      {"spans of 11 and 10",
       columnsheet({{"A", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
                    {"B", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}}),
       "all", "Error: Paired tests require equal number of values in the two columns"},
      {"one complete pair", columnsheet({{"A", {"1", "", "3"}}, {"B", {"2", "5", "?"}}}), "all",
       "Error: More than one value pair must be given"},
      {"identical", columnsheet({{"A", {"1", "2", "3"}}, {"B", {"1", "2", "3"}}}), "all",
       "Error: The samples are identical"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pairedbench bench;
    bench.sheet(r.sheet);
    TtwosamplepairedForm* w = bench.ran(r.range);
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{r.message});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
}

TEST(twosamplepaired, reportcases) {
  struct row {
    const char* name;
    std::vector<double> a, b;
    QStringList present, absent;
  };
  std::vector<double> a23, b23, a22, b22;
  for (int i = 0; i < 23; ++i) {
    a23.push_back(i + (i % 3) * 0.5);
    b23.push_back(i);
  }
  a22.assign(a23.begin(), a23.end() - 1);
  b22.assign(b23.begin(), b23.end() - 1);
  const std::vector<row> rows = {
      // All differences 0.5: no t test, the other two sections as usual.
      {"constant difference",
       {1.5, 2.5, 3.5, 4.5},
       {1, 2, 3, 4},
       {"Zero variance in difference - t test aborted", "r :\t4\tp (same median):\t0.125", "W :\t10"},
       {"Bayes factor:"}},
      // Zero differences count in N but not in N0: five non-zero of six.
      {"five non-zero",
       {1, 2, 3.5, 4, 6, 7},
       {0.5, 2, 3, 3.6, 5.2, 6.1},
       {"N:\t6", "Wilcoxon test (normal approximation inaccurate) :"},
       {"Wilcoxon test :"}},
      {"six non-zero", {1.1, 2, 3.5, 4, 6, 7}, {0.5, 2.3, 3, 3.6, 5.2, 6.1}, {"Wilcoxon test :"}, {}},
      // Three positive and three negative differences: the exact two-sided sign test p is 1.
      {"balanced signs", {1, 2, 3, 4, 5, 6}, {0, 3, 2, 5, 4, 7}, {"r :\t3\tp (same median):\t1"}, {}},
      {"23 pairs", a23, b23, {"Exact test not executed (N>22)"}, {"Exact:\tp (same mean):"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pairedbench bench;
    bench.columns(numbers(r.a), numbers(r.b));
    ASSERT_TRUE(bench.ran());
    const QStringList rep = bench.report();
    for (const QString& l : r.present)
      EXPECT_TRUE(rep.contains(l)) << l.toStdString() << "\n" << rep.join('\n').toStdString();
    for (const QString& l : r.absent)
      EXPECT_TRUE(linestarting(rep, l).isEmpty()) << l.toStdString();
  }
}

// Pairs are the two cells of one spreadsheet row: A in rows 1-10 beside B in rows 2-11 gives the
// nine pairs of rows 2-10.
TEST(twosamplepaired, pairsbyspreadsheetrow) {
  QStringList a, b = {""};
  for (int i = 1; i <= 10; ++i) {
    a << QString::number(i);
    b << QString::number(i * 1.5);
  }
  pairedbench bench;
  bench.columns(a, b);
  ASSERT_TRUE(bench.ran());
  EXPECT_TRUE(bench.messages().messages.empty());
  const QStringList rep = bench.report();
  EXPECT_TRUE(rep.contains("N:\t9")) << rep.join('\n').toStdString();
  // Rows 2..10: A = 2..10 beside B = 1.5..13.5 by 1.5; means 6 and 7.5 (by position B would be
  // 3..13.5 for A = 1..9, means 5 and 8.25).
  EXPECT_TRUE(rep.contains("Mean:\t6\tMean:\t7.5")) << rep.join('\n').toStdString();
}

// The exact sign-flip p at its limit: 22 differences, p by hand for all-equal magnitudes.
TEST(twosamplepaired, exactsignflipat22) {
  // 22 differences of 1 with one of -1: |D| >= 20/22 needs at most one negative sign or at most one
  // positive, 2 (1 + 22) patterns of 2^22.
  TarrayD d(23);
  for (int i = 1; i <= 22; ++i)
    d[i] = i == 5 ? -1 : 1;
  EXPECT_DOUBLE_EQ(exactpairedp(d, 22), 46.0 / 4194304.0);

  // The benchmark's 22 pairs, whose many tied sums make the count hang on how the observed mean is
  // formed: numpy, all 2^22 sign patterns of d as one array summed pair by pair in order, against the
  // observed mean summed in the same order (numpy's pairwise d.sum() would give 0.20040130615234375).
  for (int i = 1; i <= 22; ++i)
    d[i] = (((i * 7919) % 1000) / 1000.0 + 0.05) - ((i * 104729) % 1000) / 1000.0;
  EXPECT_DOUBLE_EQ(exactpairedp(d, 22), 0.20131206512451172);
}

}  // namespace test_twosamplepaired
