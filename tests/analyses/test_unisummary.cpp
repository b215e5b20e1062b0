/*
 * Tests the window of univariate summary statistics mostly from the outside: a test fills a sheet
 * from tab-separated text, runs the menu command on a cell range and reads the answers back as
 * text from the result grid. Grid column 0 holds the statistic names and row 0 the heads, and with
 * the bootstrap on each estimate column is followed by its lower and upper limit. Mode and
 * acceleration are also tested directly through static functions. The exact bootstrap checks
 * repeat the window's random draws in resample, so the shared generator must get the same seed
 * before both. Ticking bootCheck computes at once, so the type and count are set before it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "analyses/univariate/unisummaryUnit.h"
#include "app/bottompanel.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/resultgrid.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/helpbase.h"
#include "support/pdfpicture.h"
#include "support/qtprint.h"
#include "support/taskbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_unisummary {

// The menu path of the command; the bench runs it, and the busy test issues it directly a second
// time.
const QString summary = "Univariate/Summary statistics";

// In grid order: the name at index r - 1 labels grid row r, because row 0 holds the heads. Tests
// that use bare row numbers depend on this order too, for example 2, 3 and 12 for Min, Max and
// Mode.
const char* const rownames[] = {
    "N",      "Min",        "Max",        "Sum",  "Mean",     "Std. error", "Variance",   "Stand. dev",
    "Median", "25 prcntil", "75 prcntil", "Mode", "Skewness", "Kurtosis",   "Geom. mean", "Coeff. var"};

// Finds the grid row of a statistic by its label. An unknown label fails the test without stopping
// it, and the 0 returned then makes the caller read the head row.
int rowof(const QString& label) {
  for (int r = 1; r <= 16; ++r)
    if (label == rownames[r - 1]) return r;
  ADD_FAILURE() << "no row " << label.toStdString();
  return 0;
}

// A grid cell as the window writes a number.
QString text(double x) { return QString::fromStdString(formatgeneral(x, 7, 2, decimalseparator())); }

// Reads a cell back as a number so that limits can be compared by size. Text that does not parse
// fails the test but still returns, so a comparison after such a failure means nothing.
double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

// The sheet from its type row: fixture lines of tab-separated cells starting in the row-name column,
// so that each row can have a name.
struct summarybench : taskbench<TunisummaryForm> {
  summarybench() : taskbench(summary) {}
};

// One data column named A with the values from data row 1 down.
QString onecolumn(const std::vector<QString>& values) {
  // The type row comes first, then the name row, then the data. Each line starts with a tab to
  // leave the row-name column empty, and an empty string in values gives an empty data cell.
  QString s = "\t-\n\tA";
  for (const QString& v : values)
    s += "\n\t" + v;
  return s;
}

// Takes the column by number and the row by its label; column 1 is the first estimate.
QString cell(TunisummaryForm* w, int c, const QString& row) { return w->univarGrid->cell(c, rowof(row)); }

TEST(unisummary, onecolumnallsixteenstatistics) {
  summarybench bench;
  bench.sheet(onecolumn({"2.5", "3.1", "4.7", "5.0", "5.0", "6.2", "7.9", "8.8"}));
  TunisummaryForm* w = bench.run("A1:A8");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Univariate statistics");
  EXPECT_TRUE(bench.messages().messages.empty());
  Tresultgrid& g = *w->univarGrid;
  // The label column plus one estimate column, and the head row plus sixteen statistics.
  EXPECT_EQ(g.colcount(), 2);
  EXPECT_EQ(g.rowcount(), 17);
  // A single data column without groups is headed All, not by its own name A.
  EXPECT_EQ(g.cell(1, 0), "All");
  // R: quantile(type = 6), sd; the moments by their formulas; scipy agrees.
  const std::pair<const char*, const char*> expected[] = {{"N", "8"},
                                                          {"Min", "2.5"},
                                                          {"Max", "8.8"},
                                                          {"Sum", "43.2"},
                                                          {"Mean", "5.4"},
                                                          {"Std. error", "0.7671841"},
                                                          {"Variance", "4.708571"},
                                                          {"Stand. dev", "2.169924"},
                                                          {"Median", "5"},
                                                          {"25 prcntil", "3.5"},
                                                          {"75 prcntil", "7.475"},
                                                          {"Mode", "5"},
                                                          {"Skewness", "0.3432852"},
                                                          {"Kurtosis", "-0.691977"},
                                                          {"Geom. mean", "5.002996"},
                                                          {"Coeff. var", "40.18378"}};
  // The quartiles interpolate at position (n + 1)p of the sorted values. With n = 8 the lower one
  // is at 2.25, so 3.1 + 0.25 * (4.7 - 3.1) = 3.5; the upper one is at 6.75, so 6.2 + 0.75 * (7.9
  // - 6.2) = 7.475.
  for (auto [row, want] : expected) {
    EXPECT_EQ(g.cell(0, rowof(row)), row);
    EXPECT_EQ(g.cell(1, rowof(row)), want) << row;
  }
}

// Edge cases of small n, ties, signs and missing cells. A tie for the mode gives NA, one value
// gives zero spread, a value of zero or below makes the geometric mean 0, and a mean of 0 makes
// the coefficient of variation NA.
TEST(unisummary, smallsamples) {
  struct row {
    std::vector<QString> values;
    // Only the statistics a case is about; the other rows of its table are not checked.
    std::vector<std::pair<const char*, const char*>> cells;
  };
  // By hand; the kurtosis of 1, 2, 3 is sum(z^4)/3 - 3 with z = -1, 0, 1.
  const row cases[] = {
      {{"1", "2", "2", "3"}, {{"Mode", "2"}}},
      {{"1", "2", "2", "3", "3"}, {{"Mode", "NA"}}},
      {{"1", "2", "3"},
       {{"Mode", "NA"},
        {"25 prcntil", "1"},
        {"75 prcntil", "3"},
        {"Kurtosis", "-2.333333"},
        {"Skewness", "0"}}},
      {{"1", "2", "3", "4"}, {{"25 prcntil", "1.25"}, {"75 prcntil", "3.75"}}},
      {{"7"},
       {{"N", "1"},
        {"Variance", "0"},
        {"Stand. dev", "0"},
        {"Std. error", "0"},
        {"Skewness", "0"},
        {"Kurtosis", "0"},
        {"Mode", "NA"},
        {"Median", "7"},
        {"25 prcntil", "7"},
        {"75 prcntil", "7"},
        {"Coeff. var", "0"}}},
      {{"-1", "2", "5"}, {{"Geom. mean", "0"}, {"Mean", "2"}}},
      {{"0", "4"}, {{"Geom. mean", "0"}}},
      {{"-1", "1"}, {{"Coeff. var", "NA"}, {"Mean", "0"}}},
      // Missing cells are left out.
      {{"1", "?", "", "3"}, {{"N", "2"}, {"Mean", "2"}}},
      {{"0.000001", "0.000003"}, {{"Mean", "2E-06"}, {"Max", "3E-06"}}},
  };
  for (const row& k : cases) {
    SCOPED_TRACE(QStringList(k.values.begin(), k.values.end()).join(", ").toStdString());
    summarybench bench;
    bench.sheet(onecolumn(k.values));
    // The range spans the missing cells too, so the case with "?" and an empty cell selects four
    // rows and must still count N as 2.
    TunisummaryForm* w = bench.run(QString("A1:A%1").arg(k.values.size()));
    ASSERT_TRUE(w);
    for (auto [r, want] : k.cells)
      EXPECT_EQ(cell(w, 1, r), want) << r;
  }
}

// vec_mode needs its input sorted, since equal values then form one run. The longest run wins only
// if no other run is as long; a tie or a longest run of one gives missingvalue.
TEST(unisummary, modeofsortedvalues) {
  const std::pair<std::vector<double>, double> cases[] = {
      {{1, 2, 2, 3}, 2},
      {{1, 1, 2, 2, 2, 3, 3, 3}, missingvalue},  // the later run is as long
      {{1, 1, 1, 2, 2, 3, 3}, 1},
      {{1, 2, 3, 4, 4}, 4},
      {{5, 5}, 5},
      {{5}, missingvalue},
      {{1, 2, 3}, missingvalue},
  };
  for (const auto& [values, mode] : cases) {
    // TarrayD data starts at index 1 here, so the array is one longer than the values and slot 0
    // stays unused.
    TarrayD s(static_cast<std::ptrdiff_t>(values.size()) + 1);
    std::copy(values.begin(), values.end(), s.begin() + 1);
    EXPECT_EQ(TunisummaryForm::vec_mode(s), mode) << values.size();
  }
}

// The leading 0 in each array is the unused slot 0, not a value. In the last case the mean is 4
// and the deviations are -1.5, -1.5 and 3, so the cubes sum to 20.25 and the result is positive.
TEST(unisummary, accelerationfromthejackknife) {
  // m = 2.5, deviations 1.5, 0.5, -0.5, -1.5 around values 1..4 cancel: a = 0. For 1, 1, 4: m = 2,
  // deviations 1, 1, -2: sum of cubes -6, sum of squares 6, a = -6 / (6 * 6^1.5).
  EXPECT_EQ(TunisummaryForm::bcavalue(TarrayD{0, 1, 2, 3, 4}), 0);
  EXPECT_NEAR(TunisummaryForm::bcavalue(TarrayD{0, 1, 1, 4}), -1 / std::pow(6.0, 1.5), 1e-15);
  // Equal values make both sums zero; the result must be 0 and not the undefined quotient 0/0.
  EXPECT_EQ(TunisummaryForm::bcavalue(TarrayD{0, 3, 3, 3}), 0);
  // Right-skewed values give a positive acceleration for the mean: the jackknife means of 1, 1, 10
  // are 5.5, 5.5, 1.
  EXPECT_GT(TunisummaryForm::bcavalue(TarrayD{0, 5.5, 5.5, 1}), 0);
}

// How the selected columns turn into table columns: one per data column, one per group label, or
// one per pair of labels from two group columns.
TEST(unisummary, layouts) {
  struct row {
    const char* name;
    const char* fixture;
    const char* range;
    // The expected heads of the estimate columns from left to right, without the label column.
    std::vector<QString> heads;
    // Each statistic has one expected text per head, in the same order as heads.
    std::vector<std::pair<const char*, std::vector<QString>>> cells;
  };
  const row cases[] = {
      {"two columns", "\t-\t-\n\tA\tB\n\t1\t2\n\t3\t5\n\t4\t9", "A1:B3", {"A", "B"}, {{"Sum", {"8", "16"}}}},
      // The group labels in their order of appearance.
      {"one group column",
       "\t-\tGroup\n\tX\tG\n\t1\tb\n\t2\ta\n\t3\tb\n\t4\tc",
       "A1:B4",
       {"b", "a", "c"},
       {{"N", {"2", "1", "1"}}, {"Mean", {"2", "2", "4"}}}},
      // The values start a row below the groups: each still goes with its own row's group.
      {"values below the first group",
       "\t-\tGroup\n\tX\tG\n\t\tb\n\t1\ta\n\t2\tb\n\t3\tc",
       "A1:B4",
       {"b", "a", "c"},
       {{"N", {"1", "1", "1"}}, {"Mean", {"2", "1", "3"}}}},
      // A String column is no data column: the numeric one is the only one.
      {"a String column", "\tString\t-\n\tS\tX\n\tfoo\t1\n\tbar\t3", "A1:B2", {"All"}, {{"Mean", {"2"}}}},
      // One table column per pair of labels, the pair that no row has too.
      {"two group columns",
       "\t-\tGroup\tGroup\n\tX\tG\tH\n\t1\ta\tu\n\t2\ta\tv\n\t3\tb\tu",
       "A1:C3",
       {"a", "a", "b", "b"},
       {{"N", {"1", "1", "1", "0"}}, {"Mean", {"1", "2", "3", ""}}, {"Mode", {"NA", "NA", "NA", ""}}}},
  };
  for (const row& k : cases) {
    SCOPED_TRACE(k.name);
    summarybench bench;
    bench.sheet(k.fixture);
    TunisummaryForm* w = bench.run(k.range);
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    // This has to stop the test on failure, because the loop below reads as many columns as there
    // are heads.
    ASSERT_EQ(w->univarGrid->colcount(), static_cast<int>(k.heads.size()) + 1);
    for (int c = 1; c <= static_cast<int>(k.heads.size()); ++c) {
      EXPECT_EQ(w->univarGrid->cell(c, 0), k.heads[c - 1]);
      for (const auto& [r, values] : k.cells)
        EXPECT_EQ(cell(w, c, r), values[c - 1]) << r << " " << c;
    }
  }
}

// A pair of group labels that no row has: N 0 and every other cell empty, with the bootstrap too.
TEST(unisummary, emptygrouppair) {
  summarybench bench;
  bench.sheet("\t-\tGroup\tGroup\n\tX\tG\tH\n\t1\ta\tu\n\t2\ta\tv\n\t3\tb\tu");
  TunisummaryForm* w = bench.run("A1:C3");
  ASSERT_TRUE(w);
  // The fourth column is the pair b, v. Row 1 is left out because it shows N as 0.
  for (int r = 2; r <= 16; ++r)
    EXPECT_EQ(w->univarGrid->cell(4, r), "") << r;
  // The count goes in before the box, since ticking the box starts the computation with the count
  // it finds.
  bench.setoption("bootnNumber", "50");
  bench.setoption("bootCheck", "true");
  // The label column plus three columns for each of the four pairs: 1 + 4 * 3 = 13. The empty pair
  // b, v therefore takes columns 10 to 12.
  ASSERT_EQ(w->univarGrid->colcount(), 13);
  EXPECT_EQ(w->univarGrid->cell(10, 0), "b");
  EXPECT_EQ(w->univarGrid->cell(11, 0), "Lower conf.");
  EXPECT_EQ(w->univarGrid->cell(10, 1), "0");
  // Column 10 is the estimate, whose row 1 holds the N of 0, so its check starts at row 2. The two
  // limit columns are empty from row 1 on.
  for (int c = 10; c <= 12; ++c)
    for (int r = c == 10 ? 2 : 1; r <= 16; ++r)
      EXPECT_EQ(w->univarGrid->cell(c, r), "") << c << " " << r;
  EXPECT_NE(w->univarGrid->cell(8, 5), "");  // the pair before it has its limits
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Input errors must give exactly one message, keep the window from showing and leave it without a
// copy of the columns. The window object itself still exists.
TEST(unisummary, badinputleavesthewindowhidden) {
  struct row {
    const char* name;
    const char* fixture;
    const char* range;
    std::vector<QString> messages;
  };
  const row cases[] = {
      {"nothing selected", "", "A1", {"Error: No data columns selected"}},
      {"only a group column", "\tGroup\n\tG\n\ta\n\tb", "A1:A2", {"Error: No data selected"}},
      {"only a String column", "\tString\n\tS\n\ta\n\tb", "A1:A2", {"Error: No data selected"}},
      {"a cell that is no number",
       "\t-\n\tA\nr1\t1\nr2\tabc",
       "A1:A2",
       {"Error: Invalid value \"ABC\" in row r2 column A"}},
  };
  for (const row& k : cases) {
    SCOPED_TRACE(k.name);
    summarybench bench;
    // The first case has no fixture, so the sheet is left as the bench made it.
    if (*k.fixture) bench.sheet(k.fixture);
    TunisummaryForm* w = bench.run(k.range);
    EXPECT_EQ(bench.messages().texts(), k.messages);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
}

namespace {

struct Treplicates {
  std::vector<double> means, variances;  // sorted ascending
};

// The bootstrap replicates of the mean and variance of x, drawn as the window draws them: for each
// replicate one uniform deviate per position, x[trunc(n u) + 1].
Treplicates resample(const std::vector<double>& sortedx, int B) {
  const int n = static_cast<int>(sortedx.size());
  Treplicates out;
  // One longer than n, because variance reads the values from index 1.
  TarrayD y(n + 1);
  for (int q = 1; q <= B; ++q) {
    for (int i = 1; i <= n; ++i)
      y[i] = sortedx[static_cast<int>(n * uniformrandom())];
    std::sort(y.begin() + 1, y.end());
    double sum = 0;
    for (int i = 1; i <= n; ++i)
      sum += y[i];
    out.means.push_back(sum / n);
    out.variances.push_back(variance(y));
  }
  // The two lists are sorted separately, so equal indices no longer belong to the same resample.
  // That is fine for percentiles, which need only the rank within one list.
  std::sort(out.means.begin(), out.means.end());
  std::sort(out.variances.begin(), out.variances.end());
  return out;
}

// The variance of x if var is true, else its mean. It gives the centre around which the Simple
// limits are mirrored.
double sampleestimate(const std::vector<double>& x, bool var) {
  TarrayD v(static_cast<std::ptrdiff_t>(x.size()) + 1);
  std::copy(x.begin(), x.end(), v.begin() + 1);
  if (var) return variance(v);
  double sum = 0;
  for (double a : x)
    sum += a;
  return sum / static_cast<double>(x.size());
}

}  // namespace

TEST(unisummary, bootstraplimitsfromthesamedraws) {
  summarybench bench;
  bench.sheet("\t-\t-\n\tA\tB\n\t2.5\t16\n\t3.1\t1\n\t4.7\t9\n\t5.0\t4\n\t5.0\t25\n\t6.2\n\t7.9\n\t8.8");
  TunisummaryForm* w = bench.run("A1:B8");
  ASSERT_TRUE(w);
  // Both are sorted by hand: column B holds 16, 1, 9, 4, 25 in the sheet, but the draws index the
  // sorted values.
  const std::vector<double> a = {2.5, 3.1, 4.7, 5.0, 5.0, 6.2, 7.9, 8.8}, b = {1, 4, 9, 16, 25};
  // Must equal the default of bootnNumber, since this test does not set the count.
  const int B = 9999;
  // One seed serves both columns: all draws for A come first and those for B continue the same
  // sequence. Swapping the two calls would give other replicates than the window's.
  setrandomseed(-2);
  const Treplicates ra = resample(a, B), rb = resample(b, B);

  bench.setoption("bootComb", "Percentile");
  // Seeded again directly before the box starts the run, so that the window's draws begin where
  // those of resample began.
  setrandomseed(-2);
  bench.setoption("bootCheck", "true");
  Tresultgrid& g = *w->univarGrid;
  ASSERT_EQ(g.colcount(), 7);
  const char* heads[] = {"", "A", "Lower conf.", "Upper conf.", "B", "Lower conf.", "Upper conf."};
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(g.cell(c, 0), heads[c]);
  // c is the estimate's column and c + 1 and c + 2 are its limits; x and r refer to the sample and
  // replicates above.
  struct col {
    int c;
    const std::vector<double>& x;
    const Treplicates& r;
  };
  const col cols[] = {{1, a, ra}, {4, b, rb}};
  for (const col& k : cols) {
    const double n = static_cast<double>(k.x.size());
    const QString ntext = QString::number(k.x.size());
    // N does not vary between resamples, so both limits show the sample size. B has only five
    // values in the eight selected rows, and its empty cells do not count.
    EXPECT_EQ(cell(w, k.c + 1, "N"), ntext);
    EXPECT_EQ(cell(w, k.c + 2, "N"), ntext);
    for (const char* row : {"Min", "Max", "Mode"}) {
      EXPECT_EQ(cell(w, k.c + 1, row), "") << row;
      EXPECT_EQ(cell(w, k.c + 2, row), "") << row;
    }
    // The 250th and 9750th smallest of 9999 replicates.
    EXPECT_EQ(cell(w, k.c + 1, "Mean"), text(k.r.means[249]));
    EXPECT_EQ(cell(w, k.c + 2, "Mean"), text(k.r.means[9749]));
    EXPECT_EQ(cell(w, k.c + 1, "Variance"), text(k.r.variances[249]));
    EXPECT_EQ(cell(w, k.c + 2, "Variance"), text(k.r.variances[9749]));
    // Sum and standard error follow from mean and variance by increasing functions, so the same
    // ranks give their limits.
    EXPECT_EQ(cell(w, k.c + 1, "Sum"), text(n * k.r.means[249]));
    EXPECT_EQ(cell(w, k.c + 2, "Sum"), text(n * k.r.means[9749]));
    EXPECT_EQ(cell(w, k.c + 1, "Std. error"), text(std::sqrt(k.r.variances[249] / n)));
    EXPECT_EQ(cell(w, k.c + 2, "Std. error"), text(std::sqrt(k.r.variances[9749] / n)));
  }

  bench.setoption("bootComb", "Simple");
  // The box is already ticked, so the button starts this run; with the same seed ra and rb still
  // describe its draws.
  setrandomseed(-2);
  ASSERT_TRUE(bench.click("Button1"));
  for (const col& k : cols) {
    const double m = sampleestimate(k.x, false), v = sampleestimate(k.x, true);
    // Simple limits mirror the percentiles around the estimate, which swaps the ends. For an
    // estimate of 5 and a 9750th replicate of 7 the lower limit is 2 * 5 - 7 = 3.
    EXPECT_EQ(cell(w, k.c + 1, "Mean"), text(2 * m - k.r.means[9749]));
    EXPECT_EQ(cell(w, k.c + 2, "Mean"), text(2 * m - k.r.means[249]));
    EXPECT_EQ(cell(w, k.c + 1, "Variance"), text(2 * v - k.r.variances[9749]));
    EXPECT_EQ(cell(w, k.c + 2, "Variance"), text(2 * v - k.r.variances[249]));
  }
  EXPECT_TRUE(bench.messages().messages.empty());

  // The generator goes on: the same computation again gives other limits.
  const QString before = cell(w, 2, "Mean");
  ASSERT_TRUE(bench.click("Button1"));
  EXPECT_NE(cell(w, 2, "Mean"), before);
}

// Each resample of a constant column is that column again, so nothing varies and both limits must
// equal the estimate rather than turn into NA. Min, Max and Mode are not listed because they get
// no limits.
TEST(unisummary, bcaofaconstantcolumn) {
  summarybench bench;
  bench.sheet(onecolumn({"4", "4", "4", "4"}));
  TunisummaryForm* w = bench.run("A1:A4");
  ASSERT_TRUE(w);
  bench.setoption("bootComb", "BCa");
  bench.setoption("bootCheck", "true");
  const std::pair<const char*, const char*> expected[] = {
      {"N", "4"},          {"Sum", "16"},       {"Mean", "4"},       {"Std. error", "0"}, {"Variance", "0"},
      {"Stand. dev", "0"}, {"Median", "4"},     {"25 prcntil", "4"}, {"75 prcntil", "4"}, {"Skewness", "0"},
      {"Kurtosis", "0"},   {"Geom. mean", "4"}, {"Coeff. var", "0"}};
  for (auto [row, want] : expected) {
    EXPECT_EQ(cell(w, 2, row), want) << row;
    EXPECT_EQ(cell(w, 3, row), want) << row;
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(unisummary, bcalimitsbracketsandsinglevalues) {
  // Right-skewed data: every limit pair is ordered and the estimates of mean and median lie inside.
  summarybench bench;
  // The mean is 73 / 10 = 7.3 and the median 3.5, so the long right tail shows.
  bench.sheet(onecolumn({"1", "1", "2", "2", "3", "4", "6", "9", "15", "30"}));
  TunisummaryForm* w = bench.run("A1:A10");
  ASSERT_TRUE(w);
  bench.setoption("bootComb", "BCa");
  bench.setoption("bootnNumber", "2000");
  bench.setoption("bootCheck", "true");
  for (const char* row : {"Sum", "Mean", "Std. error", "Variance", "Stand. dev", "Median", "25 prcntil",
                          "75 prcntil", "Skewness", "Kurtosis", "Geom. mean", "Coeff. var"})
    EXPECT_LE(value(cell(w, 2, row)), value(cell(w, 3, row))) << row;
  for (const char* row : {"Mean", "Median"}) {
    EXPECT_LE(value(cell(w, 2, row)), value(cell(w, 1, row))) << row;
    EXPECT_GE(value(cell(w, 3, row)), value(cell(w, 1, row))) << row;
  }

  // One value: the limits are the estimates.
  summarybench one;
  // A resample of one value can only be that value, so the replicates do not vary here either.
  one.sheet(onecolumn({"3"}));
  TunisummaryForm* w1 = one.run("A1");
  ASSERT_TRUE(w1);
  one.setoption("bootComb", "BCa");
  one.setoption("bootnNumber", "100");
  one.setoption("bootCheck", "true");
  for (const char* row : {"Sum", "Mean", "Median", "Geom. mean", "Variance", "Coeff. var"}) {
    EXPECT_EQ(cell(w1, 2, row), cell(w1, 1, row)) << row;
    EXPECT_EQ(cell(w1, 3, row), cell(w1, 1, row)) << row;
  }
  EXPECT_EQ(cell(w1, 2, "Mode"), "");
}

TEST(unisummary, coefficientofvariationwithmeanzero) {
  // The mean is 0.375, but a resample such as -1, -1, 1, 1 has the mean 0: the limits are NA.
  summarybench bench;
  bench.sheet(onecolumn({"-1", "1", "1", "0.5"}));
  TunisummaryForm* w = bench.run("A1:A4");
  ASSERT_TRUE(w);
  // The estimate itself is defined, so an NA in the limits below can only come from the resamples.
  EXPECT_NE(cell(w, 1, "Coeff. var"), "NA");
  for (const char* type : {"Simple", "Percentile", "BCa"}) {
    SCOPED_TRACE(type);
    bench.setoption("bootComb", type);
    bench.setoption("bootnNumber", "500");
    // Unticking first makes the next line a real change of the box, which starts a run with the
    // new type. On later passes the box would otherwise still be ticked. A resample has mean 0
    // with probability 6 * (1/4)^2 * (1/2)^2, about 0.094, so some 47 of the 500 do.
    bench.setoption("bootCheck", "false");
    bench.setoption("bootCheck", "true");
    EXPECT_EQ(cell(w, 2, "Coeff. var"), "NA");
    EXPECT_EQ(cell(w, 3, "Coeff. var"), "NA");
    EXPECT_NE(cell(w, 2, "Mean"), "");
  }
  // The estimate NA makes its limits NA.
  summarybench zero;
  // The values sum to 0, so the estimate is already undefined before any resampling.
  zero.sheet(onecolumn({"-2", "2", "3", "-3"}));
  TunisummaryForm* wz = zero.run("A1:A4");
  ASSERT_TRUE(wz);
  zero.setoption("bootnNumber", "20");
  zero.setoption("bootCheck", "true");
  EXPECT_EQ(cell(wz, 1, "Coeff. var"), "NA");
  EXPECT_EQ(cell(wz, 2, "Coeff. var"), "NA");
  EXPECT_EQ(cell(wz, 3, "Coeff. var"), "NA");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(zero.messages().messages.empty());
}

// Very small counts, where the ranks for the limits fall at or beyond the ends of the list. Ten or
// one replicate must still give ordered limits, and none must leave both limit columns empty, N
// included.
TEST(unisummary, fewreplicates) {
  for (const char* type : {"Simple", "Percentile", "BCa"})
    for (const char* count : {"10", "1", "0"}) {
      SCOPED_TRACE(std::string(type) + " " + count);
      summarybench bench;
      bench.sheet(onecolumn({"2.5", "3.1", "4.7", "5.0", "5.0", "6.2", "7.9", "8.8"}));
      // A QPointer turns null when the window is deleted, which the last check of the loop relies
      // on.
      QPointer<TunisummaryForm> w = bench.run("A1:A8");
      ASSERT_TRUE(w);
      bench.setoption("bootComb", type);
      bench.setoption("bootnNumber", count);
      bench.setoption("bootCheck", "true");
      EXPECT_TRUE(bench.messages().messages.empty());
      ASSERT_EQ(w->univarGrid->colcount(), 4);
      EXPECT_EQ(w->univarGrid->cell(2, 0), "Lower conf.");
      for (int r = 1; r <= 16; ++r) {
        const QString lower = w->univarGrid->cell(2, r), upper = w->univarGrid->cell(3, r);
        // Rows 2, 3 and 12 are Min, Max and Mode, which have no limits at any count.
        if (QString(count) == "0" || r == 2 || r == 3 || r == 12) {
          EXPECT_EQ(lower, "") << r;
          EXPECT_EQ(upper, "") << r;
        } else {
          EXPECT_LE(value(lower), value(upper)) << r;
        }
      }
      EXPECT_FALSE(w->processing);
      EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
      EXPECT_TRUE(w->Button1->isEnabled());
      EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
      ASSERT_TRUE(bench.click("closeButton"));
      // Lets the pending events run so that the closed window is gone before w is tested.
      bench.processevents();
      EXPECT_FALSE(w);
    }
}

// While 99999 replicates over 100 values run, Close and Recompute wait for them; the command on
// another selection replaces the run, and the table is that selection's.
TEST(unisummary, busywhilethebootstrapruns) {
  // Column A gets 100 values spread between 0 and 100, and column B one value in its first row, so
  // the second selection has columns of unequal length.
  summarybench bench;
  QString fixture = "\t-\t-\n\tA\tB\n\t1\t1";
  for (int i = 2; i <= 100; ++i)
    fixture += QString("\n\t%1").arg(std::fmod(i * 0.618034, 1.0) * 100, 0, 'f', 4);
  bench.sheet(fixture);
  QPointer<TunisummaryForm> w = bench.run("A1:A100");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->univarGrid->cell(1, 0), "All");
  // Kept only to compare addresses: the second command must give the window a new copy of the
  // columns.
  const Tcolumns* copy = w->columns.get();
  bench.setoption("bootnNumber", "99999");

  // Returns while the bootstrap is still running, so the next lines can look at the busy state.
  EXPECT_TRUE(bench.set("bootCheck", "true"));
  EXPECT_TRUE(w->processing);
  EXPECT_FALSE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->Button1->isEnabled());
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(bench.select("A1:B100"));
  EXPECT_EQ(bench.command(summary).status, workbench::outcome::ran);
  EXPECT_NE(w->columns.get(), copy);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->Button1->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  // The head A in place of All and the second estimate in column 4 show that the new selection was
  // computed with the box still ticked.
  EXPECT_EQ(w->univarGrid->cell(1, 0), "A");
  EXPECT_EQ(w->univarGrid->cell(4, 0), "B");
  EXPECT_EQ(cell(w, 1, "N"), "100");
  EXPECT_EQ(cell(w, 4, "N"), "1");
  EXPECT_TRUE(bench.messages().messages.empty());
  // With no run left, the main window must agree to close.
  bool canclose = true;
  bench.mainform().FormCloseQuery(canclose);
  EXPECT_TRUE(canclose);
  EXPECT_TRUE(w->close());
}

// The copied text is the grid itself: tabs between cells and CRLF after each row, starting with a
// tab because the top left cell is empty.
TEST_F(helptest, unisummarycopyprintandhelp) {
  summarybench bench;
  bench.sheet(onecolumn({"2.5", "3.1", "4.7", "5.0", "5.0", "6.2", "7.9", "8.8"}));
  TunisummaryForm* w = bench.run("A1:A8");
  ASSERT_TRUE(w);

  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(bench.click("copyButton"));
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith("\tAll\r\nN\t8\r\nMin\t2.5\r\n")) << copied.left(40).toStdString();
  EXPECT_EQ(copied, gridtotext(*w->univarGrid));

  QTemporaryDir dir;
  // The first print is cancelled at its question. The empty answer queue shows that the question
  // was asked, and the second print then gets a file path.
  bench.messages().queue(cancel{});
  ASSERT_TRUE(bench.click("printButton"));
  EXPECT_TRUE(bench.messages().answers.empty());
  const QString path = dir.filePath("summary.pdf");
  bench.messages().queue(path);
  ASSERT_TRUE(bench.click("printButton"));
  EXPECT_EQ(readpdf(path).pages, 1);
  EXPECT_TRUE(bench.messages().messages.empty());

  ASSERT_TRUE(bench.click("helpButton"));
  std::vector<ThelpForm*> help;
  // The help window is a child of the statistics window, and one click must open exactly one.
  for (QObject* o : w->children())
    if (auto* h = qobject_cast<ThelpForm*>(o)) help.push_back(h);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0]->address(), "http://help.test/unisummary.html");
}

TEST(unisummary, controlsandtheirdefaults) {
  summarybench bench;
  bench.sheet(onecolumn({"1", "2", "4", "8", "16"}));
  TunisummaryForm* w = bench.run("A1:A5");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->bootCheck->isChecked());
  EXPECT_EQ(w->bootCheck->text(), "Bootstrap");
  EXPECT_EQ(w->bootComb->currentText(), "Simple");
  EXPECT_EQ(w->bootComb->count(), 3);
  EXPECT_EQ(w->bootnNumber->value(), 9999);
  EXPECT_EQ(w->bootnNumber->text(), "9999");
  EXPECT_EQ(w->bootnNumber->min(), 0);
  EXPECT_EQ(w->bootnNumber->max(), 99999);
  EXPECT_EQ(w->Button1->text(), "Recompute");
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  for (const char* name : {"bootCheck", "bootComb", "bootnNumber", "Button1", "univarGrid",
                           "TMSFMXProgressBar1", "closeButton", "copyButton", "printButton", "helpButton"})
    EXPECT_TRUE(w->findChild<QWidget*>(name)) << name;

  // A change of the type or the count waits for Recompute; the box recomputes at once.
  bench.setoption("bootComb", "Percentile");
  bench.setoption("bootnNumber", "100");
  // Still the label and one estimate column: the box is unticked and neither option has started a
  // run.
  EXPECT_EQ(w->univarGrid->colcount(), 2);
  bench.setoption("bootCheck", "true");
  EXPECT_EQ(w->univarGrid->colcount(), 4);
  bench.setoption("bootCheck", "false");
  EXPECT_EQ(w->univarGrid->colcount(), 2);

  // The count is the integer part of the box's value.
  bench.setoption("bootCheck", "true");
  // Each run starts from the same seed, so two tables can differ only through the count. 39.9 must
  // match 39 and differ from 40, which shows that the value is truncated and not rounded.
  setrandomseed(-2);
  bench.setoption("bootnNumber", "39.9");
  ASSERT_TRUE(bench.click("Button1"));
  const QString shown = gridtotext(*w->univarGrid);
  setrandomseed(-2);
  bench.setoption("bootnNumber", "39");
  ASSERT_TRUE(bench.click("Button1"));
  EXPECT_EQ(gridtotext(*w->univarGrid), shown);
  setrandomseed(-2);
  bench.setoption("bootnNumber", "40");
  ASSERT_TRUE(bench.click("Button1"));
  EXPECT_NE(gridtotext(*w->univarGrid), shown);
  // Without the bootstrap the next table has one column per data column, hence the 3 expected
  // below.
  bench.setoption("bootCheck", "false");

  // The command again on another selection works on a new copy in the same window.
  bench.sheet("\t-\t-\n\tA\tB\n\t1\t5\n\t2\t6");
  TunisummaryForm* again = bench.run("A1:B2");
  EXPECT_EQ(again, w);
  EXPECT_EQ(w->univarGrid->colcount(), 3);
  EXPECT_EQ(cell(w, 2, "Mean"), "5.5");
}

}  // namespace test_unisummary
