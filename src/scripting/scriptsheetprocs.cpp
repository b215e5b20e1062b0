// The script routines on the spreadsheet. The five that read the selection share one copy of it per
// run, so that a script sees one consistent selection however often it asks; the whole-column reader
// and the cell writer work on the grid itself.
#include "app/mainUnit.h"
#include "graph/symbolnames.h"
#include "scripting/scriptUnit.h"
#include "scripting/scriptarrays.h"
#include "sheet/gridmodel.h"

namespace lumo {

using script::scriptarray;
using script::scriptfault;

namespace {

TmainForm& mainwindow() {
  TmainForm* form = mainForm();
  if (!form) throw scriptfault("The main window is missing");
  return *form;
}

script::value strings(const QStringList& list, int n) {
  auto a = std::make_shared<scriptarray>(1, n, script::value(std::string()));
  for (int i = 1; i <= n; ++i)
    a->at(i) = script::value(list.value(i - 1).toStdString());
  return script::value(std::move(a));
}

}  // namespace

bool TscriptForm::getselection() {
  if (!selectedarr) mainwindow().getarray(selectedarr, false);
  return bool(selectedarr);
}

void TscriptForm::spreadsheetarrayProc(script::machine& m) {
  if (!getselection()) return m.setresult(script::value(0));
  const Tmyarray& s = *selectedarr;
  auto a = scriptarray::matrix(s.numrows, s.numcolumns);
  auto& items = a->items();
  for (int i = 1; i <= s.numrows; ++i)
    for (int j = 1; j <= s.numcolumns; ++j)
      items[size_t(i - 1) * size_t(s.numcolumns) + size_t(j - 1)] = script::value(s.arr[i][j]);
  m.setresult(script::value(std::move(a)));
}

void TscriptForm::spreadsheetgroupsProc(script::machine& m) {
  const std::int32_t k = scriptint32(m.arg(0));
  if (!getselection()) return m.setresult(script::value(0));
  const Tmyarray& s = *selectedarr;
  if (s.numgroups < k) return m.setresult(script::value(0));
  const TarrayI* nums[] = {&s.group1nums, &s.group2nums, &s.group3nums, &s.group4nums};
  auto a = scriptarray::vector(s.numrows);
  // Group columns 5 and 6 are not offered: their rows read as zeros.
  if (k >= 1 && k <= 4)
    for (int i = 1; i <= s.numrows; ++i)
      a->at(i) = script::value(double((*nums[k - 1])[i]));
  m.setresult(script::value(std::move(a)));
}

void TscriptForm::spreadsheetsymbolsProc(script::machine& m) {
  if (!getselection()) return m.setresult(script::value(0));
  const Tmyarray& s = *selectedarr;
  auto a = std::make_shared<scriptarray>(1, s.numrows, script::value(0));
  for (int i = 1; i <= s.numrows; ++i)
    a->at(i) = script::value(symbolcode(s.rowsymbols.value(i - 1)));
  m.setresult(script::value(std::move(a)));
}

void TscriptForm::spreadsheetrowlabelsProc(script::machine& m) {
  if (!getselection()) return m.setresult(script::value(0));
  m.setresult(strings(selectedarr->rownames, selectedarr->numrows));
}

void TscriptForm::spreadsheetcolumnlabelsProc(script::machine& m) {
  if (!getselection()) return m.setresult(script::value(0));
  m.setresult(strings(selectedarr->colnames, selectedarr->numcolumns));
}

void TscriptForm::spreadsheetcolumnProc(script::machine& m) {
  const std::int32_t k = scriptint32(m.arg(0));
  TmainForm& form = mainwindow();
  const Tgridmodel& grid = form.grid();
  const std::int64_t c = std::int64_t(k) + namecol;
  // A column the grid does not have holds no data.
  if (c < 0 || c >= grid.colcount()) return m.setresult(script::value(0));
  int last = grid.rowcount() - 1;
  while (last > namerow && grid.cell(int(c), last).isEmpty())
    --last;
  if (last <= namerow) return m.setresult(script::value(0));
  const int n = last - namerow;
  auto a = scriptarray::vector(n);
  auto& items = a->items();
  for (int i = 1; i <= n; ++i) {
    QString text = grid.cell(int(c), i + namerow);
    form.changecommas(text);
    double x = missingvalue;
    if (!text.isEmpty() && text != QLatin1String("?") && !cellnumber(text, x)) x = missingvalue;
    items[size_t(i - 1)] = script::value(x);
  }
  m.setresult(script::value(std::move(a)));
}

void TscriptForm::spreadsheetsetProc(script::machine& m) {
  const std::int64_t r = std::int64_t(scriptint32(m.arg(0))) + namerow;
  const std::int64_t c = std::int64_t(scriptint32(m.arg(1))) + namecol;
  const QString text = QString::fromStdString(m.argstring(2));
  TmainForm& form = mainwindow();
  Tgridmodel& grid = form.grid();
  // The type row, the name row and the row attributes may be written, the grid's headers not.
  if (r < typerow || c < colorcol || r >= grid.rowcount() || c >= grid.colcount())
    throw scriptfault("Cell outside the spreadsheet");
  grid.setcell(int(c), int(r), text);
  // The edit is the document's like any other, so closing asks before it is lost; it records no
  // undo state and leaves the run's selection copy as it was.
  form.dirtyflag = true;
}

}  // namespace lumo
