#include <gtest/gtest.h>

#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/sheet/remsizedistUnit.h"
#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "transformbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_remsizedist {

void expectnear(const QStringList& cells, const std::vector<double>& expected) {
  ASSERT_EQ(cells.size(), qsizetype(expected.size()));
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(cells[qsizetype(k)].toDouble(), expected[k], 1e-12 * std::max(1.0, std::fabs(expected[k])))
        << cells[qsizetype(k)].toStdString();
}

struct remsize : testing::Test {
  transformbench<TremsizedistForm> bench{"Transform/Remove size from distances"};
  Tgridmodel& grid = bench.mainform().grid();
  const QString trees = filesheet("trees.txt", "\t-\t-\t-");

  TremsizedistForm* run(const QString& fixture, const QString& range = "all") {
    return bench.start(fixture, range);
  }
  // Chooses the method and presses "OK"; true when the window closed.
  bool ok(const char* method) {
    EXPECT_TRUE(bench.set(method, "true"));
    return bench.clickcloses("computeButton");
  }
  QStringList row(int r, int columns) const {
    QStringList out;
    for (int c = 0; c < columns; ++c)
      out << grid.cell(firstdatacol + c, firstdatarow + r - 1);
    return out;
  }
};

TEST_F(remsize, treesrowone) {
  // R, with X = as.matrix(trees) and v the first vector of eigen(cov(X)): X %*% (diag(3) - v %*% t(v));
  // the same on log10(X); X[,k] * (mean(X[,1]) / X[,1])^b with b from lm(log(X[,k]) ~ log(X[,1])).
  // The sheet keeps every digit: R's figures at 15 significant digits (sprintf("%.15g")), compared
  // to 1e-12 as an eigenvector's last digits may differ.
  struct testcase {
    const char* method;
    std::vector<double> first;
  };
  const testcase cases[] = {{"RadioIsoBurnaby", {3.34417194405066, 63.1714257633644, -16.6322499206003}},
                            {"RadioAlloBurnaby", {0.335752320719729, 1.70566378131867, -0.324328495640238}},
                            {"RadioAlloStandard", {13.2483870967742, 76.6664304518799, 28.8149542898755}}};
  for (const testcase& t : cases) {
    SCOPED_TRACE(t.method);
    TremsizedistForm* w = run(trees);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ok(t.method));
    expectnear(row(1, 3), t.first);
    EXPECT_TRUE(bench.messages().texts().empty());
    EXPECT_TRUE(bench.mainform().dirtyflag);
  }
  // The standard is fitted against itself: every cell of it becomes its mean, 13.2483870967742.
  expectnear(row(31, 1), {13.2483870967742});
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  EXPECT_EQ(row(1, 3), QStringList({"8.3", "70", "10.3"}));
}

TEST_F(remsize, missingcellandsinglecolumn) {
  // The missing cell stands for its column's mean, 2. R on cbind(c(1,2,3,2), c(2,5,4,7)): row 4 of
  // X %*% (diag(2) - v %*% t(v)).
  ASSERT_TRUE(run(columnsheet({{"a", {"1", "2", "3", "?"}}, {"b", {"2", "5", "4", "7"}}})));
  EXPECT_TRUE(ok("RadioIsoBurnaby"));
  expectnear(row(4, 2), {0.743692702684972, -0.131020045296233});  // R, 15 digits

  // One column is its own size axis.
  for (const char* method : {"RadioIsoBurnaby", "RadioAlloBurnaby"}) {
    ASSERT_TRUE(run(columnsheet({{"a", {"1", "2.5", "4"}}})));
    EXPECT_TRUE(ok(method));
    EXPECT_EQ(row(1, 1) + row(2, 1) + row(3, 1), QStringList({"0", "0", "0"})) << method;
  }
}

TEST_F(remsize, multiplesofonerowhavenoshape) {
  ASSERT_TRUE(run(columnsheet({{"a", {"1", "2", "3"}}, {"b", {"2", "4", "6"}}, {"c", {"5", "10", "15"}}})));
  EXPECT_TRUE(ok("RadioIsoBurnaby"));
  for (int r = 1; r <= 3; ++r)
    for (const QString& cell : row(r, 3))
      EXPECT_NEAR(cell.toDouble(), 0, 1e-12);
}

TEST_F(remsize, refusedinput) {
  // A zero or negative value anywhere stops the log methods before anything is written.
  for (const char* method : {"RadioAlloBurnaby", "RadioAlloStandard"}) {
    ASSERT_TRUE(run(columnsheet({{"a", {"1", "2", "3"}}, {"b", {"2", "4", "0"}}})));
    EXPECT_TRUE(ok(method));
    EXPECT_EQ(bench.messages().texts(),
              std::vector<QString>({"Error: Can not log-transform zero or negative values"}));
    EXPECT_EQ(row(1, 2), QStringList({"1", "2"})) << method;
    EXPECT_EQ(row(3, 2), QStringList({"3", "0"})) << method;
  }

  TremsizedistForm* w = run(columnsheet({{"a", {"1"}}, {"b", {"2"}}}));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>({"Error: Remove size needs at least two rows"}));
}

// A column without one known value has no mean to stand in for its cells: it would go into the
// covariances as the missing-value code 2147483647 and its results into the sheet.
TEST_F(remsize, columnwithoutvaluesisrefused) {
  TremsizedistForm* w =
      run(columnsheet({{"a", {"1", "2", "4"}}, {"b", {"?", "?", "?"}}, {"c", {"3", "5", "6"}}}));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>({"Error: No values in column \"b\""}));
  EXPECT_EQ(row(1, 3), QStringList({"1", "?", "3"}));
  EXPECT_EQ(row(3, 3), QStringList({"4", "?", "6"}));
  EXPECT_FALSE(bench.mainform().dirtyflag);
}

}  // namespace test_remsizedist
