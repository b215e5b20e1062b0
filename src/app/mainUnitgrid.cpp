// The main window's spreadsheet: its undo history, the grid's events and the tool bar's "Show",
// "Click mode" and "View" groups.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "sheet/celldelegate.h"
#include "sheet/celldisplay.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

constexpr int shownattributewidth = 100, shownattributeheight = 20;

}  // namespace

Tundoplace TmainForm::undoplace() const { return {MainGrid->toprow(), MainGrid->leftcol(), windowTitle()}; }

void TmainForm::restoreplace(const undostateT& entry) {
  MainGrid->scrolltotopleft(entry.curscol, entry.cursrow);
  setWindowTitle(entry.formcaption);
}

void TmainForm::undosave(bool bound) {
  if (!doundo) return;
  undostateP entry = takesnapshot(*grid_, bound, undoplace());
  if (!entry) {
    // Too large for a snapshot, but changed all the same.
    if (!first) dirtyflag = true;
    return;
  }
  undopt = undostatelist.record(std::move(entry), undopt);
  if (first)
    first = false;  // the empty sheet at start is no change
  else
    dirtyflag = true;
}

void TmainForm::undocell(int c, int r) {
  undopt = undostatelist.record(takecellrecord(*grid_, c, r, undoplace()), undopt);
  dirtyflag = true;
}

void TmainForm::undo() {
  const int snapshot = undopt > 0 ? undostatelist.snapshotatorbefore(undopt - 1) : -1;
  if (snapshot < 0) {
    platform::showerror(QStringLiteral("Cannot undo"));
    return;
  }
  Tswitchscope off(doundo, false);  // on again on every way out
  {
    Tgridupdate bracket(*grid_);
    restoresnapshot(*grid_, undostatelist[snapshot]);
    for (int i = snapshot + 1; i < undopt; ++i)
      replaycellrecord(*grid_, undostatelist[i]);
  }
  --undopt;
  restoreplace(undostatelist[snapshot]);
}

void TmainForm::redo() {
  if (undopt >= undostatelist.count() - 1) {
    platform::showerror(QStringLiteral("Cannot redo"));
    return;
  }
  Tswitchscope off(doundo, false);  // on again on every way out
  const undostateT& entry = undostatelist[undopt + 1];
  {
    Tgridupdate bracket(*grid_);
    if (entry.wholegrid) {
      restoresnapshot(*grid_, entry);
    } else {
      setgridsize(*grid_, entry);
      replaycellrecord(*grid_, entry);
    }
  }
  ++undopt;
  restoreplace(entry);
}

void TmainForm::MainGridCellEditDone(int c, int r) {
  const QString text = grid_->cell(c, r);
  setcellwithrules(*grid_, c, r, text);
  undocell(c, r);
}

void TmainForm::MainGridCellsChanged() { dirtyflag = true; }

void TmainForm::MainGridCellClick(int c, int r) {
  const Tgridselection& s = MainGrid->selection();
  const bool nothing = s.right() < s.left() || s.bottom() < s.top();
  if (c < 1 || r < 1 || (s.mode() == Tselectmode::cellrange && !nothing)) return;
  MainGrid->setselection(Tgridselection::cellrange(c, r, c, r));
}

// A header cell switches between whole rows and whole columns; within the same mode the view's own
// header selection (extending, adding columns) holds.
void TmainForm::MainGridFixedCellClick(int c, int r) {
  const Tselectmode mode = MainGrid->selection().mode();
  const int lastcol = grid_->colcount() - 1, lastrow = grid_->rowcount() - 1;
  if (c == 0 && r >= 1 && mode != Tselectmode::rows) {
    MainGrid->finishediting();
    MainGrid->setselection(Tgridselection::rows(r, r, lastcol));
  } else if (r == 0 && c >= 1 && mode != Tselectmode::columns) {
    MainGrid->finishediting();
    MainGrid->setselection(Tgridselection::columns({c}, lastrow));
  }
}

void TmainForm::MainGridFixedCellDblClick(int c, int r) {
  if (c == 0)
    rowAttribCheck->toggle();
  else if (r == 0)
    colAttribCheck->toggle();
}

void TmainForm::MainGridBeforeColumnDrop(int source, int target) {
  if (!MainGridCanDragColumn(source) || target < firstdatacol || source == target) return;
  if (source >= grid_->colcount() || target >= grid_->colcount()) return;
  {
    Tgridupdate bracket(*grid_);
    grid_->insertcolumn(target);
    const int from = source > target ? source + 1 : source;
    for (int r = 0; r < grid_->rowcount(); ++r) {
      grid_->setcell(target, r, grid_->cell(from, r));
      grid_->setbackground(target, r, grid_->background(from, r));
    }
    grid_->setheadericon(target, typeiconname(grid_->cell(target, typerow)));
    grid_->deletecolumn(from);
  }
  dirtyflag = true;
  undosave(true);
}

// The grid moves a dragged row itself and takes no undo state for it; the document has changed.
void TmainForm::MainGridRowDrop(int source, int target) {
  if (!MainGridCanDragRow(source) || !MainGridCanDragRow(target)) return;
  grid_->moverow(source, target);
  MainGridCellsChanged();
}

void TmainForm::rowAttribCheckChange() {
  const bool on = rowAttribCheck->isChecked();
  for (int c : {colorcol, symbolcol, namecol})
    MainGrid->setcolwidth(c, on ? shownattributewidth : 0);
  MainGrid->viewport()->update();
  findstartcol = on ? colorcol : firstdatacol;
}

void TmainForm::colAttribCheckChange() {
  const bool on = colAttribCheck->isChecked();
  for (int r : {typerow, namerow})
    MainGrid->setrowheight(r, on ? shownattributeheight : 0);
  MainGrid->viewport()->update();
  findstartrow = on ? typerow : firstdatarow;
}

// Whole columns, several at a time: the columns selected so far stay selected.
void TmainForm::selectRadioChange() {
  if (!selectRadio->isChecked()) return;
  MainGrid->setdragging(false);
  const Tgridselection& s = MainGrid->selection();
  std::set<int> marked;
  for (int c = std::max(s.left(), 1); c <= s.right(); ++c)
    if (s.iscolumnselected(c)) marked.insert(c);
  MainGrid->setselection(Tgridselection::columns(std::move(marked), grid_->rowcount() - 1));
}

// Nothing is selected until a cell is clicked.
void TmainForm::dragRadioChange() {
  if (!dragRadio->isChecked()) return;
  MainGrid->setdragging(true);
  MainGrid->setselection(Tgridselection());
}

void TmainForm::bandCheckChange() { MainGrid->setAlternatingRowColors(bandCheck->isChecked()); }

void TmainForm::squareCheckChange() {
  MainGrid->delegate().setbinaryview(squareCheck->isChecked());
  MainGrid->viewport()->update();
}

void TmainForm::decimalComboChange() {
  bool ok = false;
  int decimals = decimalCombo->currentText().toInt(&ok);
  grid_->setdecimals(ok ? decimals : shownasstored);
}

}  // namespace lumo
