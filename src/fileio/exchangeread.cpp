/*
 * Turns a file's bytes into text, lines and checked numbers, and shapes the grid that receives
 * them. Text comes in through loadtext or loadtexthead and is cut by textlines or walked with a
 * cursor; a number field that does not convert ends the reading with an exception. Added rows and
 * columns get their attribute cells from setdatarow and setdatacolumn, and Tcolumngrowth keeps the
 * columns in use apart from a larger storage.
 */
#include "fileio/exchangeread.h"

#include <QFile>
#include <algorithm>

#include "fileio/filetext.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

// An empty field, a fraction or a value outside the range of int fails as well; the message gets
// the field untrimmed.
int fileinteger(const QString& s) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  if (!ok) throw conversionerror(platform::notinteger(s));
  return v;
}

double filefloat(const QString& s) {
  double v = 0;
  if (!strictstrtofloat(s.toStdString(), decimalseparator(), v))
    throw conversionerror(QStringLiteral("'%1' is not a valid floating point value").arg(s));
  return v;
}

bool loadtext(const QString& fname, QString& text) {
  QFile file(fname);
  if (!file.open(QIODevice::ReadOnly)) return false;
  text = decodetext(file.readAll());
  return true;
}

bool loadtexthead(const QString& fname, QString& text) {
  QFile file(fname);
  if (!file.open(QIODevice::ReadOnly)) return false;
  text = decodetext(file.read(1 << 16));
  return true;
}

// Each pass steps over one line end, so a, CR LF, CR LF, b gives "a", "" and "b". An empty text
// gives no lines.
std::vector<QString> textlines(const QString& text) {
  std::vector<QString> lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  while (start < n) {
    qsizetype end = start;
    while (end < n && text[end] != u'\n' && text[end] != u'\r')
      ++end;
    lines.push_back(text.mid(start, end - start));
    start = end + (end + 1 < n && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
  }
  return lines;
}

QString trimcontrols(const QString& s) {
  qsizetype from = 0, to = s.size();
  while (from < to && s[from] <= u' ')
    ++from;
  while (to > from && s[to - 1] <= u' ')
    --to;
  return s.mid(from, to - from);
}

QString trimblanksright(const QString& s) {
  qsizetype to = s.size();
  while (to > 0 && s[to - 1] == u' ')
    --to;
  return s.left(to);
}

bool countsfit(qint64 rows, qint64 cols, qint64 values, qint64 length) {
  if (rows < 0 || cols < 0 || values < 0) return false;
  // A declared zero still leaves the other count its grid of one row or column.
  if (!sheetsizeerror(std::max<qint64>(rows, 1) + firstdatarow, std::max<qint64>(cols, 1) + firstdatacol)
           .isEmpty())
    return false;
  // Three values need two separators between them, so at least 2 * 3 - 1 = 5 characters.
  return values == 0 || 2 * values - 1 <= length;
}

void Ttextcursor::skipline() {
  const qsizetype n = text.size();
  while (pos < n && text[pos] != u'\n' && text[pos] != u'\r')
    ++pos;
  // Without a line end pos steps one past the text, and the clamp below brings it back to the end.
  pos += pos + 1 < n && text[pos] == u'\r' && text[pos + 1] == u'\n' ? 2 : 1;
  pos = std::min(pos, n);
}

void setdatarow(Tgridmodel& grid, int r, const QString& name) {
  grid.setcell(0, r, QString::number(r - 2));
  grid.setcell(colorcol, r, QStringLiteral("Black"));
  grid.setbackground(colorcol, r, opaqueblack);
  grid.setcell(symbolcol, r, QStringLiteral("Dot"));
  grid.setbackground(symbolcol, r, antiquewhite);
  grid.setcell(namecol, r, name);
  grid.setbackground(namecol, r, antiquewhite);
}

void setdatacolumn(Tgridmodel& grid, int c, const QString& name) {
  grid.setcell(c, typerow, QStringLiteral("-"));
  grid.setbackground(c, typerow, antiquewhite);
  grid.setcell(c, namerow, name);
  grid.setbackground(c, namerow, antiquewhite);
  grid.setheadericon(c, QString());
}

void setgridrows(Tgridmodel& grid, int rows) {
  const int old = grid.rowcount();
  grid.setrowcount(rows);
  // Rows that were there keep their contents, and those above firstdatarow are left alone; when
  // the grid shrinks the loop does not run.
  for (int r = std::max(old, firstdatarow); r < rows; ++r)
    setdatarow(grid, r, QString::number(r - 2));
}

void setgridcols(Tgridmodel& grid, int cols) {
  const int old = grid.colcount();
  grid.setcolcount(cols);
  for (int c = std::max(old, firstdatacol); c < cols; ++c)
    setdatacolumn(grid, c, QString());
}

Tcolumngrowth::Tcolumngrowth(Tgridmodel& grid) : grid_(grid), cols_(grid.colcount()) {}

// An exception leaving a destructor would end the program, so a failed cut is swallowed here.
Tcolumngrowth::~Tcolumngrowth() {
  try {
    if (grid_.colcount() > cols_) grid_.setcolcount(cols_);
  } catch (...) {
    // Shrinking fails only for want of memory; the surplus columns are empty.
  }
}

// Never narrows. With 10 columns stored and in use, widen(11) stores 20 if the cell limit leaves
// room, but counts and names only the eleventh; calls up to 20 then need no new storage.
void Tcolumngrowth::widen(int cols, bool numbered) {
  if (cols <= cols_) return;
  if (cols > grid_.colcount()) {
    const qint64 room = maxsheetcells / std::max(grid_.rowcount(), 1);
    const qint64 doubled = std::min<qint64>(2 * static_cast<qint64>(grid_.colcount()), room);
    // The limit holds back only the doubling: the cols asked for are stored even when they exceed
    // room.
    grid_.setcolcount(static_cast<int>(std::max<qint64>(cols, doubled)));
  }
  for (int c = std::max(cols_, firstdatacol); c < cols; ++c)
    setdatacolumn(grid_, c, numbered ? QString::number(c) : QString());
  cols_ = cols;
}

}  // namespace lumo
