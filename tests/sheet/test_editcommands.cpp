/*
 * Runs the sheet's edit commands, from copy and paste to sort, find and replace, directly on a
 * grid model without a window. A test writes cells into a fresh grid, describes the target by a
 * selection or a position, calls the command and reads the cells back. Row 0 and column 0 are
 * headers; rows 1 and 2 hold type and name, columns 1 to 3 colour, symbol and row name, and data
 * starts at column 4, row 3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "sheet/editcommands.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"

using namespace lumo;

namespace test_editcommands {

// First column and row open to editing: with attributes hidden the data cells alone, with
// attributes shown everything but the header row and column.
constexpr Tsheetarea hidden{4, 3}, shown{1, 1};

struct sheet : testing::Test {
  Tgridmodel grid;
  // Each test starts with 30 columns and 102 rows; data row r is named r - 2, with colour Black
  // and symbol Dot.
  void SetUp() override { grid.initializeGrid(); }
  void put(int c, int r, std::initializer_list<QString> texts) {
    for (const QString& t : texts)
      grid.setcell(c, r++, t);
  }
  std::vector<QString> column(int c, int r0, int r1) const {
    std::vector<QString> out;
    for (int r = r0; r <= r1; ++r)
      out.push_back(grid.cell(c, r));
    return out;
  }
  // Takes the present column count, so build the selection again after columns are added or
  // removed.
  Tgridselection wholerows(int top, int bottom) const {
    return Tgridselection::rows(top, bottom, grid.colcount() - 1);
  }
  Tgridselection wholecolumns(std::set<int> marked) const {
    return Tgridselection::columns(std::move(marked), grid.rowcount() - 1);
  }
};

using strings = std::vector<QString>;

TEST_F(sheet, copytextjoinsbytabsandcrlfwithoutalastlineend) {
  put(4, 3, {"1", "3"});
  put(5, 3, {"2", "4"});
  EXPECT_EQ(selectiontext(grid, Tgridselection::cellrange(4, 3, 5, 4)), "1\t2\r\n3\t4");
  EXPECT_TRUE(selectiontext(grid, wholerows(5, 5)).startsWith("3\tBlack\tDot\t3\t\t"));
  // Only the marked columns of a column selection, each from its header cell down.
  EXPECT_TRUE(selectiontext(grid, wholecolumns({4, 6})).startsWith("A\tC\r\n-\t-\r\nA\tC\r\n1\t\r\n3\t\r\n"));
}

TEST_F(sheet, cutemptiesonlythecellsthatarenotfixed) {
  put(4, 3, {"1", "3"});
  put(5, 3, {"2", "4"});
  EXPECT_TRUE(cutcells(grid, Tgridselection::cellrange(4, 3, 5, 4), hidden));
  EXPECT_EQ(column(4, 3, 4), strings({"", ""}));
  EXPECT_EQ(column(5, 3, 4), strings({"", ""}));

  put(4, 5, {"7"});
  // A whole-row selection reaches into the hidden attributes, which keep their values, as does the
  // row header.
  EXPECT_TRUE(cutcells(grid, wholerows(5, 5), hidden));
  EXPECT_EQ(grid.cell(4, 5), "");
  EXPECT_EQ(grid.cell(colorcol, 5), "Black");
  EXPECT_EQ(grid.cell(0, 5), "3");
  // Shown attributes can be cut; the emptied colour cell is black.
  grid.setcell(colorcol, 6, "Red");
  // Without a colour other than black here, the check after the cut would prove nothing.
  grid.setbackground(colorcol, 6, 0xFFFF0000);
  EXPECT_TRUE(cutcells(grid, wholerows(6, 6), shown));
  EXPECT_EQ(grid.cell(colorcol, 6), "");
  EXPECT_EQ(grid.background(colorcol, 6), opaqueblack);
  EXPECT_EQ(grid.cell(0, 6), "4");
  // False, because the selected cells were already empty and nothing changed.
  EXPECT_FALSE(cutcells(grid, Tgridselection::cellrange(4, 7, 5, 8), hidden));
}

TEST_F(sheet, pasteatthelastcolumngrowsthegridandnamesthenewcolumns) {
  // Starting at column 29, four cells need 29 + 4 = 33 columns, so three are added. The result
  // counts the cells written, 3 * 4 = 12, and CRLF and LF both end a line.
  EXPECT_EQ(pastetext(grid, 29, 3, hidden, "1\t2\t3\t4\r\n5\t6\t7\t8\n9\t10\t11\t12"), 12);
  EXPECT_EQ(grid.colcount(), 33);
  EXPECT_EQ(grid.rowcount(), 102);
  for (int c : {30, 31, 32}) {
    // Columns added by a paste are named by their grid index, unlike inserted ones, which get c
    // and the data number.
    EXPECT_EQ(grid.cell(c, namerow), QString::number(c));
    EXPECT_EQ(grid.cell(c, typerow), "-");
    EXPECT_EQ(grid.background(c, typerow), antiquewhite);
    EXPECT_EQ(grid.background(c, namerow), antiquewhite);
  }
  EXPECT_EQ(grid.cell(29, namerow), "Z");
  EXPECT_EQ(column(29, 3, 5), strings({"1", "5", "9"}));
  EXPECT_EQ(column(32, 3, 5), strings({"4", "8", "12"}));
  EXPECT_EQ(column(namecol, 3, 5), strings({"1", "2", "3"}));
}

TEST_F(sheet, pastebelowthelastrowgivesthenewrowstheirattributes) {
  // Row 101 is the last one, so b and c need two new rows. A lone CR ends a line too.
  EXPECT_EQ(pastetext(grid, 4, 101, hidden, "a\r\nb\rc"), 3);
  EXPECT_EQ(grid.rowcount(), 104);
  EXPECT_EQ(column(4, 101, 103), strings({"a", "b", "c"}));
  EXPECT_EQ(grid.cell(colorcol, 102), "Black");
  EXPECT_EQ(grid.cell(symbolcol, 102), "Dot");
  EXPECT_EQ(grid.cell(namecol, 102), "100");
  EXPECT_EQ(grid.cell(namecol, 103), "101");
  EXPECT_EQ(grid.background(colorcol, 103), opaqueblack);
  EXPECT_EQ(grid.background(symbolcol, 103), antiquewhite);
  EXPECT_EQ(grid.background(namecol, 103), antiquewhite);
}

TEST_F(sheet, pastekeepsthecellrulesandstartsafterthefixedcells) {
  // A line end at the very end starts no line.
  EXPECT_EQ(pastetext(grid, 0, 0, hidden, "x\n"), 1);
  // A paste aimed at the header corner is moved to the first editable cell.
  EXPECT_EQ(grid.cell(4, 3), "x");
  EXPECT_EQ(grid.cell(4, 4), "");
  EXPECT_EQ(grid.cell(0, 0), "");

  // An unknown colour name becomes Black, and the shorter second line reaches just the colour
  // column.
  pastetext(grid, 1, 3, shown, "Blak\tStar\tfirst\r\nRed");
  EXPECT_EQ(grid.cell(colorcol, 3), "Black");
  EXPECT_EQ(grid.background(colorcol, 3), opaqueblack);
  EXPECT_EQ(grid.cell(symbolcol, 3), "Star");
  EXPECT_EQ(grid.cell(namecol, 3), "first");
  EXPECT_EQ(grid.cell(colorcol, 4), "Red");
  EXPECT_EQ(grid.background(colorcol, 4), 0xFFFF0000u);

  // Types pasted into the type row also set the icons in the column headers.
  pastetext(grid, 5, 1, shown, "Group\tString");
  EXPECT_EQ(grid.headericon(5), "g_blue");
  EXPECT_EQ(grid.headericon(6), "s_blue");
  EXPECT_EQ(pastetext(grid, 4, 3, hidden, ""), 0);
}

TEST_F(sheet, fillsetseveryselectedcellbutnevertheheaders) {
  put(4, 3, {"1", "3"});
  put(5, 3, {"2", "4"});
  fillcells(grid, Tgridselection::cellrange(4, 3, 5, 4), "0");
  EXPECT_EQ(column(4, 3, 5), strings({"0", "0", ""}));
  EXPECT_EQ(column(5, 3, 5), strings({"0", "0", ""}));

  // The value goes into attributes as well; in the colour column it also sets the background, and
  // the row header is left alone.
  fillcells(grid, wholerows(7, 7), "Red");
  EXPECT_EQ(grid.cell(0, 7), "5");
  EXPECT_EQ(grid.cell(colorcol, 7), "Red");
  EXPECT_EQ(grid.background(colorcol, 7), 0xFFFF0000u);
  EXPECT_EQ(grid.cell(29, 7), "Red");

  // A column fill covers the type row and runs to the last row, 101; the header cell keeps its
  // letter.
  fillcells(grid, wholecolumns({6}), "Group");
  EXPECT_EQ(grid.cell(6, 0), "C");
  EXPECT_EQ(grid.cell(6, typerow), "Group");
  EXPECT_EQ(grid.headericon(6), "g_blue");
  EXPECT_EQ(grid.cell(6, 101), "Group");
}

TEST_F(sheet, insertedrowstakethecolourandsymboloftherowabove) {
  grid.setcell(colorcol, 9, "Red");
  grid.setcell(symbolcol, 9, "Star");
  // Returns the first new row. New names are r plus the data number, so row 10 gives r8, while
  // existing rows take their names along: 8 is now in row 12.
  EXPECT_EQ(insertsheetrows(grid, 10, 2), 10);
  EXPECT_EQ(grid.rowcount(), 104);
  EXPECT_EQ(column(namecol, 9, 12), strings({"7", "r8", "r9", "8"}));
  for (int r : {10, 11}) {
    EXPECT_EQ(grid.cell(colorcol, r), "Red");
    EXPECT_EQ(grid.background(colorcol, r), 0xFFFF0000u);
    EXPECT_EQ(grid.cell(symbolcol, r), "Star");
    EXPECT_EQ(grid.background(namecol, r), antiquewhite);
  }
  // Not above the first data row, where the defaults stand.
  EXPECT_EQ(insertsheetrows(grid, 0, 1), 3);
  EXPECT_EQ(grid.cell(namecol, 3), "r1");
  EXPECT_EQ(grid.cell(colorcol, 3), "Black");
  EXPECT_EQ(grid.cell(symbolcol, 3), "Dot");
  EXPECT_EQ(grid.cell(namecol, 4), "1");
  EXPECT_EQ(insertsheetrows(grid, 5, 0), 5);
  EXPECT_EQ(grid.rowcount(), 105);
  // A count the grid cannot hold fails before anything moves.
  EXPECT_THROW(insertsheetrows(grid, 5, std::numeric_limits<int>::max()), rangeerror);
  EXPECT_THROW(insertsheetcolumns(grid, 5, std::numeric_limits<int>::max()), rangeerror);
  EXPECT_EQ(grid.rowcount(), 105);
  EXPECT_EQ(grid.colcount(), 30);
  // The throw must not leave the grid in its updating state.
  EXPECT_FALSE(grid.updating());
  EXPECT_EQ(grid.cell(namecol, 5), "2");
}

TEST_F(sheet, insertedcolumnsarenumericandnamedbytheirdatanumber) {
  grid.setcell(4, typerow, "Group");
  grid.setheadericon(4, "g_blue");
  EXPECT_EQ(insertsheetcolumns(grid, 0, 1), 4);
  EXPECT_EQ(grid.colcount(), 31);
  EXPECT_EQ(grid.cell(4, typerow), "-");
  // The data number is 4 - 3 = 1. The Group type and its icon move to column 5 with the old column
  // and are not passed on.
  EXPECT_EQ(grid.cell(4, namerow), "c1");
  EXPECT_EQ(grid.headericon(4), "");
  EXPECT_EQ(grid.background(4, namerow), antiquewhite);
  EXPECT_EQ(grid.cell(5, namerow), "A");
  EXPECT_EQ(grid.headericon(5), "g_blue");
  // A position equal to the column count appends; the second new column, 32, is data column 29.
  EXPECT_EQ(insertsheetcolumns(grid, 31, 2), 31);
  EXPECT_EQ(grid.cell(32, namerow), "c29");
}

TEST_F(sheet, removedeleteswholerowsandthemarkedwholecolumnsonly) {
  // Refused are a block of cells, rows that include the name row, and columns that include an
  // attribute column. A refusal is complete, so row 4 and column 5 stay too.
  EXPECT_FALSE(removeselected(grid, Tgridselection::cellrange(4, 3, 6, 6)));
  EXPECT_FALSE(removeselected(grid, wholerows(2, 4)));
  EXPECT_FALSE(removeselected(grid, wholecolumns({3, 5})));
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(grid.colcount(), 30);

  EXPECT_TRUE(removeselected(grid, wholerows(5, 6)));
  EXPECT_EQ(grid.rowcount(), 100);
  EXPECT_EQ(column(namecol, 4, 5), strings({"2", "5"}));
  // Columns 4 and 6 are marked; column 5 between them stays.
  EXPECT_TRUE(removeselected(grid, wholecolumns({4, 6})));
  EXPECT_EQ(grid.colcount(), 28);
  EXPECT_EQ(grid.cell(4, namerow), "B");
  EXPECT_EQ(grid.cell(5, namerow), "D");
}

TEST_F(sheet, sortascendingmovestherowswiththeirnamesandputsemptykeyslast) {
  put(5, 3, {"10", "9", "abc", "?", "", "9"});
  sortsheetrows(grid, 5, false);
  // Numbers come first by value, 9 before 10, then text, then empty cells.
  EXPECT_EQ(column(5, 3, 8), strings({"9", "9", "10", "?", "abc", ""}));
  EXPECT_EQ(column(namecol, 3, 8), strings({"2", "6", "1", "4", "3", "5"}));
  // Row headers do not travel with the rows; they still count from 1.
  EXPECT_EQ(column(0, 3, 8), strings({"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(grid.cell(namecol, 101), "99");
}

TEST_F(sheet, sortdescendingkeepstheheaderrowsontop) {
  grid.setcell(5, typerow, "Ordinal");
  grid.setheadericon(5, "o_blue");
  grid.setcell(colorcol, 4, "Red");
  grid.setbackground(colorcol, 4, 0xFFFF0000);
  put(5, 3, {"3", "", "10", "2"});
  sortsheetrows(grid, 5, true);
  // Not a plain reversal: the three header rows stay and empty keys still go last.
  EXPECT_EQ(column(5, 0, 7), strings({"B", "Ordinal", "B", "10", "3", "2", "", ""}));
  EXPECT_EQ(grid.headericon(5), "o_blue");
  EXPECT_EQ(column(namecol, 3, 6), strings({"3", "1", "4", "2"}));
  EXPECT_EQ(grid.cell(colorcol, 6), "Red");
  EXPECT_EQ(grid.background(colorcol, 6), 0xFFFF0000u);

  put(6, 3, {"b", "a", "c"});
  sortsheetrows(grid, 6, true);
  EXPECT_EQ(column(6, 0, 5), strings({"C", "-", "C", "c", "b", "a"}));
}

TEST(sortorder, sortsthenontransitivecycledeterministicallywithoutlosingrows) {
  std::vector<QString> keys;
  // 2 precedes 10 as numbers, 10 precedes 1a and 1a precedes 2 as text, which makes a circle.
  // std::sort has undefined behaviour with such an order, so the sort must not rely on a
  // consistent comparison.
  const QString cycle[] = {"2", "10", "1a"};
  for (int i = 0; i < 10000; ++i)
    keys.push_back(cycle[i % 3]);
  keys.push_back("");
  std::mt19937 random(7);
  std::shuffle(keys.begin(), keys.end(), random);
  for (bool descending : {false, true}) {
    const std::vector<int> order = sortorder(keys, descending);
    EXPECT_EQ(sortorder(keys, descending), order);
    // Sorted indices must read 0, 1, 2 and so on, which proves that no row is lost or doubled.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i)
      ASSERT_EQ(sorted[i], i);
    EXPECT_EQ(keys[order.back()], "");
  }
  // Equal keys keep their order.
  EXPECT_EQ(sortorder({"5", "x", "5", "", "x", "5.0"}, false), std::vector<int>({0, 2, 5, 1, 4, 3}));
  // Text leads here, yet equal keys keep their order and the empty key stays last; 5 and 5.0 are
  // equal by value.
  EXPECT_EQ(sortorder({"5", "x", "5", "", "x", "5.0"}, true), std::vector<int>({1, 4, 0, 2, 5, 3}));
}

TEST_F(sheet, sortkeycolumnisthefirstselectedcolumnwithdataorthenamecolumn) {
  put(6, 4, {"1"});
  put(8, 4, {"2"});
  // Column 4 has no data in the selected rows, so column 6 is taken. The last argument decides
  // whether the name column may qualify.
  EXPECT_EQ(sortkeycolumn(grid, Tgridselection::cellrange(4, 3, 8, 5), false), 6);
  // There is no data in rows 5 and 6, and 0 stands for no key column.
  EXPECT_EQ(sortkeycolumn(grid, Tgridselection::cellrange(4, 5, 8, 6), false), 0);
  EXPECT_EQ(sortkeycolumn(grid, wholecolumns({4, 8}), false), 8);
  EXPECT_EQ(sortkeycolumn(grid, Tgridselection::cellrange(3, 3, 3, 9), false), 0);
  EXPECT_EQ(sortkeycolumn(grid, Tgridselection::cellrange(3, 3, 3, 9), true), 3);
  EXPECT_EQ(sortkeycolumn(grid, Tgridselection::cellrange(1, 3, 6, 9), true), 3);
  EXPECT_EQ(sortkeycolumn(grid, wholecolumns({3}), true), 3);
  EXPECT_EQ(sortkeycolumn(grid, wholecolumns({2, 6}), true), 6);
}

TEST(findmatch, optionsandtheemptykeyword) {
  struct testcase {
    const char *cell, *find;
    bool casesensitive, wholeword, expected;
  };
  // The word empty matches an empty cell whatever its case or the options, and not a cell with
  // text.
  for (auto [cell, find, cs, ww, expected] :
       {testcase{"xABy", "ab", false, false, true}, testcase{"xABy", "ab", true, false, false},
        testcase{"xABy", "AB", true, false, true}, testcase{"123", "12", false, true, false},
        testcase{"123", "12", false, false, true}, testcase{"ab", "AB", false, true, true},
        testcase{"ab", "AB", true, true, false}, testcase{"", "EMPTY", false, false, true},
        testcase{"", "empty", true, true, true}, testcase{"x", "Empty", false, false, false},
        testcase{"", "x", false, false, false}})
    EXPECT_EQ(cellmatches(cell, find, {cs, ww}), expected) << cell << " / " << find;
}

TEST_F(sheet, findstepscolumnbycolumnandwraps) {
  put(4, 10, {"x", "x"});
  put(5, 7, {"x"});
  // sc and sr hold the start shared by both directions, which findcell moves on after a hit; c and
  // r receive the hit.
  int sc = 4, sr = 3, c = 0, r = 0;
  // Column 4 is searched downwards before column 5, then the search wraps to the top.
  const std::pair<int, int> expected[] = {{4, 10}, {4, 11}, {5, 7}, {4, 10}};
  for (auto [ec, er] : expected) {
    ASSERT_TRUE(findcell(grid, "X", {}, hidden, true, sc, sr, c, r));
    EXPECT_EQ(std::make_pair(c, r), std::make_pair(ec, er));
  }
  EXPECT_EQ(std::make_pair(sc, sr), std::make_pair(4, 11));
  // Backwards from the shared start: the cell below the last match first, then the match.
  ASSERT_TRUE(findcell(grid, "x", {}, hidden, false, sc, sr, c, r));
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(4, 11));
  ASSERT_TRUE(findcell(grid, "x", {}, hidden, false, sc, sr, c, r));
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(4, 10));
  ASSERT_TRUE(findcell(grid, "x", {}, hidden, false, sc, sr, c, r));
  // Going backwards above the first match wraps to the end of the sheet, where (5, 7) comes first.
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(5, 7));
}

TEST_F(sheet, findwithoutamatchleavesthestartandfindsemptycells) {
  put(4, 3, {"1", "2"});
  int sc = 4, sr = 3, c = -1, r = -1;
  EXPECT_FALSE(findcell(grid, "zz", {}, hidden, true, sc, sr, c, r));
  EXPECT_FALSE(findcell(grid, "zz", {}, hidden, false, sc, sr, c, r));
  EXPECT_EQ(std::make_pair(sc, sr), std::make_pair(4, 3));
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(-1, -1));
  ASSERT_TRUE(findcell(grid, "empty", {}, hidden, true, sc, sr, c, r));
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(4, 5));
  // The type row and the colour column are searched while shown, never the headers.
  sc = 1;
  sr = 1;
  ASSERT_TRUE(findcell(grid, "black", {}, shown, true, sc, sr, c, r));
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(1, 3));
  sc = 4;
  sr = 1;
  ASSERT_TRUE(findcell(grid, "-", {}, shown, true, sc, sr, c, r));
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(4, 1));
  EXPECT_FALSE(findcell(grid, "Color", {}, shown, true, sc, sr, c, r));
  // A start left outside the sheet begins at the first searchable cell.
  sc = 500;
  ASSERT_TRUE(findcell(grid, "1", {true, true}, hidden, true, sc, sr, c, r));
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(4, 3));
}

TEST_F(sheet, replacechangesonlytheselectedcells) {
  put(4, 3, {"1,5", "2,25,1", "x"});
  put(5, 3, {"7,5"});
  // Counts changed cells, not replacements: 2,25,1 has two commas but adds one.
  EXPECT_EQ(replacecells(grid, wholecolumns({4}), ",", ".", {}), 2);
  EXPECT_EQ(column(4, 3, 5), strings({"1.5", "2.25.1", "x"}));
  EXPECT_EQ(grid.cell(5, 3), "7,5");
  EXPECT_EQ(replacecells(grid, wholecolumns({4}), "zz", ".", {}), 0);
  // An empty search text matches nothing; empty cells are addressed by the word empty instead.
  EXPECT_EQ(replacecells(grid, wholecolumns({4}), "", ".", {}), 0);

  EXPECT_EQ(replacecells(grid, Tgridselection::cellrange(4, 5, 5, 6), "empty", "0", {}), 3);
  EXPECT_EQ(column(4, 5, 6), strings({"x", "0"}));
  EXPECT_EQ(column(5, 5, 6), strings({"0", "0"}));

  put(6, 3, {"A", "ab", "xABy"});
  // With the whole-word option A matches and ab does not.
  EXPECT_EQ(replacecells(grid, wholecolumns({6}), "a", "b", {false, true}), 1);
  EXPECT_EQ(column(6, 3, 5), strings({"b", "ab", "xABy"}));
  // With case respected, ab matches but xABy does not; the next call ignores case and changes the
  // AB inside it.
  EXPECT_EQ(replacecells(grid, wholecolumns({6}), "ab", "-", {true, false}), 1);
  EXPECT_EQ(replacecells(grid, wholecolumns({6}), "ab", "-", {false, false}), 1);
  EXPECT_EQ(column(6, 3, 5), strings({"b", "-", "x-y"}));

  EXPECT_EQ(replacecells(grid, wholerows(7, 7), "Black", "Red", {}), 1);
  EXPECT_EQ(grid.background(colorcol, 7), 0xFFFF0000u);
  // The row's name is replaced, its header cell is not.
  EXPECT_EQ(replacecells(grid, wholerows(7, 7), "5", "6", {}), 1);
  EXPECT_EQ(grid.cell(namecol, 7), "6");
  EXPECT_EQ(grid.cell(0, 7), "5");
}

}  // namespace test_editcommands
