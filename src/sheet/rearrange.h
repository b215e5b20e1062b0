// The Edit menu's Rearrange commands that reshape the spreadsheet: all but the stacking of grouped
// rows work on the used area of the whole sheet and move cell texts as they are. Each reads all it
// needs before it resizes or empties the grid, so it can overwrite the sheet in place. The main
// window adds the prompts, the update bracket and the undo state.
#pragma once

#include <QString>

namespace lumo {

class Tgridmodel;
struct Tmyarray;

// Grows the grid to rows rows; the new data rows are "Black", "Dot" and named by their data-row
// number. A grid that has as many rows already is left alone.
void growrows(Tgridmodel& grid, int rows);

// True when some data cell is not empty.
bool hasusedarea(const Tgridmodel& grid);

// Data rows become data columns and back, names with them; one empty row (named by its number) and
// one empty column follow. Types, colours and symbols become "-", "Black" and "Dot". False, with
// nothing changed, on a sheet without data.
bool transposesheet(Tgridmodel& grid);
// The grouped commands and the stacking size the sheet from what they write: rows and columns it
// has beyond that stay while the sheet holds them all, else they go. A result the sheet cannot hold
// is refused (false, with error set and nothing changed).
//
// Each group of k adjacent data columns becomes one data row, the old rows laid side by side;
// columns beyond the last whole group are dropped. False, with nothing changed, without data or
// for k below 1.
bool groupcolumnstomultivar(Tgridmodel& grid, int k, QString& error);
// Each group of k adjacent data rows becomes one data row, its rows laid side by side; rows beyond
// the last whole group are dropped. False, with nothing changed, without data or for k below 1.
bool grouprowstomultivar(Tgridmodel& grid, int k, QString& error);

// The sheet becomes a table with the distinct texts of the first data column as rows and of the
// second as columns, in order of first appearance. The observations table holds the third column's
// text of the last row with that pair ("?" for none), the pairs matrix the number of rows with it.
void observationstotable(Tgridmodel& grid);
void valuepairstomatrix(Tgridmodel& grid);

// The rows of each group of the copy's first group column are laid side by side from the first data
// row and column on: group g takes data columns (g - 1) N + 1 to g N, N the copy's columns, named as
// those. Everything else in the data area is emptied; a missing value is written "?", and rows
// without a group are left out.
bool stackgroupedrows(Tgridmodel& grid, const Tmyarray& arr, QString& error);

}  // namespace lumo
