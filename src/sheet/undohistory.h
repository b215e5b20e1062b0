// The spreadsheet's undo history: one linear list of entries, snapshots of the grid's texts taken
// after a command changed the sheet and records of single cells the user finished editing. The main
// window owns the list and keeps the position in it; this unit takes, keeps and restores entries.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {

class Tgridmodel;

// Snapshots are taken only of grids up to this size, header row and column counted.
inline constexpr int undomaxrows = 1000, undomaxcols = 1000;
// Snapshots held at most; cell records are not counted.
inline constexpr int undomaxsnapshots = 10;

// The texts of grid rows 1 to rows and columns 1 to cols, packed into one buffer: a million cells
// cost a buffer and an offset each, not a string object each.
class Ttexttable {
public:
  Ttexttable() = default;
  // Copies the block from the grid; false when the texts do not fit the 32-bit offsets.
  bool take(const Tgridmodel& grid, int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Grid row r (1 to rows), grid column c (1 to cols).
  QStringView text(int c, int r) const;

private:
  int rows_ = 0, cols_ = 0;
  QString buffer_;
  std::vector<std::uint32_t> ends_;  // end of each cell's text in buffer_, row by row
};

// One history entry.
struct undostateT {
  bool wholegrid = false;                   // a snapshot; else a single-cell record
  std::int32_t rowcount = 0, colcount = 0;  // of the grid, header row and column counted
  std::int32_t cursrow = 0, curscol = 0;    // the first visible row and column
  std::int32_t cellrow = 0, cellcol = 0;    // cell records: the edited cell
  std::int32_t maxrow = 0, maxcol = 0;      // snapshots: the stored block; records: counts - 1
  Ttexttable stringlistlist;                // snapshots: the stored texts
  QString formcaption;
  QString cellstring;  // cell records: the text after the edit
};
using undostateP = std::unique_ptr<undostateT>;

// Where the view stood when an entry was taken, and where a restore puts it back.
struct Tundoplace {
  int cursrow = 0, curscol = 0;
  QString caption;
};

// A snapshot of rows 1 to row count - 1 and columns 1 to column count - 1, or with bound only up to the
// last row and column that hold data (boundgrid's block; empty on an empty sheet). Null when the grid
// is above the size limit.
undostateP takesnapshot(const Tgridmodel& grid, bool bound, const Tundoplace& place);
// A record of cell (c, r) with its present text.
undostateP takecellrecord(const Tgridmodel& grid, int c, int r, const Tundoplace& place);

// Puts a snapshot back into the grid (the caller sets the scroll position and caption). The stored
// block gets its texts; rows below it get the default row attributes and columns right of it the
// default column attributes, and every data cell outside it is emptied, so that what later commands
// wrote outside the block goes too. Type icons and colour backgrounds follow the texts.
void restoresnapshot(Tgridmodel& grid, const undostateT& entry);
// Sets the recorded cell again, with its type icon or colour background; a cell outside the grid
// is skipped.
void replaycellrecord(Tgridmodel& grid, const undostateT& entry);
// The grid takes the entry's row and column counts; rows and columns it gains get default attributes.
void setgridsize(Tgridmodel& grid, const undostateT& entry);

class Tundolist {
public:
  int count() const { return static_cast<int>(entries_.size()); }
  const undostateT& operator[](int i) const { return *entries_.at(i); }
  int snapshotcount() const;
  // The index of the nearest snapshot at or before i, or -1 when only cell records are left there.
  int snapshotatorbefore(int i) const;
  // Drops the entries after undopt, appends the entry and returns its index. Snapshots beyond the
  // limit are dropped from the front, each with the cell records in front of it; cell records alone
  // are never trimmed.
  int record(undostateP entry, int undopt);

private:
  std::vector<undostateP> entries_;  // oldest first
};

// Frees one entry.
void dispose_undostate(undostateP& undostate);

}  // namespace lumo
