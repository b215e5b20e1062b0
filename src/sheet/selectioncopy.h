// The two copies of the selected block that every command reads: one numeric matrix with its row
// attributes and up to six group columns (Tmyarray), or each selected column on its own with its own
// first row and length (Tcolumns). A copy is independent of the spreadsheet once made.
//
// Every copy reads a cell the same way: changecommas, then the strict number test with the program's
// decimal separator; an empty cell or "?" is the missing value.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

class Tgridmodel;
class Tgridselection;

// The group number of a row whose group cell is "?".
inline constexpr std::int32_t missinggroup = 2147483647;

// The selection as a matrix. Block row i (1..numrows) is grid row firstrow + i - 1; list position 0 of
// the row lists is block row 1. Every array is one-based and one longer than its count.
struct Tmyarray {
  TarrayDD arr;  // [block row][data column], missingvalue for an empty cell or "?"
  QStringList rownames, rowsymbols;
  QStringList colnames, datatypes;  // of the data columns
  QStringList group1names, group2names, group3names, group4names, group5names, group6names;
  TarrayI group1nums, group2nums, group3nums, group4nums, group5nums, group6nums;  // per block row
  TarrayI datacolnums;  // the grid column of each data column
  TarrayCol rowcolors;
  int firstrow = 0, firstcol = 0;
  int numrows = 0, numcolumns = 0;
  int numgroups = 0;
  int numgroups1 = 0, numgroups2 = 0, numgroups3 = 0, numgroups4 = 0, numgroups5 = 0, numgroups6 = 0;
  QString group1name, group2name, group3name, group4name, group5name, group6name;
  ~Tmyarray();
};
using TmyarrayP = std::unique_ptr<Tmyarray>;

// One column of the selection, or one pair of groups of a split column.
struct Tcolumn {
  QString name, name2;
  QString datatype;
  int colnum = 0;
  int firstrow = 0;  // grid row of value 1
  int nall = 0;      // values, missing ones included
  int n = 0;         // values that are not missing
  int groupnum1 = 0, groupnum2 = 0;
  TarrayD vec;          // values 1..nall of a numeric column; empty for a String column
  QStringList strings;  // the raw texts of a String column, position k - 1 for value k
};
using TcolumnP = std::unique_ptr<Tcolumn>;

// True when value k of a and value k of b stand on one spreadsheet row for every k: the same first
// row and the same number of values. Commands that read a pair of columns as (x, y) rows need it.
inline bool samerows(const Tcolumn& a, const Tcolumn& b) {
  return a.firstrow == b.firstrow && a.nall == b.nall;
}

// The selection as columns. Row attributes and group numbers are indexed by block row; value k of a
// column belongs to block row (its firstrow - the set's firstrow + k).
struct Tcolumns {
  std::vector<TcolumnP> columnlist;
  QStringList rownames, rowsymbols;
  QStringList group1names, group2names;
  TarrayI group1nums, group2nums;
  TarrayCol rowcolors;
  int firstrow = 0, firstcol = 0;
  int numrows = 0, numcolumns = 0;
  int numgroups = 0, numgroups1 = 0, numgroups2 = 0;
  ~Tcolumns();
};
using TcolumnsP = std::unique_ptr<Tcolumns>;

// A copy of parallelcopycells cells or more is read on all cores, in blocks of copyblockrows rows;
// it is the same copy as one read on the calling thread.
inline constexpr int copyblockrows = 1024;
inline constexpr std::int64_t parallelcopycells = 32768;

// Normalises a cell text in place for reading as a number: the characters up to U+0020 are removed
// at both ends, ASCII letters upper-cased, the decimal separator the program does not use turned into
// the one it uses, and a lone nucleotide letter A, T, C, G, U becomes 1, 2, 3, 4, 2.
void changecommas(QString& s);
// The number test on a text normalised by changecommas, with the program's decimal separator.
bool cellnumber(const QString& s, double& value);

// The matrix copy of the block selected in grid. On failure arr is empty and an error has been shown.
// With acceptempty the copy is made even when no data column holds a number; without it, a command
// that needs numbers, a selected column typed String that holds only numbers is refused by name
// rather than left out of the copy.
bool getarray(const Tgridmodel& grid, const Tgridselection& selection, TmyarrayP& arr, bool acceptempty);
void freearray(TmyarrayP& arr);

// The bounds of the selected non-empty data cells; the result is the number of grid columns holding
// one of them. With none the bounds are 2147483647 (top, left) and -2147483647 (bottom, right).
int boundselected(const Tgridmodel& grid, const Tgridselection& selection, int& toprow, int& botrow,
                  int& leftcol, int& rightcol);

// The column copy of the block selected in grid. While silent a cell that is no number reads as
// missing. On failure columns is empty and an error has been shown.
bool getcolumns(const Tgridmodel& grid, const Tgridselection& selection, bool silent, TcolumnsP& columns);
// One column per pair of groups of srcols (first group major), from its first column. When srcols has
// no numeric first column the result has no column.
void getgroups_ascolumns(const TcolumnsP& srcols, TcolumnsP& destcols);
void freecolumns(TcolumnsP& columns);

// Whether a column typed String holds only numbers (one at least, missing cells aside; a lone
// nucleotide letter counts as text): the user meant values and typed them as text. The first form
// reads grid column c from row top to row bottom.
bool numberstypedastext(const Tgridmodel& grid, int c, int top, int bottom);
bool numberstypedastext(const Tcolumn& column);
// The message that refuses such a column, by its name or, without one, its number (grid column c).
QString typedastextmessage(const QString& name, int c);
// Leaves out of a column copy its columns typed String, for a command that reads only numbers. False,
// with the message shown, when one of them holds only numbers.
bool droptextcolumns(Tcolumns& columns);

// The copies that getarray and getcolumns made and that still live follow later edits of the row
// colours, symbols and names: this re-reads them from grid for the copies' rows. True when any copy
// changed, so that the windows holding them redraw. The UI thread calls it, as it makes the copies.
bool refreshrowattributes(const Tgridmodel& grid);

}  // namespace lumo
