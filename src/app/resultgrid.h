// The read-only result table of the command windows. Cells are addressed (column, row) from 0 and
// hold texts and an optional background colour. The first fixed row and the first fixed column are
// shown as the view's header sections, so they stay in view while the table scrolls; further fixed
// rows and columns are shown as cells in the header colour.
#pragma once

#include <QRect>
#include <QString>
#include <QTableView>
#include <functional>
#include <vector>

#include "numlib/arrays.h"

class QPainter;

namespace lumo {

class Tresultgrid;

struct Tmergespan {
  int c, r, count;
};

// Cells(c, r) = text writes a cell; reading converts to its text.
class Tgridcell {
public:
  Tgridcell(Tresultgrid& grid, int c, int r) : grid_(grid), c_(c), r_(r) {}
  Tgridcell& operator=(const QString& text);
  operator QString() const;

private:
  Tresultgrid& grid_;
  int c_, r_;
};

class Tresultgrid : public QTableView {
  Q_OBJECT
public:
  explicit Tresultgrid(QWidget* parent = nullptr);
  ~Tresultgrid() override;

  int rowcount() const { return rows_; }
  int colcount() const { return cols_; }
  // Keeps the cells that fit; new cells are empty.
  void setsize(int cols, int rows);
  void setrowcount(int rows) { setsize(cols_, rows); }
  void setcolcount(int cols) { setsize(cols, rows_); }
  int fixedrows() const { return fixedrows_; }
  int fixedcols() const { return fixedcols_; }
  void setfixedrows(int n);
  void setfixedcols(int n);

  // Out of range throws rangeerror.
  QString cell(int c, int r) const;
  // The text cell (c, r) shows at its column's width: a number too long for it rounded to the
  // digits that fit (cell() and Copy keep the whole value).
  QString showntext(int c, int r) const;
  void setcell(int c, int r, const QString& text);
  // A table too large to hold as texts: cols x rows cells whose texts text(c, r) makes whenever they
  // are read or come into view; nothing is stored per cell and no cell has a colour of its own. The
  // fixed rows and columns stay. Writing a cell or its colour then throws std::logic_error; setsize
  // and clearcells end the mode, leaving empty cells.
  void setcellsource(int cols, int rows, std::function<QString(int c, int r)> text);
  bool hascellsource() const { return bool(source_); }
  Tgridcell Cells(int c, int r) { return Tgridcell(*this, c, r); }
  // 0 (fully transparent) is no background of its own.
  Talphacolor background(int c, int r) const;
  void setbackground(int c, int r, Talphacolor color);
  // Every cell empty and without a colour, and no cells merged; the size stays.
  void clearcells();

  // Cells c .. c + count - 1 of row r shown as one, its text (that of cell c) bold and centred: a title
  // over the columns of a table. The span lies outside the fixed rows and columns. The covered cells
  // read as empty, and writing one throws std::logic_error. setsize and clearcells undo every merge.
  void mergecells(int c, int r, int count);
  // The number of cells the merge starting at (c, r) spans; 0 where none starts.
  int mergedspan(int c, int r) const;

  // The update bracket: while open, changed cells are not signalled one by one; closing the
  // outermost bracket shows them all at once. Brackets nest.
  void beginupdate() { ++depth_; }
  void endupdate();

  void setdefaultcolwidth(int width);
  void setdefaultrowheight(int height);
  void setcolwidth(int c, int width);

  // Called after each data cell is drawn, with the cell's rectangle in the view's coordinates, so
  // that a window can paint over its cells; the header sections are drawn as usual. Empty: none.
  using cellpainter = std::function<void(QPainter& canvas, const QRect& cell, int c, int r)>;
  void setcellafterdraw(cellpainter painter);
  // The texts of the header row turned by angle degrees (-90 reads upward from the section's
  // bottom, 90 downward from its top) in a header row height pixels high; angle 0 shows them level.
  void setheaderrotation(double angle, int height);
  double headerrotation() const { return headerangle_; }

private:
  friend class Tresultmodel;
  friend class Tresultdelegate;
  std::size_t at(int c, int r) const;
  void reshape(int cols, int rows, int fixedrows, int fixedcols);
  void cellchanged(int c, int r);
  void dropsource();
  void showheaders();
  // The merge whose span holds cell (c, r), or null.
  const Tmergespan* mergeat(int c, int r) const;
  void showspans();
  // Saves the grid as it stands for the output scope before its first change there.
  void willchange();

  int cols_ = 0, rows_ = 0, fixedrows_ = 0, fixedcols_ = 0;
  int depth_ = 0;
  bool pending_ = false;           // cells changed inside the bracket
  std::vector<QString> text_;      // row-major, rows_ x cols_
  std::vector<Talphacolor> back_;  // the same layout
  std::function<QString(int, int)> source_;
  std::vector<Tmergespan> spans_;
  cellpainter afterdraw_;
  double headerangle_ = 0;
  class Tresultmodel* model_;
  unsigned savedmark_ = 0;  // the output scope that saved the grid last
};

// The update bracket for a scope: the cells filled inside it are shown at once when it ends, also when
// an exception ends it.
class Tresultupdate {
public:
  explicit Tresultupdate(Tresultgrid& grid) : grid_(grid) { grid_.beginupdate(); }
  ~Tresultupdate() { grid_.endupdate(); }
  Tresultupdate(const Tresultupdate&) = delete;
  Tresultupdate& operator=(const Tresultupdate&) = delete;

private:
  Tresultgrid& grid_;
};

// The whole table, fixed rows and columns included: cells of a row joined by tabs, every row (the
// last too) ended by CR LF; nothing quoted. A merge gives its text in its first cell, the rest empty.
QString gridtotext(const Tresultgrid& grid);

}  // namespace lumo
