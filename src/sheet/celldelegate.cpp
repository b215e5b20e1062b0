#include "sheet/celldelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTimer>

#include "numlib/colornames.h"
#include "sheet/celldisplay.h"
#include "sheet/gridmodel.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

// Model index (row, column) is grid cell (column + 1, row + 1).
int gridcol(const QModelIndex& index) { return index.column() + 1; }
int gridrow(const QModelIndex& index) { return index.row() + 1; }

QIcon swatch(Talphacolor color) {
  QPixmap p(16, 12);
  p.fill(QColor::fromRgba(color));
  QPainter painter(&p);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, 15, 11);
  return QIcon(p);
}

// The colour text of the editor's choice: the name when the colour has one, else its "#" form; a
// text that names no colour is black.
QString chosencolor(const QString& text) {
  std::optional<Talphacolor> color;
  if (!text.isEmpty()) color = colorfromtext(text.trimmed().toStdString());
  return QString::fromStdString(colortotext(color.value_or(opaqueblack)));
}

}  // namespace

Tcelleditor MainGridGetCellEditorType(int c, int r) {
  if (c == colorcol && r >= firstdatarow) return Tcelleditor::color;
  if (c == symbolcol && r >= firstdatarow) return Tcelleditor::symbol;
  if (r == typerow && c >= firstdatacol) return Tcelleditor::type;
  return Tcelleditor::text;
}

QStringList MainGridGetCellEditorProperties(Tcelleditor editor) {
  switch (editor) {
  case Tcelleditor::color: {
    QStringList names;
    for (const std::string& n : namedcolorlist())
      names << QString::fromStdString(n);
    return names;
  }
  case Tcelleditor::symbol:
    return {"Dot",         "Plus",        "Square",        "Fill square",  "X",          "O",
            "Diamond",     "Star",        "Triangle",      "Dash",         "Bar",        "Oval",
            "Fill triang", "Inv. triang", "Fill inv. tri", "Fill diamond", "Label text", "Image 1",
            "Image 2",     "Image 3",     "Image 4",       "Image 5",      "Image 6",    "Image 7",
            "Image 8"};
  case Tcelleditor::type: {
    QStringList types;
    for (const QString& t : columntypes())
      types << t;
    return types;
  }
  case Tcelleditor::text:
    break;
  }
  return {};
}

Tcelldelegate::Tcelldelegate(QObject* parent) : QStyledItemDelegate(parent) {}

Tcelleditor Tcelldelegate::editortype(const QModelIndex& index) const {
  return MainGridGetCellEditorType(gridcol(index), gridrow(index));
}

void Tcelldelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const int c = gridcol(index), r = gridrow(index);
  const auto* grid = qobject_cast<const Tgridmodel*>(index.model());
  if (!grid || c < firstdatacol || r < firstdatarow ||
      !option->features.testFlag(QStyleOptionViewItem::HasDisplay))
    return;
  if (istextcolumn(*grid, c)) return;
  const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
  // The view's text margin on each side of the cell.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
  if (const auto fitted =
          fittednumbertext(option->text, option->fontMetrics, option->rect.width() - 2 * margin)) {
    option->text = *fitted;
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
  }
}

bool Tcelldelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter finishes a typed value and moves down, as in every spreadsheet, so that a column can
    // be typed in one go; a list keeps Enter for its choice.
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                       qobject_cast<QLineEdit*>(editor) && !(key->modifiers() & Qt::AltModifier);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || enter) {
      QWidget* viewport = editor->parentWidget();
      auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
      if (view) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // The view moves on as for a Tab on a cell that is not being edited.
        QKeyEvent move(QEvent::KeyPress, enter ? Qt::Key_Down : key->key(),
                       enter ? Qt::NoModifier : key->modifiers());
        QCoreApplication::sendEvent(view, &move);
        return true;
      }
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void Tcelldelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (!binary_ || gridcol(index) < firstdatacol || gridrow(index) < firstdatarow) return;
  std::optional<Talphacolor> fill = binaryfill(index.data(Qt::EditRole).toString());
  if (!fill) return;
  const QRect& cell = option.rect;
  painter->fillRect(
      QRect(cell.topLeft() + QPoint(2, 2), cell.topLeft() + QPoint(cell.width() - 3, cell.height() - 3)),
      QColor::fromRgba(*fill));
}

QWidget* Tcelldelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  Tcelleditor kind = editortype(index);
  if (kind == Tcelleditor::text) return QStyledItemDelegate::createEditor(parent, option, index);
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QStringLiteral("celleditor"));
  // Typing into the list is allowed, so that a text can be entered as into any other cell.
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMaxVisibleItems(16);
  const QStringList items = MainGridGetCellEditorProperties(kind);
  for (const QString& item : items) {
    if (kind == Tcelleditor::color)
      combo->addItem(swatch(*colorfromtext(item.toStdString())), item);
    else
      combo->addItem(item);
  }
  // A choice from the list finishes the edit at once.
  connect(combo, &QComboBox::activated, this, [this, combo] {
    auto* self = const_cast<Tcelldelegate*>(this);
    emit self->commitData(combo);
    emit self->closeEditor(combo);
  });
  // The list opens on the first click.
  QTimer::singleShot(0, combo, [combo] {
    if (combo->isVisible()) combo->showPopup();
  });
  return combo;
}

void Tcelldelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) return QStyledItemDelegate::setEditorData(editor, index);
  const QString text = index.data(Qt::EditRole).toString();
  QSignalBlocker block(combo);
  int i = combo->findText(text, Qt::MatchExactly);
  if (i >= 0)
    combo->setCurrentIndex(i);
  else
    combo->setEditText(text);
  // What is typed replaces the text, as in the grid's text editor.
  if (combo->lineEdit()) combo->lineEdit()->selectAll();
}

void Tcelldelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) return QStyledItemDelegate::setModelData(editor, model, index);
  QString text = combo->currentText();
  if (editortype(index) == Tcelleditor::color) text = chosencolor(text);
  model->setData(index, text, Qt::EditRole);
}

}  // namespace lumo
