#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "app/mainUnit.h"
#include "graph/symbolnames.h"
#include "numlib/colornames.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/selectioncopy.h"
#include "support/qtprint.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_selectioncopy {

constexpr double miss = missingvalue;
constexpr std::int32_t nogroup = missinggroup;

struct copies : testing::Test {
  workbench bench;
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();
  TmyarrayP arr;
  TcolumnsP cols;
  char separator = decimalseparator();

  void SetUp() override { setdecimalseparator('.'); }
  void TearDown() override { setdecimalseparator(separator); }

  void set(int c, int r, const QString& text) { grid.setcell(c, r, text); }
  void type(int c, const QString& t) { set(c, typerow, t); }
  // The messages shown since the last call.
  std::vector<QString> shown() {
    std::vector<QString> out = bench.messages().texts();
    bench.messages().clear();
    return out;
  }
  std::vector<QString> error(const QString& text) { return {"Error: " + text}; }
};

TEST_F(copies, nodataselected) {
  set(8, 20, "5");  // data outside every selection below
  set(1, 1, "t");
  set(2, 2, "u");
  set(3, 1, "v");
  struct {
    int left, top, right, bottom;
  } const selections[] = {
      {4, 3, 7, 10},  // empty data cells
      {1, 1, 3, 2},   // the corner above the row attributes
      {1, 1, 3, 40},  // the row attribute columns
      {1, 1, 20, 2},  // the column type and name rows
  };
  for (auto s : selections) {
    SCOPED_TRACE(testing::Message() << s.left << "," << s.top << " " << s.right << "," << s.bottom);
    bench.selectcells(s.left, s.top, s.right, s.bottom);
    EXPECT_FALSE(form.getarray(arr, false));
    EXPECT_FALSE(arr);
    EXPECT_EQ(shown(), error("No data selected"));
    EXPECT_FALSE(form.getarray(arr, true));
    EXPECT_EQ(shown(), error("No data selected"));
    EXPECT_FALSE(form.getcolumns(cols));
    EXPECT_FALSE(cols);
    EXPECT_EQ(shown(), error("No data columns selected"));
  }

  // A request on a pointer that holds a copy releases it, also when the request fails.
  bench.selectcells(8, 20, 8, 20);
  ASSERT_TRUE(form.getarray(arr, false));
  ASSERT_TRUE(form.getcolumns(cols));
  bench.selectcells(4, 3, 7, 10);
  EXPECT_FALSE(form.getarray(arr, false));
  EXPECT_FALSE(form.getcolumns(cols));
  EXPECT_FALSE(arr);
  EXPECT_FALSE(cols);
  shown();
}

TEST_F(copies, invalidvaluemessage) {
  const QString longnumber(201, '1');
  struct {
    char separator;
    QString text;
    QString message;
  } const cases[] = {
      {'.', "1,234.5", R"(Invalid value "1.234.5" in row r1 column A)"},
      {',', "1,234.5", R"(Invalid value "1,234,5" in row r1 column A)"},
      {'.', "x", R"(Invalid value "X" in row r1 column A)"},
      {'.', "abc", R"(Invalid value "ABC" in row r1 column A)"},
      {'.', QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
       QString::fromUtf8(R"(Invalid value "éTé" in row r1 column A)")},
      {'.',
       QString::fromUtf8("\xc2\xa0"
                         "5"),
       QString::fromUtf8("Invalid value \"\xc2\xa0"
                         "5\" in row r1 column A")},
      {'.', "1E999", R"(Invalid value "1E999" in row r1 column A)"},
      {'.', longnumber, "Invalid value \"" + longnumber + "\" in row r1 column A"},
  };
  set(namecol, 3, "r1");
  bench.selectcells(4, 3, 4, 3);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text.toStdString() + " with " + k.separator);
    setdecimalseparator(k.separator);
    set(4, 3, k.text);
    EXPECT_FALSE(form.getarray(arr, false));
    EXPECT_FALSE(arr);
    EXPECT_EQ(shown(), error(k.message));
    EXPECT_FALSE(form.getcolumns(cols));
    EXPECT_FALSE(cols);
    EXPECT_EQ(shown(), error(k.message));
  }

  // The default row name of grid row 3 is "1".
  set(namecol, 3, "1");
  set(4, 3, "x");
  EXPECT_FALSE(form.getarray(arr, false));
  EXPECT_EQ(shown(), error(R"(Invalid value "X" in row 1 column A)"));

  // 200 characters are still read as a number; blanks around them do not count.
  setdecimalseparator('.');
  set(4, 3, "  " + QString(200, '1') + "\t");
  ASSERT_TRUE(form.getarray(arr, false));
  EXPECT_DOUBLE_EQ(arr->arr[1][1], 1.1111111111111111e199);
}

TEST_F(copies, cellreadings) {
  struct {
    char separator;
    QString text;
    double value;
  } const cases[] = {
      {'.', "?", miss},  {'.', "", miss},      {'.', " ? ", miss}, {'.', "a", 1},
      {'.', "u", 2},     {'.', "g", 4},        {'.', "t", 2},      {'.', "c", 3},
      {'.', "A", 1},     {'.', " 2.5\t", 2.5}, {',', "1.5", 1.5},  {'.', "1,5", 1.5},
      {',', "1,5", 1.5}, {'.', "-3e2", -300},  {'.', "+.5", 0.5},  {'.', "\n7\r", 7},
  };
  // The cell under test lies between two numbers, so that an empty one is inside every copy.
  bench.selectcells(4, 3, 4, 5);
  set(4, 3, "8");
  set(4, 5, "9");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text.toStdString() + " with " + k.separator);
    setdecimalseparator(k.separator);
    set(4, 4, k.text);
    ASSERT_TRUE(form.getarray(arr, false));
    EXPECT_EQ(arr->arr[2][1], k.value);
    ASSERT_TRUE(form.getcolumns(cols));
    ASSERT_EQ(cols->numcolumns, 1);
    EXPECT_EQ(cols->columnlist[0]->vec[2], k.value);
    EXPECT_EQ(cols->columnlist[0]->n, k.value == miss ? 2 : 3);
  }
  EXPECT_TRUE(shown().empty());

  QString s = QString::fromUtf8(
      " \x01\xc3\xa4"
      "b,c\x7f ");
  setdecimalseparator('.');
  form.changecommas(s);
  EXPECT_EQ(s, QString::fromUtf8("\xc3\xa4"
                                 "B.C\x7f"));  // letters beyond ASCII keep their case
}

TEST_F(copies, matrixcopy) {
  const char* const rownames[] = {"r1", "r2", "r3", "r4", "r5"};
  for (int i = 0; i < 5; ++i)
    set(namecol, 3 + i, rownames[i]);
  bench.setcells(colorcol, 3, {"Red", "#80112233", "nonsense", "", "black"});
  bench.setcells(symbolcol, 3, {"Square", "bogus", "", "Star", "Dot"});
  bench.setcells(4, 3, {"1", "2", "3", "", "5"});  // A
  // Column B (5) stays empty.
  type(6, "String");
  bench.setcells(6, 3, {"foo", "bar x", "", "", "Zed"});  // C
  type(7, "Group");
  bench.setcells(7, 3, {"x", "X ", " ? ", "x", "?"});  // D
  type(8, "Ordinal");
  bench.setcells(8, 3, {"10", "?", "30", "", "50"});  // E
  bench.selectcells(4, 3, 8, 7);
  ASSERT_TRUE(form.getarray(arr, false));
  EXPECT_TRUE(shown().empty());

  const Tmyarray& a = *arr;
  EXPECT_EQ(a.firstrow, 3);
  EXPECT_EQ(a.firstcol, 4);
  EXPECT_EQ(a.numrows, 5);
  EXPECT_EQ(a.numcolumns, 2);
  EXPECT_EQ(a.arr.length(), 6);
  EXPECT_EQ(a.arr.width(), 3);
  EXPECT_EQ(matrixcolumn(a, 1), (std::vector<double>{1, 2, 3, miss, 5}));
  EXPECT_EQ(matrixcolumn(a, 2), (std::vector<double>{10, miss, 30, miss, 50}));  // row r4 stays, all missing
  EXPECT_EQ(a.colnames, (QStringList{"A", "E"}));
  EXPECT_EQ(a.datatypes, (QStringList{"-", "Ordinal"}));
  EXPECT_EQ(elements(a.datacolnums), (std::vector<std::int32_t>{4, 8}));
  EXPECT_EQ(a.rownames, (QStringList{"r1", "r2", "r3", "r4", "r5"}));
  EXPECT_EQ(a.rowsymbols, (QStringList{"Square", "Dot", "Dot", "Star", "Dot"}));
  EXPECT_EQ(elements(a.rowcolors),
            (std::vector<Talphacolor>{0xFFFF0000, 0x80112233, 0xFF000000, 0xFF000000, 0xFF000000}));

  EXPECT_EQ(a.numgroups, 1);
  EXPECT_EQ(a.group1name, "D");
  EXPECT_EQ(a.group1names, (QStringList{"x", "?"}));
  EXPECT_EQ(a.numgroups1, 2);
  EXPECT_EQ(elements(a.group1nums), (std::vector<std::int32_t>{1, 1, 2, 1, nogroup}));
  EXPECT_EQ(a.group2names, QStringList{"All"});
  EXPECT_EQ(a.numgroups2, 1);
  EXPECT_EQ(elements(a.group2nums), (std::vector<std::int32_t>(5, 1)));
  EXPECT_TRUE(a.group2name.isEmpty());
  for (const TarrayI* nums : {&a.group3nums, &a.group4nums, &a.group5nums, &a.group6nums})
    EXPECT_EQ(elements(*nums), (std::vector<std::int32_t>(5, 0)));
  for (int n : {a.numgroups3, a.numgroups4, a.numgroups5, a.numgroups6})
    EXPECT_EQ(n, 0);
  for (const QStringList* names : {&a.group3names, &a.group4names, &a.group5names, &a.group6names})
    EXPECT_TRUE(names->isEmpty());

  // The copy keeps its values when the spreadsheet changes.
  set(4, 3, "100");
  EXPECT_EQ(arr->arr[1][1], 1);
}

// A String column is text, left out of the matrix; one whose cells are all numbers was meant as
// values, and a copy for a command that needs numbers refuses it by name rather than leave it out
// unsaid. The column copy keeps it as texts for the windows that take texts.
TEST_F(copies, numberstypedastext) {
  const std::vector<QString> refused = error(
      "Column \"S\" holds text (String): its numbers are read only when its type is not String (or "
      "select the other columns to leave it out)");
  struct {
    const char* name;
    std::vector<QString> cells;  // of the String column, rows 3 on
    bool refusedcopy;
  } const cases[] = {
      {"numbers", {"1", "2.5", "-3E2"}, true},
      {"numbers, a missing cell and ?", {"1", "", "?", "4"}, true},
      {"comma decimals and blanks", {" 1,5", "2 "}, true},
      {"a word among numbers", {"1", "two", "3"}, false},
      // A lone base reads as a number in a numeric column; typed String it is a sequence, text.
      {"bases", {"A", "C", "G", "T"}, false},
      {"a base among numbers", {"1", "A", "3"}, false},
      {"only missing cells", {"?", "?"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int r = 3; r <= 8; ++r)
      for (int col = 4; col <= 5; ++col)
        set(col, r, QString());
    type(4, "-");
    type(5, "String");
    set(5, namerow, "S");
    bench.setcells(4, 3, {"1", "2", "3", "4"});
    for (std::size_t k = 0; k < c.cells.size(); ++k)
      set(5, 3 + static_cast<int>(k), c.cells[k]);
    bench.selectcells(4, 3, 5, 6);
    EXPECT_EQ(form.getarray(arr, false), !c.refusedcopy);
    EXPECT_EQ(shown(), c.refusedcopy ? refused : std::vector<QString>{});
    // A command that takes no numbers (row colours, symbols) copies it as ever.
    ASSERT_TRUE(form.getarray(arr, true));
    EXPECT_EQ(arr->numcolumns, 1);
    EXPECT_TRUE(shown().empty());
    // The column copy keeps the texts; a window that needs numbers drops the other text columns.
    ASSERT_TRUE(form.getcolumns(cols));
    ASSERT_EQ(cols->columnlist.size(), 2u);
    EXPECT_EQ(droptextcolumns(*cols), !c.refusedcopy);
    EXPECT_EQ(shown(), c.refusedcopy ? refused : std::vector<QString>{});
    if (!c.refusedcopy) EXPECT_EQ(cols->numcolumns, 1);
  }
  // Unnamed, the column is named by its number.
  set(5, namerow, QString());
  bench.setcells(5, 3, {"1", "2"});
  bench.selectcells(4, 3, 5, 6);
  EXPECT_FALSE(form.getarray(arr, false));
  const std::vector<QString> said = shown();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said[0].startsWith("Error: Column \"2\" holds text (String)")) << said[0].toStdString();
}

TEST_F(copies, matrixgroupsandblock) {
  // Group and String columns may be the leftmost counted column; empty group cells form a group of
  // their own, and group cells are never read as numbers.
  type(4, "Group");
  bench.setcells(4, 4, {"b", "", "B", "a", "?", ""});
  type(5, "String");
  bench.setcells(5, 4, {"s"});
  bench.setcells(6, 5, {"1", "2", "", "", "", "3"});
  type(7, "Group");
  bench.setcells(7, 4, {"1.5", "q", "1.5", "q", "q", "Q"});
  bench.selectcells(1, 1, 29, 101);
  ASSERT_TRUE(form.getarray(arr, false));
  EXPECT_EQ(arr->firstrow, 4);
  EXPECT_EQ(arr->firstcol, 4);
  EXPECT_EQ(arr->numrows, 7);  // rows 4 to 10
  EXPECT_EQ(matrixcolumn(*arr, 1), (std::vector<double>{miss, 1, 2, miss, miss, miss, 3}));
  EXPECT_EQ(elements(arr->datacolnums), std::vector<std::int32_t>{6});
  EXPECT_EQ(arr->numgroups, 2);
  EXPECT_EQ(arr->group1names, (QStringList{"b", "", "a"}));
  EXPECT_EQ(elements(arr->group1nums), (std::vector<std::int32_t>{1, 2, 1, 3, nogroup, 2, 2}));
  EXPECT_EQ(arr->group2names, (QStringList{"1.5", "q", ""}));
  EXPECT_EQ(elements(arr->group2nums), (std::vector<std::int32_t>{1, 2, 1, 2, 2, 2, 3}));
  EXPECT_EQ(arr->numgroups2, 3);
  EXPECT_EQ(elements(arr->group3nums), (std::vector<std::int32_t>(7, 0)));

  // Case folding goes beyond ASCII: the first spelling met names the group.
  bench.setcells(4, 4, {QString::fromUtf8("\xc3\x84rger"), QString::fromUtf8("\xc3\xa4RGER")});
  ASSERT_TRUE(form.getarray(arr, false));
  EXPECT_EQ(arr->group1names.value(0), QString::fromUtf8("\xc3\x84rger"));
  EXPECT_EQ(arr->group1nums[2], 1);
}

TEST_F(copies, matrixgroupcountandemptydata) {
  // Six group columns are allowed, a seventh is not, but only once every data cell has been read.
  for (int c = 4; c <= 10; ++c) {
    type(c, "Group");
    bench.setcells(c, 3, {"g", "h"});
  }
  bench.setcells(11, 3, {"1", "2"});
  bench.selectcells(5, 3, 11, 4);
  ASSERT_TRUE(form.getarray(arr, false));
  EXPECT_EQ(arr->numgroups, 6);
  EXPECT_EQ(arr->group6name, "G");
  EXPECT_EQ(elements(arr->group6nums), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(arr->numgroups6, 2);

  bench.selectcells(4, 3, 11, 4);
  EXPECT_FALSE(form.getarray(arr, false));
  EXPECT_FALSE(arr);
  EXPECT_EQ(shown(), error("Maximum six group columns allowed"));
  set(11, 4, "two");
  EXPECT_FALSE(form.getarray(arr, false));
  EXPECT_EQ(shown(), error(R"(Invalid value "TWO" in row 2 column H)"));

  // Without a number: an error, unless empty data are accepted.
  set(11, 3, "?");
  set(11, 4, "");
  type(5, "String");
  bench.selectcells(4, 3, 11, 4);
  EXPECT_FALSE(form.getarray(arr, false));
  EXPECT_EQ(shown(), error("No valid data in array"));
  bench.selectcells(4, 3, 5, 4);  // only a Group and a String column
  EXPECT_FALSE(form.getarray(arr, false));
  EXPECT_EQ(shown(), error("No valid data in array"));
  ASSERT_TRUE(form.getarray(arr, true));
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(arr->numcolumns, 0);
  EXPECT_EQ(arr->numrows, 2);
  EXPECT_EQ(arr->arr.length(), 3);
  EXPECT_EQ(arr->arr.width(), 1);
  EXPECT_EQ(arr->datacolnums.length(), 1);
  EXPECT_EQ(arr->numgroups, 1);
  EXPECT_EQ(arr->group1name, "A");
  EXPECT_EQ(arr->group1names, (QStringList{"g", "h"}));
  EXPECT_EQ(elements(arr->group1nums), (std::vector<std::int32_t>{1, 2}));
  bench.selectcells(11, 3, 11, 4);  // a data column of "?" only
  ASSERT_TRUE(form.getarray(arr, true));
  EXPECT_EQ(arr->numcolumns, 1);
  EXPECT_EQ(matrixcolumn(*arr, 1), (std::vector<double>{miss}));
  EXPECT_EQ(arr->group1names, QStringList{"All"});
  EXPECT_EQ(elements(arr->group1nums), std::vector<std::int32_t>{1});
}

TEST_F(copies, columncopy) {
  for (int r = 3; r <= 10; ++r)
    set(4, r, QString::number(r));
  bench.setcells(5, 3, {"1", "?", "2.5"});
  type(6, "String");
  bench.setcells(6, 4, {" Foo ", "", "bar", "ABC"});
  bench.setcells(7, 6, {"7", "", "8"});  // starts below the set's first row
  type(8, "Group");
  bench.setcells(8, 3, {"m", "f", "M"});
  bench.selectcells(4, 3, 8, 10);
  ASSERT_TRUE(form.getcolumns(cols));
  EXPECT_TRUE(shown().empty());

  const Tcolumns& s = *cols;
  EXPECT_EQ(s.firstrow, 3);
  EXPECT_EQ(s.firstcol, 4);
  EXPECT_EQ(s.numrows, 8);
  ASSERT_EQ(s.numcolumns, 4);
  ASSERT_EQ(s.columnlist.size(), 4u);
  const Tcolumn &a = *s.columnlist[0], &b = *s.columnlist[1], &c = *s.columnlist[2], &d = *s.columnlist[3];
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.datatype, "-");
  EXPECT_EQ(a.colnum, 4);
  EXPECT_EQ(a.firstrow, 3);
  EXPECT_EQ(a.nall, 8);
  EXPECT_EQ(a.n, 8);
  EXPECT_EQ(elements(a.vec), (std::vector<double>{3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(b.firstrow, 3);
  EXPECT_EQ(b.nall, 3);
  EXPECT_EQ(b.n, 2);
  EXPECT_EQ(elements(b.vec), (std::vector<double>{1, miss, 2.5}));
  EXPECT_EQ(c.datatype, "String");
  EXPECT_EQ(c.firstrow, 4);
  EXPECT_EQ(c.nall, 4);
  EXPECT_EQ(c.n, 4);
  EXPECT_EQ(c.strings, (QStringList{" Foo ", "", "bar", "ABC"}));
  EXPECT_TRUE(c.vec.empty());
  EXPECT_EQ(d.colnum, 7);
  EXPECT_EQ(d.firstrow, 6);
  EXPECT_EQ(d.nall, 3);
  EXPECT_EQ(d.n, 2);
  EXPECT_EQ(elements(d.vec), (std::vector<double>{7, miss, 8}));
  for (const auto& col : s.columnlist) {
    EXPECT_EQ(col->groupnum1, 0);
    EXPECT_TRUE(col->name2.isEmpty());
  }

  EXPECT_EQ(s.rownames.size(), 8);
  EXPECT_EQ(s.rownames.value(0), "1");
  EXPECT_EQ(s.rowsymbols.value(7), "Dot");
  EXPECT_EQ(elements(s.rowcolors), (std::vector<Talphacolor>(8, 0xFF000000)));
  EXPECT_EQ(s.numgroups, 1);
  EXPECT_EQ(s.group1names, (QStringList{"m", "f", ""}));
  EXPECT_EQ(s.numgroups1, 3);
  EXPECT_EQ(elements(s.group1nums), (std::vector<std::int32_t>{1, 2, 1, 3, 3, 3, 3, 3}));
  EXPECT_EQ(s.group2names, QStringList{"All"});
  EXPECT_EQ(s.numgroups2, 1);
  EXPECT_EQ(elements(s.group2nums), (std::vector<std::int32_t>(8, 1)));
}

TEST_F(copies, columncopyfailures) {
  bench.setcells(4, 3, {"?", "?"});
  bench.setcells(5, 3, {"x"});
  bench.selectcells(4, 3, 5, 4);
  EXPECT_FALSE(form.getcolumns(cols));
  EXPECT_FALSE(cols);
  EXPECT_EQ(shown(), error("No valid data in column A"));  // the columns are read in grid order

  // Silent: a word reads as missing, but a column of words still fails.
  form.getcolumns_silent = true;
  bench.setcells(4, 3, {"word", "2"});
  bench.selectcells(4, 3, 4, 4);
  ASSERT_TRUE(form.getcolumns(cols));
  EXPECT_EQ(elements(cols->columnlist[0]->vec), (std::vector<double>{miss, 2}));
  EXPECT_EQ(cols->columnlist[0]->n, 1);
  bench.selectcells(5, 3, 5, 4);
  EXPECT_FALSE(form.getcolumns(cols));
  EXPECT_EQ(shown(), error("No valid data in column B"));
  form.getcolumns_silent = false;
  bench.selectcells(4, 3, 4, 4);
  EXPECT_FALSE(form.getcolumns(cols));
  EXPECT_EQ(shown(), error(R"(Invalid value "WORD" in row 1 column A)"));

  // Group columns only: success without a column; a third group column is too many.
  for (int c = 6; c <= 8; ++c) {
    type(c, "Group");
    bench.setcells(c, 5, {"p", "q"});
  }
  bench.selectcells(6, 3, 7, 10);
  ASSERT_TRUE(form.getcolumns(cols));
  EXPECT_EQ(cols->numcolumns, 0);
  EXPECT_TRUE(cols->columnlist.empty());
  EXPECT_EQ(cols->firstrow, 5);
  EXPECT_EQ(cols->firstcol, 6);
  EXPECT_EQ(cols->numgroups, 2);
  EXPECT_EQ(cols->group2names, (QStringList{"p", "q"}));
  EXPECT_EQ(elements(cols->group2nums), (std::vector<std::int32_t>{1, 2}));
  bench.selectcells(6, 3, 8, 10);
  EXPECT_FALSE(form.getcolumns(cols));
  EXPECT_FALSE(cols);
  EXPECT_EQ(shown(), error("Maximum two group columns allowed"));
  // A bad data column is reported before the group columns are counted.
  set(9, 5, "?");
  bench.selectcells(6, 3, 9, 10);
  EXPECT_FALSE(form.getcolumns(cols));
  EXPECT_EQ(shown(), error("No valid data in column F"));
}

TEST_F(copies, columnmodeandrowmode) {
  for (int c : {4, 6})
    bench.setcells(c, 3, {"1", "2", "3"});
  set(5, 12, "9");  // in an unmarked column
  bench.selectcolumns({4, 6});
  ASSERT_TRUE(form.getarray(arr, false));
  EXPECT_EQ(arr->firstrow, 3);
  EXPECT_EQ(arr->numrows, 10);  // the unmarked column widens the block
  EXPECT_EQ(elements(arr->datacolnums), (std::vector<std::int32_t>{4, 6}));
  EXPECT_EQ(matrixcolumn(*arr, 2), (std::vector<double>{1, 2, 3, miss, miss, miss, miss, miss, miss, miss}));
  ASSERT_TRUE(form.getcolumns(cols));
  EXPECT_EQ(cols->numrows, 3);
  ASSERT_EQ(cols->numcolumns, 2);
  EXPECT_EQ(cols->columnlist[1]->colnum, 6);
  int top, bottom, left, right;
  EXPECT_EQ(form.boundselected(top, bottom, left, right), 2);
  EXPECT_EQ(std::tuple(top, bottom, left, right), std::tuple(3, 5, 4, 6));

  // The first marked column empty: the unmarked one still sets the block's first column.
  for (int r = 3; r <= 5; ++r)
    set(4, r, "");
  ASSERT_TRUE(form.getarray(arr, false));
  EXPECT_EQ(arr->firstcol, 5);
  EXPECT_EQ(elements(arr->datacolnums), std::vector<std::int32_t>{6});
  ASSERT_TRUE(form.getcolumns(cols));
  EXPECT_EQ(cols->firstcol, 6);

  // Whole rows: the attribute cells in them add nothing.
  bench.setcells(4, 3, {"1", "2", "3"});
  bench.selectrows(4, 5);
  ASSERT_TRUE(form.getarray(arr, false));
  EXPECT_EQ(arr->firstrow, 4);
  EXPECT_EQ(arr->firstcol, 4);
  EXPECT_EQ(arr->numrows, 2);
  EXPECT_EQ(elements(arr->datacolnums), (std::vector<std::int32_t>{4, 6}));
  EXPECT_EQ(matrixcolumn(*arr, 1), (std::vector<double>{2, 3}));
  EXPECT_EQ(form.boundselected(top, bottom, left, right), 2);
  EXPECT_EQ(std::tuple(top, bottom, left, right), std::tuple(4, 5, 4, 6));

  bench.selectcolumns({10});
  EXPECT_EQ(form.boundselected(top, bottom, left, right), 0);
  EXPECT_EQ(std::tuple(top, bottom, left, right),
            std::tuple(2147483647, -2147483647, 2147483647, -2147483647));
  EXPECT_TRUE(shown().empty());
}

TEST_F(copies, splitbygroups) {
  type(4, "Group");
  bench.setcells(4, 3, {"a", "a", "b", "b", "a"});
  type(5, "Group");
  bench.setcells(5, 3, {"x", "y", "x", "x", "?"});
  bench.setcells(6, 3, {"1", "2", "3", "?", "5"});
  bench.selectcells(4, 3, 6, 7);
  ASSERT_TRUE(form.getcolumns(cols));
  TcolumnsP split;
  form.getgroups_ascolumns(cols, split);
  ASSERT_TRUE(split);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(split->numcolumns, 4);
  EXPECT_EQ(split->firstrow, 3);
  EXPECT_EQ(split->firstcol, 4);
  EXPECT_EQ(split->numrows, 5);
  EXPECT_EQ(split->numgroups, 0);
  ASSERT_EQ(split->columnlist.size(), 4u);
  struct {
    const char *name, *name2;
    std::vector<double> values;
    int n;
  } const expected[] = {{"a", "x", {1}, 1}, {"a", "y", {2}, 1}, {"b", "x", {3, miss}, 1}, {"b", "y", {}, 0}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const Tcolumn& col = *split->columnlist[k];
    EXPECT_EQ(col.name, expected[k].name);
    EXPECT_EQ(col.name2, expected[k].name2);
    EXPECT_EQ(col.groupnum1, k / 2 + 1);
    EXPECT_EQ(col.groupnum2, k % 2 + 1);
    EXPECT_EQ(col.colnum, k / 2 + 1);
    EXPECT_EQ(col.datatype, "-");
    EXPECT_EQ(col.firstrow, 3);
    EXPECT_EQ(col.nall, static_cast<int>(expected[k].values.size()));
    EXPECT_EQ(col.n, expected[k].n);
    EXPECT_EQ(elements(col.vec), expected[k].values);
  }
  // The source set is left as it was.
  ASSERT_EQ(cols->numcolumns, 1);
  EXPECT_EQ(elements(cols->columnlist[0]->vec), (std::vector<double>{1, 2, 3, miss, 5}));
  EXPECT_EQ(cols->numgroups1, 2);

  // One pointer for both sets: the split takes the place of its source.
  form.getgroups_ascolumns(cols, cols);
  ASSERT_TRUE(cols);
  ASSERT_EQ(cols->numcolumns, 4);
  EXPECT_EQ(elements(cols->columnlist[2]->vec), (std::vector<double>{3, miss}));
}

TEST_F(copies, splitpairsvalueswiththeirownrows) {
  type(4, "Group");
  bench.setcells(4, 3, {"a", "a", "b", "b", "a", "b"});
  bench.setcells(5, 5, {"1", "2", "3", "4"});  // two rows below the group column
  bench.selectcells(4, 3, 5, 8);
  ASSERT_TRUE(form.getcolumns(cols));
  ASSERT_EQ(cols->columnlist[0]->firstrow, 5);
  TcolumnsP split;
  form.getgroups_ascolumns(cols, split);
  ASSERT_EQ(split->numcolumns, 2);
  EXPECT_EQ(split->columnlist[0]->name, "a");
  EXPECT_EQ(split->columnlist[0]->name2, "All");
  EXPECT_EQ(elements(split->columnlist[0]->vec), (std::vector<double>{3}));
  EXPECT_EQ(elements(split->columnlist[1]->vec), (std::vector<double>{1, 2, 4}));

  // Without group columns: one column "All" of every value.
  bench.selectcells(5, 3, 5, 8);
  ASSERT_TRUE(form.getcolumns(cols));
  form.getgroups_ascolumns(cols, split);
  ASSERT_EQ(split->numcolumns, 1);
  EXPECT_EQ(split->columnlist[0]->name, "All");
  EXPECT_EQ(elements(split->columnlist[0]->vec), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(split->columnlist[0]->n, 4);

  // No numeric first column: a set without columns, and no message.
  bench.selectcells(4, 3, 4, 8);
  ASSERT_TRUE(form.getcolumns(cols));
  ASSERT_EQ(cols->numcolumns, 0);
  form.getgroups_ascolumns(cols, split);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->numcolumns, 0);
  EXPECT_TRUE(split->columnlist.empty());
  type(5, "String");
  bench.selectcells(4, 3, 5, 8);
  ASSERT_TRUE(form.getcolumns(cols));
  form.getgroups_ascolumns(cols, split);
  EXPECT_EQ(split->numcolumns, 0);
  EXPECT_TRUE(shown().empty());
  form.freecolumns(split);
  form.freecolumns(cols);
  EXPECT_FALSE(split);
  EXPECT_FALSE(cols);
}

// The copy as the program made it cell by cell on the calling thread: each cell's text made,
// normalised by changecommas and tested, the columns checked one by one from the top. The copies
// that read blocks of rows on all cores are compared with it.
namespace reference {

enum class kind { missing, number, invalid };

kind readcell(const Tgridmodel& grid, int c, int r, double& value, QString& text) {
  text = grid.cell(c, r);
  changecommas(text);
  if (text.isEmpty() || text == "?") return kind::missing;
  return cellnumber(text, value) ? kind::number : kind::invalid;
}

// The values of columns c0..c1 over rows r0..r1 ([column][row], invalid cells missing) and the
// message of the first invalid cell column by column, empty when there is none.
struct block {
  std::vector<std::vector<double>> values;
  QString error;
};

block read(const Tgridmodel& grid, int c0, int c1, int r0, int r1) {
  block b;
  for (int c = c0; c <= c1; ++c) {
    auto& column = b.values.emplace_back();
    for (int r = r0; r <= r1; ++r) {
      double value = miss;
      QString text;
      const kind k = readcell(grid, c, r, value, text);
      column.push_back(k == kind::number ? value : miss);
      if (k == kind::invalid && b.error.isEmpty())
        b.error = "Error: Invalid value \"" + text + "\" in row " + grid.cell(namecol, r) + " column " +
                  grid.cell(c, namerow);
    }
  }
  return b;
}

}  // namespace reference

// Bit for bit, so that -0 and the missing value count.
bool samebits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Texts of every kind a cell holds; which are numbers is for the reference to say.
QStringList oddtexts() {
  // Missing; nucleotide letters; numbers (and texts that only look like them) as typed; numbers that
  // the sheet holds as numbers; texts; then what is beyond ASCII and the longest numbers.
  QStringList out = QStringLiteral(
                        "?||  | ? |??|"
                        "a|t|c|g|u|A|T|C|G|U|e| a\t|"
                        "1E3|1e3|-0|+5|+.5|-0.0|0|1,5|1.5| 2.5\t|\n7\r|-3e2|007|1.50|.5|5.|inf|nan|-inf|"
                        "Infinity|NaN|1E999|1E-320|1E308|"
                        "0.125|-3|1E-20|123456789012345|12345678901234567|"
                        "x|abc|1,234.5|1.5.2|0x10|1 000|--1|1E")
                        .split(u'|');
  out << QString::fromUtf8("\xc3\xa9") << QString::fromUtf8("\xc2\xa0") + "5" << QString(200, '1')
      << QString(201, '1') << " " + QString(200, '2') + "\t";
  return out;
}

struct largecopies : copies {
  // Columns A.. of rows r1.. from grid row 3 on, every row and column named, the values drawn
  // from texts and held numbers; column q leaves its first and last few rows empty, so that the
  // columns start and end in different blocks.
  void fill(int rows, int columns, const QStringList& texts, std::uint32_t seed) {
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(texts.size()) + 2);
    std::normal_distribution<double> normal(0, 1000);
    Tgridupdate bracket(grid);
    grid.setsize(firstdatacol + columns, firstdatarow + rows);
    for (int r = firstdatarow; r < grid.rowcount(); ++r)
      set(namecol, r, QStringLiteral("r%1").arg(r - firstdatarow + 1));
    for (int q = 0; q < columns; ++q) {
      const int c = firstdatacol + q;
      set(c, typerow, "-");
      set(c, namerow, QStringLiteral("v%1").arg(q + 1));
      const int head = q * 37 % 50 % (rows / 4 + 1), tail = q * 53 % 40 % (rows / 4 + 1);
      for (int i = 0; i < rows; ++i) {
        const int r = firstdatarow + i;
        const int k = pick(draw);
        if (i < head || i >= rows - tail)
          set(c, r, "");
        else if (k < texts.size())
          set(c, r, texts[k]);
        else
          grid.setcellnumber(c, r, normal(draw));
      }
    }
  }
  Tgridselection all(int rows, int columns) const {
    return Tgridselection::cellrange(firstdatacol, firstdatarow, firstdatacol + columns - 1,
                                     firstdatarow + rows - 1);
  }
};

// Sizes on both sides of the cell count from which the copy runs on all cores, with full and short
// last blocks; under both separators, on texts that are all numbers or missing and on all texts.
TEST_F(largecopies, blocksequaltheonecellatatimecopy) {
  struct {
    int rows, columns;
  } const sizes[] = {{7, 3},
                     {static_cast<int>(parallelcopycells) - 1, 1},
                     {copyblockrows, static_cast<int>(parallelcopycells / copyblockrows)},
                     {copyblockrows + 1, static_cast<int>(parallelcopycells / copyblockrows)},
                     {2 * copyblockrows, 16},
                     {3 * copyblockrows - 70, 13}};
  for (char separator : {'.', ','})
    for (bool withinvalid : {false, true})
      for (auto size : sizes) {
        SCOPED_TRACE(testing::Message() << size.rows << " x " << size.columns << " with " << separator
                                        << (withinvalid ? ", invalid texts" : ""));
        setdecimalseparator(separator);
        QStringList texts;
        for (const QString& t : oddtexts()) {
          double value;
          QString normal = t;
          changecommas(normal);
          const bool invalid = !normal.isEmpty() && normal != "?" && !cellnumber(normal, value);
          if (withinvalid || !invalid) texts << t;
        }
        grid.setsize(0, 0);
        fill(size.rows, size.columns, texts, 160 + size.rows);
        const Tgridselection selection = all(size.rows, size.columns);
        int top = INT_MAX, bottom = 0;
        for (int c = firstdatacol; c < firstdatacol + size.columns; ++c)
          for (int r = firstdatarow; r < grid.rowcount(); ++r)
            if (!grid.cellempty(c, r)) {
              top = std::min(top, r);
              bottom = std::max(bottom, r);
            }
        const reference::block expected =
            reference::read(grid, firstdatacol, firstdatacol + size.columns - 1, top, bottom);
        ASSERT_EQ(expected.error.isEmpty(), !withinvalid);

        const bool made = getarray(grid, selection, arr, false);
        if (withinvalid) {
          EXPECT_FALSE(made);
          EXPECT_EQ(shown(), std::vector<QString>{expected.error});
        } else {
          ASSERT_TRUE(made);
          ASSERT_EQ(arr->firstrow, top);
          ASSERT_EQ(arr->numrows, bottom - top + 1);
          ASSERT_EQ(arr->numcolumns, size.columns);
          int differ = 0;
          for (int j = 1; j <= size.columns; ++j)
            for (int i = 1; i <= arr->numrows; ++i)
              differ += !samebits(arr->arr[i][j], expected.values[j - 1][i - 1]);
          EXPECT_EQ(differ, 0);
        }

        // The silent column copy reads every cell (an invalid one as missing); the other one fails
        // on the first invalid cell, as the matrix copy does.
        for (bool silent : {true, false}) {
          const bool ok = getcolumns(grid, selection, silent, cols);
          if (!silent && withinvalid) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(shown(), std::vector<QString>{expected.error});
            continue;
          }
          ASSERT_TRUE(ok);
          ASSERT_EQ(cols->numcolumns, size.columns);
          int differ = 0;
          for (int q = 0; q < size.columns; ++q) {
            const Tcolumn& col = *cols->columnlist[q];
            const std::vector<double>& values = expected.values[q];
            int first = 0, last = static_cast<int>(values.size()) - 1;
            while (grid.cellempty(col.colnum, top + first))
              ++first;
            while (grid.cellempty(col.colnum, top + last))
              --last;
            ASSERT_EQ(col.firstrow, top + first);
            ASSERT_EQ(col.nall, last - first + 1);
            int n = 0;
            for (int k = 1; k <= col.nall; ++k) {
              const double want = values[first + k - 1];
              differ += !samebits(col.vec[k], want);
              n += want != miss;
            }
            EXPECT_EQ(col.n, n);
          }
          EXPECT_EQ(differ, 0);
        }
        EXPECT_TRUE(shown().empty());
      }
}

// Which failure a large copy reports when several blocks hold one: the first a check column by
// column from the top meets.
TEST_F(largecopies, firstfailureacrossblocks) {
  const int rows = 3 * copyblockrows, columns = 12;
  struct {
    std::vector<std::pair<int, int>> bad;  // (column, row) from 1, a text that is no number
    std::vector<int> nodata;               // columns whose cells are all "?"
    const char* matrix;                    // the message of the matrix copy
    const char* column;                    // and of the column copy, when it differs
  } const cases[] = {
      {{{4, 10}, {2, 2900}}, {}, R"(Invalid value "X2" in row r2900 column v2)", nullptr},
      {{{2, 2900}, {2, 1100}}, {}, R"(Invalid value "X2" in row r1100 column v2)", nullptr},
      {{{2, 1100}, {2, 1050}, {3, 1}}, {}, R"(Invalid value "X2" in row r1050 column v2)", nullptr},
      {{{12, rows}}, {}, R"(Invalid value "X12" in row r3072 column v12)", nullptr},
      {{{5, 2000}}, {3}, R"(Invalid value "X5" in row r2000 column v5)", "No valid data in column v3"},
      {{{2, 2000}}, {3}, R"(Invalid value "X2" in row r2000 column v2)", nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.matrix);
    grid.setsize(0, 0);
    fill(rows, columns, {"1", "2.5", "?"}, 7);
    for (int q : k.nodata)
      for (int r = firstdatarow; r < firstdatarow + rows; ++r)
        set(firstdatacol + q - 1, r, "?");
    for (auto [c, r] : k.bad)
      set(firstdatacol + c - 1, firstdatarow + r - 1, QStringLiteral(" x%1").arg(c));
    EXPECT_FALSE(getarray(grid, all(rows, columns), arr, false));
    EXPECT_EQ(shown(), error(k.matrix));
    EXPECT_FALSE(getcolumns(grid, all(rows, columns), false, cols));
    EXPECT_EQ(shown(), error(k.column ? k.column : k.matrix));
  }
}

// The names, symbols and colours of the rows, read in blocks when there are many rows.
TEST_F(largecopies, rowattributesinblocks) {
  const QStringList colours = {"Black", "Red", "red", "#FF0000", "#12345678", "nonsense", "", "Blue", "#"};
  const QStringList symbols = {"Dot", "Square", "square", "Bogus", "", "Fill triang", "Image 8"};
  for (int rows : {50, static_cast<int>(parallelcopycells / 3) + 1}) {
    SCOPED_TRACE(rows);
    grid.setsize(0, 0);
    fill(rows, 1, {"1"}, 3);
    std::mt19937 draw(rows);
    QString colour;
    for (int r = firstdatarow; r < grid.rowcount(); ++r) {
      // Runs of one colour, as sheets have them, and a name that is now a number, now a text.
      if (draw() % 4 == 0) colour = colours[draw() % colours.size()];
      set(colorcol, r, colour);
      set(symbolcol, r, symbols[draw() % symbols.size()]);
      if (draw() % 2) grid.setcellnumber(namecol, r, r * 0.5);
    }
    ASSERT_TRUE(getarray(grid, all(rows, 1), arr, false));
    ASSERT_TRUE(getcolumns(grid, all(rows, 1), false, cols));
    ASSERT_EQ(arr->numrows, rows);
    int differ = 0;
    for (int i = 1; i <= rows; ++i) {
      const int r = firstdatarow + i - 1;
      const QString colour = grid.cell(colorcol, r);
      const Talphacolor want =
          colour.isEmpty() ? opaqueblack : colorfromtext(colour.toStdString()).value_or(opaqueblack);
      const QString symbol = grid.cell(symbolcol, r);
      const QString name = grid.cell(namecol, r), wantsymbol = isplotsymbolname(symbol) ? symbol : "Dot";
      for (auto* copy : {&arr->rownames, &cols->rownames})
        differ += copy->at(i - 1) != name;
      for (auto* copy : {&arr->rowsymbols, &cols->rowsymbols})
        differ += copy->at(i - 1) != wantsymbol;
      differ += (arr->rowcolors[i] != want) + (cols->rowcolors[i] != want);
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(arr->rownames.size(), rows);
    EXPECT_EQ(cols->rowsymbols.size(), rows);
  }
}

}  // namespace test_selectioncopy
