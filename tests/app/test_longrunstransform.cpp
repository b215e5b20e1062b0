// The Transform commands on a selection large enough for some seconds' work: they run in the
// background with one bar and Stop in a small modal window, the event loop keeps turning, Stop leaves
// the sheet, its undo states and its changed flag as they were, and a run to the end writes what the
// foreground routines write, undone by one Undo.
#include <gtest/gtest.h>

#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analyses/longrunstesting.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/transformrun.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/selectioncopy.h"
#include "sheet/sheetcell.h"
#include "sheet/transforms.h"
#include "sheet/undohistory.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunstransform {

constexpr int sheetcols = 95, distinctvalues = 20011;

// rows x 95 positive values with many ties (for the ranks): the data columns of grid, as typed.
void fillsheet(Tgridmodel& grid, int rows) {
  grid.initializeGrid();
  Tgridupdate bracket(grid);
  grid.setsize(firstdatacol + sheetcols, firstdatarow + rows);
  for (int c = firstdatacol; c < grid.colcount(); ++c)
    grid.setcell(c, typerow, QStringLiteral("-"));
  // The 20,011 values' cells are made once: a sheet of millions fills in a moment.
  static const std::vector<Tsheetcell> values = [] {
    std::vector<Tsheetcell> made(distinctvalues);
    for (int v = 0; v < distinctvalues; ++v)
      made[v].setnumber(1 + static_cast<double>(v) / 7.0);
    return made;
  }();
  for (int r = firstdatarow; r < grid.rowcount(); ++r)
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      grid.setheldcell(c, r, Tsheetcell(values[(r * 7919LL + c * 104729LL) % distinctvalues]));
}

// The first cell right of and below (first, first) where the two grids differ, "" when every cell
// is the same.
std::string firstdifference(const Tgridmodel& a, const Tgridmodel& b, int first = 0) {
  if (a.rowcount() != b.rowcount() || a.colcount() != b.colcount()) return "the sizes";
  for (int r = first; r < a.rowcount(); ++r)
    for (int c = first; c < a.colcount(); ++c)
      // Cells holding numbers hold their texts' values; only other cells need their texts made.
      if (double x = 0, y = 0; a.storednumber(c, r, x) && b.storednumber(c, r, y) ? x != y : a.cell(c, r) != b.cell(c, r))
        return QStringLiteral("cell (%1, %2): %3 against %4").arg(c).arg(r).arg(a.cell(c, r), b.cell(c, r)).toStdString();
  return {};
}

Tgridselection wholetable(const Tgridmodel& grid) {
  return Tgridselection::cellrange(firstdatacol, firstdatarow, grid.colcount() - 1, grid.rowcount() - 1);
}

struct transformcase {
  const char* name;
  QString path;
  int rows;  // some seconds' work on a loaded machine
  std::function<void(Tgridmodel&)> foreground;
};

template <class F>
std::function<void(Tgridmodel&)> oncolumns(F write) {
  return [write](Tgridmodel& g) {
    TcolumnsP columns;
    ASSERT_TRUE(getcolumns(g, wholetable(g), true, columns));
    write(g, *columns);
  };
}

template <class F>
std::function<void(Tgridmodel&)> onmatrix(F write) {
  return [write](Tgridmodel& g) {
    TmyarrayP arr;
    ASSERT_TRUE(getarray(g, wholetable(g), arr, false));
    write(g, *arr);
  };
}

const std::vector<transformcase>& cases() {
  static const std::vector<transformcase> table = {
      {"convert to ranks", "Transform/Convert to ranks", 60000,
       oncolumns([](Tgridmodel& g, const Tcolumns& c) { rankcolumns(g, c); })},
      {"log 10", "Transform/Log 10", 100000,
       oncolumns([](Tgridmodel& g, const Tcolumns& c) { log10columns(g, c); })},
      {"subtract mean", "Transform/Subtract mean", 100000,
       oncolumns([](Tgridmodel& g, const Tcolumns& c) { subtractmeancolumns(g, c); })},
      {"row percentage", "Transform/Row percentage", 100000,
       onmatrix([](Tgridmodel& g, const Tmyarray& a) { rowpercentage(g, a); })},
  };
  return table;
}

struct runbench : workbench {
  TmainForm& form = mainform();
  QDialog* dialog() { return form.findChild<QDialog*>(QStringLiteral("transformProgress")); }
  // The sheet as typed data is kept: the undo state an Undo goes back to, nothing unsaved.
  void start(int rows) {
    fillsheet(form.grid(), rows);
    form.undosave(true);
    form.dirtyflag = false;
    messages().clear();
  }
  void run(const QString& path) {
    ASSERT_TRUE(select(QStringLiteral("all")));
    ASSERT_EQ(command(path).status, outcome::ran);
  }
};

// A run keeps the event loop turning and its bar moving in a window that shows up; Stop ends it at
// once and leaves everything as it was.
TEST(longrunstransform, stopleavesthesheetanditsundoasbefore) {
  for (const transformcase& k : cases()) {
    SCOPED_TRACE(k.name);
    runbench bench;
    bench.start(k.rows);
    Tgridmodel before;
    fillsheet(before, k.rows);
    const int undopt = bench.form.undopt;
    bench.run(k.path);
    ASSERT_EQ(pendingpooltasks(), 1);
    QDialog* dialog = bench.dialog();
    ASSERT_TRUE(dialog);
    auto* bar = dialog->findChild<QProgressBar*>();
    auto* stop = dialog->findChild<QPushButton*>(QStringLiteral("stopButton"));
    ASSERT_TRUE(bar && stop);
    EXPECT_FALSE(bench.form.centralWidget()->isEnabled());
    EXPECT_TRUE(turnsandadvances(*bar, 30000)) << "the bar stayed at " << bar->value();
    EXPECT_TRUE(eventsuntil([&] { return dialog->isVisible(); }, 5000));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(stop->isVisible());
    const qint64 stopped = msuntilidle(bench, [&] { stop->click(); });
    EXPECT_GE(stopped, 0);
    EXPECT_LT(stopped, stoplimitms);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(bench.form.centralWidget()->isEnabled());
    EXPECT_EQ(firstdifference(bench.form.grid(), before), "");
    EXPECT_EQ(bench.form.undopt, undopt);
    EXPECT_FALSE(bench.form.dirtyflag);
    EXPECT_TRUE(bench.form.doundo);
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// A run to the end writes the cells the foreground routine writes on the same sheet, as one undo
// state that one Undo takes back to the sheet as it was. At the table's sizes the sheet is too large
// for an undo state (it is only marked changed), so a sheet of 1,000 rows, the largest that has one,
// shows the Undo.
TEST(longrunstransform, runtotheendequalstheforeground) {
  std::vector<transformcase> table = cases();
  for (const transformcase& k : cases()) {
    table.push_back(k);
    table.back().rows = undomaxrows - firstdatarow;
  }
  for (const transformcase& k : table) {
    SCOPED_TRACE(k.name + std::string(" on ") + std::to_string(k.rows) + " rows");
    ASSERT_GT(static_cast<std::int64_t>(k.rows) * sheetcols, foregroundtransformvalues);
    runbench bench;
    bench.start(k.rows);
    const int undopt = bench.form.undopt;
    const bool hasundo = firstdatarow + k.rows <= undomaxrows;
    bench.run(k.path);
    EXPECT_EQ(pendingpooltasks(), 1);
    ASSERT_TRUE(bench.waitidle());
    EXPECT_TRUE(bench.messages().messages.empty());
    Tgridmodel reference;
    fillsheet(reference, k.rows);
    {
      Tgridupdate bracket(reference);
      k.foreground(reference);
    }
    EXPECT_EQ(firstdifference(bench.form.grid(), reference), "");
    EXPECT_TRUE(bench.form.dirtyflag);
    EXPECT_EQ(bench.form.undopt, hasundo ? undopt + 1 : undopt);
    if (!hasundo) continue;
    bench.run("Edit/Undo");
    fillsheet(reference, k.rows);
    // The undo state holds the sheet's cells; the column letters and row numbers are the view's.
    EXPECT_EQ(firstdifference(bench.form.grid(), reference, 1), "");
  }
}

// Closing the window of a run, as Escape or its title bar does, stops the run as Stop does.
TEST(longrunstransform, closingthewindowstopstherun) {
  const transformcase& k = cases().front();
  runbench bench;
  bench.start(k.rows);
  bench.run(k.path);
  QDialog* dialog = bench.dialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(eventsuntil([&] { return dialog->isVisible(); }, 5000));
  const qint64 closed = msuntilidle(bench, [&] { dialog->close(); });
  EXPECT_GE(closed, 0);
  EXPECT_LT(closed, stoplimitms);
  Tgridmodel before;
  fillsheet(before, k.rows);
  EXPECT_EQ(firstdifference(bench.form.grid(), before), "");
  EXPECT_FALSE(bench.form.dirtyflag);
}

// A small selection is written before the command returns, with no window.
TEST(longrunstransform, smallselectionwritesatonce) {
  runbench bench;
  bench.start(static_cast<int>(foregroundtransformvalues / sheetcols));
  bench.run("Transform/Log 10");
  EXPECT_EQ(pendingpooltasks(), 0);
  EXPECT_FALSE(bench.dialog() && bench.dialog()->isVisible());
  // The first row's first value: (3 * 7919 + 4 * 104729) mod 20011 = 442673 - 22 * 20011 = 2431, so
  // 1 + 2431 / 7 = 348.285714...; by hand (and Python's math.log10) its log10 is 2.541935661268106.
  EXPECT_NEAR(bench.form.grid().cell(firstdatacol, firstdatarow).toDouble(), 2.541935661268106, 1e-12);
}

}  // namespace test_longrunstransform
