/*
 * Opens and saves sheets in the formats of other programs and checks the cells, the file bytes and
 * the state of the main window. Opening is tried first with the file name and then with the
 * content deciding the format. Saving queues the answer to the file dialog before calling
 * MenuSaveAsClick, and then looks at the path, the caption and the changed flag, which together
 * tell whether the program considers the whole sheet saved.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "support/sheetfiletest.h"

using namespace lumo;
using lumo::test::savefile;

namespace test_exchangefiles {

using cells = std::vector<QString>;

class exchangefiles : public test::sheetfiletest {
protected:
  // The state after a clean import: full path kept, bare file name as caption, nothing to save,
  // undo available. The text after << is evaluated only when the check fails, so front() is not
  // reached on an empty list.
  void expectopened(const QString& p) {
    EXPECT_EQ(mf().PathName, p);
    EXPECT_EQ(mf().windowTitle(), QFileInfo(p).fileName());
    EXPECT_FALSE(mf().dirtyflag);
    EXPECT_TRUE(mf().doundo);
    EXPECT_TRUE(wb.messages().texts().empty()) << wb.messages().texts().front().toStdString();
  }
  // Closing the program asks about unsaved changes; the answer No keeps it running.
  bool exitasks() {
    // Old questions are dropped so that the comparison sees only those asked by this close(), and
    // the answer is queued first because close() asks at once.
    wb.messages().questions.clear();
    wb.messages().queue(false);
    const bool closed = mf().close();
    return !closed && wb.messages().questions ==
                          std::vector<QString>{"There are unsaved changes. Do you really want to quit?"};
  }
};

TEST_F(exchangefiles, namesbeforecontent) {
  // The extension is in capitals and the file must still open as NTSYS, with x in the name column
  // 3 and 5 in column 4.
  QString ntsys = file("1 1B 1 0\nx 5\n", "DATA.NTS");
  wb.open(ntsys);
  EXPECT_EQ(row(3, 3, 4), (cells{"x", "5"}));
  expectopened(ntsys);

  // There is no space after the name: the first ten characters, Abcdefghij, are the name, and the
  // remaining A and C become one cell each.
  QString phylip = file("1 2\nAbcdefghijAC\n", "x.phy");
  wb.open(phylip);
  EXPECT_EQ(row(3, 3, 5), (cells{"Abcdefghij", "A", "C"}));
  expectopened(phylip);

  // A TPS file by an NTSYS name is no NTSYS file, and the text import takes it.
  EXPECT_TRUE(openedastext(file("LM=1\n1 2\n", "landmarks.nts")));
}

TEST_F(exchangefiles, contenttestsinorder) {
  // These two must exist before wells.dat is opened: the expected 2.5 is the 0002.50 of wells.dep
  // and appears nowhere in wells.dat.
  file("E1\nLAST\n", "wells.dic");
  file("DECIMAL DEPTH FILE\nW1\nx\ny\n0002.50,\nLAST\n", "wells.dep");
  struct testcase {
    const char* name;
    QByteArray content;
    int col, row;
    QString value;
  };
  // All names end in .dat, so only the content can tell the formats apart. In the first case three
  // landmarks of two coordinates fill columns 4 to 9, which puts the last value, 6, in column 9.
  for (const testcase& t : {
           testcase{"tps.dat", "LM=3\n1 2\n3 4\n5 6\nID=sp\n", 9, 3, "6"},
           testcase{"datum.dat", "DATUM SECTION A FROM 1 TO 1 T1 1 1", 5, 3, "1"},
           testcase{"wells.dat", "W1\n   1-999\nLAST\n", 4, 3, "2.5"},
           testcase{"fasta.dat", ">seq\nAC\n", 5, 3, "C"},
           testcase{"arlequin.dat",
                    "[Profile]\n[Data]\n[[Samples]]\nSampleSize=1\nSampleData={\nid 1 G A\n}\n", 6, 3, "A"},
           testcase{"tnt.dat", "xread t 2 1\ntx 0-\n", 5, 3, "?"},
       }) {
    SCOPED_TRACE(t.name);
    QString p = file(t.content, t.name);
    wb.open(p);
    EXPECT_EQ(cell(t.col, t.row), t.value);
    expectopened(p);
  }
}

TEST_F(exchangefiles, selectionwriterskeepthechangedflag) {
  wb.fill("a\t1\t2\nb\t3\t4\nc\t5\t6\nd\t7\t8\ne\t9\t10", namecol);
  // Changes A1, which lies outside the selection A2:B3 made below, so the edit is not in the files
  // written from that selection.
  wb.typeincell(4, 3, "11");
  ASSERT_TRUE(mf().dirtyflag);
  ASSERT_TRUE(wb.select("A2:B3"));

  // The chosen filter decides the extension: part.txt is written as part.nts.
  wb.messages().queue(savefile{path("part.txt"), "NTSYS (*.nts)"});
  mf().MenuSaveAsClick();
  EXPECT_EQ(bytes(path("part.nts")), "1 2B 2L 0\r\nA B \r\nb 3 4 \r\nc 5 6 \r\n");
  EXPECT_EQ(mf().windowTitle(), "part.nts");
  EXPECT_EQ(mf().PathName, path("part.nts"));
  // Only rows b and c went to the file, so the edit in row a is still unsaved and closing must
  // still ask.
  EXPECT_TRUE(mf().dirtyflag);
  EXPECT_TRUE(exitasks());

  wb.messages().queue(savefile{path("part"), "TPS (*.tps)"});
  mf().MenuSaveAsClick();
  EXPECT_EQ(bytes(path("part.tps")), "LM=1\r\n3 4\r\nID=b\r\nLM=1\r\n5 6\r\nID=c\r\n");
  EXPECT_EQ(mf().windowTitle(), "part.tps");
  EXPECT_TRUE(mf().dirtyflag);
  EXPECT_TRUE(exitasks());

  // The sequence file holds the whole sheet.
  wb.messages().queue(savefile{path("all"), "FASTA (*.fas)"});
  mf().MenuSaveAsClick();
  // Row a reads 112, the typed 11 followed by 2, so the edit is in the file and the flag may be
  // cleared.
  EXPECT_TRUE(bytes(path("all.fas")).startsWith(">a\r\n112\r\n>b\r\n34\r\n"));
  EXPECT_EQ(mf().windowTitle(), "all.fas");
  EXPECT_FALSE(mf().dirtyflag);
}

TEST_F(exchangefiles, rascsavedasthreefiles) {
  wb.fill("W1\t10\t0\nW2\t0\t5", namecol);
  wb.typeincell(4, 3, "12");
  wb.messages().queue(savefile{path("wells.dic"), "RASC (*.dic)"});
  mf().MenuSaveAsClick();
  for (const char* name : {"wells.dic", "wells.dat", "wells.dep"})
    EXPECT_TRUE(QFile::exists(path(name))) << name;
  EXPECT_FALSE(QFile::exists(path("wells")));
  // The three files share one base name, so the path and the caption drop the extension the user
  // gave.
  EXPECT_EQ(mf().PathName, path("wells"));
  EXPECT_EQ(mf().windowTitle(), "wells");
  EXPECT_FALSE(mf().dirtyflag);

  wb.open(path("wells.dat"));
  EXPECT_EQ(row(3, 3, 5), (cells{"W1", "12", "0"}));
  EXPECT_EQ(row(4, 3, 5), (cells{"W2", "0", "5"}));
  EXPECT_EQ(row(2, 4, 5), (cells{"A", "B"}));

  // A sheet the files cannot hold: the message, and the caption and flag as they were.
  wb.typeincell(4, 3, "12000");
  wb.messages().queue(savefile{path("deep"), "RASC (*.dic)"});
  mf().MenuSaveAsClick();
  EXPECT_EQ(wb.messages().texts(),
            std::vector<QString>{"Error: Depths must lie between 0 and 9999.99 for RASC files"});
  EXPECT_FALSE(QFile::exists(path("deep.dat")));
  EXPECT_EQ(mf().windowTitle(), "wells.dat");
  EXPECT_TRUE(mf().dirtyflag);
}

}  // namespace test_exchangefiles
