/*
 * Checks how the main window and its grid answer the user's typing, clicks, header drags and view
 * settings. Some tests send real mouse and key events, others emit the header's signals or call
 * the form's handlers directly. The grid model holds the data, the view holds selection, sizes and
 * focus, and the form ties them together and records undo states, so a test often reads all three
 * after one action. Grid cells are addressed column first with headers at 0, while Qt's sections
 * and indexes start at 0 for grid column or row 1.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>

#include "app/mainUnit.h"
#include "numlib/numtext.h"
#include "sheet/celldelegate.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_gridevents {

// The members are initialised in the order they are declared, so bench has to stay first: form,
// grid and view are taken from it. Each test gets a new bench and with it a fresh sheet.
struct gridbench : testing::Test {
  workbench bench;
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();
  Tmaingrid* view = form.MainGrid;

  // The text as the view displays it, with the decimals setting applied, where grid.cell() gives
  // the stored text. Cell (4, 3) is model row 2, column 3.
  QString shown(int c, int r) { return grid.data(grid.index(r - 1, c - 1), Qt::DisplayRole).toString(); }
  // A click on the header of grid column c with the keys held.
  void clickheader(int c, Qt::KeyboardModifiers modifiers) {
    // Aims at the middle of the section, away from the edges where a press would start resizing.
    // Column 6 is section 5. The header is a scroll area, so the events go to its viewport.
    QHeaderView* header = view->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(c - 1) + header->sectionSize(c - 1) / 2,
                    header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // The buttons argument is the state after the event: left held on the press, none on the
      // release.
      QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
      QApplication::sendEvent(header->viewport(), &event);
    }
    bench.processevents();
  }
  // Rows 0 to 5 and then the header icon. Comparing two of these shows that a column moved
  // together with its type and icon, not just its values.
  std::vector<QString> column(int c) {
    std::vector<QString> out;
    for (int r = 0; r < 6; ++r)
      out.push_back(grid.cell(c, r));
    out.push_back(grid.headericon(c));
    return out;
  }
};

TEST_F(gridbench, typingatypesetstheicon) {
  form.colAttribCheck->setChecked(true);
  bench.typeincell(4, 1, "Group");
  EXPECT_EQ(grid.cell(4, 1), "Group");
  EXPECT_EQ(grid.headericon(4), "g_blue");
  EXPECT_TRUE(form.dirtyflag);
  // "-" is a valid type without an icon, so the earlier icon has to be removed and not merely left
  // unreplaced.
  bench.typeincell(4, 1, "-");
  EXPECT_EQ(grid.cell(4, 1), "-");
  EXPECT_EQ(grid.headericon(4), "");
  bench.typeincell(4, 1, "String");
  EXPECT_EQ(grid.headericon(4), "s_blue");
  // A text that is no known type clears the icon too.
  bench.typeincell(4, 1, "Strung");
  EXPECT_EQ(grid.headericon(4), "");
  // Undo replays the recorded edits with their icons.
  form.MenuItemUndoClick();
  EXPECT_EQ(grid.cell(4, 1), "String");
  EXPECT_EQ(grid.headericon(4), "s_blue");
}

TEST_F(gridbench, typingacoloursetsthebackground) {
  form.rowAttribCheck->setChecked(true);
  bench.typeincell(1, 5, "red");
  // The name is stored in its canonical spelling, whatever case was typed.
  EXPECT_EQ(grid.cell(1, 5), "Red");
  EXPECT_EQ(grid.background(1, 5), 0xFFFF0000u);
  // The new text and the background it brings form one undo step, so a single undo reverts both.
  EXPECT_EQ(form.undopt, 1);
  form.MenuItemUndoClick();
  EXPECT_EQ(grid.cell(1, 5), "Black");
  EXPECT_EQ(grid.background(1, 5), 0xFF000000u);
  form.MenuItemRedoClick();
  EXPECT_EQ(grid.background(1, 5), 0xFFFF0000u);
}

TEST_F(gridbench, doubleclickonheaderstogglesattributes) {
  emit view->verticalHeader()->sectionDoubleClicked(4);  // the header of grid row 5
  EXPECT_TRUE(form.rowAttribCheck->isChecked());
  for (int c : {1, 2, 3})
    EXPECT_EQ(view->colwidth(c), 100) << c;
  // Follows the visibility of the attribute columns: 1 while they show, 4 when they are hidden.
  // For rows the values are 1 and 3.
  EXPECT_EQ(form.findstartcol, 1);
  emit view->verticalHeader()->sectionDoubleClicked(4);
  for (int c : {1, 2, 3})
    EXPECT_EQ(view->colwidth(c), 0) << c;
  EXPECT_EQ(form.findstartcol, 4);

  // A column header toggles the attribute rows, as a row header toggles the attribute columns. The
  // section clicked does not matter.
  emit view->horizontalHeader()->sectionDoubleClicked(5);
  for (int r : {1, 2})
    EXPECT_EQ(view->rowheight(r), 20) << r;
  EXPECT_EQ(form.findstartrow, 1);
  form.MainGridFixedCellDblClick(0, 0);  // the corner belongs to the header column
  EXPECT_TRUE(form.rowAttribCheck->isChecked());
  // A header cell in row 0 counts as a column header, so this hides the attribute rows shown
  // above.
  form.MainGridFixedCellDblClick(7, 0);
  EXPECT_EQ(view->rowheight(1), 0);
  EXPECT_EQ(form.findstartrow, 3);
}

TEST_F(gridbench, droppedcolumnmovedbythemainwindow) {
  for (int c : {4, 5, 6})
    grid.setcell(c, 3, QString::number(c));
  // Gives column 6 a type and an icon, so that the comparison fails if a move leaves either
  // behind.
  grid.setcell(6, typerow, "Group");
  grid.setheadericon(6, "g_blue");
  // The cells were set directly in the grid. Without a recorded state the undo below could not
  // return to them.
  form.undosave(true);
  const auto four = column(4), five = column(5), six = column(6);
  const int entries = form.undostatelist.count();
  form.dirtyflag = false;

  // The user drags the header of column 6 onto column 4.
  view->horizontalHeader()->moveSection(5, 3);
  // The main window moves the data in the model. If the view kept its own move as well, the column
  // would appear displaced twice.
  EXPECT_EQ(view->horizontalHeader()->visualIndex(5), 5);  // the view's own move is refused
  EXPECT_EQ(column(4), six);
  EXPECT_EQ(column(5), four);
  EXPECT_EQ(column(6), five);
  EXPECT_EQ(grid.colcount(), 30);
  EXPECT_TRUE(form.dirtyflag);
  EXPECT_EQ(form.undostatelist.count(), entries + 1);

  form.MenuItemUndoClick();
  EXPECT_EQ(column(4), four);
  EXPECT_EQ(column(5), five);
  EXPECT_EQ(column(6), six);

  form.dirtyflag = false;
  // Column 3 is an attribute column and no valid target. The next line tries the other direction,
  // with column 2 as the source.
  form.MainGridBeforeColumnDrop(6, 3);
  view->horizontalHeader()->moveSection(1, 5);  // attribute columns cannot be dragged
  EXPECT_EQ(column(4), four);
  EXPECT_EQ(column(6), six);
  EXPECT_FALSE(form.dirtyflag);
}

TEST_F(gridbench, draggedrowmovedwithoutundostate) {
  grid.setcell(namecol, 5, "fifth");
  grid.setcell(4, 5, "x");
  const int entries = form.undostatelist.count();
  // The rows between make room: the row named 1 goes from 3 to 4 and the row named 2 from 4 to 5.
  view->verticalHeader()->moveSection(4, 2);  // grid row 5 onto row 3
  EXPECT_EQ(grid.cell(namecol, 3), "fifth");
  EXPECT_EQ(grid.cell(4, 3), "x");
  EXPECT_EQ(grid.cell(namecol, 4), "1");
  EXPECT_EQ(grid.cell(namecol, 5), "2");
  EXPECT_EQ(grid.cell(0, 3), "1");  // the header column keeps its numbers
  EXPECT_TRUE(form.dirtyflag);
  // Unlike a column move, a row move adds no undo state.
  EXPECT_EQ(form.undostatelist.count(), entries);
  view->verticalHeader()->moveSection(2, 0);  // not onto the type row
  EXPECT_EQ(grid.cell(namecol, 3), "fifth");
  EXPECT_EQ(grid.cell(0, typerow), "Type");
}

TEST_F(gridbench, clickmodes) {
  form.dragRadio->setChecked(true);
  EXPECT_TRUE(view->dragging());
  EXPECT_TRUE(view->horizontalHeader()->sectionsMovable());
  EXPECT_FALSE(view->selection().contains(4, 3));  // nothing until a cell is clicked
  form.MainGridCellClick(5, 7);
  EXPECT_EQ(view->selection(), Tgridselection::cellrange(5, 7, 5, 7));

  // A block of columns 4 to 6 and rows 3 to 8. Switching to select mode drops the rows and widens
  // it to the whole columns.
  view->setselection(Tgridselection::cellrange(4, 3, 6, 8));
  form.selectRadio->setChecked(true);
  EXPECT_FALSE(view->dragging());
  EXPECT_FALSE(view->verticalHeader()->sectionsMovable());
  EXPECT_EQ(view->selection().mode(), Tselectmode::columns);
  EXPECT_EQ(view->selection().marked(), (std::set<int>{4, 5, 6}));
  form.MainGridCellClick(5, 7);
  EXPECT_EQ(view->selection(), Tgridselection::cellrange(5, 7, 5, 7));
}

TEST_F(gridbench, headerclicksswitchbetweenrowsandcolumns) {
  // A row selection runs to the last column and a column selection to the last row, so the
  // expected selections need these limits.
  const int lastrow = grid.rowcount() - 1, lastcol = grid.colcount() - 1;
  // The arguments are column and row: (0, 5) is the header of row 5 and (6, 0) that of column 6.
  form.MainGridFixedCellClick(0, 5);
  EXPECT_EQ(view->selection(), Tgridselection::rows(5, 5, lastcol));
  form.MainGridFixedCellClick(6, 0);
  EXPECT_EQ(view->selection(), Tgridselection::columns({6}, lastrow));
  form.MainGridFixedCellClick(0, 8);
  EXPECT_EQ(view->selection(), Tgridselection::rows(8, 8, lastcol));
  // Within row selection the view's own header selection holds.
  view->setselection(Tgridselection::rows(3, 6, lastcol));
  form.MainGridFixedCellClick(0, 9);
  EXPECT_EQ(view->selection(), Tgridselection::rows(3, 6, lastcol));
}

TEST_F(gridbench, viewgroup) {
  // The separator is shared by the whole program, so it is set to a known value here and put back
  // for the tests that follow.
  char saved = decimalseparator();
  setdecimalseparator('.');
  grid.setcell(4, 3, "3.14159");
  form.decimalCombo->setCurrentText("2");
  EXPECT_EQ(shown(4, 3), "3.14");
  // The setting affects display only: with "-" the stored digits appear again in full.
  form.decimalCombo->setCurrentText("-");
  EXPECT_EQ(shown(4, 3), "3.14159");
  setdecimalseparator(saved);

  form.squareCheck->setChecked(true);
  EXPECT_TRUE(view->delegate().binaryview());
  form.bandCheck->setChecked(true);
  EXPECT_TRUE(view->alternatingRowColors());
  form.bandCheck->setChecked(false);
  EXPECT_FALSE(view->alternatingRowColors());
}

TEST_F(gridbench, rowheaderdrawsthesymbol) {
  // The header has to be shown and laid out before it can be grabbed with sensible section
  // positions.
  form.show();
  bench.processevents();
  grid.setcell(colorcol, 5, "Red");
  grid.setcell(symbolcol, 5, "Fill square");
  bench.processevents();
  QHeaderView* header = view->verticalHeader();
  QImage image = header->viewport()->grab().toImage();
  const int y = header->sectionViewportPosition(4), h = header->sectionSize(4), w = header->width();
  // Seven pixels in from the right edge at half the row's height lies inside the symbol, which is
  // filled in the row's colour.
  EXPECT_EQ(image.pixel(w - 7, y + h / 2), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(w - 7, header->sectionViewportPosition(5) + h / 2), 0xFF000000u);  // the dot below
}

TEST_F(gridbench, dropdowneditorsopenonthefirstclick) {
  form.rowAttribCheck->setChecked(true);
  form.show();
  bench.processevents();
  // Clicks the middle of a cell and returns the combo box now open in the viewport, or null if
  // there is none.
  auto clickon = [&](int c, int r) {
    QRect cell = view->visualRect(grid.index(r - 1, c - 1));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, cell.center(), view->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &event);
    }
    bench.processevents();
    return view->viewport()->findChild<QComboBox*>();
  };
  QComboBox* editor = clickon(2, 4);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->count(), 25);
  EXPECT_EQ(editor->currentText(), "Dot");
  editor->hidePopup();
  // The user picks from the list.
  editor->setCurrentIndex(editor->findText("Star"));
  // Changing the index from code does not send activated, which Qt reserves for a choice by the
  // user, so it is emitted here.
  emit editor->activated(editor->currentIndex());
  bench.processevents();
  EXPECT_EQ(grid.cell(2, 4), "Star");
  // The choice is recorded for undo like a typed edit.
  EXPECT_EQ(form.undostatelist[form.undopt].cellstring, "Star");
  // This also shows that the first editor is gone, as findChild would still find it.
  EXPECT_EQ(clickon(4, 5), nullptr);  // a data cell opens no list
}

// Ctrl+click on column headers marks columns apart, as "regress D on B" needs; Shift+click extends.
TEST_F(gridbench, ctrlclickmarksseparatecolumns) {
  form.show();
  bench.processevents();
  // Letters count from the first data column, which is A. Ctrl adds D to B, and Shift on F then
  // marks D to F, so B, D, E and F end up marked and C stays out.
  const int B = firstdatacol + 1, D = firstdatacol + 3, F = firstdatacol + 5;
  clickheader(B, Qt::NoModifier);
  EXPECT_EQ(view->selection().mode(), Tselectmode::columns);
  EXPECT_EQ(view->selection().marked(), (std::set<int>{B}));
  clickheader(D, Qt::ControlModifier);
  EXPECT_EQ(view->selection().mode(), Tselectmode::columns);
  EXPECT_EQ(view->selection().marked(), (std::set<int>{B, D}));
  clickheader(F, Qt::ShiftModifier);
  // From the last column clicked, keeping the others marked.
  EXPECT_EQ(view->selection().marked(), (std::set<int>{B, D, D + 1, F}));
}

// Columns marked apart by Ctrl+click reach a command as the columns marked, as "cols:B,D" does:
// the summary of B and D, not of B to D.
TEST_F(gridbench, ctrlclickedcolumnsreachthecommand) {
  // The first line goes to the name row and the three value lines below it.
  const char* sheet = "a\tb\tc\td\n1\t2\t100\t5\n2\t4\t200\t7\n3\t6\t300\t9";
  bench.fill(sheet, firstdatacol, namerow);
  form.show();
  bench.processevents();
  clickheader(firstdatacol + 1, Qt::NoModifier);
  clickheader(firstdatacol + 3, Qt::ControlModifier);
  ASSERT_EQ(bench.command("Univariate/Summary statistics").status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle());
  const QString clicked = resultstext(bench.commandwindow());

  // The same sheet in a second workbench, with the selection given as text. Equal results mean
  // that both ways of selecting reach the command alike.
  workbench typed;
  typed.fill(sheet, firstdatacol, namerow);
  ASSERT_TRUE(typed.select("cols:B,D"));
  ASSERT_EQ(typed.command("Univariate/Summary statistics").status, workbench::outcome::ran);
  ASSERT_TRUE(typed.waitidle());
  EXPECT_EQ(clicked, resultstext(typed.commandwindow()));
  // The means of b (2, 4, 6) and d (5, 7, 9), and nothing of c.
  EXPECT_TRUE(clicked.contains("\tb\td")) << clicked.toStdString();
  EXPECT_TRUE(clicked.contains("Mean\t4\t7")) << clicked.toStdString();
  // 200 is both a value of c and its mean, (100 + 200 + 300) / 3, so it would appear if the
  // columns between B and D were taken along.
  EXPECT_FALSE(clicked.contains("200")) << clicked.toStdString();
  EXPECT_TRUE(bench.messages().texts().empty());
}

// Typing a value and Enter moves down, so that "1 Enter 2 Enter 3 Enter" fills three rows.
TEST_F(gridbench, entermovesdown) {
  form.show();
  bench.processevents();
  const int c = firstdatacol + 1, r = firstdatarow + 2;
  view->setfocuscell(c, r);
  ASSERT_EQ(view->focuscell(), QPoint(c, r));
  for (const char* value : {"1", "2", "3"}) {
    QWidget* target = view;
    // The first key goes to the view, which opens an editor. From then on the keys, Enter
    // included, must go to that editor, as they would for a user who keeps typing.
    for (QChar ch : QString::fromLatin1(value)) {
      QKeyEvent press(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &press);
      if (auto* editor = view->viewport()->findChild<QLineEdit*>()) target = editor;
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &enter);
    bench.processevents();
  }
  EXPECT_EQ(grid.cell(c, r), "1");
  EXPECT_EQ(grid.cell(c, r + 1), "2");
  EXPECT_EQ(grid.cell(c, r + 2), "3");
  // Three values were entered from row r on, so the focus has moved to r + 3.
  EXPECT_EQ(view->focuscell(), QPoint(c, r + 3));
  // Enter on a cell that is not being edited moves down too.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(view, &enter);
  EXPECT_EQ(view->focuscell(), QPoint(c, r + 4));
}

TEST_F(gridbench, redohasitsshortcuts) {
  auto* redo = form.menuBar()->findChild<QAction*>(QStringLiteral("MenuItemRedo"));
  ASSERT_TRUE(redo);
  // The order counts: Qt treats the first shortcut as the primary one and shows it in the menu.
  EXPECT_EQ(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                                    QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
}

}  // namespace test_gridevents
