// The Rearrange commands of the Edit menu that reshape the spreadsheet, run from the menu.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_rearrange {

struct rearrange : testing::Test {
  workbench bench;
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();

  // The fixture's first line is the type row, its second the names, each row led by its name. It is
  // the state an Undo goes back to.
  void sheet(const QString& fixture) {
    bench.fill(fixture, namecol, typerow);
    form.fixgrid();
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      setcellwithrules(grid, c, typerow, grid.cell(c, typerow));
    form.undosave(false);
  }
  void run(const QString& path) {
    ASSERT_EQ(bench.command(path).status, workbench::outcome::ran) << path.toStdString();
    bench.processevents();
  }
  // Grid row r from column c0 to c1.
  QStringList row(int r, int c0, int c1) const {
    QStringList out;
    for (int c = c0; c <= c1; ++c)
      out << grid.cell(c, r);
    return out;
  }
  // Data row i (1 for the first) from data column 1 to m.
  QStringList datarow(int i, int m) const { return row(namerow + i, firstdatacol, namecol + m); }
  QStringList names(int m) const { return row(namerow, firstdatacol, namecol + m); }
  QStringList rownames(int n) const {
    QStringList out;
    for (int r = firstdatarow; r < firstdatarow + n; ++r)
      out << grid.cell(namecol, r);
    return out;
  }
  // Exit asks about the unsaved change, answered No.
  void expectexitasks() {
    bench.messages().queue(false);
    run("File/Exit");
    EXPECT_EQ(bench.messages().questions,
              std::vector<QString>{"There are unsaved changes. Do you really want to quit?"});
    bench.messages().questions.clear();
  }
};

TEST_F(rearrange, transposeswapsrowsandcolumnsandtwicerestoresthem) {
  sheet("\tGroup\t-\t-\nname\tc1\tc2\tc3\nr1\t1\t2\t3\nr2\t4\t5\t6");
  setcellwithrules(grid, colorcol, 3, "Red");
  form.undosave(false);
  ASSERT_EQ(grid.headericon(4), "g_blue");
  const int undopt = form.undopt;
  form.dirtyflag = false;
  run("Edit/Rearrange/Transpose");
  EXPECT_EQ(grid.rowcount(), 7);
  EXPECT_EQ(grid.colcount(), 7);
  EXPECT_EQ(names(2), QStringList({"r1", "r2"}));
  EXPECT_EQ(rownames(4), QStringList({"c1", "c2", "c3", "4"}));
  EXPECT_EQ(datarow(1, 3), QStringList({"1", "4", ""}));
  EXPECT_EQ(datarow(2, 3), QStringList({"2", "5", ""}));
  EXPECT_EQ(datarow(3, 3), QStringList({"3", "6", ""}));
  EXPECT_EQ(datarow(4, 3), QStringList({"", "", ""}));
  EXPECT_EQ(row(typerow, 4, 6), QStringList({"-", "-", "-"}));
  EXPECT_EQ(grid.headericon(4), "");
  EXPECT_EQ(grid.cell(colorcol, 3), "Black");
  EXPECT_EQ(grid.background(colorcol, 3), opaqueblack);
  EXPECT_TRUE(form.dirtyflag);
  EXPECT_EQ(form.undopt, undopt + 1);

  run("Edit/Rearrange/Transpose");
  EXPECT_EQ(names(3), QStringList({"c1", "c2", "c3"}));
  EXPECT_EQ(rownames(2), QStringList({"r1", "r2"}));
  EXPECT_EQ(datarow(1, 3), QStringList({"1", "2", "3"}));
  EXPECT_EQ(datarow(2, 3), QStringList({"4", "5", "6"}));

  run("Edit/Undo");
  run("Edit/Undo");
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(row(typerow, 4, 6), QStringList({"Group", "-", "-"}));
  EXPECT_EQ(grid.cell(colorcol, 3), "Red");
  EXPECT_EQ(datarow(2, 3), QStringList({"4", "5", "6"}));
}

TEST_F(rearrange, groupedcolumnsandrowstomultivar) {
  sheet("\t-\t-\t-\t-\nname\tp\tq\tr\ts\n1\ta1\ta2\ta3\ta4\n2\tb1\tb2\tb3\tb4");
  const int undopt = form.undopt;
  // Refused sizes change nothing and say nothing.
  bench.messages().queue(QString("0"));
  bench.messages().queue(QString("x"));
  bench.messages().queue(cancel{});
  for (int i = 0; i < 3; ++i)
    run("Edit/Rearrange/Grouped columns to multivar ...");
  EXPECT_EQ(datarow(1, 4), QStringList({"a1", "a2", "a3", "a4"}));
  EXPECT_EQ(form.undopt, undopt);
  EXPECT_TRUE(bench.messages().texts().empty());

  bench.messages().queue(QString("2"));
  run("Edit/Rearrange/Grouped columns to multivar ...");
  EXPECT_EQ(datarow(1, 4), QStringList({"a1", "a2", "b1", "b2"}));
  EXPECT_EQ(datarow(2, 4), QStringList({"a3", "a4", "b3", "b4"}));
  EXPECT_EQ(names(4), QStringList({"p", "q", "r", "s"}));
  EXPECT_EQ(form.undopt, undopt + 1);
  run("Edit/Undo");
  EXPECT_EQ(datarow(2, 4), QStringList({"b1", "b2", "b3", "b4"}));

  // A group size above the number of columns leaves no group: the data are emptied.
  bench.messages().queue(QString("5"));
  run("Edit/Rearrange/Grouped columns to multivar ...");
  EXPECT_EQ(datarow(1, 4), QStringList({"", "", "", ""}));
  EXPECT_EQ(grid.colcount(), 30);
}

// At 10^5 rows the sheet is sized from what is written (it once grew to rows x (rows x k + 4)
// cells and ran out of memory), and a result the sheet cannot hold is refused with the limit.
TEST_F(rearrange, groupedcolumnsatfullsizefittheresult) {
  constexpr int nrows = 100000, ncols = 60;
  grid.setsize(firstdatacol + ncols, firstdatarow + nrows);
  for (int r = 0; r < nrows; ++r)
    for (int c = 0; c < ncols; ++c)
      grid.setcell(firstdatacol + c, firstdatarow + r, QString::number(r * 100 + c));
  const int undopt = form.undopt;
  // One group of 60 columns: 4 rows of 100,000 x 60 + 4 columns, by hand 24,000,016 cells.
  bench.messages().queue(QString("60"));
  run("Edit/Rearrange/Grouped columns to multivar ...");
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>(
                {"Error: The spreadsheet holds at most 20,000,000 cells; the result has 24,000,016"}));
  EXPECT_EQ(grid.rowcount(), firstdatarow + nrows);
  EXPECT_EQ(grid.colcount(), firstdatacol + ncols);
  EXPECT_EQ(grid.cell(firstdatacol + 59, firstdatarow + nrows - 1), QString::number(99999 * 100 + 59));
  EXPECT_EQ(form.undopt, undopt);

  // Groups of two: 30 rows of the 100,000 old rows side by side, 200,004 columns.
  bench.messages().clear();
  bench.messages().queue(QString("2"));
  run("Edit/Rearrange/Grouped columns to multivar ...");
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_EQ(grid.rowcount(), firstdatarow + 30);
  EXPECT_EQ(grid.colcount(), firstdatacol + 2 * nrows);
  // Data row g, data column (r - 1) 2 + p holds old row r, column (g - 1) 2 + p.
  EXPECT_EQ(datarow(1, 4), QStringList({"0", "1", "100", "101"}));
  EXPECT_EQ(grid.cell(namecol + 2 * nrows, namerow + 30), QString::number(99999 * 100 + 59));
  EXPECT_EQ(grid.cell(namecol + 2 * nrows - 1, namerow + 30), QString::number(99999 * 100 + 58));
}

// Columns and rows the grid gains are named by their column and data-row numbers.
TEST_F(rearrange, groupedcolumnsgrowthesheet) {
  // Three rows of two columns, one column per group: 2 rows of 3 columns, one column more.
  sheet("\t-\t-\nname\tp\tq\n1\t1\t2\n2\t3\t4\n3\t5\t6");
  grid.setsize(6, 6);
  bench.messages().queue(QString("1"));
  run("Edit/Rearrange/Grouped columns to multivar ...");
  EXPECT_EQ(grid.colcount(), 7);
  EXPECT_EQ(grid.rowcount(), 6);
  EXPECT_EQ(datarow(1, 3), QStringList({"1", "3", "5"}));
  EXPECT_EQ(datarow(2, 3), QStringList({"2", "4", "6"}));
  EXPECT_EQ(datarow(3, 3), QStringList({"", "", ""}));
  EXPECT_EQ(grid.cell(6, namerow), "6");
  EXPECT_EQ(grid.cell(6, typerow), "-");
  EXPECT_EQ(grid.background(6, namerow), antiquewhite);

  // One row of three columns: three rows, two more.
  form.initializeGrid();
  sheet("\t-\t-\t-\nname\tp\tq\tr\n1\t1\t2\t3");
  grid.setsize(7, 4);
  bench.messages().queue(QString("1"));
  run("Edit/Rearrange/Grouped columns to multivar ...");
  EXPECT_EQ(grid.rowcount(), 6);
  EXPECT_EQ(grid.colcount(), 7);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(datarow(i, 2), QStringList({QString::number(i), ""}));
  EXPECT_EQ(row(4, colorcol, namecol), QStringList({"Black", "Dot", "2"}));
  EXPECT_EQ(row(5, colorcol, namecol), QStringList({"Black", "Dot", "3"}));
  EXPECT_EQ(grid.background(colorcol, 5), opaqueblack);
  EXPECT_EQ(grid.background(namecol, 5), antiquewhite);
}

TEST_F(rearrange, groupedrowsdropanunfinishedgroup) {
  sheet("\t-\t-\nname\tp\tq\n1\t11\t12\n2\t21\t22\n3\t31\t32\n4\t41\t42\n5\t51\t52");
  bench.messages().queue(QString("2"));
  run("Edit/Rearrange/Grouped rows to multivar ...");
  EXPECT_EQ(datarow(1, 4), QStringList({"11", "12", "21", "22"}));
  EXPECT_EQ(datarow(2, 4), QStringList({"31", "32", "41", "42"}));
  EXPECT_EQ(datarow(3, 4), QStringList({"", "", "", ""}));
  EXPECT_EQ(row(namerow, 6, 7), QStringList({"C", "D"}));
  EXPECT_TRUE(bench.messages().texts().empty());
}

TEST_F(rearrange, tablesofpairsandobservations) {
  sheet("\t-\t-\nname\tu\tv\n1\tA\tx\n2\tA\ty\n3\tB\tx\n4\tA\tx");
  form.dirtyflag = false;
  run("Edit/Rearrange/Value pairs to matrix");
  EXPECT_EQ(grid.rowcount(), 5);
  EXPECT_EQ(grid.colcount(), 6);
  EXPECT_EQ(names(2), QStringList({"x", "y"}));
  EXPECT_EQ(rownames(2), QStringList({"A", "B"}));
  EXPECT_EQ(datarow(1, 2), QStringList({"2", "1"}));
  EXPECT_EQ(datarow(2, 2), QStringList({"1", "0"}));
  expectexitasks();
  run("Edit/Undo");
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(datarow(4, 2), QStringList({"A", "x"}));

  form.initializeGrid();
  sheet("\t-\t-\t-\nname\tu\tv\tw\n1\tA\tx\t5\n2\tB\ty\t7");
  form.dirtyflag = false;
  run("Edit/Rearrange/Observations to contingency table");
  EXPECT_EQ(names(2), QStringList({"x", "y"}));
  EXPECT_EQ(rownames(2), QStringList({"A", "B"}));
  EXPECT_EQ(datarow(1, 2), QStringList({"5", "?"}));
  EXPECT_EQ(datarow(2, 2), QStringList({"?", "7"}));
  expectexitasks();
  run("Edit/Undo");
  EXPECT_EQ(datarow(1, 3), QStringList({"A", "x", "5"}));
}

TEST_F(rearrange, tablesofanemptysheethavenodatacells) {
  for (const char* command :
       {"Edit/Rearrange/Value pairs to matrix", "Edit/Rearrange/Observations to contingency table"}) {
    SCOPED_TRACE(command);
    form.initializeGrid();
    run(command);
    EXPECT_EQ(grid.rowcount(), 3);
    EXPECT_EQ(grid.colcount(), 4);
  }
}

TEST_F(rearrange, stackgroupedrowsintocolumns) {
  sheet("\tGroup\t-\t-\nname\tg\tv\tw\n1\ta\t1\t2\n2\tb\t3\t\n3\ta\t5\t6\n4\t?\t7\t8");
  ASSERT_TRUE(bench.select("all"));
  const int undopt = form.undopt;
  run("Edit/Rearrange/Stack grouped rows into columns");
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_EQ(names(4), QStringList({"v", "w", "v", "w"}));
  EXPECT_EQ(row(typerow, 4, 7), QStringList({"-", "-", "-", "-"}));
  EXPECT_EQ(grid.headericon(4), "");
  EXPECT_EQ(datarow(1, 5), QStringList({"1", "2", "3", "?", ""}));
  EXPECT_EQ(datarow(2, 5), QStringList({"5", "6", "", "", ""}));
  EXPECT_EQ(datarow(3, 5), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(datarow(4, 5), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(rownames(2), QStringList({"1", "2"}));
  EXPECT_EQ(form.undopt, undopt + 1);
  run("Edit/Undo");
  EXPECT_EQ(datarow(2, 3), QStringList({"b", "3", ""}));
}

}  // namespace test_rearrange
