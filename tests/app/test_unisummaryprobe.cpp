// The summary statistics window from a shell: a native file opened by lumo-probe, a block selected,
// the command run and the table printed.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "support/proberun.h"
#include "support/testdata.h"

using namespace lumo::test;

namespace test_unisummaryprobe {

const QString summary = "Univariate/Summary statistics";
const QString file = (QString(LUMO_TEST_DATA) + QStringLiteral("/unisummary.dat"));

// Picks the messages out of the printed output, in the order they were shown.
QStringList messagelines(const QString& out) {
  QStringList lines;
  for (const QString& line : out.split('\n'))
    if (line.startsWith("message: ")) lines << line;
  return lines;
}

// The figures can be checked against each other: 43.2 / 8 gives the mean 5.4, 2.169924 / sqrt(8)
// the standard error 0.7671841, and 100 * 2.169924 / 5.4 the coefficient of variation 40.18378.
TEST(unisummaryprobe, onecolumnfromafile) {
  proberun r = probe({file, "--select", "A1:A8", "--command", summary});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  // R: quantile(type = 6), sd; the moments by their formulas; scipy agrees.
  const QString table =
      "## grid univarGrid\n"
      "\tAll\r\nN\t8\r\nMin\t2.5\r\nMax\t8.8\r\nSum\t43.2\r\nMean\t5.4\r\nStd. error\t0.7671841\r\n"
      "Variance\t4.708571\r\nStand. dev\t2.169924\r\nMedian\t5\r\n25 prcntil\t3.5\r\n75 prcntil\t7.475\r\n"
      "Mode\t5\r\nSkewness\t0.3432852\r\nKurtosis\t-0.691977\r\nGeom. mean\t5.002996\r\nCoeff. "
      "var\t40.18378\r\n";
  // Then the window's one box, the bootstrap count at its default.
  EXPECT_EQ(r.out, table + "## label bootnNumber\n9999\n");
}

TEST(unisummaryprobe, layoutsandbadinput) {
  struct row {
    const char* name;
    const char* range;
    int status;
    QStringList messages;
    QStringList lines;  // lines of the table; a window that stays hidden has an empty one
  };
  // Groups are expected as b, a, c, so they are not sorted by name. A refused selection ends with
  // status 1 and still prints the table, where a bare "N\t" shows that no count was filled in.
  const row cases[] = {
      {"two columns", "A1:B8", 0, {}, {"\tx\ty", "N\t8\t4", "Sum\t43.2\t30"}},
      {"a group column", "C1:D4", 0, {}, {"\tb\ta\tc", "N\t2\t1\t1", "Mean\t2\t2\t4"}},
      {"values from the second row", "E1:F4", 0, {}, {"\tb\ta\tc", "N\t1\t1\t1", "Mean\t2\t1\t3"}},
      {"a String column", "G1:H2", 0, {}, {"\tAll", "N\t2", "Mean\t2"}},
      {"nothing selected", "J1:J3", 1, {"message: Error: No data columns selected"}, {"N\t"}},
      {"only a group column", "D1:D4", 1, {"message: Error: No data selected"}, {"N\t"}},
      {"a cell that is no number",
       "I1:I2",
       1,
       {"message: Error: Invalid value \"ABC\" in row r2 column bad"},
       {"N\t"}},
  };
  for (const row& k : cases) {
    SCOPED_TRACE(k.name);
    proberun r = probe({file, "--select", k.range, "--command", summary});
    EXPECT_EQ(r.status, k.status) << r.err.toStdString();
    EXPECT_EQ(messagelines(r.out), k.messages);
    // Table rows end in \r\n and other lines in \n. Splitting on both leaves no stray \r, which
    // matters because contains() compares whole lines.
    const QStringList lines = r.out.split(QRegularExpression("\r?\n"));
    for (const QString& line : k.lines)
      EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << r.out.toStdString();
  }
}

TEST(unisummaryprobe, bootstrapcolumnsandcopy) {
  // Two columns with the bootstrap on give seven fields a row: the label, then value, lower and
  // upper limit for each column.
  proberun r = probe({file, "--select", "A1:B8", "--command", summary, "--set", "bootComb=Percentile",
                      "--set", "bootnNumber=999", "--set", "bootCheck=true"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList lines = r.out.split(QRegularExpression("\r?\n"));
  ASSERT_GT(lines.size(), 2);
  EXPECT_EQ(lines[1], "\tx\tLower conf.\tUpper conf.\ty\tLower conf.\tUpper conf.");
  // N has its count repeated in the limit columns, while Min leaves them empty. The limits of the
  // other statistics are not compared here.
  EXPECT_TRUE(lines.contains("N\t8\t8\t8\t4\t4\t4"));
  EXPECT_TRUE(lines.contains("Min\t2.5\t\t\t1\t\t"));
  EXPECT_TRUE(messagelines(r.out).isEmpty());
}

}  // namespace test_unisummaryprobe
