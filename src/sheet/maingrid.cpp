#include "sheet/maingrid.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QMimeData>
#include <QMouseEvent>
#include <climits>

#include "sheet/gridmodel.h"

namespace lumo {

namespace {
constexpr int defaultcolwidth = 80, defaultrowheight = 20;
}

Tmaingrid::Tmaingrid(Tgridmodel* grid, QWidget* parent) : QTableView(parent), grid_(grid) {
  setObjectName(QStringLiteral("MainGrid"));
  setModel(grid);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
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
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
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
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == horizontalHeader()->viewport())
      pressed_ = Tselectmode::columns;
    else if (watched == verticalHeader()->viewport())
      pressed_ = Tselectmode::rows;
  }
  return QTableView::eventFilter(watched, event);
}

void Tmaingrid::mousePressEvent(QMouseEvent* event) {
  pressed_ = Tselectmode::cellrange;
  QTableView::mousePressEvent(event);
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
