/*
 * Checks the reading of Arlequin projects into the sheet. The tests build project texts, read them
 * into a fresh grid and compare cells: the label in column 3, the sample's index from 0 in column
 * 4, the data from column 5, one entry a row from row 3. The reader returns 0 when it took the
 * file and 2 when it did not. The helpers that split keys from values are also called directly.
 */
#include <gtest/gtest.h>

#include "app/mainUnit.h"
#include "fileio/arlequinUnit.h"
#include "sheet/gridmodel.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_arlequin {

using cells = std::vector<QString>;

class arlequin : public test::sheetfiletest {
protected:
  int read(const QByteArray& content) {
    mf().initializeGrid();
    return mf().readarlequinFile(file(content, "a.arp"));
  }
};

// The two samples spell SampleSize and SampleData with and without blanks around the sign, so the
// reader meets both forms in each project.
QByteArray project(const QByteArray& profile, const QByteArray& sample1, const QByteArray& sample2) {
  return "[Profile]\n  Title=\"test\"\n  NbSamples=2\n" + profile +
         "\n[Data]\n\n[[Samples]]\n  SampleName=\"pop 1\"\n  SampleSize=2\n  SampleData= {\n" + sample1 +
         "\n}\n\n  SampleName=\"pop 2\"\n  SampleSize = 2\n  SampleData={\n" + sample2 + "\n}\n";
}

TEST_F(arlequin, haploidlayoutsgivethesamecells) {
  for (const QByteArray& content : {
           project("  DataType=DNA\n  LocusSeparator=NONE\n  MissingData='?'", "id1 1 ACGTT\nid2 1 ACG?T",
                   "id3 2 TTGCA   # a comment\n\nid4 1 aaaaa"),
           project("  DataType=DNA\n  LocusSeparator=WHITESPACE  # blanks between\n  MissingData = \"?\"",
                   "id1\t1\tA C G T T\nid2 1 A C G ? T", "id3 2  T T G C A\nid4 1 A A A A A"),
           project("LocusSeparator NONE\nMissingData='-'", "id1 1 ACGTT\nid2 1 ACG-T",
                   "id3 2 TTGCA\nid4 1 AAAAA"),
       }) {
    SCOPED_TRACE(content.toStdString());
    ASSERT_EQ(read(content), 0);
    // The three projects differ in separator, missing-data sign and case but give one table. The 2
    // after id3 is not stored; the 1 in its second cell is the second sample's index. Small
    // letters become capitals, and a declared '-' arrives as '?'.
    EXPECT_EQ(row(3, 3, 9), (cells{"id1", "0", "A", "C", "G", "T", "T"}));
    EXPECT_EQ(row(4, 3, 9), (cells{"id2", "0", "A", "C", "G", "?", "T"}));
    EXPECT_EQ(row(5, 3, 9), (cells{"id3", "1", "T", "T", "G", "C", "A"}));
    EXPECT_EQ(row(6, 3, 9), (cells{"id4", "1", "A", "A", "A", "A", "A"}));
    EXPECT_EQ(row(1, 4, 5), (cells{"Group", "-"}));
    EXPECT_EQ(row(2, 4, 6), (cells{"4", "5", "6"}));
    EXPECT_EQ(cell(29, 2), "29");
    EXPECT_EQ(grid().headericon(4), "g_blue");
    EXPECT_EQ(cell(10, 3), "");
  }
}

TEST_F(arlequin, genotypicandfrequencydata) {
  ASSERT_EQ(read(project("GenotypicData=1\nLocusSeparator=NONE", "ind1 1 ACG\n  TTA\nind2 1 CCC\n   GGG",
                         "ind3 1 AAA\nTTT\nind4 1 A\nT")),
            0);
  // The second line of an individual continues its row: ACG and TTA fill columns 5 to 10. With one
  // allele a line, as for ind4, the second follows at once in column 6.
  EXPECT_EQ(row(3, 3, 10), (cells{"ind1", "0", "A", "C", "G", "T", "T", "A"}));
  EXPECT_EQ(row(4, 3, 10), (cells{"ind2", "0", "C", "C", "C", "G", "G", "G"}));
  EXPECT_EQ(row(6, 3, 10), (cells{"ind4", "1", "A", "T", "", "", "", ""}));

  ASSERT_EQ(read(project("DataType=FREQUENCY", "hap1 0.25\nhap2 0.75", "hap1 1\nhap3 0")), 0);
  EXPECT_EQ(row(3, 3, 6), (cells{"hap1", "0", "0.25", ""}));
  EXPECT_EQ(row(6, 3, 6), (cells{"hap3", "1", "0", ""}));
}

TEST_F(arlequin, unusualentries) {
  // An entry without alleles keeps its label and group; a missing-data value too short changes nothing.
  ASSERT_EQ(read(project("MissingData=-\nLocusSeparator=NONE", "id1 1\nid2 1 A-", "id3 1 ?A\nid4 1 AA")), 0);
  EXPECT_EQ(row(3, 3, 6), (cells{"id1", "0", "", ""}));
  EXPECT_EQ(row(4, 3, 6), (cells{"id2", "0", "A", "-"}));
  EXPECT_EQ(row(5, 3, 6), (cells{"id3", "1", "?", "A"}));

  EXPECT_EQ(read("[Profile]\n  Title=\"no data\"\n[[Samples]]\nSampleSize=1\nSampleData={\nid 1 A\n}\n"), 2);
  EXPECT_EQ(cell(3, 3), "1");

  wb.open(file("[Profile]\nGenotypicData=yes\n[Data]\n", "g.arp"));
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{"Error: 'yes' is not a valid integer value"});
}

TEST_F(arlequin, keysandvalues) {
  int next = 0;
  EXPECT_EQ(arltoken("Title=\"x\"", next), "Title");
  // The index after the separator: five letters and the sign make 6. A line without one gives its
  // length plus 1, 7 for [Data], and endline takes such an index past the end.
  EXPECT_EQ(next, 6);
  EXPECT_EQ(endline("Title=\"x\"", next), "\"x\"");
  EXPECT_EQ(arltoken("[Data]", next), "[Data]");
  EXPECT_EQ(next, 7);
  EXPECT_EQ(endline("[Data]", next), "");
  for (const char* line : {"Title=\"x\"", "Title = \"x\"  # note", "Title \"x\"", "Title\t= \"x\""}) {
    EXPECT_EQ(endline(line, 6), "\"x\"") << line;
  }
  EXPECT_TRUE(isarlequinFile(file("[Profile]x\n", "p.arp")));
  EXPECT_FALSE(isarlequinFile(file(" [Profile]\n", "p.arp")));
}

TEST_F(arlequin, badsamplesizes) {
  for (const QByteArray& size : {QByteArray("1000000000"), QByteArray("-1"), QByteArray("50")}) {
    const QByteArray content =
        "[Profile]\n[Data]\n[[Samples]]\nSampleSize=" + size + "\nSampleData={\nid 1 A\n}\n";
    EXPECT_EQ(read(content), 2) << size.toStdString();
    // The fresh sheet's size: no rows were added for a claimed 1000000000, nor for 50 when there
    // is one entry.
    EXPECT_EQ(grid().rowcount(), 102);
    EXPECT_TRUE(openedastext(file(content, "big.arp")));
  }
}

}  // namespace test_arlequin
