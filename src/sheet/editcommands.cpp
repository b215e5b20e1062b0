/*
 * Carries out the spreadsheet's edit commands by clipping a selection to the grid and then reading
 * or writing its cells. Fill and replace walk the cells with one shared visitor, while cut and
 * paste start after the fixed cells of a Tsheetarea. Commands that write cell by cell hold a
 * Tgridupdate meanwhile, and pasted, filled and replaced texts go through setcellwithrules so that
 * fills and icons follow them. Sorting runs in steps: sortkeycolumn picks a column, sortsheetrows
 * collects its texts, sortorder turns them into positions and permuterows moves the rows.
 */
#include "sheet/editcommands.h"

#include <algorithm>

#include "numlib/colornames.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/selectioncopy.h"
#include "sheet/sortcompare.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

// The selected columns and the selected rows, clipped to the grid.
std::vector<int> selectedcolumns(const Tgridmodel& grid, const Tgridselection& selection, int from) {
  // The result is ascending and holds no column below from: 0 takes in the header column, 1 spares
  // it, and an area's first column spares the fixed ones. A selection outside the grid gives an
  // empty list.
  std::vector<int> cols;
  const int last = std::min(selection.right(), grid.colcount() - 1);
  for (int c = std::max(selection.left(), from); c <= last; ++c)
    if (selection.iscolumnselected(c)) cols.push_back(c);
  return cols;
}

// Starts at row 1 and column 1, so visit never gets a header cell. The bounds are taken once
// before the loops; visit may therefore write cells but must not resize the grid.
template <class F>
void forselectedcells(Tgridmodel& grid, const Tgridselection& selection, F&& visit) {
  const int top = std::max(selection.top(), 1), bottom = std::min(selection.bottom(), grid.rowcount() - 1);
  for (int c : selectedcolumns(grid, selection, 1))
    for (int r = top; r <= bottom; ++r)
      visit(c, r);
}

// The row's and the column's attributes after a pasted cell, where they are empty, with the
// background rules.
void completeattributes(Tgridmodel& grid, int c, int r) {
  // Runs after the pasted text is stored, so an attribute that was itself pasted is no longer
  // empty and is kept. A cell in the data area completes both its row here and its column below.
  if (r >= firstdatarow) {
    if (grid.cell(colorcol, r).isEmpty()) grid.setcell(colorcol, r, QStringLiteral("Black"));
    if (grid.cell(symbolcol, r).isEmpty()) grid.setcell(symbolcol, r, QStringLiteral("Dot"));
    if (grid.cell(namecol, r).isEmpty()) grid.setcell(namecol, r, QString::number(r - 2));
    grid.setbackground(colorcol, r, colorcellbackground(grid.cell(colorcol, r)));
    grid.setbackground(symbolcol, r, antiquewhite);
    grid.setbackground(namecol, r, antiquewhite);
  }
  if (c >= firstdatacol) {
    if (grid.cell(c, typerow).isEmpty()) grid.setcell(c, typerow, QStringLiteral("-"));
    if (grid.cell(c, namerow).isEmpty()) grid.setcell(c, namerow, QString::number(c));
    grid.setbackground(c, typerow, antiquewhite);
    grid.setbackground(c, namerow, antiquewhite);
  }
}

}  // namespace

QString selectiontext(const Tgridmodel& grid, const Tgridselection& selection) {
  const std::vector<int> cols = selectedcolumns(grid, selection, 0);
  const int top = std::max(selection.top(), 0), bottom = std::min(selection.bottom(), grid.rowcount() - 1);
  QString out;
  for (int r = top; r <= bottom; ++r) {
    if (r > top) out += QStringLiteral("\r\n");
    for (std::size_t k = 0; k < cols.size(); ++k) {
      if (k > 0) out += QLatin1Char('\t');
      out += grid.cell(cols[k], r);
    }
  }
  return out;
}

bool cutcells(Tgridmodel& grid, const Tgridselection& selection, const Tsheetarea& area) {
  Tgridupdate bracket(grid);
  bool changed = false;
  const int top = std::max(selection.top(), area.firstrow),
            bottom = std::min(selection.bottom(), grid.rowcount() - 1);
  for (int c : selectedcolumns(grid, selection, area.firstcol))
    for (int r = top; r <= bottom; ++r)
      if (!grid.cell(c, r).isEmpty()) {
        // An emptied colour cell still gets a fill, since colorcellbackground gives black for an
        // empty text.
        setcellwithrules(grid, c, r, QString());
        changed = true;
      }
  return changed;
}

int pastetext(Tgridmodel& grid, int c, int r, const Tsheetarea& area, const QString& text) {
  std::vector<QStringList> lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  // Each pass takes one line up to CR, LF or the end. A final line end leaves start at n, so no
  // further line is added, while a blank line in the middle splits into one empty part and writes
  // one empty cell.
  while (start < n) {
    qsizetype end = start;
    while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
      ++end;
    lines.push_back(text.mid(start, end - start).split(QLatin1Char('\t')));
    // CR LF counts as one line end; otherwise the LF would open an extra blank line after each
    // row.
    if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n')) ++end;
    start = end + 1;
  }
  if (lines.empty()) return 0;

  c = std::max(c, area.firstcol);
  r = std::max(r, area.firstrow);
  qsizetype widest = 0;
  for (const QStringList& parts : lines)
    widest = std::max(widest, parts.size());
  Tgridupdate bracket(grid);
  // Growing before the first write puts every target cell inside the grid, and the maximum keeps a
  // paste from shrinking it. Pasting 3 columns at column 28 of a 30-column grid asks for 31.
  grid.setsize(std::max<qsizetype>(grid.colcount(), c + widest),
               std::max<qsizetype>(grid.rowcount(), r + static_cast<qsizetype>(lines.size())));
  int written = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = r + static_cast<int>(i);
    for (qsizetype k = 0; k < lines[i].size(); ++k) {
      const int col = c + static_cast<int>(k);
      QString value = lines[i][k];
      if (col == colorcol && row >= firstdatarow && !colorfromtext(value.toStdString()))
        value = QStringLiteral("Black");
      setcellwithrules(grid, col, row, value);
      completeattributes(grid, col, row);
      ++written;
    }
  }
  return written;
}

void fillcells(Tgridmodel& grid, const Tgridselection& selection, const QString& value) {
  Tgridupdate bracket(grid);
  forselectedcells(grid, selection, [&](int c, int r) { setcellwithrules(grid, c, r, value); });
}

int insertsheetrows(Tgridmodel& grid, int r, int n) {
  // A value of r equal to the row count appends the rows at the end. The clamp needs a grid that
  // holds at least the rows above the data.
  r = std::clamp(r, firstdatarow, grid.rowcount());
  if (n < 1) return r;
  Tgridupdate bracket(grid);
  grid.insertrows(r, n);
  // The insertion does not move the row above, so it can still be read at r - 1 afterwards. At the
  // first data row there is no data row above to copy from.
  const bool above = r > firstdatarow;
  const QString color = above ? grid.cell(colorcol, r - 1) : QStringLiteral("Black");
  const QString symbol = above ? grid.cell(symbolcol, r - 1) : QStringLiteral("Dot");
  for (int row = r; row < r + n; ++row) {
    setcellwithrules(grid, colorcol, row, color);
    grid.setcell(symbolcol, row, symbol);
    grid.setcell(namecol, row, QStringLiteral("r") + QString::number(row - 2));
    grid.setbackground(symbolcol, row, antiquewhite);
    grid.setbackground(namecol, row, antiquewhite);
  }
  return r;
}

int insertsheetcolumns(Tgridmodel& grid, int c, int n) {
  c = std::clamp(c, firstdatacol, grid.colcount());
  if (n < 1) return c;
  Tgridupdate bracket(grid);
  grid.insertcolumns(c, n);
  for (int col = c; col < c + n; ++col) {
    // Going through setcellwithrules also sets the column's header icon from its type, which
    // setcell alone would not do.
    setcellwithrules(grid, col, typerow, QStringLiteral("-"));
    grid.setcell(col, namerow, QStringLiteral("c") + QString::number(col - 3));
    grid.setbackground(col, typerow, antiquewhite);
    grid.setbackground(col, namerow, antiquewhite);
  }
  return c;
}

// Only the marked columns of a column selection go, not the unmarked ones between them.
bool removeselected(Tgridmodel& grid, const Tgridselection& selection) {
  // A row selection that begins above the first data row deletes nothing at all, not even its data
  // rows.
  if (selection.mode() == Tselectmode::rows && selection.top() >= firstdatarow) {
    const int bottom = std::min(selection.bottom(), grid.rowcount() - 1);
    if (bottom < selection.top()) return false;
    std::vector<bool> marked(grid.rowcount(), false);
    std::fill(marked.begin() + selection.top(), marked.begin() + bottom + 1, true);
    grid.deleterows(marked);
    return true;
  }
  if (selection.mode() == Tselectmode::columns && selection.left() >= firstdatacol) {
    std::vector<bool> marked(grid.colcount(), false);
    bool any = false;
    for (int c : selectedcolumns(grid, selection, firstdatacol)) {
      marked[c] = true;
      any = true;
    }
    if (any) grid.deletecolumns(marked);
    return any;
  }
  return false;
}

int sortkeycolumn(const Tgridmodel& grid, const Tgridselection& selection, bool rowattributesshown) {
  if (rowattributesshown && namecol < grid.colcount()) {
    // In column mode the marks decide, because an unmarked name column can lie between marked
    // ones.
    const bool takesname = selection.mode() == Tselectmode::columns
                               ? selection.iscolumnselected(namecol)
                               : selection.left() <= namecol && selection.right() >= namecol;
    if (takesname) return namecol;
  }
  int top, bottom, left, right;
  if (boundselected(grid, selection, top, bottom, left, right) == 0) return 0;
  return left;
}

// A bottom-up merge sort: stable, and safe and deterministic with a comparison that is not
// transitive, since every step only ever reads positions inside the two runs it merges. The read keys
// travel with their positions, so a comparison of two numbers touches nothing else.
std::vector<int> sortorder(const std::vector<QString>& keys, bool descending) {
  struct Tentry {
    Tsortkey key;
    int index;
  };
  const int n = static_cast<int>(keys.size());
  std::vector<Tentry> order, empties;
  order.reserve(n);
  for (int i = 0; i < n; ++i) {
    // Empty keys are set aside and appended after the sort, so the direction cannot bring them to
    // the top: b, empty, a gives the positions 2, 0, 1 ascending and 0, 2, 1 descending.
    if (keys[i].isEmpty())
      empties.push_back({{}, i});
    else
      order.push_back({readsortkey(keys[i]), i});
  }
  // Strict in both directions, so equal keys are never before each other and keep their original
  // order when descending too.
  auto before = [&](const Tentry& x, const Tentry& y) {
    const int d = comparesortkeys(keys[x.index], x.key, keys[y.index], y.key);
    return descending ? d > 0 : d < 0;
  };
  const std::size_t m = order.size();
  std::vector<Tentry> buffer(m);
  // Runs of width entries are sorted when a pass begins, and each pass doubles them: 5 entries
  // take passes of width 1, 2 and 4. A last run without a partner is just copied, because buffer
  // must hold every entry when it is swapped in.
  for (std::size_t width = 1; width < m; width *= 2) {
    for (std::size_t lo = 0; lo < m; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, m), hi = std::min(lo + 2 * width, m);
      std::size_t i = lo, j = mid, out = lo;
      // The right entry goes first only when it is strictly before the left one; taking the left
      // one on a tie keeps the sort stable.
      while (i < mid && j < hi)
        buffer[out++] = before(order[j], order[i]) ? order[j++] : order[i++];
      while (i < mid)
        buffer[out++] = order[i++];
      while (j < hi)
        buffer[out++] = order[j++];
    }
    order.swap(buffer);
  }
  std::vector<int> positions;
  positions.reserve(n);
  for (const Tentry& e : order)
    positions.push_back(e.index);
  for (const Tentry& e : empties)
    positions.push_back(e.index);
  return positions;
}

void sortsheetrows(Tgridmodel& grid, int keycol, bool descending) {
  // Key k belongs to grid row firstdatarow + k, the same counting permuterows uses for its order.
  // A keycol of 0, the answer of sortkeycolumn when it finds none, changes nothing.
  const int n = grid.rowcount() - firstdatarow;
  if (n < 2 || keycol < 1 || keycol >= grid.colcount()) return;
  std::vector<QString> keys(n);
  for (int k = 0; k < n; ++k)
    keys[k] = grid.cell(keycol, firstdatarow + k);
  grid.permuterows(firstdatarow, sortorder(keys, descending));
}

bool cellmatches(const QString& t, const QString& f, const Tfindoptions& options) {
  // A cell that really contains the word EMPTY is still found by the ordinary tests below.
  if (t.isEmpty() && f.toUpper() == QLatin1String("EMPTY")) return true;
  if (options.wholeword) return t == f || (!options.casesensitive && t.toUpper() == f.toUpper());
  return t.contains(f) || (!options.casesensitive && t.toUpper().contains(f.toUpper()));
}

// The searchable cells in order, column by column: position p is column firstcol + p / rows, row
// firstrow + p % rows.
bool findcell(const Tgridmodel& grid, const QString& f, const Tfindoptions& options, const Tsheetarea& area,
              bool forward, int& startcol, int& startrow, int& foundcol, int& foundrow) {
  const long long cols = grid.colcount() - area.firstcol, rows = grid.rowcount() - area.firstrow;
  if (cols <= 0 || rows <= 0) return false;
  const long long total = cols * rows;
  // A start outside the searchable cells (the grid shrank, or the attributes were hidden) begins
  // at the first one.
  long long start = 0;
  if (startcol >= area.firstcol && startcol < grid.colcount() && startrow >= area.firstrow &&
      startrow < grid.rowcount())
    start = (startcol - area.firstcol) * rows + (startrow - area.firstrow);
  // Each cell is tested at most once, the start cell first. Backwards, start - k can be negative
  // and % keeps the sign, so total is added: with total 10, start 2 and k 5 this gives 7.
  for (long long k = 0; k < total; ++k) {
    const long long p = forward ? (start + k) % total : ((start - k) % total + total) % total;
    // With firstcol 4, firstrow 3 and 10 rows, position 27 is column 6, row 10.
    const int c = area.firstcol + static_cast<int>(p / rows), r = area.firstrow + static_cast<int>(p % rows);
    if (!cellmatches(grid.cell(c, r), f, options)) continue;
    foundcol = c;
    foundrow = r;
    // The start moves past the match, so a repeated call goes on from there instead of stopping at
    // the same cell again.
    const long long next = forward ? (p + 1) % total : (p - 1 + total) % total;
    startcol = area.firstcol + static_cast<int>(next / rows);
    startrow = area.firstrow + static_cast<int>(next % rows);
    return true;
  }
  return false;
}

int replacecells(Tgridmodel& grid, const Tgridselection& selection, const QString& f, const QString& v,
                 const Tfindoptions& options) {
  Tgridupdate bracket(grid);
  const bool empty = f.toUpper() == QLatin1String("EMPTY");
  const Qt::CaseSensitivity cs = options.casesensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  int written = 0;
  forselectedcells(grid, selection, [&](int c, int r) {
    const QString& t = grid.cell(c, r);
    QString result;
    if (empty && t.isEmpty()) {
      result = v;
    } else if (options.wholeword) {
      if (t != f && (options.casesensitive || t.toUpper() != f.toUpper())) return;
      result = v;
    } else {
      // An empty search text occurs everywhere and would be put between every two characters.
      if (f.isEmpty() || !t.contains(f, cs)) return;
      result = t;
      result.replace(f, v, cs);
      // A cell that the replacement leaves as it was is neither written nor counted.
      if (result == t) return;
    }
    setcellwithrules(grid, c, r, result);
    ++written;
  });
  return written;
}

}  // namespace lumo
