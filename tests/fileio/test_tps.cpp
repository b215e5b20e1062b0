/*
 * Checks reading and writing TPS landmark files: isTpsFile recognises them, ReadTpsFile turns each
 * specimen into a row with its coordinates in columns X1, Y1 and so on, and writeTPS goes from the
 * sheet back to a file. Reading returns 0 on success and 2 on refusal. A count or scale that is no
 * number gives a conversion message and ends the opening.
 */
#include <gtest/gtest.h>

#include "app/mainUnit.h"
#include "fileio/tpsUnit.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "sheet/selectioncopy.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_tps {

using cells = std::vector<QString>;

class tps : public test::sheetfiletest {
protected:
  int read(const QByteArray& content) {
    mf().initializeGrid();
    wb.messages().clear();
    return mf().ReadTpsFile(file(content, QStringLiteral("t.tps")));
  }
};

const cells sixnames{"X1", "Y1", "X2", "Y2", "X3", "Y3"};

TEST_F(tps, recognised) {
  // Case, leading blanks and a blank before = do not matter, and IMAGE or ID may come before LM.
  // SCALE as the first tag is not accepted.
  for (const char* start : {"LM=3\n", "lm3 =2", "  Image=a b.jpg\nLM=1", "ID=x\nLM=1"})
    EXPECT_TRUE(isTpsFile(file(start, QStringLiteral("r.tps")))) << start;
  // A tag must be followed by "=": tables whose first header cell is ID or id are no TPS files.
  for (const char* start : {"", "SCALE=1\nLM=1", "LMX=3", "lm3 2", "ID\tweight\nA\t1\n", "id,x,y\n1,2,3\n"})
    EXPECT_FALSE(isTpsFile(file(start, QStringLiteral("r.tps")))) << start;
}

// Such a table opens in the text import, as any other table does.
TEST_F(tps, tablebeginningwithidisnotrefused) {
  EXPECT_TRUE(openedastext(file("ID\tweight\nA\t1\n", QStringLiteral("table.txt"))));
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{});
}

TEST_F(tps, specimensandtheirnames) {
  const QByteArray after = "LM=3\n1 2\n3 4\n5 6\nID=alpha\nLM=3\n7 8\n9 10\n11 12\nID=beta\n";
  const QByteArray before = "ID=alpha\nLM=3\n1 2\n3 4\n5 6\nID=beta\nLM = 3\n7 8\n9 10\n11 12\n";
  // An ID may follow its coordinates or precede its LM line; in the second form ID=beta stands
  // right after the first specimen's points and must not rename it. An ID on the file's very first
  // line comes back in capitals.
  for (const auto& [content, first] : std::vector<std::pair<QByteArray, QString>>{
           {after, "alpha"},
           {before, "ALPHA"},
           {"IMAGE=my picture 1.jpg\n" + after, "alpha"},
       }) {
    SCOPED_TRACE(content.toStdString());
    ASSERT_EQ(read(content), 0);
    EXPECT_EQ(grid().rowcount(), 5);
    EXPECT_EQ(row(2, 4, 9), sixnames);
    EXPECT_EQ(row(3, 3, 9), (cells{first, "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(row(4, 3, 9), (cells{"beta", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(row(4, 1, 2), (cells{"Black", "Dot"}));
    EXPECT_EQ(cell(10, 2), "G");  // the fresh sheet's further columns stay
    EXPECT_TRUE(wb.messages().texts().empty());
  }
}

TEST_F(tps, scaleholdsuntilthenext) {
  // The first SCALE multiplies 1 to 4 by 0.5. The second specimen has none of its own and keeps
  // 0.5, so 10 becomes 5; the third is scaled by 2, so 2 becomes 4.
  ASSERT_EQ(read("LM=2\n1 2\n3 4\nSCALE=0.5\nLM=2\n10 20\n30 40\nLM=1\n2 4\nSCALE=2\n"), 0);
  EXPECT_EQ(row(3, 4, 7), (cells{"0.5", "1", "1.5", "2"}));
  EXPECT_EQ(row(4, 4, 7), (cells{"5", "10", "15", "20"}));
  EXPECT_EQ(row(5, 4, 5), (cells{"4", "8"}));
  EXPECT_EQ(cell(3, 5), "3");  // a specimen without an ID keeps its number

  // The file keeps its decimal point, while the sheet's text follows the separator set here: 1.5
  // times 0.5 is shown as 0,75.
  test::scopedseparator comma(',');
  ASSERT_EQ(read("LM=1\n1.5 3\nSCALE=0.5\n"), 0);
  EXPECT_EQ(row(3, 4, 5), (cells{"0,75", "1,5"}));
}

TEST_F(tps, threedimensionsandoutlines) {
  ASSERT_EQ(read("LM3=2\n1 2 3\n4 5 6\nID=a\n"), 0);
  EXPECT_EQ(row(2, 4, 9), (cells{"X1", "Y1", "Z1", "X2", "Y2", "Z2"}));
  EXPECT_EQ(row(3, 3, 9), (cells{"a", "1", "2", "3", "4", "5", "6"}));

  // Curve points in a 3-D file take three numbers, named like 3-D landmarks.
  ASSERT_EQ(read("LM3=0\nCURVES=1\nPOINTS=2\n1 2 3\n4 5 6\nID=c\nLM3=1\n7 8 9\n"), 0);
  EXPECT_EQ(row(2, 4, 9), (cells{"X1", "Y1", "Z1", "X2", "Y2", "Z2"}));
  EXPECT_EQ(row(3, 3, 9), (cells{"c", "1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(row(4, 4, 7), (cells{"7", "8", "9", ""}));

  QByteArray outline = "LM=0\nOUTLINES=1\nPOINTS=50\n";
  for (int i = 1; i <= 50; ++i)
    outline += QByteArray::number(i) + " " + QByteArray::number(-i) + "\n";
  ASSERT_EQ(read(outline + "ID=shell\n"), 0);
  // 50 points of two numbers take 100 columns after the first 4.
  EXPECT_EQ(grid().colcount(), 104);
  EXPECT_EQ(row(2, 102, 103), (cells{"X50", "Y50"}));
  EXPECT_EQ(row(3, 102, 103), (cells{"50", "-50"}));

  // A wider specimen adds columns that stay empty for the others.
  QByteArray wide = "LM=3\n1 1\n2 2\n3 3\nLM=14\n";
  for (int i = 1; i <= 14; ++i)
    wide += "7 8\n";
  ASSERT_EQ(read(wide), 0);
  // 14 landmarks need 4 + 28 = 32 columns, more than the 30 of a fresh sheet; X14 lies in column 4
  // + 2 * 13 = 30.
  EXPECT_EQ(grid().colcount(), 32);
  EXPECT_EQ(row(2, 30, 31), (cells{"X14", "Y14"}));
  EXPECT_EQ(row(3, 10, 11), (cells{"", ""}));
  EXPECT_EQ(row(4, 30, 31), (cells{"7", "8"}));
}

TEST_F(tps, refusedfiles) {
  // Refusals return 2 with or without a message, and each leaves the sheet at its fresh 102 rows.
  for (const auto& [content, message] : std::vector<std::pair<QByteArray, QString>>{
           {"ID=a\nID=b\n", "Error: No LM tags found in TPS file"},
           {"LM=0\nOUTLINES=2\nPOINTS=1\n1 2\n",
            "Error: No support for multiple curves/outlines in one specimen"},
           {"LM=1\n1 2\nCURVES=1\nPOINTS=1\n1 2\n",
            "Error: No support for combination of landmarks/curves/outlines in one specimen"},
           {"SCALE=1\nLM=1\n1 2\n", ""},
           {"LM=3\n1 2\n3 4\n", ""},  // the file ends inside the coordinates
       }) {
    SCOPED_TRACE(content.toStdString());
    EXPECT_EQ(read(content), 2);
    EXPECT_EQ(wb.messages().texts(),
              message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{message});
    EXPECT_EQ(grid().rowcount(), 102);
  }
  EXPECT_TRUE(openedastext(file("LM=0\nOUTLINES=2\nPOINTS=1\n1 2\n", QStringLiteral("o.tps"))));
}

TEST_F(tps, countsthatdonotconvert) {
  for (const auto& [content, message] : std::vector<std::pair<QByteArray, QString>>{
           {"LM=3x\n1 2\n", "Error: '3x' is not a valid integer value"},
           {"LM=1\n1 2\nSCALE=half\n", "Error: 'half' is not a valid floating point value"},
       }) {
    wb.messages().clear();
    wb.open(file(content, QStringLiteral("c.tps")));
    EXPECT_EQ(wb.messages().texts(), std::vector<QString>{message});
    // The failed conversion ends the opening: the title stays that of a new sheet, and undo
    // recording is on.
    EXPECT_EQ(mf().windowTitle(), "Untitled");
    EXPECT_TRUE(mf().doundo);
  }
}

TEST_F(tps, badcountsarerefused) {
  // Counts that are negative, or far beyond what the file holds, are refused without resizing the
  // grid.
  for (const QByteArray& content : {QByteArray("LM=1000000000\n1 2\n3 4\n5 6\n"), QByteArray("LM=-2\n1 2\n"),
                                    QByteArray("LM=0\nCURVES=1\nPOINTS=100000000\n1 2\n")}) {
    SCOPED_TRACE(content.toStdString());
    EXPECT_EQ(read(content), 2);
    EXPECT_EQ(grid().rowcount(), 102);
    EXPECT_EQ(grid().colcount(), 30);
    EXPECT_TRUE(openedastext(file(content, QStringLiteral("huge.tps"))));
  }
}

TEST_F(tps, writerwritestwocoordinatesperlandmark) {
  wb.fill("r1\t1\t2\t3\t4\t5\t6\t7\nr2\t8\t9\t10\t11\t12\t13\t14", namecol);
  ASSERT_TRUE(wb.select("all"));
  ASSERT_EQ(mf().writeTPS(path("w.tps")), 0);
  // Seven values make three pairs; the seventh is left out.
  EXPECT_EQ(bytes(path("w.tps")),
            "LM=3\r\n1 2\r\n3 4\r\n5 6\r\nID=r1\r\nLM=3\r\n8 9\r\n10 11\r\n12 13\r\nID=r2\r\n");

  // An empty cell goes out as the missing value and comes back as one.
  grid().setcell(5, 3, "");
  ASSERT_EQ(mf().writeTPS(path("m.tps")), 0);
  EXPECT_TRUE(bytes(path("m.tps")).startsWith("LM=3\r\n1 2147483647\r\n"));
  ASSERT_EQ(read(bytes(path("m.tps"))), 0);
  // Reading started from a new sheet, so the selection is made again before getarray.
  ASSERT_TRUE(wb.select("all"));
  TmyarrayP arr;
  ASSERT_TRUE(mf().getarray(arr, false));
  // arr counts rows and columns from 1, so [1][2] is Y1 of the first row, the cell emptied above,
  // and [1][1] is its X1.
  EXPECT_TRUE(ismissing(arr->arr[1][2]));
  EXPECT_EQ(arr->arr[1][1], 1);
  EXPECT_EQ(arr->rownames, (QStringList{"r1", "r2"}));
}

}  // namespace test_tps
