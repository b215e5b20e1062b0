/*
 * Turns a stratigraphic datum text into a 0/1 matrix of levels by taxa, and loads the code and
 * name pairs of its dictionary. Each reader moves one text cursor along, through BgToken and in
 * places by hand, so the order of the calls is the grammar of the file. Rows are added section by
 * section and columns as new taxa turn up; both are padded with "0", so the matrix stays full.
 */
#include "fileio/datumUnit.h"

#include <QFileInfo>
#include <QHash>

#include "platform/dialogs.h"
#include "sheet/typeicons.h"

namespace lumo {

namespace {

constexpr int maxdictionary = 3000;
constexpr int sectioncol = 4;

bool isskipped(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u',' || c == u'-' || c == u':' ||
         c == u';' || c == u'}';
}
// Differs from isskipped only in the brace: "{" ends a token, so "A{x}B" gives "A" and then "B".
// As "-" ends one too, "12-40" gives two levels, and no level can carry a minus sign.
bool endstoken(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u',' || c == u'-' || c == u':' ||
         c == u';' || c == u'{';
}
bool iskeyword(const QString& token, const char* word) { return token.toUpper() == QLatin1String(word); }

}  // namespace

QString BgToken(Ttextcursor& f) {
  // Repeats because separators and comments may alternate before the token. The cursor is left on
  // the character that ended the token, which readbgdictionary relies on.
  for (;;) {
    while (!f.ended() && isskipped(f.ch()))
      ++f.pos;
    if (f.ended() || f.ch() != u'{') break;
    const qsizetype close = f.text.indexOf(u'}', f.pos);
    // An unclosed comment takes the rest of the text.
    f.pos = close < 0 ? f.text.size() : close + 1;
  }
  if (f.ended()) return QStringLiteral("EOF");
  const qsizetype start = f.pos;
  while (!f.ended() && !endstoken(f.ch()))
    ++f.pos;
  return f.text.mid(start, f.pos - start);
}

bool isbgdatumFile(const QString& fname) {
  Ttextcursor f;
  return loadtexthead(fname, f.text) && iskeyword(BgToken(f), "DATUM");
}

int ReadBgDatumFile(const QString& fname, Tgridmodel& grid) {
  Ttextcursor f;
  if (!loadtext(fname, f.text) || !iskeyword(BgToken(f), "DATUM")) return 2;
  Tgridupdate bracket(grid);
  Tcolumngrowth growth(grid);
  grid.setcell(sectioncol, typerow, QStringLiteral("Group"));
  grid.setcell(sectioncol, namerow, QStringLiteral("Section"));
  grid.setheadericon(sectioncol, typeiconname(QStringLiteral("Group")));

  QString token = BgToken(f);
  if (iskeyword(token, "TITLE")) {
    // The title runs between two double quotes; the character after the second goes with it.
    qsizetype quote = f.text.indexOf(u'"', f.pos);
    if (quote >= 0) quote = f.text.indexOf(u'"', quote + 1);
    f.pos = quote < 0 ? f.text.size() : std::min(quote + 2, f.text.size());
    token = BgToken(f);
  }
  QHash<QString, int> taxoncol;
  int levelrows = 0, taxa = 0;
  while (iskeyword(token, "SECTION") && !f.ended()) {
    const QString section = BgToken(f);
    // The word before each of the two levels is read and dropped unchecked.
    BgToken(f);
    const int low = fileinteger(BgToken(f));
    BgToken(f);
    const int high = fileinteger(BgToken(f));
    // Summed in 64 bits, so that extreme levels cannot overflow before the limit is tested.
    if (high < low || !countsfit(static_cast<qint64>(levelrows) + high - low + 1, taxa + 1, 0, 0)) return 2;
    const int first = levelrows + 3;  // the grid row of the highest level
    // Levels run downwards from high: with first 3, low 1 and high 5, level 5 is row 3 and level 1
    // is row 7.
    for (int level = high; level >= low; --level) {
      const int row = levelrows + 3;
      if (grid.rowcount() <= row) setgridrows(grid, row + 1);
      setdatarow(grid, row, section + u'-' + QString::number(level));
      grid.setcell(sectioncol, row, section);
      for (int t = 1; t <= taxa; ++t)
        grid.setcell(t + sectioncol, row, QStringLiteral("0"));
      ++levelrows;
    }
    // "EOF" ends the list only when the text is used up too; elsewhere it is an ordinary taxon
    // name.
    for (token = BgToken(f); !iskeyword(token, "SECTION") && !(token == QLatin1String("EOF") && f.ended());
         token = BgToken(f)) {
      const QString& name = token;
      int col = taxoncol.value(name);
      // 0 means a taxon not met before, as taxon columns start at sectioncol + 1.
      if (col == 0) {
        ++taxa;
        if (!countsfit(levelrows, taxa + 1, 0, 0)) return 2;
        col = taxa + sectioncol;
        growth.widen(col + 1, false);
        setdatacolumn(grid, col, name);
        taxoncol.insert(name, col);
        // A new taxon is absent from all rows so far, those of earlier sections included.
        for (int r = firstdatarow; r < levelrows + 3; ++r)
          grid.setcell(col, r, QStringLiteral("0"));
      }
      const int fad = fileinteger(BgToken(f));
      const int lad = fileinteger(BgToken(f));
      if (lad < fad) {
        platform::showwarning(QStringLiteral("Reversed FAD-LAD: taxon %1 in section %2").arg(name, section));
        continue;
      }
      // Clipped to the section's own levels: with low 1, high 5 and first 3, a taxon from 2 to 9
      // marks levels 2 to 5, rows 6 up to 3. Without this, rows of other sections would be marked.
      for (int level = std::max(fad, low); level <= std::min(lad, high); ++level)
        grid.setcell(col, first + high - level, QStringLiteral("1"));
    }
  }
  return 0;
}

int readbgdictionary(const QString& fname, std::vector<QString>& codes, std::vector<QString>& names) {
  const QFileInfo info(fname);
  Ttextcursor f;
  if (!loadtext(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".dct"), f.text)) return 0;
  // The vectors are only ever enlarged, so just the first count elements belong to this
  // dictionary.
  if (codes.size() <= maxdictionary) codes.resize(maxdictionary + 1);
  if (names.size() <= maxdictionary) names.resize(maxdictionary + 1);
  int count = 0;
  while (count < maxdictionary) {
    const QString code = BgToken(f);
    if (f.ended()) break;
    // The name is the rest of the line after the character that ended the code.
    if (f.ch() != u'\n' && f.ch() != u'\r') ++f.pos;
    QString name;
    while (!f.ended() && f.ch() != u'\n' && f.ch() != u'\r') {
      if (f.ch() >= u' ') name += f.ch();
      ++f.pos;
    }
    codes[count] = code;
    names[count] = name;
    ++count;
  }
  platform::showinformation(QStringLiteral("Dictionary file found and included"));
  return count;
}

}  // namespace lumo
