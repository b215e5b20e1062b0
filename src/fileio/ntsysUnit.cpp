#include "fileio/ntsysUnit.h"

#include "fileio/exchangeread.h"
#include "fileio/filetext.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

bool isseparator(QChar c) { return c == u' ' || c == u','; }

void skipseparators(const QString& line, qsizetype& pos) {
  while (pos < line.size() && isseparator(line[pos]))
    ++pos;
}

QString token(const QString& line, qsizetype& pos) {
  const qsizetype start = pos;
  while (pos < line.size() && !isseparator(line[pos]))
    ++pos;
  return line.mid(start, pos - start);
}

// Fails (false) when the token is not followed by a further character on its line.
bool headertoken(const QString& line, qsizetype& pos, QString& t) {
  skipseparators(line, pos);
  t = token(line, pos);
  return !t.isEmpty() && pos < line.size();
}

bool iscomment(const QString& line) { return line.startsWith(u'"') || line.startsWith(u'\''); }

// Fails (1) on a file it does not read; conversion errors are thrown.
class Tntsysreader {
public:
  Tntsysreader(const QString& text, Tgridmodel& grid) : lines_(textlines(text)), grid_(grid) {
    length_ = text.size();
  }
  int read();

private:
  // The next line that begins something new: comment and empty lines are skipped.
  bool newline() {
    while (next_ < lines_.size()) {
      line_ = lines_[next_++];
      pos_ = 0;
      if (!line_.isEmpty() && !iscomment(line_)) return true;
    }
    return false;
  }
  bool labels(bool columns);

  std::vector<QString> lines_;
  Tgridmodel& grid_;
  qint64 length_ = 0;
  std::size_t next_ = 0;
  QString line_;
  qsizetype pos_ = 0;
  int type_ = 1, rows_ = 0, cols_ = 0;
};

bool Tntsysreader::labels(bool columns) {
  if (!newline()) return false;
  const int count = columns ? cols_ : rows_;
  for (int j = 1; j <= count; ++j) {
    skipseparators(line_, pos_);
    if (pos_ >= line_.size()) return false;
    const QString label = token(line_, pos_);
    const bool square = type_ != 1;
    if (!columns || square) grid_.setcell(namecol, j + 2, label);
    if (columns || square) grid_.setcell(j + 3, namerow, label);
  }
  return true;
}

int Tntsysreader::read() {
  if (!newline()) return 1;
  QString t;
  if (!headertoken(line_, pos_, t)) return 1;
  type_ = fileinteger(t);
  if (type_ < 1 || type_ > 3) return 1;
  if (!headertoken(line_, pos_, t)) return 1;
  QChar rowletter;
  if (QStringLiteral("bBeElL").contains(t.back())) {
    rowletter = t.back().toUpper();
    t.chop(1);
  }
  rows_ = fileinteger(t);
  if (!headertoken(line_, pos_, t)) return 1;
  bool collabels = false;
  if (t.back() == u'l' || t.back() == u'L') {
    collabels = true;
    t.chop(1);
  }
  cols_ = fileinteger(t);
  // The missing-value field: one integer (0 for none, else the code), or the flag and the code.
  const QString rest = line_.mid(pos_);
  const QStringList parts = rest.split(u' ', Qt::SkipEmptyParts);
  if (rest.contains(u',') || parts.isEmpty() || parts.size() > 2)
    throw conversionerror(QStringLiteral("'%1' is not a valid integer value").arg(rest.trimmed()));
  bool hasmissing = false;
  int code = 0;
  if (parts.size() == 1) {
    code = fileinteger(parts[0]);
    hasmissing = code != 0;
  } else {
    hasmissing = fileinteger(parts[0]) != 0;
    code = fileinteger(parts[1]);
  }
  const QString missingtext = QString::number(code);

  // A square matrix mirrors its triangle, so it needs as many columns as rows.
  const bool square = type_ != 1;
  if (square && rows_ != cols_) return 1;
  const qint64 values =
      square ? static_cast<qint64>(rows_) * (rows_ + 1) / 2 : static_cast<qint64>(rows_) * cols_;
  if (!countsfit(rows_, cols_, values, length_)) return 1;

  Tgridupdate bracket(grid_);
  setgridcols(grid_, cols_ + 4);
  setgridrows(grid_, rows_ + 3);
  if (rowletter == u'L' && !labels(false)) return 1;
  if (collabels && !labels(true)) return 1;

  for (int i = 1; i <= rows_ && newline(); ++i) {
    const int row = i + 2;
    if (rowletter == u'B') {
      skipseparators(line_, pos_);
      if (pos_ >= line_.size()) return 1;
      const QString label = token(line_, pos_);
      if (pos_ >= line_.size()) return 1;
      grid_.setcell(namecol, row, label);
    }
    const int count = square ? i : cols_;
    for (int j = 1; j <= count; ++j) {
      // A row runs on over the following lines, whatever they hold.
      skipseparators(line_, pos_);
      while (pos_ >= line_.size()) {
        if (next_ >= lines_.size()) return 1;
        line_ = lines_[next_++];
        pos_ = 0;
        skipseparators(line_, pos_);
      }
      QString value = token(line_, pos_);
      if (hasmissing && value == missingtext) value = QStringLiteral("?");
      grid_.setcell(j + 3, row, value);
      if (square) grid_.setcell(i + 3, j + 2, value);
    }
    if (rowletter == u'E') {
      skipseparators(line_, pos_);
      if (pos_ >= line_.size()) return 1;
      grid_.setcell(namecol, row, token(line_, pos_));
    }
  }
  return 0;
}

// Each taxon line holds a name of 10 characters and one character per state.
constexpr int phylipname = 10;

QString wordtoken(const QString& text, qsizetype& pos) {
  while (pos < text.size() &&
         (text[pos] == u' ' || text[pos] == u'\t' || text[pos] == u'\r' || text[pos] == u'\n'))
    ++pos;
  const qsizetype start = pos;
  while (pos < text.size() && text[pos] != u' ' && text[pos] != u'\t' && text[pos] != u'\r' &&
         text[pos] != u'\n')
    ++pos;
  return text.mid(start, pos - start);
}

}  // namespace

int writeNTSYS(const QString& filename, const Tmyarray& arr) {
  bool missing = false;
  for (int i = 1; i <= arr.numrows && !missing; ++i)
    for (int j = 1; j <= arr.numcolumns; ++j)
      if (ismissing(arr.arr[i][j])) {
        missing = true;
        break;
      }
  QString out = QStringLiteral("1 %1B %2L ").arg(arr.numrows).arg(arr.numcolumns);
  out += missing ? QStringLiteral("1 -9999\r\n") : QStringLiteral("0\r\n");
  for (int j = 1; j <= arr.numcolumns; ++j)
    out += arr.colnames[j - 1] + u' ';
  out += QStringLiteral("\r\n");
  for (int i = 1; i <= arr.numrows; ++i) {
    out += arr.rownames[i - 1] + u' ';
    for (int j = 1; j <= arr.numcolumns; ++j) {
      const double x = arr.arr[i][j];
      // Other programs read the point whatever the locale.
      out += ismissing(x) ? QStringLiteral("-9999") : QString::fromStdString(formatgeneral(x, 15, 0, '.'));
      out += u' ';
    }
    out += QStringLiteral("\r\n");
  }
  return savetextfile(filename, out);
}

int readntsysfile(const QString& fname, Tgridmodel& grid) {
  QString text;
  if (!loadtext(fname, text)) return 1;
  return Tntsysreader(text, grid).read();
}

int readphylipfile(const QString& fname, Tgridmodel& grid) {
  QString text;
  if (!loadtext(fname, text)) return 1;
  qsizetype pos = 0;
  const int ntax = fileinteger(wordtoken(text, pos));
  const int nchar = fileinteger(wordtoken(text, pos));
  Ttextcursor rest{text, pos};
  rest.skipline();
  if (!countsfit(ntax, nchar, 0, 0) ||
      static_cast<qint64>(ntax) * (nchar + phylipname) > text.size() - rest.pos)
    return 1;
  const std::vector<QString> lines = textlines(text.mid(rest.pos));

  Tgridupdate bracket(grid);
  setgridrows(grid, ntax + 3);
  setgridcols(grid, nchar + 4);
  for (int c = 1; c <= nchar; ++c)
    setdatacolumn(grid, c + 3, QString::number(c));
  for (int i = 1; i <= ntax; ++i)
    setdatarow(grid, i + 2, QString::number(i));
  for (int i = 1; i <= ntax; ++i) {
    if (static_cast<std::size_t>(i) > lines.size()) return 1;
    const QString& line = lines[i - 1];
    grid.setcell(namecol, i + 2, trimblanksright(line.left(phylipname)));
    if (line.size() < nchar + phylipname) return 1;
    for (int c = 1; c <= nchar; ++c)
      grid.setcell(c + 3, i + 2, QString(line[phylipname + c - 1]));
  }
  return 0;
}

}  // namespace lumo
