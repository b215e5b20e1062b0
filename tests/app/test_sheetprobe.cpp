// lumo-probe --sheet: the spreadsheet after a command that writes into it, from a shell.
#include <gtest/gtest.h>

#include "support/proberun.h"
#include "support/testdata.h"

using namespace lumo::test;

namespace test_sheetprobe {

const QString file = (QString(LUMO_TEST_DATA) + QStringLiteral("/rowpercent.dat"));

// The lines after "## sheet".
QStringList sheetlines(const QString& out) {
  const qsizetype at = out.indexOf("## sheet\n");
  if (at < 0) return {};
  return out.mid(at + 9).split("\r\n");
}

TEST(sheetprobe, printsthespreadsheetafterthecommand) {
  proberun r = probe({file, "--command", "Transform/Row percentage", "--sheet"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList lines = sheetlines(r.out);
  ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
  // 1 and 3 make 25 and 75 percent; -1 and 1 sum to 0 and stay.
  EXPECT_EQ(lines[2], "Name\t\t\t\tA\tB");
  EXPECT_EQ(lines[3], "1\tBlack\tDot\t1\t25\t75");
  EXPECT_EQ(lines[4], "2\tBlack\tDot\t2\t-1\t1");
  EXPECT_EQ(lines[5], "");
  EXPECT_TRUE(lines[1].endsWith("\t-\t-")) << lines[1].toStdString();

  // Answers go to the prompt; a refused command still prints the sheet, unchanged.
  r = probe({file, "--command", "Edit/Rearrange/Grouped columns to multivar ...", "--answer", "2", "--sheet"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(sheetlines(r.out).value(3), "1\tBlack\tDot\t1\t1\t3\t-1\t1");
  r = probe({file, "--command", "Transform/Landmarks/Bookstein fitting (2D)", "--sheet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.startsWith("message: Error: At least six columns (three landmarks) must be selected\n"));
  EXPECT_EQ(sheetlines(r.out).value(3), "1\tBlack\tDot\t1\t1\t3");
}

}  // namespace test_sheetprobe
