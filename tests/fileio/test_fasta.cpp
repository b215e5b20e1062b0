#include <gtest/gtest.h>

#include "app/mainUnit.h"
#include "fileio/fastaUnit.h"
#include "sheet/gridmodel.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_fasta {

using cells = std::vector<QString>;

class fasta : public test::sheetfiletest {
protected:
  int read(const QByteArray& content) {
    mf().initializeGrid();
    return mf().readfastafile(file(content, QStringLiteral("t.fas")));
  }
};

TEST_F(fasta, recordsbecomerows) {
  ASSERT_EQ(read(">first one \r\nACGT\r\n> second\r\nAC-T\r\n>third\r\nacgtn\r\n"), 0);
  EXPECT_EQ(row(3, 3, 7), (cells{"first one", "A", "C", "G", "T"}));
  EXPECT_EQ(row(4, 3, 7), (cells{"second", "A", "C", "?", "T"}));
  EXPECT_EQ(row(5, 3, 8), (cells{"third", "A", "C", "G", "T", "?"}));
  EXPECT_EQ(row(2, 4, 8), (cells{"4", "5", "6", "7", "8"}));
  EXPECT_EQ(cell(29, 2), "29");  // every column of the fresh sheet is named by its number
  EXPECT_EQ(row(3, 1, 2), (cells{"Black", "Dot"}));
  EXPECT_EQ(grid().rowcount(), 102);
  EXPECT_EQ(cell(3, 6), "4");  // the fresh sheet's further rows stay

  // Over several lines, with blanks around them, and lines of blanks only, as on one line.
  ASSERT_EQ(read(">s\nAC\n  G T \n   \nTA\n"), 0);
  EXPECT_EQ(row(3, 3, 9), (cells{"s", "A", "C", "G", " ", "T", "T"}));
  EXPECT_EQ(cell(10, 3), "A");
}

TEST_F(fasta, unequallengthsandemptylines) {
  QByteArray content;
  for (int k = 0; k < 3; ++k)
    content += ">s" + QByteArray::number(k) + "\n" + QByteArray(k == 1 ? 40 : 30, 'G') + "\n";
  ASSERT_EQ(read(content), 0);
  EXPECT_EQ(grid().colcount(), 44);
  EXPECT_EQ(cell(43, 2), "43");
  EXPECT_EQ(cell(43, 4), "G");
  EXPECT_EQ(cell(33, 3), "G");
  EXPECT_EQ(cell(34, 3), "");

  // An empty line ends a record; what follows up to the next header is a record without a name.
  wb.open(file(">a\nAC\n\n>b\nGT\n\nTT\n", QStringLiteral("gaps.fas")));
  EXPECT_EQ(row(3, 3, 5), (cells{"a", "A", "C"}));
  EXPECT_EQ(row(4, 3, 5), (cells{"2", "", ""}));  // named by its number after the open
  EXPECT_EQ(row(5, 3, 5), (cells{"b", "G", "T"}));
  EXPECT_EQ(row(6, 3, 5), (cells{"4", "T", "T"}));
  EXPECT_EQ(cell(3, 7), "5");
}

TEST_F(fasta, notaheader) {
  EXPECT_EQ(read("ACGT\n>a\n"), 2);
  EXPECT_FALSE(isfastafile(file(" >a\n", QStringLiteral("x.fas"))));
  EXPECT_TRUE(isfastafile(file(">a\n", QStringLiteral("x.fas"))));
}

TEST_F(fasta, writerjoinsthecellsoftheusedblock) {
  wb.fill("name\tA\t\tC\nother\tG\tTT", namecol);
  grid().setcell(3, 5, "empty");
  grid().setcell(3, 6, "later");
  grid().setcell(4, 6, "x");
  ASSERT_TRUE(wb.select("A1"));  // the selection does not matter
  ASSERT_EQ(mf().writeFASTA(path("w.fas")), 0);
  EXPECT_EQ(bytes(path("w.fas")), ">name\r\nAC\r\n>other\r\nGTT\r\n>empty\r\n\r\n>later\r\nx\r\n");

  mf().initializeGrid();
  ASSERT_EQ(mf().writeFASTA(path("none.fas")), 0);
  EXPECT_EQ(bytes(path("none.fas")), "");
}

// A name the code page lacks makes the file UTF-8, without a byte-order mark, which sequence tools
// would take for part of the first name; the open command takes it for FASTA.
TEST_F(fasta, namesoutsidethecodepageroundtrip) {
  const QString omega = QString::fromUtf8("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 1");
  wb.fill(omega + "\tA\tC", namecol);
  ASSERT_EQ(mf().writeFASTA(path("w.fas")), 0);
  EXPECT_EQ(bytes(path("w.fas")), ">" + omega.toUtf8() + "\r\nAC\r\n");
  mf().initializeGrid();
  wb.open(path("w.fas"));
  EXPECT_EQ(row(3, 3, 5), (cells{omega, "A", "C"}));
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{});
}

// The interchange with an independent reader and writer: R's ape package.
TEST_F(fasta, apereadsourfileandwereadapes) {
  wb.fill("seq1\tA\tC\tG\tT\nseq2\tA\tC\t?\tT", namecol);
  ASSERT_EQ(mf().writeFASTA(path("ours.fas")), 0);
  // R: x <- ape::read.FASTA("ours.fas"); names(x); as.character(x)
  //   "seq1" "seq2"; $seq1 "a" "c" "g" "t"; $seq2 "a" "c" "?" "t"
  EXPECT_EQ(bytes(path("ours.fas")), ">seq1\r\nACGT\r\n>seq2\r\nAC?T\r\n");

  // R: y <- as.DNAbin(list(alpha = rep(c("a","c","g","t"), length.out = 62), beta = c("a","c","-","t")));
  //    ape::write.FASTA(y, "ape.fas")
  const QByteArray ape =
      ">alpha\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTAC\n>beta\nAC-T\n";
  ASSERT_EQ(read(ape), 0);
  EXPECT_EQ(row(3, 3, 7), (cells{"alpha", "A", "C", "G", "T"}));
  EXPECT_EQ(row(3, 64, 65), (cells{"A", "C"}));
  EXPECT_EQ(row(4, 3, 8), (cells{"beta", "A", "C", "?", "T", ""}));
}

}  // namespace test_fasta
