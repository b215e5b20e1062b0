#include "sheet/gridmodel.h"

#include <QColor>

#include "graph/symbolnames.h"
#include "numlib/colornames.h"
#include "sheet/celldisplay.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

// Grows r to hold the cell (c, r0); an empty r takes just that cell.
void include(QRect& r, int c, int row) {
  QRect one(c, row, 1, 1);
  r = r.isNull() ? one : r.united(one);
}

}  // namespace

Tgridmodel::Tgridmodel(QObject* parent) : QAbstractTableModel(parent) {}

std::size_t Tgridmodel::at(int c, int r) const {
  if (c < 0 || c >= cols_ || r < 0 || r >= rows_) throw rangeerror();
  return static_cast<std::size_t>(r) * cols_ + c;
}

void Tgridmodel::setsize(int cols, int rows) {
  if (cols < 0 || rows < 0) throw rangeerror();
  if (cols == cols_ && rows == rows_) return;
  beginstructure();
  if (cols == cols_) {
    // Rows are contiguous: growing or shrinking keeps the storage in place.
    text_.resize(static_cast<std::size_t>(rows) * cols);
    back_.resize(static_cast<std::size_t>(rows) * cols, 0);
  } else {
    std::vector<QString> text(static_cast<std::size_t>(rows) * cols);
    std::vector<Talphacolor> back(text.size(), 0);
    int keepc = std::min(cols, cols_), keepr = std::min(rows, rows_);
    for (int r = 0; r < keepr; ++r)
      for (int c = 0; c < keepc; ++c) {
        std::size_t from = static_cast<std::size_t>(r) * cols_ + c,
                    to = static_cast<std::size_t>(r) * cols + c;
        text[to] = std::move(text_[from]);
        back[to] = back_[from];
      }
    text_ = std::move(text);
    back_ = std::move(back);
    icon_.resize(cols, 0);
  }
  cols_ = cols;
  rows_ = rows;
  endstructure();
}

const QString& Tgridmodel::cell(int c, int r) const { return text_[at(c, r)]; }

void Tgridmodel::setcell(int c, int r, const QString& text) {
  QString& t = text_[at(c, r)];
  if (t == text) return;
  t = text;
  changed(c, r);
  // The headers show the row's name and symbol and the column's name.
  if (r >= firstdatarow && c >= colorcol && c <= namecol) changed(0, r);
  if (r == namerow && c >= firstdatacol) changed(c, 0);
}

Talphacolor Tgridmodel::background(int c, int r) const { return back_[at(c, r)]; }

void Tgridmodel::setbackground(int c, int r, Talphacolor color) {
  Talphacolor& b = back_[at(c, r)];
  if (b == color) return;
  b = color;
  changed(c, r);
}

QString Tgridmodel::headericon(int c) const {
  at(c, 0);
  return icon_[c] ? typeiconnames()[icon_[c] - 1] : QString();
}

void Tgridmodel::setheadericon(int c, const QString& name) {
  at(c, 0);
  std::uint8_t code = 0;
  const auto& names = typeiconnames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) code = static_cast<std::uint8_t>(i + 1);
  if (icon_[c] == code) return;
  icon_[c] = code;
  changed(c, 0);
}

// Grid cell (c, r) is model index (r - 1, c - 1); row 0 and column 0 are the header sections.
void Tgridmodel::changed(int c, int r) {
  if (resetting_) return;
  if (depth_ > 0) {
    if (r == 0 && c > 0)
      include(hheader_, c, 0);
    else if (c == 0 && r > 0)
      include(vheader_, 0, r);
    else if (r > 0 && c > 0)
      include(cells_, c, r);
    return;
  }
  if (r == 0 && c > 0)
    emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
  else if (c == 0 && r > 0)
    emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
  else if (r > 0 && c > 0)
    emit dataChanged(index(r - 1, c - 1), index(r - 1, c - 1));
}

void Tgridmodel::beginstructure() {
  if (depth_ == 0) {
    beginResetModel();
  } else if (!resetting_) {
    beginResetModel();
    resetting_ = true;
  }
}

void Tgridmodel::endstructure() {
  if (depth_ == 0) endResetModel();
}

void Tgridmodel::beginupdate() { ++depth_; }

void Tgridmodel::endupdate() {
  if (depth_ == 0) return;
  if (--depth_ == 0) flush();
}

void Tgridmodel::flush() {
  QRect cells = cells_, hh = hheader_, vh = vheader_;
  cells_ = hheader_ = vheader_ = QRect();
  if (resetting_) {
    resetting_ = false;
    endResetModel();
    return;
  }
  if (!cells.isNull())
    emit dataChanged(index(cells.top() - 1, cells.left() - 1), index(cells.bottom() - 1, cells.right() - 1));
  if (!hh.isNull()) emit headerDataChanged(Qt::Horizontal, hh.left() - 1, hh.right() - 1);
  if (!vh.isNull()) emit headerDataChanged(Qt::Vertical, vh.top() - 1, vh.bottom() - 1);
}

void Tgridmodel::initializeGrid() {
  Tgridupdate bracket(*this);
  setsize(30, 102);
  for (int r = 1; r < rows_; ++r)
    for (int c = 1; c < cols_; ++c) {
      setcell(c, r, QString());
      setbackground(c, r, 0);
    }
  for (int r = firstdatarow; r < rows_; ++r) {
    QString number = QString::number(r - 2);
    setcell(0, r, number);
    setcell(namecol, r, number);
    setcell(colorcol, r, QStringLiteral("Black"));
    setbackground(colorcol, r, opaqueblack);
    setcell(symbolcol, r, QStringLiteral("Dot"));
    setbackground(symbolcol, r, antiquewhite);
    setbackground(namecol, r, antiquewhite);
  }
  for (int c = firstdatacol; c < cols_; ++c) {
    QString letter(QChar(c + 61));
    setcell(c, 0, letter);
    setcell(c, namerow, letter);
    setcell(c, typerow, QStringLiteral("-"));
    setbackground(c, typerow, antiquewhite);
    setbackground(c, namerow, antiquewhite);
    setheadericon(c, QString());
  }
  setcell(colorcol, 0, QStringLiteral("Color"));
  setcell(symbolcol, 0, QStringLiteral("Symbol"));
  setcell(namecol, 0, QStringLiteral("Name"));
  setcell(0, typerow, QStringLiteral("Type"));
  setcell(0, namerow, QStringLiteral("Name"));
}

void Tgridmodel::fixgrid() {
  Tgridupdate bracket(*this);
  for (int r = firstdatarow; r < rows_; ++r) {
    const QString& colortext = cell(colorcol, r);
    std::optional<Talphacolor> color;
    if (!colortext.isEmpty()) color = colorfromtext(colortext.toStdString());
    if (!color) {
      setcell(colorcol, r, QStringLiteral("Black"));
      color = opaqueblack;
    }
    setbackground(colorcol, r, *color);
    if (!isplotsymbolname(cell(symbolcol, r))) setcell(symbolcol, r, QStringLiteral("Dot"));
    if (cell(namecol, r).isEmpty()) setcell(namecol, r, QString::number(r - 2));
  }
  for (int c = firstdatacol; c < cols_; ++c)
    if (!iscolumntype(cell(c, typerow))) setcell(c, typerow, QStringLiteral("-"));
}

void Tgridmodel::boundgrid(int& maxrow, int& maxcol) const {
  maxrow = 0;
  maxcol = 0;
  for (int r = firstdatarow; r < rows_; ++r) {
    const QString* row = text_.data() + static_cast<std::size_t>(r) * cols_;
    for (int c = cols_ - 1; c >= firstdatacol; --c)
      if (!row[c].isEmpty()) {
        maxrow = r;
        if (c > maxcol) maxcol = c;
        break;
      }
  }
}

void Tgridmodel::insertcolumn(int c) {
  if (c < 1 || c > cols_) throw rangeerror();
  beginstructure();
  const int oldcols = cols_;
  std::vector<QString> text(static_cast<std::size_t>(rows_) * (oldcols + 1));
  std::vector<Talphacolor> back(text.size(), 0);
  for (int r = 0; r < rows_; ++r)
    for (int k = 0; k < oldcols; ++k) {
      std::size_t from = static_cast<std::size_t>(r) * oldcols + k,
                  to = static_cast<std::size_t>(r) * (oldcols + 1) + (k < c ? k : k + 1);
      text[to] = std::move(text_[from]);
      back[to] = back_[from];
    }
  text_ = std::move(text);
  back_ = std::move(back);
  icon_.insert(icon_.begin() + c, 0);
  cols_ = oldcols + 1;
  endstructure();
}

void Tgridmodel::deletecolumn(int c) {
  if (c < 1 || c >= cols_) throw rangeerror();
  beginstructure();
  const int oldcols = cols_;
  std::vector<QString> text(static_cast<std::size_t>(rows_) * (oldcols - 1));
  std::vector<Talphacolor> back(text.size(), 0);
  for (int r = 0; r < rows_; ++r)
    for (int k = 0; k < oldcols; ++k) {
      if (k == c) continue;
      std::size_t from = static_cast<std::size_t>(r) * oldcols + k,
                  to = static_cast<std::size_t>(r) * (oldcols - 1) + (k < c ? k : k - 1);
      text[to] = std::move(text_[from]);
      back[to] = back_[from];
    }
  text_ = std::move(text);
  back_ = std::move(back);
  icon_.erase(icon_.begin() + c);
  cols_ = oldcols - 1;
  endstructure();
}

void Tgridmodel::moverow(int from, int to) {
  at(0, from);
  at(0, to);
  if (from < 1 || to < 1 || from == to) return;
  Tgridupdate bracket(*this);
  const int step = to > from ? 1 : -1;
  for (int r = from; r != to; r += step)
    for (int c = 1; c < cols_; ++c) {
      std::swap(text_[at(c, r)], text_[at(c, r + step)]);
      std::swap(back_[at(c, r)], back_[at(c, r + step)]);
    }
  for (int c = 1; c < cols_; ++c) {
    changed(c, std::min(from, to));
    changed(c, std::max(from, to));
  }
  changed(0, std::min(from, to));
  changed(0, std::max(from, to));
}

void Tgridmodel::setdecimals(int decimals) {
  if (decimals == decimals_) return;
  decimals_ = decimals;
  if (rows_ > 1 && cols_ > 1) emit dataChanged(index(0, 0), index(rows_ - 2, cols_ - 2), {Qt::DisplayRole});
}

int Tgridmodel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(rows_ - 1, 0);
}

int Tgridmodel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(cols_ - 1, 0);
}

QVariant Tgridmodel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  int c = index.column() + 1, r = index.row() + 1;
  if (c >= cols_ || r >= rows_) return {};
  switch (role) {
  case Qt::DisplayRole:
    return MainGridGetCellData(*this, c, r, decimals_);
  case Qt::EditRole:
    return text_[at(c, r)];
  case Qt::BackgroundRole: {
    Talphacolor b = back_[at(c, r)];
    if (b == 0) return {};
    return QColor::fromRgba(b);
  }
  default:
    return {};
  }
}

QVariant Tgridmodel::headerData(int section, Qt::Orientation orientation, int role) const {
  int c = orientation == Qt::Horizontal ? section + 1 : 0;
  int r = orientation == Qt::Vertical ? section + 1 : 0;
  if (section < 0 || c >= cols_ || r >= rows_) return {};
  if (role == Qt::DisplayRole) return MainGridGetCellData(*this, c, r, decimals_);
  if (role == Qt::DecorationRole && orientation == Qt::Horizontal && icon_[c])
    return typeicon(typeiconnames()[icon_[c] - 1]);
  return {};
}

Qt::ItemFlags Tgridmodel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool Tgridmodel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  int c = index.column() + 1, r = index.row() + 1;
  if (c >= cols_ || r >= rows_) return false;
  setcell(c, r, value.toString());
  emit celledited(c, r);
  return true;
}

QString validsymbol(const QString& s) { return isplotsymbolname(s) ? s : QStringLiteral("Dot"); }

}  // namespace lumo
