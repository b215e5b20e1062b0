/*
 * Drives the Procrustes, 2D transform and landmark link commands through their windows and
 * compares the sheet, the messages and the stored polygons with hand-worked or reference results.
 * The Procrustes and transform tests load a fixture as an undoable state, run the command on a
 * range, set options and press OK; results are then read back from the grid. The link tests
 * instead seed the main form's polygon list, edit it through panels and look at it once the window
 * has closed, because closing is what writes it back. Data cells start at grid column 4 and row 3,
 * so selection cell A1 is grid cell (4, 3).
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>

#include "analyses/landmarks/landlink3dUnit.h"
#include "analyses/landmarks/landtransUnit.h"
#include "analyses/landmarks/procrustesUnit.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/windoworder.h"
#include "numlib/numtext.h"
#include "numlib/shapetesting.h"
#include "support/commandbench.h"
#include "support/helpbase.h"

using namespace lumo;
using namespace lumo::test;

namespace test_landmarks {

const QString procrustescommand = "Transform/Landmarks/Procrustes (2D+3D)";
const QString transformcommand = "Transform/Landmarks/Transform (2D)";
const QString links2d = "Geometry/Landmarks (2D)/2D Edit landmark lines/polygons";
const QString links3d = "Geometry/Landmarks (3D)/Edit landmark lines/polygons";

// Reads the whole cell as a number. An unreadable cell records a failure and yields 0, so the
// caller carries on and may report further differences.
double number(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

// The state of the document a refused command must leave as it was.
struct sheetstate {
  // The cells run row by row and leave out grid row 0 and column 0, which lie outside the compared
  // block.
  std::vector<QString> cells;
  int undopt;
  bool dirty;
  bool operator==(const sheetstate&) const = default;
};

// Adds undo-aware fixtures and grid reading to the command bench for one form class. The base
// depends on the template parameter, so its members have to be reached through this->.
template <class Form>
struct landmarkbench : commandbench<Form> {
  explicit landmarkbench(const QString& path) : commandbench<Form>(path) {}
  TmainForm& form() { return this->mainform(); }
  QString cell(int c, int r) { return form().grid().cell(c, r); }
  // The fixture as the state an Undo goes back to, unchanged.
  void start(const QString& fixture) {
    // The grid is emptied first so that nothing of an earlier fixture remains when a test starts
    // again. The dirty flag is cleared last, after the sheet is loaded and its undo state saved; a
    // flag found set later therefore comes from the command.
    form().grid().initializeGrid();
    this->sheet(fixture);
    form().undosave(true);
    form().dirtyflag = false;
  }
  sheetstate state() {
    sheetstate s{{}, form().undopt, form().dirtyflag};
    const Tgridmodel& g = form().grid();
    for (int r = 1; r < g.rowcount(); ++r)
      for (int c = 1; c < g.colcount(); ++c)
        s.cells.push_back(g.cell(c, r));
    return s;
  }
  // The numbers of grid columns first.. (count of them) in grid rows 3.. (rows of them).
  TarrayDD written(int first, int count, int rows) {
    // These arrays count from 1, hence one extra row and column. Index [i][j] is specimen i and
    // coordinate j, and a cell that holds no number fails the test in number().
    TarrayDD X(rows + 1, count + 1);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= count; ++j)
        X[i][j] = number(cell(first + j - 1, firstdatarow + i - 1));
    return X;
  }
  // Presses OK and lets the window close.
  void ok() {
    EXPECT_TRUE(this->click("computeButton"));
    // The window goes away only once pending events have run, so the check for no open command
    // window has to follow this call.
    this->processevents();
    EXPECT_EQ(this->commandwindow(), nullptr);
  }
};

// A 2 x 1 rectangle and the same turned by 30 degrees, scaled by 3 and moved by (5, -2).
const QString rectangles =
    "\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\tx1\ty1\tx2\ty2\tx3\ty3\tx4\ty4\n"
    "r1\t0\t0\t2\t0\t2\t1\t0\t1\n"
    "r2\t5\t-2\t10.1961524227066\t1\t8.69615242270663\t3.59807621135332\t3.5\t0.598076211353316";

QString gorillas() {
  // The type row covers the group column, one numeric column and 16 coordinates, that is 8
  // landmarks in 2D. The coordinates are therefore selection columns C to R.
  QString types;
  for (int k = 0; k < 16; ++k)
    types += "\t-";
  return filesheet("gorilla.txt", "\tGroup\t-" + types);
}

TEST(procrustesform, rectanglesbecomeonecentredrectangle) {
  landmarkbench<TprocrustesForm> bench(procrustescommand);
  bench.start(rectangles);
  const sheetstate before = bench.state();
  ASSERT_TRUE(bench.run());
  bench.ok();
  // Hand: centroid sizes sqrt(5) and 3 sqrt(5); unit size puts x at 1/sqrt(5), y at 0.5/sqrt(5).
  for (int j = 0; j < 4; ++j) {
    // The sign is dropped because the common orientation of the fit is not fixed by the test; a
    // half turn of both rectangles would be equally good. Row 4 is compared with row 3 signs
    // included, since the two shapes must coincide.
    EXPECT_EQ(bench.cell(4 + 2 * j, 3).remove('-'), "0.4472136") << j;
    EXPECT_EQ(bench.cell(5 + 2 * j, 3).remove('-'), "0.2236068") << j;
    EXPECT_EQ(bench.cell(4 + 2 * j, 4), bench.cell(4 + 2 * j, 3)) << j;
    EXPECT_EQ(bench.cell(5 + 2 * j, 4), bench.cell(5 + 2 * j, 3)) << j;
  }
  EXPECT_TRUE(bench.form().dirtyflag);
  // The command adds exactly one undo state, so a single Undo must bring back every cell.
  EXPECT_EQ(bench.form().undopt, before.undopt + 1);
  ASSERT_EQ(bench.command("Edit/Undo").status, workbench::outcome::ran);
  EXPECT_EQ(bench.state().cells, before.cells);

  // Keep size: each rectangle keeps its own centroid size.
  bench.start(rectangles);
  // Centred, the first rectangle has its corners at (±1, ±0.5). The second is three times as
  // large, which gives 3 and 1.5 once the rotation is taken out.
  ASSERT_TRUE(bench.run());
  bench.setoption("rescaleCheck", "true");
  bench.ok();
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(bench.cell(4 + 2 * j, 3).remove('-'), "1");
    EXPECT_EQ(bench.cell(5 + 2 * j, 3).remove('-'), "0.5");
    EXPECT_EQ(bench.cell(4 + 2 * j, 4).remove('-'), "3");
    EXPECT_EQ(bench.cell(5 + 2 * j, 4).remove('-'), "1.5");
  }
}

// The size column goes in front of the data, and every coordinate to its own column even with a
// text column between the landmarks.
TEST(procrustesform, sizecolumnandatextcolumnbetween) {
  landmarkbench<TprocrustesForm> bench(procrustescommand);
  bench.start(
      "\t-\t-\tString\t-\t-\t-\t-\t-\t-\n"
      "\tx1\ty1\tnote\tx2\ty2\tx3\ty3\tx4\ty4\n"
      "r1\t0\t0\tleft\t2\t0\t2\t1\t0\t1\n"
      "r2\t5\t-2\tright\t10.1961524227066\t1\t8.69615242270663\t3.59807621135332\t3.5\t0.598076211353316\n"
      "r3\t1\t1\tout\t1\t1\t1\t1\t1\t1");
  // Only r1 and r2 are selected. All landmarks of r3 lie at (1, 1), which would give a zero
  // centroid size if it took part in the fit.
  ASSERT_TRUE(bench.run("A1:I2"));
  bench.setoption("addsizeCheck", "true");
  bench.ok();
  EXPECT_EQ(bench.cell(4, typerow), "-");
  EXPECT_EQ(bench.cell(4, namerow), "Size");
  // The size is that of the rectangle before scaling: sqrt(5) = 2.236068 for r1 and three times
  // that, 6.708204, for r2.
  EXPECT_EQ(bench.cell(4, 3), "2.236068");
  EXPECT_EQ(bench.cell(4, 4), "6.708204");
  EXPECT_EQ(bench.cell(4, 5), "");  // a row outside the selection
  EXPECT_EQ(bench.cell(5, namerow), "x1");
  EXPECT_EQ(bench.cell(7, namerow), "note");
  EXPECT_EQ(bench.cell(7, 3), "left");
  EXPECT_EQ(bench.cell(7, 4), "right");
  for (int r : {3, 4}) {
    // With Size in column 4 and the text in column 7, the x coordinates fall in columns 5, 8, 10
    // and 12 and the y coordinates in 6, 9, 11 and 13. A result written as one unbroken block
    // would overwrite the note.
    for (int c : {5, 8, 10, 12})
      EXPECT_EQ(bench.cell(c, r).remove('-'), "0.4472136") << r << " " << c;
    for (int c : {6, 9, 11, 13})
      EXPECT_EQ(bench.cell(c, r).remove('-'), "0.2236068") << r << " " << c;
  }
  EXPECT_EQ(bench.cell(5, 5), "1");  // the unselected row moved with its column, unfitted
}

TEST(procrustesform, gorillasasthepublishedfit) {
  landmarkbench<TprocrustesForm> bench(procrustescommand);
  bench.start(gorillas());
  ASSERT_TRUE(bench.run("C1:R30"));
  bench.setoption("addsizeCheck", "true");
  bench.ok();
  // R: shapes::centroid.size(gorf.dat[, , 1]) and [, , 2]
  EXPECT_EQ(bench.cell(4, 3), "235.1797");
  EXPECT_EQ(bench.cell(4, 4), "238.9676");
  // The size column went in before the group column, so x1 is grid column 7.
  EXPECT_EQ(bench.cell(7, namerow), "x1");
  EXPECT_LT(aligneddifference(bench.written(7, 16, 30), readrows("gorf_procgpa.txt", false, 0), 2), 1e-3);

  // A mirrored skull is fitted onto the others only while mirroring is allowed.
  for (bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirroring allowed" : "no mirroring");
    bench.start(gorillas());
    // Changing the sign of each x in grid row 4 mirrors the second specimen, which is row 2 of the
    // array read back below. The x columns are 6, 8 and so on up to 20.
    for (int c = 6; c <= 20; c += 2)
      bench.form().grid().setcell(c, 4, QString::number(-number(bench.cell(c, 4))));
    ASSERT_TRUE(bench.run("C1:R30"));
    bench.setoption("mirrorCheck", mirror ? "true" : "false");
    bench.ok();
    // No size column is asked for in this run, so the coordinates still start at grid column 6.
    const TarrayDD X = bench.written(6, 16, 30);
    for (int i = 1; i <= 30; ++i) {
      if (i == 2 && !mirror)
        EXPECT_GT(fromthemean(X, 30, 16, i), 0.5);
      else
        EXPECT_LT(fromthemean(X, 30, 16, i), 0.1) << i;
    }
  }
}

TEST(procrustesform, macaquesasthepublishedfit) {
  landmarkbench<TprocrustesForm> bench(procrustescommand);
  QString types;
  for (int k = 0; k < 21; ++k)
    types += "\t-";
  bench.start(filesheet("macaques.txt", "\tGroup\t-" + types));
  ASSERT_TRUE(bench.run("C1:W18"));
  // C to W are 21 columns, seven landmarks of three coordinates. An odd count cannot be split into
  // x-y pairs, so the dimension has to be set before OK.
  bench.setoption("Radio3D", "true");
  bench.setoption("addsizeCheck", "true");
  bench.ok();
  EXPECT_EQ(bench.cell(4, 3), "113.9148");  // R: shapes::centroid.size(macaques$x[, , 1])
  EXPECT_LT(aligneddifference(bench.written(7, 21, 18), readrows("macaques_procgpa.txt", false, 0), 3), 1e-4);
}

// Each refusal shows its message, writes nothing, records no undo state and closes the window.
TEST(procrustesform, refusals) {
  // Both dimensions need at least 4 columns, so three columns are refused in 3D too, although they
  // form a whole triple. Four columns pass that check but are no multiple of 3 and get the other
  // message. In the last case r3 has all its landmarks at (4, 5), so nothing remains after
  // centring.
  const struct {
    const char* name;
    QString fixture;
    const char* range;
    bool threed;
    QString message;
  } cases[] = {
      {"three columns", "\t-\t-\t-\n\ta\tb\tc\nr1\t1\t2\t3\nr2\t4\t5\t7", "A1:C2", false,
       "At least 2 rows and 4 columns required"},
      {"three columns 3D", "\t-\t-\t-\n\ta\tb\tc\nr1\t1\t2\t3\nr2\t4\t5\t7", "A1:C2", true,
       "At least 2 rows and 4 columns required"},
      {"one row", "\t-\t-\t-\t-\n\ta\tb\tc\td\nr1\t1\t2\t3\t4", "A1:D1", false,
       "At least 2 rows and 4 columns required"},
      {"four columns 3D", "\t-\t-\t-\t-\n\ta\tb\tc\td\nr1\t1\t2\t3\t4\nr2\t5\t6\t7\t9", "A1:D2", true,
       "Wrong number of columns"},
      {"missing", "\t-\t-\t-\t-\n\ta\tb\tc\td\nr1\t1\t2\t3\t4\nr2\t5\t?\t7\t9", "A1:D2", false,
       "Missing values not supported"},
      {"one point",
       "\t-\t-\t-\t-\t-\t-\t-\t-\n\ta\tb\tc\td\te\tf\tg\th\nr1\t0\t0\t1\t0\t1\t1\t0\t1\n"
       "r2\t0\t0\t2\t0\t2\t2\t0\t2\nr3\t4\t5\t4\t5\t4\t5\t4\t5",
       "A1:H3", false, "Zero centroid size in row r3"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    landmarkbench<TprocrustesForm> bench(procrustescommand);
    bench.start(k.fixture);
    const sheetstate before = bench.state();
    // The window opens even for a bad selection; the checks run when OK is pressed, which is why
    // the dimension can still be chosen in between.
    ASSERT_TRUE(bench.run(k.range));
    if (k.threed) bench.setoption("Radio3D", "true");
    bench.ok();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: " + k.message});
    // The comparison includes the undo position and the dirty flag, so a refusal that saved an
    // undo state first would fail here.
    EXPECT_EQ(bench.state(), before);
  }
}

TEST(procrustesform, threedalwaysallowsmirroring) {
  landmarkbench<TprocrustesForm> bench(procrustescommand);
  bench.start(rectangles);
  TprocrustesForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("mirrorCheck", "false");
  bench.setoption("Radio3D", "true");
  // Choosing 3D ticks the box and locks it. Going back to 2D unlocks it but leaves it ticked: the
  // earlier "false" is not restored.
  EXPECT_TRUE(w->mirrorCheck->isChecked());
  EXPECT_FALSE(w->mirrorCheck->isEnabled());
  bench.setoption("Radio2D", "true");
  EXPECT_TRUE(w->mirrorCheck->isChecked());
  EXPECT_TRUE(w->mirrorCheck->isEnabled());
}

// One row of two landmarks, (2, 1) and (0, -1), and a fifth column: centred they are (1, 1) and
// (-1, -1), and the options turn them by hand.
TEST(landtransform, turnsandflipsaboutthecommoncentroid) {
  // The fifth column has no partner to form a landmark with. It is selected all the same and must
  // keep its 7.
  const QString row = "\t-\t-\t-\t-\t-\n\tx1\ty1\tx2\ty2\tw\nr1\t2\t1\t0\t-1\t7";
  // The "-90" option takes (x, y) to (-y, x), the same as an arbitrary angle of 90: (1, 1) becomes
  // (-1, 1). Top-bottom changes the sign of y. In the combined case the half turn gives (-1, -1)
  // and the left-right flip then changes x, giving (1, -1).
  const struct {
    const char* name;
    std::vector<std::pair<QString, QString>> options;
    QStringList expected;
  } cases[] = {
      {"-90", {{"rotm90Radio", "true"}}, {"-1", "1", "1", "-1"}},
      {"arbitrary 90", {{"rotarbRadio", "true"}, {"rotEdit", "90"}}, {"-1", "1", "1", "-1"}},
      {"top-bottom", {{"fliptopRadio", "true"}}, {"1", "-1", "-1", "1"}},
      {"left-right after 180", {{"rot180Radio", "true"}, {"flipleftRadio", "true"}}, {"1", "-1", "-1", "1"}},
      {"invalid keeps the angle before",
       {{"rotarbRadio", "true"}, {"rotEdit", "90"}, {"rotEdit", "abc"}},
       {"-1", "1", "1", "-1"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    landmarkbench<TlandtransForm> bench(transformcommand);
    bench.start(row);
    const int undo = bench.form().undopt;
    ASSERT_TRUE(bench.run("A1:E1"));
    // The order of the options matters in the last case: 90 has to be accepted before "abc" is
    // entered, so that there is an earlier angle to keep.
    for (const auto& [name, value] : k.options)
      bench.setoption(name, value);
    bench.ok();
    const bool invalid = QString(k.name).startsWith("invalid");
    EXPECT_EQ(bench.messages().texts(),
              invalid ? std::vector<QString>{"Error: Invalid numerical value"} : std::vector<QString>{});
    EXPECT_EQ((QStringList{bench.cell(4, 3), bench.cell(5, 3), bench.cell(6, 3), bench.cell(7, 3)}),
              k.expected);
    EXPECT_EQ(bench.cell(8, 3), "7");
    EXPECT_TRUE(bench.form().dirtyflag);
    EXPECT_EQ(bench.form().undopt, undo + 1);
  }
}

TEST(landtransform, missingcellsarbitraryangleandnolandmark) {
  landmarkbench<TlandtransForm> bench(transformcommand);
  // The "?" takes its column's mean, 1; the common centroid is (1.5, 0).
  bench.start("\t-\t-\t-\t-\n\tx1\ty1\tx2\ty2\nr1\t2\t1\t0\t-1\nr2\t4\t?\t0\t-1");
  ASSERT_TRUE(bench.run());
  bench.ok();
  // No turn is chosen, so the row is only centred: 4 - 1.5 = 2.5 in x, and the replaced cell gives
  // 1 - 0 = 1 in y.
  EXPECT_EQ(bench.cell(4, 4), "2.5");
  EXPECT_EQ(bench.cell(5, 4), "1");

  // "Arbitrary" turns counter-clockwise: 30 degrees takes (1, 0) to (cos 30, sin 30).
  bench.start("\t-\t-\t-\t-\n\tx1\ty1\tx2\ty2\nr1\t1\t0\t-1\t0");
  ASSERT_TRUE(bench.run());
  bench.setoption("rotarbRadio", "true");
  bench.setoption("rotEdit", "30");
  bench.ok();
  EXPECT_EQ(bench.cell(4, 3), "0.8660254");
  EXPECT_EQ(bench.cell(5, 3), "0.5");

  // Nothing to turn: a single cell, and a column of "?" alone, which has no mean.
  const std::pair<QString, const char*> refused[] = {
      {"\t-\t-\n\tx1\ty1\nr1\t2\t1", "A1"},
      {"\t-\t-\t-\t-\n\tx1\ty1\tx2\ty2\nr1\t2\t?\t0\t-1\nr2\t4\t?\t0\t-1", "A1:D2"},
  };
  // Cleared here so that the check after the loop counts the two refused runs alone. They share
  // one message: the single cell is turned down silently, the column without a mean is reported.
  bench.messages().clear();
  for (const auto& [fixture, range] : refused) {
    SCOPED_TRACE(range);
    bench.start(fixture);
    const sheetstate before = bench.state();
    ASSERT_TRUE(bench.run(range));
    bench.ok();
    EXPECT_EQ(bench.state(), before);
  }
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Missing values not supported"});
}

namespace {

using polygons = std::vector<std::vector<int>>;

// The constructor's command path is only a default, because open() picks the menu item by
// dimension. Both items lead to the same form class.
struct linkbench : landmarkbench<Tlandlink3dForm> {
  linkbench() : landmarkbench(links2d) {}
  // Opens the editor from the menu item of the dimension on the first columns selected.
  Tlandlink3dForm* open(int dims, int columns, const polygons& stored) {
    QString types, names, values;
    for (int c = 1; c <= columns; ++c) {
      types += "\t-";
      names += "\tc" + QString::number(c);
      values += "\t" + QString::number(c);
    }
    // One row of data is enough, as the editor needs the number of selected columns and not their
    // values.
    sheet(types + "\n" + names + "\nr1" + values);
    form().landmarkpolygons = stored;
    // Cleared after the list is put in place, so a flag set later can only come from the editor.
    form().dirtyflag = false;
    // The last column is worked out as a letter: 6 columns give "A1:F1". This holds for up to 26
    // columns.
    EXPECT_TRUE(select(QStringLiteral("A1:%1").arg(QChar('A' + columns - 1)) + "1"));
    EXPECT_EQ(command(dims == 2 ? links2d : links3d).status, outcome::ran);
    processevents();
    // The result is null when no command window is open or it is of another class, so callers
    // check it before use.
    return qobject_cast<Tlandlink3dForm*>(commandwindow());
  }
  void closeit(Tlandlink3dForm* w) {
    w->closeButton->click();
    processevents();
    EXPECT_EQ(commandwindow(), nullptr);
  }
};

// A user's choice of a landmark in a panel's list.
void choose(Tlandlink3dForm::Tcpanel* p, const QString& number) {
  const int i = p->addpointCombo->findText(number);
  // A failed ASSERT returns from this function only; the calling test goes on without the landmark
  // having been added.
  ASSERT_GE(i, 0) << number.toStdString();
  p->addpointCombo->setCurrentIndex(i);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the signal
  // is sent by hand.
  emit p->addpointCombo->activated(i);
}

QStringList items(const Tlandlink3dForm::Tcpanel* p) {
  QStringList out;
  for (int k = 0; k < p->listeditor->count(); ++k) {
    // Each item carries its landmark number as data besides the text, and the two must agree.
    EXPECT_EQ(p->listeditor->item(k)->data(Qt::UserRole).toInt(), p->listeditor->item(k)->text().toInt());
    out << p->listeditor->item(k)->text();
  }
  return out;
}

QStringList entries(const QComboBox* c) {
  QStringList out;
  for (int k = 0; k < c->count(); ++k)
    out << c->itemText(k);
  return out;
}

}  // namespace

TEST(landlinks, closingrewritesthelistandmarksachange) {
  linkbench bench;
  Tlandlink3dForm* w = bench.open(2, 6, {{1, 2}, {3}, {1, 2, 3}});
  ASSERT_TRUE(w);
  ASSERT_EQ(w->cpanels.size(), 3u);
  EXPECT_EQ(items(w->cpanels[2]), (QStringList{"1", "2", "3"}));
  bench.closeit(w);
  // The polygon {3} has a single landmark and is dropped on closing. The list then differs from
  // the stored one, which sets the dirty flag.
  EXPECT_EQ(bench.form().landmarkpolygons, (polygons{{1, 2}, {1, 2, 3}}));
  EXPECT_TRUE(bench.form().dirtyflag);

  // An unchanged list is no change to the document.
  w = bench.open(2, 6, {{1, 2}});
  ASSERT_TRUE(w);
  bench.closeit(w);
  EXPECT_EQ(bench.form().landmarkpolygons, (polygons{{1, 2}}));
  EXPECT_FALSE(bench.form().dirtyflag);

  // A window whose selection was refused never showed the list, and closing it keeps the list.
  ASSERT_TRUE(bench.select("H10"));
  // H10 lies outside the six columns and one row of the sheet. The window is created but stays
  // hidden, so it has no panels that could stand for the list; writing them back would empty it.
  ASSERT_EQ(bench.command(links2d).status, workbench::outcome::ran);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No data selected"});
  ASSERT_TRUE(bench.commandwindow());
  EXPECT_FALSE(bench.commandwindow()->isVisible());
  bench.commandwindow()->close();
  bench.processevents();
  EXPECT_EQ(bench.form().landmarkpolygons, (polygons{{1, 2}}));
}

TEST(landlinks, landmarklistsfollowthedimension) {
  linkbench bench;
  // Six columns make three landmarks in 2D and two in 3D. Landmark 9 is in neither range, so it
  // cannot be picked from the combo box, yet it must survive closing.
  for (auto [dims, expected] :
       {std::pair{2, QStringList{"1", "2", "3"}}, std::pair{3, QStringList{"1", "2"}}}) {
    Tlandlink3dForm* w = bench.open(dims, 6, {{1, 9}});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->d, dims);
    ASSERT_EQ(w->cpanels.size(), 1u);
    EXPECT_EQ(entries(w->cpanels[0]->addpointCombo), expected);
    EXPECT_EQ(items(w->cpanels[0]), (QStringList{"1", "9"}));  // beyond this selection, still shown
    bench.closeit(w);
    EXPECT_EQ(bench.form().landmarkpolygons, (polygons{{1, 9}}));
  }
}

TEST(landlinks, editingpanels) {
  linkbench bench;
  Tlandlink3dForm* w = bench.open(2, 8, {{1, 2}, {2, 3}});
  ASSERT_TRUE(w);
  // Chosen again while open: the panels are built afresh from the stored list.
  w->addButtonClick();
  ASSERT_EQ(bench.command(links2d).status, workbench::outcome::ran);
  // The panel added just before was never written to the stored list, so rebuilding from that list
  // leaves two.
  ASSERT_EQ(w->cpanels.size(), 2u);
  EXPECT_EQ(w->N, 2);

  bench.click("addButton");
  ASSERT_EQ(w->cpanels.size(), 3u);
  // Panel indices count from 1 while the vector counts from 0.
  EXPECT_EQ(w->cpanels[2]->index, 3);
  choose(w->cpanels[2], "4");
  choose(w->cpanels[2], "4");
  // The same landmark may be entered twice; the second choice is appended and not ignored.
  EXPECT_EQ(items(w->cpanels[2]), (QStringList{"4", "4"}));

  // The pointer is kept to show that deleting the middle panel moves this very object up and
  // renumbers it from 3 to 2, with its landmarks intact.
  Tlandlink3dForm::Tcpanel* third = w->cpanels[2];
  w->cpanels[1]->deletebutton->click();
  bench.processevents();
  ASSERT_EQ(w->cpanels.size(), 2u);
  EXPECT_EQ(w->cpanels[1], third);
  EXPECT_EQ(third->index, 2);
  EXPECT_EQ(w->N, 2);

  // The Delete key takes the selected landmark out; a polygon of one landmark joins nothing.
  w->cpanels[0]->listeditor->setCurrentRow(0);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // sendEvent delivers the key at once, so the list can be read on the next line and the event may
  // live on the stack.
  QApplication::sendEvent(w->cpanels[0]->listeditor, &press);
  EXPECT_EQ(items(w->cpanels[0]), (QStringList{"2"}));
  bench.click("addButton");  // left empty
  bench.closeit(w);
  // At closing the panels hold {2}, {4, 4} and nothing. The first and last have fewer than two
  // entries and are dropped; {4, 4} stays because entries are counted, not distinct landmarks.
  EXPECT_EQ(bench.form().landmarkpolygons, (polygons{{4, 4}}));
}

TEST(landlinks, listsurvivesthenativefile) {
  linkbench bench;
  // Nine columns in 3D give three landmarks, just enough for the choices below.
  Tlandlink3dForm* w = bench.open(3, 9, {});
  ASSERT_TRUE(w);
  bench.click("addButton");
  for (const char* k : {"3", "1", "2"})
    choose(w->cpanels[0], k);
  bench.closeit(w);
  QTemporaryDir dir;
  const QString path = dir.filePath("links.dat");
  // A return value of 0 means the file was written. The list in memory is cleared next, so what is
  // found after reopening must have come from the file.
  ASSERT_EQ(bench.form().writeLumo(path), 0);
  bench.form().landmarkpolygons.clear();
  // The qualified name is needed because linkbench has an open() of its own, which hides the one
  // that loads a file.
  bench.workbench::open(path);
  // The order of the landmarks is part of the polygon, so 3, 1, 2 must not come back sorted.
  EXPECT_EQ(bench.form().landmarkpolygons, (polygons{{3, 1, 2}}));
}

class landlinkshelp : public helptest {};

TEST_F(landlinkshelp, opensitspage) {
  linkbench bench;
  Tlandlink3dForm* w = bench.open(2, 4, {});
  ASSERT_TRUE(w);
  bench.click("helpButton");
  // The help window is looked up among the editor's children, and exactly one is expected after a
  // single click.
  const auto help = w->findChildren<ThelpForm*>();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0]->address(), "http://help.test/landlink.html");
}

}  // namespace test_landmarks
