/*
 * Checks the reading of DATUM files, which give each taxon's lowest and highest level in a
 * section, into a sheet of zeros and ones. Each level becomes a row and each taxon a column from 5
 * on, with the section in column 4. Reading also loads a dictionary lying beside the file, and it
 * reports through the message list, which the fixture empties before each read.
 */
#include <gtest/gtest.h>

#include "app/mainUnit.h"
#include "fileio/datumUnit.h"
#include "sheet/gridmodel.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_datum {

using cells = std::vector<QString>;

class datum : public test::sheetfiletest {
protected:
  int read(const QByteArray& content, const QString& name = "d.dat") {
    mf().initializeGrid();
    wb.messages().clear();
    return mf().ReadBgDatumFile(file(content, name));
  }
  cells column(int c, int from, int to) {
    cells v;
    for (int r = from; r <= to; ++r)
      v.push_back(cell(c, r));
    return v;
  }
};

const QByteArray twosections =
    "DATUM\nTITLE \"Two sections\"\nSECTION A FROM 1 TO 3\nT1 1 2\nSECTION B FROM 1 TO 2\nT1 2 2\nT2 1 1\n";

TEST_F(datum, levelsbysection) {
  ASSERT_EQ(read(twosections), 0);
  // Levels run downwards within a section, the highest first. T1 spans 1 to 2 in A and is at 2 in
  // B, which from A-3 to B-1 reads 0 1 1 1 0.
  EXPECT_EQ(column(3, 3, 7), (cells{"A-3", "A-2", "A-1", "B-2", "B-1"}));
  EXPECT_EQ(column(4, 3, 7), (cells{"A", "A", "A", "B", "B"}));
  EXPECT_EQ(column(5, 3, 7), (cells{"0", "1", "1", "1", "0"}));
  EXPECT_EQ(column(6, 3, 7), (cells{"0", "0", "0", "0", "1"}));
  EXPECT_EQ(row(1, 4, 5), (cells{"Group", "-"}));
  EXPECT_EQ(row(2, 4, 6), (cells{"Section", "T1", "T2"}));
  EXPECT_EQ(grid().headericon(4), "g_blue");
  EXPECT_EQ(grid().headericon(5), "");
  EXPECT_EQ(cell(3, 8), "6");  // the fresh sheet's further rows stay
  EXPECT_TRUE(wb.messages().texts().empty());
}

TEST_F(datum, tokens) {
  // Braces hold comments; "-", ",", ":" and ";" separate; names compare exactly.
  ASSERT_EQ(read("datum {a comment}\nsection A: from 1 to 20;\nT1 {early} 1,2 t1 3-20\n"), 0);
  EXPECT_EQ(grid().rowcount(), 102);
  // Twenty levels take rows 3 to 22, so level 20 is at the top and level 1 in row 3 + 19 = 22.
  EXPECT_EQ(cell(3, 3), "A-20");
  EXPECT_EQ(row(2, 5, 6), (cells{"T1", "t1"}));
  EXPECT_EQ(row(22, 3, 6), (cells{"A-1", "A", "1", "0"}));
  EXPECT_EQ(row(3, 3, 6), (cells{"A-20", "A", "0", "1"}));

  Ttextcursor f{"a-b{c}d}e:f"};
  cells tokens;
  // BgToken marks the end by the text EOF. A comment ends the token before it, while a closing
  // brace without an opening one is an ordinary character, as in d}e.
  for (QString t = BgToken(f); t != "EOF"; t = BgToken(f))
    tokens.push_back(t);
  EXPECT_EQ(tokens, (cells{"a", "b", "d}e", "f"}));
}

TEST_F(datum, reversedrangeswarned) {
  ASSERT_EQ(read("DATUM SECTION A FROM 1 TO 5 T1 5 2 T2 2 3"), 0);
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{"Warning: Reversed FAD-LAD: taxon T1 in section A"});
  // The reversed range 5 to 2 marks no level; the taxon keeps its column and the reading goes on
  // with T2.
  EXPECT_EQ(column(5, 3, 7), (cells{"0", "0", "0", "0", "0"}));
  EXPECT_EQ(column(6, 3, 7), (cells{"0", "0", "1", "1", "0"}));
}

TEST_F(datum, dictionary) {
  // A leftover count, so that the 0 below shows the read clearing the old dictionary when the file
  // has none of its own.
  mf().dictionarynum = 7;
  ASSERT_EQ(read(twosections, "nodict.dat"), 0);
  EXPECT_EQ(mf().dictionarynum, 0);
  EXPECT_TRUE(wb.messages().texts().empty());

  QByteArray dictionary;
  for (int k = 1; k <= 8; ++k)
    dictionary += QByteArray::number(k) + " Taxon " + QByteArray::number(k) + "\r\n";
  // The code ends at the first blank or tab and the rest is the name, a second blank included. The
  // last line has no line end and still counts: 8 + 2 = 10 entries.
  dictionary += "12  two blanks\nlast\tname";
  file(dictionary, "withdict.dct");
  ASSERT_EQ(read(twosections, "withdict.dat"), 0);
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{"Information: Dictionary file found and included"});
  ASSERT_EQ(mf().dictionarynum, 10);
  EXPECT_EQ(mf().dictionarycode[0], "1");
  EXPECT_EQ(mf().dictionaryname[0], "Taxon 1");
  EXPECT_EQ(mf().dictionarycode[8], "12");
  EXPECT_EQ(mf().dictionaryname[8], " two blanks");
  EXPECT_EQ(mf().dictionarycode[9], "last");
  EXPECT_EQ(mf().dictionaryname[9], "name");

  // The dictionary stays with files of other formats.
  wb.open(file("xread\nt 1 1\na 0\n", "other.tnt"));
  EXPECT_EQ(mf().dictionarynum, 10);
}

TEST_F(datum, filesitdoesnotread) {
  EXPECT_EQ(read("SECTION A FROM 1 TO 2\n"), 2);
  EXPECT_EQ(read("DATUM SECTION A FROM 3 TO 1 T1 1 1\n"), 2);  // the highest level below the lowest
  EXPECT_FALSE(isbgdatumFile(file("x DATUM", "n.dat")));
  EXPECT_TRUE(isbgdatumFile(file("  {c} Datum\n", "n.dat")));

  // Levels that would make more rows than the sheet allows are refused before a row is added.
  const QByteArray huge = "DATUM SECTION A FROM 1 TO 100000000 T1 1 2\n";
  EXPECT_EQ(read(huge), 2);
  EXPECT_EQ(grid().rowcount(), 102);
  EXPECT_TRUE(openedastext(file(huge, "huge.dat")));

  wb.open(file("DATUM SECTION A FROM 1 TO x\n", "c.dat"));
  EXPECT_EQ(wb.messages().texts().back(), "Error: 'x' is not a valid integer value");
  EXPECT_EQ(mf().windowTitle(), "Untitled");
}

}  // namespace test_datum
