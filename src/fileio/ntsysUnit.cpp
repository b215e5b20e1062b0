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

namespace {
namespace phylip {

bool iswhite(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The states of a piece of a line: its characters without the blanks between groups.
void appendstates(std::vector<QChar>& states, const QString& line, qsizetype from) {
  for (qsizetype i = from; i < line.size(); ++i)
    if (!iswhite(line[i])) states.push_back(line[i]);
}

struct taxon {
  QString name;
  std::vector<QChar> states;
};

// The strict layout: a name of 10 characters, then the states with nothing between them, one line
// a taxon; what follows them on the line is passed over.
bool strict(const std::vector<QString>& lines, int ntax, int nchar, std::vector<taxon>& taxa) {
  if (static_cast<std::size_t>(ntax) > lines.size()) return false;
  for (int i = 0; i < ntax; ++i) {
    const QString& line = lines[static_cast<std::size_t>(i)];
    if (line.size() < nchar + phylipname) return false;
    taxon t{trimblanksright(line.left(phylipname)), {}};
    for (qsizetype c = phylipname; c < phylipname + nchar; ++c) {
      if (iswhite(line[c])) return false;
      t.states.push_back(line[c]);
    }
    taxa.push_back(std::move(t));
  }
  return true;
}

// The name as a line begins: its first word (relaxed), or its first 10 characters; the states
// start after it.
qsizetype namedline(const QString& line, bool relaxed, QString& name) {
  if (!relaxed) {
    name = trimblanksright(line.left(phylipname));
    return std::min<qsizetype>(phylipname, line.size());
  }
  qsizetype pos = 0;
  name = wordtoken(line, pos);
  return pos;
}

// Sequential: each taxon a named line, its states running on over further lines until it has them
// all. Sets bad to the line (from 0) where the layout fails.
bool sequential(const std::vector<QString>& lines, int ntax, int nchar, bool relaxed,
                std::vector<taxon>& taxa, std::size_t& bad) {
  std::size_t k = 0;
  for (int i = 0; i < ntax; ++i) {
    while (k < lines.size() && lines[k].trimmed().isEmpty())
      ++k;
    if (k >= lines.size()) {
      bad = k;
      return false;
    }
    taxon t;
    const std::size_t named = k;
    appendstates(t.states, lines[k], namedline(lines[k], relaxed, t.name));
    ++k;
    while (t.states.size() < static_cast<std::size_t>(nchar) && k < lines.size())
      appendstates(t.states, lines[k++], 0);
    if (t.name.isEmpty() || t.states.size() != static_cast<std::size_t>(nchar)) {
      // Too few states at the end of the file: the line that names the taxon.
      bad = t.states.size() < static_cast<std::size_t>(nchar) ? named : k - 1;
      return false;
    }
    taxa.push_back(std::move(t));
  }
  return true;
}

// Interleaved: the first block names the taxa, the blocks after it (empty lines between them) hold
// only states, the taxa in the same order.
bool interleaved(const std::vector<QString>& lines, int ntax, int nchar, bool relaxed,
                 std::vector<taxon>& taxa) {
  std::size_t row = 0;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) continue;
    const std::size_t i = row % static_cast<std::size_t>(ntax);
    if (row < static_cast<std::size_t>(ntax)) {
      taxa.emplace_back();
      appendstates(taxa[i].states, line, namedline(line, relaxed, taxa[i].name));
      if (taxa[i].name.isEmpty()) return false;
    } else {
      appendstates(taxa[i].states, line, 0);
    }
    if (taxa[i].states.size() > static_cast<std::size_t>(nchar)) return false;
    ++row;
  }
  if (taxa.size() != static_cast<std::size_t>(ntax)) return false;
  for (const taxon& t : taxa)
    if (t.states.size() != static_cast<std::size_t>(nchar)) return false;
  return true;
}

}  // namespace phylip
}  // namespace

int readphylipfile(const QString& fname, Tgridmodel& grid) {
  QString text;
  if (!loadtext(fname, text)) return 1;
  qsizetype pos = 0;
  const int ntax = fileinteger(wordtoken(text, pos));
  const int nchar = fileinteger(wordtoken(text, pos));
  Ttextcursor rest{text, pos};
  rest.skipline();
  if (!countsfit(ntax, nchar, 0, 0) || static_cast<qint64>(ntax) * nchar > text.size() - rest.pos)
    throw conversionerror(QStringLiteral("A PHYLIP file of %1 taxa and %2 characters does not fit the file")
                              .arg(ntax)
                              .arg(nchar));
  const std::vector<QString> lines = textlines(text.mid(rest.pos));

  // The strict layout as it always read; then names of any length ended by a blank, sequential or
  // interleaved; then 10-character names interleaved.
  std::vector<phylip::taxon> taxa;
  std::size_t bad = 0;
  bool read = phylip::strict(lines, ntax, nchar, taxa);
  for (bool relaxed : {true, false}) {
    if (!read) read = (taxa.clear(), phylip::sequential(lines, ntax, nchar, relaxed, taxa, bad));
    if (!read) read = (taxa.clear(), phylip::interleaved(lines, ntax, nchar, relaxed, taxa));
  }
  if (!read) {
    std::vector<phylip::taxon> unused;
    phylip::sequential(lines, ntax, nchar, true, unused, bad);
    // The header is line 1.
    throw conversionerror(QStringLiteral("Line %1 of the PHYLIP file does not fit %2 taxa of %3 characters")
                              .arg(bad + 2)
                              .arg(ntax)
                              .arg(nchar));
  }

  Tgridupdate bracket(grid);
  setgridrows(grid, ntax + 3);
  setgridcols(grid, nchar + 4);
  for (int c = 1; c <= nchar; ++c)
    setdatacolumn(grid, c + 3, QString::number(c));
  for (int i = 1; i <= ntax; ++i) {
    const phylip::taxon& t = taxa[static_cast<std::size_t>(i - 1)];
    setdatarow(grid, i + 2, t.name);
    for (int c = 1; c <= nchar; ++c)
      grid.setcell(c + 3, i + 2, QString(t.states[static_cast<std::size_t>(c - 1)]));
  }
  return 0;
}

}  // namespace lumo
