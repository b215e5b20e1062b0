#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMouseEvent>

#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/maingrid.h"

using namespace lumo;

namespace lumo {
void PrintTo(const Tgridselection& s, std::ostream* os) {
  *os << "mode " << int(s.mode()) << " columns " << s.left() << ".." << s.right() << " rows " << s.top()
      << ".." << s.bottom() << " marked";
  for (int c : s.marked())
    *os << " " << c;
}
}  // namespace lumo

TEST(gridselection, rangesandmarkedcolumns) {
  auto cells = Tgridselection::cellrange(6, 9, 4, 3);  // corners in any order
  EXPECT_EQ(cells.mode(), Tselectmode::cellrange);
  EXPECT_EQ(cells.left(), 4);
  EXPECT_EQ(cells.top(), 3);
  EXPECT_EQ(cells.right(), 6);
  EXPECT_EQ(cells.bottom(), 9);
  EXPECT_TRUE(cells.iscolumnselected(5));
  EXPECT_FALSE(cells.iscolumnselected(7));
  EXPECT_TRUE(cells.contains(6, 9));
  EXPECT_FALSE(cells.contains(6, 10));

  // Whole rows span every column from the header column on.
  auto rows = Tgridselection::rows(5, 7, 29);
  EXPECT_EQ(rows.mode(), Tselectmode::rows);
  EXPECT_EQ(rows.left(), 0);
  EXPECT_EQ(rows.right(), 29);
  EXPECT_TRUE(rows.contains(0, 6));
  EXPECT_FALSE(rows.contains(4, 8));

  // Whole columns: the range runs from the first to the last marked column and every row from row
  // 0, but only the marked columns are selected.
  auto cols = Tgridselection::columns({5, 9, 7}, 101);
  EXPECT_EQ(cols.mode(), Tselectmode::columns);
  EXPECT_EQ(cols.left(), 5);
  EXPECT_EQ(cols.right(), 9);
  EXPECT_EQ(cols.top(), 0);
  EXPECT_EQ(cols.bottom(), 101);
  for (int c = 0; c < 12; ++c)
    EXPECT_EQ(cols.iscolumnselected(c), c == 5 || c == 7 || c == 9) << c;
  EXPECT_FALSE(cols.contains(6, 50));
  EXPECT_TRUE(cols.contains(7, 0));

  auto none = Tgridselection::columns({}, 101);
  for (int c = 0; c < 12; ++c)
    EXPECT_FALSE(none.iscolumnselected(c));
  EXPECT_LT(none.right(), none.left());
}

TEST(gridselection, fitfollowsthegridsize) {
  auto rows = Tgridselection::rows(5, 7, 29);
  rows.fit(40, 102);
  EXPECT_EQ(rows.right(), 39);  // still whole rows
  auto cols = Tgridselection::columns({5, 35}, 101);
  cols.fit(30, 200);
  EXPECT_EQ(cols.bottom(), 199);
  EXPECT_EQ(cols.right(), 5);  // column 35 is gone
  EXPECT_FALSE(cols.iscolumnselected(35));
  auto cells = Tgridselection::cellrange(4, 3, 20, 90);
  cells.fit(10, 50);
  EXPECT_EQ(cells.right(), 9);
  EXPECT_EQ(cells.bottom(), 49);
  EXPECT_EQ(cells.left(), 4);
}

namespace test_selection {

struct gridview : testing::Test {
  Tgridmodel grid;
  std::unique_ptr<Tmaingrid> view;
  void SetUp() override {
    grid.initializeGrid();
    view = std::make_unique<Tmaingrid>(&grid);
    view->resize(800, 600);
    view->show();
  }

  // What the view shows as selected, as grid cells.
  std::set<std::pair<int, int>> shown() const {
    std::set<std::pair<int, int>> out;
    for (const QModelIndex& i : view->selectionModel()->selectedIndexes())
      out.insert({i.column() + 1, i.row() + 1});
    return out;
  }
  void click(QWidget* target, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }
};

TEST_F(gridview, sizesingridterms) {
  EXPECT_EQ(view->objectName(), "MainGrid");
  EXPECT_EQ(view->colwidth(4), 80);
  EXPECT_EQ(view->rowheight(3), 20);
  view->setcolwidth(2, 0);
  view->setrowheight(1, 0);
  EXPECT_EQ(view->colwidth(2), 0);
  EXPECT_EQ(view->rowheight(1), 0);
  EXPECT_TRUE(view->isColumnHidden(1));  // grid column 2 is the view's column 1
  EXPECT_TRUE(view->isRowHidden(0));
  // Growing the grid keeps the hidden attribute rows and columns hidden.
  grid.setsize(40, 300);
  EXPECT_EQ(view->colwidth(2), 0);
  EXPECT_EQ(view->rowheight(1), 0);
  EXPECT_EQ(view->colwidth(35), 80);
  view->setcolwidth(2, 100);
  EXPECT_EQ(view->colwidth(2), 100);
}

TEST_F(gridview, showstheselectionstate) {
  view->setselection(Tgridselection::cellrange(4, 3, 5, 4));
  EXPECT_EQ(shown(), (std::set<std::pair<int, int>>{{4, 3}, {5, 3}, {4, 4}, {5, 4}}));

  view->setselection(Tgridselection::columns({5, 6, 9}, 101));
  std::set<int> columns;
  for (auto [c, r] : shown())
    columns.insert(c);
  EXPECT_EQ(columns, (std::set<int>{5, 6, 9}));
  EXPECT_EQ(shown().size(), 3u * 101);  // grid rows 1 to 101 of each

  // A reset of the grid (it grew) drops the view's selection; the state is shown again.
  view->setselection(Tgridselection::cellrange(7, 8, 7, 8));
  {
    Tgridupdate bracket(grid);
    grid.setrowcount(120);
  }
  EXPECT_EQ(shown(), (std::set<std::pair<int, int>>{{7, 8}}));
  EXPECT_EQ(view->selection(), Tgridselection::cellrange(7, 8, 7, 8));
}

TEST_F(gridview, userselectionbecomesthestate) {
  // A click in a cell: that cell, cell-range mode.
  QRect cellrect = view->visualRect(grid.index(4, 5));  // grid cell (6, 5)
  click(view->viewport(), cellrect.center());
  EXPECT_EQ(view->selection(), Tgridselection::cellrange(6, 5, 6, 5));

  // A click on a column header: that whole column, column mode.
  QHeaderView* top = view->horizontalHeader();
  click(top->viewport(), QPoint(top->sectionViewportPosition(6) + 10, top->height() / 2));  // grid column 7
  EXPECT_EQ(view->selection(), Tgridselection::columns({7}, 101));

  // A click on a row header: that whole row, row mode.
  QHeaderView* side = view->verticalHeader();
  click(side->viewport(), QPoint(side->width() / 2, side->sectionViewportPosition(9) + 5));  // grid row 10
  EXPECT_EQ(view->selection(), Tgridselection::rows(10, 10, 29));
}

}  // namespace test_selection
