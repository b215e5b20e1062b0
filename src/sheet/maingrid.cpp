#include "sheet/maingrid.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <climits>

#include "sheet/celldelegate.h"
#include "sheet/gridmodel.h"
#include "sheet/rowheader.h"

namespace lumo {

namespace {
constexpr int defaultcolwidth = 80, defaultrowheight = 20;
}

Tmaingrid::Tmaingrid(Tgridmodel* grid, QWidget* parent)
    : QTableView(parent), grid_(grid), delegate_(new Tcelldelegate(this)) {
  setObjectName(QStringLiteral("MainGrid"));
  setHorizontalHeader(new Tcolumnheader(this));
  setVerticalHeader(new Trowheader(grid, this));
  setItemDelegate(delegate_);
  setModel(grid);
  // Ctrl+click adds a column, row or cell to what is marked and Shift+click extends it, so that
  // columns apart ("regress D on B") can be marked together.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setDefaultSectionSize(defaultcolwidth);
  verticalHeader()->setDefaultSectionSize(defaultrowheight);
  horizontalHeader()->setSectionsClickable(true);
  verticalHeader()->setSectionsClickable(true);
  horizontalHeader()->viewport()->installEventFilter(this);
  verticalHeader()->viewport()->installEventFilter(this);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!showing_) takeviewselection();
  });
  connect(grid, &QAbstractItemModel::modelReset, this, &Tmaingrid::gridresized);
  connect(horizontalHeader(), &QHeaderView::sectionPressed, this,
          [this](int s) { emit fixedcellclicked(s + 1, 0); });
  connect(verticalHeader(), &QHeaderView::sectionPressed, this,
          [this](int s) { emit fixedcellclicked(0, s + 1); });
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int s) { emit fixedcelldoubleclicked(s + 1, 0); });
  connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int s) { emit fixedcelldoubleclicked(0, s + 1); });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int logical, int from, int to) { sectiondropped(Qt::Horizontal, logical, from, to); });
  connect(verticalHeader(), &QHeaderView::sectionMoved, this,
          [this](int logical, int from, int to) { sectiondropped(Qt::Vertical, logical, from, to); });
  connect(this, &QAbstractItemView::pressed, this,
          [this](const QModelIndex& index) { emit cellclicked(index.column() + 1, index.row() + 1); });
  // The corner button stands for the top left header cell.
  if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
}

namespace {

// The section a per-item scroll bar at value shows first: the value-th shown one.
int firstinview(const QHeaderView* header, int value) {
  for (int v = 0, shown = 0; v < header->count(); ++v) {
    int logical = header->logicalIndex(v);
    if (header->isSectionHidden(logical)) continue;
    if (shown++ == value) return logical;
  }
  return -1;
}

}  // namespace

int Tmaingrid::toprow() const {
  int row = rowAt(0);
  if (row < 0) row = firstinview(verticalHeader(), verticalScrollBar()->value());
  return row < 0 ? firstdatarow : row + 1;
}

int Tmaingrid::leftcol() const {
  int col = columnAt(0);
  if (col < 0) col = firstinview(horizontalHeader(), horizontalScrollBar()->value());
  return col < 0 ? firstdatacol : col + 1;
}

void Tmaingrid::scrolltotopleft(int leftcol, int toprow) {
  int lastrow = grid_->rowcount() - 1, lastcol = grid_->colcount() - 1;
  if (lastrow < 1 || lastcol < 1) return;
  toprow = std::clamp(toprow, 1, lastrow);
  leftcol = std::clamp(leftcol, 1, lastcol);
  // The view scrolls by items: a scroll bar counts the shown sections before the first one in view.
  auto shownbefore = [](const QHeaderView* header, int logical) {
    int n = 0;
    for (int v = 0, end = header->visualIndex(logical); v < end; ++v)
      if (!header->isSectionHidden(header->logicalIndex(v))) ++n;
    return n;
  };
  verticalScrollBar()->setValue(shownbefore(verticalHeader(), toprow - 1));
  horizontalScrollBar()->setValue(shownbefore(horizontalHeader(), leftcol - 1));
}

void Tmaingrid::setdragging(bool on) {
  dragging_ = on;
  horizontalHeader()->setSectionsMovable(on);
  verticalHeader()->setSectionsMovable(on);
}

void Tmaingrid::finishediting() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = focusWidget(); editor && editor != this && isAncestorOf(editor)) {
    // The editor may be a child of the editor widget (the line of an editable list).
    while (editor->parentWidget() && editor->parentWidget() != viewport())
      editor = editor->parentWidget();
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

// The header moved the section on screen; the spreadsheet's order is the model's, so the move is
// taken back and reported for the main window (columns) or the model (rows) to carry out.
void Tmaingrid::sectiondropped(Qt::Orientation orientation, int logical, int from, int to) {
  if (reverting_) return;
  QHeaderView* header = orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
  reverting_ = true;
  header->moveSection(to, from);
  reverting_ = false;
  const int source = logical + 1, target = header->logicalIndex(to) + 1;
  if (orientation == Qt::Horizontal) {
    if (source >= firstdatacol) emit columndropped(source, target);
  } else if (source >= firstdatarow && target >= firstdatarow) {
    emit rowdropped(source, target);
  }
}

namespace {
bool carriesfiles(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return false;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) return true;
  return false;
}
}  // namespace

void Tmaingrid::dragEnterEvent(QDragEnterEvent* event) {
  if (carriesfiles(event->mimeData()))
    event->acceptProposedAction();
  else
    QTableView::dragEnterEvent(event);
}

void Tmaingrid::dragMoveEvent(QDragMoveEvent* event) {
  if (carriesfiles(event->mimeData()))
    event->acceptProposedAction();
  else
    QTableView::dragMoveEvent(event);
}

void Tmaingrid::dropEvent(QDropEvent* event) {
  if (!carriesfiles(event->mimeData())) {
    QTableView::dropEvent(event);
    return;
  }
  event->acceptProposedAction();
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) {
      emit filedropped(url.toLocalFile());
      return;
    }
}

int Tmaingrid::colwidth(int c) const {
  if (c == 0) return verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
  return columnWidth(c - 1);
}

void Tmaingrid::setcolwidth(int c, int width) {
  if (c == 0) {
    verticalHeader()->setHidden(width == 0);
    if (width > 0) verticalHeader()->setFixedWidth(width);
    return;
  }
  setColumnHidden(c - 1, width == 0);
  if (width > 0) setColumnWidth(c - 1, width);
}

int Tmaingrid::rowheight(int r) const {
  if (r == 0) return horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
  return rowHeight(r - 1);
}

void Tmaingrid::setrowheight(int r, int height) {
  if (r == 0) {
    horizontalHeader()->setHidden(height == 0);
    if (height > 0) horizontalHeader()->setFixedHeight(height);
    return;
  }
  setRowHidden(r - 1, height == 0);
  if (height > 0) setRowHeight(r - 1, height);
}

void Tmaingrid::setselection(const Tgridselection& selection) {
  selection_ = selection;
  selection_.fit(grid_->colcount(), grid_->rowcount());
  showselection();
}

QPoint Tmaingrid::focuscell() const {
  QModelIndex current = currentIndex();
  if (!current.isValid()) return {1, 1};
  return {current.column() + 1, current.row() + 1};
}

// A hidden column or row cannot take the focus: typing would go to a cell nobody sees. The focus
// moves on to the next shown column and row, as it does from the hidden attribute cells to the first
// data cell.
void Tmaingrid::setfocuscell(int c, int r) {
  int lastcol = grid_->colcount() - 1, lastrow = grid_->rowcount() - 1;
  c = std::max(c, 1);
  r = std::max(r, 1);
  while (c < lastcol && isColumnHidden(c - 1))
    ++c;
  while (r < lastrow && isRowHidden(r - 1))
    ++r;
  QModelIndex index = grid_->index(r - 1, c - 1);
  if (!index.isValid()) return;
  showing_ = true;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  showing_ = false;
}

// Seen before the header selects its rows or columns.
bool Tmaingrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QAbstractButton*>(watched)) {
    emit fixedcelldoubleclicked(0, 0);
    return true;
  }
  const bool onheader = watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport();
  if (event->type() == QEvent::MouseButtonPress && onheader) {
    pressed_ = watched == horizontalHeader()->viewport() ? Tselectmode::columns : Tselectmode::rows;
    headermodifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
  } else if (event->type() == QEvent::MouseButtonRelease && onheader) {
    headermodifiers_.reset();
  }
  return QTableView::eventFilter(watched, event);
}

// The header selects its columns and rows with no event at hand; Ctrl and Shift are read from the
// press on the header, as they are for a press on the cells.
QItemSelectionModel::SelectionFlags Tmaingrid::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
  if (!event && headermodifiers_) {
    const QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton,
                            *headermodifiers_);
    return QTableView::selectionCommand(index, &press);
  }
  return QTableView::selectionCommand(index, event);
}

// Enter on a cell that is not being edited moves down as Enter after typing does.
void Tmaingrid::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
      state() != QAbstractItemView::EditingState) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QTableView::keyPressEvent(&down);
    return;
  }
  QTableView::keyPressEvent(event);
}

void Tmaingrid::mousePressEvent(QMouseEvent* event) {
  pressed_ = Tselectmode::cellrange;
  QTableView::mousePressEvent(event);
  // Drop-down editors open on the first click, not on a second one.
  QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && state() != QAbstractItemView::EditingState &&
      MainGridGetCellEditorType(index.column() + 1, index.row() + 1) != Tcelleditor::text)
    edit(index);
}

// The view's items start at grid cell (1, 1); the header row and column have no items to select.
void Tmaingrid::showselection() {
  QItemSelection shown;
  int lastrow = grid_->rowcount() - 1, lastcol = grid_->colcount() - 1;
  auto add = [&](int left, int top, int right, int bottom) {
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, lastcol);
    bottom = std::min(bottom, lastrow);
    if (left > right || top > bottom) return;
    shown.select(grid_->index(top - 1, left - 1), grid_->index(bottom - 1, right - 1));
  };
  const Tgridselection& s = selection_;
  if (s.mode() == Tselectmode::columns) {
    // One range for each run of neighbouring marked columns.
    int runstart = -1, previous = -2;
    for (int c : s.marked()) {
      if (c != previous + 1) {
        if (runstart >= 0) add(runstart, s.top(), previous, s.bottom());
        runstart = c;
      }
      previous = c;
    }
    if (runstart >= 0) add(runstart, s.top(), previous, s.bottom());
  } else {
    add(s.left(), s.top(), s.right(), s.bottom());
  }
  showing_ = true;
  selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
  showing_ = false;
}

// The user selected in the view: whole columns after a press on the column header, whole rows after
// one on the row header, else the rectangle around what is selected.
void Tmaingrid::takeviewselection() {
  const QItemSelection shown = selectionModel()->selection();
  if (shown.isEmpty()) return;
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (const QItemSelectionRange& range : shown) {
    left = std::min(left, range.left());
    top = std::min(top, range.top());
    right = std::max(right, range.right());
    bottom = std::max(bottom, range.bottom());
  }
  int lastrow = grid_->rowcount() - 1, lastcol = grid_->colcount() - 1;
  bool allrows = top == 0 && bottom == lastrow - 1, allcols = left == 0 && right == lastcol - 1;
  if (pressed_ == Tselectmode::columns && allrows) {
    std::set<int> marked;
    for (const QItemSelectionRange& range : shown)
      for (int c = range.left(); c <= range.right(); ++c)
        marked.insert(c + 1);
    selection_ = Tgridselection::columns(std::move(marked), lastrow);
  } else if (pressed_ == Tselectmode::rows && allcols) {
    selection_ = Tgridselection::rows(top + 1, bottom + 1, lastcol);
  } else {
    selection_ = Tgridselection::cellrange(left + 1, top + 1, right + 1, bottom + 1);
  }
  emit selectionedited();
}

// A reset drops the view's selection; the spreadsheet's own selection stays and is shown again.
void Tmaingrid::gridresized() {
  selection_.fit(grid_->colcount(), grid_->rowcount());
  showselection();
}

}  // namespace lumo
