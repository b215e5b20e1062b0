#include "fileio/excelUnit.h"

#include <freexl.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fileio/compoundfile.h"
#include "fileio/filetext.h"
#include "fileio/xlsformulas.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"

namespace lumo {

namespace {

// What one sheet of an Excel 97 workbook holds.
constexpr int maxsheetrows = 65536, maxsheetcols = 256;
constexpr int maxcelltext = 32767;
constexpr qsizetype maxrecorddata = 8224;
constexpr std::uint16_t cellxf = 15;  // the first cell format, after the 15 style formats

// libfreexl's handle, closed on every way out.
class Tworkbook {
public:
  explicit Tworkbook(const QString& fname) {
    // The library trusts the file's structure and reads past its buffers on a damaged one: the
    // container and its records are checked first.
    QFile file(fname);
    QString why;
    if (!file.open(QIODevice::ReadOnly) || !issoundworkbook(file.readAll(), why))
      throw excelerror(
          QStringLiteral("\"%1\" is not an Excel workbook that can be read%2")
              .arg(QDir::toNativeSeparators(fname), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    // libfreexl may report success and give no workbook for a file it cannot follow.
    if (freexl_open(QFile::encodeName(fname).constData(), &handle_) != FREEXL_OK || !handle_) {
      handle_ = nullptr;
      throw excelerror(QStringLiteral("\"%1\" is not an Excel workbook that can be read")
                           .arg(QDir::toNativeSeparators(fname)));
    }
  }
  ~Tworkbook() {
    if (handle_) freexl_close(handle_);
  }
  Tworkbook(const Tworkbook&) = delete;
  Tworkbook& operator=(const Tworkbook&) = delete;
  const void* handle() const { return handle_; }

private:
  const void* handle_ = nullptr;
};

QString celltext(const FreeXL_CellValue& v) {
  switch (v.type) {
  case FREEXL_CELL_INT:
    return QString::fromStdString(formatg(v.value.int_value));
  case FREEXL_CELL_DOUBLE:
    return QString::fromStdString(formatg(v.value.double_value));
  case FREEXL_CELL_TEXT:
  case FREEXL_CELL_SST_TEXT:
  case FREEXL_CELL_DATE:
  case FREEXL_CELL_DATETIME:
  case FREEXL_CELL_TIME:
    return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
  default:
    return QString();
  }
}

// A formula's stored result as the cell's text: numbers and Booleans as the library gives number and
// Boolean cells, an error value as a missing value.
QString formulatext(const Tformularesult& f) {
  switch (f.type) {
  case Tformularesult::kind::number:
    return QString::fromStdString(formatg(f.number));
  case Tformularesult::kind::boolean:
    return QString::fromStdString(formatg(static_cast<int>(f.number)));
  case Tformularesult::kind::text:
    return f.text;
  default:
    return QStringLiteral("?");
  }
}

void add16(QByteArray& b, std::uint16_t v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>(v >> 8));
}
void add32(QByteArray& b, std::uint32_t v) {
  add16(b, static_cast<std::uint16_t>(v & 0xFFFF));
  add16(b, static_cast<std::uint16_t>(v >> 16));
}
void adddouble(QByteArray& b, double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, 8);
  add32(b, static_cast<std::uint32_t>(bits));
  add32(b, static_cast<std::uint32_t>(bits >> 32));
}
void addrecord(QByteArray& out, std::uint16_t type, const QByteArray& data) {
  add16(out, type);
  add16(out, static_cast<std::uint16_t>(data.size()));
  out += data;
}
// Characters from first, 8-bit (the first 256 code points) or 16-bit.
void addchars(QByteArray& b, const QString& s, qsizetype first, qsizetype n, bool wide) {
  for (qsizetype i = first; i < first + n; ++i) {
    if (wide)
      add16(b, s[i].unicode());
    else
      b.append(static_cast<char>(s[i].unicode()));
  }
}
bool needswide(const QString& s) {
  for (QChar c : s)
    if (c.unicode() > 0xFF) return true;
  return false;
}
// A short name as the FONT and BOUNDSHEET records hold it: 8-bit count, 8-bit characters.
void addshortname(QByteArray& b, const char* name) {
  b.append(static_cast<char>(std::strlen(name)));
  b.append('\0');
  b.append(name);
}

QByteArray bof(std::uint16_t kind) {
  QByteArray d;
  add16(d, 0x0600);  // BIFF8
  add16(d, kind);
  add16(d, 0x0DBB);  // build
  add16(d, 0x07CC);  // year
  add32(d, 0);
  add32(d, 0x00000006);
  return d;
}

QByteArray xf(bool style) {
  QByteArray d;
  add16(d, 0);                        // font
  add16(d, 0);                        // the general number format
  add16(d, style ? 0xFFF5 : 0x0001);  // style format, or cell format locked with style 0 as parent
  add16(d, 0x0020);                   // aligned at the bottom
  add16(d, style ? 0xF400 : 0x0000);  // attributes the style leaves to the cells
  add32(d, 0);                        // no borders
  add32(d, 0);
  add16(d, 0x20C0);  // default pattern colours
  return d;
}

// The shared strings in the SST record and its CONTINUE records: a string's head (count and flags)
// stays in one record, and a string that goes on in the next record repeats its flags there.
QByteArray sharedstrings(const std::vector<QString>& strings, std::uint32_t total) {
  QByteArray out, cur;
  std::uint16_t type = 0x00FC;
  add32(cur, total);
  add32(cur, static_cast<std::uint32_t>(strings.size()));
  qsizetype fresh = cur.size();  // what the record holds before its first text
  auto flush = [&] {
    addrecord(out, type, cur);
    cur.clear();
    type = 0x003C;
  };
  for (const QString& s : strings) {
    const bool wide = needswide(s);
    const qsizetype charsize = wide ? 2 : 1;
    // A text that does not fit the rest of the record starts the next one: some readers (libfreexl
    // among them) take a text over two records at most, so texts of up to twice a record's size are
    // read by them.
    if (cur.size() > fresh && cur.size() + 3 + charsize * s.size() > maxrecorddata) {
      flush();
      fresh = 0;
    }
    add16(cur, static_cast<std::uint16_t>(s.size()));
    cur.append(static_cast<char>(wide ? 1 : 0));
    qsizetype i = 0;
    while (i < s.size()) {
      qsizetype room = (maxrecorddata - cur.size()) / charsize;
      if (room == 0) {
        flush();
        cur.append(static_cast<char>(wide ? 1 : 0));
        room = (maxrecorddata - 1) / charsize;
      }
      qsizetype n = std::min(room, s.size() - i);
      addchars(cur, s, i, n, wide);
      i += n;
    }
  }
  flush();
  return out;
}

int showfailure(const QString& text) {
  platform::showerror(text);
  return 1;
}

}  // namespace

void readexcelsheet(const QString& fname, Tgridmodel& grid, int startcol, int startrow) {
  Tworkbook book(fname);
  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_select_active_worksheet(book.handle(), 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(book.handle(), &rows, &cols) != FREEXL_OK)
    throw excelerror(
        QStringLiteral("The first sheet of \"%1\" cannot be read").arg(QDir::toNativeSeparators(fname)));
  const qint64 needrows = std::max<qint64>(grid.rowcount(), startrow + static_cast<qint64>(rows));
  const qint64 needcols = std::max<qint64>(grid.colcount(), startcol + static_cast<qint64>(cols));
  if (QString error = sheetsizeerror(needrows, needcols, true); !error.isEmpty()) throw excelerror(error);

  // Read whole before the grid changes, so that a failure leaves the grid as it was. Formula cells
  // come without a value from the library; the workbook's stored results fill them.
  const QHash<std::uint32_t, Tformularesult> formulas = readformularesults(fname);
  std::vector<QString> texts(static_cast<std::size_t>(rows) * cols);
  for (unsigned int r = 0; r < rows; ++r)
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(book.handle(), r, c, &value) != FREEXL_OK)
        throw excelerror(
            QStringLiteral("A cell of \"%1\" cannot be read").arg(QDir::toNativeSeparators(fname)));
      QString& text = texts[static_cast<std::size_t>(r) * cols + c];
      text = celltext(value);
      if (value.type == FREEXL_CELL_NULL)
        if (auto f = formulas.constFind(formulacell(r, c)); f != formulas.constEnd()) text = formulatext(*f);
    }

  Tgridupdate bracket(grid);
  grid.setsize(static_cast<int>(needcols), static_cast<int>(needrows));
  for (unsigned int r = 0; r < rows; ++r)
    for (unsigned short c = 0; c < cols; ++c)
      grid.setcell(startcol + c, startrow + static_cast<int>(r),
                   texts[static_cast<std::size_t>(r) * cols + c]);
}

int writeExcel(const QString& filename, const Tgridmodel& grid, int startcol, int startrow) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  const int nrows = std::max(0, maxrow - startrow + 1), ncols = std::max(0, maxcol - startcol + 1);
  if (nrows > maxsheetrows || ncols > maxsheetcols)
    return showfailure(QStringLiteral("An Excel sheet holds at most %1 rows and %2 columns")
                           .arg(maxsheetrows)
                           .arg(maxsheetcols));

  // The sheet's cells, and the texts they share.
  QByteArray cells;
  std::vector<QString> strings;
  QHash<QString, std::uint32_t> stringindex;
  std::uint32_t textcells = 0;
  const char separator = decimalseparator();
  for (int i = 0; i < nrows; ++i)
    for (int j = 0; j < ncols; ++j) {
      const QString& text = grid.cell(startcol + j, startrow + i);
      if (text.isEmpty()) continue;
      QByteArray d;
      add16(d, static_cast<std::uint16_t>(i));
      add16(d, static_cast<std::uint16_t>(j));
      add16(d, cellxf);
      // Codes in a Group or String column ("007", "1E3") keep their letters and leading zeros.
      const int gc = startcol + j, gr = startrow + i;
      const bool code = gc >= firstdatacol && gr >= firstdatarow && istextcolumn(grid, gc);
      double x = 0;
      if (!code && strictstrtofloat(text.toStdString(), separator, x) && std::isfinite(x)) {
        adddouble(d, x);
        addrecord(cells, 0x0203, d);  // NUMBER
        continue;
      }
      if (text.size() > maxcelltext)
        return showfailure(QStringLiteral("An Excel cell holds at most %1 characters").arg(maxcelltext));
      auto found = stringindex.constFind(text);
      std::uint32_t k = 0;
      if (found == stringindex.constEnd()) {
        k = static_cast<std::uint32_t>(strings.size());
        stringindex.insert(text, k);
        strings.push_back(text);
      } else {
        k = found.value();
      }
      add32(d, k);
      addrecord(cells, 0x00FD, d);  // LABELSST
      ++textcells;
    }

  QByteArray book;
  addrecord(book, 0x0809, bof(0x0005));
  QByteArray d;
  add16(d, 1200);  // texts in UTF-16
  addrecord(book, 0x0042, d);
  d.clear();
  for (std::uint16_t v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
    add16(d, v);
  addrecord(book, 0x003D, d);  // WINDOW1
  for (int i = 0; i < 5; ++i) {
    d.clear();
    for (std::uint16_t v : {200, 0, 0x7FFF, 400, 0})
      add16(d, v);
    d.append(QByteArray(4, '\0'));
    addshortname(d, "Arial");
    addrecord(book, 0x0031, d);  // FONT
  }
  for (int i = 0; i < 15; ++i)
    addrecord(book, 0x00E0, xf(true));
  addrecord(book, 0x00E0, xf(false));
  d.clear();
  add16(d, 0x8000);  // the built-in style "Normal" on format 0
  d.append('\0');
  d.append('\xFF');
  addrecord(book, 0x0293, d);  // STYLE
  const qsizetype sheetposat = book.size() + 4;
  d.clear();
  add32(d, 0);  // the sheet's position, set below
  add16(d, 0);  // visible worksheet
  addshortname(d, "Sheet1");
  addrecord(book, 0x0085, d);  // BOUNDSHEET
  book += sharedstrings(strings, textcells);
  addrecord(book, 0x000A, QByteArray());  // EOF

  const auto sheetpos = static_cast<std::uint32_t>(book.size());
  for (int i = 0; i < 4; ++i)
    book[sheetposat + i] = static_cast<char>((sheetpos >> (8 * i)) & 0xFF);
  addrecord(book, 0x0809, bof(0x0010));
  d.clear();
  add32(d, 0);
  add32(d, static_cast<std::uint32_t>(nrows));
  add16(d, 0);
  add16(d, static_cast<std::uint16_t>(ncols));
  add16(d, 0);
  addrecord(book, 0x0200, d);  // DIMENSIONS
  book += cells;
  d.clear();
  for (std::uint16_t v : {0x06B6, 0, 0, 0x40, 0, 0, 0, 0, 0})
    add16(d, v);
  addrecord(book, 0x023E, d);  // WINDOW2: the sheet selected
  addrecord(book, 0x000A, QByteArray());

  QString error = savefilebytes(filename, compoundfile(QStringLiteral("Workbook"), std::move(book)));
  return error.isEmpty() ? 0 : showfailure(error);
}

}  // namespace lumo
