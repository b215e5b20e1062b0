/*
 * Copies grid texts into history entries, writes them back, and keeps the entry list consistent as
 * it grows. An entry is built by takesnapshot or takecellrecord, handed to Tundolist::record, and
 * later given to restoresnapshot, replaycellrecord or setgridsize. A snapshot's texts sit in a
 * Ttexttable, which restoresnapshot reads cell by cell. Taking leaves the grid unchanged;
 * restoring writes to the grid and leaves the entry unchanged, so one entry can be restored
 * repeatedly.
 */
#include "sheet/undohistory.h"

#include <algorithm>
#include <limits>

#include "sheet/gridmodel.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

// The name initializeGrid gives a column: its letter while there is one, else its number.
QString defaultcolumnname(int c) {
  // Column 29 gives 29 + 61 = 90, the code of "Z"; column 30 is named "30".
  if (c >= firstdatacol && c <= 29) return QString(QChar(c + 61));
  return QString::number(c);
}

// Grids too narrow or too short for the attribute cells have none to set.
void defaultrow(Tgridmodel& grid, int r) {
  if (grid.colcount() <= namecol) return;
  QString number = QString::number(r - 2);
  grid.setcell(0, r, number);
  setcellwithrules(grid, colorcol, r, QStringLiteral("Black"));
  grid.setcell(symbolcol, r, QStringLiteral("Dot"));
  grid.setcell(namecol, r, number);
  grid.setbackground(symbolcol, r, antiquewhite);
  grid.setbackground(namecol, r, antiquewhite);
}

void defaultcolumn(Tgridmodel& grid, int c) {
  if (grid.rowcount() <= namerow) return;
  QString name = defaultcolumnname(c);
  grid.setcell(c, 0, name);
  grid.setcell(c, typerow, QStringLiteral("-"));
  grid.setheadericon(c, QString());
  grid.setcell(c, namerow, name);
  grid.setbackground(c, typerow, antiquewhite);
  grid.setbackground(c, namerow, antiquewhite);
}

// A type text sets its column's icon; a text that is no type leaves the icon as it is.
void restoretypeicon(Tgridmodel& grid, int c, QStringView text) {
  QString t = text.toString();
  if (iscolumntype(t)) grid.setheadericon(c, typeiconname(t));
}

// Writes only where the text differs, so cells that already match cost a comparison and no write.
void setcelltext(Tgridmodel& grid, int c, int r, QStringView text) {
  if (grid.cell(c, r) != text) grid.setcell(c, r, text.toString());
}

void fillentry(undostateT& e, const Tgridmodel& grid, const Tundoplace& place) {
  e.rowcount = grid.rowcount();
  e.colcount = grid.colcount();
  e.cursrow = place.cursrow;
  e.curscol = place.curscol;
  e.formcaption = place.caption;
}

}  // namespace

bool Ttexttable::take(const Tgridmodel& grid, int rows, int cols) {
  // Emptied before the size check, so a refused take leaves an empty table and not the previous
  // block.
  rows_ = cols_ = 0;
  buffer_.clear();
  ends_.clear();
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  std::size_t total = 0;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      total += static_cast<std::size_t>(grid.cell(c, r).size());
  // Summed before anything is copied, because an offset beyond 32 bits would wrap and make text()
  // cut the buffer in the wrong places.
  if (total > std::numeric_limits<std::uint32_t>::max()) return false;
  buffer_.reserve(static_cast<qsizetype>(total));
  ends_.reserve(static_cast<std::size_t>(rows) * cols);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      buffer_.append(grid.cell(c, r));
      ends_.push_back(static_cast<std::uint32_t>(buffer_.size()));
    }
  rows_ = rows;
  cols_ = cols;
  return true;
}

// A cell's text begins where the previous one ends: with 3 columns, cell (2, 2) has index 3 + 1 =
// 4 and spans ends_[3] to ends_[4]. The position is not checked, and the view points into buffer_,
// so it must not outlive the table or its next take.
QStringView Ttexttable::text(int c, int r) const {
  std::size_t i = static_cast<std::size_t>(r - 1) * cols_ + (c - 1);
  std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
  return QStringView(buffer_).mid(begin, ends_[i] - begin);
}

undostateP takesnapshot(const Tgridmodel& grid, bool bound, const Tundoplace& place) {
  if (grid.rowcount() > undomaxrows || grid.colcount() > undomaxcols) return nullptr;
  auto e = std::make_unique<undostateT>();
  e->wholegrid = true;
  fillentry(*e, grid, place);
  if (bound) {
    grid.boundgrid(e->maxrow, e->maxcol);
  } else {
    e->maxrow = grid.rowcount() - 1;
    e->maxcol = grid.colcount() - 1;
  }
  if (!e->stringlistlist.take(grid, e->maxrow, e->maxcol)) return nullptr;
  return e;
}

// Reads the cell as it is now, so call it once the edit is in the grid. Unlike a snapshot, it has
// no size limit.
undostateP takecellrecord(const Tgridmodel& grid, int c, int r, const Tundoplace& place) {
  auto e = std::make_unique<undostateT>();
  e->wholegrid = false;
  fillentry(*e, grid, place);
  e->cellrow = r;
  e->cellcol = c;
  e->cellstring = grid.cell(c, r);
  e->maxrow = grid.rowcount() - 1;
  e->maxcol = grid.colcount() - 1;
  return e;
}

void setgridsize(Tgridmodel& grid, const undostateT& entry) {
  // Read before setsize, since the old counts tell which rows and columns are new: growing from 10
  // to 12 rows fills rows 10 and 11, and shrinking fills none.
  int oldrows = grid.rowcount(), oldcols = grid.colcount();
  grid.setsize(entry.colcount, entry.rowcount);
  for (int r = std::max(oldrows, firstdatarow); r < grid.rowcount(); ++r)
    defaultrow(grid, r);
  for (int c = std::max(oldcols, firstdatacol); c < grid.colcount(); ++c)
    defaultcolumn(grid, c);
}

void restoresnapshot(Tgridmodel& grid, const undostateT& entry) {
  Tgridupdate bracket(grid);
  grid.setsize(entry.colcount, entry.rowcount);
  const int rows = grid.rowcount(), cols = grid.colcount();
  const int maxrow = std::min(entry.maxrow, rows - 1), maxcol = std::min(entry.maxcol, cols - 1);
  const Ttexttable& t = entry.stringlistlist;
  for (int r = 1; r <= maxrow; ++r)
    for (int c = 1; c <= maxcol; ++c) {
      QStringView text = t.text(c, r);
      if (r == typerow && c >= firstdatacol) restoretypeicon(grid, c, text);
      if (c == colorcol && r >= firstdatarow)
        setcellwithrules(grid, colorcol, r, text.toString());
      else
        setcelltext(grid, c, r, text);
    }
  for (int r = std::max(maxrow + 1, firstdatarow); r < rows; ++r)
    defaultrow(grid, r);
  for (int c = std::max(maxcol + 1, firstdatacol); c < cols; ++c)
    defaultcolumn(grid, c);
  // What later commands wrote outside the stored block does not belong to this state.
  for (int r = firstdatarow; r < rows; ++r)
    for (int c = r > maxrow ? firstdatacol : std::max(maxcol + 1, firstdatacol); c < cols; ++c)
      setcelltext(grid, c, r, QStringView());
  // The headers hold each row's number and column's letter by place, and rows and columns the
  // restore added have no backgrounds yet.
  for (int r = firstdatarow; r < rows && cols > namecol; ++r) {
    grid.setcell(0, r, QString::number(r - 2));
    grid.setbackground(symbolcol, r, antiquewhite);
    grid.setbackground(namecol, r, antiquewhite);
  }
  for (int c = firstdatacol; c < cols && rows > namerow; ++c) {
    grid.setcell(c, 0, defaultcolumnname(c));
    grid.setbackground(c, typerow, antiquewhite);
    grid.setbackground(c, namerow, antiquewhite);
  }
}

void replaycellrecord(Tgridmodel& grid, const undostateT& entry) {
  const int c = entry.cellcol, r = entry.cellrow;
  // Header cells, at index 0, are skipped as well.
  if (c < 1 || r < 1 || c >= grid.colcount() || r >= grid.rowcount()) return;
  setcellwithrules(grid, c, r, entry.cellstring);
}

int Tundolist::snapshotcount() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const undostateP& e) { return e->wholegrid; }));
}

int Tundolist::snapshotatorbefore(int i) const {
  for (i = std::min(i, count() - 1); i >= 0; --i)
    if (entries_[i]->wholegrid) return i;
  return -1;
}

// The entry must not be null, so a caller has to check what takesnapshot returned. With 5 entries
// and undopt 2, the last two go and the new one gets index 3; undopt -1 clears the list first.
int Tundolist::record(undostateP entry, int undopt) {
  // Read now because entry is empty once it has been moved into the list.
  const bool snapshot = entry->wholegrid;
  while (count() > std::max(undopt + 1, 0)) {
    dispose_undostate(entries_.back());
    entries_.pop_back();
  }
  entries_.push_back(std::move(entry));
  // Each call adds at most one snapshot, so removing one restores the limit, and the search below
  // is sure to find one.
  if (snapshot && snapshotcount() > undomaxsnapshots) {
    auto end = entries_.begin();
    while (!(*end)->wholegrid)
      ++end;
    ++end;  // the oldest snapshot, with the cell records in front of it
    entries_.erase(entries_.begin(), end);
  }
  // Counted after trimming: appending an eleventh snapshot to ten returns 9, not 10, so positions
  // held from before the call may have shifted.
  return count() - 1;
}

void dispose_undostate(undostateP& undostate) { undostate.reset(); }

}  // namespace lumo
