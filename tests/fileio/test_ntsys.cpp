/*
 * Checks the NTSYS writer and the NTSYS and PHYLIP readers by comparing exact bytes and sheet
 * cells. Input goes from literal bytes to a file, through a reader into the grid, and is then
 * looked up by position: column names stand in row 2 from column 4, data starts in row 3 with the
 * row name in column 3, so n rows of k values make a grid of n + 3 rows and k + 4 columns. A
 * reader returns 0 when the file was read. An NTSYS file refused with 1 can still go to the text
 * import, while a bad number in its header or a PHYLIP misfit ends the open with a message.
 */
#include <gtest/gtest.h>

#include "app/mainUnit.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_ntsys {

using cells = std::vector<QString>;

class ntsys : public test::sheetfiletest {
protected:
  // Resets the grid before reading, so a loop over several contents never compares cells left by
  // the previous one.
  int read(const QByteArray& content) {
    mf().initializeGrid();
    return mf().readntsysfile(file(content, QStringLiteral("t.nts")));
  }
  int readphylip(const QByteArray& content) {
    mf().initializeGrid();
    return mf().readphylipfile(file(content, QStringLiteral("t.phy")));
  }
  // Rows r1-r3 of columns A, B holding 1 2 / 3 4 / 5 6.5, all selected.
  void threebytwo(const QString& half) {
    mf().initializeGrid();
    // The text of half must use the decimal separator in force at the call, as in "6,5" under a
    // comma.
    wb.fill("r1\t1\t2\nr2\t3\t4\nr3\t5\t" + half, namecol);
    // A failed ASSERT here returns from this helper only; the calling test runs on.
    ASSERT_TRUE(wb.select("all"));
  }
};

TEST_F(ntsys, writerwritestheselectionwithapoint) {
  const QByteArray expected = "1 3B 2L 0\r\nA B \r\nr1 1 2 \r\nr2 3 4 \r\nr3 5 6.5 \r\n";
  threebytwo("6.5");
  EXPECT_EQ(mf().writeNTSYS(path("a.nts")), 0);
  EXPECT_EQ(bytes(path("a.nts")), expected);
  {
    // The sheet now shows 6,5, yet the file must come out byte for byte as before, with 6.5.
    test::scopedseparator comma(',');
    threebytwo("6,5");
    EXPECT_EQ(mf().writeNTSYS(path("b.nts")), 0);
    EXPECT_EQ(bytes(path("b.nts")), expected);
  }

  threebytwo("6.5");
  // Empties column 5, row 4, which is B of r2. One empty cell changes the header's end from 0 to 1
  // -9999 and puts -9999 in its place; reading back gives "?", not an empty cell.
  grid().setcell(5, 4, "");
  EXPECT_EQ(mf().writeNTSYS(path("c.nts")), 0);
  EXPECT_EQ(bytes(path("c.nts")), "1 3B 2L 1 -9999\r\nA B \r\nr1 1 2 \r\nr2 3 -9999 \r\nr3 5 6.5 \r\n");
  mf().initializeGrid();
  EXPECT_EQ(mf().readntsysfile(path("c.nts")), 0);
  EXPECT_EQ(row(2, 4, 5), (cells{"A", "B"}));
  EXPECT_EQ(row(3, 3, 5), (cells{"r1", "1", "2"}));
  EXPECT_EQ(row(4, 3, 5), (cells{"r2", "3", "?"}));
  EXPECT_EQ(row(5, 3, 5), (cells{"r3", "5", "6.5"}));
  EXPECT_EQ(grid().colcount(), 6);
  EXPECT_EQ(grid().rowcount(), 6);
}

TEST_F(ntsys, squarematrixmirrored) {
  // Type 2 lists the lower triangle with its diagonal, and the reader fills both halves: the 3 in
  // row c, column b also appears in row b, column c.
  ASSERT_EQ(read("2 4L 4 0\na b c d\n0\n1 0\n2 3 0\n4 5 6 0\n"), 0);
  EXPECT_EQ(row(2, 4, 7), (cells{"a", "b", "c", "d"}));
  EXPECT_EQ(row(3, 3, 7), (cells{"a", "0", "1", "2", "4"}));
  EXPECT_EQ(row(4, 3, 7), (cells{"b", "1", "0", "3", "5"}));
  EXPECT_EQ(row(5, 3, 7), (cells{"c", "2", "3", "0", "6"}));
  EXPECT_EQ(row(6, 3, 7), (cells{"d", "4", "5", "6", "0"}));
}

TEST_F(ntsys, layoutsreadthesame) {
  // Each file holds the rows x 1 2 / y 3 4 (values 9 declared missing in the last one).
  for (const QByteArray& content : {
           // B labels open each row, L labels stand together on a line before the column names,
           // and E labels close each row. Lines starting with a quote mark and blank lines are
           // skipped, a comma separates values like a blank, and text after the last row is
           // ignored.
           QByteArray("1 2B 2L 0\nA B\nx 1 2\ny 3 4\n"),
           QByteArray("1 2B 2L 0\r\nA B\r\nx 1\r\n 2\r\ny 3,4\r\n"),  // a row continued
           QByteArray("\"a comment\n1 2B 2L 0\n'more\nA B\n\"x\nx 1 2\n\ny 3 4\nafter the rows\n"),
           QByteArray("1 2L 2L 0\nx y\nA B\n1 2\n3 4\n"),  // row labels on one line
           QByteArray("1 2E 2L 1 9\nA B\n1 2 x\n3 4 y\n"),
       }) {
    SCOPED_TRACE(content.toStdString());
    ASSERT_EQ(read(content), 0);
    EXPECT_EQ(row(3, 3, 5), (cells{"x", "1", "2"}));
    EXPECT_EQ(row(4, 3, 5), (cells{"y", "3", "4"}));
    EXPECT_EQ(row(2, 4, 5), (cells{"A", "B"}));
  }
  // With no further number behind it, the fourth header field is itself the missing value: 9
  // becomes "?" and 8 stays.
  ASSERT_EQ(read("1 1B 2 9\nx 9 8\n"), 0);
  EXPECT_EQ(row(3, 3, 5), (cells{"x", "?", "8"}));
}

TEST_F(ntsys, unlabelledsheetkeepsitsnames) {
  ASSERT_EQ(read("1 3 2 0\n1 2\n3 4\n5 6\n"), 0);
  EXPECT_EQ(row(2, 4, 5), (cells{"A", "B"}));
  EXPECT_EQ(row(3, 3, 5), (cells{"1", "1", "2"}));
  EXPECT_EQ(row(5, 3, 5), (cells{"3", "5", "6"}));

  QByteArray many = "1 150 1 0\n";
  for (int i = 1; i <= 150; ++i)
    many += QByteArray::number(i) + "\n";
  ASSERT_EQ(read(many), 0);
  EXPECT_EQ(grid().rowcount(), 153);
  // An initialised grid has 102 rows, so its last data row, 101, takes value 99. Row 102 is the
  // first one added, and added rows need their number as name and "Black" in column 1 too.
  EXPECT_EQ(cell(3, 102), "100");
  EXPECT_EQ(cell(3, 152), "150");
  EXPECT_EQ(cell(4, 152), "150");
  EXPECT_EQ(cell(1, 152), "Black");
  EXPECT_EQ(cell(4, 2), "A");
}

TEST_F(ntsys, malformedfilesarenotread) {
  // A row may continue on the next line after a value, but its B label must have a value on the
  // same line. In the last case the third row has three values for two columns.
  for (const QByteArray& content : {
           QByteArray(""), QByteArray("1 2B"), QByteArray("1 2B 2L"),  // header ends inside a count
           QByteArray("4 1 1 0\n1\n"),                                 // no such matrix type
           QByteArray("1 2L 1 0\nx\n1\n2\n"),                          // too few labels
           QByteArray("1 2B 2 0\nx 1 2\ny 3\n"),                       // the file ends inside a row
           QByteArray("1 1B 1 0\nx\n1\n"),                             // a label without a separator
           QByteArray("1 1E 1 0\n1\nx\n"),                             // E label not on the row's line
           QByteArray("2 3 2 0\n1\n2 3\n4 5 6\n"),                     // a triangle wider than its grid
       }) {
    SCOPED_TRACE(content.toStdString());
    EXPECT_EQ(read(content), 1);
  }
}

TEST_F(ntsys, conversionerrorendstheopen) {
  // Only L is accepted after the column count, so 2B fails as a whole. Everything after that count
  // is converted as one text unless it fits a known form, hence '1 -9999 5' in one message.
  for (const auto& [content, message] : std::vector<std::pair<QByteArray, QString>>{
           {"1 3B 2B 0\n", "Error: '2B' is not a valid integer value"},
           {"x 3B 2L 0\n", "Error: 'x' is not a valid integer value"},
           {"1 3B 2L 1 -9999 5\n", "Error: '1 -9999 5' is not a valid integer value"},
           {"1 3B 2L ,0\n", "Error: ',0' is not a valid integer value"},
       }) {
    SCOPED_TRACE(content.toStdString());
    wb.messages().clear();
    // Goes through the full open, since the message, the unchanged title and doundo are checked
    // there and not in the reader's result.
    wb.open(file(content, QStringLiteral("bad.nts")));
    EXPECT_EQ(wb.messages().texts(), std::vector<QString>{message});
    EXPECT_EQ(mf().windowTitle(), "Untitled");
    EXPECT_TRUE(mf().doundo);
  }
}

TEST_F(ntsys, phylipsequential) {
  // Strict layout: the name is the first 10 characters, stripped of trailing blanks, and states
  // follow directly. Text after the two counts and states beyond the fourth (xx) are dropped.
  ASSERT_EQ(readphylip("2 4 ignored\nAbcdefghijACGTxx\nab        TTGA\n"), 0);
  EXPECT_EQ(row(2, 4, 7), (cells{"1", "2", "3", "4"}));
  EXPECT_EQ(row(3, 3, 7), (cells{"Abcdefghij", "A", "C", "G", "T"}));
  EXPECT_EQ(row(4, 3, 7), (cells{"ab", "T", "T", "G", "A"}));
  EXPECT_EQ(grid().colcount(), 8);
  EXPECT_EQ(grid().rowcount(), 5);
  EXPECT_EQ(cell(1, 4), "Black");
}

// Names of any length ended by a blank, states in groups, sequences over several lines, and
// interleaved blocks, as ape, phangorn and RAxML write them.
TEST_F(ntsys, phylipasotherprogramswriteit) {
  struct testcase {
    QByteArray text;
    cells first, second;
  };
  // Later lines without a name add to the taxa in order, so GT goes to the first and GA to the
  // second. In the last case a name ending at the blank would leave "sapieAC", 7 states instead of
  // 4, so only the 10-character reading fits.
  for (const testcase& t : {
           testcase{"2 4\nHomo_sapiens ACGT\nPan  TTGA\n",
                    {"Homo_sapiens", "A", "C", "G", "T"},
                    {"Pan", "T", "T", "G", "A"}},
           testcase{"2 4\nHomo_sapiens AC GT\nPan\tTT\n  GA\n",
                    {"Homo_sapiens", "A", "C", "G", "T"},
                    {"Pan", "T", "T", "G", "A"}},
           testcase{"2 4\nHomo_sapiens AC\nPan TT\n\n   GT\n   GA\n",
                    {"Homo_sapiens", "A", "C", "G", "T"},
                    {"Pan", "T", "T", "G", "A"}},
           // Strict names of 10 characters with a blank inside, interleaved.
           testcase{"2 4\nHomo sapieAC\nPan troglo-T\n\nGT\nGA\n",
                    {"Homo sapie", "A", "C", "G", "T"},
                    {"Pan troglo", "-", "T", "G", "A"}},
       }) {
    SCOPED_TRACE(t.text.toStdString());
    mf().initializeGrid();
    ASSERT_EQ(readphylip(t.text), 0);
    EXPECT_EQ(row(3, 3, 7), t.first);
    EXPECT_EQ(row(4, 3, 7), t.second);
    EXPECT_EQ(grid().rowcount(), 5);
  }
}

// A file that fits none of the layouts is refused with the line where it goes wrong, never taken
// into the text import.
TEST_F(ntsys, phylipthatdoesnotfit) {
  struct testcase {
    QByteArray text;
    QString message;
  };
  // When the file ends too early, its last line is the one reported. The final two cases fail on
  // the counts alone: 3 taxa of 100 characters need 300 states, and that file has 18 bytes.
  for (const testcase& t : {
           testcase{"2 4\r\nAbcdefghijACGT\r\nshort     ACG\r\n",
                    "Line 3 of the PHYLIP file does not fit 2 taxa of 4 characters"},
           testcase{"2 4\nAbcdefghijACGT\n", "Line 2 of the PHYLIP file does not fit 2 taxa of 4 characters"},
           testcase{"1 4\nAbcdefghijACG\n", "Line 2 of the PHYLIP file does not fit 1 taxa of 4 characters"},
           testcase{"2 2\na ACGT\nb AC\n", "Line 2 of the PHYLIP file does not fit 2 taxa of 2 characters"},
           testcase{"100000 100000\nAbcdefghijA\nBbcdefghijA\n",
                    "A PHYLIP file of 100000 taxa and 100000 characters does not fit the file"},
           testcase{"3 100\nAbcdefghijA\n",
                    "A PHYLIP file of 3 taxa and 100 characters does not fit the file"},
       }) {
    SCOPED_TRACE(t.text.toStdString());
    mf().initializeGrid();
    wb.messages().clear();
    // The upper-case extension must reach the PHYLIP reader as well.
    EXPECT_FALSE(openedastext(file(t.text, QStringLiteral("bad.PHY"))));
    EXPECT_EQ(wb.messages().texts(), std::vector<QString>{"Error: " + t.message});
  }
}

// Counts that would make a grid larger than the sheet allows, or than the file can fill, are refused
// before the grid is sized.
TEST_F(ntsys, badcountsarerefused) {
  // The header takes 20 bytes and the padding brings the file to 40, while the counts ask for
  // 10,000,000,000 values, more than a 32-bit integer holds.
  QByteArray forty = "1 100000000B 100L 0\n";
  forty += QByteArray(40 - forty.size() - 1, 'x') + "\n";
  ASSERT_EQ(forty.size(), 40);
  for (const auto& [content, name] : std::vector<std::pair<QByteArray, QString>>{
           {"1 -3B 2L 0\nA B\n", "neg.nts"},
           {forty, "huge.nts"},
           {"1 20B 100000L 0\nA\n", "wide.nts"},
       }) {
    SCOPED_TRACE(name.toStdString());
    const QString p = file(content, name);
    mf().initializeGrid();
    EXPECT_EQ(mf().readntsysfile(p), 1);
    // 102 by 30 is the size initializeGrid gives, so these two checks show that the refusal came
    // before any resizing.
    EXPECT_EQ(grid().rowcount(), 102);
    EXPECT_EQ(grid().colcount(), 30);
    EXPECT_TRUE(openedastext(p));
  }
}

}  // namespace test_ntsys
