// What the exchange-format readers share: the file as text and as lines, the conversion errors that
// end an open, the check on counts read from a file before they size the spreadsheet, and the rows
// and columns a reader adds to it.
#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

#include "sheet/gridmodel.h"

namespace lumo {

// A number field that does not convert: the open ends with this message.
class conversionerror : public std::runtime_error {
public:
  explicit conversionerror(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// An integer, blanks around it allowed; else throws conversionerror worded as platform::notinteger.
int fileinteger(const QString& s);
// A number with the program's decimal separator; else throws conversionerror.
double filefloat(const QString& s);

// The file decoded in the code page, one character per byte; false when it cannot be read.
bool loadtext(const QString& fname, QString& text);
// The start of the file decoded as loadtext decodes it (64 KB): enough for the open dispatch's tests
// of a file's first word, which must not load a file of any size whole.
bool loadtexthead(const QString& fname, QString& text);
// The lines of a text: CR LF, LF or CR alone ends a line; a last line without a line end counts as
// well.
std::vector<QString> textlines(const QString& text);
// The text without the blanks and control characters at both ends.
QString trimcontrols(const QString& s);
// The text without the blanks at its end.
QString trimblanksright(const QString& s);

// Counts read from a file may size the spreadsheet: none negative, rows x cols data cells with the
// attribute rows and columns within the sheet's cell limit (maxsheetcells), and `values` values (each at
// least one character and a separator, the last without one) fit in a file of `length` characters.
bool countsfit(qint64 rows, qint64 cols, qint64 values, qint64 length);

// A text cursor for the formats read token by token.
struct Ttextcursor {
  QString text;
  qsizetype pos = 0;
  bool ended() const { return pos >= text.size(); }
  QChar ch() const { return text[pos]; }
  // Moves past the next line end, CR LF, LF or CR (to the end of the text when there is none).
  void skipline();
};

// Row r becomes a data row of that name: "Black", "Dot", its number in the header.
void setdatarow(Tgridmodel& grid, int r, const QString& name);
// Column c becomes a numeric data column of that name, without a header icon.
void setdatacolumn(Tgridmodel& grid, int c, const QString& name);
// The grid gets exactly rows rows; the rows added are data rows named by their number (row - 2).
void setgridrows(Tgridmodel& grid, int rows);
// The grid gets exactly cols columns; the columns added are numeric, unnamed and without an icon.
void setgridcols(Tgridmodel& grid, int cols);

// Widens the grid as a reader learns how many columns a file needs. The storage grows by doubling,
// so that adding columns one by one stays linear, and is cut back to the columns used when the
// growth ends, whichever way the reading ends.
class Tcolumngrowth {
public:
  explicit Tcolumngrowth(Tgridmodel& grid);
  ~Tcolumngrowth();
  Tcolumngrowth(const Tcolumngrowth&) = delete;
  Tcolumngrowth& operator=(const Tcolumngrowth&) = delete;

  // The columns in use.
  int count() const { return cols_; }
  // At least cols columns in use; each column added is numeric, without an icon, and named by its
  // grid number when numbered, else unnamed.
  void widen(int cols, bool numbered = true);

private:
  Tgridmodel& grid_;
  int cols_;
};

}  // namespace lumo
