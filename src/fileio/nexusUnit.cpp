#include "fileio/nexusUnit.h"

#include <QHash>
#include <algorithm>
#include <memory>

#include "fileio/exchangeread.h"
#include "fileio/filetext.h"
#include "numlib/codepage.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace nexusunit {
// The least nesting a tree may have; a file with more taxa may nest as deep as it has taxa.
constexpr int maxtreedepth = 10000;
// Per-character elements of all nodes of one tree: bounds the memory a tree of a file can take.
constexpr qint64 maxtreeelements = 40000000;
}  // namespace nexusunit

bool isblank(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }
bool isendofline(QChar c) { return c == u'\n' || c == u'\r'; }
bool isdelimiter(QChar c) {
  return isblank(c) || c == u'(' || c == u')' || c == u',' || c == u':' || c == u';' || c == u'=';
}

// An unquoted one-character token such as ";" or "(".
bool issymbol(const Tnexusfile& f, const QString& token, char16_t c) {
  return !f.quoted && token.size() == 1 && token[0] == c;
}
// Every token but a quoted one has at least one character, so only the end of the file gives "".
bool isfileend(const Tnexusfile& f, const QString& token) { return token.isEmpty() && !f.quoted; }

namespace nexusunit {
std::int32_t tointeger(const QString& s) {
  bool ok = false;
  int v = s.toInt(&ok);
  if (!ok) throw nexuserror(platform::notinteger(s));
  return v;
}

// NEXUS numbers have a decimal point; a comma would split them into two tokens. The program's own
// separator is taken as well.
double tofloat(const QString& s) {
  double v = 0;
  std::string text = s.toStdString();
  if (!strictstrtofloat(text, '.', v) && !strictstrtofloat(text, decimalseparator(), v))
    throw nexuserror(QStringLiteral("'%1' is not a valid floating point value").arg(s));
  return v;
}

// The first data row of each row name, for the leaves of the trees.
QHash<QString, int> rowsbyname(const Tgridmodel& grid) {
  QHash<QString, int> rows;
  for (int r = grid.rowcount() - 1; r >= 3; --r)
    rows.insert(grid.cell(3, r), r);
  return rows;
}

// A name with its blanks as underscores: NEXUS holds "Homo sapiens" and Homo_sapiens for one name,
// and the sheet keeps the underscores of TAXLABELS.
QString blanksasunderscores(QString name) {
  name.replace(u' ', u'_');
  return name;
}
QHash<QString, int> rowsbyunderscoredname(const QHash<QString, int>& rows) {
  QHash<QString, int> underscored;
  for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
    const QString key = blanksasunderscores(it.key());
    auto found = underscored.find(key);
    if (found == underscored.end() || found.value() > it.value()) underscored.insert(key, it.value());
  }
  return underscored;
}
}  // namespace nexusunit

// A name token as NEXUS reads it: an unquoted underscore stands for a blank.
QString nexuslabel(const Tnexusfile& f, QString token) {
  if (!f.quoted) token.replace(u'_', u' ');
  return token;
}

struct treecontext {
  Tnexusfile& f;
  int nchar;
  bool translated;
  const Tgridmodel& grid;
  const std::vector<QString>& translatenames;
  QHash<QString, int> rows;
  QHash<QString, int> underscoredrows;
  qint64 elements = 0;
};

int leaftaxon(const treecontext& c, const QString& label) {
  auto found = c.rows.constFind(label);
  if (found != c.rows.constEnd()) return found.value() - 2;
  found = c.underscoredrows.constFind(nexusunit::blanksasunderscores(label));
  if (found != c.underscoredrows.constEnd()) return found.value() - 2;
  int taxon = nexusunit::tointeger(label);
  if (taxon < 1 || taxon > c.grid.rowcount() - 3)
    throw nexuserror(QStringLiteral("Taxon %1 of a tree is not a data row").arg(label));
  return taxon;
}

namespace nexusunit {
// A comment and the branch length after a node; after an inner node also its label (a name or a
// support value), which the tree keeps no place for.
void readnodeend(treecontext& c, nodeP node, bool inner) {
  while (!c.f.ended && c.f.ch == u'[')
    SkipComment(c.f);
  if (inner && !c.f.ended && (c.f.ch == u'\'' || !isdelimiter(c.f.ch))) NextToken(c.f);
  while (!c.f.ended && c.f.ch == u'[')
    SkipComment(c.f);
  if (!c.f.ended && c.f.ch == u':') node->branchlength = nexusunit::tofloat(NextToken(c.f));
}

nodeP readnode(treecontext& c, nodeP parent) {
  const std::size_t maxdepth =
      static_cast<std::size_t>(std::max(nexusunit::maxtreedepth, c.grid.rowcount() - 3));
  Ttreereading tree(parent);
  for (;;) {
    if (tree.depth() > maxdepth) throw nexuserror(QStringLiteral("Tree nested too deeply"));
    c.elements += c.nchar + 1;
    if (c.elements > nexusunit::maxtreeelements) throw nexuserror(QStringLiteral("Tree too large"));
    QString token = NextToken(c.f);
    nodeP node = newtreenode(0, c.nchar);
    node->branchlength = 1.0;
    node->sum = 0;
    const bool inner = issymbol(c.f, token, u'(');
    tree.add(node, inner);
    if (inner) continue;
    QString label = nexuslabel(c.f, token);
    if (c.translated) {
      int k = nexusunit::tointeger(token);
      if (k < 0 || k >= static_cast<int>(c.translatenames.size()))
        throw nexuserror(QStringLiteral("Tree label %1 is not in the translate table").arg(token));
      label = c.translatenames[k];
    }
    node->taxon = leaftaxon(c, label);
    node->leafname = label.toStdString();
    readnodeend(c, node, false);
    // Close every inner node whose second branch this leaf ended.
    while (nodeP done = tree.completed()) {
      // A third branch would be lost without a word: such a tree is refused.
      QString close = NextToken(c.f);
      if (!isfileend(c.f, close) && !issymbol(c.f, close, u')'))
        throw nexuserror(QStringLiteral("Only trees with two branches at each node can be read"));
      readnodeend(c, done, true);
    }
    if (tree.finished()) return tree.release();
  }
}
}  // namespace nexusunit

class Tnexusreader {
public:
  Tnexusreader(Tnexusfile& f, Tnexustarget& target) : f_(f), t_(target) {}
  void read();
  bool polymorphism = false;

private:
  bool nextcommand(QString& command);
  void readcharacters();
  void readtrees();
  void readdimensions();
  void readformat();
  void readlabels(bool columns);
  void readmatrix();
  [[noreturn]] void mismatch(const QString& what) const;
  int readvalues(int row, int offset);
  QChar readsymbol(const QString& keyword);
  void readtranslate();
  void settranslation(const QString& number, const QString& name);
  void readtree();
  int readcount(const QString& keyword);
  void checksize(qint64 rows, qint64 cols) const;
  void addrows(int row);
  void addcolumns(int col, bool named);
  // While a command may add columns.
  class columngrowth {
  public:
    explicit columngrowth(Tnexusreader& r);
    ~columngrowth();
    columngrowth(const columngrowth&) = delete;
    columngrowth& operator=(const columngrowth&) = delete;

  private:
    Tnexusreader& r_;
  };
  void store(int col, int row, const QString& value);

  Tnexusfile& f_;
  Tnexustarget& t_;
  int ntax_ = 0, nchar_ = 0;
  QChar missing_ = u'?', gap_ = u'?', match_ = QChar(0x00A7);
  bool interleaved_ = false, continuous_ = false, translated_ = false;
  bool matrixend_ = false;  // a ";" among the values of a matrix
  int cols_ = 0;            // the grid's columns as the file made them, while they may grow
};

void Tnexusreader::read() {
  t_.translatenames.resize(10000);
  for (std::size_t k = 0; k < t_.translatenames.size(); ++k)
    t_.translatenames[k] = QString::number(k);
  NextToken(f_);  // #NEXUS
  for (;;) {
    QString token;
    do {
      token = NextToken(f_);
    } while (!isfileend(f_, token) && token.toUpper() != QLatin1String("BEGIN"));
    if (isfileend(f_, token)) return;
    QString block = NextToken(f_).toUpper();
    if (block == QLatin1String("DATA") || block == QLatin1String("CHARACTERS") ||
        block == QLatin1String("TAXA")) {
      readcharacters();
    } else if (block == QLatin1String("TREES")) {
      readtrees();
    } else {
      QString command;
      while (nextcommand(command))
        SkipToSemicolon(f_);
    }
    SkipToSemicolon(f_);  // the one that ends END
    if (f_.ended) return;
  }
}

// The first word of the next command of a block, upper-cased; false at END, ENDBLOCK or the end of
// the file. An empty command (a lone ";") is passed over.
bool Tnexusreader::nextcommand(QString& command) {
  for (;;) {
    command = NextToken(f_).toUpper();
    if (isfileend(f_, command) || command == QLatin1String("END") || command == QLatin1String("ENDBLOCK"))
      return false;
    if (!issymbol(f_, command, u';')) return true;
  }
}

void Tnexusreader::readcharacters() {
  SkipToSemicolon(f_);
  QString command;
  while (nextcommand(command)) {
    if (command == QLatin1String("DIMENSIONS"))
      readdimensions();
    else if (command == QLatin1String("CHARLABELS"))
      readlabels(true);
    else if (command == QLatin1String("TAXLABELS"))
      readlabels(false);
    else if (command == QLatin1String("FORMAT"))
      readformat();
    else if (command == QLatin1String("MATRIX"))
      readmatrix();
    else
      SkipToSemicolon(f_);
  }
}

// A count from the file is never trusted: it has to fit what is left of the file, and the matrix
// it makes has to stay within what a spreadsheet holds.
int Tnexusreader::readcount(const QString& keyword) {
  NextToken(f_);  // =
  int n = nexusunit::tointeger(NextToken(f_));
  if (n < 0 || n > f_.bytesleft())
    throw nexuserror(QStringLiteral("%1=%2 does not fit the file").arg(keyword).arg(n));
  return n;
}

void Tnexusreader::readdimensions() {
  for (;;) {
    QString token = NextToken(f_);
    if (isfileend(f_, token) || issymbol(f_, token, u';')) return;
    QString word = token.toUpper();
    if (word == QLatin1String("NTAX"))
      ntax_ = readcount(QStringLiteral("NTAX"));
    else if (word == QLatin1String("NCHAR"))
      nchar_ = readcount(QStringLiteral("NCHAR"));
    else
      continue;
    // The declared matrix is refused before any of it is read.
    if (QString error = sheetsizeerror(static_cast<qint64>(ntax_) + firstdatarow,
                                       static_cast<qint64>(nchar_) + firstdatacol, true);
        !error.isEmpty())
      throw nexuserror(error);
  }
}

QChar Tnexusreader::readsymbol(const QString& keyword) {
  NextToken(f_);  // =
  QString value = NextToken(f_);
  if (value.isEmpty() || issymbol(f_, value, u';'))
    throw nexuserror(QStringLiteral("No symbol after %1").arg(keyword));
  return value[0];
}

void Tnexusreader::readformat() {
  QString token = NextToken(f_);
  for (;;) {
    if (isfileend(f_, token) || issymbol(f_, token, u';')) return;
    QString word = token.toUpper();
    if (word == QLatin1String("MISSING")) {
      missing_ = readsymbol(word);
    } else if (word == QLatin1String("GAP")) {
      gap_ = readsymbol(word);
    } else if (word == QLatin1String("MATCHCHAR")) {
      match_ = readsymbol(word);
    } else if (word == QLatin1String("INTERLEAVE")) {
      interleaved_ = true;
      token = NextToken(f_);
      // A bare INTERLEAVE is followed by the next subcommand, which must not be lost.
      if (!issymbol(f_, token, u'=')) continue;
      QString value = NextToken(f_);
      if (value.toUpper() == QLatin1String("NO")) interleaved_ = false;
      if (isfileend(f_, value) || issymbol(f_, value, u';')) return;
    } else if (word == QLatin1String("DATATYPE")) {
      NextToken(f_);  // =
      QString type = NextToken(f_);
      if (type.toUpper() == QLatin1String("CONTINUOUS")) continuous_ = true;
      if (isfileend(f_, type) || issymbol(f_, type, u';')) return;
    }
    token = NextToken(f_);
  }
}

void Tnexusreader::checksize(qint64 rows, qint64 cols) const {
  if (QString error = sheetsizeerror(rows, cols, true); !error.isEmpty()) throw nexuserror(error);
}

void Tnexusreader::addrows(int row) {
  Tgridmodel& g = t_.grid;
  int first = g.rowcount();
  if (row < first) return;
  checksize(row + 1, cols_ > 0 ? cols_ : g.colcount());
  g.setrowcount(row + 1);
  for (int r = first; r <= row; ++r)
    setdatarow(g, r, QString::number(r - 2));
}

// The grid's storage grows by doubling and is cut back to the columns the file added when the
// command ends, so that a file of many characters is read in linear time.
void Tnexusreader::addcolumns(int col, bool named) {
  Tgridmodel& g = t_.grid;
  if (col < cols_) return;
  checksize(g.rowcount(), col + 1);
  if (col >= g.colcount()) {
    qint64 room = maxsheetcells / std::max(g.rowcount(), 1);
    g.setcolcount(static_cast<int>(std::max<qint64>(col + 1, std::min<qint64>(2 * g.colcount(), room))));
  }
  for (int c = cols_; c <= col; ++c) {
    g.setcell(c, typerow, QStringLiteral("-"));
    g.setbackground(c, typerow, antiquewhite);
    g.setbackground(c, namerow, antiquewhite);
    if (named) g.setcell(c, namerow, QString::number(c - 3));
  }
  cols_ = col + 1;
}

Tnexusreader::columngrowth::columngrowth(Tnexusreader& r) : r_(r) { r_.cols_ = r_.t_.grid.colcount(); }

Tnexusreader::columngrowth::~columngrowth() {
  try {
    if (r_.t_.grid.colcount() > r_.cols_) r_.t_.grid.setcolcount(r_.cols_);
  } catch (...) {
    // Shrinking only fails for want of memory; the surplus columns are empty.
  }
  r_.cols_ = 0;
}

// Passes over blanks and comments: true when a line ends on the way.
bool linebreaknext(Tnexusfile& f) {
  bool broken = false;
  for (;;) {
    while (!f.ended && isblank(f.ch)) {
      broken = broken || isendofline(f.ch);
      f.next();
    }
    if (f.ended || f.ch != u'[') return broken;
    SkipComment(f);
  }
}

void Tnexusreader::readlabels(bool columns) {
  // Some writers leave a label of several words unquoted, one label a line: when the words are more
  // than the labels declared and the lines as many, each line is one label.
  std::vector<std::vector<QString>> lines(1);
  std::size_t words = 0;
  for (;;) {
    QString label = NextToken(f_);
    if (isfileend(f_, label) || issymbol(f_, label, u';')) break;
    lines.back().push_back(label);
    ++words;
    if (linebreaknext(f_) && !lines.back().empty()) lines.emplace_back();
  }
  if (lines.back().empty()) lines.pop_back();
  const int declared = columns ? nchar_ : ntax_;
  std::vector<QString> labels;
  if (declared > 0 && words > static_cast<std::size_t>(declared) &&
      lines.size() == static_cast<std::size_t>(declared))
    for (const std::vector<QString>& line : lines)
      labels.push_back(QStringList(line.begin(), line.end()).join(u' '));
  else
    for (const std::vector<QString>& line : lines)
      labels.insert(labels.end(), line.begin(), line.end());

  Tgridupdate bracket(t_.grid);
  columngrowth growth(*this);
  int k = columns ? firstdatacol : firstdatarow;
  for (QString label : labels) {
    label.replace(u' ', u'_');
    if (columns) {
      addcolumns(k, false);
      t_.grid.setcell(k, namerow, label);
    } else {
      addrows(k);
      t_.grid.setcell(namecol, k, label);
    }
    ++k;
  }
}

void Tnexusreader::store(int col, int row, const QString& value) {
  bool unknown = value.size() == 1 && (value[0] == missing_ || value[0] == gap_);
  t_.grid.setcell(col, row, unknown ? QStringLiteral("?") : value);
}

// The values of one row (interleaved: of its segment on this line) into grid columns offset + 4
// on. Returns the number of values read; sets matrixend_ at a ";" among them.
int Tnexusreader::readvalues(int row, int offset) {
  int count = 0;
  bool oncharacter = false;  // the current character is the last one of a value
  while (count < nchar_) {
    if (interleaved_ && count > 0 && !oncharacter && (f_.ended || isendofline(f_.ch))) break;
    f_.next();
    while (!f_.ended && (interleaved_ ? f_.ch == u' ' || f_.ch == u'\t' : isblank(f_.ch)))
      f_.next();
    oncharacter = false;
    if (f_.ended || (interleaved_ && isendofline(f_.ch))) break;
    if (f_.ch == u';') {
      f_.next();
      matrixend_ = true;
      break;
    }
    QString value;
    if (continuous_) {
      value = NextToken(f_);
    } else if (f_.ch == u'(' || f_.ch == u'{') {
      polymorphism = true;
      value = f_.ch;
      while (!f_.ended && f_.ch != u')' && f_.ch != u'}') {
        f_.next();
        if (!f_.ended) value += f_.ch;
      }
      oncharacter = true;
    } else {
      value = f_.ch;
      oncharacter = true;
    }
    ++count;
    int col = offset + count + 3;
    addcolumns(col, interleaved_);
    store(col, row, value);
  }
  if (oncharacter) f_.next();
  return count;
}

// A matrix whose rows disagree with its dimensions has been misread (a name of two words, a
// sequence cut short): it is refused rather than shifted into the wrong cells.
void Tnexusreader::mismatch(const QString& what) const {
  throw nexuserror(
      QStringLiteral("The matrix does not fit NTAX=%1 and NCHAR=%2: %3").arg(ntax_).arg(nchar_).arg(what));
}

void Tnexusreader::readmatrix() {
  Tgridupdate bracket(t_.grid);
  columngrowth growth(*this);
  if (interleaved_ && ntax_ == 0) throw nexuserror(QStringLiteral("Interleaved matrix without NTAX"));
  matrixend_ = false;
  int i = 0, offset = 0;
  for (;;) {
    if (interleaved_) i %= ntax_;
    ++i;
    int row = i + 2;
    QString name;
    do {
      name = NextToken(f_);
    } while (!name.isEmpty() && name[0] == match_ && !issymbol(f_, name, u';'));
    if (issymbol(f_, name, u';')) {
      if (interleaved_ && offset < nchar_) mismatch(QStringLiteral("it holds %1 characters").arg(offset));
      if (!interleaved_ && ntax_ > 0) mismatch(QStringLiteral("it holds %1 taxa").arg(i - 1));
      return;
    }
    if (isfileend(f_, name)) break;
    addrows(row);
    t_.grid.setcell(3, row, nexuslabel(f_, name));
    int count = readvalues(row, offset);
    if (matrixend_) {
      if (interleaved_ && (i != ntax_ || offset + count < nchar_))
        mismatch(QStringLiteral("it holds %1 characters").arg(offset + count));
      if (!interleaved_) mismatch(QStringLiteral("taxon '%1' has %2 characters").arg(name).arg(count));
      return;
    }
    if (interleaved_) {
      if (i % ntax_ == 0) offset += count;
      if (offset >= nchar_) break;
    } else if (i == ntax_) {
      break;
    }
    if (f_.ended) break;
  }
  const QString after = NextToken(f_);
  if (isfileend(f_, after) || issymbol(f_, after, u';')) return;
  mismatch(interleaved_ ? QStringLiteral("it holds more than %1 characters").arg(nchar_)
                        : QStringLiteral("it holds more than %1 taxa").arg(ntax_));
}

void Tnexusreader::readtrees() {
  disposetreelist(t_.forest);
  t_.forest = new Ttreelist;
  SkipToSemicolon(f_);
  QString command;
  while (nextcommand(command)) {
    if (command == QLatin1String("TRANSLATE"))
      readtranslate();
    else if (command == QLatin1String("TREE") || command == QLatin1String("UTREE"))
      readtree();
    else
      SkipToSemicolon(f_);
  }
}

// Passes over blanks and comments, not commas: true when a comma, a ";" or the end of the file
// comes next, so that a TRANSLATE entry ends there.
bool atentryend(Tnexusfile& f) {
  for (;;) {
    while (!f.ended && isblank(f.ch))
      f.next();
    if (f.ended || f.ch != u'[') break;
    SkipComment(f);
  }
  return f.ended || f.ch == u',' || f.ch == u';';
}

bool isinteger(const QString& s) {
  bool ok = false;
  s.toInt(&ok);
  return ok;
}

// TRANSLATE entries are "number name" up to a comma or the ";". A name of several words may stand
// unquoted ("1 Pongo abelii,"); without commas the entries follow each other ("1 Homo 2 Pan").
void Tnexusreader::readtranslate() {
  translated_ = true;
  struct word {
    QString text;
    bool quoted;
  };
  bool more = true;
  while (more) {
    std::vector<word> entry;
    for (;;) {
      QString token = NextToken(f_);
      if (isfileend(f_, token) || issymbol(f_, token, u';')) {
        more = false;
        break;
      }
      entry.push_back({token, f_.quoted});
      if (atentryend(f_)) break;
    }
    if (entry.empty()) continue;
    bool pairs = entry.size() % 2 == 0;
    for (std::size_t k = 0; pairs && k < entry.size(); k += 2)
      pairs = !entry[k].quoted && isinteger(entry[k].text);
    if (pairs) {
      for (std::size_t k = 0; k < entry.size(); k += 2)
        settranslation(entry[k].text,
                       entry[k + 1].quoted ? entry[k + 1].text : entry[k + 1].text.replace(u'_', u' '));
      continue;
    }
    QString name;
    for (std::size_t k = 1; k < entry.size(); ++k) {
      if (k > 1) name += u' ';
      name += entry[k].quoted ? entry[k].text : entry[k].text.replace(u'_', u' ');
    }
    if (entry.size() > 1) settranslation(entry[0].text, name);
  }
}

void Tnexusreader::settranslation(const QString& number, const QString& name) {
  int k = nexusunit::tointeger(number);
  // The table holds the numbers 0 .. 9999 at the start and grows with a file of more taxa, as
  // the trees block this program writes for such data numbers them all.
  const int limit = std::max(static_cast<int>(t_.translatenames.size()), t_.grid.rowcount() - 2);
  if (k < 0 || k >= limit) throw nexuserror(QStringLiteral("Translate number %1 out of range").arg(number));
  for (int j = static_cast<int>(t_.translatenames.size()); j <= k; ++j)
    t_.translatenames.push_back(QString::number(j));
  t_.translatenames[k] = name;
}

void Tnexusreader::readtree() {
  // TREE [*] name = tree: the star marks the default tree, and the name may be left out.
  QString token = NextToken(f_);
  if (issymbol(f_, token, u'*')) token = NextToken(f_);
  if (!issymbol(f_, token, u'=')) NextToken(f_);  // =
  std::unique_ptr<treeT> tree(new treeT);
  tree->root = readtreenode(f_, nullptr, nchar_, translated_, t_.grid, t_.translatenames);
  try {
    t_.forest->push_back(tree.get());
  } catch (...) {
    disposesubtree(tree->root);
    throw;
  }
  tree.release();
  SkipToSemicolon(f_);
}

// A value of several characters makes the matrix continuous, except a state set such as (01),
// which reads back as such.
bool isstateset(const QString& v) {
  return (v.startsWith(u'(') && v.endsWith(u')')) || (v.startsWith(u'{') && v.endsWith(u'}'));
}

}  // namespace

Tnexusfile::Tnexusfile(const QString& fname) : file_(fname) {
  if (!file_.open(QIODevice::ReadOnly)) throw nexuserror(QStringLiteral("Could not open file"));
  size_ = file_.size();
  int mark = 0;
  const Ttextencoding encoding = byteordermark(file_.peek(3), mark);
  if (mark > 0) {
    decoding_ = encoding == Ttextencoding::utf8 ? Tdecoding::utf8 : Tdecoding::utf16;
    decoder_ = QStringDecoder(encoding == Ttextencoding::utf8      ? QStringConverter::Utf8
                              : encoding == Ttextencoding::utf16le ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE);
    file_.read(mark);
    consumed_ = mark;
  }
  next();
}

void Tnexusfile::fill() {
  text_.clear();
  at_ = 0;
  while (text_.isEmpty()) {
    const QByteArray bytes = file_.read(1 << 16);
    if (bytes.isEmpty()) return;
    if (decoding_ == Tdecoding::undecided && std::any_of(bytes.begin(), bytes.end(), [](char b) {
          return static_cast<unsigned char>(b) >= 0x80;
        })) {
      // Everything before this piece was ASCII: the rest of the file decides.
      const qint64 resume = file_.pos();
      Tutf8check check;
      check.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      while (!check.failed() && !file_.atEnd()) {
        const QByteArray more = file_.read(1 << 16);
        check.feed(std::string_view(more.constData(), static_cast<std::size_t>(more.size())));
      }
      if (!file_.seek(resume)) throw nexuserror(QStringLiteral("Could not read file"));
      decoding_ = check.valid() ? Tdecoding::utf8 : Tdecoding::cp1252;
      if (decoding_ == Tdecoding::utf8) decoder_ = QStringDecoder(QStringConverter::Utf8);
    }
    text_ = decoding_ == Tdecoding::undecided || decoding_ == Tdecoding::cp1252 ? cp1252text(bytes)
                                                                                : QString(decoder_(bytes));
  }
}

void Tnexusfile::next() {
  if (ended) return;
  if (at_ >= text_.size()) fill();
  if (at_ >= text_.size()) {
    ended = true;
    ch = QChar();
    return;
  }
  ch = text_[at_++];
  // The bytes the character took, so that bytesleft() bounds what the rest can hold.
  const char16_t u = ch.unicode();
  if (decoding_ == Tdecoding::utf16)
    consumed_ += 2;
  else if (decoding_ != Tdecoding::utf8 || u < 0x80)
    consumed_ += 1;
  else
    consumed_ += u < 0x800 || ch.isSurrogate() ? 2 : 3;
}

void SkipComment(Tnexusfile& f) {
  int depth = 1;
  while (depth > 0) {
    f.next();
    if (f.ended) return;
    if (f.ch == u'[')
      ++depth;
    else if (f.ch == u']')
      --depth;
  }
  f.next();
}

void NonCommentFileCharacter(Tnexusfile& f) {
  f.next();
  while (!f.ended && f.ch == u'[')
    SkipComment(f);
}

QString NextToken(Tnexusfile& f) {
  f.quoted = false;
  while (!f.ended && f.ch == u'[')
    SkipComment(f);
  while (!f.ended && (isblank(f.ch) || f.ch == u',' || f.ch == u':'))
    NonCommentFileCharacter(f);
  QString token;
  if (f.ended) return token;
  if (f.ch == u'\'') {
    f.quoted = true;
    for (;;) {
      f.next();
      if (f.ended) return token;
      if (f.ch == u'\'') {
        f.next();
        if (f.ended || f.ch != u'\'') return token;
      }
      token += f.ch;
    }
  }
  if (f.ch == u'(' || f.ch == u')' || f.ch == u';' || f.ch == u'=') {
    token = f.ch;
    f.next();
    return token;
  }
  while (!f.ended && !isdelimiter(f.ch)) {
    token += f.ch;
    NonCommentFileCharacter(f);
  }
  return token;
}

void SkipToSemicolon(Tnexusfile& f) {
  for (;;) {
    QString token = NextToken(f);
    if (isfileend(f, token) || issymbol(f, token, u';')) return;
  }
}

bool isnexusFile(const QString& fname) {
  try {
    Tnexusfile f(fname);
    return NextToken(f).toUpper() == QLatin1String("#NEXUS");
  } catch (const nexuserror&) {
    return false;
  }
}

int ReadNexusFile(const QString& fname, Tnexustarget target) {
  Tnexusfile f(fname);
  Tnexusreader reader(f, target);
  reader.read();
  if (reader.polymorphism) platform::showerror(QStringLiteral("Polymorphisms not supported"));
  return 0;
}

nodeP readtreenode(Tnexusfile& f, nodeP parent, int nchar, bool translated, const Tgridmodel& grid,
                   const std::vector<QString>& translatenames) {
  treecontext c{f, nchar, translated, grid, translatenames, nexusunit::rowsbyname(grid), {}};
  c.underscoredrows = nexusunit::rowsbyunderscoredname(c.rows);
  return nexusunit::readnode(c, parent);
}

namespace {

void writeleaf(QString& out, const nodeT* node, bool spaced, const Tgridmodel& grid) {
  if (spaced) {
    int row = node->taxon + 2;
    QString name =
        row >= 3 && row < grid.rowcount() ? grid.cell(3, row) : QString::fromStdString(node->leafname);
    // The native tokenizer ends a name at a blank, reads "(" and ">" as structure and has no escape
    // for a double quote: such names are quoted, and those it cannot carry go as the taxon number.
    if (name.isEmpty() || name.contains(u'"') || name.contains(u'\r') || name.contains(u'\n'))
      out += QString::number(node->taxon);
    else if (name.contains(u' ') || name.startsWith(u'(') || name.startsWith(u'>'))
      out += u'"' + name + u'"';
    else
      out += name;
    out += u' ';
  } else {
    out += QString::number(node->taxon);
  }
}

void writelength(QString& out, const nodeT* node, bool spaced) {
  // NEXUS takes the decimal point: a comma is white space there. The native file has the program's.
  QString length =
      QString::fromStdString(formatgeneral(node->branchlength, 3, 2, spaced ? decimalseparator() : '.'));
  out += spaced ? QStringLiteral(": ") + length + u' ' : u':' + length;
}

}  // namespace

void writenexusnode(QString& out, const nodeT* node, bool spaced, const Tgridmodel& grid) {
  // A ladder tree is as deep as it has taxa: the walk keeps its own stack. Each entry is a node
  // and how far its text has got: 0 not begun, 1 first branch written, 2 both written.
  struct step {
    const nodeT* node;
    int done;
  };
  std::vector<step> stack{{node, 0}};
  while (!stack.empty()) {
    step& s = stack.back();
    const nodeT* n = s.node;
    if (!(n->left && n->right)) {
      writeleaf(out, n, spaced, grid);
      writelength(out, n, spaced);
      stack.pop_back();
    } else if (s.done == 0) {
      out += spaced ? QStringLiteral("( ") : QStringLiteral("(");
      s.done = 1;
      stack.push_back({n->left, 0});
    } else if (s.done == 1) {
      out += spaced ? u' ' : u',';
      s.done = 2;
      stack.push_back({n->right, 0});
    } else {
      out += spaced ? QStringLiteral(") ") : QStringLiteral(")");
      writelength(out, n, spaced);
      stack.pop_back();
    }
  }
}

QString nexusname(const QString& name) {
  static const QString special = QStringLiteral(" \t\r\n()[]{}',;:=\"*/\\<>`");
  bool plain = !name.isEmpty();
  for (QChar c : name)
    if (special.contains(c)) plain = false;
  if (plain) return name;
  QString q = name;
  q.replace(u'\'', QStringLiteral("''"));
  return u'\'' + q + u'\'';
}

QString nexusmatrixname(const QString& name) {
  // An unquoted underscore reads as a blank, so a name with underscores keeps them in quotes.
  QString n = name;
  n.replace(u' ', u'_');
  if (!name.contains(u'_') && nexusname(n) == n) return n;
  if (nexusname(name) != name) return nexusname(name);
  QString q = name;
  q.replace(u'\'', QStringLiteral("''"));
  return u'\'' + q + u'\'';
}

QString nexusmatrixrow(const QString& name, const std::vector<QString>& values, bool continuous) {
  QString s = nexusmatrixname(name) + u'\t';
  for (const QString& v : values) {
    s += v;
    // Continuous values are read as tokens and need their blanks; discrete states are one run.
    if (continuous) s += u' ';
  }
  return s;
}

QString nexustaxablock(const std::vector<QString>& names) {
  QString s = QStringLiteral("begin taxa;\r\n  dimensions ntax=%1;\r\n  taxlabels\r\n").arg(names.size());
  for (const QString& n : names)
    s += QStringLiteral("    ") + nexusname(n) + QStringLiteral("\r\n");
  s += QStringLiteral("  ;\r\nend;\r\n");
  return s;
}

QString nexustranslate(const std::vector<QString>& names) {
  QString s = QStringLiteral("  translate\r\n");
  for (std::size_t k = 0; k < names.size(); ++k)
    s += QStringLiteral("    %1 %2%3\r\n")
             .arg(k + 1)
             .arg(nexusname(names[k]), k + 1 < names.size() ? QStringLiteral(",") : QString());
  s += QStringLiteral("    ;\r\n");
  return s;
}

QString nexustreeline(const QString& name, const QString& newick, bool rooted) {
  return QStringLiteral("  tree %1 = %2 %3;\r\n")
      .arg(name, rooted ? QStringLiteral("[&R]") : QStringLiteral("[&U]"), newick);
}

namespace {
// The highest taxon number among the leaves of a tree.
int maxtaxon(const nodeT* root) {
  int most = 0;
  std::vector<const nodeT*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    const nodeT* n = stack.back();
    stack.pop_back();
    if (n->left && n->right) {
      stack.push_back(n->left);
      stack.push_back(n->right);
    } else {
      most = std::max(most, n->taxon);
    }
  }
  return most;
}
}  // namespace

int writeNexus(const QString& filename, const Tgridmodel& grid, const Ttreelist* forest) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  int ntax = maxrow >= 3 ? maxrow - 2 : 0;
  int nchar = maxcol >= 4 ? maxcol - 3 : 0;
  const bool trees = forest && !forest->empty();
  // A sheet that holds only trees still has its taxa: the rows the leaves stand for.
  if (trees)
    for (const treeT* tree : *forest)
      ntax = std::max(ntax, std::min(maxtaxon(tree->root), grid.rowcount() - 3));
  bool continuous = false;
  for (int r = 3; r < ntax + 3 && !continuous; ++r)
    for (int c = 4; c < nchar + 4 && !continuous; ++c) {
      QString v = grid.cell(c, r);
      continuous = v.size() > 1 && !isstateset(v);
    }
  std::vector<QString> names;
  for (int r = 3; r < ntax + 3; ++r)
    names.push_back(grid.cell(3, r));

  QString out;
  auto line = [&out](const QString& s) {
    out += s;
    out += QStringLiteral("\r\n");
  };
  line(QStringLiteral("#NEXUS"));
  if (nchar > 0 || !trees) {
    line(QStringLiteral("begin data;"));
    line(QStringLiteral("  dimensions ntax=%1 nchar=%2;").arg(ntax).arg(nchar));
    line(continuous ? QStringLiteral("  format datatype=continuous missing=?;")
                    : QStringLiteral("  format missing=?;"));
    line(QStringLiteral("  matrix"));
    std::vector<QString> values(static_cast<std::size_t>(nchar));
    for (int r = 3; r < ntax + 3; ++r) {
      for (int c = 4; c < nchar + 4; ++c) {
        QString v = grid.cell(c, r);
        values[static_cast<std::size_t>(c - 4)] = v.isEmpty() ? QStringLiteral("?") : v;
      }
      line(nexusmatrixrow(names[static_cast<std::size_t>(r - 3)], values, continuous));
    }
    line(QStringLiteral(";"));
    line(trees ? QStringLiteral("endblock;") : QStringLiteral("end;"));
  } else {
    out += nexustaxablock(names);
  }
  if (trees) {
    line(QStringLiteral("begin trees;"));
    out += nexustranslate(names);
    int k = 0;
    for (const treeT* tree : *forest) {
      QString newick;
      if (tree->root) writenexusnode(newick, tree->root, false, grid);
      out += nexustreeline(QStringLiteral("LUMO_%1").arg(++k), newick, false);
    }
    line(QStringLiteral("end;"));
  }

  return savetextfile(filename, out);
}

}  // namespace lumo
