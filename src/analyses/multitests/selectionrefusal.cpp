/*
 * Takes the selection into a window's copy, turns it down with a message, or cuts it down to its
 * complete rows. A window calls takeselection first; after refuseselection its copy has been freed
 * and must not be read. leaveoutincompleterows changes the copy in place, so row and group counts
 * a caller read earlier have to be read again.
 */
#include "analyses/multitests/selectionrefusal.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "app/mainUnit.h"
#include "platform/dialogs.h"

namespace lumo {

bool takeselection(TmyarrayP& arr) {
  TmainForm* m = mainForm();
  return m && m->replacearray(arr, false);
}

void refuseselection(QWidget* window, TmyarrayP& arr, const char* message) {
  refuseselection(window, arr, QLatin1String(message));
}

void refuseselection(QWidget* window, TmyarrayP& arr, const QString& message) {
  platform::showerror(message);
  // Without a main window the message and the hiding still happen.
  if (TmainForm* m = mainForm()) m->freearray(arr);
  window->hide();
}

int leaveoutincompleterows(Tmyarray& arr) {
  const int m = arr.numrows, n = arr.numcolumns;
  std::vector<int> keep;
  keep.reserve(static_cast<std::size_t>(std::max(m, 0)));
  for (int i = 1; i <= m; ++i) {
    bool complete = true;
    for (int j = 1; j <= n && complete; ++j)
      complete = !ismissing(arr.arr[i][j]);
    if (complete) keep.push_back(i);
  }
  const int kept = static_cast<int>(keep.size());
  // Nothing is renumbered in this case, so a group that had no row to begin with keeps its number
  // and name.
  if (kept == m) return 0;

  // The groups that still hold a row, numbered in their old order.
  std::vector<std::int32_t> renumber(static_cast<std::size_t>(std::max(arr.numgroups1, 0)) + 1, 0);
  // First a mark, then the new number: if group 2 of 3 has lost its rows, renumber goes from 1, 0,
  // 1 to 1, 0, 2, and the names of groups 1 and 3 stay.
  for (int i : keep) {
    const std::int32_t g = arr.group1nums[i];
    if (g >= 1 && g <= arr.numgroups1) renumber[static_cast<std::size_t>(g)] = 1;
  }
  QStringList names;
  std::int32_t groups = 0;
  for (std::size_t g = 1; g < renumber.size(); ++g)
    if (renumber[g]) {
      renumber[g] = ++groups;
      names << arr.group1names.value(static_cast<int>(g) - 1);
    }

  TarrayDD x(kept + 1, n + 1, 0.0);
  QStringList rownames, rowsymbols;
  TarrayCol rowcolors(kept + 1, 0);
  TarrayI* nums[] = {&arr.group1nums, &arr.group2nums, &arr.group3nums,
                     &arr.group4nums, &arr.group5nums, &arr.group6nums};
  std::vector<TarrayI> kepts;
  // A group column too short to hold m rows becomes empty here and is skipped in the copying
  // below.
  for (TarrayI* g : nums)
    kepts.emplace_back(g->length() > m ? kept + 1 : 0, 0);
  for (int k = 1; k <= kept; ++k) {
    const int i = keep[static_cast<std::size_t>(k - 1)];
    for (int j = 1; j <= n; ++j)
      x[k][j] = arr.arr[i][j];
    rownames << arr.rownames.value(i - 1);
    rowsymbols << arr.rowsymbols.value(i - 1);
    if (arr.rowcolors.length() > i) rowcolors[k] = arr.rowcolors[i];
    for (std::size_t c = 0; c < kepts.size(); ++c)
      if (!kepts[c].empty()) kepts[c][k] = (*nums[c])[i];
  }
  // Labels outside 1 to numgroups1 have no new number and keep their value.
  for (int k = 1; k <= kept && !kepts[0].empty(); ++k) {
    const std::int32_t g = kepts[0][k];
    if (g >= 1 && g <= arr.numgroups1) kepts[0][k] = renumber[static_cast<std::size_t>(g)];
  }
  // The old arrays are replaced only now, because the loops above still read them by the old row
  // numbers.
  arr.arr = std::move(x);
  arr.rownames = rownames;
  arr.rowsymbols = rowsymbols;
  arr.rowcolors = std::move(rowcolors);
  for (std::size_t c = 0; c < kepts.size(); ++c)
    *nums[c] = std::move(kepts[c]);
  if (arr.numgroups1 > 0) {
    arr.numgroups1 = groups;
    arr.group1names = names;
  }
  arr.numrows = kept;
  // m still holds the old row count; if no row was complete, this returns m and the copy is left
  // with 0 rows.
  return m - kept;
}

// bad counts variables from 1 and the names from 0. Zero or a negative answer gives the message
// about linear combinations.
QString singularmessage(const QString& which, int bad, const QStringList& names) {
  if (bad > 0)
    return which + QStringLiteral(" is singular: variable ") + names.value(bad - 1) +
           QStringLiteral(" has no variance in it");
  return which + QStringLiteral(" is singular: some variables are linear combinations of the others");
}

}  // namespace lumo
