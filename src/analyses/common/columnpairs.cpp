/*
 * Turns a selection of two columns into matched value pairs for analyses of points. The pairing
 * walks the spreadsheet rows that either column covers and keeps those with a value in both,
 * counting first and filling afterwards. The window-level function takes a new copy of the
 * selection, runs that pairing on it, and on refusal frees the copy and hides the window.
 */
#include "analyses/common/columnpairs.h"

#include <QWidget>
#include <algorithm>

#include "app/mainUnit.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Value k of a column; a text column holds no numbers.
double cellvalue(const Tcolumn& c, int k) { return k < c.vec.length() ? c.vec[k] : missingvalue; }

bool refuse(const char* message) {
  platform::showerror(QLatin1String(message));
  return false;
}

}  // namespace

bool takecolumnpairs(const Tcolumns& columns, TarrayD& x, TarrayD& y, TarrayI* rows) {
  if (columns.columnlist.size() != 2) return refuse("Two columns must be selected");
  const Tcolumn& a = *columns.columnlist[0];
  const Tcolumn& b = *columns.columnlist[1];
  if (a.nall != b.nall) return refuse("Equal number of values in the two columns required");
  // Pairs are the values of one spreadsheet row, even where the columns start on different rows.
  const int first = std::min(a.firstrow, b.firstrow), last = std::max(a.firstrow, b.firstrow) + a.nall - 1;
  // Maps a spreadsheet row to the column's own 1-based index. With a starting at row 3 and b at
  // row 5, row 5 is a's value 3 and b's value 1, while rows 3 and 4 are missing in b.
  const auto at = [](const Tcolumn& c, int row) {
    const int k = row - c.firstrow + 1;
    return k >= 1 && k <= c.nall ? cellvalue(c, k) : missingvalue;
  };
  // Counting before allocating gives the exact array size and leaves the caller's arrays untouched
  // on a refusal.
  int N = 0;
  for (int row = first; row <= last; ++row)
    if (!ismissing(at(a, row)) && !ismissing(at(b, row))) ++N;
  if (N < 2) return refuse("More than one value pair must be given");
  x = TarrayD(N + 1);
  y = TarrayD(N + 1);
  if (rows) *rows = TarrayI(N + 1);
  int i = 0;
  for (int row = first; row <= last; ++row) {
    const double u = at(a, row), v = at(b, row);
    if (ismissing(u) || ismissing(v)) continue;
    ++i;
    x[i] = u;
    y[i] = v;
    if (rows) (*rows)[i] = row - columns.firstrow + 1;
  }
  return true;
}

bool takepointcolumns(TcolumnsP& held, TarrayD& x, TarrayD& y, QWidget* window, TarrayI* rows) {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(held)) return false;
  if (takecolumnpairs(*held, x, y, rows)) return true;
  m->freecolumns(held);
  window->hide();
  return false;
}

}  // namespace lumo
