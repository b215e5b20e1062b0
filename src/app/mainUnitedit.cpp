// The main window's Edit commands: clipboard, select all, inserting and removing rows and columns,
// fill, sort, and find and replace.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QScrollBar>

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/finddialogs.h"
#include "sheet/editcommands.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"

namespace lumo {

namespace {

// The count asked by an insert prompt; false when cancelled, left empty or no integer.
bool askcount(const QString& caption, const QString& prompt, int& count) {
  // The range is not checked here, so both insert commands also test the count for less than 1.
  QString answer = QStringLiteral("1");
  if (!platform::inputquery(caption, prompt, answer) || answer.isEmpty()) return false;
  return platform::readinteger(answer, count);
}

}  // namespace

// The corner from which cut, paste and find may work. A ticked attribute box moves it outward from
// the first data column or row, to the colour column or the type row, so those commands reach the
// attributes only while the box is ticked.
Tsheetarea TmainForm::sheetarea() const {
  return {rowAttribCheck->isChecked() ? colorcol : firstdatacol,
          colAttribCheck->isChecked() ? typerow : firstdatarow};
}

void TmainForm::MenuItemCopyClick() {
  const Tgridselection& s = MainGrid->selection();
  // An empty selection returns early and leaves the clipboard's present text alone.
  if (s.right() < s.left() || s.bottom() < s.top()) return;
  QGuiApplication::clipboard()->setText(selectiontext(*grid_, s));
}

// The emptied cells are one step of the history, so that Undo brings them back and Redo empties
// them again.
void TmainForm::MenuItemCutClick() {
  // The copy has to come first, because cutcells empties the cells the text is taken from.
  MenuItemCopyClick();
  if (cutcells(*grid_, MainGrid->selection(), sheetarea())) {
    dirtyflag = true;
    undosave(true);
  }
}

void TmainForm::MenuItemPasteClick() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  // Ends an edit in progress before the paste, so that its value cannot land on top of the pasted
  // text afterwards.
  MainGrid->finishediting();
  Tswitchscope under(pasting, true);
  const Tgridselection& s = MainGrid->selection();
  {
    // The block closes the update bracket before the snapshot is taken, while the pasting switch
    // lasts until the function returns.
    Tgridupdate bracket(*grid_);
    // Only the selection's top left corner is passed, not its size. A result of 0 leaves the
    // changed flag and the history untouched.
    if (pastetext(*grid_, s.left(), s.top(), sheetarea(), text) == 0) return;
  }
  dirtyflag = true;
  undosave(false);
}

void TmainForm::MenuItemSelallClick() {
  // Indexes run from 0, so a sheet of 10 columns is selected from 1 to 9, without column 0 and row
  // 0.
  const int lastcol = grid_->colcount() - 1, lastrow = grid_->rowcount() - 1;
  MainGrid->setfocuscell(1, 1);
  MainGrid->setselection(Tgridselection::cellrange(1, 1, lastcol, lastrow));
  MainGrid->scrolltotopleft(1, 1);
}

void TmainForm::MenuItemInsertrowsClick() {
  int n = 0;
  if (!askcount(QStringLiteral("Insert more rows"), QStringLiteral("Number of rows:"), n) || n < 1) return;
  // The sum is made in 64 bits: 100 rows plus a typed 2147483647 would overflow an int. Testing
  // before the insertion means a refused count changes nothing.
  if (const QString error = sheetsizeerror(qint64(grid_->rowcount()) + n, grid_->colcount());
      !error.isEmpty()) {
    platform::showerror(error);
    return;
  }
  insertsheetrows(*grid_, MainGrid->selection().top(), n);
  dirtyflag = true;
  undosave(false);
}

void TmainForm::MenuItemInsertcolsClick() {
  int n = 0;
  if (!askcount(QStringLiteral("Insert more columns"), QStringLiteral("Number of columns:"), n) || n < 1)
    return;
  // The same test as for rows, with the widened sum now on the column count.
  if (const QString error = sheetsizeerror(grid_->rowcount(), qint64(grid_->colcount()) + n);
      !error.isEmpty()) {
    platform::showerror(error);
    return;
  }
  insertsheetcolumns(*grid_, MainGrid->selection().left(), n);
  dirtyflag = true;
  undosave(false);
}

// Without whole rows or columns selected nothing goes, but the state is recorded all the same.
void TmainForm::MenuItemRemoveClick() {
  removeselected(*grid_, MainGrid->selection());
  dirtyflag = true;
  undosave(false);
}

void TmainForm::MenuItemFillClick() {
  QString value;
  // An empty value counts as a cancel, so this command cannot be used to clear cells.
  if (!platform::inputquery(QStringLiteral("Fill selected area"), QStringLiteral("Value:"), value) ||
      value.isEmpty())
    return;
  fillcells(*grid_, MainGrid->selection(), value);
  dirtyflag = true;
  undosave(true);
}

void TmainForm::sortrows(bool descending) {
  // Key 0 stands for no usable sort column; it ends the command before the sheet or the history
  // changes.
  const int key = sortkeycolumn(*grid_, MainGrid->selection(), rowAttribCheck->isChecked());
  if (key == 0) {
    platform::showerror(QStringLiteral("No sort columns selected"));
    return;
  }
  sortsheetrows(*grid_, key, descending);
  dirtyflag = true;
  undosave(false);
}

void TmainForm::sortascMenuItemClick() { sortrows(false); }
void TmainForm::MenuItemSortdescClick() { sortrows(true); }

void TmainForm::MenuItemFindClick() {
  // An already visible dialog may lie behind the main window, so it is also raised and given the
  // focus.
  FindDialog1->show();
  FindDialog1->raise();
  FindDialog1->activateWindow();
}

void TmainForm::MenuItemReplaceClick() {
  ReplaceDialog1->show();
  ReplaceDialog1->raise();
  ReplaceDialog1->activateWindow();
}

void TmainForm::findnext(bool forward) {
  const QString f = FindDialog1->findtext();
  const Tfindoptions options{FindDialog1->caseCheck->isChecked(), FindDialog1->wholewordCheck->isChecked()};
  int c = 0, r = 0;
  // The start position is kept in members, so it outlasts a single search. A miss leaves the
  // selection as it was and the dialog open.
  if (!findcell(*grid_, f, options, sheetarea(), forward, findstartcol, findstartrow, c, r)) {
    platform::showerror(QStringLiteral("Not found"));
    return;
  }
  if (FindDialog1->closeiffoundCheck->isChecked()) FindDialog1->close();
  MainGrid->scrolltotopleft(c, r);
  // The hit becomes the whole selection, so a Replace that follows directly works on this one
  // cell.
  MainGrid->setselection(Tgridselection::cellrange(c, r, c, r));
  MainGrid->setfocuscell(c, r);
}

void TmainForm::TMSFMXFindDialog1Find() { findnext(true); }
void TmainForm::TMSFMXFindDialog1FindPrevious() { findnext(false); }

void TmainForm::TMSFMXReplaceDialog1Replace() {
  const QString f = ReplaceDialog1->findtext(), v = ReplaceDialog1->replacetext();
  const Tfindoptions options{ReplaceDialog1->caseCheck->isChecked(),
                             ReplaceDialog1->wholewordCheck->isChecked()};
  // Replacement covers the selection, not the whole sheet, and all its changes form one undo step.
  // With 0 replaced, the dialog stays open for another try.
  if (replacecells(*grid_, MainGrid->selection(), f, v, options) == 0) {
    platform::showerror(QStringLiteral("Not found"));
    return;
  }
  dirtyflag = true;
  undosave(true);
  ReplaceDialog1->close();
}

}  // namespace lumo
