/*
 * Checks the one-sample tests window from the outside: a column goes into the sheet, the command
 * opens the window, a value is typed into an edit and a button clicked, and the report text is
 * compared with known results. The order matters: the sheet is filled before run(), and compute()
 * comes after it, because it looks its report up in the command's window. Bad values typed into an
 * edit are expected as text in the report, an unusable column selection as a message with the
 * window hidden. Most cases build their own bench, while compute() calls on one bench share its
 * column.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <vector>

#include "analyses/univariate/onesampleUnit.h"
#include "app/reportview.h"
#include "support/commandbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_onesample {

const QString onesample = "Univariate/One-sample tests (t, Wilcoxon, single-case)";

struct onesamplebench : commandbench<TonesampleForm> {
  onesamplebench() : commandbench(onesample) {}
  void column(const QStringList& cells) { sheet(columnsheet({{"x", cells}})); }
  // Types the value into the edit, presses the tab's Compute and returns its report's lines.
  QStringList compute(const char* edit, const QString& value, const char* button, const char* report) {
    // The value has to be in the edit before the click, since the click is what triggers the
    // calculation.
    setoption(edit, value);
    QString error;
    EXPECT_TRUE(click(button, &error)) << error.toStdString();
    // findChild goes by object name. A missing window or report gives an empty list, so the
    // caller's comparison fails instead of a null pointer being followed.
    auto* view = commandwindow() ? commandwindow()->findChild<Treportview*>(report) : nullptr;
    // Blank lines are dropped, so an entry's index counts only the lines with text.
    return view ? view->plaintext().split("\r\n", Qt::SkipEmptyParts) : QStringList{};
  }
};

// Both ends are included: range(1, 5) gives "1" to "5". With from above to the list is empty.
QStringList range(int from, int to) {
  QStringList l;
  for (int i = from; i <= to; ++i)
    l << QString::number(i);
  return l;
}

// Each expected line must equal a whole report line, label, tab and digits alike. Order and
// additional lines don't matter, so a test lists only the lines it cares about.
void expectlines(const QStringList& report, const QStringList& lines) {
  for (const QString& l : lines)
    EXPECT_TRUE(report.contains(l)) << l.toStdString() << "\n" << report.join('\n').toStdString();
}

// Column 1..5. t: R t.test(1:5). Wilcoxon: R wilcox.test(1:5, mu = 2.5, exact = FALSE, correct = FALSE);
// the exact p 22/32 by hand. Single case 10: Z = 7/sd, t = 7/(sd sqrt(6/5)), p by R 2 * pnorm(-Z) and
// 2 * pt(-t, 4).
TEST(onesample, testsofonecolumn) {
  onesamplebench bench;
  bench.column(range(1, 5));
  TonesampleForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->t_HTMLText->plaintext().isEmpty()) << "nothing computes before Compute";
  EXPECT_EQ(w->binomEdit->text(), "0.5");

  // The sd is sqrt(2.5) = 1.5811 and the standard error 0.70711, so t = 3 / 0.70711 = 4.2426.
  expectlines(bench.compute("meanEdit", "0", "tcomputeButton", "t_HTMLText"),
              {"Given mean:\t0", "Sample mean:\t3", "95% conf. interval:\t(1.0368 4.9632)", "t :\t4.2426",
               "p (same mean):\t0.013236", "Means are significantly different"});
  // The differences from 2.5 are -1.5, -0.5, 0.5, 1.5 and 2.5, with tied ranks 3.5, 1.5, 1.5, 3.5
  // and 5. The positive ones sum to 10. The tie correction lowers the variance from 13.75 to 13.5,
  // so z = (10 - 7.5) / sqrt(13.5) = 0.68041.
  const QStringList wilcoxon = bench.compute("medianEdit", "2.5", "wilcox_computeButton", "wilcox_HTMLText");
  // first() must not be called on an empty list, so the test stops here if there is no report.
  ASSERT_FALSE(wilcoxon.isEmpty());
  EXPECT_EQ(wilcoxon.first(), "Normal approximation inaccurate (N<6)");
  expectlines(wilcoxon,
              {"Sample median:\t3", "W :\t10", "Normal appr. z :\t0.68041", "p (same median):\t0.49624",
               "p (exact):\t0.6875", "Medians are not significantly different"});
  expectlines(bench.compute("singleEdit", "10", "single_computeButton", "single_HTMLText"),
              {"Z:\t4.4272", "p(two tailed):\t9.5469E-06", "t:\t4.0415", "p(two tailed):\t0.015585",
               "Single case is significantly different from sample"});
  // Each Compute writes only its own tab.
  EXPECT_TRUE(w->binom_HTMLText->plaintext().isEmpty());
  EXPECT_TRUE(bench.messages().messages.empty());
}

// R binom.test(5, 6)$conf.int for the exact interval; the normal one and Z by hand.
TEST(onesample, binomialproportion) {
  onesamplebench bench;
  // The empty cell is not counted: five ones among six values give 0.83333. The normal interval is
  // not cut off at 1, hence its upper limit of 1.132.
  bench.column({"1", "1", "", "1", "1", "1", "0"});
  ASSERT_TRUE(bench.run());
  expectlines(bench.compute("binomEdit", "0.5", "binom_computeButton", "binom_HTMLText"),
              {"Sample proportion:\t0.83333", "N :\t6", "95% conf. (exact):\t(0.3588 0.9958)",
               "95% conf. (normal):\t(0.5351 1.132)", "Z :\t1.633", "p (same):\t0.10247"});
  // A given proportion of 0 makes the standard error sqrt(0 * 1 / 6) zero, so Z and its p have no
  // value. The exact interval depends on the data alone and stays as it was.
  expectlines(bench.compute("binomEdit", "0", "binom_computeButton", "binom_HTMLText"),
              {"95% conf. (exact):\t(0.3588 0.9958)", "Z :\tN/A", "p (same):\tN/A"});
  EXPECT_EQ(bench.compute("binomEdit", "1.5", "binom_computeButton", "binom_HTMLText"),
            QStringList{"Invalid value for proportion"});

  // All successes: the exact upper limit is 1; R binom.test(4, 4)$conf.int[1] = 0.3976354.
  onesamplebench all;
  // The 2 and the 3 count as successes just like the ones, which makes four out of four. The lower
  // limit is then 0.025^(1/4) = 0.3976.
  all.column({"2", "1", "3", "1"});
  ASSERT_TRUE(all.run());
  expectlines(all.compute("binomEdit", "0.5", "binom_computeButton", "binom_HTMLText"),
              {"95% conf. (exact):\t(0.3976 1)"});
}

TEST(onesample, badinput) {
  struct row {
    const char* name;
    QStringList cells;
    const char *edit, *value, *button, *report;
    QStringList expected;
  };
  const std::vector<row> rows = {
      {"bad mean",
       range(1, 5),
       "meanEdit",
       "abc",
       "tcomputeButton",
       "t_HTMLText",
       {"Invalid value for mean"}},
      {"constant column",
       {"4", "4", "4"},
       "meanEdit",
       "0",
       "tcomputeButton",
       "t_HTMLText",
       {"Zero variance in data, can not compute"}},
      {"equal values whose plain sum is inexact",
       QStringList(150, "5.1"),
       "meanEdit",
       "0",
       "tcomputeButton",
       "t_HTMLText",
       {"Zero variance in data, can not compute"}},
      {"bad median",
       range(1, 5),
       "medianEdit",
       "?",
       "wilcox_computeButton",
       "wilcox_HTMLText",
       {"Invalid value for median"}},
      {"bad single case",
       range(1, 5),
       "singleEdit",
       "x",
       "single_computeButton",
       "single_HTMLText",
       {"Invalid value for mean"}},
      {"constant single case",
       {"4", "4", "4"},
       "singleEdit",
       "1",
       "single_computeButton",
       "single_HTMLText",
       {"Zero variance in data, can not compute"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    onesamplebench bench;
    bench.column(r.cells);
    ASSERT_TRUE(bench.run());
    // The whole report is compared, so the error line must stand alone with no statistics around
    // it.
    EXPECT_EQ(bench.compute(r.edit, r.value, r.button, r.report), r.expected);
  }

  struct selection {
    const char* name;
    QString sheet, message;
  };
  // The empty cell and the "?" do not count as values, which leaves the second column with just
  // one.
  const std::vector<selection> selections = {
      {"two columns", columnsheet({{"x", {"1", "2"}}, {"y", {"3", "4"}}}),
       "Error: One column must be selected"},
      {"one value", columnsheet({{"x", {"1", "", "?"}}}), "Error: More than one value must be given"},
  };
  for (const selection& s : selections) {
    SCOPED_TRACE(s.name);
    onesamplebench bench;
    bench.sheet(s.sheet);
    TonesampleForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{s.message});
    // run() still returns the window after the error, so its visibility is what tells that the
    // command gave up.
    EXPECT_FALSE(w->isVisible());
  }
}

// Twelve differences from the median get the exact p, thirteen do not; with no value off the median
// W is 0, z and its p "N/A", the exact p 1.
TEST(onesample, wilcoxonlimits) {
  onesamplebench bench;
  bench.column(range(1, 13));
  ASSERT_TRUE(bench.run());
  // 1..13 against 13: twelve differences.
  const QStringList twelve = bench.compute("medianEdit", "13", "wilcox_computeButton", "wilcox_HTMLText");
  // All 12 negative: only the two patterns of all one sign reach W = 78; 2/4096 by hand.
  expectlines(twelve, {"W :\t78", "p (exact):\t0.00048828", "Medians are significantly different"});
  // All thirteen values differ from 100, so none drops out and W = 1 + ... + 13 = 91, one
  // difference too many for the exact test.
  const QStringList thirteen = bench.compute("medianEdit", "100", "wilcox_computeButton", "wilcox_HTMLText");
  expectlines(thirteen, {"Exact test not executed (N>12)", "W :\t91"});
  EXPECT_FALSE(thirteen.join('\n').contains("p (exact)"));

  onesamplebench same;
  same.column({"3", "3", "3"});
  ASSERT_TRUE(same.run());
  expectlines(same.compute("medianEdit", "3", "wilcox_computeButton", "wilcox_HTMLText"),
              {"W :\t0", "Normal appr. z :\tN/A", "p (same median):\tN/A", "p (exact):\t1",
               "Medians are not significantly different"});
}

// A new run empties every report, the binomial one too, and keeps the tab in view.
TEST(onesample, executeempties) {
  onesamplebench bench;
  bench.column(range(1, 5));
  TonesampleForm* w = bench.run();
  ASSERT_TRUE(w);
  // Both reports are filled first, and 0.2 differs from the initial 0.5, so the checks after the
  // second run can tell a reset from a window nobody touched.
  bench.compute("binomEdit", "0.2", "binom_computeButton", "binom_HTMLText");
  bench.compute("meanEdit", "1", "tcomputeButton", "t_HTMLText");
  w->TabControl1->setCurrentIndex(3);
  // The second run reuses the same window, so w stays valid for the checks below.
  EXPECT_EQ(bench.run(), w);
  EXPECT_TRUE(w->binom_HTMLText->plaintext().isEmpty());
  EXPECT_TRUE(w->t_HTMLText->plaintext().isEmpty());
  EXPECT_EQ(w->binomEdit->text(), "0.5");
  EXPECT_EQ(w->TabControl1->currentIndex(), 3);
}

}  // namespace test_onesample
