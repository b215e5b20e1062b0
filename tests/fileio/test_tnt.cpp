/*
 * Checks reading a TNT matrix: after xread come a title, the number of characters and the number
 * of taxa, then a name and a state string per taxon. readtntfile returns 0 on success and 2 for a
 * file it refuses, which the open command then hands to the text import.
 */
#include <gtest/gtest.h>

#include "app/mainUnit.h"
#include "fileio/tntUnit.h"
#include "sheet/gridmodel.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_tnt {

using cells = std::vector<QString>;

class tnt : public test::sheetfiletest {
protected:
  int read(const QByteArray& content) {
    mf().initializeGrid();
    return mf().readtntfile(file(content, "m.tnt"));
  }
};

TEST_F(tnt, matrix) {
  // Five characters and three taxa give 4 + 5 columns and 3 + 3 rows. A dash is stored as ?, and
  // states beyond the fifth are ignored.
  ASSERT_EQ(read("xread\n'matrix1'\n5 3\nalpha 01-1a\nbeta\t11111\ngamma 000001111\n;\nproc/;\n"), 0);
  EXPECT_EQ(grid().rowcount(), 6);
  EXPECT_EQ(grid().colcount(), 9);
  EXPECT_EQ(row(2, 4, 8), (cells{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(row(3, 1, 8), (cells{"Black", "Dot", "alpha", "0", "1", "?", "1", "a"}));
  EXPECT_EQ(row(4, 3, 8), (cells{"beta", "1", "1", "1", "1", "1"}));
  EXPECT_EQ(row(5, 3, 8), (cells{"gamma", "0", "0", "0", "0", "0"}));

  ASSERT_EQ(read("xread t 3 2\na 01\nb 012"), 0);  // a short state string leaves cells empty
  EXPECT_EQ(row(3, 3, 6), (cells{"a", "0", "1", ""}));
  EXPECT_EQ(row(4, 3, 6), (cells{"b", "0", "1", "2"}));
}

TEST_F(tnt, filesitdoesnotread) {
  EXPECT_EQ(read("xread;\n"), 2);
  EXPECT_EQ(read("xread t 3 2\na 012\n"), 2);  // the file ends before the last taxon
  EXPECT_TRUE(istntfile(file("xread;\n", "x.tnt")));
  EXPECT_FALSE(istntfile(file(" xread\n", "x.tnt")));
  EXPECT_TRUE(openedastext(file("xread;\n5 3\n", "semi.tnt")));

  // 5 is taken as the title and 3 as the character count, so a lands where the taxon count
  // belongs.
  wb.open(file("xread\n5 3\na 01010\n", "c.tnt"));  // no title: the counts shift
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{"Error: 'a' is not a valid integer value"});
}

TEST_F(tnt, badcounts) {
  // A refused count leaves the grid at its fresh size of 102 rows and 30 columns.
  for (const QByteArray& content : {QByteArray("xread t 100000 100000\na 0\nb 1\n"),
                                    QByteArray("xread t 5 -1\n"), QByteArray("xread t 5 400\na 01010\n")}) {
    EXPECT_EQ(read(content), 2) << content.toStdString();
    EXPECT_EQ(grid().rowcount(), 102);
    EXPECT_EQ(grid().colcount(), 30);
    EXPECT_TRUE(openedastext(file(content, "big.tnt")));
  }
}

}  // namespace test_tnt
