/*
 * Turns the used block of the sheet into a file for other programs, built whole in memory and then
 * given to savefilebytes. Plain text needs a first pass for the column widths; RTF needs one row
 * definition, repeated before each row. A failed save shows a message in the first case and throws
 * in the second.
 */
#include "fileio/textexport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fileio/filetext.h"
#include "numlib/codepage.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"

namespace lumo {

namespace {

// A cell's text on one line of a table.
QString oneline(QString s) {
  // One character replaces one, so the widths measured on the raw text still hold.
  for (QChar& c : s)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return s;
}

void addutf16(QByteArray& out, const QString& s) {
  for (QChar c : s) {
    // Low byte first, to match the FF FE mark: "A" gives 41 00.
    out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
}

void addrtftext(QByteArray& out, const QString& s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c == u'\\' || c == u'{' || c == u'}') {
      out.append('\\');
      out.append(static_cast<char>(c));
    } else if (c == u'\t') {
      out.append("\\tab ");
    } else if (c == u'\r' || c == u'\n') {
      // CR LF counts as one line break.
      if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      out.append("\\line ");
    } else if (c >= 0x20 && c < 0x7F) {
      out.append(static_cast<char>(c));
    } else if (int b = unicodetocp1252(c); b >= 0 && c < 0xD800) {
      // Two hexadecimal digits, so é, 0xE9, becomes \'e9.
      out.append(QStringLiteral("\\'%1").arg(b, 2, 16, QLatin1Char('0')).toLatin1());
    } else {
      // A character outside the code page as its UTF-16 unit, signed as RTF wants it, with "?" for
      // readers that do not know it.
      out.append(QStringLiteral("\\u%1?").arg(static_cast<int>(static_cast<std::int16_t>(c))).toLatin1());
    }
  }
}

}  // namespace

int writeText(const QString& filename, const Tgridmodel& grid) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  std::vector<qsizetype> width(static_cast<std::size_t>(maxcol) + 1, 0);
  for (int r = 1; r <= maxrow; ++r)
    for (int c = 1; c <= maxcol; ++c)
      width[c] = std::max(width[c], grid.cell(c, r).size());
  QByteArray out("\xFF\xFE", 2);
  for (int r = 1; r <= maxrow; ++r) {
    QString line;
    for (int c = 1; c <= maxcol; ++c) {
      const QString& text = grid.cell(c, r);
      line += oneline(text);
      // With a widest text of five, "ab" gets four blanks; the count is at least one, since width
      // is the maximum over the column.
      line += QString(width[c] + 1 - text.size(), u' ');
    }
    line += QStringLiteral("\r\n");
    addutf16(out, line);
  }
  QString error = savefilebytes(filename, out);
  if (error.isEmpty()) return 0;
  platform::showerror(error);
  return 1;
}

int writeRTF(const QString& filename, const Tgridmodel& grid) {
  constexpr int cellwidth = 1440;  // twips: an inch per column
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n");
  QByteArray rowhead("\\trowd\\trgaph70");
  // \cellx takes the cell's right edge measured from the row's start, so the values add up: 1440,
  // 2880, 4320.
  for (int c = 3, x = cellwidth; c <= maxcol; ++c, x += cellwidth)
    rowhead += "\\cellx" + QByteArray::number(x);
  rowhead += "\r\n\\pard\\intbl ";
  for (int r = 2; r <= maxrow; ++r) {
    out += rowhead;
    for (int c = 3; c <= maxcol; ++c) {
      addrtftext(out, grid.cell(c, r));
      out += "\\cell ";
    }
    out += "\\row\r\n";
  }
  out += "}\r\n";
  QString error = savefilebytes(filename, out);
  if (!error.isEmpty()) throw rtferror(error);
  return 0;
}

}  // namespace lumo
