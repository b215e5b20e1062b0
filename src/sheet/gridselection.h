// What is selected in the spreadsheet, as the copies of the selection, the editing commands and the
// click modes read it: a mode and a range of grid columns and rows (inclusive). In row mode the range
// spans every column from the header column on, in column mode every row from the header row on and
// the columns from the first to the last marked one, of which only the marked ones are selected.
#pragma once

#include <set>

namespace lumo {

enum class Tselectmode { cellrange, rows, columns };

class Tgridselection {
public:
  Tgridselection() = default;
  static Tgridselection cellrange(int left, int top, int right, int bottom);
  // Rows top to bottom of a grid whose last column is lastcol.
  static Tgridselection rows(int top, int bottom, int lastcol);
  // The marked columns of a grid whose last row is lastrow; with none marked nothing is selected.
  static Tgridselection columns(std::set<int> marked, int lastrow);

  Tselectmode mode() const { return mode_; }
  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }
  const std::set<int>& marked() const { return marked_; }

  // In column mode: c is a marked column; otherwise: c lies between the first and last column.
  bool iscolumnselected(int c) const;
  bool contains(int c, int r) const { return iscolumnselected(c) && r >= top_ && r <= bottom_; }

  // The grid now has this many columns and rows: the range keeps inside it, and whole rows and whole
  // columns keep spanning it.
  void fit(int colcount, int rowcount);

  bool operator==(const Tgridselection&) const = default;

private:
  Tselectmode mode_ = Tselectmode::cellrange;
  int left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;
  std::set<int> marked_;
};

}  // namespace lumo
