// lumo-probe --sheet: the spreadsheet after a command that writes into it, from a shell.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

// Whole rows and columns selected as their headers select them, then Edit > Remove.
TEST(sheetprobe, removeswholerowsandcolumns) {
  const QString four = QString(LUMO_TEST_DATA) + "/remove4x3.dat";
  proberun r = probe({four, "--select", "rows:2-3", "--command", "Edit/Remove", "--sheet"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  QStringList lines = sheetlines(r.out);
  ASSERT_GE(lines.size(), 6) << r.out.toStdString();
  EXPECT_EQ(lines[2], "Name\t\t\t\tA\tB\tC");
  // From the colour column on: r1 and r4 are left.
  EXPECT_EQ(lines[3].section('\t', 1), "Black\tDot\tr1\t1\t2\t3");
  EXPECT_EQ(lines[4].section('\t', 1), "Black\tDot\tr4\t10\t11\t12");
  EXPECT_EQ(lines[5], "");
  // The header column numbers the rows by their place: r4 is now the second row.
  EXPECT_EQ(lines[3].section('\t', 0, 0), "1");
  EXPECT_EQ(lines[4].section('\t', 0, 0), "2");

  r = probe({four, "--select", "cols:A,C", "--command", "Edit/Remove", "--sheet"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  lines = sheetlines(r.out);
  ASSERT_GE(lines.size(), 7) << r.out.toStdString();
  EXPECT_EQ(lines[2], "Name\t\t\t\tB");
  EXPECT_EQ(lines[3].section('\t', 1), "Black\tDot\tr1\t2");
  EXPECT_EQ(lines[6].section('\t', 1), "Black\tDot\tr4\t11");

  // A row or column past the sheet is refused before anything runs.
  for (const char* range : {"rows:4-999999999", "cols:ZZZ", "rows:3-2", "rows:0", "cols:"}) {
    r = probe({four, "--select", range, "--command", "Edit/Remove"});
    EXPECT_EQ(r.status, 2) << range;
  }
}

// Paste takes what --clipboard put on the clipboard, at the selected cell; a file that cannot be read
// is refused before anything runs.
TEST(sheetprobe, pastestheclipboardfile) {
  QTemporaryDir dir;
  const QString clip = dir.filePath("clip.txt");
  QFile f(clip);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("7\t8\r\n9\t10");
  f.close();
  proberun r = probe({file, "--select", "A1", "--clipboard", clip, "--command", "Edit/Paste", "--sheet"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList lines = sheetlines(r.out);
  ASSERT_GE(lines.size(), 5) << r.out.toStdString();
  EXPECT_EQ(lines[3].section('\t', 1), "Black\tDot\t1\t7\t8");
  EXPECT_EQ(lines[4].section('\t', 1), "Black\tDot\t2\t9\t10");
  r = probe({file, "--clipboard", dir.filePath("none.txt"), "--command", "Edit/Paste", "--sheet"});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(r.out.contains("## sheet"));
}

// The boxes of Edit > Replace are typed into: every 1 of the selection becomes 99, and a text
// found nowhere is reported.
TEST(sheetprobe, replacesbywhatistypedintothedialog) {
  const QString four = QString(LUMO_TEST_DATA) + "/remove4x3.dat";
  proberun r = probe({four, "--select", "A1:C2", "--command", "Edit/Replace ...", "--set", "replacefindEdit=1",
                      "--set", "replaceEdit=99", "--click", "replaceButton", "--sheet"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList lines = sheetlines(r.out);
  ASSERT_GE(lines.size(), 7) << r.out.toStdString();
  EXPECT_EQ(lines[3].section('\t', 1), "Black\tDot\tr1\t99\t2\t3");
  EXPECT_EQ(lines[6].section('\t', 1), "Black\tDot\tr4\t10\t11\t12");
  r = probe({four, "--command", "Edit/Replace ...", "--set", "replacefindEdit=missing", "--set",
             "replaceEdit=0", "--click", "replaceButton"});
  EXPECT_TRUE(r.out.startsWith("message: Error: Not found\n")) << r.out.toStdString();
}

}  // namespace test_sheetprobe
