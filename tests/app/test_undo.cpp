/*
 * Drives Edit > Undo and Edit > Redo through the main window and checks the history behind them.
 * undostatelist mixes snapshots of the whole grid with records of single typed cells, and undopt
 * is the index of the state now shown. Going back to a record means restoring the nearest snapshot
 * before it and replaying the records up to it. Writes made straight into the model leave no
 * records, so the tests call undosave() afterwards to store the result as a state of its own.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "app/mainUnit.h"
#include "app/menudispatch.h"
#include "app/menutable.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_undo {

// bench must stay the first member: form and grid are references into its window and are bound in
// the order of declaration.
struct undobench : testing::Test {
  workbench bench;
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();

  std::vector<QString> shown() { return bench.messages().texts(); }
  // Undo or Redo, and the messages it showed.
  std::vector<QString> run(const char* path) {
    // Cleared first, so the returned list holds nothing but what this one command showed.
    bench.messages().clear();
    EXPECT_EQ(bench.command(path).status, workbench::outcome::ran) << path;
    return shown();
  }
  std::vector<QString> undo() { return run("Edit/Undo"); }
  std::vector<QString> redo() { return run("Edit/Redo"); }
};

const std::vector<QString> none;
const std::vector<QString> cannotundo{"Error: Cannot undo"};
const std::vector<QString> cannotredo{"Error: Cannot redo"};

TEST_F(undobench, nothingtoundoorredoafterstart) {
  // Both menu items stay enabled with an empty history; the user learns from the error message
  // that there is nothing to undo.
  QAction* undoitem = menuaction(form, *findmenuitem("Edit/Undo"));
  EXPECT_TRUE(undoitem->isEnabled());
  EXPECT_EQ(undoitem->shortcut(), QKeySequence("Ctrl+Z"));
  EXPECT_TRUE(menuaction(form, *findmenuitem("Edit/Redo"))->isEnabled());
  EXPECT_EQ(form.undopt, 0);
  EXPECT_FALSE(form.dirtyflag);
  EXPECT_EQ(form.undostatelist.count(), 1);  // the snapshot of the empty sheet
  EXPECT_EQ(undo(), cannotundo);
  EXPECT_EQ(redo(), cannotredo);
  EXPECT_EQ(form.undopt, 0);
  EXPECT_FALSE(form.dirtyflag);
  EXPECT_EQ(grid.rowcount(), 102);
}

TEST_F(undobench, typedcellundoneandredone) {
  // Column 4 and row 3 are the first data cell, A1: columns 0 to 3 and rows 0 to 2 hold names and
  // attributes.
  bench.typeincell(4, 3, "5");
  EXPECT_EQ(grid.cell(4, 3), "5");
  EXPECT_TRUE(form.dirtyflag);
  EXPECT_EQ(undo(), none);
  EXPECT_EQ(grid.cell(4, 3), "");
  EXPECT_EQ(form.undopt, 0);
  EXPECT_TRUE(form.dirtyflag);  // undo never clears it
  EXPECT_EQ(redo(), none);
  EXPECT_EQ(grid.cell(4, 3), "5");
  EXPECT_EQ(form.undopt, 1);
}

TEST_F(undobench, newentrydiscardswhatcouldberedone) {
  bench.typeincell(4, 3, "1");
  bench.typeincell(5, 3, "2");
  EXPECT_EQ(undo(), none);
  EXPECT_EQ(grid.cell(4, 3), "1");  // the earlier record is replayed on the start snapshot
  EXPECT_EQ(grid.cell(5, 3), "");
  // After the undo undopt is 1, so this entry takes the place of the record for (5, 3) and leaves
  // nothing to redo.
  bench.typeincell(6, 3, "3");
  EXPECT_EQ(redo(), cannotredo);
  EXPECT_EQ(grid.cell(5, 3), "");
  EXPECT_EQ(grid.cell(6, 3), "3");
}

TEST_F(undobench, tensnapshotsarekept) {
  // Each drop stores a snapshot. With the one from the start that makes 12, of which the two
  // oldest are trimmed. The ten left have nine steps between them, so the tenth undo is refused.
  for (int i = 0; i < 11; ++i)
    form.MainGridBeforeColumnDrop(6, 4);
  EXPECT_EQ(form.undostatelist.count(), 10);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(undo(), none) << i;
  EXPECT_EQ(undo(), cannotundo);
  EXPECT_EQ(form.undopt, 0);
}

TEST_F(undobench, cellrecordsoutlivethesnapshottrimmedbeforethem) {
  bench.typeincell(4, 3, "x");
  // The list would be the start snapshot, the record and ten drop snapshots. That is eleven
  // snapshots, one too many, so the first goes and 11 entries remain.
  for (int i = 0; i < 10; ++i)
    form.MainGridBeforeColumnDrop(6, 4);
  // The start snapshot went; the record typed after it stays, with no snapshot before it.
  ASSERT_EQ(form.undostatelist.count(), 11);
  EXPECT_FALSE(form.undostatelist[0].wholegrid);
  EXPECT_EQ(form.undostatelist[0].cellstring, "x");
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(undo(), none) << i;
  // Nine steps back from index 10 end at the snapshot of the first drop. Index 0 is a cell record
  // with no snapshot to replay it on, so the next undo is refused and must leave undopt where it
  // is.
  EXPECT_EQ(form.undopt, 1);
  EXPECT_EQ(undo(), cannotundo);
  EXPECT_EQ(form.undopt, 1);
  EXPECT_TRUE(form.doundo);
  EXPECT_EQ(grid.cell(5, 3), "x");  // as the first drop left it
}

TEST_F(undobench, largesheetstillmarkedchangedandcellsrecorded) {
  // The limit is not a plain cell count: 1001 rows of 30 columns are refused a snapshot, while
  // 1000 by 1000 is accepted in the test below.
  grid.setrowcount(1001);
  form.undosave(true);
  EXPECT_EQ(form.undostatelist.count(), 1);  // no snapshot of a grid this large
  EXPECT_TRUE(form.dirtyflag);
  bench.typeincell(4, 3, "x");
  bench.typeincell(5, 3, "y");
  EXPECT_EQ(form.undostatelist.count(), 3);
  // Goes back to the record of "x", replayed on the start snapshot. The growth to 1001 rows was
  // never stored, so the row count falls back to 102.
  EXPECT_EQ(undo(), none);
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(grid.cell(4, 3), "x");
  EXPECT_EQ(grid.cell(5, 3), "");
}

TEST_F(undobench, snapshotatthesizelimitistaken) {
  // Columns come first in setsize(). The count goes from 1 to 2 here and stays at 2 once there is
  // one column too many.
  grid.setsize(1000, 1000);
  form.undosave(false);
  EXPECT_EQ(form.undostatelist.count(), 2);
  grid.setsize(1001, 1000);
  form.undosave(false);
  EXPECT_EQ(form.undostatelist.count(), 2);
}

TEST_F(undobench, restoreclearswhatliesoutsidethestoredblock) {
  form.setWindowTitle("one.dat");
  for (auto [c, r, t] : {std::tuple{4, 3, "1"}, {5, 3, "2"}, {4, 4, "3"}, {5, 4, "4"}})
    grid.setcell(c, r, t);
  grid.setcell(colorcol, 4, "Red");
  grid.setbackground(colorcol, 4, 0xFFFF0000);
  form.undosave(true);

  // A command writes into the model, with no cell records.
  form.setWindowTitle("two.dat");
  // These writes lie below, to the right of and in the headers around the stored 2 by 2 block,
  // where a restore that copied back just that block would leave them standing.
  grid.setcell(4, 10, "7");
  grid.setcell(8, 3, "7");
  grid.setcell(namecol, 12, "zz");
  grid.setcell(colorcol, 4, "Blue");
  grid.setbackground(colorcol, 4, 0xFF0000FF);
  grid.setcell(6, typerow, "Group");
  grid.setheadericon(6, "g_blue");
  form.undosave(true);

  EXPECT_EQ(undo(), none);
  // Outside the block the defaults must return: black, Dot, type "-", and the row's own number as
  // its name, which for row 12 is 12 - 2 = 10.
  EXPECT_EQ(grid.cell(4, 10), "");
  EXPECT_EQ(grid.cell(8, 3), "");
  EXPECT_EQ(grid.cell(colorcol, 12), "Black");
  EXPECT_EQ(grid.background(colorcol, 12), 0xFF000000u);
  EXPECT_EQ(grid.cell(symbolcol, 12), "Dot");
  EXPECT_EQ(grid.cell(namecol, 12), "10");
  EXPECT_EQ(grid.cell(6, typerow), "-");
  EXPECT_EQ(grid.headericon(6), "");
  EXPECT_EQ(grid.cell(6, namerow), "C");
  EXPECT_EQ(grid.cell(colorcol, 4), "Red");
  EXPECT_EQ(grid.background(colorcol, 4), 0xFFFF0000u);
  EXPECT_EQ(grid.cell(4, 3), "1");
  EXPECT_EQ(grid.cell(5, 4), "4");
  // The window title belongs to the snapshot and follows undo and redo like the cells.
  EXPECT_EQ(form.windowTitle(), "one.dat");

  EXPECT_EQ(redo(), none);
  EXPECT_EQ(grid.cell(4, 10), "7");
  EXPECT_EQ(grid.cell(8, 3), "7");
  EXPECT_EQ(grid.headericon(6), "g_blue");
  EXPECT_EQ(grid.background(colorcol, 4), 0xFF0000FFu);
  EXPECT_EQ(form.windowTitle(), "two.dat");
}

TEST_F(undobench, undobringsbackremovedrowsandcolumns) {
  // Each cell holds its own row index, so the last of the 102 rows must come back as "101".
  for (int r = 3; r < grid.rowcount(); ++r)
    grid.setcell(4, r, QString::number(r));
  grid.setcell(colorcol, 101, "Lime");
  grid.setcell(namecol, 101, "last");
  // Column 29 is the last of the 30, so the name sits at the very edge of what the restore has to
  // rebuild.
  grid.setcell(40 - 11, namerow, "Zed");
  form.undosave(false);
  grid.setsize(10, 50);  // a command removed rows and columns
  form.undosave(false);
  EXPECT_EQ(undo(), none);
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_EQ(grid.cell(4, 101), "101");
  EXPECT_EQ(grid.cell(colorcol, 101), "Lime");
  // No background was set for this cell; the colour follows from the name "Lime".
  EXPECT_EQ(grid.background(colorcol, 101), 0xFF00FF00u);
  EXPECT_EQ(grid.background(namecol, 101), 0xFFFAEBD7u);
  EXPECT_EQ(grid.cell(namecol, 101), "last");
  EXPECT_EQ(grid.cell(29, namerow), "Zed");
  // The attribute rows and columns stay hidden.
  EXPECT_EQ(form.MainGrid->rowheight(typerow), 0);
  EXPECT_EQ(form.MainGrid->colwidth(colorcol), 0);
  EXPECT_EQ(form.MainGrid->colwidth(29), 80);
}

TEST_F(undobench, scrollpositionisrestored) {
  form.show();
  bench.processevents();
  form.MainGrid->scrolltotopleft(6, 50);
  // Stops here if the window did not scroll, since the checks after the undo would then prove
  // nothing.
  ASSERT_EQ(form.MainGrid->toprow(), 50);
  ASSERT_EQ(form.MainGrid->leftcol(), 6);
  form.undosave(false);
  form.MainGrid->scrolltotopleft(4, 3);
  form.undosave(false);
  EXPECT_EQ(undo(), none);
  EXPECT_EQ(form.MainGrid->toprow(), 50);
  EXPECT_EQ(form.MainGrid->leftcol(), 6);
}

TEST_F(undobench, restorerepaintsonce) {
  for (int r = 3; r < 60; ++r)
    grid.setcell(4 + r % 20, r, "v");
  form.undosave(true);
  for (int r = 3; r < 60; ++r)
    grid.setcell(5 + r % 20, r, "w");
  form.undosave(true);
  int repaints = 0;
  auto count = [&] { ++repaints; };
  // Connected after the writes above, so their signals are not counted. Both signals share one
  // counter: the restore may announce itself by either, but once in total, not per cell.
  QObject::connect(&grid, &QAbstractItemModel::dataChanged, &form, count);
  QObject::connect(&grid, &QAbstractItemModel::modelReset, &form, count);
  EXPECT_EQ(undo(), none);
  EXPECT_EQ(repaints, 1);
}

}  // namespace test_undo
