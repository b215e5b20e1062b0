/*
 * Reads a character matrix token by token into the sheet: the word xread, one token passed over,
 * the number of characters, the number of taxa, then a name and a string of states for each taxon.
 * The counts go to countsfit with the length of the remaining text before the sheet is resized.
 */
#include "fileio/tntUnit.h"

#include <QFile>

#include "fileio/filetext.h"

namespace lumo {

namespace {

bool isblank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

void skipblanks(Ttextcursor& f) {
  while (!f.ended() && isblank(f.ch()))
    ++f.pos;
}

}  // namespace

QString TntToken(Ttextcursor& f) {
  skipblanks(f);
  if (f.ended()) return QStringLiteral("EOF");
  const qsizetype start = f.pos;
  while (!f.ended() && !isblank(f.ch()))
    ++f.pos;
  return f.text.mid(start, f.pos - start);
}

bool istntfile(const QString& fname) { return filehead(fname, 5) == "xread"; }

int readtntfile(const QString& fname, Tgridmodel& grid) {
  Ttextcursor f;
  if (!loadtext(fname, f.text) || TntToken(f) != QLatin1String("xread")) return 2;
  Tgridupdate bracket(grid);
  for (int c = firstdatacol; c < grid.colcount(); ++c)
    setdatacolumn(grid, c, QString::number(c));
  TntToken(f);
  const int nchar = fileinteger(TntToken(f));
  const int ntax = fileinteger(TntToken(f));
  // Each taxon takes two tokens, its name and its states.
  if (!countsfit(ntax, nchar, 2 * static_cast<qint64>(std::max(ntax, 0)), f.text.size() - f.pos)) return 2;
  setgridrows(grid, ntax + 3);
  setgridcols(grid, nchar + 4);
  for (int c = 1; c <= nchar; ++c)
    setdatacolumn(grid, c + 3, QString::number(c));
  for (int i = 1; i <= ntax; ++i) {
    const int row = i + 2;
    setdatarow(grid, row, QString::number(i));
    // TntToken gives "EOF" for a missing token, which could also be a name, so the end is tested
    // first.
    skipblanks(f);
    if (f.ended()) return 2;
    grid.setcell(namecol, row, TntToken(f));
    skipblanks(f);
    if (f.ended()) return 2;
    const QString states = TntToken(f);
    // Each character of the token is one cell, with "-" stored as "?"; a short token leaves the
    // remaining cells alone, a long one is cut at nchar.
    for (int c = 1; c <= nchar && c <= states.size(); ++c)
      grid.setcell(c + 3, row, states[c - 1] == u'-' ? QStringLiteral("?") : QString(states[c - 1]));
  }
  return 0;
}

}  // namespace lumo
