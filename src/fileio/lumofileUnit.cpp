/*
 * Saves a document as text and reads it back, and also reads an older layout into a grid. In the
 * native form, lines of TAB-separated cells hold the grid, and lines that start with "<" hold
 * images, decimals, chart, polygons, column widths and trees. writeLumo and Tlumoreader have to
 * agree on the order and spacing of every value, because values are found by position and nextoken
 * cuts them at blanks. Grid lines come first in the file, since trees refer to rows by name. Bad
 * input ends the reading with a lumoerror.
 */
#include "fileio/lumofileUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <algorithm>
#include <memory>

#include "fileio/exchangeread.h"
#include "fileio/filetext.h"
#include "fileio/nexusUnit.h"
#include "graph/symbitmaps.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

constexpr qint64 maximagebytes = 64LL * 1024 * 1024;
constexpr int maxcolwidth = 10000;
// The least nesting a tree may have (a file of more taxa may nest as deep as it has them); the
// element count bounds the memory that the per-character arrays of one tree may take.
constexpr int maxtreedepth = 10000;
// Each node counts as numchar + 1 elements, so with 99 characters a tree may have 400000 nodes.
constexpr qint64 maxtreeelements = 40000000;

QString fmt(double x) { return QString::fromStdString(formatg(x)); }
QString boolean(bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); }

// A cell the reader would change is written as a quoted token, as is a line's first cell that would
// make the line a tagged line; TAB and line ends inside a cell would cut the line.
QString celltext(const QString& text, bool linestart) {
  QString s = text;
  for (QChar& c : s)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  // Quotes inside a cell that needs no quoting stay single, because unquotecell looks for them
  // only when the cell starts with one. The cell .5" is written as ".5""" and comes back
  // unchanged.
  if (s.startsWith(u'.') || s.startsWith(u'"') || (linestart && s.startsWith(u'<'))) {
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
  }
  return s;
}

// nextoken ends a quoted token at the next double quote and knows no doubled ones, so a double
// quote inside the value becomes an apostrophe: the title 5" core is written as "5' core".
QString quotedvalue(const QString& text) {
  QString s = text;
  s.replace(u'"', u'\'');
  for (QChar& c : s)
    if (c == u'\r' || c == u'\n') c = u' ';
  return u'"' + s + u'"';
}

void appendline(QString& out, const QString& line) {
  out += line;
  out += QStringLiteral("\r\n");
}

// What the reader makes of a cell: a leading "." empties it, a quoted text loses its quotes.
QString unquotecell(const QString& cell) {
  if (cell.startsWith(u'.')) return QString();
  if (!cell.startsWith(u'"')) return cell;
  QString out;
  for (qsizetype i = 1; i < cell.size(); ++i) {
    if (cell[i] == u'"') {
      if (i + 1 < cell.size() && cell[i + 1] == u'"') {
        out += u'"';
        ++i;
        continue;
      }
      // Text behind the closing quote is dropped: "a"b gives a.
      return out;
    }
    out += cell[i];
  }
  return cell;  // no closing quote
}

QByteArray loadfile(const QString& fname) {
  QFile file(fname);
  if (!file.open(QIODevice::ReadOnly)) throw lumoerror(QStringLiteral("Could not open file"));
  return file.readAll();
}

// The first character as a text reader sees it: after a byte-order mark.
QChar firstcharacter(const QString& fname) {
  QFile file(fname);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Four bytes are enough for a three-byte UTF-8 mark and the ":" or "." behind it, or for a
  // two-byte UTF-16 mark and one character.
  QString text = decodetext(file.read(4));
  return text.isEmpty() ? QChar() : text[0];
}

int tointeger(const QString& s) {
  bool ok = false;
  int v = s.toInt(&ok);
  if (!ok) throw lumoerror(platform::notinteger(s));
  return v;
}

double tofloat(const QString& s) {
  double v = 0;
  if (!strictstrtofloat(s.toStdString(), decimalseparator(), v))
    throw lumoerror(QStringLiteral("'%1' is not a valid floating point value").arg(s));
  return v;
}

// Takes 64-bit counts so that the size is judged before it is narrowed to int. Note that
// sheetsizeerror wants the rows first.
void checkgridsize(qint64 cols, qint64 rows) {
  if (QString error = sheetsizeerror(rows, cols, true); !error.isEmpty()) throw lumoerror(error);
}

// Makes the grid cols x rows, keeping columns beyond cols; added rows are numbered and get the
// attribute cells' background, added columns are unnamed. Rows go first, so that a grid that is
// wide and short never passes through wide and long.
void growgrid(Tgridmodel& grid, int cols, int rows) {
  int oldcols = grid.colcount(), oldrows = grid.rowcount();
  if (rows < oldrows) {
    grid.setrowcount(rows);
    oldrows = rows;
  }
  grid.setsize(std::max(cols, oldcols), rows);
  for (int r = oldrows; r < grid.rowcount(); ++r) {
    // Row 0 is the header and rows 1 and 2 hold types and names, so grid row 3 is data row 1.
    grid.setcell(0, r, QString::number(r - 2));
    grid.setbackground(symbolcol, r, antiquewhite);
    grid.setbackground(namecol, r, antiquewhite);
  }
  for (int c = std::max(oldcols, firstdatacol); c < grid.colcount(); ++c) {
    grid.setbackground(c, typerow, antiquewhite);
    grid.setbackground(c, namerow, antiquewhite);
  }
}

// Only a regular file of sensible size is opened: a FIFO or device would block the reading, a
// network path stall it.
bool loadableimage(const QString& path) {
  if (path.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("\\\\"))) return false;
  QFileInfo info(path);
  return info.isFile() && info.size() < maximagebytes;
}

// What stays the same while one tree is read, and the running element count. It refers to the line
// and the name table without copying them, so both must outlive it.
struct treereader {
  const QString& s;
  int numchar;
  const QHash<QString, int>& rows;
  int datarows;
  qint64 elements = 0;
};

// The ":" and branch length after a node.
void readnodeend(treereader& t, int& tpos, nodeP node) {
  ++tpos;
  if (tpos <= t.s.size() && t.s[tpos - 1] == u':') {
    ++tpos;
    node->branchlength = tofloat(nextoken(t.s, tpos, true));
  }
}

// Reads a subtree without recursion, so that deep nesting cannot exhaust the call stack. Each pass
// takes one node: "(" opens an inner node and the next pass reads its first branch, while a leaf
// is followed by the closing of the nodes it completes. The tokens must be separated by blanks.
nodeP readnode(treereader& t, int& tpos, nodeP parent) {
  const std::size_t maxdepth = static_cast<std::size_t>(std::max(maxtreedepth, t.datarows));
  Ttreereading tree(parent);
  for (;;) {
    if (tree.depth() > maxdepth) throw lumoerror(QStringLiteral("Tree nested too deeply"));
    t.elements += t.numchar + 1;
    if (t.elements > maxtreeelements) throw lumoerror(QStringLiteral("Tree too large"));
    // A quoted "(" is a name, not a subtree.
    int start = tpos;
    // nextoken strips the quotes, so this looks ahead for one before the token is taken; tpos
    // itself is not moved.
    while (start <= t.s.size() && t.s[start - 1] == u' ')
      ++start;
    bool quoted = start <= t.s.size() && t.s[start - 1] == u'"';
    QString token = nextoken(t.s, tpos, false);
    nodeP node = newtreenode(0, t.numchar);
    node->branchlength = 1.0;
    node->sum = 0;
    const bool inner = !quoted && token == QLatin1String("(");
    tree.add(node, inner);
    if (inner) continue;
    auto found = t.rows.constFind(token);
    // A row name goes before a number: if row 5 is named 12, the token 12 means taxon 3, not taxon
    // 12. A token that names no row must be an integer.
    int taxon = found != t.rows.constEnd() ? found.value() - 2 : tointeger(token);
    if (taxon < 1 || taxon > t.datarows)
      throw lumoerror(QStringLiteral("Taxon %1 of a tree is not a data row").arg(token));
    node->taxon = taxon;
    node->leafname = token.toStdString();
    readnodeend(t, tpos, node);
    // Close every inner node whose second branch this leaf ended.
    while (nodeP done = tree.completed()) {
      // In "( A ( B C ) )" the leaf C completes the inner node and with it the outer one, so two
      // closing brackets are read here. A third branch shows up as another token in place of the
      // bracket and is refused.
      if (nextoken(t.s, tpos, false) != QLatin1String(")"))
        throw lumoerror(QStringLiteral("Only trees with two branches at each node can be read"));
      readnodeend(t, tpos, done);
    }
    if (tree.finished()) return tree.release();
  }
}

QHash<QString, int> rowsbyname(const Tgridmodel& grid) {
  QHash<QString, int> rows;
  // Runs from the last row up, so that with duplicate names the topmost row is the one that stays
  // in the table.
  for (int r = grid.rowcount() - 1; r >= firstdatarow; --r)
    rows.insert(grid.cell(namecol, r), r);
  return rows;
}

// The tokens from tpos up to ">".
std::vector<QString> tokensuptoend(const QString& s, int tpos, bool transdecimal) {
  std::vector<QString> tokens;
  for (;;) {
    QString token = nextoken(s, tpos, transdecimal);
    // nextoken returns the closing ">" without moving past it, but moves past a quoted one.
    // Looking at the character under tpos therefore tells the end of the line's values from a text
    // value ">". A line with no closing ">" ends in the exception of nextoken.
    if (token == QLatin1String(">") && tpos <= s.size() && s[tpos - 1] == u'>') return tokens;
    tokens.push_back(token);
  }
}

// Reads the lines of one native file into one document. Use a new reader for each file, as the row
// count and the flags start at their initial values only on construction.
class Tlumoreader {
public:
  Tlumoreader(Tlumodocument& doc) : doc_(doc), grid_(doc.grid) {}
  void read(const std::vector<QString>& lines);

private:
  void gridline(const QString& line);
  void taggedline(const QString& line);
  void image(const QString& line);
  void decimals(const QString& line);
  void colwidths(const QString& line);
  void chart(const QString& line);
  void panel(const QString& line);
  void polygon(const QString& line);
  void tree(const QString& line);

  Tlumodocument& doc_;
  Tgridmodel& grid_;
  int row_ = 0;       // the grid row of the last grid line
  int maxcells_ = 0;  // of the longest grid line so far
  bool decimalsread_ = false, polygonsread_ = false;
  std::unique_ptr<QHash<QString, int>> rows_;  // row names for the trees, while no grid line follows
};

int cellcount(const QString& line) {
  // The TAB that ends a line closes its last cell and starts no new one, so "a", TAB, "b" counts
  // two cells with or without a TAB behind it.
  int tabs = static_cast<int>(line.count(u'\t'));
  return line.endsWith(u'\t') || line.isEmpty() ? tabs : tabs + 1;
}

// Goes through the lines twice: first to count grid lines and cells, so that the size is checked
// and the grid made before a cell is set, then to read them in file order. Both passes must tell
// grid lines from tagged lines in the same way.
void Tlumoreader::read(const std::vector<QString>& lines) {
  qint64 gridlines = 0;
  int widest = 0;
  for (const QString& line : lines)
    if (!line.isEmpty() && !line.startsWith(u'<')) {
      ++gridlines;
      widest = std::max(widest, cellcount(line));
    }
  // One row and one column are added for the header at index 0. Fifty grid lines of at most 12
  // cells need 51 rows and at least 13 columns; a short file still gets 40 rows.
  qint64 rows = std::max<qint64>(gridlines + 1, 40);
  qint64 cols = std::max(widest + 1, grid_.colcount());
  checkgridsize(cols, rows);
  growgrid(grid_, static_cast<int>(cols), static_cast<int>(rows));
  grid_.setrowcount(static_cast<int>(rows));

  for (const QString& line : lines) {
    if (line.isEmpty()) continue;
    if (line.startsWith(u'<'))
      taggedline(line);
    else
      gridline(line);
  }

  // Fills the rows below a short file with default attributes and empty data. After a type line
  // and a name line alone, rows 3 to 39 become Black, Dot and the names 1 to 37.
  for (int r = std::max(row_ + 1, firstdatarow); r < std::min(grid_.rowcount(), 40); ++r) {
    grid_.setcell(colorcol, r, QStringLiteral("Black"));
    grid_.setcell(symbolcol, r, QStringLiteral("Dot"));
    grid_.setcell(namecol, r, QString::number(r - 2));
    for (int c = firstdatacol; c < grid_.colcount(); ++c)
      grid_.setcell(c, r, QString());
  }
  // -1 is the value for which writeLumo leaves out the decimals line, so a file without one brings
  // the setting back to that.
  if (!decimalsread_) doc_.view.setdecimals(-1);
  grid_.fixgrid();
}

void Tlumoreader::gridline(const QString& line) {
  ++row_;
  // A new grid line may add a row name, so the next tree has to build the table again.
  rows_.reset();
  const int r = row_;
  maxcells_ = std::max(maxcells_, cellcount(line));
  int c = 1;
  qsizetype start = 0;
  while (start < line.size()) {
    qsizetype end = line.indexOf(u'\t', start);
    if (end < 0) end = line.size();
    // Empty cells are skipped, so whatever the grid holds there stays. The first cell of the type
    // line is the ":" that marks the file, not a colour.
    if (end > start && !(r == typerow && c == colorcol)) {
      QString text = unquotecell(line.mid(start, end - start));
      grid_.setcell(c, r, text);
      if (r == typerow && c >= firstdatacol) grid_.setheadericon(c, typeiconname(text));
    }
    ++c;
    start = end + 1;
  }
}

// Passes a tagged line to its reader by its first characters. A line with an unknown tag is
// ignored.
void Tlumoreader::taggedline(const QString& line) {
  if (line.startsWith(QLatin1String("<image")))
    image(line);
  else if (line.startsWith(QLatin1String("<decimals>")))
    decimals(line);
  else if (line.startsWith(QLatin1String("<colwidths")))
    colwidths(line);
  else if (line.startsWith(QLatin1String("<stratchart")))
    chart(line);
  else if (line.startsWith(QLatin1String("<stratpanel")))
    panel(line);
  else if (line.startsWith(QLatin1String("<polygon")))
    polygon(line);
  else if (line.startsWith(QLatin1String("<tree")))
    tree(line);
}

void Tlumoreader::image(const QString& line) {
  if (line.size() <= 7) throw lumoerror(QStringLiteral("Invalid image line: ") + line);
  // In "<image 3>path" the slot digit is at index 7, the ">" at 8 and the path from 9 on, so a
  // slot has exactly one digit.
  int slot = line[7].digitValue();
  if (slot < 1 || slot > Tsymbitmaps::count)
    throw lumoerror(QStringLiteral("'%1' is not a valid image number").arg(line[7]));
  QString path = line.mid(9);
  QImage image;
  if (loadableimage(path)) {
    QImageReader reader(path);
    image = reader.read();
  }
  // An image that cannot be read still empties its slot, and the name is cleared with it, so that
  // the next save writes no line for it.
  symbitmaps()[slot] = image;
  if (static_cast<int>(doc_.symbitmapnames.size()) <= slot) doc_.symbitmapnames.resize(slot + 1);
  doc_.symbitmapnames[slot] = image.isNull() ? QString() : path;
}

void Tlumoreader::decimals(const QString& line) {
  int k = tointeger(line.mid(10));
  if (k < 0 || k > 4) throw lumoerror(QStringLiteral("Invalid number of decimals: %1").arg(k));
  doc_.view.setdecimals(k);
  decimalsread_ = true;
}

void Tlumoreader::colwidths(const QString& line) {
  // Position 11 is the blank behind the tag, which nextoken skips. The widths are all checked
  // before the first is set, so a bad one leaves the columns as they were.
  std::vector<QString> tokens = tokensuptoend(line, 11, true);
  std::vector<int> widths;
  for (const QString& token : tokens) {
    int w = tointeger(token);
    if (w < 0 || w > maxcolwidth) throw lumoerror(QStringLiteral("Invalid column width: %1").arg(w));
    widths.push_back(w);
  }
  for (std::size_t k = 0; k < widths.size(); ++k) {
    int c = firstdatacol + static_cast<int>(k);
    // Widths go by position from the first data column on; those beyond the grid are dropped.
    if (c < grid_.colcount()) doc_.view.setcolwidth(c, widths[k]);
  }
}

// The values stand in the order in which writeLumo puts them, and more than seven do no harm. A
// flag is true unless it is 0. The font name is quoted, which also keeps nextoken from changing a
// dot or comma in it.
void Tlumoreader::chart(const QString& line) {
  std::vector<QString> v = tokensuptoend(line, 12, true);
  if (v.size() < 7) throw lumoerror(QStringLiteral("Incomplete chart line"));
  Tchartvalues chart;
  chart.height = tofloat(v[0]);
  chart.bottom = tofloat(v[1]);
  chart.top = tofloat(v[2]);
  chart.depths = v[3] != QLatin1String("0");
  chart.fontname = v[4];
  chart.fontsize = tofloat(v[5]);
  chart.ticks = tointeger(v[6]);
  doc_.view.restorechart(chart);
}

void Tlumoreader::panel(const QString& line) {
  // A panel belongs to the chart restored before it, so the chart line has to come first; when the
  // view reports no chart columns the panel is skipped.
  if (!doc_.view.chartcolumns()) return;
  std::vector<QString> v = tokensuptoend(line, 12, true);
  if (v.size() < 9) throw lumoerror(QStringLiteral("Incomplete chart panel line"));
  Tpanelvalues panel;
  panel.width = tofloat(v[0]);
  panel.title = v[1];
  panel.depth = tointeger(v[2]);
  panel.data = tointeger(v[3]);
  panel.data2 = tointeger(v[4]);
  panel.type = tointeger(v[5]);
  panel.levels = v[6] != QLatin1String("0");
  panel.levelsr = v[7] != QLatin1String("0");
  panel.xstart = tofloat(v[8]);
  doc_.view.restorepanel(panel);
}

void Tlumoreader::polygon(const QString& line) {
  std::vector<int> points;
  for (const QString& token : tokensuptoend(line, 10, false))
    points.push_back(tointeger(token));
  // The first polygon line replaces the document's polygons and later ones add to them. A file
  // without polygon lines leaves them alone.
  if (!polygonsread_) doc_.landmarkpolygons.clear();
  polygonsread_ = true;
  doc_.landmarkpolygons.push_back(std::move(points));
}

void Tlumoreader::tree(const QString& line) {
  int tpos = 7;
  nextoken(line, tpos, false);  // the tree's number
  nextoken(line, tpos, false);  // =
  if (!rows_) rows_ = std::make_unique<QHash<QString, int>>(rowsbyname(grid_));
  // The three attribute columns are taken off the widest grid line to get the number of
  // characters, and the three header rows off the grid to get the highest taxon. Both are known
  // only after the grid lines were read.
  treereader t{line, std::max(maxcells_ - 3, 0), *rows_, grid_.rowcount() - 3};
  auto tree = std::make_unique<treeT>();
  tree->length = 0;
  tree->root = readnode(t, tpos, nullptr);
  try {
    // Called just to make sure that the closing ">" is there; it throws if it is not. Until the
    // forest has taken the tree, a failure must free the nodes here, as the unique_ptr is relied
    // on for the treeT alone.
    tokensuptoend(line, tpos, false);
    doc_.forest->push_back(tree.get());
  } catch (...) {
    disposesubtree(tree->root);
    throw;
  }
  tree.release();
}

// Cells of an old-layout line: runs of blanks and TABs separate them; a quoted cell runs to the next
// TAB.
QStringList oldcells(const QString& line) {
  QStringList cells;
  qsizetype i = 0, n = line.size();
  auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  for (;;) {
    while (i < n && blank(line[i]))
      ++i;
    if (i >= n) return cells;
    qsizetype start = i;
    if (line[i] == u'"') {
      // The quotes stay in the cell for now, as do blanks between the closing quote and the TAB;
      // readoldlumofile removes both.
      while (i < n && line[i] != u'\t')
        ++i;
    } else {
      while (i < n && !blank(line[i]))
        ++i;
    }
    cells.append(line.mid(start, i - start));
  }
}

struct oldcode {
  const char* symbol;
  const char* color;
};
// Indexed by the code in front of an old row name, so the order is part of the file format and
// must not change.
constexpr oldcode oldcodes[16] = {
    {"Dot", "Black"},
    {"Plus", "Red"},
    {"Square", "Blue"},
    {"X", "Green"},
    {"Triangle", "Aqua"},
    {"O", "Purple"},
    {"Diamond", "Lime"},
    {"Dash", "Olive"},
    {"Bar", "Maroon"},
    {"Fill square", "Fuchsia"},
    {"Star", "Navy"},
    {"Oval", "Teal"},
    {"Fill triang", "Yellow"},
    {"Inv. triang", "Gray"},
    {"Fill inv. tri", "SkyBlue"},
    {"Fill diamond", "Silver"},
};

}  // namespace

// Returns the token at or after tpos, a position counted from 1, and leaves tpos on the character
// behind it. An unquoted token has to be followed by a blank, which is why the writer puts one
// before each closing ">".
QString nextoken(const QString& s, int& tpos, bool transdecimal) {
  const int n = static_cast<int>(s.size());
  while (tpos <= n && s[tpos - 1] == u' ')
    ++tpos;
  if (tpos > n) throw lumoerror(QStringLiteral("Unexpected end of line: ") + s);
  if (s[tpos - 1] == u'"') {
    // tpos counts from 1, so as an index from 0 it is already the character behind the opening
    // quote. For "ab" at position 1 the closing quote is at index 3 and tpos becomes 5.
    qsizetype close = s.indexOf(u'"', tpos);
    if (close < 0) throw lumoerror(QStringLiteral("Missing closing quote: ") + s);
    QString token = s.mid(tpos, close - tpos);
    tpos = static_cast<int>(close) + 2;
    return token;
  }
  if (s[tpos - 1] == u'>') return QStringLiteral(">");
  qsizetype blank = s.indexOf(u' ', tpos - 1);
  if (blank < 0) throw lumoerror(QStringLiteral("Unexpected end of line: ") + s);
  QString token = s.mid(tpos - 1, blank - (tpos - 1));
  tpos = static_cast<int>(blank) + 1;
  if (transdecimal) {
    // Brings a number to the decimal separator in force, which tofloat expects: with a comma set,
    // 1.5 becomes 1,5.
    const QChar sep = QLatin1Char(decimalseparator());
    const QChar other = sep == u',' ? u'.' : u',';
    token.replace(other, sep);
  }
  return token;
}

nodeP readtreenodelumo(const QString& s, int& tpos, nodeP parent, int numchar, const Tgridmodel& grid) {
  QHash<QString, int> rows = rowsbyname(grid);
  treereader t{s, numchar, rows, grid.rowcount() - 3};
  return readnode(t, tpos, parent);
}

int writeLumo(const QString& filename, const Tlumodocument& doc) {
  const Tgridmodel& grid = doc.grid;
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  QString out;
  // The type line is always written, so that the file is known as a native file when opened.
  if (maxrow == 0) appendline(out, QStringLiteral(":\t"));
  for (int r = 1; r <= maxrow; ++r) {
    QString line;
    for (int c = 1; c <= maxcol; ++c) {
      // The TAB behind each cell keeps a blank row from becoming an empty line. The reader skips
      // empty lines, which would move the rows below up by one.
      line += r == typerow && c == colorcol ? QStringLiteral(":") : celltext(grid.cell(c, r), c == colorcol);
      line += u'\t';
    }
    appendline(out, line);
  }

  for (int slot = 1; slot <= Tsymbitmaps::count; ++slot)
    if (slot < static_cast<int>(doc.symbitmapnames.size()) && !doc.symbitmapnames[slot].isEmpty()) {
      QString path = doc.symbitmapnames[slot];
      path.replace(u'\r', u' ').replace(u'\n', u' ');
      appendline(out, QStringLiteral("<image %1>").arg(slot) + path);
    }
  if (int k = doc.view.decimals(); k >= 0) appendline(out, QStringLiteral("<decimals>%1").arg(k));
  Tchartvalues chart;
  std::vector<Tpanelvalues> panels;
  // The chart line goes before its panels because the reader drops panels that have no chart.
  if (doc.view.chart(chart, panels) && !panels.empty()) {
    appendline(out, QStringLiteral("<stratchart ") + QString::number(static_cast<int>(chart.height)) + u' ' +
                        fmt(chart.bottom) + u' ' + fmt(chart.top) + u' ' + boolean(chart.depths) + u' ' +
                        quotedvalue(chart.fontname) + u' ' +
                        QString::fromStdString(formatg(chart.fontsize, 7)) + u' ' +
                        QString::number(chart.ticks) + QStringLiteral(" >"));
    for (const Tpanelvalues& p : panels)
      appendline(out, QStringLiteral("<stratpanel ") + fmt(p.width) + u' ' + quotedvalue(p.title) + u' ' +
                          QString::number(p.depth) + u' ' + QString::number(p.data) + u' ' +
                          QString::number(p.data2) + u' ' + QString::number(p.type) + u' ' +
                          boolean(p.levels) + u' ' + boolean(p.levelsr) + u' ' + fmt(p.xstart) +
                          QStringLiteral("  >"));
  }
  for (const std::vector<int>& polygon : doc.landmarkpolygons) {
    QString line = QStringLiteral("<polygon ");
    for (int point : polygon)
      line += QString::number(point) + u' ';
    appendline(out, line + u'>');
  }
  bool widths = false;
  // 80 is taken as the usual width, and nothing is written when the data columns all have it. If
  // one differs, every width up to maxcol is written, since the reader assigns them by position.
  for (int c = firstdatacol; c <= maxcol; ++c)
    if (doc.view.colwidth(c) != 80) widths = true;
  if (widths) {
    QString line = QStringLiteral("<colwidths ");
    for (int c = firstdatacol; c <= maxcol; ++c)
      line += QString::number(doc.view.colwidth(c)) + u' ';
    appendline(out, line + u'>');
  }
  if (doc.forest) {
    int k = 0;
    for (const treeT* tree : *doc.forest) {
      if (!tree || !tree->root) continue;  // nothing a reader could take back
      QString text;
      writenexusnode(text, tree->root, true, grid);
      // Only the trees written are numbered, so a skipped one leaves no gap. The blank before ">"
      // ends the tree's last token.
      appendline(out, QStringLiteral("<tree %1 = ").arg(++k) + text + QStringLiteral(" >"));
    }
  }
  return savetextfile(filename, out);
}

bool islumofile(const QString& fname) { return firstcharacter(fname) == u':'; }

// The file is loaded before the update of the grid begins, so one that cannot be opened leaves the
// document untouched. The result is 0 whenever it returns; failures come as exceptions.
int readlumofile(const QString& fname, Tlumodocument& doc) {
  std::vector<QString> lines = textlines(decodetext(loadfile(fname)));
  Tgridupdate bracket(doc.grid);
  Tlumoreader reader(doc);
  reader.read(lines);
  return 0;
}

bool isoldlumofile(const QString& fname) { return firstcharacter(fname) == u'.'; }

int readoldlumofile(const QString& fname, Tgridmodel& grid) {
  std::vector<QString> lines = textlines(decodetext(loadfile(fname)));
  std::vector<QStringList> cells;
  cells.reserve(lines.size());
  qint64 widest = 0;
  for (const QString& line : lines) {
    cells.push_back(oldcells(line));
    widest = std::max<qint64>(widest, cells.back().size());
  }
  // The first line goes to row 2, the name row, and its first cell to column 3, since the old
  // layout has no type line and no colour or symbol columns. Ten lines thus need rows up to 11, a
  // count of 12. An empty line keeps its row here.
  qint64 rows = static_cast<qint64>(lines.size()) + 2;
  qint64 cols = std::max<qint64>(widest + 3, grid.colcount());
  checkgridsize(cols, rows);
  Tgridupdate bracket(grid);
  growgrid(grid, static_cast<int>(cols), static_cast<int>(rows));
  grid.setrowcount(static_cast<int>(rows));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int r = static_cast<int>(i) + 2;
    for (qsizetype k = 0; k < cells[i].size(); ++k) {
      const int c = static_cast<int>(k) + 3;
      QString cell = cells[i][k];
      if (r == namerow && k == 0) continue;  // the marker
      if (cell.startsWith(u'.')) cell.clear();
      // A row name may start with a code for symbol and colour, and one character between code and
      // name is dropped. "_3_Core" gives X, Green and the name Core; "_12_Core" gives Fill triang,
      // Yellow and Core. A code outside the table sets neither, but is still cut off.
      if (k == 0 && cell.startsWith(u'_')) {
        if (cell.size() < 3) throw lumoerror(QStringLiteral("Invalid row name: ") + cell);
        int code, namestart;
        if (cell[2].isDigit()) {
          code = cell.mid(1, 2).toInt();
          namestart = 4;
        } else {
          code = cell[1].digitValue();
          namestart = 3;
        }
        if (code >= 0 && code < 16) {
          grid.setcell(symbolcol, r, QLatin1String(oldcodes[code].symbol));
          grid.setcell(colorcol, r, QLatin1String(oldcodes[code].color));
        }
        cell = cell.mid(namestart, 256);
      } else if (r == namerow && cell.startsWith(u'_') && cell.size() >= 2) {
        static const char* const types[] = {"-", "Ordinal", "Nominal", "Binary", "String"};
        int code = cell[1].digitValue();
        if (code >= 0 && code <= 4) {
          QString type = QLatin1String(types[code]);
          grid.setcell(c, typerow, type);
          grid.setheadericon(c, typeiconname(type));
        }
        cell = cell.mid(3);
      }
      // A quoted cell ran on to the TAB and can end in blanks, which would stay in the text if its
      // closing quote is missing.
      while (!cell.isEmpty() && (cell.back() == u' ' || cell.back() == u'\t'))
        cell.chop(1);
      grid.setcell(c, r, unquotecell(cell));
    }
  }
  return 0;
}

}  // namespace lumo
