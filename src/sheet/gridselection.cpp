/*
 * Builds selections as inclusive ranges with ordered corners, and refits them after the grid
 * changes size by passing clamped bounds back through the same factory functions.
 */
#include "sheet/gridselection.h"

#include <algorithm>

namespace lumo {

Tgridselection Tgridselection::cellrange(int left, int top, int right, int bottom) {
  Tgridselection s;
  s.left_ = std::min(left, right);
  s.right_ = std::max(left, right);
  s.top_ = std::min(top, bottom);
  s.bottom_ = std::max(top, bottom);
  return s;
}

Tgridselection Tgridselection::rows(int top, int bottom, int lastcol) {
  Tgridselection s = cellrange(0, top, lastcol, bottom);
  s.mode_ = Tselectmode::rows;
  return s;
}

Tgridselection Tgridselection::columns(std::set<int> marked, int lastrow) {
  Tgridselection s;
  s.mode_ = Tselectmode::columns;
  s.top_ = 0;
  s.bottom_ = lastrow;
  // An empty set keeps the default left 0 and right -1, an empty range. The bounds are read before
  // the set is moved away below.
  if (!marked.empty()) {
    s.left_ = *marked.begin();
    s.right_ = *marked.rbegin();
  }
  s.marked_ = std::move(marked);
  return s;
}

bool Tgridselection::iscolumnselected(int c) const {
  if (mode_ == Tselectmode::columns) return marked_.count(c) > 0;
  return c >= left_ && c <= right_;
}

void Tgridselection::fit(int colcount, int rowcount) {
  int lastcol = colcount - 1, lastrow = rowcount - 1;
  switch (mode_) {
  case Tselectmode::cellrange:
    // Without this exit, cellrange would sort an empty 0 to -1 into -1 to 0, which takes in column
    // 0.
    if (right_ < left_ || bottom_ < top_) break;  // nothing selected stays so
    *this = cellrange(std::min(left_, lastcol), std::min(top_, lastrow), std::min(right_, lastcol),
                      std::min(bottom_, lastrow));
    break;
  case Tselectmode::rows:
    *this = rows(std::min(top_, lastrow), std::min(bottom_, lastrow), lastcol);
    break;
  case Tselectmode::columns:
    // With 5 columns, marks {2, 4, 7} become {2, 4}, spanning 2 to 4.
    marked_.erase(marked_.lower_bound(colcount), marked_.end());
    *this = columns(std::move(marked_), lastrow);
    break;
  }
}

}  // namespace lumo
