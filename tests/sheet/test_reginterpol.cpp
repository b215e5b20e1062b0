#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "analyses/sheet/reginterpolUnit.h"
#include "app/mainUnit.h"
#include "numlib/descriptivestats.h"
#include "numlib/parallelfor.h"
#include "sheet/gridmodel.h"
#include "sheet/regularinterpolation.h"
#include "transformbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_reginterpol {

struct reginterpol : testing::Test {
  transformbench<TreginterpolForm> bench{"Transform/Regular interpolation"};
  Tgridmodel& grid = bench.mainform().grid();
  const QString series =
      columnsheet({{"x", {"0", "1.5", "2", "3.7", "5"}}, {"y", {"2", "4", "3", "8", "6"}}});

  TreginterpolForm* run(const QString& fixture, const QString& range = "all") {
    return bench.start(fixture, range);
  }
  // Chooses the method, types into the edit and presses its "Apply"; true when the window closed.
  bool apply(const char* method, const char* edit, const QString& value) {
    EXPECT_TRUE(bench.set(method, "true"));
    EXPECT_TRUE(bench.set(edit, value));
    return bench.clickcloses(QString(edit) == "nEdit" ? "nButton" : "dtButton");
  }
  QStringList column(int j, int rows, int first = firstdatarow) const {
    QStringList out;
    for (int r = 0; r < rows; ++r)
      out << grid.cell(firstdatacol + j - 1, first + r);
    return out;
  }
  std::vector<double> values(int j, int rows) const {
    std::vector<double> out;
    for (const QString& t : column(j, rows))
      out.push_back(t.toDouble());
    return out;
  }
};

const QStringList zerotofive = {"0", "1", "2", "3", "4", "5"};

TEST_F(reginterpol, linearnewn) {
  TreginterpolForm* w = run(series);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->nLabel->text(), "5");
  EXPECT_EQ(w->dtLabel->text(), "1.25");
  EXPECT_TRUE(apply("linearRadio", "nEdit", "6"));
  EXPECT_EQ(column(1, 6), zerotofive);
  // R: approx(c(0, 1.5, 2, 3.7, 5), c(2, 4, 3, 8, 6), xout = 0:5)$y
  const double expected[] = {2, 3.33333333333333, 3, 5.94117647058823, 7.53846153846154, 6};
  const std::vector<double> got = values(2, 6);
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(got[k], expected[k], 1e-12) << k;
  EXPECT_TRUE(bench.mainform().dirtyflag);
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  EXPECT_EQ(column(1, 6), QStringList({"0", "1.5", "2", "3.7", "5", ""}));
}

TEST_F(reginterpol, quadraticandnearest) {
  ASSERT_TRUE(run(series));
  EXPECT_TRUE(apply("quadRadio", "dtEdit", "0.5"));
  EXPECT_EQ(column(1, 12).mid(0, 11).join(" "), "0 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5");
  EXPECT_EQ(grid.cell(firstdatacol, firstdatarow + 11), "");
  // R: predict(lm(y ~ x + I(x^2)), data.frame(x = 2.5)) through (1.5, 4), (2, 3), (3.7, 8)
  EXPECT_NEAR(grid.cell(firstdatacol + 1, firstdatarow + 5).toDouble(), 3.122994652, 1e-9);
  // The parabola passes through the points it is made of.
  EXPECT_NEAR(grid.cell(firstdatacol + 1, firstdatarow + 3).toDouble(), 4, 1e-12);

  ASSERT_TRUE(run(series));
  EXPECT_TRUE(apply("nearestRadio", "nEdit", "6"));
  // By hand: 1 lies nearer 1.5 than 0, 3 nearer 3.7 than 2, 4 nearer 3.7 than 5.
  EXPECT_EQ(column(2, 6), QStringList({"2", "4", "3", "8", "8", "6"}));
}

TEST_F(reginterpol, orderspacingandpositiontext) {
  // Rows in descending order of position come out ascending, the same as the series above.
  ASSERT_TRUE(run(columnsheet({{"x", {"5", "3.7", "2", "1.5", "0"}}, {"y", {"6", "8", "3", "4", "2"}}})));
  EXPECT_TRUE(apply("nearestRadio", "nEdit", "6"));
  EXPECT_EQ(column(1, 6), zerotofive);
  EXPECT_EQ(column(2, 6), QStringList({"2", "4", "3", "8", "8", "6"}));

  ASSERT_TRUE(run(columnsheet({{"x", {"0", "1", "3"}}, {"y", {"0", "10", "30"}}})));
  EXPECT_TRUE(apply("linearRadio", "nEdit", "4"));
  EXPECT_EQ(column(1, 4), QStringList({"0", "1", "2", "3"}));
  EXPECT_EQ(column(2, 4), QStringList({"0", "10", "20", "30"}));

  // Half-way goes to the right-hand point; positions keep their digits (by hand: 1234.567 + 1).
  ASSERT_TRUE(run(columnsheet({{"x", {"0", "1"}}, {"y", {"1", "2"}}})));
  EXPECT_TRUE(apply("nearestRadio", "nEdit", "3"));
  EXPECT_EQ(column(2, 3), QStringList({"1", "2", "2"}));
  ASSERT_TRUE(run(columnsheet({{"x", {"1234.567", "1236.567"}}, {"y", {"1", "2"}}})));
  EXPECT_TRUE(apply("linearRadio", "nEdit", "3"));
  EXPECT_EQ(column(1, 3), QStringList({"1234.567", "1235.567", "1236.567"}));

  // A smaller N leaves the lower rows of the block empty.
  ASSERT_TRUE(run(series));
  EXPECT_TRUE(apply("linearRadio", "nEdit", "2"));
  EXPECT_EQ(column(1, 5), QStringList({"0", "5", "", "", ""}));
  EXPECT_EQ(column(2, 5), QStringList({"2", "6", "", "", ""}));
}

TEST_F(reginterpol, largernewngrowsthesheet) {
  ASSERT_EQ(grid.rowcount(), 102);
  bench.fill("0\t1\n1\t2\n2\t4", firstdatacol, 99);
  bench.messages().clear();
  ASSERT_TRUE(bench.run("A97:B99"));
  EXPECT_TRUE(apply("linearRadio", "nEdit", "5"));
  EXPECT_EQ(grid.rowcount(), 105);
  EXPECT_EQ(column(1, 5, 99), QStringList({"0", "0.5", "1", "1.5", "2"}));
  EXPECT_EQ(column(2, 5, 99), QStringList({"1", "1.5", "2", "3", "4"}));
  for (int r = 102; r < 105; ++r) {
    EXPECT_EQ(grid.cell(colorcol, r), "Black");
    EXPECT_EQ(grid.cell(symbolcol, r), "Dot");
    EXPECT_EQ(grid.cell(namecol, r), QString::number(r - 2));
  }
}

TEST_F(reginterpol, antialiasing) {
  // On the input spacing the filter gives back each inner point (sin 0 / 0 counts 1, the
  // neighbours fall on zeros of the sinc) and 0 at the ends, which never contribute.
  ASSERT_TRUE(run(columnsheet({{"x", {"0", "1", "2", "3"}}, {"y", {"5", "7", "11", "13"}}})));
  EXPECT_TRUE(apply("sincRadio", "nEdit", "4"));
  const std::vector<double> same = values(2, 4);
  const double expected[] = {0, 7, 11, 0};
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(same[k], expected[k], 1e-12) << k;

  // Spacing 2: at 0 only the point at 1 has a weight, 7 (0.54 - 0.46 cos(2 pi 25 / 49)) sin(pi / 2) /
  // (pi / 2), halved for the coarser spacing.
  ASSERT_TRUE(run(columnsheet({{"x", {"0", "1", "2", "3"}}, {"y", {"5", "7", "11", "13"}}})));
  EXPECT_TRUE(apply("sincRadio", "dtEdit", "2"));
  EXPECT_EQ(column(1, 3), QStringList({"0", "2", ""}));
  EXPECT_NEAR(grid.cell(firstdatacol + 1, firstdatarow).toDouble(), 2.226063317491202, 1e-12);
}

TEST_F(reginterpol, repeatedpositions) {
  // The last interval has no width: its left value stands, also where Quadratic would use it.
  for (const char* method : {"linearRadio", "quadRadio"}) {
    ASSERT_TRUE(run(columnsheet({{"x", {"0", "1", "2", "2"}}, {"y", {"0", "1", "3", "3"}}})));
    EXPECT_TRUE(apply(method, "nEdit", "5"));
    EXPECT_TRUE(bench.messages().texts().empty()) << method;
    EXPECT_EQ(column(2, 5).mid(3), QStringList({"2", "3"})) << method;
  }
}

TEST_F(reginterpol, refusedinput) {
  TreginterpolForm* w = run(series, "A1:A5");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>({"Error: Need at least two selected columns"}));
  w = run(series, "A1:B1");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>({"Error: Invalid N value"}));

  struct testcase {
    const char* method;
    const char* edit;
    const char* value;
    const char* message;
  };
  const testcase cases[] = {
      {"linearRadio", "nEdit", "x", "Invalid N value"},
      {"linearRadio", "nEdit", "0", "Invalid N value"},
      {"linearRadio", "nEdit", "1", "Invalid N value"},
      {"linearRadio", "dtEdit", "abc", "Invalid numerical value"},
      {"linearRadio", "dtEdit", "0", "Invalid numerical value"},
      {"linearRadio", "dtEdit", "-1", "Invalid numerical value"},
      // Counts the sheet cannot hold (once a crash for want of memory) are
      // refused before anything is made, by the number and by the spacing.
      // (the message goes on with the cells asked for).
      {"linearRadio", "nEdit", "100000000",
       "The spreadsheet holds at most 20,000,000 cells; the result has "},
      {"linearRadio", "dtEdit", "1e-8", "The spreadsheet holds at most 20,000,000 cells; the result has "}};
  w = run(series);
  ASSERT_TRUE(w);
  for (const testcase& t : cases) {
    bench.messages().clear();
    EXPECT_FALSE(apply(t.method, t.edit, t.value)) << t.value;
    EXPECT_TRUE(w->isVisible());
    const std::vector<QString> texts = bench.messages().texts();
    ASSERT_EQ(texts.size(), 1u) << t.value;
    if (QString(t.message).endsWith(' '))
      EXPECT_TRUE(texts[0].startsWith(QString("Error: ") + t.message)) << texts[0].toStdString();
    else
      EXPECT_EQ(texts[0], QString("Error: ") + t.message) << t.value;
    EXPECT_EQ(w->newM, 5);
  }
  EXPECT_EQ(column(1, 5), QStringList({"0", "1.5", "2", "3.7", "5"}));
  EXPECT_EQ(grid.cell(firstdatacol, firstdatarow + 5), "");
  EXPECT_FALSE(bench.mainform().dirtyflag);

  // A series without one known value has no mean to fill it with: it would be resampled as the
  // missing-value code 2147483647 and written to the sheet.
  w = run(columnsheet({{"x", {"0", "1", "2"}}, {"y", {"1", "2", "3"}}, {"z", {"?", "?", "?"}}}));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>({"Error: No values in column \"z\""}));
  EXPECT_EQ(column(3, 3), QStringList({"?", "?", "?"}));
  EXPECT_FALSE(bench.mainform().dirtyflag);

  // Three points make a parabola.
  w = run(series, "A1:B2");
  ASSERT_TRUE(w);
  EXPECT_FALSE(apply("quadRadio", "nEdit", "3"));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>({"Error: Invalid N value"}));
  EXPECT_FALSE(apply("quadRadio", "dtEdit", "0.5"));
  EXPECT_TRUE(apply("linearRadio", "dtEdit", "0.5"));
  EXPECT_EQ(column(1, 4), QStringList({"0", "0.5", "1", "1.5"}));
}

// The resampling as one loop over the points, position, interval and values point after point, as
// it was before the points were computed in blocks on all cores.
void resampleinoneloop(const TarrayDD& arr, const TarrayD& xvals, const TarrayD& index, int M, int N,
                       int newM, double newdt, double meandt, Tinterpolation method, TarrayDD& out) {
  auto y = [&](int k, int m) { return arr[static_cast<int>(index[k])][m]; };
  auto linear = [&](double x, int k0, int l, int m) {
    const double width = xvals[l] - xvals[k0];
    if (width == 0) return y(k0, m);
    return y(k0, m) + (y(l, m) - y(k0, m)) * (x - xvals[k0]) / width;
  };
  out.setlength(newM + 1, N + 1, 0.0);
  double window[51] = {};
  for (int i = 1; i <= 50; i++)
    window[i] = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * (i - 1) / 49);
  const bool sinc = method == Tinterpolation::antialiasing;
  const double omega = sinc ? std::numbers::pi / std::max(newdt, meandt) : 0;
  const double coarse = sinc && newdt > meandt ? meandt / newdt : 1;
  double x = xvals[1];
  int l = 1;
  for (int j = 1; j <= newM; j++) {
    out[j][1] = x;
    while (x >= xvals[l] && l < M)
      l++;
    const int k0 = l - 1;
    for (int m = 2; m <= N; m++) {
      double v = 0;
      if (method == Tinterpolation::nearest) {
        v = x >= xvals[M] ? y(M, m) : std::fabs(xvals[k0] - x) < std::fabs(xvals[l] - x) ? y(k0, m) : y(l, m);
      } else if (method == Tinterpolation::linear) {
        v = linear(x, k0, l, m);
      } else if (method == Tinterpolation::quadratic) {
        const int p = k0 == 1                                                      ? 1
                      : l == M                                                     ? M - 2
                      : std::fabs(xvals[k0 - 1] - x) < std::fabs(xvals[l + 1] - x) ? k0 - 1
                                                                                   : k0;
        const double x4 = xvals[p], x3 = xvals[p + 1], x2 = xvals[p + 2];
        if (x4 == x3 || x3 == x2) {
          v = linear(x, k0, l, m);
        } else {
          const double e = y(p, m), d = y(p + 1, m), f = y(p + 2, m);
          const double o = (f - d) / (x2 - x3);
          const double r = (o - (e - d) / (x4 - x3)) / (x2 - x4);
          const double s = x2 + x4 >= 2 * x3 ? o - r * (x2 - x3) : (d - e) / (x3 - x4) + r * (x3 - x4);
          v = d + (x - x3) * (s + r * (x - x3));
        }
      } else {
        for (int k = std::max(2, l - 25); k <= std::min(M - 1, l + 24); k++) {
          const double dx = xvals[k] - x;
          v += dx == 0 ? y(k, m) : y(k, m) * window[k - l + 26] * std::sin(omega * dx) / (omega * dx);
        }
        v *= coarse;
      }
      out[j][m] = v;
    }
    x += newdt;
  }
}

// The points computed in blocks on all cores are the one loop's, bit for bit, for every method, for
// counts of points below, at and past one block and past a round of blocks on every core, finer and
// coarser than the input, on positions in no order with ties among them.
TEST(reginterpolblocks, equaloneloop) {
  const int M = 3000, N = 4;
  TarrayDD arr(M + 1, N + 1, 0.0);
  TarrayD xvals(M + 1, 0.0), index(M + 1, 0.0);
  for (int i = 1; i <= M; i++) {
    arr[i][1] = std::floor(std::fmod(i * 0.6180339887498949, 1.0) * 2000) / 2;
    for (int m = 2; m <= N; m++)
      arr[i][m] = std::sin(i * 0.37 * m) * 10 + m;
    xvals[i] = arr[i][1];
    index[i] = i;
  }
  sortpair(M, xvals, index);
  const double meandt = (xvals[M] - xvals[1]) / (M - 1);
  const int round = resampleblock * 2 * parallelworkers();
  for (const Tinterpolation method : {Tinterpolation::nearest, Tinterpolation::linear,
                                      Tinterpolation::quadratic, Tinterpolation::antialiasing})
    for (const int newM : {2, resampleblock - 1, resampleblock, resampleblock + 1, round + 3}) {
      SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(method) << ", " << newM << " points");
      const double newdt = (xvals[M] - xvals[1]) / (newM - 1);
      TarrayDD blocked, serial;
      int steps = 0;
      resampleseries(arr, xvals, index, M, N, newM, newdt, meandt, method, blocked,
                     [&](double, double) { ++steps; });
      resampleinoneloop(arr, xvals, index, M, N, newM, newdt, meandt, method, serial);
      EXPECT_GE(steps, 1);
      int differ = 0;
      for (int j = 1; j <= newM; j++)
        for (int m = 1; m <= N; m++)
          differ += std::memcmp(&blocked[j][m], &serial[j][m], sizeof(double)) != 0;
      EXPECT_EQ(differ, 0);
    }
}

}  // namespace test_reginterpol
