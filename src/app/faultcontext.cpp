#include "app/faultcontext.h"

#include <cmath>

#include "app/mainUnit.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

namespace faultcontextunit {

// Past these magnitudes a square, a product or a reciprocal leaves the range of a double.
constexpr double toolarge = 1e150, toosmall = 1e-150;

QString columnname(const Tgridmodel& grid, int c) {
  const QString name = grid.cell(c, namerow).trimmed();
  return name.isEmpty() ? QStringLiteral("%1").arg(c - firstdatacol + 1) : name;
}

QString rowname(const Tgridmodel& grid, int r) {
  const QString name = grid.cell(namecol, r).trimmed();
  return name.isEmpty() ? QString::number(r - firstdatarow + 1) : name;
}

// The selected data columns and rows, within the used part of the sheet.
template <typename F>
void forselected(const Tgridmodel& grid, const Tgridselection& s, F f) {
  int top = 0, bottom = -1, left = 0, right = -1;
  if (boundselected(grid, s, top, bottom, left, right) <= 0) return;
  for (int c = std::max(left, firstdatacol); c <= right; ++c)
    if (s.iscolumnselected(c)) f(c, std::max(top, firstdatarow), bottom);
}

// The selected value of largest magnitude, or the smallest magnitude that is not zero, when it is
// out of the range computations can carry.
QString extremevalue(const Tgridmodel& grid, const Tgridselection& s) {
  double big = 0, small = 0;
  int bigc = 0, bigr = 0, smallc = 0, smallr = 0;
  forselected(grid, s, [&](int c, int top, int bottom) {
    if (grid.cell(c, typerow).trimmed().compare(QLatin1String("String"), Qt::CaseInsensitive) == 0) return;
    for (int r = top; r <= bottom; ++r) {
      QString text = grid.cell(c, r);
      changecommas(text);
      double x = 0;
      if (!cellnumber(text, x) || x == missingvalue || x == 0 || !std::isfinite(x)) continue;
      const double a = std::fabs(x);
      if (a > big) big = a, bigc = c, bigr = r;
      if (small == 0 || a < small) small = a, smallc = c, smallr = r;
    }
  });
  auto says = [&](int c, int r, const char* what) {
    QString value = grid.cell(c, r).trimmed();
    return QStringLiteral("Column \"%1\", row %2: a value of %3 is too %4 for this computation")
        .arg(columnname(grid, c), rowname(grid, r), value, QLatin1String(what));
  };
  if (big >= toolarge) return says(bigc, bigr, "large");
  if (small > 0 && small <= toosmall) return says(smallc, smallr, "small");
  return {};
}

// The first selected column typed String whose cells are all numbers: the user meant numbers. Its
// message, or empty.
QString typedcolumnmessage(const Tgridmodel& grid, const Tgridselection& s) {
  QString found;
  forselected(grid, s, [&](int c, int top, int bottom) {
    if (found.isEmpty() && lumo::numberstypedastext(grid, c, top, bottom))
      found = typedastextmessage(grid.cell(c, namerow), c);
  });
  return found;
}

// Messages of a computation that values beyond the range of its squares and products also give
// (tiny coordinates have no variance to a double, an SVD of them does not converge): with such a
// value selected, the value is the cause to name.
bool failsonextremes(const QString& text) {
  static const char* const messages[] = {
      "Range check error",
      "SVD did not converge",
      "All x values are identical",
      "Zero variance on X",
      "Zero variance in column",
      "Data contains column with zero variance",
      "The values differ too widely in magnitude for their sums of squares",
      "Column contains all equal values (no variance)",
      "Sample contains all equal values (no variance)",
      "Zero error sum-of-squares, can not continue",
      // A square that overflowed leaves an infinite matrix to decompose or to solve.
      "Degenerate input matrix for eigenanalysis - aborting",
      "Error in Gauss - ill conditioned matrix",
      "Error in regression"};
  for (const char* m : messages)
    if (text == QLatin1String(m)) return true;
  return false;
}

}  // namespace faultcontextunit

}  // namespace

bool isfloatingpointmessage(const QString& text) {
  return text == QLatin1String("Invalid floating point operation") ||
         text == QLatin1String("Floating point division by zero") ||
         text == QLatin1String("Floating point overflow");
}

QString explainmessage(platform::msgkind kind, const QString& text) {
  using namespace faultcontextunit;
  if (kind != platform::msgkind::error) return text;
  TmainForm* form = mainForm();
  if (!form || !form->MainGrid) return text;
  const Tgridmodel& grid = form->grid();
  const Tgridselection& selection = form->MainGrid->selection();
  if (isfloatingpointmessage(text) || failsonextremes(text)) {
    const QString extreme = extremevalue(grid, selection);
    if (!extreme.isEmpty()) return extreme;
  }
  const QString typed = typedcolumnmessage(grid, selection);
  // Whatever the window blamed (too few values, the shape of the selection), the cause is the type.
  if (!typed.isEmpty() && !text.contains(QStringLiteral("(String)"))) return typed;
  return text;
}

}  // namespace lumo
