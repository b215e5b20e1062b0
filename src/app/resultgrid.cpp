/*
 * Shows a table of texts in a Qt table view, taking them either from stored cells or from a
 * function that computes them. Callers use grid coordinates that count the fixed rows and columns;
 * the model and delegate translate these to Qt's, where the first fixed row and column are
 * headers. A change to the cells first passes willchange, which hands over a copy of the old
 * state, then alters the data, then tells the view, by a model reset or by cellchanged. Merges
 * live in spans_ and are laid on the view again after a reset.
 */
#include "app/resultgrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>
#include <stdexcept>

#include "app/outputscope.h"
#include "app/resultanchors.h"
#include "sheet/celldisplay.h"

namespace lumo {

namespace {

// A cell's text that reads as one number ("-1.5", "1.35E+05", "12"), not as a word or a range.
// The text a cell of width px shows: a number that does not fit rounded to the digits that do.
QString fittedcelltext(const QString& text, const QFontMetrics& metrics, int width, const QWidget* view) {
  const QStyle* style = view ? view->style() : QApplication::style();
  // The view's text margin on each side of the cell.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  // Both margins come off the width: with a frame margin of 2, margin is 3 and a 60 px cell leaves
  // 54 px. A text for which no fitted form comes back is shown as it is.
  return fittednumbertext(text, metrics, width - 2 * margin).value_or(text);
}

// Reads in the C locale, whatever the user's locale is, and ignores blanks around the number. An
// empty text is no number.
bool isnumbertext(const QString& text) {
  bool ok = false;
  QLocale::c().toDouble(QStringView(text).trimmed(), &ok);
  return ok;
}

}  // namespace

// Grid row r is model row r - 1 when the grid has fixed rows (row 0 is the horizontal header), else
// model row r; the same for columns.
class Tresultmodel : public QAbstractTableModel {
public:
  explicit Tresultmodel(Tresultgrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

  // At most one row becomes the header, however many are fixed. With two fixed rows, grid row 0 is
  // the header and grid row 1 is model row 0, told apart by its background alone.
  int hr() const { return grid_.fixedrows_ > 0 ? 1 : 0; }
  int hc() const { return grid_.fixedcols_ > 0 ? 1 : 0; }

  int rowCount(const QModelIndex& parent = {}) const override {
    // The clamp matters for an empty grid that has a fixed row: 0 - 1 would give Qt a negative
    // count.
    return parent.isValid() ? 0 : std::max(0, grid_.rows_ - hr());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(0, grid_.cols_ - hc());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    return celldata(index.column() + hc(), index.row() + hr(), role);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (section < 0) return {};
    if (orientation == Qt::Horizontal) return hr() ? celldata(section + hc(), 0, role) : QVariant();
    return hc() ? celldata(0, section + hr(), role) : QVariant();
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  void resetbegin() { beginResetModel(); }
  void resetend() {
    endResetModel();
    // The spans are held in model coordinates by the view, and a reset may have changed the fixed
    // rows or the merges, so they are laid again from spans_.
    grid_.showspans();
  }
  // Takes grid coordinates. A negative model row or column means the cell lies in a header, which
  // has a signal of its own.
  void changed(int c, int r) {
    int mc = c - hc(), mr = r - hr();
    if (mr < 0 && mc < 0) return;  // the corner has no section of its own
    if (mr < 0) {
      emit headerDataChanged(Qt::Horizontal, mc, mc);
    } else if (mc < 0) {
      emit headerDataChanged(Qt::Vertical, mr, mr);
    } else {
      QModelIndex i = index(mr, mc);
      emit dataChanged(i, i, {Qt::DisplayRole, Qt::BackgroundRole});
    }
  }

private:
  QVariant celldata(int c, int r, int role) const {
    // Checked here because cell and background throw outside the grid, while a view's question
    // should just get an empty answer.
    if (c < 0 || r < 0 || c >= grid_.cols_ || r >= grid_.rows_) return {};
    if (role == Qt::DisplayRole || role == Qt::ForegroundRole || role == Qt::FontRole) {
      const QString text = grid_.cell(c, r);
      QString word;
      const bool link = anchorof(text, nullptr, &word);
      if (role == Qt::DisplayRole) return link ? word : text;
      // The link's colour and font return before the merge and number rules below, so a link in a
      // merged cell is underlined, not bold.
      if (link && role == Qt::ForegroundRole) return grid_.palette().link();
      if (link && role == Qt::FontRole) {
        QFont underlined = grid_.font();
        underlined.setUnderline(true);
        return underlined;
      }
    }
    if (role == Qt::BackgroundRole) {
      // Colour 0 means that none was set; the cell then falls through to the button colour if it
      // is fixed, or else to the view's own background.
      if (Talphacolor b = grid_.background(c, r)) return QColor::fromRgba(b);
      if (r < grid_.fixedrows_ || c < grid_.fixedcols_) return grid_.palette().button();
    }
    // True for the first cell of a merge alone, and also for a merge of one cell, which is bold
    // and centred though it gets no span.
    if ((role == Qt::FontRole || role == Qt::TextAlignmentRole) && grid_.mergedspan(c, r) > 0) {
      if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
      QFont bold = grid_.font();
      bold.setBold(true);
      return bold;
    }
    // Numbers stand right-aligned, so that their digits line up down a column; texts, and the
    // headers, stay at the left.
    if (role == Qt::TextAlignmentRole && r >= grid_.fixedrows_ && c >= grid_.fixedcols_ &&
        isnumbertext(grid_.cell(c, r)))
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
  }

  Tresultgrid& grid_;
};

// Draws a cell as usual, then lets the window paint over it.
class Tresultdelegate : public QStyledItemDelegate {
public:
  explicit Tresultdelegate(Tresultgrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A number too long for its column is shown rounded to the digits that fit, as in the
    // spreadsheet, rather than cut; the cell keeps its whole value for Copy. Only the drawing
    // rounds, so that the widths the columns are sized to stay those of the whole numbers.
    QStyleOptionViewItem opt = option;
    // Fills the copy with the model's text, font and colours; the fitting below must come after
    // it, or the whole text would overwrite the fitted one.
    initStyleOption(&opt, index);
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    if (opt.features.testFlag(QStyleOptionViewItem::HasDisplay))
      opt.text = fittedcelltext(opt.text, opt.fontMetrics, opt.rect.width(), opt.widget);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (!grid_.afterdraw_ || !index.isValid()) return;
    // The saved state keeps a pen, clip or transform set by the window's painter from carrying
    // over to the cells drawn next. The painter is given grid coordinates, not model ones.
    painter->save();
    grid_.afterdraw_(*painter, option.rect, index.column() + grid_.model_->hc(),
                     index.row() + grid_.model_->hr());
    painter->restore();
  }

private:
  Tresultgrid& grid_;
};

namespace {

// A horizontal header whose section texts are drawn turned, in a row of its own height.
class Trotatedheader : public QHeaderView {
public:
  // The angle is in degrees as QPainter::rotate takes it: a negative one turns the text
  // counterclockwise, so that it reads upwards.
  Trotatedheader(double angle, int height, QWidget* parent)
      : QHeaderView(Qt::Horizontal, parent), angle_(angle), height_(height) {}

protected:
  QSize sectionSizeFromContents(int section) const override {
    return {QHeaderView::sectionSizeFromContents(section).width(), height_};
  }
  QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), height_}; }
  void paintSection(QPainter* painter, const QRect& rect, int section) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = section;
    const QVariant back = model()->headerData(section, orientation(), Qt::BackgroundRole);
    // The model answers with a colour for a cell that has one and with a palette brush otherwise;
    // both convert to QBrush.
    if (back.canConvert<QBrush>()) {
      option.palette.setBrush(QPalette::Button, qvariant_cast<QBrush>(back));
      option.palette.setBrush(QPalette::Window, qvariant_cast<QBrush>(back));
    }
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    painter->restore();
    const QString text = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
    painter->save();
    painter->setClipRect(rect);
    // The origin moves to the corner where the turned text starts. At -90 degrees that is the
    // bottom left, with x running up and y to the right; at 90 it is the top right, with x running
    // down and y to the left.
    if (angle_ < 0)
      painter->translate(rect.left(), rect.bottom());
    else
      painter->translate(rect.right(), rect.top());
    painter->rotate(angle_);
    painter->setPen(palette().color(QPalette::ButtonText));
    // Width and height swap roles in the turned system: a section 30 px wide and 80 px high gives
    // a text box 74 long, from 3 to 77, and 30 across.
    painter->drawText(QRect(3, 0, rect.height() - 6, rect.width()), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
  }

private:
  double angle_;
  int height_;
};

}  // namespace

// Writing through the proxy is setcell, with the same exceptions, saving and repainting.
Tgridcell& Tgridcell::operator=(const QString& text) {
  grid_.setcell(c_, r_, text);
  return *this;
}

Tgridcell::operator QString() const { return grid_.cell(c_, r_); }

// The model and the delegate are created with the grid as their QObject parent, which deletes
// them. Both headers stay hidden until showheaders finds fixed rows or columns.
Tresultgrid::Tresultgrid(QWidget* parent) : QTableView(parent), model_(new Tresultmodel(*this)) {
  setModel(model_);
  setItemDelegate(new Tresultdelegate(*this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  horizontalHeader()->setVisible(false);
  verticalHeader()->setVisible(false);
}

bool anchorof(const QString& text, QString* target, QString* word) {
  // Most cells are numbers: only a text that starts as a link is matched.
  if (!text.startsWith(QLatin1String("<a "), Qt::CaseInsensitive)) return false;
  static const QRegularExpression anchor(
      QStringLiteral("^<a\\s+href\\s*=\\s*\"([^\"]*)\"\\s*>(.*)</a>$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // The pattern spans the whole text, so a link with other words around it is no match. The
  // outputs are written on a match alone and keep their old values otherwise.
  const QRegularExpressionMatch m = anchor.match(text);
  if (!m.hasMatch()) return false;
  if (target) *target = m.captured(1);
  if (word) *word = m.captured(2);
  return true;
}

// The grid is also the connection's context, so the handler lives no longer than the grid.
void onanchorclick(Tresultgrid& grid, std::function<void(int c, int r, const QString& anchor)> handler) {
  QObject::connect(&grid, &QTableView::clicked, &grid,
                   [&grid, handler = std::move(handler)](const QModelIndex& index) {
                     // The first fixed row and column are the view's headers, outside its model.
                     const int c = index.column() + (grid.fixedcols() > 0 ? 1 : 0),
                               r = index.row() + (grid.fixedrows() > 0 ? 1 : 0);
                     // The cell is read at the time of the click, so links written after the
                     // connection was made are answered too.
                     QString target;
                     if (anchorof(grid.cell(c, r), &target)) handler(c, r, target);
                   });
}

Tresultgrid::~Tresultgrid() = default;

// Cells are stored row by row: in a grid 4 columns wide, column 1 of row 2 is 2 * 4 + 1 = 9. The
// cast comes before the product so that large tables do not overflow int.
std::size_t Tresultgrid::at(int c, int r) const {
  if (c < 0 || c >= cols_ || r < 0 || r >= rows_) throw rangeerror();
  return static_cast<std::size_t>(r) * cols_ + c;
}

// Must run before any member it captures is changed, as the copies are what a later restore puts
// back. Column widths, the header's rotation and the after-draw painter are not among them.
void Tresultgrid::willchange() {
  if (!outputneedssave(savedmark_)) return;
  outputwillchange(this, savedmark_,
                   [this, cols = cols_, rows = rows_, fixedrows = fixedrows_, fixedcols = fixedcols_,
                    text = text_, back = back_, source = source_, spans = spans_] {
                     model_->resetbegin();
                     cols_ = cols;
                     rows_ = rows;
                     fixedrows_ = fixedrows;
                     fixedcols_ = fixedcols;
                     text_ = text;
                     back_ = back;
                     source_ = source;
                     spans_ = spans;
                     // The reset that follows shows every cell, so a repaint still owed by an open
                     // update is no longer needed.
                     pending_ = false;
                     model_->resetend();
                     showspans();
                     showheaders();
                   });
}

void Tresultgrid::reshape(int cols, int rows, int fixedrows, int fixedcols) {
  // Tested before the save and the reset, so that a bad size leaves the grid as it was and no
  // reset open.
  if (cols < 0 || rows < 0 || fixedrows < 0 || fixedcols < 0) throw rangeerror();
  willchange();
  model_->resetbegin();
  // A merge is laid over the cells as they stood; a new shape would leave it over other cells.
  spans_.clear();
  if (cols != cols_ || rows != rows_) {
    std::vector<QString> text(static_cast<std::size_t>(rows) * cols);
    std::vector<Talphacolor> back(text.size(), 0);
    // Keeps the block that both shapes share: going from 3 columns by 4 rows to 2 by 6 keeps
    // columns 0 and 1 of rows 0 to 3, and the rest starts empty.
    for (int r = 0; r < std::min(rows, rows_); ++r)
      for (int c = 0; c < std::min(cols, cols_); ++c) {
        std::size_t to = static_cast<std::size_t>(r) * cols + c;
        // Here at still counts with the old cols_ and rows_, while the target index uses the new
        // width; the members may therefore change only after the loop.
        text[to] = std::move(text_[at(c, r)]);
        back[to] = back_[at(c, r)];
      }
    text_ = std::move(text);
    back_ = std::move(back);
    cols_ = cols;
    rows_ = rows;
  }
  fixedrows_ = fixedrows;
  fixedcols_ = fixedcols;
  model_->resetend();
  showheaders();
}

void Tresultgrid::showheaders() {
  horizontalHeader()->setVisible(fixedrows_ > 0);
  verticalHeader()->setVisible(fixedcols_ > 0);
  // The view sets room aside for its headers in its geometry, which has to follow their
  // visibility.
  updateGeometries();
}

// The computed texts are not kept: the cells of the stored table start empty.
void Tresultgrid::dropsource() {
  if (!source_) return;
  source_ = nullptr;
  // The shape stays, so the vectors, empty while a source was set, must grow back to rows times
  // columns before a cell is indexed.
  text_.assign(static_cast<std::size_t>(rows_) * cols_, QString());
  back_.assign(text_.size(), 0);
}

void Tresultgrid::setsize(int cols, int rows) {
  // Comes before the source is dropped, so that a restore brings the computed table back.
  willchange();
  if (source_) {
    if (cols < 0 || rows < 0) throw rangeerror();
    source_ = nullptr;
    // A computed table has no stored texts. With the old size at zero, reshape finds nothing to
    // copy and does not read from the empty vectors.
    cols_ = rows_ = 0;
  }
  reshape(cols, rows, fixedrows_, fixedcols_);
}

void Tresultgrid::setcellsource(int cols, int rows, std::function<QString(int c, int r)> text) {
  if (cols < 0 || rows < 0 || !text) throw rangeerror();
  willchange();
  model_->resetbegin();
  // Swapping with an empty vector gives the memory back, which clear would not. From here on text_
  // and back_ are empty, and the readers must look at source_ before indexing them.
  std::vector<QString>().swap(text_);
  std::vector<Talphacolor>().swap(back_);
  source_ = std::move(text);
  spans_.clear();
  cols_ = cols;
  rows_ = rows;
  pending_ = false;
  model_->resetend();
  showheaders();
  // The texts are held to the rule on non-finite values as written cells are. A table of millions of
  // cells is made as it comes into view; its first million cells (whole rows) are made now.
  if (outputwatched() && cols > 0) {
    constexpr long long checked = 1000000;
    // Whole rows alone are counted: 3 columns give 1000000 / 3 = 333333 rows, and a table of more
    // than a million columns gives none.
    const int lastrow = static_cast<int>(std::min<long long>(rows, checked / cols));
    for (int r = 0; r < lastrow; ++r)
      for (int c = 0; c < cols; ++c)
        outputshows(source_(c, r));
  }
}
// Goes through reshape with the size unchanged: texts, colours and a source stay, but the merges
// are dropped.
void Tresultgrid::setfixedrows(int n) { reshape(cols_, rows_, n, fixedcols_); }
void Tresultgrid::setfixedcols(int n) { reshape(cols_, rows_, fixedrows_, n); }

QString Tresultgrid::cell(int c, int r) const {
  // Looked up even for a computed table, so that the source is not asked for a cell outside the
  // grid.
  const std::size_t i = at(c, r);
  if (source_) return source_(c, r);
  // What the view shows of a merge is the text of its first cell alone.
  if (const Tmergespan* m = mergeat(c, r); m && m->c != c) return {};
  return text_[i];
}

void Tresultgrid::setcell(int c, int r, const QString& text) {
  if (source_) throw std::logic_error("cell of a computed table written");
  const std::size_t i = at(c, r);
  if (const Tmergespan* m = mergeat(c, r); m && m->c != c) throw std::logic_error("merged cell written");
  // An equal text ends here, without a save or a repaint, so rewriting a table with the same
  // values costs little.
  if (text_[i] == text) return;
  willchange();
  outputshows(text);
  text_[i] = text;
  // Comes after the store, because the view reads the text back through the model.
  cellchanged(c, r);
}

Talphacolor Tresultgrid::background(int c, int r) const {
  const std::size_t i = at(c, r);
  // A computed table has no colours; back_ is empty then and must not be indexed.
  return source_ ? 0 : back_[i];
}

void Tresultgrid::setbackground(int c, int r, Talphacolor color) {
  if (source_) throw std::logic_error("colour of a computed table written");
  const std::size_t i = at(c, r);
  if (back_[i] == color) return;
  willchange();
  back_[i] = color;
  cellchanged(c, r);
}

// Size and fixed rows and columns stay, while merges, texts and colours go. A computed table
// becomes a stored one of the same size, with empty cells that can be written.
void Tresultgrid::clearcells() {
  willchange();
  model_->resetbegin();
  dropsource();
  spans_.clear();
  std::fill(text_.begin(), text_.end(), QString());
  std::fill(back_.begin(), back_.end(), 0);
  model_->resetend();
  updateGeometries();
}

const Tmergespan* Tresultgrid::mergeat(int c, int r) const {
  // The range is half open: a merge at column 2 with count 3 covers 2, 3 and 4. As mergecells
  // refuses overlaps, one merge at most can match. The pointer is good only until spans_ changes.
  for (const Tmergespan& m : spans_)
    if (m.r == r && c >= m.c && c < m.c + m.count) return &m;
  return nullptr;
}

// Gives the count at the first cell of a merge and 0 elsewhere, for its other cells as well.
int Tresultgrid::mergedspan(int c, int r) const {
  const Tmergespan* m = mergeat(c, r);
  return m && m->c == c ? m->count : 0;
}

void Tresultgrid::mergecells(int c, int r, int count) {
  if (source_) throw std::logic_error("cells of a computed table merged");
  // A merge stays within one row and off the fixed rows and columns. All tests come before
  // willchange, so a refused merge changes nothing.
  if (count < 1 || r < fixedrows_ || r >= rows_ || c < fixedcols_ || c + count > cols_) throw rangeerror();
  for (int k = c; k < c + count; ++k)
    if (mergeat(k, r)) throw std::logic_error("merged cells overlap");
  willchange();
  // The covered texts are really erased, so they do not come back when reshape later drops the
  // merge.
  for (int k = c + 1; k < c + count; ++k)
    text_[at(k, r)].clear();
  spans_.push_back({c, r, count});
  showspans();
  for (int k = c; k < c + count; ++k)
    cellchanged(k, r);
}

void Tresultgrid::showspans() {
  // Old spans go first, since the list may have shrunk. With one header row and column, a merge of
  // 3 at grid column 2, row 3 becomes a span at model row 2, column 1.
  clearSpans();
  for (const Tmergespan& m : spans_)
    if (m.count > 1) setSpan(m.r - model_->hr(), m.c - model_->hc(), 1, m.count);
}

void Tresultgrid::cellchanged(int c, int r) {
  // Inside an update the cell is already stored; just the need to repaint is noted, and endupdate
  // meets it once for all changes.
  if (depth_ > 0) {
    pending_ = true;
    return;
  }
  model_->changed(c, r);
  // The view sizes its header sections to their texts only when it lays itself out.
  if (r < std::min(fixedrows_, 1) || c < std::min(fixedcols_, 1)) updateGeometries();
}

void Tresultgrid::endupdate() {
  // Nested updates count down: at depth 2 the first call does nothing more, and the second resets
  // the view if a cell changed. The test for 0 comes first, so an unmatched call cannot take the
  // depth below zero.
  if (depth_ == 0 || --depth_ > 0 || !pending_) return;
  pending_ = false;
  model_->resetbegin();
  model_->resetend();
  updateGeometries();
}

void Tresultgrid::setdefaultcolwidth(int width) {
  // The minimum is lowered where the width asks for it and is not raised: with a minimum of 30, a
  // width of 20 makes it 20 and a width of 50 leaves it.
  horizontalHeader()->setMinimumSectionSize(std::min(width, horizontalHeader()->minimumSectionSize()));
  horizontalHeader()->setDefaultSectionSize(width);
}

void Tresultgrid::setdefaultrowheight(int height) {
  verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
  verticalHeader()->setDefaultSectionSize(height);
}

void Tresultgrid::setcolwidth(int c, int width) {
  if (c < 0 || c >= cols_) throw rangeerror();
  int mc = c - model_->hc();
  // Grid column 0 is the vertical header when columns are fixed, so its width is set on the header
  // itself.
  if (mc < 0)
    verticalHeader()->setFixedWidth(width);
  else
    setColumnWidth(mc, width);
}

QString Tresultgrid::showntext(int c, int r) const {
  const int span = std::max(mergedspan(c, r), 1);
  int width = 0;
  // A merged cell has the room of all its columns: three of 40 px give 120 px to fit the number
  // in.
  for (int k = 0; k < span; ++k)
    width += columnWidth(c + k - model_->hc());
  return fittedcelltext(cell(c, r), fontMetrics(), width, this);
}

void Tresultgrid::setcellafterdraw(cellpainter painter) {
  afterdraw_ = std::move(painter);
  viewport()->update();
}

void Tresultgrid::setheaderrotation(double angle, int height) {
  QHeaderView* old = horizontalHeader();
  QHeaderView* header =
      angle == 0 ? new QHeaderView(Qt::Horizontal, this) : new Trotatedheader(angle, height, this);
  // Settings are copied before setHorizontalHeader, since the view deletes the header it replaces.
  // Widths given to single columns are not among them.
  header->setMinimumSectionSize(old->minimumSectionSize());
  header->setDefaultSectionSize(old->defaultSectionSize());
  header->setSectionsClickable(old->sectionsClickable());
  header->setHighlightSections(old->highlightSections());
  if (angle != 0) header->setFixedHeight(height);
  headerangle_ = angle;
  setHorizontalHeader(header);
  showheaders();
}

QString gridtotext(const Tresultgrid& grid) {
  QString out;
  for (int r = 0; r < grid.rowcount(); ++r)
    for (int c = 0; c < grid.colcount(); ++c) {
      // Reads in grid coordinates, so header cells are included, and numbers come whole rather
      // than rounded to the column. Covered cells of a merge add empty fields, which keeps the
      // columns in step; every row, the last too, ends in CR LF.
      out += grid.cell(c, r);
      out += c + 1 < grid.colcount() ? QStringLiteral("\t") : QStringLiteral("\r\n");
    }
  return out;
}

}  // namespace lumo
