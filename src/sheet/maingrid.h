// The main spreadsheet view: a table view on the grid model whose header sections are grid row 0
// and grid column 0. It keeps the selection state of the spreadsheet and shows it; commands read that
// state, never the view's own selection model.
#pragma once

#include <QPoint>
#include <QTableView>

#include "sheet/gridselection.h"

namespace lumo {

class Tgridmodel;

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

signals:
  void selectionedited();  // the user changed the selection
  // Files were dropped on the spreadsheet; path is the first of them.
  void filedropped(const QString& path);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void showselection();
  void takeviewselection();
  void gridresized();

  Tgridmodel* grid_;
  Tgridselection selection_;
  Tselectmode pressed_ = Tselectmode::cellrange;  // what the last mouse press was on
  bool showing_ = false;
};

}  // namespace lumo
