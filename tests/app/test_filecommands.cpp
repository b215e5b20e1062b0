/*
 * Drives the main window's file commands through a workbench and checks what they leave in the
 * sheet, path, caption, changed flag and undo list. The tests write small files into a temporary
 * directory and open them directly, by the menu, by a drop or as a startup argument. Answers to
 * dialogs and questions are queued before the command that raises them, and the messages, filters
 * and questions shown are read back afterwards. These records add up until they are cleared, so
 * expected counts are running totals. After an open, expectopened checks a file that was taken
 * over and expectunchanged one that was refused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrl>

#include "analyses/stratigraphy/stratchartUnit.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/startup.h"
#include "fileio/importfileUnit.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "support/filefixture.h"
#include "support/qtprint.h"
#include "support/sheetfiletest.h"
#include "support/workbench.h"

using namespace lumo;
using lumo::test::cancel;
using lumo::test::savefile;
using lumo::test::workbench;

namespace test_filecommands {

// Three lines of tab-separated fields, read into rows 1 to 3 of the grid. The first three fields
// belong to the attribute columns, so the fourth lands in column 4: type "-" in row 1, name X in
// row 2, value 5 in row 3. That is why the tests look at cell (4, 3) for "5". Tests append tag
// lines such as <decimals> to it.
const QByteArray nativefixture = ":\t\t\t-\t\n\t\t\tX\t\nBlack\tDot\tr\t5\t\n";

class filecommands : public test::sheetfiletest {
protected:
  std::vector<QString> shown() { return wb.messages().texts(); }

  // Takes the name first, while the base's file() takes the content first. The result is the path
  // to hand to wb.open().
  QString file(const QString& name, const QByteArray& content) { return sheetfiletest::file(content, name); }
  QByteArray contents(const QString& path) { return bytes(path); }
  // Holds only right after an open, as later edits set the changed flag. The native argument is
  // what the reader must have left in nativefile, on which it depends whether Save writes back
  // without asking.
  void expectopened(const QString& path, bool native) {
    EXPECT_EQ(mf().PathName, path);
    EXPECT_EQ(mf().windowTitle(), QFileInfo(path).fileName());
    EXPECT_FALSE(mf().dirtyflag);
    EXPECT_TRUE(mf().doundo);
    EXPECT_EQ(mf().nativefile, native);
  }
  // A file that was not read leaves the document as it was: its sheet, name, undo history and
  // changed flag.
  struct Tdocument {
    QString path, title, cell;
    bool dirty;
    // The length of the undo list and the position in it. Both are kept because a moved position
    // alone would make the next undo restore another state.
    int states, at;
  };
  // Take this before the command under test. Cell (4, 3) stands for the whole sheet, so a test has
  // to put something recognisable there for a change to show.
  Tdocument document() {
    return {mf().PathName, mf().windowTitle(), cell(4, 3), mf().dirtyflag, int(mf().undostatelist.count()),
            mf().undopt};
  }
  // Recording is compared with true and not with the snapshot: an open that switched it off and
  // then failed must have switched it on again.
  void expectunchanged(const Tdocument& d) {
    EXPECT_EQ(mf().PathName, d.path);
    EXPECT_EQ(mf().windowTitle(), d.title);
    EXPECT_EQ(cell(4, 3), d.cell);
    EXPECT_EQ(mf().dirtyflag, d.dirty);
    EXPECT_EQ(mf().undostatelist.count(), d.states);
    EXPECT_EQ(mf().undopt, d.at);
    EXPECT_TRUE(mf().doundo);
  }
};

// The reader is picked by what the file begins with, not by its extension: a Nexus file is named
// .dat here, and native sheets are named .txt and .XLS.
TEST_F(filecommands, dispatchbycontent) {
  QString nexus =
      file("n.dat", "#NEXUS\nbegin data;\n dimensions ntax=1 nchar=2;\n matrix\ntax 01\n;\nend;\n");
  wb.open(nexus);
  // The taxon goes to the name column 3 and its two characters "01" to columns 4 and 5, so cell
  // (5, 3) holds the second one.
  EXPECT_EQ(cell(3, 3), "tax");
  EXPECT_EQ(cell(5, 3), "1");
  expectopened(nexus, false);

  // Only ".xls" as written is taken for a workbook.
  for (QString name : {"t.txt", "DATA.XLS"}) {
    QString native = file(name, nativefixture);
    wb.open(native);
    EXPECT_EQ(cell(4, 3), "5") << name.toStdString();
    EXPECT_EQ(cell(4, 2), "X") << name.toStdString();
    expectopened(native, true);
  }

  // A sheet beginning with "." has a single name field before the values, so 7 still lands in
  // column 4. It does not count as native, and Save will ask for a name.
  QString old = file("o.txt", ".\tA\nname 7\n");
  wb.open(old);
  EXPECT_EQ(cell(4, 3), "7");
  EXPECT_EQ(cell(1, 3), "Black");  // the attributes normalised after the read
  expectopened(old, false);
  EXPECT_TRUE(shown().empty());

  // Taken by no reader: the text import window on the file, the sheet and the document as they
  // were until the import runs.
  QString none = file("data.xlsx", "hello\n");
  const Tdocument before = document();
  wb.open(none);
  EXPECT_TRUE(shown().empty());
  expectunchanged(before);
  auto* importwindow = mf().findChild<TimportfileForm*>();
  ASSERT_TRUE(importwindow);
  EXPECT_TRUE(importwindow->isVisible());
  EXPECT_EQ(importwindow->filename, none);
  // Only now does the document change: the path, caption and sheet checked as unchanged above are
  // replaced when the import runs.
  importwindow->okButton->click();
  wb.processevents();
  EXPECT_EQ(cell(3, 2), "hello");
  expectopened(none, false);
}

TEST_F(filecommands, excelfiles) {
  grid().setcell(4, 3, "1.5");
  grid().setcell(5, 3, "b");
  // The chosen name has no extension; the type picked with it supplies one, so the file written is
  // book.xls.
  wb.messages().queue(savefile{dir.filePath("book"), "Excel (*.xls)"});
  mf().MenuSaveAsClick();
  QString book = dir.filePath("book.xls");
  EXPECT_EQ(mf().windowTitle(), "book.xls");
  EXPECT_FALSE(mf().nativefile);

  // Opened with the settings answered: the sheet from grid cell (1, 1), as it was written.
  mf().initializeGrid();
  // The controls are found by object name while the dialog is open. With these two choices the
  // workbook's first cell goes to grid cell (1, 1), so 1.5 comes back in (4, 3), where it was
  // entered before the grid was emptied.
  wb.messages().queue(test::dialogaction([](QDialog& d) {
    d.findChild<QRadioButton*>("rowcolorRadio")->click();
    d.findChild<QRadioButton*>("columntypeRadio")->click();
    d.findChild<QPushButton*>("okButton")->click();
  }));
  wb.open(book);
  EXPECT_EQ(cell(4, 3), "1.5");
  EXPECT_EQ(cell(5, 3), "b");
  // The row's name was written to the workbook along with the data and returns in the name column.
  EXPECT_EQ(cell(3, 3), "1");
  expectopened(book, false);

  // With the settings cancelled the file goes to the text import, which refuses a workbook's binary
  // bytes with a message; the sheet stays.
  const Tdocument opened = document();
  wb.messages().queue(
      test::dialogaction([](QDialog& d) { d.findChild<QPushButton*>("cancelButton")->click(); }));
  wb.open(book);
  EXPECT_EQ(shown(), std::vector<QString>{"Error: \"book.xls\" is not a text file"});
  expectunchanged(opened);
  EXPECT_FALSE(mf().findChild<TimportfileForm*>());
  // A text file named .xls (as some programs write them) opens in the import window.
  QString tabbed = file("tabbed.xls", "a\tb\r\n");
  // The refusal of book.xls is still recorded and would otherwise be counted with the messages
  // that follow.
  wb.messages().clear();
  wb.messages().queue(
      test::dialogaction([](QDialog& d) { d.findChild<QPushButton*>("cancelButton")->click(); }));
  wb.open(tabbed);
  auto* importwindow = mf().findChild<TimportfileForm*>();
  ASSERT_TRUE(importwindow);
  EXPECT_EQ(importwindow->filename, tabbed);
  // This window has to be gone before the end of the test, where findChild must come back empty to
  // show that no import was started.
  importwindow->close();
  wb.processevents();
  wb.messages().clear();

  // A text file by that name: the error, nothing imported, and the document as it was.
  QString text = file("x.xls", "a\tb\r\n1\t2\r\n");
  const Tdocument before = document();
  // Accepting the settings commits to the workbook reader, so its failure ends in an error.
  // Cancelling them, as above, is what leads to the text import.
  wb.messages().queue(test::dialogaction([](QDialog& d) { d.findChild<QPushButton*>("okButton")->click(); }));
  wb.open(text);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_TRUE(shown()[0].startsWith("Error: ")) << shown()[0].toStdString();
  EXPECT_FALSE(mf().findChild<TimportfileForm*>());
  expectunchanged(before);
}

// The type chosen in the dialog decides both format and extension: t.csv saved as text becomes
// t.txt.
TEST_F(filecommands, textandrtfsaved) {
  grid().setcell(4, 3, "1");
  wb.messages().queue(savefile{dir.filePath("t.csv"), "Text (*.txt)"});
  mf().MenuSaveAsClick();
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_TRUE(contents(dir.filePath("t.txt")).startsWith("\xFF\xFE"));
  EXPECT_EQ(mf().windowTitle(), "t.txt");
  wb.messages().queue(savefile{dir.filePath("t"), "Rich text (*.rtf)"});
  mf().MenuSaveAsClick();
  EXPECT_TRUE(contents(dir.filePath("t.rtf")).startsWith("{\\rtf1"));
  EXPECT_EQ(mf().windowTitle(), "t.rtf");
  EXPECT_FALSE(mf().nativefile);
}

TEST_F(filecommands, openedsheetkeepsitswidthsandhiddenattributes) {
  // The widths listed in the file begin at column 4. Column 5 has none and gets 80.
  QString native = file("w.dat", nativefixture + "<colwidths 120 >\n<decimals>1\n");
  // Widens an attribute column first, so that the zero widths below show that opening hides these
  // columns again.
  mf().MainGrid->setcolwidth(1, 100);
  wb.open(native);
  EXPECT_EQ(mf().MainGrid->colwidth(4), 120);
  EXPECT_EQ(mf().MainGrid->colwidth(5), 80);
  for (int c : {1, 2, 3})
    EXPECT_EQ(mf().MainGrid->colwidth(c), 0) << c;
  EXPECT_EQ(mf().decimalCombo->currentText(), "1");
  // The file has a single data row; the sheet still gets 40 rows.
  EXPECT_EQ(grid().rowcount(), 40);
}

// Three kinds of path that cannot be read as a file: one that does not exist, a directory and a
// named pipe.
TEST_F(filecommands, unreadablepathchangesnothing) {
  QString native = file("a.dat", nativefixture);
  wb.open(native);
  // Opening cleared the flag. It is set again so that a failed open that resets it would be
  // noticed.
  mf().dirtyflag = true;
  QString fifo = dir.filePath("fifo");
  // Opening a pipe for reading blocks until a writer appears, and there is none here. If the
  // program tried it, the test would hang instead of failing.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  for (QString path : {dir.filePath("none.dat"), dir.path(), fifo}) {
    wb.messages().clear();
    wb.open(path);
    EXPECT_EQ(shown(), std::vector<QString>{"Error: Could not open file"}) << path.toStdString();
    EXPECT_EQ(cell(4, 3), "5");
    EXPECT_EQ(mf().PathName, native);
    EXPECT_EQ(mf().windowTitle(), "a.dat");
    EXPECT_TRUE(mf().dirtyflag);
  }
}

TEST_F(filecommands, failedreadleavesthedocument) {
  wb.typeincell(4, 3, "mine");
  const Tdocument before = document();
  // The sheet part of the file is valid and the bad tag comes last, so the reader fails when it
  // has already seen a complete sheet. None of that may reach the document.
  QString bad = file("bad.dat", nativefixture + "<decimals>x\n");
  wb.open(bad);
  EXPECT_EQ(shown(), std::vector<QString>{"Error: 'x' is not a valid integer value"});
  expectunchanged(before);
  // Save asks for a name instead of writing over the file.
  wb.messages().queue(cancel{});
  mf().MenuSaveClick();
  // One entry is recorded for each file dialog, so a size of 1 means that Save asked.
  EXPECT_EQ(wb.messages().filters.size(), 1u);
  EXPECT_TRUE(contents(bad).endsWith("<decimals>x\n"));

  // 7 is a valid integer and still refused, unlike the x above. The tree line names 150, while the
  // sheet in the file has one data row.
  for (QByteArray line : {"<decimals>7\n", "<tree 1 = ( 1 : 1  150 : 1 ) : 1  >\n"}) {
    wb.messages().clear();
    wb.open(file("bad2.dat", nativefixture + line));
    EXPECT_EQ(shown().size(), 1u) << line.constData();
    expectunchanged(before);
  }
}

// The number of recorded filters tells whether Save asked: 1 after the Nexus file, still 1 after
// the native file, 2 once the caption differs.
TEST_F(filecommands, savegoesbackonlytoanativefile) {
  QString nexus =
      file("n.nex", "#NEXUS\nbegin data;\n dimensions ntax=1 nchar=1;\n matrix\ntax 1\n;\nend;\n");
  wb.open(nexus);
  QByteArray before = contents(nexus);
  wb.messages().queue(cancel{});
  mf().MenuSaveClick();
  EXPECT_EQ(wb.messages().filters.size(), 1u);
  EXPECT_EQ(contents(nexus), before);

  // A native file goes back where it came from, without a dialog.
  QString native = file("a.dat", nativefixture);
  wb.open(native);
  grid().setcell(4, 3, "6");
  // Writing to the grid directly does not pass through the editing that marks a change, so the
  // flag is set by hand.
  mf().dirtyflag = true;
  mf().MenuSaveClick();
  EXPECT_EQ(wb.messages().filters.size(), 1u);
  EXPECT_FALSE(mf().dirtyflag);
  EXPECT_TRUE(contents(native).contains("\tr\t6\t"));

  // Once the caption names another file, Save asks.
  mf().setWindowTitle("other.dat");
  wb.messages().queue(cancel{});
  mf().MenuSaveClick();
  EXPECT_EQ(wb.messages().filters.size(), 2u);
}

TEST_F(filecommands, saveas) {
  grid().setcell(4, 3, "1.5");
  mf().dirtyflag = true;
  // The suggested name is put together from savedir and this name, as the check of initials shows.
  mf().PathName = "Untitled";
  mf().savedir = dir.path();
  wb.messages().queue(savefile{dir.filePath("results.csv"), "LUMO (*.dat)"});
  mf().MenuSaveAsClick();
  EXPECT_EQ(wb.messages().filters,
            std::vector<QString>{
                "LUMO (*.dat);;Text (*.txt);;Excel (*.xls);;Nexus (*.nex);;TPS (*.tps);;NTSYS (*.nts);;"
                "FASTA (*.fas);;Rich text (*.rtf);;RASC (*.dic)"});
  EXPECT_EQ(wb.messages().initials, std::vector<QString>{dir.filePath("Untitled")});
  QString dat = dir.filePath("results.dat");
  EXPECT_TRUE(contents(dat).startsWith(":\t"));
  // The extension typed by the user is replaced, not kept beside the new one.
  EXPECT_FALSE(QFile::exists(dir.filePath("results.csv")));
  EXPECT_EQ(mf().PathName, dat);
  EXPECT_EQ(mf().windowTitle(), "results.dat");
  EXPECT_FALSE(mf().dirtyflag);
  EXPECT_EQ(mf().savedir, dir.path());

  // The first type is the one preselected; another type forces its own extension.
  wb.messages().queue(savefile{dir.filePath("tree.dat"), "Nexus (*.nex)"});
  mf().MenuSaveAsClick();
  EXPECT_TRUE(contents(dir.filePath("tree.nex")).startsWith("#NEXUS"));
  EXPECT_EQ(mf().windowTitle(), "tree.nex");
  wb.messages().queue(cancel{});
  mf().MenuSaveClick();
  // Two dialogs from Save As and one from Save: a sheet last saved as Nexus is not written back
  // without asking.
  EXPECT_EQ(wb.messages().filters.size(), 3u);

  // A failed write keeps the caption and the changed flag.
  mf().dirtyflag = true;
  wb.messages().queue(savefile{dir.filePath("no such folder/x"), "LUMO (*.dat)"});
  mf().MenuSaveAsClick();
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_EQ(mf().windowTitle(), "tree.nex");
  EXPECT_TRUE(mf().dirtyflag);
  // Unlike the caption, the path has already moved to the chosen name, with its extension added,
  // when the write fails.
  EXPECT_EQ(mf().PathName, dir.filePath("no such folder/x.dat"));
}

TEST_F(filecommands, saveonuntitledasks) {
  grid().setcell(4, 3, "1");
  wb.messages().queue(cancel{});
  mf().MenuSaveClick();
  EXPECT_EQ(wb.messages().filters.size(), 1u);
  EXPECT_EQ(mf().windowTitle(), "Untitled");
}

TEST_F(filecommands, newasksonlyaboutchanges) {
  grid().setcell(4, 3, "1");
  mf().dirtyflag = true;
  // A queued bool answers the next question: false is no and leaves the sheet, true is yes.
  wb.messages().queue(false);
  mf().MenuNewClick();
  EXPECT_EQ(wb.messages().questions,
            std::vector<QString>{"There are unsaved changes. Do you really want to delete all?"});
  EXPECT_EQ(cell(4, 3), "1");
  wb.messages().queue(true);
  mf().MenuNewClick();
  EXPECT_EQ(cell(4, 3), "");
  EXPECT_EQ(mf().PathName, "Untitled");
  EXPECT_EQ(mf().windowTitle(), "Untitled");
  EXPECT_FALSE(mf().dirtyflag);
  mf().MenuNewClick();
  // The third New found nothing changed, so the count stays at the two questions asked before.
  EXPECT_EQ(wb.messages().questions.size(), 2u);
}

TEST_F(filecommands, openasksonlywhenundocannotbringthesheetback) {
  QString native = file("a.dat", nativefixture);
  grid().setcell(4, 3, "kept");
  mf().dirtyflag = true;
  // The sheet has unsaved changes, but it is small enough to be kept in the undo list, so it is
  // replaced without a question.
  wb.open(native);
  EXPECT_TRUE(wb.messages().questions.empty());
  EXPECT_EQ(cell(4, 3), "5");

  // With 1001 rows the sheet can no longer be brought back by undo, and opening over unsaved
  // changes has to ask first.
  grid().setrowcount(1001);
  grid().setcell(4, 1000, "big");
  mf().dirtyflag = true;
  wb.messages().queue(false);
  wb.open(native);
  EXPECT_EQ(wb.messages().questions.size(), 1u);
  EXPECT_EQ(cell(4, 1000), "big");
  EXPECT_TRUE(mf().dirtyflag);
  wb.messages().queue(true);
  wb.open(native);
  expectopened(native, true);
}

TEST_F(filecommands, undobringsbackthesheetbeforenewandopen) {
  wb.typeincell(4, 3, "before");
  mf().dirtyflag = false;  // as if saved
  mf().MenuNewClick();
  EXPECT_TRUE(wb.messages().questions.empty());
  EXPECT_EQ(cell(4, 3), "");
  // New records the sheet before emptying it, which is why it may go ahead without a question
  // here.
  mf().undo();
  EXPECT_EQ(cell(4, 3), "before");

  QString native = file("a.dat", nativefixture);
  wb.open(native);
  EXPECT_EQ(mf().windowTitle(), "a.dat");
  EXPECT_EQ(cell(4, 3), "5");
  mf().undo();
  EXPECT_EQ(cell(4, 3), "before");
  // Redo needs the opened sheet to have been recorded as well, not just the one it replaced.
  mf().redo();
  EXPECT_EQ(cell(4, 3), "5");
  EXPECT_EQ(mf().windowTitle(), "a.dat");
}

TEST_F(filecommands, failedopenkeepsrecording) {
  wb.typeincell(4, 3, "before");
  wb.open(file("bad.dat", nativefixture + "<decimals>x\n"));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_TRUE(mf().doundo);
  EXPECT_EQ(cell(4, 3), "before");
  int entries = mf().undostatelist.count();
  // Moves column 5 onto column 4, a command that records one state. If the failed open had left
  // recording off, the count would not grow and the undo below would have nothing to take back.
  mf().MainGridBeforeColumnDrop(5, 4);
  EXPECT_EQ(mf().undostatelist.count(), entries + 1);
  mf().undo();
  EXPECT_EQ(cell(4, 3), "before");
}

TEST_F(filecommands, openmenu) {
  QString native = file("a.dat", nativefixture);
  mf().opendir = dir.path();
  wb.messages().queue(native);
  mf().MenuOpenClick();
  EXPECT_EQ(
      wb.messages().filters,
      std::vector<QString>{
          "All files (*.*);;LUMO files (*.dat);;Text files (*.txt);;CSV files (*.csv);;Excel files (*.xls)"});
  EXPECT_EQ(wb.messages().initials, std::vector<QString>{dir.path()});
  expectopened(native, true);
  wb.messages().queue(cancel{});
  mf().MenuOpenClick();
  // A cancelled dialog leaves the file opened before in place.
  expectopened(native, true);
}

TEST_F(filecommands, droppedfileopens) {
  QString native = file("dropped.dat", nativefixture);
  QMimeData mime;
  // Two files are dropped and the first is opened. The second does not exist, so trying it would
  // not end with the state checked below.
  mime.setUrls({QUrl::fromLocalFile(native), QUrl::fromLocalFile(dir.filePath("second.dat"))});
  // Qt delivers drag and drop over a scrolling view to its viewport, so the events are sent there.
  QWidget* target = mf().MainGrid->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_EQ(cell(4, 3), "5");
  expectopened(native, true);
}

TEST_F(filecommands, commandlinefilerestoresthechart) {
  QString path = file("chart.dat",
                      ":\t\t\t-\t-\t\n\t\t\tdepth\tx\t\nBlack\tDot\t1\t1\t2\t\nBlack\tDot\t2\t3\t4\t\n"
                      "<stratchart 375 0.5 100 -1 \"Arial\" 10 11 >\n"
                      "<stratpanel 100 \"core 1\" 1 0 1 3 -1 0 0  >\n");
  // The list is laid out like a command line, program name first and file second.
  openstartupfile(mf(), {"lumo", path});
  // The chart's tags come back as a window: 375, 0.5 and 100 are its height, bottom and top level,
  // and the stratpanel line becomes its one graph with the title "core 1".
  TstratchartForm& chart = *stratchartForm();
  EXPECT_EQ(chart.chartheight, 375);
  EXPECT_EQ(chart.bottomlevel, 0.5);
  EXPECT_EQ(chart.toplevel, 100);
  EXPECT_TRUE(chart.isVisible());
  ASSERT_EQ(chart.graphs.size(), 1u);
  EXPECT_EQ(chart.graphs[0]->titleEdit->text(), "core 1");
  expectopened(path, true);
  // Without a file argument nothing is opened and no message appears.
  openstartupfile(mf(), {"lumo"});
  EXPECT_TRUE(shown().empty());
}

}  // namespace test_filecommands
