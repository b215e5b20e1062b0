/*
 * Checks the import of plain text tables: the window that readtextfile opens on a file, the
 * cutting of lines into cells, and the placing of those cells in the sheet. readtextfile decodes
 * the file into the window's slist; the sheet is not touched until Import is clicked, which cuts
 * the text by the chosen separator. The tests process events after closing the window, which lets
 * it be deleted before the next one is looked up. The settings form for Excel imports and the line
 * cutter cuttextline are also tested on their own, without this path.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "app/getform.h"
#include "fileio/importfileUnit.h"
#include "fileio/importsettingsUnit.h"
#include "support/sheetfiletest.h"

using namespace lumo;
using lumo::test::workbench;

namespace test_textimport {

class textimport : public test::sheetfiletest {
protected:
  // Opens the window on the file as the open command does.
  TimportfileForm* open(const QByteArray& content) {
    mf().readtextfile(file(content, "t.txt"));
    auto* form = mf().findChild<TimportfileForm*>();
    EXPECT_TRUE(form && form->isVisible());
    return form;
  }
  void choose(TimportfileForm* form, const char* radio) {
    auto* r = form->findChild<QRadioButton*>(radio);
    ASSERT_TRUE(r) << radio;
    r->click();
  }
  // Imports with the choices named (radio buttons by objectName) and lets the window go.
  void import(const QByteArray& content, std::initializer_list<const char*> radios = {}) {
    TimportfileForm* form = open(content);
    ASSERT_TRUE(form);
    for (const char* r : radios)
      choose(form, r);
    form->findChild<QPushButton*>("okButton")->click();
    wb.processevents();
  }
};

using cells = std::vector<QString>;

TEST_F(textimport, windowasopened) {
  TimportfileForm* form = open("a\tb\r\n");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), "Import text file");
  EXPECT_FALSE(form->isModal());
  EXPECT_EQ(form->filename, dir.filePath("t.txt"));
  EXPECT_EQ(form->slist, QStringList{"a\tb"});
  const std::pair<const char*, const char*> radios[] = {
      {"norowRadio", "Only data cells"},         {"rownameRadio", "Names, data"},
      {"rowsymRadio", "Symbols, names, data"},   {"rowcolorRadio", "Colors, symbols, names, data"},
      {"nocolumnRadio", "Only data cells"},      {"columnnameRadio", "Names, data"},
      {"columntypeRadio", "Types, names, data"}, {"tabRadio", "Tab"},
      {"whitespaceRadio", "Whitespace"},         {"commaRadio", "Comma"}};
  for (auto [name, caption] : radios) {
    auto* r = form->findChild<QRadioButton*>(name);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->text(), caption);
  }
  for (const char* chosen : {"rownameRadio", "columnnameRadio", "tabRadio"})
    EXPECT_TRUE(form->findChild<QRadioButton*>(chosen)->isChecked()) << chosen;
  EXPECT_EQ(form->findChild<QPushButton*>("okButton")->text(), "Import");
  EXPECT_EQ(form->findChild<QPushButton*>("cancelButton")->text(), "Cancel");
  form->close();
}

TEST_F(textimport, namesanddata) {
  // The count is kept and the flag raised so that the import's effect shows: one more undo state,
  // and a changed flag that it clears.
  const int states = mf().undostatelist.count();
  mf().dirtyflag = true;
  // A QPointer turns null when its object is deleted, which is how the test sees at the end that
  // the window is gone.
  QPointer<TimportfileForm> form = open("x\ta\tb\r\nr1\t1\t2");
  form->findChild<QPushButton*>("okButton")->click();
  wb.processevents();
  EXPECT_EQ(cell(4, 2), "a");
  EXPECT_EQ(cell(5, 2), "b");
  EXPECT_EQ(cell(3, 3), "r1");
  EXPECT_EQ(cell(4, 3), "1");
  EXPECT_EQ(cell(5, 3), "2");
  EXPECT_EQ(cell(3, 2), "x");
  EXPECT_EQ(grid().rowcount(), 4);
  EXPECT_EQ(cell(0, 0), "");
  // The attributes of the data row and the columns the file leaves alone.
  EXPECT_EQ(row(3, 1, 2), (cells{"Black", "Dot"}));
  EXPECT_EQ(row(1, 4, 6), (cells{"-", "-", "-"}));
  // A column beyond the file is named by its number among the data columns: 6 - 3 = 3.
  EXPECT_EQ(cell(6, 2), "3");
  EXPECT_EQ(mf().undostatelist.count(), states + 1);
  EXPECT_FALSE(mf().dirtyflag);
  EXPECT_TRUE(mf().doundo);
  EXPECT_TRUE(form.isNull());
}

TEST_F(textimport, linescutintocells) {
  struct testcase {
    const char* separator;
    QByteArray line;
    cells expected;
  };
  // Tab and comma keep empty cells, while whitespace treats a run of blanks and tabs as one
  // separator and ignores it at either end. Blanks at the end of a cell are dropped, those at its
  // start stay. A quote counts as one only at the start of a cell and with a closing partner.
  for (const testcase& t : {
           testcase{"commaRadio", "1,,3", {"1", "", "3"}},
           testcase{"commaRadio", "1,2,", {"1", "2", ""}},  // the third cell is the one left as it was
           testcase{"commaRadio", " a ,b", {" a", "b", ""}},
           testcase{"commaRadio", "\"a,b\"", {"a,b", "", ""}},
           testcase{"commaRadio", "a\"b,\"c", {"a\"b", "\"c", ""}},  // a quote inside a cell is a character
           testcase{"whitespaceRadio", "  1   2", {"1", "2", ""}},
           testcase{"whitespaceRadio", "\t1 \t 2  ", {"1", "2", ""}},
           testcase{"tabRadio", "a \tb", {"a", "b", ""}},
           testcase{"tabRadio", "\tb\t\tc", {"", "b", ""}},
       }) {
    SCOPED_TRACE(t.line.toStdString());
    mf().initializeGrid();
    import(t.line, {"norowRadio", "nocolumnRadio", t.separator});
    EXPECT_EQ(row(3, 4, 6), t.expected);
  }
  mf().initializeGrid();
  import("\tb\t\tc", {"norowRadio", "nocolumnRadio"});
  EXPECT_EQ(cell(7, 3), "c");
}

TEST_F(textimport, onlydatacells) {
  QByteArray content;
  for (int k = 1; k <= 150; ++k)
    content += QByteArray::number(k * 10) + "\n";
  import(content, {"norowRadio", "nocolumnRadio"});
  // 150 lines outgrow the fresh sheet; with 3 header rows that makes 153, and line k lies in row k
  // + 2 with k as its name.
  EXPECT_EQ(grid().rowcount(), 153);
  EXPECT_EQ(cell(3, 152), "150");
  EXPECT_EQ(cell(4, 152), "1500");
  EXPECT_EQ(cell(4, 3), "10");
  EXPECT_EQ(cell(4, 2), "1");  // the column keeps a name of its number
}

TEST_F(textimport, wideline) {
  // A line beyond the grid's last column adds columns, named and typed.
  QByteArray line;
  // Every value is followed by a comma, yet the last comma opens no 41st cell: values 1 to 40 fill
  // columns 4 to 43, so the grid needs 44.
  for (int k = 1; k <= 40; ++k)
    line += "v" + QByteArray::number(k) + ",";
  import(line, {"norowRadio", "nocolumnRadio", "commaRadio"});
  EXPECT_EQ(grid().colcount(), 44);
  EXPECT_EQ(cell(43, 3), "v40");
  EXPECT_EQ(cell(43, 2), "40");
  EXPECT_EQ(cell(43, 1), "-");
}

TEST_F(textimport, typesnamesdata) {
  import("x\tgroup\tGroup\tOrdinal\r\nn\ta\tb\tc\r\nr1\t1\t2\t3\r\n", {"columntypeRadio"});
  // Type names are matched with their case: group is not taken as Group and leaves the type at -.
  EXPECT_EQ(row(1, 4, 6), (cells{"-", "Group", "Ordinal"}));
  EXPECT_EQ(row(2, 4, 6), (cells{"a", "b", "c"}));
  EXPECT_EQ(row(3, 3, 6), (cells{"r1", "1", "2", "3"}));
  for (int c = 4; c <= 6; ++c)
    EXPECT_EQ(grid().headericon(c), "") << c;
}

TEST_F(textimport, colorsandsymbols) {
  import("c\ts\tn\ta\r\nRed\tSquare\tr1\t5\r\nnocolor\tnosymbol\t\t6\r\n", {"rowcolorRadio"});
  // With all three attribute columns the file's first cell goes to grid column 1. Unknown colours
  // and symbols become Black and Dot, and an empty name becomes the row's number, 4 - 2 = 2.
  EXPECT_EQ(row(3, 1, 4), (cells{"Red", "Square", "r1", "5"}));
  EXPECT_EQ(row(4, 1, 4), (cells{"Black", "Dot", "2", "6"}));
}

TEST_F(textimport, encodings) {
  struct testcase {
    QByteArray bytes;
    QString expected;
  };
  // Bytes that are not valid UTF-8 are read as Windows-1252, where 0x80 is the euro sign; valid
  // UTF-8 is recognised with or without its mark, and FF FE announces little-endian UTF-16. That
  // last case gives its length, as its zero bytes would end a C string. The literals are split
  // where a following letter such as c or d would be read as part of the hex escape.
  for (const testcase& t : {
           testcase{"caf\xE9\t\x80", QString::fromUtf8("café\t€")},
           testcase{"\xEF\xBB\xBF"
                    "caf\xC3\xA9\t\xE2\x82\xAC",
                    QString::fromUtf8("café\t€")},
           testcase{"\xC3\x98rsted caf\xC3\xA9\t\xC5\x81\xC3\xB3"
                    "d\xC5\xBA",
                    QString::fromUtf8("\xC3\x98rsted caf\xC3\xA9\t\xC5\x81\xC3\xB3"
                                      "d\xC5\xBA")},
           testcase{QByteArray("\xFF\xFE"
                               "c\0\xE9\0\t\0\xAC\x20",
                               10),
                    QString::fromUtf8("cé\t€")},
       }) {
    TimportfileForm* form = open(t.bytes);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->slist, QStringList{t.expected});
    form->close();
    wb.processevents();
  }
}

// A UTF-8 file without a mark, as most programs write one, keeps its names through the import and
// through saving as the native file and as NEXUS, which hold them as UTF-8 behind a mark.
TEST_F(textimport, namesoutsidethecodepageroundtrip) {
  const QString orsted = QString::fromUtf8("\xC3\x98rsted caf\xC3\xA9");
  const QString lodz = QString::fromUtf8(
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA");
  const QString omega = QString::fromUtf8("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1");
  const QByteArray csv =
      "site,count\r\n" + orsted.toUtf8() + ",1\r\n" + lodz.toUtf8() + ",2\r\n" + omega.toUtf8() + ",3\r\n";
  import(csv, {"commaRadio"});
  const cells names{orsted, lodz, omega};
  auto rownames = [this] { return cells{cell(3, 3), cell(3, 4), cell(3, 5)}; };
  ASSERT_EQ(rownames(), names);
  EXPECT_EQ(cell(4, 5), "3");

  const QString native = path("names.dat"), nexus = path("names.nex");
  ASSERT_EQ(mf().writeLumo(native), 0);
  ASSERT_EQ(mf().writeNexus(nexus), 0);
  EXPECT_TRUE(bytes(native).startsWith("\xEF\xBB\xBF:"));
  EXPECT_TRUE(bytes(nexus).startsWith("\xEF\xBB\xBF#NEXUS"));
  for (const QString& saved : {native, nexus}) {
    mf().initializeGrid();
    wb.open(saved);
    EXPECT_EQ(rownames(), names) << saved.toStdString();
    EXPECT_EQ(cell(4, 4), "2") << saved.toStdString();
  }
  EXPECT_EQ(wb.messages().texts(), std::vector<QString>{});
}

TEST_F(textimport, emptyfilekeepstheheaderrows) {
  import("", {"columntypeRadio"});
  EXPECT_EQ(grid().rowcount(), 3);
  EXPECT_EQ(cell(4, 1), "-");
}

// The sheet is given up only by the import itself: Cancel, or the close box, leave the sheet, its
// undo history and its changed flag as they were, and recording goes on.
TEST_F(textimport, cancelleavesthesheet) {
  for (bool closebox : {false, true}) {
    mf().dirtyflag = false;
    mf().MenuNewClick();
    grid().setcell(4, 3, "kept");
    // Raised by hand, so that a flag cleared by opening or cancelling would show.
    mf().dirtyflag = true;
    const int states = mf().undostatelist.count(), at = mf().undopt;
    QPointer<TimportfileForm> form = open("1\t2\r\n");
    ASSERT_TRUE(form);
    if (closebox)
      form->close();
    else
      form->findChild<QPushButton*>("cancelButton")->click();
    wb.processevents();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(cell(4, 3), "kept") << closebox;
    EXPECT_EQ(mf().undostatelist.count(), states);
    EXPECT_EQ(mf().undopt, at);
    EXPECT_TRUE(mf().dirtyflag);
    EXPECT_TRUE(mf().doundo);
    EXPECT_NE(mf().windowTitle().toStdString(), "t.txt");
    // A later change records its state again.
    mf().MainGridBeforeColumnDrop(4, 6);
    EXPECT_EQ(mf().undostatelist.count(), states + 1);
  }
}

TEST_F(textimport, secondfileinthesamewindow) {
  TimportfileForm* form = open("a\r\n");
  mf().readtextfile(file("b\r\nc\r\n", "u.txt"));
  EXPECT_EQ(mf().findChildren<TimportfileForm*>().size(), 1);
  // The open window takes the second file: its lines replace the first ones and no second window
  // appears, so form still points to it.
  EXPECT_EQ(form->slist, (QStringList{"b", "c"}));
  form->close();
}

TEST(importsettings, choicesandanswers) {
  workbench wb;
  auto* form = getform<TimportsettingsForm>(&wb.mainform());
  EXPECT_EQ(form->windowTitle(), "Excel import settings");
  EXPECT_TRUE(form->layout.rownameRadio->isChecked());
  EXPECT_TRUE(form->layout.columnnameRadio->isChecked());
  EXPECT_EQ(form->okButton->text(), "OK");
  EXPECT_EQ(form->cancelButton->text(), "Cancel");
  struct testcase {
    const char *rows, *columns;
    int col, row;
  };
  // Each further kind of attribute moves the start of the file's cells one step towards the grid's
  // edge: from column 4 with no row attributes to 3 with names, 2 with symbols and 1 with colours,
  // and from row 3 to 2 with names and 1 with types.
  for (const testcase& t :
       {testcase{"norowRadio", "nocolumnRadio", 4, 3}, testcase{"rownameRadio", "columnnameRadio", 3, 2},
        testcase{"rowsymRadio", "columntypeRadio", 2, 1},
        testcase{"rowcolorRadio", "columnnameRadio", 1, 2}}) {
    // The answer has to be queued before ask is called, as ask returns only when the dialog is
    // finished. The captured t is still alive then, since the action runs within this pass of the
    // loop.
    wb.messages().queue(test::dialogaction([&](QDialog& d) {
      d.findChild<QRadioButton*>(t.rows)->click();
      d.findChild<QRadioButton*>(t.columns)->click();
      d.findChild<QPushButton*>("okButton")->click();
    }));
    EXPECT_TRUE(form->ask());
    EXPECT_EQ(form->layout.firstgridcolumn(), t.col) << t.rows;
    EXPECT_EQ(form->layout.firstgridrow(), t.row) << t.columns;
  }
  wb.messages().queue(
      test::dialogaction([](QDialog& d) { d.findChild<QPushButton*>("cancelButton")->click(); }));
  EXPECT_FALSE(form->ask());
  // An answer that leaves the window as it opened is no OK, even after an OK the time before.
  wb.messages().queue(test::dialogaction([](QDialog&) {}));
  EXPECT_FALSE(form->ask());
  EXPECT_EQ(wb.messages().dialogs.back(), "Excel import settings");
}

// The separator the file shows is chosen, and the preview shows the first rows as that separator
// cuts them, a quoted cell with a line end in it as one cell.
TEST_F(textimport, separatorchosenandpreview) {
  struct testcase {
    QByteArray content;
    const char* name;
    const char* chosen;
  };
  // In the second case the comma inside quotes does not count, so both lines hold two; in the
  // fourth the lines hold one and two, which leaves Tab, the choice the window opens with. A tab
  // in both lines beats the comma in one, and blanks alone do not select Whitespace.
  for (const testcase& t : {testcase{"a;b\n1;2\n", "t.csv", "commaRadio"},
                            testcase{"name,x,y\n\"a, b\",1,2\n", "t.txt", "commaRadio"},
                            testcase{"name\tx,y\n1\t2\n", "t.txt", "tabRadio"},
                            testcase{"1,5 2\n3,4,5 6\n", "t.txt", "tabRadio"},  // unequal counts
                            testcase{"a b c\n", "t.txt", "tabRadio"}}) {
    SCOPED_TRACE(t.content.toStdString());
    mf().readtextfile(file(t.content, t.name));
    auto* form = mf().findChild<TimportfileForm*>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->findChild<QRadioButton*>(t.chosen)->isChecked());
    form->close();
    wb.processevents();
  }
  TimportfileForm* form = open("name,x\n\"two\nlines\",\"1\"\"\"\nNA,2\n");
  ASSERT_TRUE(form);
  choose(form, "commaRadio");
  auto* preview = form->findChild<QTableWidget*>("previewGrid");
  ASSERT_TRUE(preview);
  // Four lines of text give three rows, as the quoted line end stays inside its cell. The doubled
  // quote after the 1 reads as one quote, and NA is a missing value shown empty.
  EXPECT_EQ(preview->rowCount(), 3);
  EXPECT_EQ(preview->columnCount(), 2);
  EXPECT_EQ(preview->item(1, 0)->text(), "two\nlines");
  EXPECT_EQ(preview->item(1, 1)->text(), "1\"");
  EXPECT_EQ(preview->item(2, 0)->text(), "");
  // The preview is cut anew when the choice changes. With no tab in the text the whole first line
  // is one cell, and the import puts it in the corner above the row names.
  choose(form, "tabRadio");
  EXPECT_EQ(preview->columnCount(), 1);
  EXPECT_EQ(preview->item(0, 0)->text(), "name,x");
  form->findChild<QPushButton*>("okButton")->click();
  wb.processevents();
  EXPECT_EQ(cell(3, 2), "name,x");
  // What follows the closing quote up to the separator belongs to the cell.
  EXPECT_EQ(cell(3, 3), "two\nlines,\"1\"\"\"");
}

TEST(textimportcut, cellsofaline) {
  struct testcase {
    QString line;
    char16_t separator;
    QStringList expected;
  };
  // cuttextline returns only the cells a line has, where the sheet tests look at three columns
  // whatever the line holds. A separator at the end opens no further cell, so "1,2," gives two,
  // but a blank after it does, so "1,2, " gives a third, empty one.
  for (const testcase& t : {
           testcase{"1,,3", u',', {"1", "", "3"}},
           testcase{"1,2,", u',', {"1", "2"}},
           testcase{",", u',', {""}},
           testcase{"1,2, ", u',', {"1", "2", ""}},
           testcase{"  1   2", u' ', {"1", "2"}},
           testcase{"1 2 \t", u' ', {"1", "2"}},
           testcase{"a \tb", u'\t', {"a", "b"}},
           // Quoted cells: one cell, the quotes removed, a doubled quote one quote; an unquoted NA
           // is a missing value, a quoted one a text.
           testcase{"\"a\tb\"", u'\t', {"a\tb"}},
           testcase{"\"x, \"\"q\"\" y\",\"\",NA,\"NA\"", u',', {"x, \"q\" y", "", "", "NA"}},
           testcase{"\"a b\"  c", u' ', {"a b", "c"}},
           testcase{"\"open", u',', {"\"open"}},  // no closing quote: an ordinary character

           testcase{"", u'\t', {}},
       }) {
    EXPECT_EQ(cuttextline(t.line, t.separator), t.expected) << t.line.toStdString();
  }
}

}  // namespace test_textimport
