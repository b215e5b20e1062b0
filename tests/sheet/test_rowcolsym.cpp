/*
 * Drives the row colors/symbols window through a workbench, as a user would, and compares the main
 * grid with what the window should have written. A test fills the sheet, selects a range and runs
 * the menu command; the window copies the groups and values of that range into its own table and
 * state. Edits and buttons then write colour texts, cell backgrounds and symbols back to the rows,
 * mark the document dirty and take an undo state. Answers for dialogs must be queued before the
 * action that opens them, and events processed before a closed window or editor is really gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "app/mainUnit.h"
#include "graph/symbitmaps.h"
#include "numlib/colornames.h"
#include "numlib/numtext.h"
#include "sheet/celldelegate.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/rowcolsymUnit.h"
#include "support/qtprint.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_rowcolsym {

const QString rowcolsym = QStringLiteral("Edit/Row colors/symbols ...");

// A Group column G and a numeric column X; the labels a, b, a, c in rows 3 to 6.
const QString groups = QStringLiteral("Group\t-\nG\tX\na\t0\nb\t5\na\t10\nc\t?");

// The members depend on their order: form is taken from bench and grid from form. The decimal
// separator is global, so it is saved here, set to a point for the test and put back in TearDown.
struct rowcolsymtest : testing::Test {
  workbench bench;
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();
  char separator = decimalseparator();

  void SetUp() override { setdecimalseparator('.'); }
  void TearDown() override { setdecimalseparator(separator); }

  // Opens the window on the data cells of range.
  TrowcolsymForm* open(const QString& range) {
    // These checks do not stop the test. When no window of this class is open the cast gives null,
    // so callers assert the result before they use it.
    EXPECT_TRUE(bench.select(range));
    EXPECT_EQ(bench.command(rowcolsym).status, workbench::outcome::ran);
    return qobject_cast<TrowcolsymForm*>(bench.commandwindow());
  }
  TrowcolsymForm* opengroups(const QString& range = "A1:B4") {
    // The fill starts at the type row, so the first text line gives the column types, the second
    // the names, and the labels follow from row 3 on.
    bench.fill(groups, firstdatacol, typerow);
    return open(range);
  }
  std::vector<QString> column(int c, int r0, int r1) const {
    std::vector<QString> out;
    for (int r = r0; r <= r1; ++r)
      out.push_back(grid.cell(c, r));
    return out;
  }
  std::vector<QString> colors(int r0, int r1) const { return column(colorcol, r0, r1); }
  std::vector<QString> symbols(int r0, int r1) const { return column(symbolcol, r0, r1); }
  std::vector<Talphacolor> backgrounds(int r0, int r1) const {
    std::vector<Talphacolor> out;
    for (int r = r0; r <= r1; ++r)
      out.push_back(grid.background(colorcol, r));
    return out;
  }
  // The table as rows of group, colour text, symbol.
  static std::vector<std::vector<QString>> table(const TrowcolsymForm& w) {
    std::vector<std::vector<QString>> out;
    for (int row = 0; row < w.symGrid->rowCount(); ++row) {
      std::vector<QString> cells;
      for (int col = 0; col < 3; ++col)
        cells.push_back(w.symGrid->item(row, col)->text());
      out.push_back(cells);
    }
    return out;
  }
  // Edits a table cell as a user does: the cell's editor opens; a list editor takes its item, a text
  // editor the text and Return.
  void edit(TrowcolsymForm& w, int col, int group, const QString& value) {
    // Groups count from 1 and table rows from 0, hence the minus one. A failed ASSERT leaves only
    // this helper, not the test that called it.
    QTableWidget* g = w.symGrid;
    QModelIndex index = g->model()->index(group - 1, col);
    g->setFocus();
    g->edit(index);
    QWidget* editor = g->indexWidget(index);
    ASSERT_TRUE(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      int i = combo->findText(value, Qt::MatchExactly);
      ASSERT_GE(i, 0) << value.toStdString();
      combo->setCurrentIndex(i);
      // Qt sends activated only when a user picks an item, not on setCurrentIndex, so the signal
      // is sent by hand. Without it the choice would not count as made.
      emit combo->activated(i);
      bench.processevents();
      return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_TRUE(line);
    line->setText(value);
    // Return is what makes a line editor hand over its text; setText alone would leave the new
    // value in the editor.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line, &press);
    bench.processevents();
  }
};

TEST_F(rowcolsymtest, opensonthegroupsofthefirstgroupcolumn) {
  // Every row of b shares "Star" and "Red"; the rows of a differ in symbol only.
  grid.setcell(colorcol, 4, "Red");
  // Row 3 keeps the default "Dot", so the two rows of a now disagree, and the table is expected to
  // show "Dot" for that group, not the "Plus" of row 5.
  grid.setcell(symbolcol, 4, "Star");
  grid.setcell(symbolcol, 5, "Plus");
  TrowcolsymForm* w = opengroups();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Row colors/symbols");
  EXPECT_EQ(w->symGrid->horizontalHeaderItem(0)->text(), "Group");
  EXPECT_EQ(w->symGrid->horizontalHeaderItem(1)->text(), "Color");
  EXPECT_EQ(w->symGrid->horizontalHeaderItem(2)->text(), "Symbol");
  EXPECT_EQ(w->symGrid->columnWidth(0), 100);
  EXPECT_EQ(w->symGrid->rowHeight(0), 20);
  EXPECT_EQ(w->symGrid->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_EQ(table(*w), (std::vector<std::vector<QString>>{
                           {"a", "Black", "Dot"}, {"b", "Red", "Star"}, {"c", "Black", "Dot"}}));
  // groupcolor counts groups from 1 and gives the colour as alpha, red, green, blue: group 2 is
  // the "Red" of b, 0xFFFF0000.
  EXPECT_EQ(w->groupcolor(1), 0xFF000000u);
  EXPECT_EQ(w->groupcolor(2), 0xFFFF0000u);
  EXPECT_EQ(w->schemeCombo->currentText(), "Blue-yellow");
  EXPECT_EQ(w->colorCombo->currentText(), "Cold-hot");
  for (QCheckBox* box : {w->colorCheck, w->keepcolCheck, w->keepsymCheck})
    EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(w->autocolorButton->isEnabled());
  EXPECT_TRUE(w->autosymbolButton->isEnabled());
  EXPECT_TRUE(bench.messages().messages.empty());
  // Opening writes nothing.
  EXPECT_FALSE(form.dirtyflag);
}

TEST_F(rowcolsymtest, autosymbolsbygroupandamissinggroupiskept) {
  bench.fill(groups, firstdatacol, typerow);
  // The fifth data row has a missing label, so it makes no fourth table row, and writing the
  // groups has to pass over its "Blue" and "X".
  bench.fill("?\t7", firstdatacol, 7);
  grid.setcell(colorcol, 7, "Blue");
  grid.setcell(symbolcol, 7, "X");
  TrowcolsymForm* w = open("A1:B5");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->symGrid->rowCount(), 3);
  ASSERT_TRUE(bench.click("autosymbolButton"));
  // Symbols go by group, not by row: a is group 1 and gets "Dot" in rows 3 and 5, b gets "Plus"
  // and c "Square".
  EXPECT_EQ(symbols(3, 7), (std::vector<QString>{"Dot", "Plus", "Dot", "Square", "X"}));
  EXPECT_EQ(colors(3, 7), (std::vector<QString>{"Black", "Black", "Black", "Black", "Blue"}));
  EXPECT_TRUE(form.dirtyflag);
}

// Automatic symbols repeat after sixteen groups, although the symbol list of the table is longer
// and ends with the images. Group g stands in row g + 2, so group 17 is read from row 19.
TEST_F(rowcolsymtest, seventeenthgroupstartsagainatdot) {
  QString text = "Group\nG";
  for (int g = 1; g <= 17; ++g)
    text += QStringLiteral("\ng%1").arg(g);
  bench.fill(text, firstdatacol, typerow);
  TrowcolsymForm* w = open("A1:A17");
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.click("autosymbolButton"));
  EXPECT_EQ(grid.cell(symbolcol, 3), "Dot");
  EXPECT_EQ(grid.cell(symbolcol, 13), "Star");          // group 11
  EXPECT_EQ(grid.cell(symbolcol, 18), "Fill diamond");  // group 16
  EXPECT_EQ(grid.cell(symbolcol, 19), "Dot");           // group 17
}

TEST_F(rowcolsymtest, autocolorsfromthechosenscheme) {
  TrowcolsymForm* w = opengroups();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.set("schemeCombo", "Pastels"));
  ASSERT_TRUE(bench.click("autocolorButton"));
  // The scheme's colours are dealt out in group order, so rows 3 and 5, both a, share the first
  // one.
  EXPECT_EQ(colors(3, 6), (std::vector<QString>{"#FF1B9E77", "#FFD95F02", "#FF1B9E77", "#FF7570B3"}));
  EXPECT_EQ(backgrounds(3, 6), (std::vector<Talphacolor>{0xFF1B9E77, 0xFFD95F02, 0xFF1B9E77, 0xFF7570B3}));
  EXPECT_EQ(w->symGrid->item(1, 1)->text(), "#FFD95F02");
  // Symbols are written as the table holds them.
  EXPECT_EQ(symbols(3, 6), (std::vector<QString>(4, "Dot")));

  // One group on "Blue-yellow": the middle row of the viridis table, 0.127568 0.566949 0.550556.
  grid.setcell(firstdatacol, 4, "a");
  // Row 5 is an a already, so with rows 4 and 6 changed the four rows form one group. Opening
  // again is needed, as the table still shows the three groups copied before.
  grid.setcell(firstdatacol, 6, "a");
  w = open("A1:A4");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->symGrid->rowCount(), 1);
  ASSERT_TRUE(bench.set("schemeCombo", "Blue-yellow"));
  ASSERT_TRUE(bench.click("autocolorButton"));
  // Each part is multiplied by 255 and cut, not rounded: 32.53 gives 0x20, 144.57 gives 0x90 and
  // 140.39 gives 0x8C.
  EXPECT_EQ(colors(3, 6), (std::vector<QString>(4, "#FF20908C")));
}

TEST_F(rowcolsymtest, keepboxesenableautobuttonsandlimitwrites) {
  grid.setcell(colorcol, 4, "Green");
  // Kept to show later that a write with "keep colors" ticked leaves the background alone as well
  // as the text.
  const Talphacolor background = grid.background(colorcol, 4);
  TrowcolsymForm* w = opengroups();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.set("keepcolCheck", "true"));
  EXPECT_FALSE(w->autocolorButton->isEnabled());
  EXPECT_TRUE(w->autosymbolButton->isEnabled());
  QString error;
  // A click on a disabled button is reported as false, so this confirms that the button cannot be
  // used, not just that it looks grey.
  EXPECT_FALSE(bench.click("autocolorButton", &error));

  // An edit in the table writes to the sheet at once. With colours kept, just the symbol of b in
  // row 4 may change.
  edit(*w, 2, 2, "Star");
  EXPECT_EQ(symbols(3, 6), (std::vector<QString>{"Dot", "Star", "Dot", "Dot"}));
  EXPECT_EQ(colors(3, 6), (std::vector<QString>{"Black", "Green", "Black", "Black"}));
  EXPECT_EQ(grid.background(colorcol, 4), background);

  ASSERT_TRUE(bench.set("keepsymCheck", "true"));
  EXPECT_FALSE(w->autosymbolButton->isEnabled());
  ASSERT_TRUE(bench.set("keepcolCheck", "false"));
  EXPECT_TRUE(w->autocolorButton->isEnabled());
  // Now the boxes are the other way round: the symbols must survive, while the "Green" that was
  // protected before is replaced.
  ASSERT_TRUE(bench.click("autocolorButton"));
  EXPECT_EQ(symbols(3, 6), (std::vector<QString>{"Dot", "Star", "Dot", "Dot"}));
  EXPECT_NE(grid.cell(colorcol, 4), "Green");
}

TEST_F(rowcolsymtest, colourofagroupfromthetableeditors) {
  TrowcolsymForm* w = opengroups();
  ASSERT_TRUE(w);
  edit(*w, 1, 2, "Red");
  EXPECT_EQ(w->symGrid->item(1, 1)->text(), "Red");
  EXPECT_EQ(colors(3, 6), (std::vector<QString>{"Black", "Red", "Black", "Black"}));
  // A colour is stored twice, as text in the cell and as its background. Both are checked, since a
  // write that missed one would leave the sheet showing another colour than it holds.
  EXPECT_EQ(grid.background(colorcol, 4), 0xFFFF0000u);
  EXPECT_TRUE(form.dirtyflag);

  // The alternative selector is the colour dialog; its choice goes in by its text form.
  ASSERT_TRUE(bench.set("colorCheck", "true"));
  // The dialog is modal and runs inside the edit call below, so its answer must be waiting
  // beforehand. The cast relies on the colour dialog being the one that opens.
  bench.messages().queue(dialogaction([](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(0x12, 0x34, 0x56));
    d.accept();
  }));
  QModelIndex index = w->symGrid->model()->index(2, 1);
  w->symGrid->edit(index);
  // An empty queue proves that the dialog did open and took the answer. The colour has no name, so
  // its text is "#" followed by alpha, red, green and blue in hexadecimal.
  EXPECT_TRUE(bench.messages().answers.empty());
  EXPECT_EQ(w->symGrid->item(2, 1)->text(), "#FF123456");
  EXPECT_EQ(colors(3, 6), (std::vector<QString>{"Black", "Red", "Black", "#FF123456"}));
  EXPECT_EQ(grid.background(colorcol, 6), 0xFF123456u);

  // Cancelled, nothing changes.
  bench.messages().queue(dialogaction([](QDialog& d) { d.reject(); }));
  w->symGrid->edit(index);
  EXPECT_EQ(grid.cell(colorcol, 6), "#FF123456");
}

// Values 0, 5, 10 and a missing value; every gradient at its ends and its middle (by hand from its
// formulas), 0 where the middle is not checked.
TEST_F(rowcolsymtest, valuecolorsfollowthegradient) {
  struct valuecase {
    const char* gradient;
    Talphacolor low, middle, high;
  };
  // With values 0, 5 and 10 the middle one lies at (5 - 0) / (10 - 0) = 0.5. Half of 255 is 127.5,
  // which is cut to 0x7F, as in the middle of "Cold-hot" and "Grayscale".
  const valuecase cases[] = {
      {"Cold-hot", 0xFF0000FF, 0xFF7FFF7F, 0xFFFF0000},
      {"Grayscale", 0xFFFFFFFF, 0xFF7F7F7F, 0xFF000000},
      {"Flame", 0xFF000032, 0xFFFF3F32, 0},
      {"Autumn", 0xFF9B0000, 0xFFFF0000, 0xFFFFFF00},
      {"Correlation", 0xFF7F0000, 0xFFFFFFFF, 0xFF00007F},
      {"Blue-yellow", 0xFF440154, 0, 0xFFFDE724},
  };
  bench.fill("-\nX\n0\n5\n10\n?", firstdatacol, typerow);
  // Row 6 has no value to place on a gradient. A colour other than the default shows that it is
  // left as it was, not reset to "Black".
  grid.setcell(colorcol, 6, "Olive");
  TrowcolsymForm* w = open("A1:A4");
  ASSERT_TRUE(w);
  for (const valuecase& k : cases) {
    SCOPED_TRACE(k.gradient);
    ASSERT_TRUE(bench.set("colorCombo", k.gradient));
    ASSERT_TRUE(bench.click("colscaleButton"));
    const Talphacolor expected[] = {k.low, k.middle, k.high};
    for (int r = 3; r <= 5; ++r) {
      if (expected[r - 3] == 0) continue;
      // Compared as a number because the text may be a name or a hexadecimal form; the exact texts
      // are checked after the loop.
      EXPECT_EQ(colorfromtext(grid.cell(colorcol, r).toStdString()), expected[r - 3]) << r;
      EXPECT_EQ(grid.background(colorcol, r), expected[r - 3]) << r;
    }
    EXPECT_EQ(grid.cell(colorcol, 6), "Olive");
  }
  ASSERT_TRUE(bench.set("colorCombo", "Grayscale"));
  ASSERT_TRUE(bench.click("colscaleButton"));
  // Colours with a name are written by that name, others in hexadecimal. "Grayscale" runs from
  // white for the lowest value to black for the highest.
  EXPECT_EQ(colors(3, 6), (std::vector<QString>{"White", "#FF7F7F7F", "Black", "Olive"}));
  ASSERT_TRUE(bench.set("colorCombo", "Cold-hot"));
  ASSERT_TRUE(bench.click("colscaleButton"));
  EXPECT_EQ(colors(3, 5), (std::vector<QString>{"Blue", "#FF7FFF7F", "Red"}));
  EXPECT_TRUE(form.dirtyflag);
}

TEST_F(rowcolsymtest, valuecolorsofequalvaluesandwithoutvalues) {
  bench.fill("-\tGroup\tString\nX\tG\tS\n3\ta\tp\n3\tb\tq\n?\ta\tr", firstdatacol, typerow);
  // Both known values are 3, so the span is zero and a position within it would be 0 / 0. Such
  // values are expected to take the middle of the gradient; the missing one in row 5 keeps its
  // colour.
  for (auto [gradient, middle] : {std::pair{"Grayscale", "#FF7F7F7F"}, std::pair{"Cold-hot", "#FF7FFF7F"}}) {
    ASSERT_TRUE(open("A1:A3"));
    ASSERT_TRUE(bench.set("colorCombo", gradient));
    ASSERT_TRUE(bench.click("colscaleButton"));
    EXPECT_EQ(colors(3, 5), (std::vector<QString>{middle, middle, "Black"})) << gradient;
  }
}

// Only missing values, or no data column: nothing is written and the document stays unchanged.
TEST_F(rowcolsymtest, valuecolorswithoutvaluesdonothing) {
  // Column X holds "?", an empty cell and "?", which all count as missing. The second range takes
  // in the group column alone, so there is no data column at all.
  bench.fill("-\tGroup\nX\tG\n?\ta\n\tb\n?\ta", firstdatacol, typerow);
  for (const char* range : {"A1:B3", "B1:B3"}) {
    SCOPED_TRACE(range);
    ASSERT_TRUE(open(range));
    ASSERT_TRUE(bench.set("colorCombo", "Grayscale"));
    ASSERT_TRUE(bench.click("colscaleButton"));
    EXPECT_EQ(colors(3, 5), (std::vector<QString>(3, "Black")));
    EXPECT_EQ(grid.background(colorcol, 3), opaqueblack);
    EXPECT_FALSE(form.dirtyflag);
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST_F(rowcolsymtest, withoutagroupcolumnnorowbelongstoagroup) {
  bench.fill("-\nX\n1\n2", firstdatacol, typerow);
  TrowcolsymForm* w = open("A1:A2");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->symGrid->rowCount(), 0);
  // Without groups the table is empty, yet the buttons can still be pressed. They must then write
  // nothing, so that the document does not become dirty without a change.
  ASSERT_TRUE(bench.click("autosymbolButton"));
  ASSERT_TRUE(bench.click("autocolorButton"));
  EXPECT_EQ(symbols(3, 4), (std::vector<QString>(2, "Dot")));
  EXPECT_EQ(colors(3, 4), (std::vector<QString>(2, "Black")));
  EXPECT_FALSE(form.dirtyflag);
}

TEST_F(rowcolsymtest, imagesymbolsloadfromfiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.filePath("red.png"), text = dir.filePath("notes.txt");
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(png));
  {
    // The block closes the file, which flushes the text to disk before the window tries to read it
    // as an image.
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image\n");
  }
  TrowcolsymForm* w = opengroups();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->imageButton3->icon().isNull());
  EXPECT_EQ(w->imageButton3->text(), "Image 3");

  // The queued path is the answer to the file dialog that the button opens. Button 3 fills entry 3
  // of both the names and the shared bitmaps, and no other button's icon.
  bench.messages().queue(png);
  ASSERT_TRUE(bench.click("imageButton3"));
  EXPECT_EQ(form.symbitmapnames.at(3), png);
  EXPECT_EQ(symbitmaps()[3].pixel(1, 1), 0xFFFF0000u);
  EXPECT_FALSE(w->imageButton3->icon().isNull());
  EXPECT_TRUE(w->imageButton2->icon().isNull());
  // Loading an image leaves the spreadsheet's texts alone.
  EXPECT_FALSE(form.dirtyflag);

  // TIFF comes with the image format plug-ins.
  const QString tif = dir.filePath("red.tif");
  ASSERT_TRUE(red.save(tif, "TIFF"));
  bench.messages().queue(tif);
  ASSERT_TRUE(bench.click("imageButton5"));
  EXPECT_EQ(form.symbitmapnames.at(5), tif);
  EXPECT_EQ(symbitmaps()[5].pixel(1, 1), 0xFFFF0000u);

  // A window opened later shows the loaded image.
  w->close();
  // Closing alone does not destroy the window. Once events are processed it is gone, so the next
  // command has to build a new one, which must take its icons from the loaded bitmaps.
  bench.processevents();
  w = open("A1:B4");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->imageButton3->icon().isNull());

  // Cancel does nothing; a file that is no image clears the name only, silently.
  bench.messages().queue(cancel{});
  ASSERT_TRUE(bench.click("imageButton3"));
  EXPECT_EQ(form.symbitmapnames.at(3), png);
  bench.messages().queue(text);
  ASSERT_TRUE(bench.click("imageButton3"));
  // After the unreadable file the name is empty, but the red bitmap and the button's icon stay, so
  // name and picture no longer go together.
  EXPECT_TRUE(form.symbitmapnames.at(3).isEmpty());
  EXPECT_FALSE(w->imageButton3->icon().isNull());
  EXPECT_EQ(symbitmaps()[3].pixel(1, 1), 0xFFFF0000u);
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST_F(rowcolsymtest, afailedcopyshowsnowindow) {
  // The label x is no number, so copying the selection fails and one message is shown. That
  // message has the value in capitals, while the cell keeps its small letter.
  bench.setcells(firstdatacol, firstdatarow, {"x", "2"});
  ASSERT_TRUE(bench.select("A1:A2"));
  EXPECT_EQ(bench.command(rowcolsym).status, workbench::outcome::ran);
  bench.processevents();
  ASSERT_EQ(bench.messages().texts().size(), 1u);
  EXPECT_EQ(bench.messages().texts()[0].toStdString(), "Error: Invalid value \"X\" in row 1 column A");
  EXPECT_FALSE(bench.commandwindow());
  EXPECT_EQ(grid.cell(firstdatacol, 3), "x");
  EXPECT_EQ(grid.cell(colorcol, 3), "Black");
  EXPECT_FALSE(form.dirtyflag);

  // An open window whose new copy fails goes, so that nothing is written from a copy that is gone.
  bench.messages().clear();
  // A QPointer turns null when its window is destroyed; a plain pointer would dangle and the check
  // below would mean nothing. The range "A2" holds just the valid 2, so this window does open.
  QPointer<TrowcolsymForm> w = open("A2");
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.select("A1"));
  bench.command(rowcolsym);
  bench.processevents();
  EXPECT_FALSE(w);
  EXPECT_EQ(bench.messages().texts().size(), 1u);
}

TEST_F(rowcolsymtest, closingdestroysthewindow) {
  QPointer<TrowcolsymForm> w = opengroups();
  ASSERT_TRUE(w);
  // The command reuses the open window rather than making a second one, hence the same address.
  EXPECT_EQ(open("A1:B4"), w.data());  // one window, filled again
  ASSERT_TRUE(bench.click("closeButton"));
  bench.processevents();
  EXPECT_FALSE(w);
}

TEST_F(rowcolsymtest, tableeditors) {
  TrowcolsymForm* w = opengroups();
  ASSERT_TRUE(w);
  QTableWidget* g = w->symGrid;
  // Takes column before row, the other way round from Qt's index. The editor is closed again, but
  // Qt deletes it later, so the returned pointer can be read until the next processevents, and
  // callers look at it before that.
  auto editorat = [&](int col, int row) {
    QModelIndex index = g->model()->index(row, col);
    g->edit(index);
    QWidget* editor = g->indexWidget(index);
    if (editor) emit g->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    return editor;
  };
  auto* colors = qobject_cast<QComboBox*>(editorat(1, 0));
  ASSERT_TRUE(colors);
  // The list must offer the same number of colours as the colour editor of the main grid.
  EXPECT_EQ(colors->count(), MainGridGetCellEditorProperties(Tcelleditor::color).size());
  EXPECT_GE(colors->findText("Red"), 0);
  bench.processevents();
  auto* symbols = qobject_cast<QComboBox*>(editorat(2, 1));
  ASSERT_TRUE(symbols);
  ASSERT_EQ(symbols->count(), 25);
  EXPECT_EQ(symbols->itemText(3), "Fill square");
  EXPECT_EQ(symbols->itemText(24), "Image 8");
  bench.processevents();
  EXPECT_TRUE(qobject_cast<QLineEdit*>(editorat(0, 2)));
  bench.processevents();
  // A click opens a list at once, a group label waits for a double click.
  emit g->cellClicked(1, 2);
  QWidget* opened = g->indexWidget(g->model()->index(1, 2));
  EXPECT_TRUE(qobject_cast<QComboBox*>(opened));
  if (opened) emit g->itemDelegate()->closeEditor(opened, QAbstractItemDelegate::RevertModelCache);
  bench.processevents();
  emit g->cellClicked(1, 0);
  EXPECT_FALSE(g->indexWidget(g->model()->index(1, 0)));
  // This method takes the column first and counts rows from 1. The colour check box decides
  // between list and dialog at the moment of asking, so no reopening is needed.
  EXPECT_EQ(w->symGridGetCellEditorType(1, 1), TrowcolsymForm::Teditor::colorlist);
  w->colorCheck->setChecked(true);
  EXPECT_EQ(w->symGridGetCellEditorType(1, 1), TrowcolsymForm::Teditor::colordialog);
  EXPECT_EQ(w->symGridGetCellEditorType(2, 3), TrowcolsymForm::Teditor::symbollist);
  EXPECT_EQ(w->symGridGetCellEditorType(0, 1), TrowcolsymForm::Teditor::text);
  EXPECT_FALSE(form.dirtyflag);  // opening and closing editors writes nothing

  // A group label edited still writes the table.
  edit(*w, 0, 3, "c2");
  EXPECT_EQ(g->item(2, 0)->text(), "c2");
  EXPECT_TRUE(form.dirtyflag);
}

// Every write is one undo state of the used block.
TEST_F(rowcolsymtest, oneundorestoresthepreviouscolours) {
  bench.fill(groups, firstdatacol, typerow);
  grid.setcell(colorcol, 4, "Green");
  // Saves the filled sheet as the state to return to. Without it the undo below would have no
  // state with "Green" in row 4 to go back to.
  form.undosave(true);  // as the command that brought the data in
  const int before = form.undopt;
  TrowcolsymForm* w = open("A1:B4");
  ASSERT_TRUE(w);
  edit(*w, 1, 2, "Red");
  ASSERT_EQ(colors(3, 6), (std::vector<QString>{"Black", "Red", "Black", "Black"}));
  EXPECT_EQ(form.undopt, before + 1);
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  // Undo brings back text and background together, and the pointer returns to where it stood
  // before the edit.
  EXPECT_EQ(colors(3, 6), (std::vector<QString>{"Black", "Green", "Black", "Black"}));
  EXPECT_EQ(grid.background(colorcol, 4), 0xFF008000u);
  EXPECT_EQ(grid.cell(firstdatacol, 4), "b");
  EXPECT_EQ(form.undopt, before);

  // Auto symbols, then value colours: one state each. The table still holds b's red, which auto
  // symbols writes with the symbols.
  ASSERT_TRUE(bench.click("autosymbolButton"));
  EXPECT_EQ(form.undopt, before + 1);
  ASSERT_TRUE(bench.click("colscaleButton"));
  EXPECT_EQ(form.undopt, before + 2);
  // Row 3 has the lowest value, 0, which is blue on "Cold-hot". The next undo must take back these
  // value colours only and keep the symbols of the step before.
  EXPECT_EQ(grid.cell(colorcol, 3), "Blue");
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  EXPECT_EQ(colors(3, 6), (std::vector<QString>{"Black", "Red", "Black", "Black"}));
  EXPECT_EQ(symbols(3, 6), (std::vector<QString>{"Dot", "Plus", "Dot", "Square"}));
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST_F(rowcolsymtest, nodatacolumntakesnoundostate) {
  bench.fill("Group\nG\na\nb", firstdatacol, typerow);
  const int before = form.undopt;
  ASSERT_TRUE(open("A1:A2"));
  // With a group column alone there is nothing to scale, so the button must return before it saves
  // a state; otherwise undo would gain a step that changes nothing.
  ASSERT_TRUE(bench.click("colscaleButton"));
  EXPECT_EQ(form.undopt, before);
  EXPECT_FALSE(form.dirtyflag);
}

TEST_F(rowcolsymtest, arowwithanimagesymboldrawsitinitsheader) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.filePath("red.png");
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(png));
  grid.setcell(symbolcol, 4, "Image 3");
  // Counts the pure red pixels of the row header as drawn. The picture is converted first so that
  // each pixel compares as alpha, red, green, blue.
  auto redpixels = [&] {
    QImage header = form.MainGrid->verticalHeader()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < header.height(); ++y)
      for (int x = 0; x < header.width(); ++x)
        if (header.pixel(x, y) == 0xFFFF0000u) ++n;
    return n;
  };
  TrowcolsymForm* w = opengroups();
  ASSERT_TRUE(w);
  // Row 4 already names "Image 3", but no bitmap is loaded yet, so nothing red may show. After
  // loading, any red will do, as the size at which the symbol is drawn is not fixed here.
  EXPECT_EQ(redpixels(), 0);
  bench.messages().queue(png);
  ASSERT_TRUE(bench.click("imageButton3"));
  EXPECT_GT(redpixels(), 0);
}

}  // namespace test_rowcolsym
