// The Transform menu's commands that rewrite values of the spreadsheet in place: each reads the
// copy of the selection it is given and writes its results as text into the cells the values came
// from. The main window adds the messages, the update bracket and the undo state; everything here
// works on the grid and the copy alone.
#pragma once

#include <QString>

namespace lumo {

class Tgridmodel;
struct Tcolumns;
struct Tmyarray;

// log10 of every known value of each numeric column. Every value is checked first, so a zero or
// negative value anywhere writes nothing: false then.
bool log10columns(Tgridmodel& grid, const Tcolumns& columns);
// Each known value of each numeric column minus its column's mean.
void subtractmeancolumns(Tgridmodel& grid, const Tcolumns& columns);
// Each known value of each numeric column replaced by its rank in the column, tied values by the
// mean of their ranks.
void rankcolumns(Tgridmodel& grid, const Tcolumns& columns);

// The residuals from the least-squares line of y on x, written into the y column. With one numeric
// column x is the position in the block, with two the left one is x and the right one y. Both are
// read by spreadsheet row over the block's rows, so that each residual goes back to the row of its
// y value; a row where x or y is missing gets "?".
enum class Ttrendresult {
  refused,  // the input fails a check, with the message in error; nothing is written
  nofit,    // the complete pairs have no spread in x; nothing is written
  written
};
Ttrendresult removetrend(Tgridmodel& grid, const Tcolumns& columns, QString& error);

// Each known value as a percentage of its row's sum, rows summing to 0 left alone. True when a cell
// changed.
bool rowpercentage(Tgridmodel& grid, const Tmyarray& arr);
// Each known value divided by its row's Euclidean length, rows of length 0 left alone. True when a
// cell changed.
bool rownormalize(Tgridmodel& grid, const Tmyarray& arr);

// Bookstein shape coordinates of the 2-D landmarks held as x, y column pairs: landmark 1 goes to
// (0, 0) and landmark 2 to (1, 0) in every row. Missing values take their column's mean first (in
// arr). A row whose first two landmarks coincide has no baseline and gets "?" in every landmark
// cell, as does a landmark whose column has no known value at all. An odd last column is left
// alone. False, with the message in error, for fewer than six columns.
bool bookstein(Tgridmodel& grid, Tmyarray& arr, QString& error);

}  // namespace lumo
