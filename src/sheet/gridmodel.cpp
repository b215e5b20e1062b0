/*
 * Keeps the spreadsheet's texts and fills in flat row-by-row storage, with one icon code per
 * column, and offers them to Qt views; row 0 and column 0 are served as header sections, not as
 * model cells. A write compares first, stores, and then marks its place through changed, which
 * emits a signal at once or, while an update is open, widens a rectangle. Changes of size call
 * beginstructure before touching the storage and endstructure after it; inside an update they turn
 * it into one model reset. flush ends the outermost update with either that reset or the collected
 * ranges.
 */
#include "sheet/gridmodel.h"

#include <QColor>
#include <algorithm>
#include <limits>
#include <utility>

#include "graph/symbolnames.h"
#include "numlib/colornames.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "sheet/celldisplay.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

// Grows r to hold the cell (c, row); an empty r takes just that cell. Called for every cell a
// command writes, so the edges move one by one instead of through a union of rectangles.
void include(QRect& r, int c, int row) {
  // QRect's right and bottom are the last column and row inside it, so its edges can be compared
  // with cell numbers directly.
  if (r.isNull()) {
    r = QRect(c, row, 1, 1);
    return;
  }
  if (c < r.left()) r.setLeft(c);
  if (c > r.right()) r.setRight(c);
  if (row < r.top()) r.setTop(row);
  if (row > r.bottom()) r.setBottom(row);
}

// 25000000 as "25,000,000".
QString groupeddigits(qint64 n) {
  QString digits = QString::number(n), out;
  const qsizetype lead = digits.startsWith(u'-') ? 1 : 0;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three, but not before the
    // first digit: 1234 becomes 1,234, while -123 gets none after its sign.
    if (i > lead && (digits.size() - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}

// Refuses a size past the limit before any storage is taken.
void checksize(qint64 rows, qint64 cols) {
  if (QString error = sheetsizeerror(rows, cols); !error.isEmpty()) throw sheetlimiterror(error);
}

}  // namespace

QString sheetsizeerror(qint64 rows, qint64 cols, bool file) {
  // Dividing the limit instead of multiplying the counts avoids an overflow, and testing cols == 0
  // first avoids a division by zero. Negative counts are refused too.
  if (rows >= 0 && cols >= 0 && (cols == 0 || rows <= maxsheetcells / cols)) return QString();
  // A product past 64 bits is no count anyone can read; the limit alone says enough then.
  const bool countable = rows >= 0 && cols >= 0 && (cols == 0 || rows <= INT64_MAX / cols);
  QString text = QStringLiteral("The spreadsheet holds at most %1 cells").arg(groupeddigits(maxsheetcells));
  if (countable)
    text += (file ? QStringLiteral("; the file has %1") : QStringLiteral("; the result has %1"))
                .arg(groupeddigits(rows * cols));
  return text;
}

Tgridmodel::Tgridmodel(QObject* parent) : QAbstractTableModel(parent) {}

std::size_t Tgridmodel::at(int c, int r) const {
  if (c < 0 || c >= cols_ || r < 0 || r >= rows_) throw rangeerror();
  return static_cast<std::size_t>(r) * cols_ + c;
}

void Tgridmodel::setsize(int cols, int rows) {
  if (cols < 0 || rows < 0) throw rangeerror();
  if (cols == cols_ && rows == rows_) return;
  // Only a growing cell count is checked, before the views hear of anything. The products are
  // formed in 64 bits, as two int counts can overflow an int.
  if (static_cast<qint64>(cols) * rows > static_cast<qint64>(cols_) * rows_) checksize(rows, cols);
  beginstructure();
  if (cols == cols_) {
    // Rows are contiguous: growing or shrinking keeps the storage in place.
    text_.resize(static_cast<std::size_t>(rows) * cols);
    back_.resize(static_cast<std::size_t>(rows) * cols, 0);
  } else {
    // A new column count changes the place r * cols + c of the cells below row 0: cell (2, 1) goes
    // from 7 to 8 when 5 columns become 6. The block that both sizes share is carried over, and
    // the rest starts without a fill.
    std::vector<Tsheetcell> text(static_cast<std::size_t>(rows) * cols);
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

QString Tgridmodel::cell(int c, int r) const { return text_[at(c, r)].text(); }

bool Tgridmodel::cellempty(int c, int r) const { return text_[at(c, r)].isempty(); }

bool Tgridmodel::storednumber(int c, int r, double& x) const {
  const Tsheetcell& t = text_[at(c, r)];
  if (!t.isnumber()) return false;
  x = t.number();
  return true;
}

Tsheetcell Tgridmodel::numbercell(double x) {
  Tsheetcell number;
  // Under a comma separator the text differs from the held form and is kept as a text.
  if (decimalseparator() != '.' || !number.setnumber(x)) number.settext(QString::fromStdString(formatg(x)));
  return number;
}

bool Tgridmodel::setcellnumber(int c, int r, double x) { return setheldcell(c, r, numbercell(x)); }

const Tsheetcell& Tgridmodel::heldcell(int c, int r) const { return text_[at(c, r)]; }

bool Tgridmodel::setheldcell(int c, int r, Tsheetcell&& value) {
  // An equal value is dropped without a signal, and the result tells the caller whether the cell
  // changed.
  Tsheetcell& t = text_[at(c, r)];
  if (t.equals(value)) return false;
  t = std::move(value);
  cellchanged(c, r);
  return true;
}

bool Tgridmodel::setheldnumbers(const Tplacednumber* numbers, std::size_t n) {
  // Cells in a strict row-by-row order are all different, so that the order they go in is no
  // matter; anything else (or a cell outside the grid, which throws where it stands) goes one by one.
  bool ordered = depth_ > 0 && !resetting_;
  for (std::size_t k = 0; ordered && k < n; ++k) {
    const Tplacednumber& p = numbers[k];
    ordered = p.c >= 0 && p.c < cols_ && p.r >= 0 && p.r < rows_ &&
              (k == 0 || p.r > numbers[k - 1].r || (p.r == numbers[k - 1].r && p.c > numbers[k - 1].c));
  }
  if (!ordered) {
    bool changedany = false;
    for (std::size_t k = 0; k < n; ++k)
      changedany |= setheldcell(numbers[k].c, numbers[k].r, Tsheetcell::ofheld(numbers[k].held));
    return changedany;
  }
  // Each block keeps the changed cells' rectangle and the header sections they touch, as
  // cellchanged would mark them, and the marks are joined afterwards.
  struct Tmarks {
    QRect cells, hheader, vheader;
  };
  constexpr std::size_t blocksize = 1 << 16;
  // Rounds up: 65537 numbers make 2 blocks, the second with one number.
  const std::size_t blocks = (n + blocksize - 1) / blocksize;
  std::vector<Tmarks> marks(blocks);
  parallelfor(static_cast<std::int64_t>(blocks), [&](std::int64_t b) {
    // A block writes just its own entry of marks and its own cells of text_. The grid's own
    // rectangles are shared by all blocks and are therefore left for the loop afterwards.
    Tmarks& m = marks[static_cast<std::size_t>(b)];
    const std::size_t last = std::min(n, (static_cast<std::size_t>(b) + 1) * blocksize);
    for (std::size_t k = static_cast<std::size_t>(b) * blocksize; k < last; ++k) {
      const Tplacednumber& p = numbers[k];
      Tsheetcell& t = text_[static_cast<std::size_t>(p.r) * cols_ + p.c];
      Tsheetcell value = Tsheetcell::ofheld(p.held);
      if (t.equals(value)) continue;
      t = std::move(value);
      if (p.r > 0 && p.c > 0) include(m.cells, p.c, p.r);
      if (p.r >= firstdatarow && p.c >= colorcol && p.c <= namecol) include(m.vheader, 0, p.r);
      if (p.r == namerow && p.c >= firstdatacol) include(m.hheader, p.c, 0);
      if (p.r == 0 && p.c > 0) include(m.hheader, p.c, 0);
      if (p.c == 0 && p.r > 0) include(m.vheader, 0, p.r);
    }
  });
  bool changedany = false;
  for (const Tmarks& m : marks)
    for (const auto& [mark, all] :
         {std::pair{m.cells, &cells_}, {m.hheader, &hheader_}, {m.vheader, &vheader_}})
      if (!mark.isNull()) {
        // Including two opposite corners widens the grid's rectangle to hold all of the block's.
        include(*all, mark.left(), mark.top());
        include(*all, mark.right(), mark.bottom());
        changedany = true;
      }
  return changedany;
}

void Tgridmodel::swapcontents(Tgridmodel& other) {
  // Both models announce a reset before anything is swapped, so no view reads a half-swapped grid.
  // The decimals, the update depth and the collected marks stay with their own model.
  beginstructure();
  other.beginstructure();
  std::swap(cols_, other.cols_);
  std::swap(rows_, other.rows_);
  text_.swap(other.text_);
  back_.swap(other.back_);
  icon_.swap(other.icon_);
  other.endstructure();
  endstructure();
}

void Tgridmodel::setcell(int c, int r, const QString& text) {
  Tsheetcell& t = text_[at(c, r)];
  if (t.equals(text)) return;
  t.settext(text);
  cellchanged(c, r);
}

void Tgridmodel::cellchanged(int c, int r) {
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
  // Called only for its throw, as icon_ is indexed without a check of its own. A code of 0 stands
  // for no icon, and code k for the name at k - 1.
  at(c, 0);
  return icon_[c] ? typeiconnames()[icon_[c] - 1] : QString();
}

void Tgridmodel::setheadericon(int c, const QString& name) {
  at(c, 0);
  // A name that is not in the list, the empty one a caller passes to clear the icon among them,
  // leaves the code at 0.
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
  // While a reset is pending the views will read everything again, so single marks are not needed.
  // The corner (0, 0) belongs to no header section and gives no signal in either branch.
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
  // The reset is announced before the storage changes, as Qt's models require. Outside an update
  // endstructure finishes it; inside one it stays open until flush, and resetting_ keeps further
  // changes of size from announcing it again.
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
  // An end without a begin is ignored, so depth_ cannot go below 0.
  if (depth_ == 0) return;
  if (--depth_ == 0) flush();
}

void Tgridmodel::flush() {
  // The marks are copied and cleared before any signal goes out, so a slot that writes cells in
  // turn starts with empty ones.
  QRect cells = cells_, hh = hheader_, vh = vheader_;
  cells_ = hheader_ = vheader_ = QRect();
  if (resetting_) {
    // Cleared first, since changed would otherwise drop the signals for cells that a slot writes
    // during endResetModel.
    resetting_ = false;
    endResetModel();
    return;
  }
  // One range covers everything between the marks: changes at (5, 4) and (8, 20) announce columns
  // 5 to 8 and rows 4 to 20, untouched cells included.
  if (!cells.isNull())
    emit dataChanged(index(cells.top() - 1, cells.left() - 1), index(cells.bottom() - 1, cells.right() - 1));
  if (!hh.isNull()) emit headerDataChanged(Qt::Horizontal, hh.left() - 1, hh.right() - 1);
  if (!vh.isNull()) emit headerDataChanged(Qt::Vertical, vh.top() - 1, vh.bottom() - 1);
}

void Tgridmodel::initializeGrid() {
  Tgridupdate bracket(*this);
  setsize(30, 102);
  // setsize keeps what fits and does nothing when the size is the same, so old contents have to be
  // cleared here.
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
    // Column 4 gives 65, the code of A, and the last column, 29, gives 90, the code of Z.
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
    // An empty text skips the lookup and counts as unknown, so it becomes Black as well. The fill
    // is set in every data row, so that it agrees with a text that was already valid too.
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
    const Tsheetcell* row = text_.data() + static_cast<std::size_t>(r) * cols_;
    // Scanning from the right, the first filled cell is the row's last, and the rest can be
    // skipped. Rows are visited in rising order, so maxrow ends as the last filled one; both
    // results stay 0 when the data area is empty.
    for (int c = cols_ - 1; c >= firstdatacol; --c)
      if (!row[c].isempty()) {
        maxrow = r;
        if (c > maxcol) maxcol = c;
        break;
      }
  }
}

// The storage is taken before the views hear of a change, so a count too large for memory fails
// with the grid and its views as they were.
void Tgridmodel::insertrows(int r, int n) {
  // Passing rows_ as r appends. The test subtracts from the int maximum because rows_ + n could
  // itself overflow.
  if (r < 1 || r > rows_ || n < 0 || n > std::numeric_limits<int>::max() - rows_) throw rangeerror();
  if (n == 0) return;
  checksize(static_cast<qint64>(rows_) + n, cols_);
  const auto count = static_cast<std::size_t>(n) * cols_;
  text_.reserve(text_.size() + count);
  back_.reserve(back_.size() + count);
  beginstructure();
  const auto at = static_cast<std::ptrdiff_t>(r) * cols_;
  text_.insert(text_.begin() + at, count, Tsheetcell());
  back_.insert(back_.begin() + at, count, 0);
  rows_ += n;
  renumberrows(r);
  endstructure();
}

void Tgridmodel::insertcolumns(int c, int n) {
  if (c < 1 || c > cols_ || n < 0 || n > std::numeric_limits<int>::max() - cols_) throw rangeerror();
  if (n == 0) return;
  checksize(rows_, static_cast<qint64>(cols_) + n);
  const int cols = cols_ + n;
  std::vector<Tsheetcell> text(static_cast<std::size_t>(rows_) * cols);
  std::vector<Talphacolor> back(text.size(), 0);
  beginstructure();
  for (int r = 0; r < rows_; ++r)
    for (int k = 0; k < cols_; ++k) {
      // Columns before c keep their place and the others shift by n: inserting 2 at column 5 moves
      // column 5 to 7 and leaves 5 and 6 empty. Row 0 is shifted too, so stored header texts stay
      // with their columns.
      std::size_t from = static_cast<std::size_t>(r) * cols_ + k,
                  to = static_cast<std::size_t>(r) * cols + (k < c ? k : k + n);
      text[to] = std::move(text_[from]);
      back[to] = back_[from];
    }
  text_ = std::move(text);
  back_ = std::move(back);
  icon_.insert(icon_.begin() + c, static_cast<std::size_t>(n), 0);
  cols_ = cols;
  endstructure();
}

void Tgridmodel::deleterows(const std::vector<bool>& marked) {
  // Row 0 is never deleted, and rows past the end of marked are kept.
  auto gone = [&](int r) { return r > 0 && r < static_cast<int>(marked.size()) && marked[r]; };
  int keep = 0;
  for (int r = 0; r < rows_; ++r)
    if (!gone(r)) ++keep;
  if (keep == rows_) return;
  beginstructure();
  std::size_t to = 0;
  for (int r = 0; r < rows_; ++r) {
    if (gone(r)) continue;
    const std::size_t from = static_cast<std::size_t>(r) * cols_;
    // Kept rows are packed upwards in place. The target never passes the source, so no row is
    // overwritten before it has been read, and rows that stay put are skipped.
    if (from != to)
      for (int c = 0; c < cols_; ++c) {
        text_[to + c] = std::move(text_[from + c]);
        back_[to + c] = back_[from + c];
      }
    to += cols_;
  }
  text_.resize(to);
  back_.resize(to);
  rows_ = keep;
  int first = 1;
  while (first < static_cast<int>(marked.size()) && !marked[first])
    ++first;
  renumberrows(first);
  endstructure();
}

// The header column numbers the rows by their place, as the grid is made: a row that moves up or
// down takes the number of its new place.
void Tgridmodel::renumberrows(int from) {
  // Writes the storage directly and marks nothing, so it must run between beginstructure and
  // endstructure, as it does in insertrows and deleterows.
  if (cols_ < 1) return;
  for (int r = std::max(from, firstdatarow); r < rows_; ++r)
    text_[static_cast<std::size_t>(r) * cols_].settext(QString::number(r - 2));
}

void Tgridmodel::deletecolumns(const std::vector<bool>& marked) {
  auto gone = [&](int c) { return c > 0 && c < static_cast<int>(marked.size()) && marked[c]; };
  // Maps new columns to old ones: with columns 0 to 5 and marks at 2 and 4 it holds 0, 1, 3, 5, so
  // old column 3 becomes column 2. Texts, fills and icons all move by this list.
  std::vector<int> kept;
  for (int c = 0; c < cols_; ++c)
    if (!gone(c)) kept.push_back(c);
  const int cols = static_cast<int>(kept.size());
  if (cols == cols_) return;
  std::vector<Tsheetcell> text(static_cast<std::size_t>(rows_) * cols);
  std::vector<Talphacolor> back(text.size(), 0);
  std::vector<std::uint8_t> icon(cols);
  beginstructure();
  for (int k = 0; k < cols; ++k)
    icon[k] = icon_[kept[k]];
  for (int r = 0; r < rows_; ++r)
    for (int k = 0; k < cols; ++k) {
      std::size_t from = static_cast<std::size_t>(r) * cols_ + kept[k],
                  to = static_cast<std::size_t>(r) * cols + k;
      text[to] = std::move(text_[from]);
      back[to] = back_[from];
    }
  text_ = std::move(text);
  back_ = std::move(back);
  icon_ = std::move(icon);
  cols_ = cols;
  endstructure();
}

void Tgridmodel::permuterows(int first, const std::vector<int>& order) {
  // order[k] is the row, counted from first, that goes to place k: with first 3 and order 2, 0, 1,
  // row 5 goes to 3, row 3 to 4 and row 4 to 5.
  const int n = static_cast<int>(order.size());
  if (n == 0) return;
  if (first < 1 || first + n > rows_) throw rangeerror();
  std::vector<bool> seen(n, false);
  for (int k : order) {
    if (k < 0 || k >= n || seen[k]) throw rangeerror();  // not a permutation: nothing moves
    seen[k] = true;
  }
  if (cols_ < 2) return;
  Tgridupdate bracket(*this);
  // Column 0 is left out, so the row numbers stay in place. The rest goes through a buffer, since
  // a target row may still be waiting to be read.
  const std::size_t width = static_cast<std::size_t>(cols_) - 1;
  std::vector<Tsheetcell> text(static_cast<std::size_t>(n) * width);
  std::vector<Talphacolor> back(text.size());
  for (int k = 0; k < n; ++k) {
    const std::size_t from = static_cast<std::size_t>(first + order[k]) * cols_ + 1;
    for (std::size_t c = 0; c < width; ++c) {
      text[k * width + c] = std::move(text_[from + c]);
      back[k * width + c] = back_[from + c];
    }
  }
  for (int k = 0; k < n; ++k) {
    const std::size_t to = static_cast<std::size_t>(first + k) * cols_ + 1;
    for (std::size_t c = 0; c < width; ++c) {
      text_[to + c] = std::move(text[k * width + c]);
      back_[to + c] = back[k * width + c];
    }
  }
  // The cells were moved without calling changed, so two corners mark the whole block, and the row
  // headers are marked as well because they show the names and symbols that moved.
  include(cells_, 1, first);
  include(cells_, cols_ - 1, first + n - 1);
  include(vheader_, 0, first);
  include(vheader_, 0, first + n - 1);
}

void Tgridmodel::insertcolumn(int c) { insertcolumns(c, 1); }

void Tgridmodel::deletecolumn(int c) {
  if (c < 1 || c >= cols_) throw rangeerror();
  std::vector<bool> marked(cols_, false);
  marked[c] = true;
  deletecolumns(marked);
}

void Tgridmodel::moverow(int from, int to) {
  at(0, from);
  at(0, to);
  if (from < 1 || to < 1 || from == to) return;
  Tgridupdate bracket(*this);
  // The row is carried along by swapping neighbours, so the rows it passes shift one place the
  // other way: moving 3 to 6 puts 4, 5 and 6 at 3, 4 and 5.
  const int step = to > from ? 1 : -1;
  for (int r = from; r != to; r += step)
    for (int c = 1; c < cols_; ++c) {
      std::swap(text_[at(c, r)], text_[at(c, r + step)]);
      std::swap(back_[at(c, r)], back_[at(c, r + step)]);
    }
  for (int c = 1; c < cols_; ++c) {
    // Only the two end rows are marked; the rectangle collected during the update takes in the
    // rows between them.
    changed(c, std::min(from, to));
    changed(c, std::max(from, to));
  }
  changed(0, std::min(from, to));
  changed(0, std::max(from, to));
}

void Tgridmodel::setdecimals(int decimals) {
  if (decimals == decimals_) return;
  decimals_ = decimals;
  // Stored texts and fills do not depend on the decimals, so only the display role is announced.
  // The last model row is rows_ - 2, because the header row is not counted; columns likewise.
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
    // Editing starts from the full stored text, so the chosen decimals do not round a value that
    // is opened and confirmed.
    return text_[at(c, r)].text();
  case Qt::BackgroundRole: {
    Talphacolor b = back_[at(c, r)];
    // A fill of 0 means none, and the empty value leaves the view its own background.
    if (b == 0) return {};
    return QColor::fromRgba(b);
  }
  default:
    return {};
  }
}

QVariant Tgridmodel::headerData(int section, Qt::Orientation orientation, int role) const {
  // A horizontal section lies in grid row 0 and a vertical one in column 0, each one place past
  // its section number.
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
  // celledited goes out even when the text is unchanged, and only once the cell holds it.
  setcell(c, r, value.toString());
  emit celledited(c, r);
  return true;
}

Talphacolor colorcellbackground(const QString& text) {
  if (text.isEmpty()) return opaqueblack;
  return colorfromtext(text.toStdString()).value_or(opaqueblack);
}

bool istextcolumn(const Tgridmodel& grid, int c) {
  const QString& type = grid.cell(c, typerow);
  return type == QLatin1String("Group") || type == QLatin1String("String");
}

void setcellwithrules(Tgridmodel& grid, int c, int r, const QString& text) {
  grid.setcell(c, r, text);
  // Icon and fill are worked out from the new text each time, so they follow it even when the cell
  // is emptied.
  if (r == typerow && c >= firstdatacol) grid.setheadericon(c, typeiconname(text));
  if (c == colorcol && r >= firstdatarow) grid.setbackground(c, r, colorcellbackground(text));
}

QString validsymbol(const QString& s) { return isplotsymbolname(s) ? s : QStringLiteral("Dot"); }

}  // namespace lumo
