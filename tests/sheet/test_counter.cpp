/*
 * Drives the counter window, which keeps a count per selected column of one data row and writes
 * changed counts to the sheet on closing or when another row is opened. A test fills the grid with
 * sheet, selects cells and runs the menu command through open, then counts by buttons or key
 * presses and reads panels, bars, log and grid. Panels are numbered from 1 in panel(), while
 * cpanels and the list from bars start at 0. Tones go to a recorder installed for the life of the
 * fixture.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "analyses/sheet/counterUnit.h"
#include "app/mainUnit.h"
#include "platform/tone.h"
#include "sheet/gridmodel.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_counter {

// Logs the pitch of each tone in place of sounding it, and checks that it lasts 130 milliseconds.
// The vector is borrowed and must outlive the recorder.
struct recorder : platform::toneplayer {
  std::vector<int>* hertz;
  explicit recorder(std::vector<int>* h) : hertz(h) {}
  void play(int h, int milliseconds) override {
    EXPECT_EQ(milliseconds, 130);
    hertz->push_back(h);
  }
};

struct counter : testing::Test {
  workbench bench;
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();
  // Declared before previous, whose initialiser installs a recorder that points here.
  std::vector<int> tones;
  std::unique_ptr<platform::toneplayer> previous =
      platform::settoneplayer(std::make_unique<recorder>(&tones));
  // Puts the earlier player back while tones still exists, as members are destroyed after this
  // body.
  ~counter() override { platform::settoneplayer(std::move(previous)); }

  // Names from "c1" on in the name row, the cells in grid row 3 (the first data row).
  void sheet(int columns, const QString& cells = {}) {
    QString names;
    for (int j = 1; j <= columns; ++j)
      names += (j > 1 ? "\t" : "") + QString("c%1").arg(j);
    // Text after the line break falls in the first data row, and further lines in the rows below.
    bench.fill(names + "\n" + cells, firstdatacol, namerow);
  }
  // Returns null when the command ran but left no counter window, which is how a refused selection
  // shows.
  TcounterForm* open(int left, int top, int right, int bottom) {
    bench.selectcells(left, top, right, bottom);
    EXPECT_EQ(bench.command("Edit/Counter ...").status, workbench::outcome::ran);
    bench.processevents();
    return qobject_cast<TcounterForm*>(bench.commandwindow());
  }
  TcounterForm* open(int columns) {
    return open(firstdatacol, firstdatarow, firstdatacol + columns - 1, firstdatarow);
  }
  static void key(TcounterForm* w, const QString& text) {
    // The key code is 0, so the window can tell the key only by its text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
  }
  static std::vector<int> bars(TcounterForm* w) {
    std::vector<int> out;
    for (Tcpanel* p : w->cpanels)
      out.push_back(p->progressbar->value());
    return out;
  }
  static QStringList log(TcounterForm* w) { return w->Memo1->toPlainText().split('\n', Qt::SkipEmptyParts); }
};

TEST_F(counter, selectionsthatcannotbecounted) {
  sheet(3, "1\t2\t3\n4\t5\t6");
  struct testcase {
    int left, top, right, bottom;
    const char* message;
  };
  // In turn: two rows, the name row, and a data row with attribute columns alone.
  const testcase cases[] = {
      {4, 3, 5, 4, "Must select one row only"},
      {4, namerow, 5, namerow, "Must select one data row"},
      {colorcol, 4, namecol, 4, "Must select one row and at least one data column"},
  };
  for (const testcase& t : cases) {
    SCOPED_TRACE(t.message);
    bench.messages().clear();
    EXPECT_EQ(open(t.left, t.top, t.right, t.bottom), nullptr);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>({QString("Error: ") + t.message}));
  }
}

TEST_F(counter, layoutandcaption) {
  sheet(12);
  bench.fill("1", firstdatacol, 7);
  // The caption names the row as its row header does: grid row 7 is the fifth data row.
  TcounterForm* w = open(firstdatacol, 7, firstdatacol, 7);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Counter, row 5");
  // One panel at 122 plus 140 would make 262, so a narrow window is held at 400.
  EXPECT_EQ(w->width(), 400);
  // Closed and processed before the next open, which would otherwise reuse this window.
  w->close();
  bench.processevents();

  w = open(8);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width(), 8 * 122 + 140);
  w->close();
  bench.processevents();

  w = open(12);
  ASSERT_TRUE(w);
  // Twelve panels are no wider than eight, 8 * 122 + 140 = 1116, because the ninth starts a second
  // row.
  EXPECT_EQ(w->width(), 1116);
  EXPECT_EQ(w->panel(9)->pos(), QPoint(4, 149));
  EXPECT_EQ(w->panel(8)->pos(), QPoint(7 * 122 + 4, 4));
  QStringList captions;
  for (Tcpanel* p : w->cpanels)
    captions << p->plusbutton->text();
  EXPECT_EQ(captions.join(","), "+ 1,+ 2,+ 3,+ 4,+ 5,+ 6,+ 7,+ 8,+ 9,+ 0,+ A,+ B");
  EXPECT_EQ(w->panel(2)->namelabel->text(), "c2");
}

TEST_F(counter, countingbybuttonsandkeys) {
  sheet(3, "2\t5\t3");
  TcounterForm* w = open(3);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Edit1->text(), "10");
  EXPECT_EQ(bars(w), std::vector<int>({20, 50, 30}));

  key(w, "2");
  EXPECT_EQ(w->panel(2)->edit->text(), "6");
  EXPECT_EQ(w->Edit1->text(), "11");
  EXPECT_EQ(bars(w), std::vector<int>({18, 54, 27}));  // Trunc(200/11), Trunc(600/11), Trunc(300/11)
  EXPECT_EQ(log(w), QStringList({"c2"}));

  // Keys past the last panel, capitals and other characters count nothing.
  for (const char* k : {"0", "a", "A", "x", "-", " "})
    key(w, k);
  EXPECT_EQ(w->totalcount, 11);

  w->panel(1)->minusbutton->click();
  EXPECT_EQ(w->panel(1)->edit->text(), "1");
  EXPECT_EQ(log(w), QStringList({"c2", "c1 -"}));
  w->panel(1)->minusbutton->click();
  w->panel(1)->minusbutton->click();  // at 0: nothing
  // Of the last two clicks one took the count from 1 to 0 and the other was ignored, so the total
  // is 9, not 8, and the log gains a single entry.
  EXPECT_EQ(w->panel(1)->count, 0);
  EXPECT_EQ(w->Edit1->text(), "9");
  EXPECT_EQ(log(w), QStringList({"c2", "c1 -", "c1 -"}));
  w->panel(3)->plusbutton->click();
  EXPECT_EQ(w->panel(3)->edit->text(), "4");
}

TEST_F(counter, zerototalgivesemptybarsandletterscountlaterpanels) {
  sheet(11);
  TcounterForm* w = open(11);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Edit1->text(), "0");
  // With a total of 0 there is no share to work out, and the bars stay at 0.
  EXPECT_EQ(bars(w), std::vector<int>(11, 0));
  key(w, "0");
  key(w, "a");
  EXPECT_EQ(w->panel(10)->count, 1);
  EXPECT_EQ(w->panel(11)->count, 1);
  // Panel 11 holds one of two counts, hence 50 percent.
  EXPECT_EQ(bars(w)[10], 50);
}

TEST_F(counter, tones) {
  sheet(13);
  TcounterForm* w = open(13);
  ASSERT_TRUE(w);
  w->panel(1)->plusbutton->click();
  EXPECT_TRUE(tones.empty());  // neither box ticked

  w->beepCheck->setChecked(true);
  // Each panel is a semitone above the one before it, so panel 13 sounds an octave above panel 1.
  for (int j : {1, 2, 12, 13})
    w->panel(j)->plusbutton->click();
  // Trunc(440 * 2^(index / 12)): 440, 466.16, 830.61, 880
  EXPECT_EQ(tones, std::vector<int>({440, 466, 830, 880}));
  tones.clear();
  w->panel(2)->minusbutton->click();
  EXPECT_TRUE(tones.empty());

  // Every 10 only: the total is 4; clicks up to 9 are silent and the tenth sounds its own column.
  w->beepCheck->setChecked(false);
  w->beep10Check->setChecked(true);
  for (int k = 0; k < 5; ++k)
    w->panel(1)->plusbutton->click();
  ASSERT_EQ(w->totalcount, 9);
  EXPECT_TRUE(tones.empty());
  w->panel(3)->plusbutton->click();
  EXPECT_EQ(tones, std::vector<int>({493}));  // 440 * 2^(2/12) = 493.88
}

TEST_F(counter, closingwritesonlythecountsthatchanged) {
  sheet(3, "3.7\t-2\tabc");
  form.undosave(true);  // the fixture as the state an Undo goes back to
  const int undobefore = form.undopt;
  form.dirtyflag = false;

  // Closing without counting leaves the sheet, the undo history and the changed flag alone.
  TcounterForm* w = open(3);
  ASSERT_TRUE(w);
  // Starting counts are cut to whole numbers, 3.7 to 3, and text that is no number counts as 0.
  EXPECT_EQ(w->panel(1)->count, 3);
  EXPECT_EQ(w->panel(2)->count, -2);
  EXPECT_EQ(w->panel(3)->count, 0);
  w->closeButton->click();
  bench.processevents();
  EXPECT_EQ(bench.commandwindow(), nullptr);
  // The cell keeps 3.7 although its panel held 3, since an unchanged count is not written back.
  EXPECT_EQ(grid.cell(4, 3), "3.7");
  EXPECT_EQ(grid.cell(6, 3), "abc");
  EXPECT_EQ(form.undopt, undobefore);
  EXPECT_FALSE(form.dirtyflag);

  w = open(3);
  ASSERT_TRUE(w);
  w->panel(2)->plusbutton->click();
  // Nothing reaches the sheet before closing.
  EXPECT_EQ(grid.cell(5, 3), "-2");
  w->close();
  bench.processevents();
  EXPECT_EQ(grid.cell(4, 3), "3.7");
  EXPECT_EQ(grid.cell(5, 3), "-1");
  EXPECT_EQ(grid.cell(6, 3), "abc");
  EXPECT_TRUE(form.dirtyflag);
  // The write on closing takes a single undo step, so one Undo restores -2.
  EXPECT_EQ(form.undopt, undobefore + 1);
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  EXPECT_EQ(grid.cell(5, 3), "-2");
}

// Counting another row in the open window keeps what was counted for the first.
TEST_F(counter, anotherrowkeepsthecountsofthefirst) {
  sheet(2, "1\t1\n5\t5");
  TcounterForm* w = open(2);
  ASSERT_TRUE(w);
  w->panel(1)->plusbutton->click();
  TcounterForm* again = open(firstdatacol, 4, firstdatacol + 1, 4);
  ASSERT_EQ(again, w);
  // The first row's count, 1 + 1 = 2, is written when the second row is opened, before its values
  // replace those in the panels.
  EXPECT_EQ(grid.cell(4, 3), "2");
  EXPECT_EQ(w->panel(1)->count, 5);
  EXPECT_EQ(w->windowTitle(), "Counter, row 2");
  EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
}

}  // namespace test_counter
