/*
 * Exercises the undo history directly on grids, without menu commands. Snapshots hold a block of
 * cell texts with the cursor and caption and can be written back to a grid, while the list keeps
 * them beside records of single cells. Each call of record takes the current position and returns
 * the new one, which has to be passed on to the next call.
 */
#include <gtest/gtest.h>

#include "sheet/gridmodel.h"
#include "sheet/undohistory.h"

using namespace lumo;

TEST(undohistory, snapshotkeepseverytextofitsblock) {
  Tgridmodel grid;
  grid.initializeGrid();
  grid.setcell(4, 3, QString::fromUtf8("µ-Größe"));
  grid.setcell(6, 10, "x");
  grid.setcell(5, 3, "");
  undostateP whole = takesnapshot(grid, false, {7, 9, "caption"});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->maxrow, 101);
  EXPECT_EQ(whole->maxcol, 29);
  EXPECT_EQ(whole->cursrow, 7);
  EXPECT_EQ(whole->curscol, 9);
  EXPECT_EQ(whole->formcaption, "caption");
  EXPECT_EQ(whole->stringlistlist.text(4, 3), QString::fromUtf8("µ-Größe"));
  EXPECT_EQ(whole->stringlistlist.text(5, 3), QString());
  EXPECT_EQ(whole->stringlistlist.text(6, 10), QString("x"));
  EXPECT_EQ(whole->stringlistlist.text(29, 101), QString());
  EXPECT_EQ(whole->stringlistlist.text(1, 1), QString());  // the empty corner of the attribute cells
  EXPECT_EQ(whole->stringlistlist.text(3, 101), QString("99"));

  undostateP used = takesnapshot(grid, true, {});
  // The block ends at the cell (6, 10) set above; the row names, which reach down to row 101, do
  // not count as used.
  EXPECT_EQ(used->maxrow, 10);
  EXPECT_EQ(used->maxcol, 6);
  Tgridmodel empty;
  empty.initializeGrid();
  undostateP none = takesnapshot(empty, true, {});
  EXPECT_EQ(none->maxrow, 0);
  EXPECT_EQ(none->maxcol, 0);
}

TEST(undohistory, tinygridsrestorewithoutattributecells) {
  Tgridmodel grid;
  grid.setsize(3, 2);
  grid.setcell(1, 1, "a");
  undostateP e = takesnapshot(grid, false, {});
  // Enlarged so that the restore has to shrink the grid back.
  grid.setsize(40, 50);
  ASSERT_NO_THROW(restoresnapshot(grid, *e));
  EXPECT_EQ(grid.colcount(), 3);
  EXPECT_EQ(grid.rowcount(), 2);
  EXPECT_EQ(grid.cell(1, 1), "a");
}

TEST(undohistory, trimmingdropstheoldestsnapshotwiththerecordsinfront) {
  Tgridmodel grid;
  grid.initializeGrid();
  Tundolist list;
  int undopt = -1;
  undopt = list.record(takecellrecord(grid, 4, 3, {}), undopt);
  undopt = list.record(takesnapshot(grid, true, {}), undopt);
  undopt = list.record(takecellrecord(grid, 4, 4, {}), undopt);
  for (int i = 0; i < 9; ++i)
    undopt = list.record(takesnapshot(grid, true, {}), undopt);
  // One snapshot before the loop and nine in it, plus two cell records, make 12 entries.
  EXPECT_EQ(list.snapshotcount(), 10);
  EXPECT_EQ(list.count(), 12);
  undopt = list.record(takesnapshot(grid, true, {}), undopt);
  // The record in front of the first snapshot went with it; the one after it stays.
  EXPECT_EQ(list.snapshotcount(), 10);
  // 13 entries less the first record and the oldest snapshot leave 11, so the position is now 10.
  EXPECT_EQ(list.count(), 11);
  EXPECT_EQ(undopt, 10);
  EXPECT_FALSE(list[0].wholegrid);
  EXPECT_EQ(list[0].cellrow, 4);
  EXPECT_EQ(list.snapshotatorbefore(0), -1);
  EXPECT_EQ(list.snapshotatorbefore(5), 5);
  // Cell records alone are never trimmed; a new entry drops what could be redone.
  for (int i = 0; i < 30; ++i)
    undopt = list.record(takecellrecord(grid, 4, 5, {}), undopt);
  EXPECT_EQ(list.count(), 41);
  // Position 3 stands for a history undone that far: entries 4 to 40 go and the new record becomes
  // entry 4.
  undopt = list.record(takecellrecord(grid, 4, 6, {}), 3);
  EXPECT_EQ(undopt, 4);
  EXPECT_EQ(list.count(), 5);
  EXPECT_EQ(list[4].cellrow, 6);
}
