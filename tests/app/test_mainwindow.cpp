#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include "analyses/sheet/expressionUnit.h"
#include "analyses/stratigraphy/stratchartUnit.h"
#include "app/getform.h"
#include "app/mainUnit.h"
#include "fileio/importsettingsUnit.h"
#include "graph/basketUnit.h"
#include "graph/symbitmaps.h"
#include "numlib/randomgenerators.h"
#include "scripting/scriptUnit.h"
#include "scripting/scriptoutputUnit.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_mainwindow {

const QString quitquestion = "There are unsaved changes. Do you really want to quit?";

TEST(programstart, emptyspreadsheetandstate) {
  workbench bench;
  TmainForm& form = bench.mainform();
  Tgridmodel& grid = form.grid();
  EXPECT_EQ(form.windowTitle(), "Untitled");
  EXPECT_EQ(grid.rowcount(), 102);
  EXPECT_EQ(grid.colcount(), 30);
  const std::tuple<int, int, const char*> texts[] = {
      {1, 0, "Color"}, {2, 0, "Symbol"}, {3, 0, "Name"}, {4, 0, "A"},    {29, 0, "Z"},
      {0, 1, "Type"},  {0, 2, "Name"},   {0, 3, "1"},    {0, 101, "99"}, {3, 3, "1"},
      {1, 3, "Black"}, {2, 3, "Dot"},    {4, 1, "-"},    {4, 2, "A"}};
  for (auto [c, r, text] : texts)
    EXPECT_EQ(grid.cell(c, r), text) << c << "," << r;
  EXPECT_EQ(grid.background(1, 3), 0xFF000000u);
  for (auto [c, r] : {std::pair{2, 3}, {3, 3}, {4, 1}, {4, 2}})
    EXPECT_EQ(grid.background(c, r), 0xFFFAEBD7u);

  Tmaingrid* view = form.MainGrid;
  EXPECT_EQ(view->objectName(), "MainGrid");
  for (int r : {1, 2})
    EXPECT_EQ(view->rowheight(r), 0) << r;
  for (int c : {1, 2, 3})
    EXPECT_EQ(view->colwidth(c), 0) << c;
  EXPECT_EQ(view->colwidth(4), 80);
  EXPECT_EQ(view->rowheight(3), 20);
  EXPECT_EQ(view->selection(), Tgridselection::cellrange(4, 3, 4, 3));
  EXPECT_EQ(view->selection().mode(), Tselectmode::cellrange);
  // The focus asked for is (1, 1), a hidden attribute cell; typing at once must reach a cell the user
  // sees, so the focus is on the first data cell.
  EXPECT_EQ(view->focuscell(), QPoint(4, 3));

  EXPECT_FALSE(form.dirtyflag);
  EXPECT_TRUE(form.doundo);
  EXPECT_FALSE(form.first);  // the first undo snapshot, of the empty sheet, is taken at start
  EXPECT_FALSE(form.pasting);
  EXPECT_FALSE(form.getcolumns_silent);
  EXPECT_EQ(form.dictionarynum, 0);
  EXPECT_EQ(form.undopt, 0);
  EXPECT_EQ(form.findstartcol, 4);
  EXPECT_EQ(form.findstartrow, 3);
  EXPECT_TRUE(form.PathName.isEmpty());
  EXPECT_EQ(form.translatenames.size(), 10000u);
  EXPECT_EQ(form.dictionarycode.size(), 3001u);
  EXPECT_EQ(form.dictionaryname.size(), 3001u);
  EXPECT_TRUE(form.landmarkpolygons.empty());
  for (int k = 1; k <= 8; ++k) {
    EXPECT_TRUE(symbitmaps()[k].isNull()) << k;
    EXPECT_TRUE(form.symbitmapnames[k].isEmpty()) << k;
  }
  EXPECT_THROW(symbitmaps()[9], rangeerror);
  EXPECT_THROW(symbitmaps()[0], rangeerror);

  // Nothing changed, so closing asks nothing (the strict handler fails the test on any question).
  EXPECT_TRUE(form.close());
}

TEST(programstart, sharedgeneratorrepeatsfromstarttostart) {
  double firstnormal = 0;
  {
    workbench bench;
    EXPECT_EQ(uniformrandom(), 0.34229876815448457);
    firstnormal = normalrandom();  // leaves its partner cached
    for (int i = 0; i < 10; ++i)
      uniformrandom();
  }
  workbench again;
  EXPECT_EQ(uniformrandom(), 0.34229876815448457);
  EXPECT_EQ(normalrandom(), firstnormal);  // the cached partner of the last run was dropped
}

TEST(programstart, toolbarcontrols) {
  workbench bench;
  TmainForm& form = bench.mainform();
  auto* bar = form.findChild<QWidget*>("toolBar");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->height(), 73);
  form.show();
  bench.processevents();
  // 768 x 576, wider only as far as the menu bar needs to show every menu.
  EXPECT_EQ(form.centralWidget()->height(), 576);
  EXPECT_GE(form.centralWidget()->width(), 768);
  const std::pair<const char*, const char*> groups[] = {
      {"showGroup", "Show"}, {"clickmodeGroup", "Click mode"}, {"editGroup", "Edit"}, {"viewGroup", "View"}};
  for (auto [name, title] : groups) {
    auto* g = form.findChild<QGroupBox*>(name);
    ASSERT_TRUE(g) << name;
    EXPECT_EQ(g->title(), title);
  }
  struct control {
    const char *group, *name, *caption;
    bool checked;
  };
  const control checks[] = {{"showGroup", "rowAttribCheck", "Row attributes", false},
                            {"showGroup", "colAttribCheck", "Column attributes", false},
                            {"clickmodeGroup", "selectRadio", "Select", true},
                            {"clickmodeGroup", "dragRadio", "Drag rows/columns", false},
                            {"viewGroup", "bandCheck", "Bands", false},
                            {"viewGroup", "squareCheck", "Binary", false}};
  for (const control& k : checks) {
    auto* b = form.findChild<QGroupBox*>(k.group)->findChild<QAbstractButton*>(k.name);
    ASSERT_TRUE(b) << k.name;
    EXPECT_EQ(b->text(), k.caption);
    EXPECT_EQ(b->isChecked(), k.checked) << k.name;
  }
  const std::pair<const char*, const char*> buttons[] = {{"cutButton", " Cut"},
                                                         {"copyButton", " Copy"},
                                                         {"pasteButton", " Paste"},
                                                         {"selectallButton", " Select all"}};
  for (auto [name, caption] : buttons) {
    auto* b = form.findChild<QGroupBox*>("editGroup")->findChild<QToolButton*>(name);
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(b->text(), caption);
  }
  auto* view = form.findChild<QGroupBox*>("viewGroup");
  auto* combo = view->findChild<QComboBox*>("decimalCombo");
  ASSERT_TRUE(combo);
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  EXPECT_EQ(items, (QStringList{"-", "0", "1", "2", "3", "4"}));
  EXPECT_EQ(combo->currentText(), "-");
  auto* label = view->findChild<QLabel*>("decimalLabel");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Decimals:");
  auto* recover = view->findChild<QPushButton*>("recoverButton");
  ASSERT_TRUE(recover);
  EXPECT_EQ(recover->text(), "Recover windows");
}

TEST(programstart, sixstartupwindows) {
  workbench bench;
  const std::pair<QWidget*, const char*> windows[] = {
      {getform<TexpressionForm>(&bench.mainform()), "Evaluate expression"},
      {getform<TbasketForm>(&bench.mainform()), "Graphic basket"},
      {getform<TimportsettingsForm>(&bench.mainform()), "Excel import settings"},
      {getform<TstratchartForm>(&bench.mainform()), "Stratigraphic chart"},
      {getform<TscriptForm>(&bench.mainform()), "Scripting"},
      {getform<TscriptoutputForm>(&bench.mainform()), "Script output"}};
  for (auto [w, caption] : windows) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->parent(), &bench.mainform());  // found among those made at start, not new ones
    w->show();
    EXPECT_TRUE(w->close());
    bench.processevents();
    EXPECT_FALSE(w->isVisible());
  }
  // After closing, each is the same window as before.
  EXPECT_EQ(getform<TbasketForm>(&bench.mainform()), windows[1].first);
  EXPECT_EQ(getform<TscriptoutputForm>(&bench.mainform()), windows[5].first);
  EXPECT_EQ(bench.mainform().findChildren<TexpressionForm*>().size(), 1);
}

TEST(programclose, unsavedchangesask) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.show();
  bench.typeincell(4, 3, "5");
  EXPECT_EQ(form.grid().cell(4, 3), "5");
  EXPECT_TRUE(form.dirtyflag);

  bench.messages().queue(false);
  EXPECT_FALSE(form.close());
  EXPECT_EQ(bench.messages().questions, (std::vector<QString>{quitquestion}));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.grid().cell(4, 3), "5");

  bench.messages().queue(true);
  EXPECT_TRUE(form.close());
  EXPECT_EQ(bench.messages().questions.size(), 2u);
  EXPECT_FALSE(form.isVisible());
}

TEST(programclose, typingwritesthecellandmarksthedocument) {
  workbench bench;
  TmainForm& form = bench.mainform();
  bench.typeincell(6, 10, "12");
  EXPECT_EQ(form.grid().cell(6, 10), "12");
  EXPECT_EQ(form.grid().cell(4, 3), "");
  int maxrow = 0, maxcol = 0;
  form.boundgrid(maxrow, maxcol);
  EXPECT_EQ(maxrow, 10);
  EXPECT_EQ(maxcol, 6);
  EXPECT_TRUE(form.dirtyflag);
}

namespace {

// A command window as the command issues make them: destroyed when closed.
class Tprobeform : public QWidget {
public:
  explicit Tprobeform(QWidget* owner) : QWidget(owner, Qt::Window) {
    setAttribute(Qt::WA_QuitOnClose, false);
  }
};
class Tderivedprobeform : public Tprobeform {
public:
  using Tprobeform::Tprobeform;
};
class Totherform : public QWidget {
public:
  explicit Totherform(QWidget* owner) : QWidget(owner, Qt::Window) {
    setAttribute(Qt::WA_QuitOnClose, false);
  }
};

// Records the windows raised, in order.
struct raiselog : QObject {
  std::vector<QObject*> raised;
  raiselog() { qApp->installEventFilter(this); }
  ~raiselog() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
      raised.push_back(watched);
    return false;
  }
};

}  // namespace

TEST(getform, findsorcreatesandraises) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.show();
  raiselog log;
  auto* a = getform<Tprobeform>(&form);
  EXPECT_EQ(a->parent(), &form);
  EXPECT_FALSE(a->isVisible());  // a new window is not shown
  EXPECT_EQ(log.raised, (std::vector<QObject*>{a}));

  a->show();
  bench.processevents();
  form.activateWindow();
  bench.processevents();
  EXPECT_EQ(QApplication::activeWindow(), &form);
  EXPECT_EQ(getform<Tprobeform>(&form), a);
  bench.processevents();
  EXPECT_EQ(QApplication::activeWindow(), a);  // brought to the front
  EXPECT_EQ(log.raised.back(), a);

  // Of two windows of the class the newer wins, a subclass counting as the class.
  auto* b = new Tprobeform(&form);
  EXPECT_EQ(getform<Tprobeform>(&form), b);
  EXPECT_FALSE(b->isVisible());  // found hidden, left hidden
  auto* c = new Tderivedprobeform(&form);
  EXPECT_EQ(getform<Tprobeform>(&form), c);
  EXPECT_EQ(getform<Tderivedprobeform>(&form), c);
  delete c;
  delete b;
  EXPECT_EQ(getform<Tprobeform>(&form), a);
  EXPECT_NE(static_cast<QWidget*>(getform<Totherform>(&form)), static_cast<QWidget*>(a));
}

// The main window is as wide as its whole menu: "Help" shows, with no overflow button.
TEST(programstart, wholemenushows) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.show();
  bench.processevents();
  QMenuBar* bar = form.menuBar();
  ASSERT_FALSE(bar->actions().isEmpty());
  QAction* help = bar->actions().last();
  EXPECT_EQ(help->text().remove(QLatin1Char('&')), "Help");
  const QRect last = bar->actionGeometry(help);
  EXPECT_FALSE(last.isEmpty());
  EXPECT_LE(last.right(), bar->width());
  EXPECT_EQ(last.top(), bar->actionGeometry(bar->actions().first()).top());  // one line
  for (auto* button : bar->findChildren<QToolButton*>())
    if (button->objectName() == QLatin1String("qt_menubar_ext_button")) EXPECT_FALSE(button->isVisible());
}

// New command windows open below the main window's menu, each a step down and right of the last.
TEST(getform, newwindowsopencascadedbelowthemenu) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.show();
  bench.processevents();
  auto* a = getform<Tprobeform>(&form);
  a->show();
  auto* b = getform<Totherform>(&form);
  b->show();
  bench.processevents();
  const int menubottom = form.geometry().top() + form.menuBar()->geometry().bottom();
  EXPECT_GT(a->frameGeometry().top(), menubottom);
  EXPECT_GT(b->frameGeometry().top(), menubottom);
  EXPECT_EQ(b->pos() - a->pos(), QPoint(24, 24));
  delete b;
  delete a;
}

// A window that nobody placed, made without getform (a child of the main window, or one without a
// parent such as a start-up dialog), opens below the main window's menu too, not at the screen's
// corner.
TEST(getform, unplacedwindowsopencascaded) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.move(200, 150);
  form.show();
  bench.processevents();
  const int menubottom = form.geometry().top() + form.menuBar()->geometry().bottom();
  auto* child = new Tprobeform(&form);
  child->show();
  QWidget loose;
  loose.show();
  bench.processevents();
  for (QWidget* w : {static_cast<QWidget*>(child), &loose}) {
    EXPECT_GT(w->frameGeometry().top(), menubottom);
    EXPECT_GE(w->pos().x(), form.geometry().left());
  }
  // One placed on purpose stays where it was put.
  QWidget placed;
  placed.move(5, 7);
  placed.show();
  bench.processevents();
  EXPECT_EQ(placed.pos(), QPoint(5, 7));
  delete child;
}

// A window first placed fits the screen. The offscreen screen is 800 x 800: the stratigraphic
// chart's design (711 x 640) fits it but not on the cascade below a main window at (300, 200), so it
// is moved onto the screen whole; a window sized 1600 x 1200 is cut to the screen. A window with room
// still opens on the cascade.
TEST(getform, firstplacedwindowsfitthescreen) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.move(300, 200);
  form.show();
  bench.processevents();
  const QRect screen = form.screen()->availableGeometry();
  ASSERT_EQ(screen, QRect(0, 0, 800, 800));
  auto* chart = getform<TstratchartForm>(&form);
  chart->show();
  auto* large = new Tprobeform(&form);
  large->resize(1600, 1200);
  large->show();
  auto* small = new Totherform(&form);
  small->resize(200, 100);
  small->show();
  bench.processevents();
  EXPECT_EQ(chart->height(), 640);  // kept: it fits
  EXPECT_EQ(large->frameGeometry(), screen);
  for (QWidget* w : {static_cast<QWidget*>(chart), static_cast<QWidget*>(large)})
    EXPECT_TRUE(screen.contains(w->frameGeometry()))
        << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
        << w->frameGeometry().height();
  // The third window shown, two steps of 24 down and right of the main window's client corner,
  // below its menu.
  const int menubottom = form.menuBar()->geometry().bottom() + 1;
  EXPECT_EQ(small->pos(), form.geometry().topLeft() + QPoint(48, menubottom + 48));
  EXPECT_EQ(small->size(), QSize(200, 100));
  delete small;
  delete large;
  delete chart;
}

TEST(recoverwindows, raisesshownwindowsoldestfirst) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.show();
  {
    raiselog log;
    form.recoverButton->click();  // only hidden start-up windows besides the main window
    EXPECT_TRUE(log.raised.empty());
  }
  auto* older = new Tprobeform(&form);
  auto* hidden = new Totherform(&form);
  auto* newer = new Totherform(&form);
  older->show();
  newer->show();
  bench.processevents();
  raiselog log;
  form.recoverButton->click();
  EXPECT_EQ(log.raised, (std::vector<QObject*>{older, newer}));
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(older->isVisible());
  // The main window is no window to recover.
  EXPECT_EQ(std::count(log.raised.begin(), log.raised.end(), &form), 0);
}

TEST(eventloop, exceptionshownandprogramgoeson) {
  struct thrower : QObject {
    int delivered = 0;
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw rangeerror();
      if (e->type() == QEvent::User + 1) ++delivered;
      return QObject::event(e);
    }
  } target;
  scopedcapture capture;
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 1)));
  QCoreApplication::processEvents();
  EXPECT_EQ(capture->texts(), (std::vector<QString>{"Error: Range check error"}));
  EXPECT_EQ(target.delivered, 1);
}

}  // namespace test_mainwindow
