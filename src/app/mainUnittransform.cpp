// The main window's Transform commands and the Rearrange commands of the Edit menu: the prompts, the
// messages, the update bracket and the undo state around the work of sheet/transforms and
// sheet/rearrange. Undo recording is off while a command writes and on again on every way out. The
// Transform commands run through app/transformrun, in the background on a large selection.
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/transformrun.h"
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

// The copy of the selection goes to the work, which owns it from then on.
template <class F>
void rewritecolumns(TmainForm& form, F&& plan) {
  TcolumnsP columns;
  if (!form.getcolumns(columns)) return;
  std::int64_t values = 0;
  for (const TcolumnP& col : columns->columnlist)
    values += col->nall;
  std::shared_ptr<const Tcolumns> copy(std::move(columns));
  runtransform(form, values, [copy, plan](Ttransformplan& p, const Tstepfunction& step) { plan(*copy, p, step); });
}

template <class F>
void rewritematrix(TmainForm& form, F&& plan) {
  TmyarrayP arr;
  if (!form.getarray(arr, false)) return;
  const std::int64_t values = static_cast<std::int64_t>(arr->numrows) * arr->numcolumns;
  std::shared_ptr<Tmyarray> copy(std::move(arr));
  runtransform(form, values, [copy, plan](Ttransformplan& p, const Tstepfunction& step) { plan(*copy, p, step); });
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
  rewritecolumns(*this, [](const Tcolumns& c, Ttransformplan& p, const Tstepfunction& step) {
    if (!log10columns(c, p.writes, step)) p.error = QStringLiteral("Can not log-transform zero or negative values");
  });
}

void TmainForm::MenuItemSubtractmeanClick() {
  rewritecolumns(*this, [](const Tcolumns& c, Ttransformplan& p, const Tstepfunction& step) {
    subtractmeancolumns(c, p.writes, step);
  });
}

void TmainForm::MenuItemRankClick() {
  rewritecolumns(*this, [](const Tcolumns& c, Ttransformplan& p, const Tstepfunction& step) {
    rankcolumns(c, p.writes, step);
  });
}

// A fit without spread in x writes nothing, yet ends as a run of the command that wrote.
void TmainForm::MenuItemRemovetrendClick() {
  rewritecolumns(*this, [](const Tcolumns& c, Ttransformplan& p, const Tstepfunction&) {
    if (removetrend(c, p.writes, p.error) != Ttrendresult::refused) p.error.clear();
  });
}

// Rows whose divisor is 0 stay: a run that changed no cell leaves the sheet unchanged.
void TmainForm::MenuItemRowpercClick() {
  rewritematrix(*this, [](const Tmyarray& a, Ttransformplan& p, const Tstepfunction& step) {
    p.markchanged = false;
    rowpercentage(a, p.writes, step);
  });
}

void TmainForm::MenuItemRownormalizeClick() {
  rewritematrix(*this, [](const Tmyarray& a, Ttransformplan& p, const Tstepfunction& step) {
    p.markchanged = false;
    rownormalize(a, p.writes, step);
  });
}

void TmainForm::MenuItemBooksteinClick() {
  rewritematrix(*this, [](Tmyarray& a, Ttransformplan& p, const Tstepfunction& step) {
    bookstein(a, p.writes, p.error, step);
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
