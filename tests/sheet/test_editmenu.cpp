/*
 * Drives the Edit menu of a running main form and checks what each command leaves behind: cells,
 * selection, clipboard text, messages and undo count. A fixture builds a new workbench for each
 * test, hands it a message capture that also logs prompts, and borrows the form and its grid from
 * it. Tests put text in cells, select a range, queue the answers a prompt will ask for, and only
 * then run the command by its menu path. Cells are addressed column first, then row, and data
 * begins at column 4, row 3. Undo steps are checked by comparing form.undopt with a value saved
 * beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "app/mainUnit.h"
#include "platform/finddialogs.h"
#include "sheet/editcommands.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/removenodataUnit.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_editmenu {

// Records each prompt as "caption / prompt / default" before answering it from the queue.
class promptlog : public messagecapture {
public:
  std::vector<QString> prompts;
  bool inputquery(const QString& caption, const QString& prompt, QString& value) override {
    // On entry value holds the default, and the base call can overwrite it with the queued answer,
    // so the entry is recorded first.
    prompts.push_back(caption + " / " + prompt + " / " + value);
    return messagecapture::inputquery(caption, prompt, value);
  }
};

struct editmenu : testing::Test {
  // The unique_ptr passed to bench takes ownership, so this raw pointer is only for reading the
  // prompts and must not be deleted here. Members initialise in declaration order: log has to
  // stand before bench, and bench before the two references drawn from it.
  promptlog* log = new promptlog;
  workbench bench{std::unique_ptr<messagecapture>(log)};
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();

  // ASSERT_EQ needs a void function and returns only from this helper. After a failed command the
  // calling test carries on, so later failures may just follow from this one.
  void run(const QString& path) {
    ASSERT_EQ(bench.command(path).status, workbench::outcome::ran) << path.toStdString();
  }
  // Both row bounds are included: column(4, 3, 4) gives two cells, and r1 below r0 gives an empty
  // list.
  std::vector<QString> column(int c, int r0, int r1) const {
    std::vector<QString> out;
    for (int r = r0; r <= r1; ++r)
      out.push_back(grid.cell(c, r));
    return out;
  }
  static QString clipboard() { return QGuiApplication::clipboard()->text(); }
};

using strings = std::vector<QString>;

// Typing a value and pressing Tab keeps the value and moves on without opening the next cell's
// editor: the sheet holds the focus, so Ctrl+Z reaches Edit > Undo and takes the value back.
TEST_F(editmenu, tabafteratypedvalueleavesctrlztothesheet) {
  bench.processevents();
  Tmaingrid* view = form.MainGrid;
  view->setfocuscell(4, 3);
  // sendEvent delivers at once and takes no ownership, so the key events can live on the stack. A
  // release follows each press, as with a real keyboard.
  auto send = [](QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
  };
  // The first digit goes to the grid itself, which must open an editor holding it. The second goes
  // to that editor, so the committed text is "75" and not "5".
  send(view, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
  auto* editor = view->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  send(editor, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  send(editor, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  bench.processevents();
  EXPECT_EQ(grid.cell(4, 3), "75");
  EXPECT_EQ(view->focuscell(), QPoint(5, 3));
  // A closed editor may still exist as a child of the viewport, so the loop checks visibility and
  // not absence.
  for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
    EXPECT_FALSE(e->isVisible());
  // No editor claims Ctrl+Z before the menu's shortcut.
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
  // A new event starts out accepted. Clearing the flag first means that an accepted event
  // afterwards can only come from a handler that claimed the key.
  override.ignore();
  QApplication::sendEvent(view, &override);
  EXPECT_FALSE(override.isAccepted());
  run("Edit/Undo");
  EXPECT_EQ(grid.cell(4, 3), "");
}

TEST_F(editmenu, copyandcutputtheblockontheclipboard) {
  bench.typeincell(4, 3, "1");
  bench.typeincell(5, 3, "2");
  bench.typeincell(4, 4, "3");
  bench.typeincell(5, 4, "4");
  bench.selectcells(4, 3, 5, 4);
  run("Edit/Copy");
  // Tabs part the cells and CR LF the rows, with no line break after the last row.
  EXPECT_EQ(clipboard(), "1\t2\r\n3\t4");
  bench.selectrows(5, 5);
  run("Edit/Copy");
  // Copying a whole row takes its heading cells too. Row 5 is the third data row, hence the 3 (5 -
  // 2) in front of its colour and symbol.
  EXPECT_TRUE(clipboard().startsWith("3\tBlack\tDot\t3")) << clipboard().left(20).toStdString();

  const int before = form.undopt;
  // Drops the row text left by the copy, so that the next clipboard check can be met only by the
  // cut.
  QGuiApplication::clipboard()->clear();
  bench.selectcells(4, 3, 5, 4);
  run("Edit/Cut");
  EXPECT_EQ(clipboard(), "1\t2\r\n3\t4");
  EXPECT_EQ(column(4, 3, 4), strings({"", ""}));
  EXPECT_EQ(column(5, 3, 4), strings({"", ""}));
  EXPECT_EQ(form.undopt, before + 1);
  EXPECT_TRUE(form.dirtyflag);
  // The cut is one step of its own.
  run("Edit/Undo");
  EXPECT_EQ(column(4, 3, 4), strings({"1", "3"}));
  EXPECT_EQ(column(5, 3, 4), strings({"2", "4"}));
  run("Edit/Redo");
  EXPECT_EQ(column(4, 3, 4), strings({"", ""}));
  EXPECT_TRUE(bench.messages().texts().empty());
}

// The clicks build on each other: the 7 copied from (4, 3) is pasted at (5, 4), and the cut then
// removes it from that same, still selected cell.
TEST_F(editmenu, toolbarbuttonsdowhattheirmenuitemsdo) {
  bench.setcells(4, 3, {"7"});
  bench.selectcells(4, 3, 4, 3);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard(), "7");
  bench.selectcells(5, 4, 5, 4);
  ASSERT_TRUE(bench.click("pasteButton"));
  EXPECT_EQ(grid.cell(5, 4), "7");
  ASSERT_TRUE(bench.click("cutButton"));
  EXPECT_EQ(grid.cell(5, 4), "");
  ASSERT_TRUE(bench.click("selectallButton"));
  // The range reads left, top, right, bottom. In a sheet of 30 columns and 102 rows the last
  // indexes are 29 and 101; row 0 and column 0 stay outside.
  EXPECT_EQ(form.MainGrid->selection(), Tgridselection::cellrange(1, 1, 29, 101));
}

TEST_F(editmenu, pasteatthelastcolumngrowsthesheetinoneundostep) {
  const int before = form.undopt;
  // Three rows of four cells, with CR LF and bare LF mixed on purpose: both must end a row.
  // Starting at column 29, the block needs columns 29 to 32, so the count grows from 30 to 33.
  QGuiApplication::clipboard()->setText("1\t2\t3\t4\r\n5\t6\t7\t8\n9\t10\t11\t12");
  bench.selectcells(29, 3, 29, 3);
  run("Edit/Paste");
  EXPECT_FALSE(form.pasting);
  EXPECT_EQ(grid.colcount(), 33);
  for (int c : {30, 31, 32}) {
    EXPECT_EQ(grid.cell(c, namerow), QString::number(c));
    EXPECT_EQ(grid.cell(c, typerow), "-");
    EXPECT_EQ(grid.background(c, namerow), antiquewhite);
  }
  EXPECT_EQ(grid.cell(29, namerow), "Z");
  EXPECT_EQ(column(32, 3, 5), strings({"4", "8", "12"}));
  EXPECT_EQ(form.undopt, before + 1);
  run("Edit/Undo");
  // One undo has to take back the added columns together with the pasted values.
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_EQ(grid.cell(29, 3), "");
}

TEST_F(editmenu, pastebelowthelastrowcompletestherowsandtheircolours) {
  // The final line break must not count as a fourth row: three values from row 101 fill rows 101
  // to 103, which makes 104 rows.
  QGuiApplication::clipboard()->setText("a\nb\nc\n");
  bench.selectcells(4, 101, 4, 101);
  run("Edit/Paste");
  EXPECT_EQ(grid.rowcount(), 104);
  EXPECT_EQ(column(4, 101, 103), strings({"a", "b", "c"}));
  for (int r : {102, 103}) {
    EXPECT_EQ(grid.cell(colorcol, r), "Black");
    EXPECT_EQ(grid.cell(symbolcol, r), "Dot");
  }
  // Row names continue the numbering of the sheet, row index minus 2, so row 102 is named "100".
  EXPECT_EQ(column(namecol, 102, 103), strings({"100", "101"}));

  ASSERT_TRUE(bench.set("rowAttribCheck", "true"));
  QGuiApplication::clipboard()->setText("Blak\r\nRed");
  bench.selectcells(colorcol, 3, colorcol, 3);
  run("Edit/Paste");
  // "Blak" names no colour and lands as Black, while "Red" is kept and also paints its cell opaque
  // red.
  EXPECT_EQ(column(colorcol, 3, 4), strings({"Black", "Red"}));
  EXPECT_EQ(grid.background(colorcol, 4), 0xFFFF0000u);
}

TEST_F(editmenu, pasteandsortmarkasheetabovetheundolimitchanged) {
  // The sheet is made larger than the undo limit in the test's name, so the changed flag is
  // checked here in place of the undo count.
  grid.setrowcount(1001);
  bench.setcells(4, 3, {"2", "1"});
  form.dirtyflag = false;
  QGuiApplication::clipboard()->setText("5");
  bench.selectcells(4, 5, 4, 5);
  run("Edit/Paste");
  EXPECT_TRUE(form.dirtyflag);
  // Lowered again so that the next check shows the sort raising the flag, not the paste before it.
  form.dirtyflag = false;
  run("Edit/Rearrange/Sort ascending");
  EXPECT_EQ(column(4, 3, 5), strings({"1", "2", "5"}));
  EXPECT_TRUE(form.dirtyflag);
}

TEST_F(editmenu, insertpromptsandtheirconversionerror) {
  // Row 9 lies just above the insertion point. The two new rows must take over its colour and
  // symbol, which differ from the defaults Black and Dot.
  grid.setcell(colorcol, 9, "Red");
  grid.setcell(symbolcol, 9, "Star");
  bench.selectrows(10, 10);
  bench.messages().queue(QString("2"));
  run("Edit/Insert more rows ...");
  EXPECT_EQ(grid.rowcount(), 104);
  // The names of inserted rows are "r" and the row index minus 2, so rows 10 and 11 become r8 and
  // r9.
  EXPECT_EQ(column(namecol, 10, 11), strings({"r8", "r9"}));
  EXPECT_EQ(column(colorcol, 10, 11), strings({"Red", "Red"}));
  EXPECT_EQ(column(symbolcol, 10, 11), strings({"Star", "Star"}));

  const int before = form.undopt;
  bench.selectcells(4, 3, 4, 3);
  bench.messages().queue(QString("x"));
  run("Edit/Insert more columns ...");
  EXPECT_EQ(bench.messages().texts(), strings({"Error: 'x' is not a valid integer value"}));
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_EQ(form.undopt, before);
  // Cancelling and answering with an empty text both have to leave the sheet size and the undo
  // count alone.
  bench.messages().queue(cancel{});
  run("Edit/Insert more columns ...");
  bench.messages().queue(QString(""));
  run("Edit/Insert more rows ...");
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_EQ(grid.rowcount(), 104);
  EXPECT_EQ(form.undopt, before);

  bench.messages().queue(true);  // the default, 1
  run("Edit/Insert more columns ...");
  EXPECT_EQ(grid.colcount(), 31);
  EXPECT_EQ(grid.cell(4, namerow), "c1");
  EXPECT_EQ(grid.cell(4, typerow), "-");
  // The new column takes the place of the selected one, so the former column 4, "A", moves to 5.
  EXPECT_EQ(grid.cell(5, namerow), "A");
  // Five commands prompted, and each time the default was 1 again: earlier answers such as "2" or
  // "x" are not carried over.
  EXPECT_EQ(log->prompts,
            strings({"Insert more rows / Number of rows: / 1", "Insert more columns / Number of columns: / 1",
                     "Insert more columns / Number of columns: / 1", "Insert more rows / Number of rows: / 1",
                     "Insert more columns / Number of columns: / 1"}));
}

// A count the sheet cannot hold (once std::bad_alloc and the sheet lost) is refused with the limit;
// the sheet and its history stay as they were.
TEST_F(editmenu, insertbeyondthesheetlimitisrefused) {
  bench.typeincell(4, 3, "1");
  const int rows = grid.rowcount(), cols = grid.colcount(), before = form.undopt;
  ASSERT_EQ(rows, 102);
  ASSERT_EQ(cols, 30);
  // The counts by hand: (102 + 10^8) x 30 and 102 x (30 + 10^8) cells.
  const struct {
    const char* command;
    const char* cells;
  } cases[] = {{"Edit/Insert more rows ...", "3,000,003,060"},
               {"Edit/Insert more columns ...", "10,200,003,060"}};
  for (const auto& c : cases) {
    // The message list is compared as a whole, so the previous case's error has to go first.
    bench.messages().clear();
    bench.selectcells(4, 3, 4, 3);
    bench.messages().queue(QString("100000000"));
    run(c.command);
    EXPECT_EQ(bench.messages().texts(),
              strings({QString("Error: The spreadsheet holds at most 20,000,000 cells; the result has ") +
                       c.cells}))
        << c.command;
    EXPECT_EQ(grid.rowcount(), rows);
    EXPECT_EQ(grid.colcount(), cols);
    EXPECT_EQ(grid.cell(4, 3), "1");
    EXPECT_EQ(form.undopt, before);
  }
  // Just past the limit is refused too: 666,667 rows of 30 cells.
  bench.messages().clear();
  // By hand: 20,000,000 / 30 is 666,666 in whole numbers, less the 102 present rows plus 1 gives
  // 666,565 rows to insert. That makes 666,667 rows, or 20,000,010 cells.
  bench.messages().queue(QString::number(maxsheetcells / cols - rows + 1));
  run("Edit/Insert more rows ...");
  EXPECT_EQ(bench.messages().texts(),
            strings({"Error: The spreadsheet holds at most 20,000,000 cells; the result has 20,000,010"}));
  EXPECT_EQ(grid.rowcount(), rows);
}

TEST_F(editmenu, removeandfillrecordoneundostateeach) {
  int before = form.undopt;
  // A block of cells that spans neither full rows nor full columns is only emptied: the sheet
  // keeps its size, yet a state is recorded.
  bench.selectcells(4, 3, 6, 6);
  run("Edit/Remove");
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_EQ(form.undopt, before + 1);
  bench.selectrows(4, 5);
  run("Edit/Remove");
  EXPECT_EQ(grid.rowcount(), 100);
  // Names travel with their rows and are not renumbered: with rows 4 and 5 gone, "4" follows "1".
  EXPECT_EQ(column(namecol, 3, 4), strings({"1", "4"}));

  bench.setcells(4, 3, {"1", "3"});
  bench.setcells(5, 3, {"2", "4"});
  form.undosave(false);  // the fixture as a command would have left it
  before = form.undopt;
  bench.selectcells(4, 3, 5, 4);
  bench.messages().queue(QString("0"));
  run("Edit/Fill ...");
  EXPECT_EQ(column(4, 3, 4), strings({"0", "0"}));
  EXPECT_EQ(column(5, 3, 4), strings({"0", "0"}));
  EXPECT_EQ(log->prompts.back(), "Fill selected area / Value: / ");
  EXPECT_EQ(form.undopt, before + 1);
  bench.messages().queue(cancel{});
  run("Edit/Fill ...");
  EXPECT_EQ(form.undopt, before + 1);
  // Going straight back to the values before the fill also shows that the cancelled prompt left no
  // state in between.
  run("Edit/Undo");
  EXPECT_EQ(column(4, 3, 4), strings({"1", "3"}));
  EXPECT_EQ(column(5, 3, 4), strings({"2", "4"}));
}

TEST_F(editmenu, sortbythekeycolumn) {
  bench.setcells(5, 3, {"10", "9", "abc", "?", ""});
  // Columns 4 and 6 are empty, so the order can come only from column 5.
  bench.selectcells(4, 3, 6, 7);
  run("Edit/Rearrange/Sort ascending");
  // Numbers sort by value (9 before 10, though "10" comes first as text), then "?", then words,
  // and the blank cell last.
  EXPECT_EQ(column(5, 3, 7), strings({"9", "10", "?", "abc", ""}));
  EXPECT_EQ(column(namecol, 3, 7), strings({"2", "1", "4", "3", "5"}));

  ASSERT_TRUE(bench.set("colAttribCheck", "true"));
  run("Edit/Rearrange/Sort descending");
  // The three heading rows stay put. The four filled cells take rows 3 to 6, so the blank stays at
  // the bottom in descending order too.
  EXPECT_EQ(column(5, 0, 6), strings({"B", "-", "B", "abc", "?", "10", "9"}));
  grid.setcell(6, typerow, "String");
  grid.setheadericon(6, "s_blue");
  bench.setcells(6, 3, {"b", "c", "a"});
  bench.selectcells(6, 3, 6, 3);
  run("Edit/Rearrange/Sort descending");
  EXPECT_EQ(column(6, 0, 5), strings({"C", "String", "C", "c", "b", "a"}));
  EXPECT_EQ(grid.headericon(6), "s_blue");

  ASSERT_TRUE(bench.set("rowAttribCheck", "true"));
  // The sorts above carried the row names along, so this column is out of order and can serve as
  // the key itself.
  bench.selectcells(namecol, 3, namecol, 3);
  run("Edit/Rearrange/Sort ascending");
  EXPECT_EQ(column(namecol, 3, 5), strings({"1", "2", "3"}));

  ASSERT_TRUE(bench.set("rowAttribCheck", "false"));
  bench.selectcells(10, 3, 12, 9);
  run("Edit/Rearrange/Sort ascending");
  // Columns 10 to 12 hold no data, so there is no key to sort by. As this is the whole message
  // list, the earlier sorts must have reported nothing.
  EXPECT_EQ(bench.messages().texts(), strings({"Error: No sort columns selected"}));
}

TEST_F(editmenu, findoptionsandthesharedstart) {
  platform::Tfinddialog& dialog = *form.FindDialog1;
  EXPECT_EQ(dialog.windowTitle(), "Find");
  EXPECT_FALSE(dialog.isModal());
  EXPECT_EQ(dialog.parent(), &form);
  EXPECT_TRUE(dialog.closeiffoundCheck->isChecked());
  EXPECT_EQ(dialog.closeiffoundCheck->text(), "Close if Found");
  EXPECT_EQ(dialog.wholewordCheck->text(), "Whole word Only");
  bench.setcells(5, 4, {"xABy"});
  bench.setcells(6, 7, {"123"});
  run("Edit/Find ...");
  EXPECT_TRUE(dialog.isVisible());
  // click() also works on a hidden button, so searches can go on after a hit has closed the
  // dialog.
  auto find = [&](const QString& text) {
    dialog.findEdit->setEditText(text);
    dialog.findButton->click();
  };
  // "ab" must hit "xABy": by default the search ignores case and accepts part of a cell.
  find("ab");
  EXPECT_EQ(form.MainGrid->selection(), Tgridselection::cellrange(5, 4, 5, 4));
  EXPECT_EQ(form.MainGrid->focuscell(), QPoint(5, 4));
  EXPECT_FALSE(dialog.isVisible());

  dialog.caseCheck->setChecked(true);
  find("ab");
  // Only one option is on for each failing search, so each "Not found" has a single cause: first
  // the case of "ab", then "12" being just part of "123".
  dialog.caseCheck->setChecked(false);
  dialog.wholewordCheck->setChecked(true);
  find("12");
  EXPECT_EQ(bench.messages().texts(), strings({"Error: Not found", "Error: Not found"}));
  EXPECT_EQ(form.MainGrid->selection(), Tgridselection::cellrange(5, 4, 5, 4));
  find("123");
  EXPECT_EQ(form.MainGrid->selection(), Tgridselection::cellrange(6, 7, 6, 7));
  dialog.wholewordCheck->setChecked(false);
  // The word "empty", in upper or lower case, finds a blank cell. The search goes on down the
  // column from the last hit at (6, 7), so it stops at (6, 8).
  find("EMPTY");
  EXPECT_EQ(form.MainGrid->selection(), Tgridselection::cellrange(6, 8, 6, 8));
}

TEST_F(editmenu, findwithoutclosingstepsthroughthematchesandback) {
  platform::Tfinddialog& dialog = *form.FindDialog1;
  bench.setcells(4, 5, {"x", "x"});
  bench.setcells(7, 3, {"x"});
  run("Edit/Find ...");
  dialog.closeiffoundCheck->setChecked(false);
  dialog.findEdit->setEditText("x");
  // Matches come column by column, from top to bottom, and the fourth click wraps round to the
  // first.
  const QPoint forwards[] = {{4, 5}, {4, 6}, {7, 3}, {4, 5}};
  for (QPoint p : forwards) {
    dialog.findButton->click();
    EXPECT_EQ(form.MainGrid->focuscell(), p);
  }
  EXPECT_TRUE(dialog.isVisible());
  dialog.previousButton->click();
  EXPECT_EQ(form.MainGrid->focuscell(), QPoint(4, 6));
  dialog.previousButton->click();
  EXPECT_EQ(form.MainGrid->focuscell(), QPoint(4, 5));
  EXPECT_TRUE(bench.messages().texts().empty());
}

TEST_F(editmenu, replaceintheselectionisoneundostep) {
  platform::Treplacedialog& dialog = *form.ReplaceDialog1;
  EXPECT_EQ(dialog.windowTitle(), "Replace");
  EXPECT_FALSE(dialog.isModal());
  ASSERT_EQ(dialog.findEdit->count(), 1);
  EXPECT_EQ(dialog.findEdit->itemText(0), "empty");
  bench.setcells(4, 3, {"1,5", "2"});
  bench.setcells(5, 3, {"3,5"});
  form.undosave(false);
  // Only column 4 is selected, so the comma in column 5 has to survive the replacement.
  bench.selectcolumns({4});
  run("Edit/Replace ...");
  dialog.findEdit->setEditText(",");
  dialog.replaceEdit->setEditText(".");
  dialog.replaceButton->click();
  EXPECT_EQ(column(4, 3, 4), strings({"1.5", "2"}));
  EXPECT_EQ(grid.cell(5, 3), "3,5");
  EXPECT_FALSE(dialog.isVisible());
  run("Edit/Undo");
  EXPECT_EQ(grid.cell(4, 3), "1,5");

  const int before = form.undopt;
  run("Edit/Replace ...");
  dialog.findEdit->setEditText("zz");
  dialog.replaceButton->click();
  EXPECT_EQ(bench.messages().texts(), strings({"Error: Not found"}));
  // A search without a hit keeps the dialog open and records no state, while a successful
  // replacement closes it.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(form.undopt, before);

  bench.selectcells(4, 3, 5, 4);
  // Choosing the list entry "empty" targets blank cells. Of the four selected cells only (5, 4) is
  // blank, so it alone becomes "0".
  dialog.findEdit->setCurrentIndex(dialog.findEdit->findText("empty"));
  dialog.replaceEdit->setEditText("0");
  dialog.replaceButton->click();
  EXPECT_EQ(column(4, 3, 4), strings({"1,5", "2"}));
  EXPECT_EQ(column(5, 3, 4), strings({"3,5", "0"}));
  EXPECT_EQ(form.undopt, before + 1);
}

TEST_F(editmenu, removeuninformativewindow) {
  bench.setcells(4, 3, {"1", "2", "3"});
  // Two zeros and a missing value: the "?" must not keep the column from counting as all zero.
  bench.setcells(5, 3, {"0", "0", "?"});
  run("Edit/Remove uninformative rows/columns ...");
  // QPointer turns null when the window is destroyed, which lets the test tell deletion from mere
  // hiding.
  QPointer<QWidget> window = bench.commandwindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "Remove uninformative rows/columns");
  EXPECT_TRUE(window->isVisible());
  const char* boxes[] = {"allzerorowCheck",      "allmissrowCheck",    "singletonrowCheck",
                         "constantrowCheck",     "allzerocolumnCheck", "allmisscolumnCheck",
                         "singletoncolumnCheck", "constantcolumnCheck"};
  for (const char* name : boxes) {
    auto* box = window->findChild<QCheckBox*>(name);
    ASSERT_TRUE(box) << name;
    EXPECT_FALSE(box->isChecked()) << name;
  }
  EXPECT_EQ(window->findChild<QPushButton*>("computeButton")->text(), "Remove");
  EXPECT_EQ(window->findChild<QPushButton*>("closeButton")->text(), "Close");

  // With nothing ticked nothing goes, but the state is recorded and the window goes.
  form.dirtyflag = false;
  const int before = form.undopt;
  ASSERT_TRUE(bench.click("computeButton"));
  bench.processevents();
  EXPECT_FALSE(window);
  EXPECT_EQ(form.undopt, before + 1);
  EXPECT_TRUE(form.dirtyflag);
  EXPECT_EQ(grid.colcount(), 30);

  run("Edit/Remove uninformative rows/columns ...");
  ASSERT_TRUE(bench.set("allzerocolumnCheck", "true"));
  ASSERT_TRUE(bench.click("computeButton"));
  // Only column 5 goes. The blank columns to its right do not count as all zero, and "C" moves
  // into the gap.
  EXPECT_EQ(grid.colcount(), 29);
  EXPECT_EQ(grid.cell(5, namerow), "C");
  run("Edit/Undo");
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_EQ(column(5, 3, 5), strings({"0", "0", "?"}));
}

}  // namespace test_editmenu
