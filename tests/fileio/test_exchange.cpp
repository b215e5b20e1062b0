/*
 * Checks the ways a sheet leaves and enters the program: text, Excel and RTF written, Excel read.
 * Written files are mostly judged by something other than the program's own reader: raw bytes for
 * text, libfreexl and R's readxl for workbooks, a small scanner for RTF. The export starts at grid
 * cell (1, 1) unless an import or a test moved the start, and workbook cells count from 0, row
 * first, so grid cell (c, r) becomes workbook cell (r - 1, c - 1). An import asks for settings in
 * a dialog, so the answer has to be queued before readexcel is called.
 */
#include <freexl.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <cmath>
#include <map>

#include "fileio/excelUnit.h"
#include "fileio/textexport.h"
#include "support/sheetfiletest.h"
#include "support/testdata.h"

using namespace lumo;
using lumo::test::workbench;

namespace test_exchange {

// A cell as libfreexl reads it back: numbers and texts kept apart.
struct xlscell {
  // The defaults describe an empty cell. The tests look cells up with operator[], which inserts
  // this value for a cell that was not written.
  int type = FREEXL_CELL_NULL;
  double number = 0;
  QString text;
};

// The first sheet of a workbook by libfreexl, by (row, column) from 0; false when it cannot be read.
bool readback(const QString& path, unsigned& rows, unsigned short& cols,
              std::map<std::pair<int, int>, xlscell>& cells) {
  const void* h = nullptr;
  if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) return false;
  // The sheet has to be active before its size or its cells can be asked for; a failure here or in
  // the loop falls through to the close.
  bool ok = freexl_select_active_worksheet(h, 0) == FREEXL_OK &&
            freexl_worksheet_dimensions(h, &rows, &cols) == FREEXL_OK;
  for (unsigned r = 0; ok && r < rows; ++r)
    for (unsigned short c = 0; ok && c < cols; ++c) {
      FreeXL_CellValue v;
      ok = freexl_get_cell_value(h, r, c, &v) == FREEXL_OK;
      xlscell x;
      x.type = v.type;
      if (v.type == FREEXL_CELL_INT) x.number = v.value.int_value;
      if (v.type == FREEXL_CELL_DOUBLE) x.number = v.value.double_value;
      if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
        x.text = QString::fromUtf8(v.value.text_value);
      // Empty cells stay out of the map, so count() tells an unwritten cell from a written one.
      if (v.type != FREEXL_CELL_NULL) cells[{r, c}] = x;
    }
  freexl_close(h);
  return ok;
}

class exchange : public test::sheetfiletest {
protected:
  // Answers the Excel import settings with the two choices and OK.
  void answersettings(const char* rows, const char* columns) {
    // The action runs after this method has returned, when readexcel opens the dialog, so it
    // captures the two pointers by value; the callers pass literals, which last.
    wb.messages().queue(test::dialogaction([rows, columns](QDialog& d) {
      d.findChild<QRadioButton*>(rows)->click();
      d.findChild<QRadioButton*>(columns)->click();
      d.findChild<QPushButton*>("okButton")->click();
    }));
  }
  // Names, types, numbers and texts: what the exchange must keep.
  void fillsample() {
    // Fills rows 3 to 5 of columns 4 and 5. The bytes spell é, which Latin-1 has, and €, which it
    // lacks; the question mark is a text among numbers.
    wb.fill("1.5\t-2\n\xC3\xA9\t\xE2\x82\xAC\n?\t0.001");
    grid().setcell(4, 1, "Group");
    grid().setcell(5, 1, "Ordinal");
    grid().setcell(4, 2, "len");
    grid().setcell(5, 2, QString::fromUtf8("wid€"));
    grid().setcell(3, 3, "r1");
  }
};

TEST_F(exchange, textexportpadscolumns) {
  grid().setcell(4, 3, "1");
  grid().setcell(5, 3, "22");
  ASSERT_EQ(mf().writeText(path("t.txt")), 0);
  // A column is as wide as its widest cell plus one blank: Black, Dot and 1 take 6 + 4 + 2 = 12
  // characters, the indent of the type and name rows.
  QString expected = QStringLiteral("            - -  \r\n            A B  \r\nBlack Dot 1 1 22 \r\n");
  QByteArray want("\xFF\xFE", 2);
  // The file is UTF-16 with the low byte first, as its two leading bytes announce.
  for (QChar c : expected) {
    want.append(static_cast<char>(c.unicode() & 0xFF));
    want.append(static_cast<char>(c.unicode() >> 8));
  }
  EXPECT_EQ(bytes(path("t.txt")), want);
}

TEST_F(exchange, textexportoflinebreaksandunicode) {
  grid().setcell(4, 3, "a\tb\r\nc");
  grid().setcell(4, 4, QString::fromUtf8("€"));
  ASSERT_EQ(mf().writeText(path("t.txt")), 0);
  QByteArray b = bytes(path("t.txt"));
  ASSERT_TRUE(b.startsWith("\xFF\xFE"));
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
  QStringList lines = text.split("\r\n");
  ASSERT_EQ(lines.size(), 5);  // four rows, then what follows the last line end
  // The tab, the carriage return and the line feed each become one blank, so the cell takes six
  // characters and the € below it is padded to the same width.
  EXPECT_EQ(lines[2], "Black Dot 1 a b  c ");
  EXPECT_EQ(lines[3], QString::fromUtf8("Black Dot 2 €      "));
  EXPECT_EQ(lines[4], "");
}

TEST_F(exchange, textexportofanemptysheet) {
  ASSERT_EQ(mf().writeText(path("t.txt")), 0);
  // The row labels of an empty sheet do not count as data, so just the byte order mark is written.
  EXPECT_EQ(bytes(path("t.txt")), QByteArray("\xFF\xFE", 2));
}

TEST_F(exchange, failedwriteskeeptheoldfile) {
  grid().setcell(4, 3, "1");
  const QString missing = path("no/such/folder/t");
  EXPECT_EQ(mf().writeText(missing + ".txt"), 1);
  EXPECT_EQ(mf().writeExcel(missing + ".xls"), 1);
  auto texts = wb.messages().texts();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0].toStdString(),
            "Error: Could not save \"" + missing.toStdString() + ".txt\": No such file or directory");
  EXPECT_THROW(mf().writeRTF(missing + ".rtf"), rtferror);

  // Too large a sheet for Excel is refused before the file is touched.
  file("old", "old.xls");
  grid().setcolcount(300);
  // Column 290 is beyond the 256 of the format even though the sheet is nearly empty: the extent
  // is what counts.
  grid().setcell(290, 3, "x");
  wb.messages().clear();
  EXPECT_EQ(mf().writeExcel(path("old.xls")), 1);
  EXPECT_EQ(wb.messages().texts(),
            std::vector<QString>{"Error: An Excel sheet holds at most 65536 rows and 256 columns"});
  EXPECT_EQ(bytes(path("old.xls")), "old");
}

TEST_F(exchange, excelwrittenasnumbersandtexts) {
  fillsample();
  file("an older file", "s.xls");
  ASSERT_EQ(mf().writeExcel(path("s.xls")), 0);
  unsigned rows = 0;
  unsigned short cols = 0;
  std::map<std::pair<int, int>, xlscell> cells;
  ASSERT_TRUE(readback(path("s.xls"), rows, cols, cells));
  // From grid cell (1, 1) to the last row and column with data.
  EXPECT_EQ(rows, 5u);
  EXPECT_EQ(cols, 5u);
  // NAN equals nothing, not even itself, so a cell written as text fails the comparisons instead
  // of passing as 0.
  auto number = [&](int r, int c) {
    return cells[{r, c}].type == FREEXL_CELL_DOUBLE || cells[{r, c}].type == FREEXL_CELL_INT
               ? cells[{r, c}].number
               : NAN;
  };
  auto text = [&](int r, int c) { return cells[{r, c}].text; };
  EXPECT_EQ(text(2, 3), "1.5");  // a Group column: its codes are texts
  EXPECT_EQ(number(2, 4), -2);
  EXPECT_EQ(number(4, 4), 0.001);
  EXPECT_EQ(text(3, 3), QString::fromUtf8("é"));
  EXPECT_EQ(text(3, 4), QString::fromUtf8("€"));
  EXPECT_EQ(text(4, 3), "?");
  EXPECT_EQ(text(0, 3), "Group");
  EXPECT_EQ(text(1, 4), QString::fromUtf8("wid€"));
  EXPECT_EQ(text(2, 0), "Black");
  EXPECT_EQ(text(2, 1), "Dot");
  EXPECT_EQ(text(2, 2), "r1");
  EXPECT_EQ(cells.count({0, 0}), 0u);  // the empty corner
}

// Codes of String and Group columns keep their leading zeros and letters; the same texts in a
// numeric column are numbers.
TEST_F(exchange, excelcodesastexts) {
  wb.fill("007\t007\t007\n0012\t0012\t0012\n1E3\t1E3\t1E3");
  grid().setcell(4, 1, "String");
  grid().setcell(5, 1, "Group");
  ASSERT_EQ(mf().writeExcel(path("codes.xls")), 0);
  unsigned rows = 0;
  unsigned short cols = 0;
  std::map<std::pair<int, int>, xlscell> cells;
  ASSERT_TRUE(readback(path("codes.xls"), rows, cols, cells));
  auto at = [&cells](int r, int c) { return cells[std::pair{r, c}]; };
  const std::pair<int, QString> codes[] = {{2, "007"}, {3, "0012"}, {4, "1E3"}};
  for (auto [r, code] : codes) {
    EXPECT_EQ(at(r, 3).type, FREEXL_CELL_SST_TEXT) << r;
    EXPECT_EQ(at(r, 3).text, code);
    EXPECT_EQ(at(r, 4).text, code);
    EXPECT_EQ(at(r, 5).number, code.toDouble());  // 7, 12, 1000
  }
  EXPECT_EQ(at(0, 3).text, "String");
}

TEST_F(exchange, excelroundtrip) {
  fillsample();
  ASSERT_EQ(mf().writeExcel(path("s.xls")), 0);
  std::vector<QString> before;
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c)
      before.push_back(cell(c, r));
  mf().initializeGrid();
  // With these two choices the workbook's first cell goes back to grid cell (1, 1), so row colours
  // and column types return to their places.
  answersettings("rowcolorRadio", "columntypeRadio");
  ASSERT_EQ(mf().readexcel(path("s.xls")), 0);
  std::vector<QString> after;
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c)
      after.push_back(cell(c, r));
  EXPECT_EQ(after, before);
}

TEST_F(exchange, excelexportstartswheretheimportdid) {
  fillsample();
  ASSERT_EQ(mf().writeExcel(path("s.xls")), 0);
  mf().initializeGrid();
  answersettings("rownameRadio", "columnnameRadio");
  ASSERT_EQ(mf().readexcel(path("s.xls")), 0);
  // The sheet's first cell went to grid cell (3, 2).
  EXPECT_EQ(cell(6, 2), "Group");
  // Workbook cell (r, c) lands in grid cell (c + 3, r + 2): Dot from (2, 1) in (4, 4), 1.5 from
  // (2, 3) in (6, 4).
  EXPECT_EQ(cell(4, 4), "Dot");
  EXPECT_EQ(cell(5, 4), "r1");
  EXPECT_EQ(cell(6, 4), "1.5");
  EXPECT_EQ(grid().colcount(), 30);
  EXPECT_EQ(grid().rowcount(), 102);
  // The export writes grid rows 2 and columns 3 on: the workbook as it was.
  ASSERT_EQ(mf().writeExcel(path("t.xls")), 0);
  unsigned rows = 0;
  unsigned short cols = 0;
  std::map<std::pair<int, int>, xlscell> cells;
  ASSERT_TRUE(readback(path("t.xls"), rows, cols, cells));
  EXPECT_EQ(cells[std::make_pair(0, 3)].text, "Group");
  // A number now, though the first export wrote it as a text: the word Group came into the name
  // row, so it no longer sets the type of column 6.
  EXPECT_EQ(cells[std::make_pair(2, 3)].number, 1.5);
  EXPECT_EQ(cells[std::make_pair(2, 1)].text, "Dot");
  EXPECT_EQ(rows, 5u);
  EXPECT_EQ(cols, 5u);
}

TEST_F(exchange, excelimportgrowsthegrid) {
  // A sheet of 150 rows and 40 columns in grid cell (4, 3) on; cells outside stay.
  grid().setsize(43, 153);
  // Each value, row times 100 plus column, tells its own cell: (42, 152) holds 15242.
  for (int r = 3; r < 153; ++r)
    for (int c = 4; c < 43; ++c)
      grid().setcell(c, r, QString::number(r * 100 + c));
  // Starts the export at the first data cell, so the workbook holds no labels or headers, and the
  // import below puts it back at the same corner.
  mf().excelstartcol = 4;
  mf().excelstartrow = 3;
  ASSERT_EQ(mf().writeExcel(path("big.xls")), 0);
  mf().initializeGrid();
  grid().setcell(3, 3, "kept");
  answersettings("norowRadio", "nocolumnRadio");
  ASSERT_EQ(mf().readexcel(path("big.xls")), 0);
  EXPECT_EQ(grid().rowcount(), 153);
  EXPECT_EQ(grid().colcount(), 43);
  EXPECT_EQ(cell(42, 152), "15242");
  EXPECT_EQ(cell(4, 3), "304");
  EXPECT_EQ(cell(3, 3), "kept");
}

TEST_F(exchange, longandmanytexts) {
  // Enough texts that the shared strings run over several records, and texts longer than a record.
  grid().setrowcount(3 + 2000);
  for (int r = 3; r < 2003; ++r)
    grid().setcell(4, r,
                   QStringLiteral("text %1 ").arg(r) + QString(r % 7, QChar(u'é')) +
                       (r % 2 ? QString::fromUtf8("€") : QString()));
  // The Ω makes the text need two bytes a character, 12002 for its 6001 characters, against the
  // 8224 bytes an Excel 97 record holds; the text of z exceeds that even at one byte each.
  QString longtext = QString(5000, u'x') + QString::fromUtf8("Ω") + QString(1000, u'y');
  grid().setcell(5, 3, longtext);
  grid().setcell(5, 4, QString(16000, u'z'));
  ASSERT_EQ(mf().writeExcel(path("l.xls")), 0);
  unsigned rows = 0;
  unsigned short cols = 0;
  std::map<std::pair<int, int>, xlscell> cells;
  ASSERT_TRUE(readback(path("l.xls"), rows, cols, cells));
  for (int r = 3; r < 2003; ++r)
    ASSERT_EQ(cells[std::make_pair(r - 1, 3)].text, cell(4, r)) << r;
  EXPECT_EQ(cells[std::make_pair(2, 4)].text, longtext);
  EXPECT_EQ(cells[std::make_pair(3, 4)].text, cell(5, 4));
}

TEST_F(exchange, excelimportcancelled) {
  fillsample();
  ASSERT_EQ(mf().writeExcel(path("s.xls")), 0);
  mf().initializeGrid();
  // Set by hand to show that a cancelled import leaves the export's start alone.
  mf().excelstartcol = 2;
  wb.messages().queue(
      test::dialogaction([](QDialog& d) { d.findChild<QPushButton*>("cancelButton")->click(); }));
  EXPECT_EQ(mf().readexcel(path("s.xls")), 1);
  EXPECT_EQ(cell(4, 3), "");
  EXPECT_EQ(mf().excelstartcol, 2);
}

// Formula cells give the results the workbook stores with them (they once arrived empty): numbers,
// texts (the empty text too) and Booleans as the constant Booleans read. The fixture and the values
// LibreOffice shows for it are described in tests/data/formulas.xls.txt.
TEST_F(exchange, excelformulacellsgivetheirvalues) {
  answersettings("rownameRadio", "columnnameRadio");
  ASSERT_EQ(mf().readexcel(QString(LUMO_TEST_DATA) + "/formulas.xls"), 0);
  EXPECT_EQ(row(2, 3, 9), std::vector<QString>({"name", "x", "twice", "label", "big", "years", "flag"}));
  EXPECT_EQ(row(3, 3, 9), std::vector<QString>({"r1", "1.5", "3", "true", "1", "29", "1"}));
  EXPECT_EQ(row(4, 3, 9), std::vector<QString>({"r2", "-4", "-8", "x-4", "0", "", "0"}));
}

TEST_F(exchange, noworkbook) {
  for (const QByteArray& content :
       {QByteArray("1\t2\r\n3\t4\r\n"), QByteArray(),
        QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\xFF')}) {
    file(content, "x.xls");
    mf().initializeGrid();
    answersettings("rownameRadio", "columnnameRadio");
    EXPECT_THROW(mf().readexcel(path("x.xls")), excelerror);
    // The three contents fail alike, by the exception and with the fresh sheet untouched.
    EXPECT_EQ(cell(3, 2), "");
    EXPECT_EQ(grid().rowcount(), 102);
  }
}

TEST_F(exchange, excelreadbyreadxl) {
  // An independent reader of the workbook, when R and readxl are there.
  const QString rscript = QStandardPaths::findExecutable("Rscript");
  if (rscript.isEmpty()) GTEST_SKIP() << "no Rscript";
  fillsample();
  ASSERT_EQ(mf().writeExcel(path("s.xls")), 0);
  QProcess r;
  // The script exits with 3 when the package is missing, which is tested before the check for 0 so
  // that the test is skipped and does not fail. All cells are read as text, and an absent one is
  // printed as nothing.
  r.start(rscript, {"-e",
                    "if (!requireNamespace('readxl', quietly=TRUE)) quit(status=3);"
                    "x <- readxl::read_excel(commandArgs(TRUE)[1], col_names=FALSE, col_types='text');"
                    "x[is.na(x)] <- '';"
                    "cat(apply(x, 1, paste, collapse='|'), sep='\\n')",
                    path("s.xls")});
  ASSERT_TRUE(r.waitForFinished(60000));
  if (r.exitCode() == 3) GTEST_SKIP() << "no readxl";
  ASSERT_EQ(r.exitCode(), 0) << r.readAllStandardError().toStdString();
  QStringList lines = QString::fromUtf8(r.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines,
            (QStringList{"|||Group|Ordinal", "|||len|" + QString::fromUtf8("wid€"), "Black|Dot|r1|1.5|-2",
                         QString::fromUtf8("Black|Dot|2|é|€"), "Black|Dot|3|?|0.001"}));
}

TEST_F(exchange, rtftable) {
  grid().setcell(4, 3, "1");
  grid().setcell(5, 3, QString::fromUtf8("é{}\\"));
  grid().setcell(4, 4, QString::fromUtf8("€Ω"));
  ASSERT_EQ(mf().writeRTF(path("t.rtf")), 0);
  QByteArray b = bytes(path("t.rtf"));
  EXPECT_TRUE(b.startsWith("{\\rtf1"));
  // The braces balance, not counting escaped ones, and the group closes at the end.
  int depth = 0, cellwords = 0, rowwords = 0;
  QStringList texts;
  QString text;
  for (qsizetype i = 0; i < b.size(); ++i) {
    char ch = b[i];
    // A backslash before anything but a letter is an escaped character. For \'e9 the quote and
    // both hex digits are kept, and the index moves over all four characters.
    if (ch == '\\' && i + 1 < b.size() && !std::isalpha(static_cast<unsigned char>(b[i + 1]))) {
      text += QChar(b[i + 1]);
      if (b[i + 1] == '\'') text += QChar(b[i + 2]), text += QChar(b[i + 3]), i += 2;
      ++i;
      continue;
    }
    if (ch == '\\') {
      // A control word runs over the letters, then an optional number and one blank that belongs
      // to it.
      qsizetype j = i + 1;
      while (j < b.size() && std::isalpha(static_cast<unsigned char>(b[j])))
        ++j;
      QByteArray word = b.mid(i + 1, j - i - 1);
      // The word cell ends a cell, so the text gathered since the last one is its content; intbl
      // drops what the header and the row definition left behind.
      if (word == "cell") ++cellwords, texts << text.trimmed(), text.clear();
      if (word == "row") ++rowwords;
      if (word == "intbl") text.clear();
      if (word == "u") {  // \uN? stays as written, for the check below
        qsizetype k = j;
        while (k < b.size() && b[k] != '?')
          ++k;
        text += "\\u" + QString::fromLatin1(b.mid(j, k - j));
        j = k + 1;
      } else {
        while (j < b.size() && (std::isdigit(static_cast<unsigned char>(b[j])) || b[j] == '-'))
          ++j;
        if (j < b.size() && b[j] == ' ') ++j;
      }
      // One short of the next character, since the loop adds 1.
      i = j - 1;
      continue;
    }
    if (ch == '{')
      ++depth;
    else if (ch == '}') {
      --depth;
      // The outermost group may close only within the last three bytes.
      EXPECT_TRUE(depth > 0 || i >= b.size() - 3) << i;
    } else if (ch != '\r' && ch != '\n')
      text += QChar(ch);
  }
  EXPECT_EQ(depth, 0);
  // Grid rows 2 to 4, grid columns 3 to 5.
  EXPECT_EQ(rowwords, 3);
  EXPECT_EQ(cellwords, 9);
  // Ω has no place in code page 1252 and is written by its number, 937, while é and € are the
  // bytes e9 and 80. The third row's last cell is empty.
  EXPECT_EQ(texts, (QStringList{"", "A", "B", "1", "1", "'e9{}\\", "2", "'80\\u937", ""}));
  EXPECT_TRUE(b.contains("\\ansicpg1252"));
  EXPECT_TRUE(b.contains("\\'e9\\{\\}\\\\"));
}

}  // namespace test_exchange
