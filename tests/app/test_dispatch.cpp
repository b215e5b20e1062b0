/*
 * Runs menu commands by their path on a filled sheet and checks which windows appear, what copy of
 * the selection they hold and which messages come out. A test builds a dispatchbench, fills and
 * selects cells, queues the answers to any dialog, and only then runs the command. Placeholder
 * windows record the size of each copy they were called with, so the tests can read it back;
 * windows already built are looked up by their own class. Messages pile up over the life of a
 * bench, so the expected lists depend on the order of the runs.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "analyses/calibration/cabreconUnit.h"
#include "analyses/landmarks/landlink3dUnit.h"
#include "analyses/landmarks/landmark3dCACUnit.h"
#include "analyses/outlines/efacacUnit.h"
#include "analyses/outlines/efapcaUnit.h"
#include "analyses/phylogenetic/treecollUnit.h"
#include "analyses/stratigraphy/stratchartUnit.h"
#include "analyses/timeseries/markovUnit.h"
#include "app/mainUnit.h"
#include "app/menutable.h"
#include "app/placeholderUnit.h"
#include "app/windoworder.h"
#include "scripting/scriptUnit.h"
#include "analyses/sheet/expressionUnit.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_dispatch {

// Despite its name this is the path of the species packing command, whose placeholder goes by the
// class name TspeciespackForm.
const QString pca = "Model/Species packing (Gaussian)";
// Three rows of two numbers. The tests select it as A1:B3, and D10 lies outside it, which is how
// they provoke a copy without data.
const QString block3x2 = "1\t2\n3\t4\n5\t6";

// Hidden windows are found too: the tests of failed copies expect a window here that is not
// visible. An empty result therefore means that no such window exists, not that it is off the
// screen.
std::vector<Tplaceholderform*> placeholders(const QString& classname) {
  std::vector<Tplaceholderform*> out;
  for (QWidget* w : windowsinorder())
    if (auto* p = qobject_cast<Tplaceholderform*>(w); p && p->classname() == classname) out.push_back(p);
  return out;
}

// The program with the placeholders on and its main window shown.
struct dispatchbench : workbench {
  dispatchbench() {
    useplaceholders();
    mainform().show();
    // Delivers the events of showing the main window before a test starts, so that later checks of
    // the active window do not meet leftovers.
    processevents();
  }
  // A failed ASSERT leaves only this function, and the calling test goes on. The status is also
  // "ran" for a command that ends in an error message, so callers check the messages themselves.
  void run(const QString& path) {
    ASSERT_EQ(command(path).status, outcome::ran) << path.toStdString();
    processevents();
  }
};

TEST(dispatch, onewindowpercommand) {
  dispatchbench bench;
  bench.fill(block3x2);
  ASSERT_TRUE(bench.select("A1:B3"));
  bench.run(pca);
  bench.run(pca);
  auto windows = placeholders("TspeciespackForm");
  ASSERT_EQ(windows.size(), 1u);
  Tplaceholderform* w = windows[0];
  EXPECT_EQ(w->windowTitle(), "Species packing (Gaussian)");
  EXPECT_EQ(w->parent(), &bench.mainform());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(QApplication::activeWindow(), w);
  // Both runs went to the same window, each with the full 3 by 2 selection.
  ASSERT_EQ(w->calls().size(), 2u);
  for (const auto& call : w->calls()) {
    EXPECT_EQ(call.numrows, 3);
    EXPECT_EQ(call.numcolumns, 2);
  }
  EXPECT_EQ(w->copiesheld(), 1);  // the second run released the first copy
  EXPECT_EQ(bench.commandwindow(), w);
  EXPECT_TRUE(bench.messages().messages.empty());

  // Another command has a window of its own.
  bench.run("Model/Logarithmic spiral");
  EXPECT_EQ(placeholders("TlogspiralForm").size(), 1u);
  EXPECT_EQ(QApplication::activeWindow(), placeholders("TlogspiralForm")[0]);

  // A failed copy leaves the window without a copy and off the screen.
  ASSERT_TRUE(bench.select("D10"));
  bench.run(pca);
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: No data selected"}));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->copiesheld(), 0);
  // Still the two calls of the good runs: the failed copy stopped the third run before the window
  // was called.
  EXPECT_EQ(w->calls().size(), 2u);
}

TEST(dispatch, failedcopyleavesthewindowhiddenforlater) {
  dispatchbench bench;
  bench.fill(block3x2);
  ASSERT_TRUE(bench.select("D10"));
  bench.run(pca);
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: No data selected"}));
  auto windows = placeholders("TspeciespackForm");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FALSE(windows[0]->isVisible());
  EXPECT_TRUE(windows[0]->calls().empty());

  ASSERT_TRUE(bench.select("A1:B3"));
  bench.run(pca);
  // Compares the pointers, so the window left hidden by the failed copy must be the very one that
  // is shown now, not a second one of its class.
  EXPECT_EQ(placeholders("TspeciespackForm"), windows);
  EXPECT_TRUE(windows[0]->isVisible());
  EXPECT_EQ(windows[0]->calls().size(), 1u);
}

namespace {

// One row of the table below: what to put in the sheet, what to select, which command to run and
// how it must end. An empty fixture leaves the sheet unfilled. "hidden" means that the window
// exists but is off the screen, while "gone" means that placeholders() finds none of that class.
struct contractcase {
  const char* name;
  const char* fixture;  // from grid cell (4, 1): the type row, the name row, then the data
  const char* range;
  QString path;
  const char* classname;
  std::vector<QString> messages;
  enum { shown, hidden, gone } window;
};

}  // namespace

// A selection of groups alone has no data: the command that accepts an empty copy reaches its own
// check of the columns, the one that refuses it stops at the copy.
TEST(dispatch, emptydataacceptedbythecommonallometriccomponent) {
  // The first two lines are the type and the name of the column, so sheet rows 1 to 3 hold a, b,
  // a. A1:A3 thus selects three group labels and not one number.
  const char* groups = "Group\nA\na\nb\na";
  struct {
    QString path;
    QString message;
  } cases[] = {
      {"Geometry/Outlines (2D)/Elliptic Fourier/EFA Common Allom. Component",
       "Error: At least 20 columns required (10 x,y pairs)"},
      {"Geometry/Outlines (2D)/Elliptic Fourier/EFA PCA", "Error: No valid data in array"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path.toStdString());
    dispatchbench bench;
    bench.fill(groups, 4, 1);
    ASSERT_TRUE(bench.select("A1:A3"));
    bench.run(k.path);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{k.message});
    // A window that is no longer there passes as well as a hidden one; what must not happen is
    // that either form stays on screen after the error.
    for (QWidget* w : windowsinorder())
      if (qobject_cast<TefacacForm*>(w) || qobject_cast<TefapcaForm*>(w)) {
        EXPECT_FALSE(w->isVisible());
      }
  }
}

TEST(dispatch, contractsofthecommandwindows) {
  // Three rows holding nothing but missing values. The selection is not empty, so the message is
  // about valid data and not about a missing selection.
  const char* questions = "-\nA\n?\n?\n?";
  const char* groups = "Group\nA\na\nb\na";
  const char* threecolumns = "-\t-\t-\nA\tB\tC\n1\t2\t3\n4\t5\t6";
  const char* twocolumns = "-\t-\nA\tB\n1\t2\n4\t5";
  const char* numbers = "-\t-\nA\tB\n1\t2\n3\t4\n5\t6";
  const contractcase cases[] = {
      {"columns of ? only",
       questions,
       "A1:A3",
       "Model/Sum-of-sinusoids",
       "TsinusoidalForm",
       {"Error: No valid data in column A"},
       contractcase::hidden},
      {"matrix of ? only",
       questions,
       "A1:A3",
       "Model/Species packing (Gaussian)",
       "TspeciespackForm",
       {"Error: No valid data in array"},
       contractcase::hidden},
      {"groups only",
       groups,
       "A1:A3",
       "Model/Logarithmic spiral",
       "TlogspiralForm",
       {"Error: No valid data in array"},
       contractcase::hidden},
      {"typed input",
       "",
       "A1",
       "Timeseries/Insolation",
       "TinsolationForm",
       {},
       contractcase::shown},
      {"three columns",
       threecolumns,
       "A1:C2",
       "Timeseries/Date/time conversion",
       "TtimetransForm",
       {"Error: One or two columns required"},
       contractcase::hidden},
      {"two columns",
       twocolumns,
       "A1:B2",
       "Timeseries/Date/time conversion",
       "TtimetransForm",
       {},
       contractcase::shown},
      {"nothing for time conversion",
       "",
       "A1",
       "Timeseries/Date/time conversion",
       "TtimetransForm",
       {"Error: One or two columns required"},
       contractcase::hidden},
      {"measures with nothing selected",
       "",
       "A1",
       "Geometry/Measure on image",
       "TmeasureForm",
       {},
       contractcase::shown},
      {"measures after a failed copy",
       questions,
       "A1:A3",
       "Geometry/Measure on image",
       "TmeasureForm",
       {"Error: No valid data in array"},
       contractcase::shown},
      {"map shows first",
       "",
       "A1",
       "Geometry/Open Street Maps",
       "TfncmapsForm",
       {"Error: No data selected"},
       contractcase::shown},
      {"built window refuses two columns",
       numbers,
       "A1:B3",
       "Geometry/Landmarks (3D)/Common Allometric Component",
       "Tlandmark3dCACForm",
       {"Error: At least 2 rows and 7 columns required"},
       contractcase::gone},
  };
  // Each case gets a bench of its own, so neither messages nor windows of one case reach the next.
  for (const contractcase& k : cases) {
    SCOPED_TRACE(k.name);
    dispatchbench bench;
    if (*k.fixture) bench.fill(k.fixture, 4, 1);
    ASSERT_TRUE(bench.select(k.range));
    bench.run(k.path);
    EXPECT_EQ(bench.messages().texts(), k.messages);
    auto windows = placeholders(k.classname);
    // Has to be settled before the ASSERT below, which demands exactly one window.
    if (k.window == contractcase::gone) {
      EXPECT_TRUE(windows.empty());
      continue;
    }
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->isVisible(), k.window == contractcase::shown);
    // The recorded call goes with the visible window, not with the absence of messages: the map
    // and the measures window show, and count one call, although the copy failed with an error.
    EXPECT_EQ(windows[0]->calls().size(), k.window == contractcase::shown ? 1u : 0u);
  }
}

// The tree collection reads no selection: it shows with nothing selected and without a word.
TEST(dispatch, treecollectionshowswithoutaselection) {
  dispatchbench bench;
  ASSERT_TRUE(bench.select("A1"));
  bench.run("Multivariate/Phylogenetic/View tree collection");
  EXPECT_TRUE(bench.messages().texts().empty());
  auto* w = bench.mainform().findChild<TtreecollForm*>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
}

TEST(dispatch, copiesheldandtheirsizes) {
  dispatchbench bench;
  // Fills columns A to C with four rows, where the last one has no number in B. The copies must
  // still count four rows.
  bench.fill("-\t-\tGroup\nA\tB\tG\n1\t2\ta\n3\t4\tb\n5\t6\ta\n7\t\tb", 4, 1);
  // Beside it a size and three 3-D landmarks, from sheet column 8 (E).
  bench.fill("-\t-\t-\t-\t-\t-\t-\t-\t-\t-\ns\tx1\ty1\tz1\tx2\ty2\tz2\tx3\ty3\tz3\n"
             "1\t0\t0\t0\t1\t0\t0\t0\t1\t0\n2\t0.1\t0\t0\t1.2\t0.1\t0\t0\t1.1\t0.2\n"
             "3\t0\t0.2\t0.1\t0.9\t0\t0.3\t0.1\t1\t0\n4\t0.2\t0.1\t0\t1\t0.2\t0.1\t0.3\t0.8\t0.1",
             8, 1);
  // The common allometric component takes its selection once.
  ASSERT_TRUE(bench.select("E1:N4"));
  bench.run("Geometry/Landmarks (3D)/Common Allometric Component");
  // Three columns are selected but the table below expects two: the group column is not counted
  // among the columns of data.
  ASSERT_TRUE(bench.select("A1:C4"));
  bench.run("Model/Sum-of-sinusoids");
  ASSERT_TRUE(bench.select("A1:B4"));  // the group column would be a third column
  bench.run("Timeseries/Date/time conversion");
  EXPECT_TRUE(bench.messages().messages.empty());
  auto* cac = bench.mainform().findChild<Tlandmark3dCACForm*>();
  ASSERT_TRUE(cac && cac->isVisible());
  // Ends the test when the window holds no array, since the next lines read through it.
  ASSERT_TRUE(cac->orgarr);
  EXPECT_EQ(cac->orgarr->numrows, 4);
  EXPECT_EQ(cac->orgarr->numcolumns, 10);
  // The two windows differ in what they keep: the first still holds its copy after the run, the
  // second holds none, though it was called with data of the same size.
  const std::tuple<const char*, int, int, int> expected[] = {
      // class, copies held, rows, columns
      {"TsinusoidalForm", 1, 4, 2},
      {"TtimetransForm", 0, 4, 2},
  };
  for (auto [cls, copies, rows, columns] : expected) {
    SCOPED_TRACE(cls);
    auto windows = placeholders(cls);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->copiesheld(), copies);
    ASSERT_EQ(windows[0]->calls().size(), 1u);
    EXPECT_EQ(windows[0]->calls()[0].numrows, rows);
    EXPECT_EQ(windows[0]->calls()[0].numcolumns, columns);
  }
}

TEST(dispatch, reconstructionasksforitsfile) {
  dispatchbench bench;
  bench.fill(block3x2);
  ASSERT_TRUE(bench.select("A1:B3"));
  const QString recon = "Multivariate/Calibration/Reconstruction from CABFAC";
  // Counts visible windows only, so a form that was created and then closed or hidden counts as 0.
  auto open = [] {
    int n = 0;
    for (QWidget* w : windowsinorder())
      if (qobject_cast<TcabreconForm*>(w) && w->isVisible()) ++n;
    return n;
  };
  // The answer must be waiting before the command runs, because the dialog opens inside the run.
  // An empty queue afterwards shows that the answer was taken.
  bench.messages().queue(cancel{});
  bench.run(recon);
  EXPECT_EQ(open(), 0);
  EXPECT_TRUE(bench.messages().answers.empty());  // the dialog was asked

  // A file that cannot be opened closes it, saying so.
  bench.messages().queue(QString("/nonexistent/transfer.txt"));
  bench.run(recon);
  EXPECT_EQ(open(), 0);
  EXPECT_TRUE(bench.messages().answers.empty());
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: Could not open file"}));
  // Drops the file error; without this the list checked at the end would hold two messages instead
  // of one.
  bench.messages().clear();

  // A failed copy stops it before any dialog.
  ASSERT_TRUE(bench.select("D10"));
  bench.run(recon);
  EXPECT_EQ(open(), 0);
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: No data selected"}));
}

TEST(dispatch, failedowncheckafteragoodcopy) {
  dispatchbench bench;
  bench.fill(block3x2);
  ASSERT_TRUE(bench.select("A1:B3"));
  // Makes the window refuse its data after a copy that succeeded, which is a different path from
  // the failed copies above. The window must then end up hidden and give its copy back.
  setplaceholdercheck("TspeciespackForm", "At least 3 columns required");
  bench.run(pca);
  // A built window that closes itself inside its execute: the sequences 1, 3, 5 and 2, 4, 6 leave
  // 5 and 6 without a successor.
  bench.run("Timeseries/Markov chain");
  // The check is set by a free function and not through the bench, so it is taken back before the
  // next ASSERT could leave the test. The last run below also needs it gone in order to succeed.
  setplaceholdercheck("TspeciespackForm", "");
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: At least 3 columns required",
                                                            "Error: Found states without successors - exiting"}));
  auto windows = placeholders("TspeciespackForm");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FALSE(windows[0]->isVisible());
  EXPECT_EQ(windows[0]->copiesheld(), 0);
  // Qt puts off the deletion of an object given to deleteLater, and processing events does not by
  // itself guarantee it has happened. Sending the deferred deletes, with nullptr for every
  // receiver, lets the loop below look at windows that really remain.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : windowsinorder())
    EXPECT_FALSE(qobject_cast<TmarkovForm*>(w));

  // The refusal leaves nothing behind: the same window opens normally once its check passes.
  bench.run(pca);
  EXPECT_TRUE(windows[0]->isVisible());
}

// The 2D and the 3D command share one window. The second run must switch the existing window over,
// title included, instead of opening another.
TEST(dispatch, landmarklinksonewindowtwodimensions) {
  dispatchbench bench;
  bench.fill(block3x2);
  ASSERT_TRUE(bench.select("A1:B3"));
  bench.run("Geometry/Landmarks (2D)/2D Edit landmark lines/polygons");
  auto* first = qobject_cast<Tlandlink3dForm*>(bench.commandwindow());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->d, 2);
  bench.run("Geometry/Landmarks (3D)/Edit landmark lines/polygons");
  std::vector<Tlandlink3dForm*> windows;
  for (QWidget* w : windowsinorder())
    if (auto* f = qobject_cast<Tlandlink3dForm*>(w)) windows.push_back(f);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], first);
  EXPECT_EQ(windows[0]->d, 3);
  EXPECT_EQ(windows[0]->windowTitle(), "Edit landmark lines/polygons");
}

TEST(dispatch, startupwindowsrundirectly) {
  dispatchbench bench;
  TmainForm& form = bench.mainform();
  // Taken after the bench is built and before any command. The same number at the end shows that
  // the three commands brought up windows that existed already, since hidden ones are in the list
  // as well.
  int windows = windowsinorder().size();
  // The chart shows itself on the columns it takes.
  bench.fill(block3x2);
  ASSERT_TRUE(bench.select("A1:B3"));
  bench.run("Stratigraphy/Stratigraphic chart");
  EXPECT_TRUE(form.findChild<TstratchartForm*>()->isVisible());
  bench.run("Script/Open scripting");
  EXPECT_TRUE(form.findChild<TscriptForm*>()->isVisible());
  bench.run("Transform/Evaluate expression");
  EXPECT_TRUE(form.findChild<TexpressionForm*>()->isVisible());
  EXPECT_EQ(QApplication::activeWindow(), form.findChild<TexpressionForm*>());
  EXPECT_EQ(windowsinorder().size(), windows);
}

// Every command window the menu runs through a placeholder opens with its caption on a block of
// numbers, and the windows are one per class.
TEST(dispatch, everyplaceholderopens) {
  dispatchbench bench;
  bench.fill(block3x2);
  ASSERT_TRUE(bench.select("A1:B3"));
  int runs = 0;
  for (const Tmenuitem& item : menutable()) {
    if (item.run.kind != Tmenuaction::window) continue;
    // The stand-ins of the other tests are not placeholders of the program.
    const Tplaceholderrow* row = findplaceholder(item.run.windowclass);
    if (!row || findstandin(item.run.windowclass) == row) continue;
    SCOPED_TRACE(item.path().toStdString());
    // Such a command asks for a file during its run, so the name is queued first.
    if (row->special == Tspecial::asksfile) bench.messages().queue(QString("/data/transfer.txt"));
    bench.run(item.path());
    ++runs;
    auto windows = placeholders(row->classname);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->windowTitle(), row->caption);
  }
  // No menu item is expected to get past the filters, so the loop opens nothing and the count of
  // placeholder windows below is zero too. An item that falls back to a placeholder makes this
  // fail.
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(bench.messages().messages.empty());
  int count = 0;
  for (QWidget* w : windowsinorder())
    if (qobject_cast<Tplaceholderform*>(w)) ++count;
  EXPECT_EQ(count, 0);
}

}  // namespace test_dispatch
