// The main spreadsheet view: a table view on the grid model whose header sections are grid row 0
// and grid column 0. It keeps the selection state of the spreadsheet and shows it; commands read that
// state, never the view's own selection model.
#pragma once

#include <QPoint>
#include <optional>
#include <QTableView>

#include "sheet/gridselection.h"

namespace lumo {

class Tgridmodel;
class Tcelldelegate;

class Tmaingrid : public QTableView {
  Q_OBJECT
public:
  explicit Tmaingrid(Tgridmodel* grid, QWidget* parent = nullptr);

  Tgridmodel& grid() const { return *grid_; }

  // Sizes in grid terms: column 0 is the row header, row 0 the column header. A size of 0 hides the
  // column or row.
  int colwidth(int c) const;
  void setcolwidth(int c, int width);
  int rowheight(int r) const;
  void setrowheight(int r, int height);

  const Tgridselection& selection() const { return selection_; }
  void setselection(const Tgridselection& selection);
  // The cell with the keyboard focus, (column, row); neither a header nor a hidden row or column
  // holds it.
  QPoint focuscell() const;
  void setfocuscell(int c, int r);

  // The first visible data row and column (the scroll position), and scrolling them into the top left.
  int toprow() const;
  int leftcol() const;
  void scrolltotopleft(int leftcol, int toprow);

  Tcelldelegate& delegate() const { return *delegate_; }
  // Rows and columns can be dragged by their header cells (columns from 4 on, rows from 3 on).
  bool dragging() const { return dragging_; }
  void setdragging(bool on);
  // An edit in progress is finished and its value kept.
  void finishediting();

signals:
  void selectionedited();  // the user changed the selection
  // A header cell (c, r) was pressed or double-clicked: c is 0 on the header column, r 0 on the
  // header row; the top left corner is (0, 0).
  void fixedcellclicked(int c, int r);
  void fixedcelldoubleclicked(int c, int r);
  void cellclicked(int c, int r);
  // A dragged column or row was dropped; the view itself moves nothing.
  void columndropped(int source, int target);
  void rowdropped(int source, int target);
  // Files were dropped on the spreadsheet; path is the first of them.
  void filedropped(const QString& path);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void showselection();
  void takeviewselection();
  void gridresized();
  void sectiondropped(Qt::Orientation orientation, int logical, int from, int to);

  Tgridmodel* grid_;
  Tcelldelegate* delegate_;
  bool dragging_ = false, reverting_ = false;
  Tgridselection selection_;
  Tselectmode pressed_ = Tselectmode::cellrange;  // what the last mouse press was on
  bool showing_ = false;
  std::optional<Qt::KeyboardModifiers> headermodifiers_;  // during a press on a header
};

}  // namespace lumo
