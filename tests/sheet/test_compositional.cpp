/*
 * Checks the log-ratio transforms of the compositional window against figures from R, and how the
 * window treats zeros, thresholds and unusable input. A test loads a table through run, which
 * hands back the window; transform then chooses a method and presses the button, and block reads
 * the result from the grid as text. Window, grid and messages are all reached through one bench.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "analyses/sheet/compositionalUnit.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "transformbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_compositional {

struct compositional : testing::Test {
  // Must be declared before grid, which is bound to this bench's main form during initialisation.
  transformbench<TcompositionalForm> bench{"Transform/Compositional data transforms"};
  Tgridmodel& grid = bench.mainform().grid();
  // The third row sums to 100, so replacing its zero by 0.01 scales each 50 to 50 * (1 - 0.01 /
  // 100) = 49.995.
  const QString rows =
      columnsheet({{"a", {"1", "10", "0"}}, {"b", {"2", "20", "50"}}, {"c", {"4", "70", "50"}}});

  TcompositionalForm* run(const QString& fixture) { return bench.start(fixture); }
  // Chooses the transform and presses "Transform"; true when the window closed.
  bool transform(const char* radio) {
    EXPECT_TRUE(bench.set(radio, "true"));
    return bench.clickcloses("computeButton");
  }
  // Reads from the first data cell on, with a space between cells and " / " between rows; an empty
  // cell leaves nothing between its separators.
  QString block(int rowcount, int columns) const {
    QStringList lines;
    for (int r = 0; r < rowcount; ++r) {
      QStringList cells;
      for (int c = 0; c < columns; ++c)
        cells << grid.cell(firstdatacol + c, firstdatarow + r);
      lines << cells.join(" ");
    }
    return lines.join(" / ");
  }
};

TEST_F(compositional, threetransforms) {
  // R, with y the rows after the zero is replaced (0.01, 49.995, 49.995): log(y / y[, 3]),
  // log(y / exp(rowMeans(log(y)))), and the CLR times the basis rows (-1, 1, 0) / sqrt(2) and
  // (-1, -1, 2) / sqrt(6).
  struct testcase {
    const char* radio;
    const char* expected;
  };
  // By hand for the first row, 1 2 4: ALR gives ln(1/4) and ln(2/4), and CLR divides by the
  // geometric mean 2, giving ln(1/2), 0 and ln 2. ALR and ILR fill the last column with 0.
  const testcase cases[] = {
      // R's figures at 15 significant digits (sprintf("%.15g")), as every transform writes them.
      {"alrRadio",
       "-1.38629436111989 -0.693147180559945 0 / -1.94591014905531 -1.25276296849537 0 / "
       "-8.5170931864159 0 0"},
      {"clrRadio",
       "-0.693147180559945 0 0.693147180559945 / -0.87968577653842 -0.186538595978475 "
       "1.06622437251689 / -5.67806212427727 2.83903106213863 2.83903106213863"},
      {"ilrRadio",
       "0.490129071734274 0.848928454510333 0 / 0.490129071734274 1.30585283199278 0 / "
       "6.02249434811243 3.47708873307571 0"}};
  for (const testcase& t : cases) {
    SCOPED_TRACE(t.radio);
    // Loaded anew in each pass, since the previous transform has overwritten the cells.
    TcompositionalForm* w = run(rows);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->zeroEdit->text(), "0.01");
    EXPECT_TRUE(w->haszero);
    EXPECT_TRUE(transform(t.radio));
    // Compared as numbers to 1e-13: the last of 15 digits may differ from R's.
    const QStringList got = block(3, 3).split(QRegularExpression("[ /]+")),
                      want = QString(t.expected).split(QRegularExpression("[ /]+"));
    ASSERT_EQ(got.size(), want.size()) << block(3, 3).toStdString();
    for (qsizetype k = 0; k < got.size(); ++k) {
      // The tolerance is absolute up to 1 and relative above it, so -8.517 may differ by about
      // 8.5e-13.
      EXPECT_NEAR(got[k].toDouble(), want[k].toDouble(), 1e-13 * std::max(1.0, std::fabs(want[k].toDouble())))
          << got[k].toStdString();
      // Catches figures written with too few digits; one character less is accepted because a
      // final zero may be dropped.
      EXPECT_GE(got[k].size(), want[k].size() - 1) << got[k].toStdString();
    }
    EXPECT_TRUE(bench.messages().texts().empty());
  }
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  EXPECT_EQ(block(3, 3), "1 2 4 / 10 20 70 / 0 50 50");
}

TEST_F(compositional, twopartsandequalparts) {
  // ILR of (a, b) is ln(b / a) / sqrt(2): ln 4 / sqrt 2 = 0.980258143468547 (R, 15 digits).
  ASSERT_TRUE(run(columnsheet({{"a", {"1", "3"}}, {"b", {"4", "3"}}})));
  EXPECT_TRUE(transform("ilrRadio"));
  // The second row has equal parts, so ln(3 / 3) = 0; the second column is 0 because two parts
  // give a single coordinate.
  EXPECT_EQ(block(2, 2), "0.980258143468547 0 / 0 0");
}

TEST_F(compositional, thresholdedit) {
  TcompositionalForm* w = run(rows);
  ASSERT_TRUE(w);
  struct testcase {
    const char* text;
    const char* message;
  };
  const testcase refused[] = {{"0", "Zero threshold must be positive"},
                              {"-1", "Zero threshold must be positive"},
                              {"abc", "Invalid numerical value"}};
  // A valid value different from the default, so that the checks below can tell a kept threshold
  // from a reset one.
  ASSERT_TRUE(bench.set("zeroEdit", "0.5"));
  for (const testcase& t : refused) {
    bench.messages().clear();
    ASSERT_TRUE(bench.set("zeroEdit", t.text));
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>({QString("Error: ") + t.message})) << t.text;
    EXPECT_EQ(w->zeroval, 0.5);
  }
  // An empty box brings back the default, without a message.
  bench.messages().clear();
  ASSERT_TRUE(bench.set("zeroEdit", ""));
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_TRUE(transform("alrRadio"));
  // ln(0.01 / 49.995) = -8.517 shows the default in use; with 0.5 still in force the cell would
  // hold ln(0.5 / 49.75) = -4.600.
  EXPECT_EQ(block(3, 1).split(" / ").last(), "-8.5170931864159");
}

TEST_F(compositional, help) {
  TcompositionalForm* w = run(rows);
  ASSERT_TRUE(w);
  bench.click("helpButton");
  const QList<ThelpForm*> help = w->findChildren<ThelpForm*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(help.size(), 1);
  EXPECT_EQ(help[0]->address(), helpbase() + "compositional.html");
}

TEST_F(compositional, refusedinput) {
  struct testcase {
    QString fixture;
    const char* message;
  };
  const testcase cases[] = {
      {columnsheet({{"a", {"0", "1"}}, {"b", {"1", "-2"}}}),
       "Negative values not allowed for compositional data"},
      {columnsheet({{"a", {"1", "?"}}, {"b", {"1", "2"}}}), "Missing values not supported"}};
  for (const testcase& t : cases) {
    TcompositionalForm* w = run(t.fixture);
    ASSERT_TRUE(w);
    // The window object still comes back from run, but it is not shown and its arr stays unset.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>({QString("Error: ") + t.message}));
  }
}

TEST_F(compositional, thresholdtoolargeforrow) {
  // Two zeros at 0.01 take more than the row's sum of 0.015; all parts would not stay positive.
  TcompositionalForm* w = run("\t-\t-\t-\n\ta\tb\tc\nfirst\t1\t2\t4\nsecond\t0\t0\t0.015");
  ASSERT_TRUE(w);
  // After two zeros at 0.01 the third part would be 0.015 - 0.02 = -0.005, so the transform is
  // refused and the window stays open.
  EXPECT_FALSE(transform("clrRadio"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>({"Error: Zero threshold too large for row second"}));
  // The first row could have been transformed but is untouched as well, so one failing row keeps
  // the whole result out of the sheet.
  EXPECT_EQ(block(2, 3), "1 2 4 / 0 0 0.015");
  EXPECT_FALSE(bench.mainform().dirtyflag);

  // An all-zero row has nothing to share out.
  w = run("\t-\t-\n\ta\tb\nfirst\t1\t2\nsecond\t0\t0");
  ASSERT_TRUE(w);
  EXPECT_FALSE(transform("alrRadio"));
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>({"Error: Zero threshold too large for row second"}));
}

}  // namespace test_compositional
