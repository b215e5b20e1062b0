// The Edit menu's work on the spreadsheet: the selected block as clipboard text, cutting, pasting with
// growth of the grid, filling, inserting and removing rows and columns, sorting the rows by a column,
// and searching and replacing cell texts. The main window adds the clipboard, the prompts and the undo
// states; everything here works on the grid alone.
#pragma once

#include <QString>
#include <vector>

namespace lumo {

class Tgridmodel;
class Tgridselection;

// The first column and row the user can reach: 1 while the row (column) attributes are shown, else
// the first data column (row). Cells before them are fixed: Cut leaves them, Paste starts after them
// and Find does not search them.
struct Tsheetarea {
  int firstcol = 4, firstrow = 3;
};

// The selected block as text: the cells of a row joined by tabs, rows by CR LF, no line end after the
// last row. In column mode only the marked columns. Whole rows and columns begin with their header cell.
QString selectiontext(const Tgridmodel& grid, const Tgridselection& selection);
// Empties every selected cell that is not fixed; true when a cell changed.
bool cutcells(Tgridmodel& grid, const Tgridselection& selection, const Tsheetarea& area);

// Writes text from cell (c, r) on (moved past the fixed cells): one grid row per line (ended by CR,
// LF or CR LF; a line end at the very end starts no line), its tab-separated parts in consecutive
// columns. The grid grows as needed. Each written cell completes the empty attributes of its row and
// column (colour "Black", symbol "Dot", name r - 2; type "-", name c), keeps the background rules and
// turns a colour text that names no colour into "Black". Returns the number of cells written.
int pastetext(Tgridmodel& grid, int c, int r, const Tsheetarea& area, const QString& text);

// Sets every selected cell to value: each selected column (the marked ones in column mode) from the
// left, its rows from the selection's top to its bottom, attribute cells included. The header row and
// column are never written: no undo state could bring them back.
void fillcells(Tgridmodel& grid, const Tgridselection& selection, const QString& value);

// n rows before row r (not above the first data row): colour and symbol of the row above them, or
// "Black" and "Dot" at the first data row, names "r" and the data row number. Returns where they went.
int insertsheetrows(Tgridmodel& grid, int r, int n);
// n columns before column c (not left of the first data column), of type "-" and named "c" and the
// data column number. Returns where they went.
int insertsheetcolumns(Tgridmodel& grid, int c, int n);
// Whole selected rows from the first data row on, or the marked whole columns from the first data
// column on, are deleted; a rectangle of cells deletes nothing. True when something went.
bool removeselected(Tgridmodel& grid, const Tgridselection& selection);

// The column the sort commands order by: the name column while the row attributes are shown and the
// selection takes it in, else the leftmost selected data column with a non-empty selected data cell;
// 0 when there is none.
int sortkeycolumn(const Tgridmodel& grid, const Tgridselection& selection, bool rowattributesshown);
// Reorders every row from the first data row on by the texts of column keycol, ascending or
// descending by MainGridCustomCompare, with rows whose key is empty last either way; rows with
// equal keys keep their order.
// Whole rows move with their attributes; the header, type and name rows stay.
void sortsheetrows(Tgridmodel& grid, int keycol, bool descending);
// The same order on bare keys: the positions of keys in sorted order.
std::vector<int> sortorder(const std::vector<QString>& keys, bool descending);

struct Tfindoptions {
  bool casesensitive = false;
  bool wholeword = false;
};
// Whether cell text t matches the search text f: "EMPTY" in any case matches an empty cell; whole
// words match equal texts, else f occurring in t; without case sensitivity after upper-casing both.
bool cellmatches(const QString& t, const QString& f, const Tfindoptions& options);
// Searches the cells from (area.firstcol, area.firstrow) to the last, column by column, from the
// start cell on, downwards or upwards, wrapping around once. On a match returns true with the cell
// found and start moved to the next cell in the same direction; else start stays.
bool findcell(const Tgridmodel& grid, const QString& f, const Tfindoptions& options, const Tsheetarea& area,
              bool forward, int& startcol, int& startrow, int& foundcol, int& foundrow);
// Replaces f by v in the selected cells (the cells Fill visits): an empty cell when f is "EMPTY", a
// whole equal text with whole words, else every occurrence. Returns the number of cells written.
int replacecells(Tgridmodel& grid, const Tgridselection& selection, const QString& f, const QString& v,
                 const Tfindoptions& options);

}  // namespace lumo
