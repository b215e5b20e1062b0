/*
 * Follows the menu from its table of rows to the bar, the actions and the windows they open. Rows
 * are looked up by name or by a path of captions joined with "/", and the same paths drive the
 * workbench's commands, whose outcome says whether an item ran, was disabled or was not found. A
 * test that needs a main form makes its own workbench, which also records the questions asked and
 * answers them from a queue filled beforehand. Whether placeholder windows may stand in is a
 * switch outside the form, turned on through a workbench and off again when that workbench goes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include "app/mainUnit.h"
#include "app/menudispatch.h"
#include "app/menutable.h"
#include "app/placeholderUnit.h"
#include "app/windoworder.h"
#include "graph/basketUnit.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_menu {

// Running totals, added to and not reset by countmenu, so one object can gather several menus.
struct menucount {
  int submenus = 0, items = 0;
};

// Counts recursively. An entry that opens a sub-menu adds to submenus and not to items, and
// separators add to neither: two items, a separator and a sub-menu of three give 1 and 5. The menu
// passed in is not itself counted.
void countmenu(const QMenu* menu, menucount& n) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) {
      ++n.submenus;
      countmenu(a->menu(), n);
    } else {
      ++n.items;
    }
  }
}

// The action the menu bar shows at the end of a caption path, found by walking the menus.
QAction* walk(QMenuBar* bar, const QStringList& captions) {
  QList<QAction*> actions = bar->actions();
  QAction* found = nullptr;
  for (const QString& caption : captions) {
    // Cleared at each level; otherwise a caption missing here would return the action matched one
    // level up.
    found = nullptr;
    // The comparison is exact, including case, blanks and dots. If two entries share a caption,
    // the later one wins.
    for (QAction* a : actions)
      if (a->text() == caption) found = a;
    if (!found) return nullptr;
    if (found->menu()) actions = found->menu()->actions();
  }
  // With no captions the loop does not run and the result is null.
  return found;
}

// Counts placeholder forms only; the cast gives null for the other windows in the list, which
// therefore leave the number unchanged.
int windowcount() {
  int n = 0;
  for (QWidget* w : windowsinorder())
    if (qobject_cast<Tplaceholderform*>(w)) ++n;
  return n;
}

TEST(menubar, menussubmenusanditems) {
  workbench bench;
  QMenuBar* bar = bench.mainform().menuBar();
  EXPECT_EQ(bar->objectName(), "MainMenu");
  QStringList titles;
  menucount n;
  for (QAction* a : bar->actions()) {
    // Must stop the test here, because countmenu would go on to dereference a null menu.
    ASSERT_TRUE(a->menu()) << a->text().toStdString();
    titles << a->text();
    countmenu(a->menu(), n);
  }
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "Transform", "Plot", "Univariate", "Multivariate", "Model",
                                 "Diversity", "Timeseries", "Geometry", "Stratigraphy", "Script", "Help"}));
  // The thirteen titles of the bar are not among these 22, since counting starts inside each
  // title's menu.
  EXPECT_EQ(n.submenus, 22);
  EXPECT_EQ(n.items, 219);
  // One table row for each item that can be chosen; sub-menus and separators have no row. A new
  // item changes this number and the one above together.
  EXPECT_EQ(menutable().size(), 219u);

  // Captions as they stand, reached through the menus themselves.
  const QStringList paths[] = {
      {"Multivariate", "Clustering", "Neighbour  joining"},
      {"File", "Open ..."},
      {"Edit", "Row colors/symbols ..."},
      {"Geometry", "Outlines (2D)", "Hangle Fourier", "Hangle coefficients"},
      {"Multivariate", "Classifiers", "K-nearest neighbors"},
      {"Univariate", "Contingency table (chi^2 etc.)"},
  };
  for (const QStringList& p : paths)
    EXPECT_TRUE(walk(bar, p)) << p.join(" > ").toStdString();
  // The caption in the menu has two blanks between the words, so the spelling with one must not be
  // found.
  EXPECT_FALSE(walk(bar, {"Multivariate", "Clustering", "Neighbour joining"}));
}

TEST(menutable, itemnamesandhandlers) {
  const std::pair<const char*, const char*> samples[] = {
      {"Edit/Rearrange/Sort ascending", "sortascMenuItemClick"},
      {"Stratigraphy/Radiocarbon calibration", "MenuItem1Click"},
      {"Plot/Graph", "GraphClick"},
      {"Multivariate/Tests/Paired Hotelling", "MenuPairhotelClick"},
      {"Multivariate/Ordination/Principal components (PCA)", "MenuItemPCAClick"},
      {"File/Open ...", "MenuOpenClick"},
      {"Univariate/ANOVA etc. (several samples)/Two-way repeated measures ANOVA",
       "twowayrepmeasMenuItemClick"},
      {"Help/About Lumo", "MenuItemAbout1Click"},
  };
  for (auto [path, handler] : samples) {
    const Tmenuitem* item = findmenuitem(path);
    ASSERT_TRUE(item) << path;
    EXPECT_EQ(item->handlername(), handler) << path;
    // Compares addresses: the name has to lead back to the very row the path found, not to an
    // equal copy.
    EXPECT_EQ(menuitembyname(item->name), item);
  }
  // Names must be unique, because a lookup by name can return only one row and a second row of
  // that name would be out of reach.
  QSet<QString> names;
  for (const Tmenuitem& item : menutable()) {
    EXPECT_FALSE(names.contains(item.name)) << "twice: " << item.name;
    names.insert(item.name);
  }
  EXPECT_EQ(menuitembyname("NoSuchItem"), nullptr);
}

TEST(menutable, pathsresolvelevelbylevel) {
  // Captions holding "/" match whole.
  for (const char* path : {"Edit/Row colors/symbols ...", "Timeseries/Date/time conversion",
                           "Plot/Barchart/Boxplot", "Univariate/Risk/odds"}) {
    // A fresh string for each path, so that a message left by an earlier one cannot be taken for
    // this one's.
    QString error;
    EXPECT_TRUE(findmenuitem(path, &error)) << path << ": " << error.toStdString();
  }
  // Ways to miss: an unknown item, one blank where the caption has two, a path that ends on a
  // sub-menu or a title, no path, a trailing "/", the wrong case, and "Date", which is only the
  // front part of the caption "Date/time conversion".
  const char* wrong[] = {"Plot/No such plot",
                         "Multivariate/Clustering/Neighbour joining",
                         "Multivariate/Ordination",
                         "Multivariate",
                         "",
                         "Plot/Graph/",
                         "plot/graph",
                         "Timeseries/Date"};
  for (const char* path : wrong) {
    QString error;
    EXPECT_FALSE(findmenuitem(path, &error)) << path;
    // The message quotes the whole path as given, not just the level that failed.
    EXPECT_TRUE(error.contains(QString("\"%1\"").arg(path))) << error.toStdString();
  }
}

// Every window the menu runs and the placeholders of the windows not built yet agree: a row for each
// window of the neighbouring subsystems that is not built, none left over.
TEST(menutable, placeholdersstandforthecommandwindows) {
  // Classes excused from needing a placeholder. The loop asks the built set first, so a name
  // standing in both sets is held to the stricter checks there, and one standing only here is
  // merely noted as used.
  const QSet<QString> ownwindows = {"TremovenodataForm", "TrowcolsymForm",     "TcounterForm",
                                    "TboxcoxForm",       "TcompositionalForm", "TremsizedistForm",
                                    "TreginterpolForm",  "TaboutForm",         "TpointspectrumForm",
                                    "TpointeventsForm",  "TautoassocForm",     "TmarkovForm", "TlandTPSForm", "TlandlinregForm", "Tland2dCACForm", "TmultAllometryForm", "TsimperForm", "TindvalForm", "TsimilarityForm", "TgenestatForm", "TseriationForm", "TpolynomialForm", "TneighjoinForm", "TtreecollForm", "TdivcompareForm", "TdivfamilyForm", "TsheForm", "TbetadivForm", "TdistinctForm", "Tlandpca3dForm", "Tlandlinreg3dForm", "TefacoeffForm", "TefapcaForm", "TefacacForm", "TmultinormForm", "TboxmForm", "TmanovaForm", "TpairhotelForm", "TumapForm", "TisomapForm", "TconopForm", "Tlandmark3dCACForm", "TchangepointForm", "TcontrastsForm", "TPGLSForm", "ThangleForm", "TeigenshapesForm", "TdbscanForm", "TknnForm", "TnaivebayesForm", "TspeciespackForm", "TmixtureForm", "TinsolationForm", "TtimetransForm"};
  // Classes that must have no placeholder and whose menu row must carry something to execute. A
  // name here that no row uses is not reported.
  const QSet<QString> built = {"TpcaForm", "TunisummaryForm", "TclusterForm", "Tplot3dForm",
                               "TsurfaceForm", "TparamsurfaceForm", "TtwosampleForm",
                               "TprocrustesForm", "TlandtransForm", "Tlandlink3dForm",
                               "TnonlinearForm", "TsinusoidalForm", "TlogspiralForm", "TdeboorForm", "TloessForm", "TancovaForm", "TsurvivalForm", "TcombineErrorsForm",
                               "TgraphForm", "TgraphxyForm", "TkmeansForm", "TkmedoidsForm",
                               "TdiversityForm", "TdivttestForm",
                               "TrarefactForm", "TsamprarefactForm", "TquadratForm", "TsqsForm",
                               "TlinmodForm", "TglimForm", "TpolynomialForm", "TlinmultivarForm", "TlinmultipleForm", "TlinmultimultiForm",
                               "TstftForm", "TsmoothForm", "TfilterForm", "TautocorrForm", "TcrosscorrForm", "TmantelcorrForm", "TrunsForm", "TmannkendallForm", "Tmultitaper2Form", "TarmaForm", "TspectralForm", "TredfitForm", "TwalshForm", "TwaveletForm", "TwaveletUnequalForm",
                               "TcirconeForm", "TcirctwoForm", "TcirccorrForm",
                               "TneighbourForm", "TpointalignForm", "TquadratcountForm", "TsphericalForm",
                               "TripleyForm", "TcorrlengthForm", "TmstForm", "Tkerneldens2dForm",
                               "TpcoForm", "TnmdsForm", "TanosimForm", "TpermanovaForm", "TtwowayanosimForm", "TtwowayanosimNorepForm", "TtwowaypermanovaForm", "TpermdispForm", "TmantelForm", "TcorrespondForm", "TdetrendForm", "TccaForm", "TrdaForm", "TdiscrimForm", "TplsForm", "TpercentilesForm", "TnormprobForm", "TboxplotForm",
                               "ThistogramForm", "TgraphXYerrorForm", "TbubbleplotForm", "TpolarplotForm",
                               "TvectorForm", "TnetworkForm", "TANOVAForm", "TonewayrepmeasForm", "TtwosamplepairedForm",
                               "TonesampleForm", "TFandtForm", "TwaForm", "TwaPLSForm", "TmatForm", "TcabfacForm", "TcabreconForm",
                               "TcorrelationForm", "TmantelcochranForm", "TriskoddsForm", "TproportionForm",
                               "TmultiplepropForm", "TcountratioForm", "TcontingencyForm", "TabundanceForm",
                               "TrangeconfForm", "TrangefreeForm", "TradiocarbonForm", "TcoordtransForm", "TfncmapsForm", "TmeasureForm",
                               "TternaryForm", "TmatrixplotForm",
                               "TintraclassForm", "TnormalityForm", "ToutlierForm",
                               "TpiechartForm", "TstackedchartForm", "TmosaicForm", "TradarForm", "TtwowayANOVAForm", "TtwowaynorepForm", "TtwowayrepmeasForm", "TvennForm",
                               "TparsimonyForm", "TunitaryForm", "TrankingForm", "TspatautocorrForm", "TgriddingForm", "TlandpcaForm", "TlandTPSForm", "TlandlinregForm", "Tland2dCACForm", "TmultAllometryForm", "TsimperForm", "TindvalForm", "TsimilarityForm", "TgenestatForm", "TseriationForm", "TneighjoinForm", "TtreecollForm", "TdivcompareForm", "TdivfamilyForm", "TsheForm", "TbetadivForm", "TdistinctForm", "Tlandpca3dForm", "Tlandlinreg3dForm", "TefacoeffForm", "TefapcaForm", "TefacacForm", "TmultinormForm", "TboxmForm", "TmanovaForm", "TpairhotelForm", "TumapForm", "TisomapForm", "TconopForm", "Tlandmark3dCACForm", "TchangepointForm", "TcontrastsForm", "TPGLSForm", "ThangleForm", "TeigenshapesForm", "TdbscanForm", "TknnForm", "TnaivebayesForm", "TspeciespackForm", "TmixtureForm", "TinsolationForm", "TtimetransForm"};
  // Gathers each class the menu opens, for the check in the other direction: a placeholder whose
  // class is missing here belongs to no menu item.
  QSet<QString> used;
  for (const Tmenuitem& item : menutable()) {
    // Rows with another kind of action open no window by class and have nothing to compare.
    if (item.run.kind != Tmenuaction::window) continue;
    QString cls = item.run.windowclass;
    used.insert(cls);
    if (built.contains(cls)) {
      EXPECT_FALSE(findplaceholder(cls)) << cls.toStdString();
      EXPECT_TRUE(item.run.execute) << cls.toStdString();
    } else if (!ownwindows.contains(cls)) {
      // Reached by a class in neither set. With the placeholder table expected empty below, a new
      // window has to be entered in one of the sets to pass.
      EXPECT_TRUE(findplaceholder(cls)) << cls.toStdString();
    }
  }
  for (const Tplaceholderrow& row : placeholdertable())
    EXPECT_TRUE(used.contains(row.classname)) << row.classname;
  // While this holds, the loops before and after it have no rows to visit. Adding a placeholder
  // row means changing this number, and both loops then start to check it.
  EXPECT_EQ(placeholdertable().size(), 0u);
  for (const Tplaceholderrow& row : placeholdertable()) EXPECT_EQ(findplaceholder(row.classname), &row);
  EXPECT_EQ(findplaceholder("TnosuchForm"), nullptr);
}

// The eight Ctrl shortcuts of the menu, and Redo's, which users expect beside Undo (Ctrl+Y first,
// Ctrl+Shift+Z as well).
TEST(menubar, ninectrlshortcuts) {
  workbench bench;
  const std::pair<const char*, const char*> bound[] = {
      {"File/Open ...", "Ctrl+O"}, {"File/Save", "Ctrl+S"},      {"File/Exit", "Ctrl+Q"},
      {"Edit/Undo", "Ctrl+Z"},     {"Edit/Redo", "Ctrl+Y"},      {"Edit/Cut", "Ctrl+X"},
      {"Edit/Copy", "Ctrl+C"},     {"Edit/Paste", "Ctrl+V"},     {"Edit/Select all", "Ctrl+A"}};
  // Counts over the whole table, so a shortcut added to an item outside the list is noticed even
  // though the nine listed ones still match.
  int withshortcut = 0;
  for (const Tmenuitem& item : menutable())
    if (!menuaction(bench.mainform(), item)->shortcut().isEmpty()) ++withshortcut;
  EXPECT_EQ(withshortcut, 9);
  // The action's shortcut() gives the first of its keys, which is why Redo is compared with Ctrl+Y
  // alone.
  for (auto [path, keys] : bound)
    EXPECT_EQ(menuaction(bench.mainform(), *findmenuitem(path))->shortcut(), QKeySequence(keys)) << path;
}

TEST(menubar, ctrlqaskslikeexit) {
  workbench bench;
  TmainForm& form = bench.mainform();
  form.show();
  form.activateWindow();
  bench.processevents();
  // Typing, unlike setting a cell through the grid, is what marks the form as changed; the
  // question about unsaved changes depends on it.
  bench.typeincell(4, 3, "5");
  ASSERT_TRUE(form.dirtyflag);

  // Sends the key directly to the grid widget instead of through the window system. The events are
  // handled before sendEvent returns, and processevents then lets anything posted meanwhile run.
  auto ctrlq = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QApplication::sendEvent(form.MainGrid, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::ControlModifier);
    QApplication::sendEvent(form.MainGrid, &release);
    bench.processevents();
  };
  // The answer must be queued before the key is sent, as the question comes up while the key is
  // being handled. False refuses to quit, so the form stays.
  bench.messages().queue(false);
  ctrlq();
  EXPECT_EQ(bench.messages().questions,
            (std::vector<QString>{"There are unsaved changes. Do you really want to quit?"}));
  EXPECT_TRUE(form.isVisible());

  bench.messages().queue(false);
  EXPECT_EQ(bench.command("File/Exit").status, workbench::outcome::ran);
  // The list keeps growing over the test: one question from Ctrl+Q and one from the menu item make
  // two.
  EXPECT_EQ(bench.messages().questions.size(), 2u);
  EXPECT_TRUE(form.isVisible());

  // Agreeing this time lets the same key close the form.
  bench.messages().queue(true);
  ctrlq();
  EXPECT_FALSE(form.isVisible());
}

TEST(menubar, disableditemdoesnothing) {
  workbench bench;
  // Placeholders are on, so the item is not disabled merely because they are switched off.
  bench.useplaceholders();
  const char* efa = "Geometry/Outlines (2D)/Elliptic Fourier/EFA linear regression, 1 indep.";
  QAction* action = walk(bench.mainform().menuBar(), {"Geometry", "Outlines (2D)", "Elliptic Fourier",
                                                      "EFA linear regression, 1 indep."});
  ASSERT_TRUE(action);
  EXPECT_FALSE(action->isEnabled());
  // Taken before both attempts, the action itself and the command by path, so that a window from
  // either would show as a difference.
  int before = windowcount();
  action->trigger();
  auto result = bench.command(efa);
  EXPECT_EQ(result.status, workbench::outcome::disabled);
  EXPECT_TRUE(result.error.contains(efa));
  EXPECT_EQ(windowcount(), before);
  // The refusal comes back in the result only; no message is shown to the user.
  EXPECT_TRUE(bench.messages().messages.empty());
  // The other items of the sub-menu are offered.
  EXPECT_TRUE(walk(bench.mainform().menuBar(), {"Geometry", "Outlines (2D)", "Elliptic Fourier", "EFA PCA"})
                  ->isEnabled());
}

// In the program as shipped only what is built can be chosen.
TEST(menubar, placeholdersoffdisablewhatisnotbuilt) {
  workbench bench;
  TmainForm& form = bench.mainform();
  // An item with nothing behind it stands for what is not built.
  const char* notbuilt = "Geometry/Outlines (2D)/Elliptic Fourier/EFA linear regression, 1 indep.";
  // The switch has not been touched here, so this is the state the program starts with.
  EXPECT_FALSE(menuaction(form, *findmenuitem(notbuilt))->isEnabled());
  for (const char* path : {"File/New", "File/Open ...", "File/Save", "File/Save as ...", "File/Exit",
                           "Edit/Undo", "Help/Open Help", "Help/About Lumo", "Edit/Cut",
                           "Edit/Row colors/symbols ...", "Plot/Graphics basket", "Script/Open scripting",
                           "Transform/Evaluate expression", "Stratigraphy/Stratigraphic chart",
                           "Edit/Rearrange/Transpose"})
    EXPECT_TRUE(menuaction(form, *findmenuitem(path))->isEnabled()) << path;

  // A marker value: the two refused commands below must leave it in place. It is set through the
  // grid, which does not raise the dirty flag, so the flag checked at the end could only come from
  // a command.
  form.grid().setcell(4, 3, "1.5");
  auto result = bench.command(notbuilt);
  EXPECT_EQ(result.status, workbench::outcome::disabled);
  EXPECT_TRUE(result.error.contains(notbuilt));
  EXPECT_EQ(windowcount(), 0);

  // A path that leads nowhere is told apart from an item that exists but is disabled.
  result = bench.command("Plot/No such plot");
  EXPECT_EQ(result.status, workbench::outcome::badpath);
  EXPECT_TRUE(result.error.contains("\"Plot/No such plot\""));
  EXPECT_EQ(form.grid().cell(4, 3), "1.5");
  EXPECT_FALSE(form.dirtyflag);

  // Switched on for a test, and off again with its workbench.
  {
    // A second workbench inside the first. Its end of scope turns the switch off, which the check
    // after the block relies on.
    workbench on;
    on.useplaceholders();
    EXPECT_TRUE(placeholdersenabled());
    EXPECT_TRUE(menuaction(on.mainform(), *findmenuitem("Model/Species packing (Gaussian)"))->isEnabled());
    // The switch does not help an item with nothing behind it, not even a placeholder.
    EXPECT_FALSE(menuaction(on.mainform(), *findmenuitem(notbuilt))->isEnabled());
  }
  EXPECT_FALSE(placeholdersenabled());
}

TEST(dispatch, basketshowsthestartupwindow) {
  workbench bench;
  // Found before any command has run, so the basket exists from the start and the command has only
  // to show it.
  auto* basket = bench.mainform().findChild<TbasketForm*>();
  ASSERT_TRUE(basket);
  int windows = windowsinorder().size();
  EXPECT_EQ(bench.command("Plot/Graphics basket").status, workbench::outcome::ran);
  EXPECT_TRUE(basket->isVisible());
  // The same number of windows as before: the command did not make a second basket.
  EXPECT_EQ(windowsinorder().size(), windows);
}

namespace {

// A window whose execute takes a number. It keeps each one it gets, so both the values and their
// order can be checked.
struct Tdimensionform : QWidget {
  std::vector<int> runs;
  explicit Tdimensionform(QWidget* owner) : QWidget(owner, Qt::Window) {
    // Keeps the closing of this window from counting towards the end of the application.
    setAttribute(Qt::WA_QuitOnClose, false);
  }
  void execute(int dimension) { runs.push_back(dimension); }
};
// The counterpart whose execute takes nothing; the same template has to cope with both forms.
struct Tplainform : QWidget {
  int runs = 0;
  explicit Tplainform(QWidget* owner) : QWidget(owner, Qt::Window) {
    setAttribute(Qt::WA_QuitOnClose, false);
  }
  void execute() { ++runs; }
};

}  // namespace

TEST(dispatch, standardhandlergetsthewindowandexecutesit) {
  workbench bench;
  QWidget* a = getandexecute<Tdimensionform>(&bench.mainform(), 2);
  QWidget* b = getandexecute<Tdimensionform>(&bench.mainform(), 3);
  // Both calls must yield one window, made by the first and reused by the second; the casts and
  // the single delete further down build on that.
  ASSERT_EQ(a, b);
  EXPECT_EQ(a->parent(), &bench.mainform());
  // One entry for each call, the first included: making the window does not replace executing it.
  EXPECT_EQ(static_cast<Tdimensionform*>(a)->runs, (std::vector<int>{2, 3}));
  EXPECT_FALSE(a->isVisible());  // showing is execute's business
  QWidget* c = getandexecute<Tplainform>(&bench.mainform(), 0);
  // The result is not kept. That the first window's count reaches 2 shows that this call came to
  // the same one.
  getandexecute<Tplainform>(&bench.mainform(), 0);
  EXPECT_EQ(static_cast<Tplainform*>(c)->runs, 2);
  // The windows are children of the main form. Deleting a child takes it off its parent's list, so
  // the form does not delete it again when the workbench goes.
  delete a;
  delete c;
}

}  // namespace test_menu
