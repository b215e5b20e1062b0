/*
 * Turns stored cell text into what the grid shows: numbers shortened to a cell's width, numbers
 * with a fixed count of decimals, and the fill colour of the binary view. Each helper first parses
 * the text and returns nullopt when it is no number, which leaves the caller to show the text as
 * it stands. Stored cells are only read, never changed.
 */
#include "sheet/celldisplay.h"

#include <QFontMetrics>

#include "numlib/numtext.h"
#include "sheet/gridmodel.h"

namespace lumo {

namespace {

constexpr int shownprecision = 15;

// The value of a number text written with either decimal separator.
std::optional<double> numbervalue(const QString& text) {
  const char sep = decimalseparator();
  QString t = text;
  if (sep == ',')
    t.replace(QLatin1Char('.'), QLatin1Char(','));
  else
    t.replace(QLatin1Char(','), QLatin1Char('.'));
  double x;
  if (!strictstrtofloat(t.toStdString(), sep, x)) return std::nullopt;
  return x;
}

}  // namespace

std::optional<QString> fittednumbertext(const QString& text, const QFontMetrics& metrics, int room) {
  const std::optional<double> value = numbervalue(text);
  if (!value) return std::nullopt;
  if (metrics.horizontalAdvance(text) <= room) return text;
  QString s;
  // Drops one significant digit at a time until the text fits. If even one digit is too wide, that
  // last attempt is returned anyway.
  for (int digits = shownprecision; digits >= 1; --digits) {
    s = QString::fromStdString(formatgeneral(*value, digits, 0, decimalseparator()));
    if (metrics.horizontalAdvance(s) <= room) break;
  }
  return s;
}

std::optional<QString> fixeddecimaltext(const QString& text, int decimals) {
  const char sep = decimalseparator();
  const std::optional<double> value = numbervalue(text);
  if (!value) return std::nullopt;
  const double x = *value;
  // Digits beyond the fifteenth significant one are shown as zeros, as they would be if the number
  // had been written with fifteen digits; numbers too large for that go to scientific notation.
  std::string general = formatgeneral(x, shownprecision, 0, '.');
  auto e = general.find('E');
  // Only a positive exponent leads to scientific notation; a small number such as one with E-7
  // goes on to fixed decimals.
  if (e != std::string::npos && general[e + 1] != '-')
    return QString::fromStdString(formatg(x, shownprecision));
  int intdigits = 0;
  for (char ch : general) {
    if (ch == '.' || ch == 'E') break;
    if (ch >= '0' && ch <= '9') ++intdigits;
  }
  // A lone leading zero is not a significant digit, so 0.05 has all fifteen left for its decimals.
  if (general.rfind("0", 0) == 0 || general.rfind("-0", 0) == 0) intdigits = 0;
  if (intdigits + decimals <= shownprecision) return QString::fromStdString(formatfixed(x, decimals, sep));
  // For 12345678901.25 with 6 decimals, 11 integer digits leave 4 to keep, and two zeros are
  // appended to fill the six.
  const int kept = shownprecision - intdigits;
  std::string s = formatfixed(x, kept, sep);
  if (kept == 0) s += sep;
  s.append(decimals - kept, '0');
  return QString::fromStdString(s);
}

QString MainGridGetCellData(const Tgridmodel& grid, int c, int r, int decimals) {
  // Column 0 and row 0 have no text of their own beside the data; they repeat the name column and
  // name row.
  if (c == 0 && r >= firstdatarow) return grid.cell(namecol, r);
  if (r == 0 && c >= firstdatacol) return grid.cell(c, namerow);
  const QString& text = grid.cell(c, r);
  if (decimals == shownasstored || c < firstdatacol || r < firstdatarow) return text;
  if (text.isEmpty() || text == QLatin1String("?")) return text;
  if (istextcolumn(grid, c)) return text;
  return fixeddecimaltext(text, decimals).value_or(text);
}

std::optional<Talphacolor> binaryfill(const QString& text) {
  double x;
  if (!strictstrtofloat(text.toStdString(), decimalseparator(), x) || x == missingvalue) return std::nullopt;
  return x == 0 ? 0xFFFFFFFFu : opaqueblack;
}

}  // namespace lumo
