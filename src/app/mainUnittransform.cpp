// The main window's Transform commands and the Rearrange commands of the Edit menu: the prompts, the
// messages, the update bracket and the undo state around the work of sheet/transforms and
// sheet/rearrange. Undo recording is off while a command writes and on again on every way out.
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/rearrange.h"
#include "sheet/transforms.h"

namespace lumo {

namespace {

// The group size of the grouped commands: false, without a message, when the prompt is cancelled or
// the answer is no integer above 0.
bool askgroupsize(const QString& caption, const QString& prompt, int& k) {
  QString answer;
  if (!platform::inputquery(caption, prompt, answer)) return false;
  bool ok = false;
  k = answer.trimmed().toInt(&ok);
  return ok && k > 0;
}

// What a write-back left: the message of an input it refused (nothing written then), and whether a
// cell changed.
struct Twriteback {
  QString error;
  bool changed = true;
};

// The copy of the selection, the write with recording off, then one undo state of the used block.
// A sheet too large for an undo state is marked changed all the same, so that Exit asks.
template <class Copy, class F>
void writeback(TmainForm& form, Copy& copy, F&& write) {
  Twriteback result;
  {
    Trecordingoff off(form.doundo);
    Tgridupdate bracket(form.grid());
    result = write(*copy);
  }
  copy.reset();
  if (!result.error.isEmpty()) {
    platform::showerror(result.error);
    return;
  }
  if (result.changed) form.dirtyflag = true;
  form.undosave(true);
}

template <class F>
void rewritecolumns(TmainForm& form, F&& write) {
  TcolumnsP columns;
  if (form.getcolumns(columns)) writeback(form, columns, write);
}

template <class F>
void rewritematrix(TmainForm& form, F&& write) {
  TmyarrayP arr;
  if (form.getarray(arr, false)) writeback(form, arr, write);
}

// Reshaping commands end with an undo state of the whole grid, so one Undo brings the old sheet back.
// A result the sheet cannot hold is refused with the limit's message, nothing changed.
template <class F>
void reshape(TmainForm& form, F&& work) {
  QString error;
  {
    Trecordingoff off(form.doundo);
    const bool done = work(error);
    if (!error.isEmpty()) platform::showerror(error);
    if (!done) return;
  }
  form.dirtyflag = true;
  form.undosave(false);
}

}  // namespace

void TmainForm::MenuItemLogtransClick() {
  rewritecolumns(*this, [this](const Tcolumns& c) {
    if (log10columns(*grid_, c)) return Twriteback{};
    return Twriteback{QStringLiteral("Can not log-transform zero or negative values")};
  });
}

void TmainForm::MenuItemSubtractmeanClick() {
  rewritecolumns(*this, [this](const Tcolumns& c) {
    subtractmeancolumns(*grid_, c);
    return Twriteback{};
  });
}

void TmainForm::MenuItemRankClick() {
  rewritecolumns(*this, [this](const Tcolumns& c) {
    rankcolumns(*grid_, c);
    return Twriteback{};
  });
}

// A fit without spread in x writes nothing, yet ends as a run of the command that wrote.
void TmainForm::MenuItemRemovetrendClick() {
  rewritecolumns(*this, [this](const Tcolumns& c) {
    Twriteback result;
    if (removetrend(*grid_, c, result.error) == Ttrendresult::refused) return result;
    result.error.clear();
    return result;
  });
}

void TmainForm::MenuItemRowpercClick() {
  rewritematrix(*this, [this](const Tmyarray& a) { return Twriteback{{}, rowpercentage(*grid_, a)}; });
}

void TmainForm::MenuItemRownormalizeClick() {
  rewritematrix(*this, [this](const Tmyarray& a) { return Twriteback{{}, rownormalize(*grid_, a)}; });
}

void TmainForm::MenuItemBooksteinClick() {
  rewritematrix(*this, [this](Tmyarray& a) {
    Twriteback result;
    bookstein(*grid_, a, result.error);
    return result;
  });
}

void TmainForm::MenuItemTransposeClick() {
  reshape(*this, [this](QString&) {
    if (!transposesheet(*grid_)) return false;
    MainGrid->scrolltotopleft(1, 1);
    return true;
  });
}

void TmainForm::MenuItemGroupcolMultiClick() {
  int k = 0;
  if (!hasusedarea(*grid_) ||
      !askgroupsize(QStringLiteral("Enter number of columns per group"), QStringLiteral("Cols/group:"), k))
    return;
  reshape(*this, [&](QString& error) { return groupcolumnstomultivar(*grid_, k, error); });
}

void TmainForm::MenuItemGrouprowMultivarClick() {
  int k = 0;
  if (!hasusedarea(*grid_) ||
      !askgroupsize(QStringLiteral("Enter number of rows per group"), QStringLiteral("Rows/group:"), k))
    return;
  reshape(*this, [&](QString& error) { return grouprowstomultivar(*grid_, k, error); });
}

void TmainForm::MenuItemNomtoContingClick() {
  reshape(*this, [this](QString&) {
    observationstotable(*grid_);
    return true;
  });
}

void TmainForm::MenuItemValuePairsClick() {
  reshape(*this, [this](QString&) {
    valuepairstomatrix(*grid_);
    return true;
  });
}

void TmainForm::MenuItemStackGroupsClick() {
  TmyarrayP arr;
  if (!getarray(arr, false)) return;
  reshape(*this, [&](QString& error) { return stackgroupedrows(*grid_, *arr, error); });
  freearray(arr);
}

}  // namespace lumo
