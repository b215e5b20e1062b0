// Draws and edits the spreadsheet's cells: the "Binary" view over data cells, and the editors of the
// attribute cells (the named colours, the plot symbols and the column types as drop-down lists; the
// grid's text editor for every other cell).
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace lumo {

enum class Tcelleditor { text, color, symbol, type };

// The editor grid cell (c, r) gets.
Tcelleditor MainGridGetCellEditorType(int c, int r);
// The items of a list editor, in the order the list shows them (none for the text editor).
QStringList MainGridGetCellEditorProperties(Tcelleditor editor);

class Tcelldelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit Tcelldelegate(QObject* parent = nullptr);

  // The "Binary" view: numeric data cells are covered white for 0 and black for other values.
  bool binaryview() const { return binary_; }
  void setbinaryview(bool on) { binary_ = on; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
  // Numbers of the data cells stand at the right, with as many significant digits as the cell's
  // width holds, so that no number is cut to an unreadable "0....".
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  // Tab and Shift+Tab keep the typed value and move to the next or previous cell without opening
  // its editor, so that the keys that follow (Ctrl+Z above all) reach the sheet.
  bool eventFilter(QObject* object, QEvent* event) override;
  // The editor of a cell of the view; the spreadsheet's by its grid position. Other tables of
  // colours and symbols use the same editors on cells of their own.
  virtual Tcelleditor editortype(const QModelIndex& index) const;

private:
  bool binary_ = false;
};

}  // namespace lumo
