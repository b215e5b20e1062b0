/*
 * Converts between a result grid and its plain text form, in both directions. Reading splits the
 * decoded text on white space, so an empty cell needs a visible placeholder, which writing
 * supplies as ".". Both sides leave grid row 0 alone and start at row 1.
 */
#include "analyses/stratigraphy/unitaryfiles.h"

#include <string>

#include "app/resultgrid.h"
#include "fileio/filetext.h"

namespace lumo {

void readgridfile(Tresultgrid& grid, const QByteArray& bytes, int columns) {
  const QString text = decodetext(bytes);
  Tresultupdate update(grid);
  int row = 1, col = 0;
  QString token;
  bool intoken = false;
  auto store = [&] {
    // Tokens past the last wanted column are dropped but still counted, so a long line cannot
    // spill into the next row.
    if (col < columns) {
      if (grid.rowcount() <= row) grid.setrowcount(row + 1);
      grid.setcell(col, row, token.startsWith(QLatin1Char('.')) ? QString() : token);
    }
    ++col;
    token.clear();
    intoken = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool lineend = c == QLatin1Char('\r') || c == QLatin1Char('\n');
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || lineend) {
      if (intoken) store();
      if (lineend) {
        // CR LF is one line end, as a file of another system's LF alone is.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        ++row;
        col = 0;
        // The row after a line end is made at once, so "A TAB B CR LF" leaves the grid with at
        // least 3 rows: 0, 1 and an empty 2.
        if (grid.rowcount() <= row) grid.setrowcount(row + 1);
      }
    } else {
      token += c;
      intoken = true;
    }
  }
  // A last line without its line end still counts.
  if (intoken) store();
}

QByteArray writegridfile(const Tresultgrid& grid, int columns) {
  // Empty rows before the last filled one are written as "." cells, which keeps later rows at
  // their numbers on reading. With no text in columns 0 and 1 the result comes from an empty
  // string.
  int last = 0;
  for (int r = 1; r < grid.rowcount(); ++r)
    if (!grid.cell(0, r).isEmpty() || !grid.cell(1, r).isEmpty()) last = r;
  QString text;
  for (int r = 1; r <= last; ++r) {
    for (int c = 0; c < columns; ++c) {
      const QString s = grid.cell(c, r);
      text += (s.isEmpty() ? QStringLiteral(".") : s) + QLatin1Char('\t');
    }
    text += QStringLiteral("\r\n");
  }
  return encodetext(text);
}

}  // namespace lumo
