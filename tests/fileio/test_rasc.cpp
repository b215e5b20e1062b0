/*
 * Checks writing event depths from the sheet as three files with one base name, and reading them
 * back. The .dic holds the event names, the .dat each well's event numbers in depth order, and the
 * .dep the depths. readrascfile is given only the .dat path, so the other two must lie beside it.
 * The tests compare bytes, cells, return codes and messages: 0 is success, 1 a refused write and 2
 * a refused read.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "app/mainUnit.h"
#include "fileio/rascUnit.h"
#include "sheet/gridmodel.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_rasc {

using cells = std::vector<QString>;

class rasc : public test::sheetfiletest {
protected:
  // The lines of a written file, each of which must end with CR LF.
  QStringList lines(const QString& p) {
    QString text = QString::fromLatin1(bytes(p));
    EXPECT_TRUE(text.endsWith("\r\n")) << p.toStdString();
    text.chop(2);
    EXPECT_FALSE(text.contains(QRegularExpression("[^\\r]\\n")));
    return text.split("\r\n");
  }
  // Events named E1, E2, ... in the name row.
  void events(int n) {
    for (int e = 1; e <= n; ++e) {
      if (e + 3 >= grid().colcount()) grid().setcolcount(e + 4);
      grid().setcell(e + 3, namerow, "E" + QString::number(e));
    }
  }
  // The .dat is written last because its path goes straight into the reader; by then the other two
  // lie beside it. Clearing the messages leaves just those of this read.
  int readtriplet(const QByteArray& dic, const QByteArray& dat, const QByteArray& dep) {
    file(dic, "t.dic");
    file(dep, "t.dep");
    mf().initializeGrid();
    wb.messages().clear();
    return mf().readrascfile(file(dat, "t.dat"));
  }
  bool nofiles(const QString& base) {
    return !QFile::exists(base + ".dic") && !QFile::exists(base + ".dat") && !QFile::exists(base + ".dep");
  }
};

TEST_F(rasc, writtenandreadback) {
  // A depth of 0 means the event does not occur in the well. W1 thus has events 1 and 3, at 10 and
  // 30. W2 has events 1 and 2 sharing depth 5, which makes the second number negative in the .dat
  // and leaves a single depth in the .dep.
  wb.fill("W1\t10\t0\t30\nW2\t5\t5\t0", namecol);
  events(3);
  ASSERT_EQ(mf().writeRASC(path("wells")), 0);
  EXPECT_EQ(bytes(path("wells.dic")), "E1\r\nE2\r\nE3\r\nLAST\r\n");
  // Event 2 comes before event 1 at the same depth: the order the heap sort leaves.
  EXPECT_EQ(bytes(path("wells.dat")), "W1\r\n   1   3-999\r\nW2\r\n   2  -1-999\r\nLAST\r\n");
  EXPECT_EQ(bytes(path("wells.dep")),
            "DECIMAL DEPTH FILE\r\nW1\r\nM000.000000.0\r\nAUTHOR none\r\n0010.00,0030.00,\r\n"
            "W2\r\nM000.000000.0\r\nAUTHOR none\r\n0005.00,\r\nLAST\r\n");
  EXPECT_TRUE(israscFile(path("wells.dat")));

  mf().initializeGrid();
  ASSERT_EQ(mf().readrascfile(path("wells.dat")), 0);
  EXPECT_EQ(row(2, 4, 6), (cells{"E1", "E2", "E3"}));
  EXPECT_EQ(row(3, 3, 6), (cells{"W1", "10", "0", "30"}));
  EXPECT_EQ(row(4, 3, 6), (cells{"W2", "5", "5", "0"}));
  EXPECT_EQ(cell(7, 2), "D");  // the fresh sheet's further columns stay
}

TEST_F(rasc, linelayouts) {
  // Three wells of 9, 10 and 20 events at distinct depths 1, 2, ...; the event names hold blanks.
  for (int e = 1; e <= 20; ++e)
    for (int w = 1; w <= 3; ++w) {
      const int n = w == 1 ? 9 : w == 2 ? 10 : 20;
      wb.fill(QString::number(e <= n ? e : 0), e + 3, w + 2);
    }
  wb.fill("A\nB\nC", namecol);
  events(20);
  grid().setcell(4, namerow, "first event");
  ASSERT_EQ(mf().writeRASC(path("l")), 0);
  const QStringList dep = lines(path("l.dep"));
  // One heading, then three lines per well plus its depths at nine to a line, then LAST: 1 + (3 +
  // 1) + (3 + 2) + (3 + 3) + 1 = 17.
  ASSERT_EQ(dep.size(), 17);
  EXPECT_EQ(dep[4], "0001.00,0002.00,0003.00,0004.00,0005.00,0006.00,0007.00,0008.00,0009.00");
  // Nine fields of 7 characters and 8 commas make 63 + 8 = 71: a full line drops its last comma, a
  // shorter one keeps it.
  EXPECT_EQ(dep[4].size(), 71);
  EXPECT_EQ(dep[8], dep[4]);
  EXPECT_EQ(dep[9], "0010.00,");
  EXPECT_EQ(dep[15], "0019.00,0020.00,");
  const QStringList dat = lines(path("l.dat"));
  ASSERT_EQ(dat.size(), 8);
  EXPECT_EQ(dat[4], "C");
  // Twenty numbers of 4 characters fill the line to 80, which pushes the end mark -999 onto a line
  // of its own.
  EXPECT_EQ(dat[5].size(), 80);
  EXPECT_TRUE(dat[5].endsWith("  19  20"));
  EXPECT_EQ(dat[6], "-999");
  EXPECT_EQ(lines(path("l.dic"))[0], "first event");

  mf().initializeGrid();
  ASSERT_EQ(mf().readrascfile(path("l.dat")), 0);
  EXPECT_EQ(cell(4, 2), "first_event");
  EXPECT_EQ(row(4, 12, 14), (cells{"9", "10", "0"}));
  EXPECT_EQ(cell(23, 5), "20");
}

TEST_F(rasc, integerdepthlayout) {
  QByteArray fields;
  for (int i = 0; i < 13; ++i)
    fields += i == 0 ? "00012 " : i == 1 ? "00034 " : "00000 ";
  ASSERT_EQ(fields.size(), 78);
  // Without the DECIMAL DEPTH FILE heading, depths are read as whole numbers in blank-separated
  // fields of five digits, thirteen to a line. Event 2 takes the first depth, 12, and -1 puts
  // event 1 at the same level.
  ASSERT_EQ(
      readtriplet("E1\nE2\nLAST\n", "W1\n   2  -1\n-999\nLAST\n", "W1\nnot read\n" + fields + "\nLAST\n"), 0);
  EXPECT_EQ(row(3, 3, 5), (cells{"W1", "12", "12"}));

  ASSERT_EQ(readtriplet("E1\nE2\nLAST\n", "W1\n   1   2-999\nLAST\n", "W1\nnot read\n" + fields + "\nLAST\n"),
            0);
  EXPECT_EQ(row(3, 3, 5), (cells{"W1", "12", "34"}));
}

TEST_F(rasc, filesitdoesnotread) {
  const QByteArray dep = "DECIMAL DEPTH FILE\nW1\nx\ny\n0001.00,0002.00,\nLAST\n";
  for (const auto& [dat, message] : std::vector<std::pair<QByteArray, QString>>{
           {"W1\n   1   0-999\nLAST\n", ""},      // no event 0
           {"W1\n   1   3-999\nLAST\n", ""},      // beyond the dictionary
           {"W1\n   1   2   1-999\nLAST\n", ""},  // more levels than depths
           {"W9\n   1-999\nLAST\n", "Error: Could not find well W1 in depth file"},
       }) {
    SCOPED_TRACE(dat.toStdString());
    EXPECT_EQ(readtriplet("E1\nE2\nLAST\n", dat, dep), 2);
    EXPECT_EQ(wb.messages().texts(),
              message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{message});
  }
  mf().initializeGrid();
  EXPECT_EQ(mf().readrascfile(file("W1\n-999\nLAST\n", "alone.dat")), 2);  // no dictionary or depths

  file("E1\nLAST\n", "w9.dic");
  file("DECIMAL DEPTH FILE\nW9\nx\ny\n0001.00,\nLAST\n", "w9.dep");
  EXPECT_TRUE(openedastext(file("W1\n   1-999\nLAST\n", "w9.dat")));
  EXPECT_EQ(wb.messages().texts().back(), "Error: Could not find well W9 in depth file");

  wb.messages().clear();
  // The .dic written above still serves; with W1 now in the .dep, reading gets as far as the event
  // number. Its four-character field is quoted with its blanks.
  file("DECIMAL DEPTH FILE\nW1\nx\ny\n0001.00,\nLAST\n", "w9.dep");
  wb.open(file("W1\n   x-999\nLAST\n", "w9.dat"));
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{"Error: '   x' is not a valid integer value"});
}

TEST_F(rasc, lastline) {
  // The last line must be exactly LAST, with or without a line end after it; a following empty
  // line or trailing blanks rule the file out.
  for (const auto& [content, last] : std::vector<std::pair<QByteArray, bool>>{{"W1\n-999\nLAST\n", true},
                                                                              {"W1\r\n-999\r\nLAST", true},
                                                                              {"LAST", true},
                                                                              {"W1\nLAST\n\n", false},
                                                                              {"W1\nLAST  \n", false},
                                                                              {"W1\nXLAST\n", false},
                                                                              {"", false}}) {
    EXPECT_EQ(israscFile(file(content, "last.dat")), last) << content.toStdString();
  }
  QByteArray large(3000000, 'x');
  large += "\nLAST\r\n";
  EXPECT_TRUE(israscFile(file(large, "large.dat")));
}

// Sheets the files cannot hold are refused before any of the three files is made.
TEST_F(rasc, unwritablesheets) {
  // 9999.995 is below 10000 but above the bound 9999.99, the most that a field of four digits, a
  // point and two decimals can show. An empty cell is refused as no number; an absent event needs
  // 0.
  for (const auto& [value, message] : std::vector<std::pair<QString, QString>>{
           {"10000", "Error: Depths must lie between 0 and 9999.99 for RASC files"},
           {"9999.995", "Error: Depths must lie between 0 and 9999.99 for RASC files"},
           {"-1", "Error: Depths must lie between 0 and 9999.99 for RASC files"},
           {"", "Error: '' is not a valid floating point value"},
           {"deep", "Error: 'deep' is not a valid floating point value"},
       }) {
    SCOPED_TRACE(value.toStdString());
    mf().initializeGrid();
    wb.fill("W1\t10\t" + value + "\t30", namecol);
    wb.messages().clear();
    EXPECT_EQ(mf().writeRASC(path("bad")), 1);
    EXPECT_EQ(wb.messages().texts(), std::vector<QString>{message});
    EXPECT_TRUE(nofiles(path("bad")));
  }
  mf().initializeGrid();
  grid().setcell(4, 3, "9999.99");
  EXPECT_EQ(mf().writeRASC(path("edge")), 0);
  EXPECT_EQ(lines(path("edge.dep"))[4], "9999.99,");

  mf().initializeGrid();
  // Event 999 stands in column 1002, so 1003 columns are needed. At a shared depth its number
  // would be written as -999, the mark that ends a well.
  grid().setcolcount(999 + 4);
  grid().setcell(999 + 3, 3, "1");
  // Zeros fill the gap, since an empty cell is itself refused, with another message.
  for (int c = 4; c < 999 + 3; ++c)
    grid().setcell(c, 3, "0");
  wb.messages().clear();
  EXPECT_EQ(mf().writeRASC(path("many")), 1);
  EXPECT_EQ(wb.messages().texts(),
            std::vector<QString>{"Error: At most 998 events can be written to RASC files"});
  EXPECT_TRUE(nofiles(path("many")));
}

}  // namespace test_rasc
