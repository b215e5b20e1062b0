// The spreadsheet: one text and one background colour per cell (a text that is a number's general
// format held as the number, see sheetcell.h), and an icon in the header cell of
// each column. Rows and columns are counted from 0, cells addressed (column, row); row 0 and column 0
// are the headers, which the view shows as its own header sections.
//
// Layout: column 1 the row colour, 2 the plot symbol, 3 the row name, data from column 4; row 1 the
// column type, row 2 the column name, data from row 3.
#pragma once

#include <QAbstractTableModel>
#include <QRect>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/sheetcell.h"

namespace lumo {

inline constexpr int colorcol = 1, symbolcol = 2, namecol = 3, firstdatacol = 4;
inline constexpr int typerow = 1, namerow = 2, firstdatarow = 3;

// The most cells the spreadsheet holds, header row and column included: every cell takes some 30
// bytes, and the undo history holds a copy of them. Ten times the largest selection a command is
// built for (10^5 rows x 100 columns). Every reader and command that sizes the sheet checks it before
// it builds anything, and the grid refuses to grow past it, so whatever the sheet holds is saved and
// read back.
inline constexpr qint64 maxsheetcells = 20000000;
// Empty when a grid of rows x cols stays within maxsheetcells; else the refusal, which names the
// limit and the cells asked for: "the file has" them when file is true, else "the result has".
QString sheetsizeerror(qint64 rows, qint64 cols, bool file = false);

// What the grid throws when asked to grow past maxsheetcells; its text is sheetsizeerror's.
class sheetlimiterror : public std::runtime_error {
public:
  explicit sheetlimiterror(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A number to put into cell (c, r), as Tsheetcell::heldnumber gave it.
struct Tplacednumber {
  int c, r;
  double held;
};

class Tgridmodel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit Tgridmodel(QObject* parent = nullptr);

  int rowcount() const { return rows_; }
  int colcount() const { return cols_; }
  // Keeps the cells that fit; new cells are empty. Past maxsheetcells throws sheetlimiterror.
  void setsize(int cols, int rows);
  void setrowcount(int rows) { setsize(cols_, rows); }
  void setcolcount(int cols) { setsize(cols, rows_); }

  // Out of range throws rangeerror.
  QString cell(int c, int r) const;
  bool cellempty(int c, int r) const;
  void setcell(int c, int r, const QString& text);
  // The number a cell holds when its text is a number's general format with "." (false for every
  // other text): the value the cell's text reads as, without making the text.
  bool storednumber(int c, int r, double& x) const;
  // setcell with the text formatg(x) writes; true when the cell changed.
  bool setcellnumber(int c, int r, double x);
  // The cell setcellnumber writes.
  static Tsheetcell numbercell(double x);
  // The cell as it is held, for a copy that is read off the grid's thread.
  const Tsheetcell& heldcell(int c, int r) const;
  // setcell with a cell made beforehand (as Tsheetcell::setnumber makes it on another thread); true
  // when the cell changed.
  bool setheldcell(int c, int r, Tsheetcell&& value);
  // setheldcell of each of n numbers in turn, with the cells, the change marks and the result that
  // gives. Inside an update bracket, cells listed row by row, each after the one before, are put in
  // on all cores. True when a cell changed.
  bool setheldnumbers(const Tplacednumber* numbers, std::size_t n);
  // 0 (fully transparent) is no background of its own.
  Talphacolor background(int c, int r) const;
  void setbackground(int c, int r, Talphacolor color);
  // The name of the icon in the header cell of column c, empty for none (names as typeiconname gives).
  QString headericon(int c) const;
  void setheadericon(int c, const QString& name);

  // The update bracket: while open, nothing is signalled; when the outermost bracket closes the views
  // get one reset if the size changed, else one dataChanged over the changed cells (and one
  // headerDataChanged per header that changed). Brackets nest.
  void beginupdate();
  void endupdate();
  bool updating() const { return depth_ > 0; }

  // The empty spreadsheet: 102 rows, 30 columns, every row "Black", "Dot" and named by its number,
  // every column of type "-" and named by its letter.
  void initializeGrid();
  // Repairs the attribute cells after data came in from outside: unreadable colours become "Black",
  // unknown symbols "Dot", empty row names the row number, unknown types "-". Data cells, column
  // names and header icons stay as they are.
  void fixgrid();
  // The last row and the last column holding a non-empty data cell; both 0 when there is none.
  void boundgrid(int& maxrow, int& maxcol) const;

  // Reshaping in one pass each, whatever the count: n new empty rows at r (1 to the row count), the
  // rows from r on moving down; n new empty columns at c (1 to the column count), the columns from c
  // on moving right, with their icons. The header column keeps numbering the data rows by place.
  void insertrows(int r, int n);
  void insertcolumns(int c, int n);
  // The rows or columns marked true go (entry k for row or column k; missing entries are false); the
  // others close up in their order. Row 0 and column 0 always stay, and the header column numbers
  // the data rows by their new places.
  void deleterows(const std::vector<bool>& marked);
  void deletecolumns(const std::vector<bool>& marked);
  // Rows first to first + order.size() - 1 are reordered: row first + k takes the texts and
  // backgrounds of columns 1 to the last that row first + order[k] had. The header column stays.
  void permuterows(int first, const std::vector<int>& order);

  // A new empty column at c (from 1 to the column count); the columns from c on move right.
  void insertcolumn(int c);
  // Column c (1 or more) goes; the columns right of it move left.
  void deletecolumn(int c);
  // Row from (1 or more) moves to row to, the rows between shift by one; the header column stays.
  void moverow(int from, int to);

  // Exchanges every cell, background and icon with other, without copying: an open keeps the sheet
  // it replaces this way until the new data are ready.
  void swapcontents(Tgridmodel& other);

  // How many decimals the view shows numbers with (shownasstored for the stored texts).
  int decimals() const { return decimals_; }
  void setdecimals(int decimals);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The view's editors write here: the text of a data cell typed by the user.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
  // The user finished editing cell (c, r) in the view.
  void celledited(int c, int r);

private:
  std::size_t at(int c, int r) const;
  void changed(int c, int r);
  void cellchanged(int c, int r);
  void beginstructure();
  void endstructure();
  void renumberrows(int from);
  void flush();

  int cols_ = 0, rows_ = 0;
  std::vector<Tsheetcell> text_;    // row-major, rows_ x cols_
  std::vector<Talphacolor> back_;   // the same layout
  std::vector<std::uint8_t> icon_;  // per column: 0 none, else 1 + index of the icon name
  int depth_ = 0;
  bool resetting_ = false;
  int decimals_ = -1;
  QRect cells_, hheader_, vheader_;  // changed while the bracket is open, in grid coordinates
};

// Closes the bracket on every path out of a scope.
class Tgridupdate {
public:
  explicit Tgridupdate(Tgridmodel& grid) : grid_(grid) { grid_.beginupdate(); }
  ~Tgridupdate() { grid_.endupdate(); }
  Tgridupdate(const Tgridupdate&) = delete;
  Tgridupdate& operator=(const Tgridupdate&) = delete;

private:
  Tgridmodel& grid_;
};

// Writes a cell as the editors do: a type cell also sets its column's icon, a colour cell its
// background (black when the text names no colour).
void setcellwithrules(Tgridmodel& grid, int c, int r, const QString& text);
// The background of a colour cell holding text: the colour it names, black when it names none.
Talphacolor colorcellbackground(const QString& text);

// A "Group" or "String" column holds codes and names, not numbers: its cells are shown and
// exported as the texts they are.
bool istextcolumn(const Tgridmodel& grid, int c);

// s when it is one of the 25 plot symbol names (compared exactly), else "Dot".
QString validsymbol(const QString& s);

}  // namespace lumo
