/*
 * Checks which columns and rows removeuninformative takes out of a grid. The tests fill cells from
 * row 3 down, pass one set of kinds for rows and one for columns, and then read names, values and
 * counts to see what moved left or up. Columns are judged first, rows on what is left of them.
 * SetUp gives a grid of 30 columns and 102 rows, on which the expected counts rest.
 */
#include <gtest/gtest.h>

#include "sheet/gridmodel.h"
#include "sheet/removenodataUnit.h"

using namespace lumo;

namespace test_removenodata {

// The flags stand in the order all zero, all missing, singleton, constant. In the calls below the
// row set comes before the column set.
constexpr Tuninformative none{}, allzero{true, false, false, false}, allmissing{false, true, false, false},
    singleton{false, false, true, false}, constant{false, false, false, true};

struct uninformative : testing::Test {
  Tgridmodel grid;
  void SetUp() override { grid.initializeGrid(); }
  void put(int c, int r, std::initializer_list<QString> texts) {
    for (const QString& t : texts)
      grid.setcell(c, r++, t);
  }
  std::vector<QString> names(int count) const {
    std::vector<QString> out;
    for (int c = firstdatacol; c < firstdatacol + count; ++c)
      out.push_back(grid.cell(c, namerow));
    return out;
  }
};

using strings = std::vector<QString>;

TEST_F(uninformative, whichcolumnsgo) {
  struct testcase {
    std::vector<QString> cells;
    Tuninformative kinds;
    bool goes;
  };
  // Missing cells are skipped, so "0", "0", "?" is all zero. Letters compare as nucleotides here,
  // unlike in the row pass: "A" equals "a" but not "c". A column without cells stays whatever is
  // ticked.
  const testcase cases[] = {
      {{"0", "0", "?"}, allzero, true},
      {{"0", "0", "?"}, allmissing, false},
      {{"?", "?"}, allzero, true},
      {{"?", "?"}, allmissing, true},
      {{"5", "0", "0"}, singleton, true},
      {{"5", "0", "0"}, allzero, false},
      {{"5", "0", "5"}, singleton, false},
      {{"5", "5", "5"}, constant, true},
      {{"5", "5", "6"}, constant, false},
      {{"x", "y"}, constant, true},
      {{"A", "a"}, constant, true},
      {{"A", "c"}, constant, false},
      {{"0", "t"}, allzero, false},
      {{" 0", "0"}, allzero, false},
      {{"5", "", "?", "5"}, constant, true},
      {{}, {true, true, true, true}, false},
      {{"0", "1"}, none, false},
  };
  for (const testcase& t : cases) {
    // Googletest runs SetUp once per test, but a removed column shifts its neighbours, so the next
    // case needs a new grid.
    SetUp();
    int r = firstdatarow;
    for (const QString& cell : t.cells)
      grid.setcell(5, r++, cell);
    // Four different values fit none of the kinds, so a count of 29 means that column 5 alone
    // went.
    put(4, 3, {"1", "2", "3", "4"});
    removeuninformative(grid, none, t.kinds);
    const bool gone = grid.cell(5, namerow) != "B";
    EXPECT_EQ(gone, t.goes) << t.cells.size() << " cells from "
                            << (t.cells.empty() ? "" : t.cells[0].toStdString());
    EXPECT_EQ(grid.colcount(), gone ? 29 : 30);
  }
}

TEST_F(uninformative, groupcolumnsstayandneighbourcolumnsallgo) {
  put(4, 3, {"0", "0"});
  put(5, 3, {"0", "0"});
  put(6, 3, {"0", "0"});
  put(7, 3, {"1", "2"});
  grid.setcell(6, typerow, "Group");
  grid.setheadericon(6, "g_blue");
  removeuninformative(grid, none, allzero);
  EXPECT_EQ(names(3), strings({"C", "D", "E"}));
  EXPECT_EQ(grid.headericon(4), "g_blue");
  EXPECT_EQ(grid.colcount(), 28);
}

TEST_F(uninformative, rowsarejudgedontheremainingcolumns) {
  // Column 5 is constant and goes first; row 3 then holds only a zero.
  put(4, 3, {"0", "1", "0"});
  put(5, 3, {"7", "7", "7"});
  put(6, 5, {"3", "4"});
  removeuninformative(grid, allzero, constant);
  // Row 3 loses its 7 and keeps a single 0, so it goes. Row 5 stays, as it still has the 3 of old
  // column 6.
  EXPECT_EQ(grid.rowcount(), 101);
  EXPECT_EQ(grid.cell(4, 3), "1");
  EXPECT_EQ(grid.cell(namecol, 3), "2");
  EXPECT_EQ(grid.cell(4, 4), "0");
  EXPECT_EQ(grid.cell(5, 4), "3");
  EXPECT_EQ(grid.cell(namecol, 101 - 1), "99");
}

TEST_F(uninformative, agrouplabelisanonzerovalueintherowpass) {
  grid.setcell(4, typerow, "Group");
  put(4, 3, {"g1", "g1"});
  put(5, 3, {"0", "0"});
  put(6, 3, {"0", "5"});
  removeuninformative(grid, allzero, none);
  EXPECT_EQ(grid.rowcount(), 102);
  // Row 3 reads g1, 0, 0 and has one nonzero value, the label; row 4 reads g1, 0, 5 and has two.
  removeuninformative(grid, singleton, none);
  EXPECT_EQ(grid.rowcount(), 101);
  EXPECT_EQ(grid.cell(6, 3), "5");
}

TEST_F(uninformative, lettersarenonumbersintherowpass) {
  // Read as a nucleotide, A would be 2 and the first row no more constant than the second.
  put(4, 3, {"A", "2"});
  put(5, 3, {"5", "5"});
  removeuninformative(grid, constant, none);
  EXPECT_EQ(grid.rowcount(), 101);
  EXPECT_EQ(grid.cell(4, 3), "2");
}

TEST_F(uninformative, emptyrowsandanuntickedwindowchangenothing) {
  put(4, 3, {"0"});
  removeuninformative(grid, none, none);
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(grid.colcount(), 30);
  removeuninformative(grid, {true, true, true, true}, none);
  EXPECT_EQ(grid.rowcount(), 101);
  EXPECT_EQ(grid.cell(namecol, 3), "2");
}

}  // namespace test_removenodata
