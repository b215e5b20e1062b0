/*
 * Drives the Box-Cox window from a loaded sheet to the transformed cells and compares the figures
 * with scipy results and plain logarithms. A test starts the window on a fixture, reads the
 * estimated lambda and its log likelihood, may type another lambda, which takes effect at once,
 * and then presses Transform. That overwrites the source cells and destroys the window, so the
 * window pointer must not be used afterwards; the grid belongs to the main window and stays
 * readable. Many tests type lambda 0 because the result is then simply ln x.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "analyses/sheet/boxcoxUnit.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "transformbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_boxcox {

struct boxcox : testing::Test {
  transformbench<TboxcoxForm> bench{"Transform/Box-Cox"};
  // Refers into the bench's main window, so bench must be declared before it.
  Tgridmodel& grid = bench.mainform().grid();

  TboxcoxForm* run(const QString& fixture, const QString& range = "all") {
    return bench.start(fixture, range);
  }
  // j counts data columns from 1 and rows start at the first data row. Empty cells are kept as
  // empty strings, so the list has exactly rows entries.
  QStringList column(int j, int rows) const {
    QStringList out;
    for (int r = 0; r < rows; ++r)
      out << grid.cell(firstdatacol + j - 1, firstdatarow + r);
    return out;
  }
  // Presses "Transform"; true when the window closed (and so was destroyed).
  bool transform() { return bench.clickcloses("computeButton"); }
};

const QString onetoten = columnsheet({{"x", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}});

TEST_F(boxcox, estimateonetoten) {
  TboxcoxForm* w = run(onetoten);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Box-Cox transformation");
  EXPECT_TRUE(bench.messages().texts().empty());
  // scipy: stats.boxcox(1..10) gives lambda 0.7219640620; the log likelihood here divides the
  // variance by N - 1: boxcox_llf(lambda, x) - 5 ln(10/9) = -10.9450499.
  EXPECT_EQ(w->lambdaEdit->text(), "0.721964");
  // Shown with six significant digits and no trailing zeros: -10.9450499 rounds to -10.9450 and
  // appears as -10.945.
  EXPECT_EQ(w->loglikeLabel->text(), "-10.945");
  // The estimate written into the box is the lambda in force.
  EXPECT_EQ(w->lambdaval, 0.721964);
}

TEST_F(boxcox, treesvolumeloglambdazero) {
  TboxcoxForm* w = run(filesheet("trees.txt", "\t-\t-\t-"), "C1:C31");
  ASSERT_TRUE(w);
  // scipy: stats.boxcox(trees$Volume) lambda -0.07476604; boxcox_llf - (31/2) ln(31/30) at that
  // lambda -81.527328 and at 0 -81.554303.
  EXPECT_NEAR(w->lambdaEdit->text().toDouble(), -0.0747660, 2e-6);
  EXPECT_EQ(w->loglikeLabel->text(), "-81.5273");
  // Typing a lambda refreshes the log likelihood straight away, before anything is transformed.
  ASSERT_TRUE(bench.set("lambdaEdit", "0"));
  EXPECT_EQ(w->loglikeLabel->text(), "-81.5543");
  EXPECT_TRUE(transform());
  EXPECT_EQ(grid.cell(firstdatacol + 2, firstdatarow), "2.33214389523559");       // ln 10.3
  EXPECT_EQ(grid.cell(firstdatacol + 2, firstdatarow + 30), "4.34380542185368");  // ln 77
  EXPECT_TRUE(bench.mainform().dirtyflag);
  // One undo brings back the whole column, checked at its first and last rows.
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  EXPECT_EQ(grid.cell(firstdatacol + 2, firstdatarow), "10.3");
  EXPECT_EQ(grid.cell(firstdatacol + 2, firstdatarow + 30), "77");
}

TEST_F(boxcox, zeroandnegativeinputisshifted) {
  TboxcoxForm* w = run(columnsheet({{"x", {"0", "1", "2"}}}));
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>({"Warning: Adding 1 to avoid zero or negative input values"}));
  ASSERT_TRUE(bench.set("lambdaEdit", "0"));
  EXPECT_TRUE(transform());
  // The shift is part of the result: 0, 1, 2 become 1, 2, 3 before the logarithm is taken.
  EXPECT_EQ(column(1, 3), QStringList({"0", "0.693147180559945", "1.09861228866811"}));

  // The shift raises the smallest value to 1: 1 - (-2.5) = 3.5, just as 1 - 0 = 1 above.
  w = run(columnsheet({{"x", {"-2.5", "0", "1"}}}));
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>({"Warning: Adding 3.5 to avoid zero or negative input values"}));
}

TEST_F(boxcox, typedlambda) {
  TboxcoxForm* w = run(columnsheet({{"x", {"1", "2", "3"}}}));
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.set("lambdaEdit", "0.5"));
  // scipy: stats.boxcox_llf(0.5, [1, 2, 3]) - 1.5 ln(1.5)
  EXPECT_EQ(w->loglikeLabel->text(), "0.0311951");
  struct testcase {
    const char* text;
    const char* message;
  };
  const testcase refused[] = {{"5", "Lambda must be between -4 and 4"},
                              {"-4.01", "Lambda must be between -4 and 4"},
                              {"abc", "Invalid numerical value"},
                              {"1,5x", "Invalid numerical value"}};
  for (const testcase& t : refused) {
    // Cleared for each text, so that each refusal must give exactly one message of its own.
    bench.messages().clear();
    ASSERT_TRUE(bench.set("lambdaEdit", t.text));
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>({QString("Error: ") + t.message})) << t.text;
    // A refused text leaves the last valid lambda in force, although the box still shows what was
    // typed.
    EXPECT_EQ(w->lambdaval, 0.5) << t.text;
  }
  // The ends of the range are allowed; there the objective is its guard value.
  bench.messages().clear();
  for (const char* end : {"4", "-4"}) {
    ASSERT_TRUE(bench.set("lambdaEdit", end));
    EXPECT_EQ(w->loglikeLabel->text(), "-1E100");
  }
  EXPECT_TRUE(bench.messages().texts().empty());

  // Leaves an unreadable text in the box on purpose: Transform must work with the 0.5 in force.
  // For x = 2 that is (1.41421 - 1) / 0.5 = 0.82843.
  ASSERT_TRUE(bench.set("lambdaEdit", "0.5"));
  ASSERT_TRUE(bench.set("lambdaEdit", "abc"));
  EXPECT_TRUE(transform());
  // (sqrt(x) - 1) / 0.5
  EXPECT_EQ(column(1, 3), QStringList({"0", "0.82842712474619", "1.46410161513775"}));
}

TEST_F(boxcox, emptyboxislambdazero) {
  TboxcoxForm* w = run(columnsheet({{"x", {"1", "2", "3"}}}));
  ASSERT_TRUE(w);
  bench.messages().clear();
  for (const char* text : {"", "-"}) {
    // Sets 2 first, so that the 0 must come from the text typed next and not be left over from the
    // round before. A lone minus sign is how a negative number begins, so it counts as 0 without
    // an error.
    ASSERT_TRUE(bench.set("lambdaEdit", "2"));
    ASSERT_TRUE(bench.set("lambdaEdit", text));
    EXPECT_EQ(w->lambdaval, 0) << text;
  }
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_TRUE(transform());
  EXPECT_EQ(column(1, 3), QStringList({"0", "0.693147180559945", "1.09861228866811"}));
}

TEST_F(boxcox, columnsarepooledandtransformedinplace) {
  // Both columns share one lambda, estimated from 1, 3, 2, 4 and 5 together; the blank is skipped.
  TboxcoxForm* w = run(columnsheet({{"a", {"1", "", "3", "2"}}, {"b", {"4", "5"}}}));
  ASSERT_TRUE(w);
  // scipy: stats.boxcox([1, 2, 3, 4, 5]) lambda 0.69029656
  EXPECT_EQ(w->lambdaEdit->text(), "0.690297");
  ASSERT_TRUE(bench.set("lambdaEdit", "0"));
  EXPECT_TRUE(transform());
  // The blank keeps its place, so the values below it stay in their own rows.
  EXPECT_EQ(column(1, 4), QStringList({"0", "", "1.09861228866811", "0.693147180559945"}));
  EXPECT_EQ(column(2, 3), QStringList({"1.38629436111989", "1.6094379124341", ""}));
}

TEST_F(boxcox, withoutspreadnowindow) {
  // Equal values, a single number beside a missing one, and equal zeros. The zeros would need a
  // shift, but the error comes alone, without the shift warning.
  const QString fixtures[] = {columnsheet({{"x", {"3", "3", "3"}}}), columnsheet({{"x", {"3", "?"}}}),
                              columnsheet({{"x", {"0", "0"}}})};
  for (const QString& f : fixtures) {
    TboxcoxForm* w = run(f);
    // The window object exists even when the data are refused; it is just not shown and holds no
    // columns.
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>({"Error: Box-Cox needs at least two different values"}));
    EXPECT_FALSE(w->columns);
  }
}

TEST_F(boxcox, helpandclose) {
  TboxcoxForm* w = run(onetoten);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->computeButton->text(), "Transform");
  bench.click("helpButton");
  // Direct children only: the help window belongs to this window, not to the main one.
  const QList<ThelpForm*> help = w->findChildren<ThelpForm*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(help.size(), 1);
  EXPECT_EQ(help[0]->address(), helpbase() + "boxcox.html");
  EXPECT_TRUE(bench.clickcloses("closeButton"));
  // Close, unlike Transform, leaves the cells as they were.
  EXPECT_EQ(grid.cell(firstdatacol, firstdatarow), "1");
}

}  // namespace test_boxcox
