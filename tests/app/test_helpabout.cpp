/*
 * Checks the help windows, the copy button, the text form of results and the About box. A small
 * hand-built command window supplies a grid, a report and the bottom panel whose buttons are
 * pressed. Ownership is the common thread: help windows are children of the window that opened
 * them, and closing destroys them, which the tests observe through QPointers after running the
 * event loop. The help address comes from a setting that the tests read and change.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/aboutUnit.h"
#include "app/bottompanel.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "support/helpbase.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_helpabout {

// A command window as the command windows are built: a content layout with a tab of a result grid
// and a tab of a report, and the bottom panel.
struct testwindow {
  // The initialisers run in this order, so window and content must exist before the members
  // parented to them. The QPointer turns null when the window deletes itself on closing.
  QPointer<QWidget> window = new QWidget;
  QWidget* content = new QWidget(window);
  QTabWidget* tabs = new QTabWidget(content);
  // Created without a parent; adding it to the tabs makes it part of the window, which then
  // deletes it. The same goes for the report.
  Tresultgrid* grid = new Tresultgrid;
  Treportview* report = new Treportview;
  Tbottompanel* panel = new Tbottompanel(window, content, "boxcox.html");

  testwindow() {
    window->setAttribute(Qt::WA_DeleteOnClose);
    grid->setObjectName("resultGrid");
    report->setObjectName("reportText");
    tabs->addTab(grid, "Table");
    tabs->addTab(report, "Report");
    (new QVBoxLayout(content))->addWidget(tabs);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(content);
    layout->addWidget(panel);
    grid->setsize(2, 2);
    grid->setfixedrows(1);
    // Cells takes column, then row, so the first row reads Sample, Mean.
    grid->Cells(0, 0) = "Sample";
    grid->Cells(1, 0) = "Mean";
    grid->Cells(0, 1) = "x";
    grid->Cells(1, 1) = "1.5";
    // On copying, the ind tag becomes a tab, br a line break and the entity a plain "<", which
    // gives two lines: N, 4 and p, < 0.05.
    report->settext("<b>N</b><ind x=100>4<br>p<ind x=100>&lt; 0.05");
    window->show();
  }
  // If a test has closed the window, the pointer is null and the delete does nothing.
  ~testwindow() { delete window; }
};

// Looks at direct children only, so the result also shows who owns the help windows.
std::vector<ThelpForm*> helpwindows(QWidget* owner) {
  std::vector<ThelpForm*> out;
  for (QObject* o : owner->children())
    if (auto* h = qobject_cast<ThelpForm*>(o)) out.push_back(h);
  return out;
}

TEST_F(helptest, baseaddresssettingwithdefault) {
  EXPECT_EQ(helpbase(), "http://help.test/");
  QSettings().setValue("help/base", "http://help.test/manual");
  // The slash is added when the setting lacks one, so that a page name can simply be appended.
  EXPECT_EQ(helpbase(), "http://help.test/manual/");
  QSettings().remove("help/base");
  EXPECT_EQ(helpbase(), installedhelpbase());
  EXPECT_EQ(helpbase(), "qrc:/manual/");
  QSettings().setValue("help/base", "/usr/share/doc/lumo/manual");
  // A plain absolute path is turned into a file address, again with the closing slash.
  EXPECT_EQ(helpbase(), "file:///usr/share/doc/lumo/manual/");
}

TEST_F(helptest, eachhelppressmakesahelpwindowownedbythewindow) {
  workbench bench;
  testwindow w;
  w.panel->helpButton->click();
  w.panel->helpButton->click();
  std::vector<ThelpForm*> help = helpwindows(w.window);
  ASSERT_EQ(help.size(), 2u);
  EXPECT_NE(help[0], help[1]);
  // A raw pointer cannot tell that its window was destroyed, so the windows are watched through
  // QPointers.
  std::vector<QPointer<ThelpForm>> alive;
  for (ThelpForm* h : help) {
    EXPECT_EQ(h->address(), "http://help.test/boxcox.html");
    EXPECT_EQ(h->windowTitle(), "Help");
    EXPECT_TRUE(h->isWindow());
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->size(), QSize(800, 500));
    EXPECT_EQ(h->WebBrowser1, nullptr);  // no browser without a display
    alive.emplace_back(h);
  }

  // Closing one help window destroys it; closing the owner destroys the other.
  help[0]->close();
  // Destruction after a close waits for the event loop, so the checks would come too early without
  // this.
  bench.processevents();
  EXPECT_TRUE(alive[0].isNull());
  EXPECT_FALSE(alive[1].isNull());
  // Closes the owning window itself, and the remaining help window goes with it as its child.
  w.panel->closeButton->click();
  bench.processevents();
  EXPECT_TRUE(w.window.isNull());
  EXPECT_TRUE(alive[1].isNull());
}

TEST_F(helptest, openhelpshowsthemanualfromthemainwindow) {
  workbench bench;
  TmainForm& main = bench.mainform();
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(bench.command("Help/Open Help").status, workbench::outcome::ran);
  // From the menu the owner is the main window, and here too a second call opens a second window.
  std::vector<ThelpForm*> help = helpwindows(&main);
  ASSERT_EQ(help.size(), 2u);
  EXPECT_NE(help[0], help[1]);
  for (ThelpForm* h : help) {
    EXPECT_EQ(h->address(), "http://help.test/index.html");
    EXPECT_TRUE(h->isVisible());
  }
}

TEST_F(helptest, copyputsthetabinviewontheclipboard) {
  workbench bench;
  testwindow w;
  QClipboard* clip = QGuiApplication::clipboard();
  w.panel->copyButton->click();
  // The grid ends each row with a line break, the last one included, while the report below has
  // none after its last line.
  EXPECT_EQ(clip->text(), "Sample\tMean\r\nx\t1.5\r\n");
  w.tabs->setCurrentIndex(1);
  w.panel->copyButton->click();
  EXPECT_EQ(clip->text(), "N\t4\r\np\t< 0.05");

  int calls = 0;
  // A handler set on the panel replaces the default copy, so the clipboard must keep the marker
  // text set next.
  w.panel->copyhandler = [&] { ++calls; };
  clip->setText("unchanged");
  w.panel->copyButton->click();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clip->text(), "unchanged");
}

TEST_F(helptest, resultstextasthetoolsprintit) {
  workbench bench;
  testwindow w;
  // Covers both tabs, not just the one in view. Each part is headed by its kind and object name,
  // which is why the constructor sets those names.
  EXPECT_EQ(resultstext(w.window),
            "## grid resultGrid\nSample\tMean\r\nx\t1.5\r\n"
            "## report reportText\nN\t4\r\np\t< 0.05\n");
}

TEST(aboutbox, onceinfrontwithitsfadein) {
  workbench bench;
  TmainForm& main = bench.mainform();
  // Collects the About boxes among the open windows, so a second box would be counted.
  auto aboutboxes = [] {
    std::vector<TaboutForm*> out;
    for (QWidget* w : windowsinorder())
      if (auto* a = qobject_cast<TaboutForm*>(w)) out.push_back(a);
    return out;
  };
  main.show();
  bench.command("Help/About Lumo");
  bench.processevents();
  // Puts the main window in front, so that the second command has to raise the box and not merely
  // find it there.
  main.activateWindow();
  bench.processevents();
  bench.command("Help/About Lumo");  // the same box, brought to the front
  bench.processevents();
  std::vector<TaboutForm*> boxes = aboutboxes();
  ASSERT_EQ(boxes.size(), 1u);
  QPointer<TaboutForm> box = boxes[0];
  EXPECT_EQ(bench.commandwindow(), box.data());
  EXPECT_EQ(box->parent(), &main);
  EXPECT_EQ(box->windowTitle(), "About");
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(QApplication::activeWindow(), box.data());
  EXPECT_TRUE(box->HTMLText->text().contains("the Lumo project"));
  // No address outside the program: the one link opens the built-in manual's index.
  EXPECT_FALSE(box->HTMLText->text().contains("http"));
  EXPECT_TRUE(box->HTMLText->text().contains("href=\"index.html\""));

  auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(box->Circle1->graphicsEffect());
  ASSERT_NE(opacity, nullptr);
  EXPECT_LT(opacity->opacity(), 0.5);  // the fade has just begun; a loaded machine may be a few ms in
  QPropertyAnimation* fade = box->FloatAnimation1;
  EXPECT_EQ(fade->objectName(), "FloatAnimation1");
  EXPECT_EQ(fade->targetObject(), opacity);
  EXPECT_EQ(fade->propertyName(), "opacity");
  EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
  EXPECT_EQ(fade->duration(), 10000);
  EXPECT_EQ(fade->startValue().toDouble(), 0.0);
  EXPECT_EQ(fade->endValue().toDouble(), 1.0);
  // Halfway through 10000 ms a fade from 0 to 1 stands at 0.5. The tolerance allows for the
  // animation running on in the meantime.
  fade->setCurrentTime(5000);
  EXPECT_NEAR(opacity->opacity(), 0.5, 0.1);

  box->closeButton->click();
  bench.processevents();
  EXPECT_TRUE(box.isNull());
  // After the box was destroyed the command has to build a new one and not reach for the old.
  bench.command("Help/About Lumo");
  boxes = aboutboxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0]->isVisible());
  boxes[0]->close();
}

}  // namespace test_helpabout
