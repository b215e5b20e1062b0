// The script output window as scripts fill it: its lines of text, the objects of its graph, the
// graph files, its table and Copy, all driven by typing a script and pressing Run.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <set>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"
#include "scripting/scriptUnit.h"
#include "scripting/scripteditor.h"
#include "scripting/scriptoutputUnit.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_scriptoutput {

using viewport = std::array<double, 4>;

// Drives the real main window: the constructor opens the scripting windows through the menu
// command, run types a text and presses the Run button, and the tests then read the memo, the
// graph objects, the table and the messages. The text, graph and table outlive a run, so scripts
// begin with cleartext or cleargraphic where earlier output would disturb them. The probe routine
// captures this, so an outputbench must not be copied or moved.
struct outputbench {
  workbench bench;
  // Both forms are children of the main form, which the bench keeps; these pointers merely refer
  // to them and must not be deleted here.
  TscriptForm* form = nullptr;
  TscriptoutputForm* out = nullptr;
  std::vector<viewport> seen;  // what the routine "probe" saw of the viewport, call by call

  // The command has to run before the lookups, which expect the two forms to exist as children of
  // the main form. EXPECT is used because ASSERT returns from the function, which a constructor
  // does not allow.
  outputbench() {
    EXPECT_EQ(bench.command("Script/Open scripting").status, workbench::outcome::ran);
    form = bench.mainform().findChild<TscriptForm*>();
    out = bench.mainform().findChild<TscriptoutputForm*>();
    // Lets a test look at the axes in the middle of a script. That is needed because a normal end
    // autoscales and would overwrite what the script had set.
    form->Scripter->defineroutine("probe", 0, script::resultkind::none, [this](script::machine&) {
      // The order is x start, x end, y start, y end, the same as the arguments of setaxes, so the
      // expected arrays read like the script.
      seen.push_back(
          {out->grc->xscalestart, out->grc->xscaleend, out->grc->yscalestart, out->grc->yscaleend});
    });
  }
  // Old messages are dropped first, so that messages() speaks of this run alone. The tests read
  // results straight after the call, so they count on the click returning when the script has
  // ended.
  void run(const QString& text) {
    bench.messages().clear();
    form->TMSFMXMemo1->setPlainText(text);
    bench.click("runSpeedButton");
  }
  // Splitting an empty text would give a list with one empty string; returning an empty list
  // instead lets a test tell no output from one blank line.
  QStringList lines() const {
    const QString text = out->Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }
  std::vector<QString> messages() { return bench.messages().texts(); }
  // Objects come in the order in which the graph holds them, which the tests use to match them
  // with the drawing calls. The pointers belong to the graph and go stale once a script clears it,
  // so they are fetched anew after a run with cleargraphic.
  std::vector<const grobject*> objects(otype kind) const {
    std::vector<const grobject*> found;
    for (const auto& o : out->grc->grobjects)
      if (o->otyp == kind) found.push_back(o.get());
    return found;
  }
};

// Sets the program-wide decimal separator for one scope and puts the old one back on leaving it,
// even when an assertion returns early.
struct separator {
  // The initializer runs before the constructor's body, so this reads the separator that was in
  // force before the change.
  char saved = decimalseparator();
  explicit separator(char s) { setdecimalseparator(s); }
  ~separator() { setdecimalseparator(saved); }
};

TEST(ScriptOutput, WindowLayout) {
  outputbench s;
  TscriptoutputForm* out = s.out;
  EXPECT_EQ(out->windowTitle(), "Script output");
  EXPECT_EQ(out->size(), QSize(568, 418));
  // The tab count is asserted, not just expected, because the lines below address tabs 0 to 2.
  ASSERT_EQ(out->TabControl1->count(), 3);
  EXPECT_EQ(out->TabControl1->tabText(0), "Text");
  EXPECT_EQ(out->TabControl1->tabText(1), "Graphic");
  EXPECT_EQ(out->TabControl1->tabText(2), "Table");
  EXPECT_EQ(out->TabControl1->currentIndex(), 0);
  EXPECT_EQ(out->Panel2->width(), 160);
  EXPECT_EQ(out->graphsetButton->text(), "Graph settings");
  EXPECT_EQ(out->Panel1->height(), 40);
  EXPECT_NE(out->Panel1->closeButton, nullptr);
  EXPECT_NE(out->Panel1->copyButton, nullptr);
  EXPECT_NE(out->Panel1->printButton, nullptr);
  EXPECT_EQ(out->Panel1->helpButton, nullptr);
  EXPECT_EQ(out->TMSFMXGrid1->fixedrows(), 0);
  EXPECT_EQ(out->TMSFMXGrid1->fixedcols(), 0);
  EXPECT_EQ(out->TMSFMXGrid1->colcount(), 5);
  // Before the graph tab was ever shown, the graph draws on the design-size bitmap.
  EXPECT_EQ(out->grc->bitmap.size(), QSize(408, 354));

  // The tab the user chose stays, whatever the script writes to.
  s.run("");
  // The table tab is chosen while the script writes text and draws a line, so a switch to either
  // of the other tabs would show.
  out->TabControl1->setCurrentIndex(2);
  s.run("textout(1); drawline(0, 0, 1, 1, red)");
  EXPECT_EQ(out->TabControl1->currentIndex(), 2);

  // Closing hides the window without destroying it; the last line finds the same object again, so
  // pointers to it and its contents remain usable.
  out->Panel1->closeButton->click();
  EXPECT_FALSE(out->isVisible());
  EXPECT_EQ(s.bench.mainform().findChild<TscriptoutputForm*>(), out);
}

TEST(ScriptOutput, PrintPrintsTheWindow) {
  outputbench s;
  QTemporaryDir dir;
  const QString path = dir.filePath("window.pdf");
  // Queues the file name as the answer to the question that printing is going to ask, so it has to
  // be in place before the click.
  s.bench.messages().queue(path);
  s.out->Panel1->printButton->click();
  // An empty queue shows that the question was really asked and took the path.
  EXPECT_TRUE(s.bench.messages().answers.empty());
  QFile printed(path);
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
}

TEST(ScriptOutput, TextoutWritesValuesVectorsAndMatrices) {
  struct textcase {
    const char* script;
    QStringList lines;
  };
  // A vector gives one line per element, a matrix one line per row with a tab after each number,
  // the last one included. A plain value is written as it is, with the trailing blank of 'a b '
  // kept. The array 1..0 has no elements and writes no line.
  const textcase cases[] = {
      {"var v: array[1..3] of Double; textout(v)", {"0", "0", "0"}},
      {"var a: array[1..2, 1..2] of Double; a[1, 1] := 1.5; a[2, 2] := -2; textout(a)",
       {"1.5\t0\t", "0\t-2\t"}},
      {"var a: array[1..1, 1..3] of Double; a[1, 3] := 7; textout(a)", {"0\t0\t7\t"}},
      {"textout('a b ')", {"a b "}},
      {"textout(2.5)", {"2.5"}},
      {"textout(True)", {"True"}},
      // Element 0 is never read.
      {"var w: array[0..2] of Double; w[0] := 9; textout(w)", {"0", "0"}},
      // Up to 15 significant digits: 1/3 by hand.
      {"var v: array[1..1] of Double; v[1] := 1 / 3; textout(v)", {"0.333333333333333"}},
      // Texts that are numbers are converted.
      {"var t: array[1..2] of string; t[1] := '4'; t[2] := '-0.5'; textout(t)", {"4", "-0.5"}},
      {"var e: array[1..0] of Double; textout(e)", {}},
  };
  outputbench s;
  for (const textcase& c : cases) {
    SCOPED_TRACE(c.script);
    // One bench serves the whole table, so each script has to empty the memo first.
    s.run(QString("cleartext;\n") + c.script);
    EXPECT_TRUE(s.messages().empty());
    EXPECT_EQ(s.lines(), c.lines);
  }
}

TEST(ScriptOutput, TextoutFollowsTheSeparatorAndKeepsEarlierRuns) {
  outputbench s;
  {
    // The inner scope ends the comma before the lines are compared. They still show it, because
    // the numbers were turned into text during the run.
    const separator comma(',');
    s.run("textout(2.5); var v: array[1..1] of Double; v[1] := 0.25; textout(v)");
  }
  EXPECT_EQ(s.lines(), (QStringList{"2,5", "0,25"}));
  // Without cleartext a second run adds to the first one's lines.
  s.run("textout('second')");
  EXPECT_EQ(s.lines(), (QStringList{"2,5", "0,25", "second"}));
  s.run("cleartext");
  EXPECT_TRUE(s.out->Memo1->toPlainText().isEmpty());

  // A text that is no number ends the run at its call.
  s.run("var t: array[1..2] of string; t[1] := '1'; t[2] := 'x';\ntextout(t);\ntextout('not reached')");
  // The script starts from the memo that cleartext emptied just above, which lets the last check
  // below see any stray line.
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_TRUE(s.messages()[0].startsWith("Error: ")) << s.messages()[0].toStdString();
  EXPECT_TRUE(s.messages()[0].endsWith("; Line 2")) << s.messages()[0].toStdString();
  // The first element, '1', would convert, yet it is not written either: a vector with one bad
  // element leaves no partial output.
  EXPECT_TRUE(s.lines().isEmpty());
}

TEST(ScriptOutput, DrawingAddsObjectsOnTheirLayers) {
  outputbench s;
  // The second argument is the colour given as a number; 1 draws in red, as the colour check below
  // shows.
  s.run(
      "var v: array[1..3] of Double; v[1] := 1; v[2] := 2; v[3] := 3;\n"
      "drawbars(v, 1)");
  const auto bars = s.objects(otype::Rec);
  ASSERT_EQ(bars.size(), 3u);
  // Counting from 1 lets i serve as the bar's position and its height at once: bar 2 spans 1.75 to
  // 2.25 and rises from 0 to 2.
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const grobject& b = *bars[i - 1];
    EXPECT_EQ(b.Color, 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(b.x1, i - 0.25);
    EXPECT_DOUBLE_EQ(b.x2, i + 0.25);
    EXPECT_DOUBLE_EQ(b.y1, 0);
    EXPECT_DOUBLE_EQ(b.y2, i);
  }

  // Four points make three joined pieces, and the polyline of the single point p adds nothing.
  // With the last drawline that makes four Line objects.
  s.run(
      "cleargraphic;\n"
      "var x: array[1..4] of Double; var y: array[1..4] of Double;\n"
      "x[1] := 0; x[2] := 1; x[3] := 2; x[4] := 4; y[1] := 5; y[2] := 6; y[3] := 8; y[4] := 7;\n"
      "drawpolyline(x, y, blue);\n"
      "var p: array[1..1] of Double; drawpolyline(p, p, blue);\n"
      "drawline(0, 0, 1, 1, 9)");
  const auto lines = s.objects(otype::Line);
  ASSERT_EQ(lines.size(), 4u);
  // Start and end of each piece as x1, y1, x2, y2; the end of one is the start of the next.
  const double ends[3][4] = {{0, 5, 1, 6}, {1, 6, 2, 8}, {2, 8, 4, 7}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[k]->x1, ends[k][0]);
    EXPECT_EQ(lines[k]->y1, ends[k][1]);
    EXPECT_EQ(lines[k]->x2, ends[k][2]);
    EXPECT_EQ(lines[k]->y2, ends[k][3]);
    EXPECT_EQ(lines[k]->Color, 0xFF0000FFu);
    EXPECT_EQ(lines[k]->tag, 1);
  }
  // The colour number 9 is drawn in black.
  EXPECT_EQ(lines[3]->Color, 0xFF000000u);

  // Two points with symbol 4 give two triangles and the single point with 4.5 a third. Symbol 16
  // adds no object, which the total of 7 at the end confirms. The calls with plain numbers show
  // that a single point needs no array.
  s.run(
      "cleargraphic;\n"
      "var x: array[1..2] of Double; x[1] := 1; x[2] := 2;\n"
      "drawsymbols(x, x, green, 16);\n"
      "drawsymbols(x, x, green, 4);\n"
      "drawsymbols(3, 4, green, 4.5);\n"  // halves to even: 4
      "drawpoints(5, 6, red);\n"
      "drawtext(1, 2, 'label', purple);\n"
      "drawrectangle(0, 0, 1, 1, yellow);\n"
      "drawellipse(0, 0, 2, 1, 0.5, gray)");
  EXPECT_TRUE(s.messages().empty());
  const auto triangles = s.objects(otype::Triangle);
  ASSERT_EQ(triangles.size(), 3u);
  EXPECT_EQ(triangles[2]->x1, 3);
  EXPECT_EQ(triangles[2]->y1, 4);
  EXPECT_EQ(triangles[0]->Color, 0xFF008000u);
  ASSERT_EQ(s.objects(otype::Dot).size(), 1u);
  ASSERT_EQ(s.objects(otype::Txt).size(), 1u);
  ASSERT_EQ(s.objects(otype::Ellipse).size(), 1u);
  EXPECT_EQ(s.objects(otype::Dot)[0]->tag, 1);
  // The tag is the layer: text lies on 2, while the dot, rectangle and ellipse here lie on 1.
  // Hulls and matrix rasters use 0.
  EXPECT_EQ(s.objects(otype::Txt)[0]->tag, 2);
  EXPECT_EQ(s.objects(otype::Txt)[0]->text, "label");
  EXPECT_EQ(s.objects(otype::Rec)[0]->tag, 1);
  EXPECT_EQ(s.objects(otype::Ellipse)[0]->tag, 1);
  EXPECT_EQ(s.objects(otype::Ellipse)[0]->x2, 2);  // semi-axes as given
  EXPECT_EQ(s.objects(otype::Ellipse)[0]->y2, 1);
  // Three triangles and one each of dot, text, rectangle and ellipse.
  EXPECT_EQ(s.out->grc->grobjects.size(), 7u);
}

TEST(ScriptOutput, ConvexHullAndMatrixColumns) {
  outputbench s;
  // Two points enclose no area, so no polygon is added and the run just goes on.
  s.run(
      "var x: array[1..2] of Double; x[1] := 0; x[2] := 1;\n"
      "drawconvexhull(x, x, red)");
  EXPECT_TRUE(s.objects(otype::Polygon).empty());

  // A matrix gives its first column.
  s.run(
      "cleargraphic;\n"
      "var p: array[1..5, 1..2] of Double;\n"
      "p[1, 1] := 0; p[2, 1] := 2; p[3, 1] := 2; p[4, 1] := 0; p[5, 1] := 1;\n"
      "var q: array[1..5] of Double; q[1] := 0; q[2] := 0; q[3] := 2; q[4] := 2; q[5] := 1;\n"
      "p[1, 2] := 99; p[5, 2] := -99;\n"
      "drawconvexhull(p, q, red)");
  // Had the second column been read, 99 or -99 would appear among the corners. The fifth point,
  // (1, 1), lies inside the square of the other four and must be left out.
  const auto hulls = s.objects(otype::Polygon);
  ASSERT_EQ(hulls.size(), 1u);
  EXPECT_EQ(hulls[0]->tag, 0);
  EXPECT_EQ(hulls[0]->Color, 0xFFFF0000u);
  // A set makes the comparison independent of the corner the hull starts with and of its
  // direction.
  std::set<std::pair<double, double>> corners;
  for (std::size_t i = 0; i < hulls[0]->pointlistx.size(); ++i)
    corners.insert({hulls[0]->pointlistx[i], hulls[0]->pointlisty[i]});
  EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  // The set would hide a repeated corner, so the length is checked as well: the first point is not
  // added again at the end.
  EXPECT_EQ(hulls[0]->pointlistx.size(), 4u);
}

TEST(ScriptOutput, WrongShapesEndTheRun) {
  // Each script is paired with the beginning of its message. Rows of the table count from 0, so
  // after tablesize(2, 2) row 2 is already outside, and 3000000000 lies above 2147483647, the
  // largest 32-bit signed integer.
  const std::pair<const char*, const char*> cases[] = {
      {"drawbars(5, red)", "Variant is not an array"},
      {"var x: array[1..3] of Double; var y: array[1..2] of Double;\ndrawpolyline(x, y, red)",
       "Array index out of bounds"},
      {"var x: array[1..3] of Double; var y: array[1..2] of Double;\ndrawpoints(x, y, red)",
       "Array index out of bounds"},
      {"var x: array[1..3] of Double;\ndrawpoints(x, 1, red)", "Variant is not an array"},
      {"var x: array[1..3] of Double;\ndrawmatrix(x, False)", "Variant is not a two-dimensional array"},
      {"tablesize(2, 2);\ntableout(2, 0, 'x')", "Range check error"},
      {"tablesize(-1, 2)", "Range check error"},
      {"sleep(-1)", "Range check error"},
      {"sleep(3000000000.0)", "Range check error"},
  };
  outputbench s;
  for (auto [script, message] : cases) {
    SCOPED_TRACE(script);
    // The added textout stands on a line of its own after the failing call, so it would leave its
    // text in the memo if the run went on.
    s.run(QString(script) + ";\ntextout('not reached')");
    ASSERT_EQ(s.messages().size(), 1u);
    // Just the start is compared, since the message goes on with the line of the error.
    EXPECT_TRUE(s.messages()[0].startsWith(QString("Error: ") + message)) << s.messages()[0].toStdString();
    EXPECT_FALSE(s.out->Memo1->toPlainText().contains("not reached"));
  }
}

TEST(ScriptOutput, SetaxesHoldsDuringTheRunAndANormalEndAutoscales) {
  outputbench s;
  // The probe comes last in the script and so sees the axes as setaxes left them, before the end
  // of the run replaces them.
  s.run("drawline(1.5, 2.5, 7.5, 8.5, red);\nsetaxes(0, 10, 0, 5);\nprobe");
  ASSERT_EQ(s.seen.size(), 1u);
  EXPECT_EQ(s.seen[0], (viewport{0, 10, 0, 5}));
  // Rounded outward to whole units: 1.5..7.5 to 1..8, 2.5..8.5 to 2..9.
  EXPECT_EQ(s.out->grc->xscalestart, 1);
  EXPECT_EQ(s.out->grc->xscaleend, 8);
  EXPECT_EQ(s.out->grc->yscalestart, 2);
  EXPECT_EQ(s.out->grc->yscaleend, 9);
  // redraw autoscales at once, during the run.
  s.run("setaxes(0, 10, 0, 5);\nredraw;\nprobe");
  // The line from the first run is still in the graph and determines the range. seen collects over
  // all runs, so back() is the newest entry.
  EXPECT_EQ(s.seen.back(), (viewport{1, 8, 2, 9}));
  // A run that ends in an error is not redrawn.
  s.run("setaxes(0, 10, 0, 5);\nx := 1 div 0");
  ASSERT_EQ(s.messages().size(), 1u);
  // The axes asked for by setaxes are still in place, which shows that the failed run did not
  // autoscale.
  EXPECT_EQ(s.out->grc->xscalestart, 0);
  EXPECT_EQ(s.out->grc->xscaleend, 10);
  EXPECT_EQ(s.out->grc->yscalestart, 0);
  EXPECT_EQ(s.out->grc->yscaleend, 5);
}

TEST(ScriptOutput, DrawmatrixRastersTheMatrixWithItsValueRange) {
  outputbench s;
  // The loops fill the rows with 1 to 4, 5 to 8 and 9 to 12. The element a[2, 2], which would be
  // 6, is then replaced by 2147483647, the value the raster treats as missing.
  s.run(
      "var a: array[1..3, 1..4] of Double;\n"
      "for i := 1 to 3 do for j := 1 to 4 do a[i, j] := (i - 1) * 4 + j;\n"
      "a[2, 2] := 2147483647;\n"
      "drawmatrix(a, True);\n"
      "probe");
  EXPECT_TRUE(s.messages().empty());
  const auto rasters = s.objects(otype::Matrix);
  ASSERT_EQ(rasters.size(), 1u);
  const grobject& r = *rasters[0];
  // One unit per column to the right and one per row downward, so 3 rows by 4 columns cover x from
  // 0 to 4 and y from -3 to 0.
  EXPECT_EQ(r.x1, 0);
  EXPECT_EQ(r.x2, 4);
  EXPECT_EQ(r.y1, -3);
  EXPECT_EQ(r.y2, 0);
  EXPECT_EQ(r.tag, 0);
  EXPECT_TRUE(r.colormapped);  // interpolated
  // One more than the 3 rows and 4 columns, because the elements are addressed from 1, as the
  // reads below do.
  ASSERT_EQ(r.matrix.length(), 4);
  ASSERT_EQ(r.matrix.width(), 5);
  EXPECT_EQ(r.matrix[1][1], 1);
  EXPECT_EQ(r.matrix[2][2], missingvalue);
  EXPECT_EQ(r.matrix[3][4], 12);
  EXPECT_TRUE(s.out->grc->colorscale);
  EXPECT_EQ(s.out->grc->colorscalemin, 1);
  // The missing element does not take part: the largest value is 12, not 2147483647.
  EXPECT_EQ(s.out->grc->colorscalemax, 12);
  EXPECT_TRUE(s.out->grc->negativey);
  ASSERT_EQ(s.seen.size(), 1u);
  // drawmatrix fits the axes to the raster itself; the probe sees them during the run, before any
  // autoscaling at its end.
  EXPECT_EQ(s.seen[0], (viewport{0, 4, -3, 0}));

  // The scale spans the data wherever they lie, and runs from 999999 down to -999999 without any.
  struct rangecase {
    const char* values;
    double lo, hi;
  };
  // The first two cases lie wholly beyond 999999 and -999999, so a search that simply started from
  // those numbers would keep one of them: with data from 2000000 upward the minimum would stay at
  // 999999. The third has nothing but missing values.
  const rangecase ranges[] = {
      {"a[1, 1] := 2000000; a[1, 2] := 2500000; a[2, 1] := 2750000; a[2, 2] := 3000000", 2000000, 3000000},
      {"a[1, 1] := -2000000; a[1, 2] := -2500000; a[2, 1] := -2750000; a[2, 2] := -3000000", -3000000,
       -2000000},
      {"a[1, 1] := 2147483647; a[1, 2] := 2147483647; a[2, 1] := 2147483647; a[2, 2] := 2147483647", 999999,
       -999999},
  };
  for (const rangecase& c : ranges) {
    SCOPED_TRACE(c.values);
    // The graph is cleared first, so that exactly one raster is left to look at.
    s.run(QString("cleargraphic;\nvar a: array[1..2, 1..2] of Double;\n") + c.values +
          ";\ndrawmatrix(a, False)");
    EXPECT_TRUE(s.messages().empty());
    EXPECT_EQ(s.out->grc->colorscalemin, c.lo);
    EXPECT_EQ(s.out->grc->colorscalemax, c.hi);
    ASSERT_EQ(s.objects(otype::Matrix).size(), 1u);
    EXPECT_FALSE(s.objects(otype::Matrix)[0]->colormapped);
  }
}

TEST(ScriptOutput, SavegraphicWritesByTheExtension) {
  outputbench s;
  QTemporaryDir dir;
  const QString svg = dir.filePath("out.svg"), pdf = dir.filePath("out.pdf"), png = dir.filePath("out.png");
  // redraw fits the axes to the drawing before the files are written; the autoscaling at a normal
  // end would come too late for them.
  s.run(QString("drawline(0, 0, 1, 1, red); drawtext(0.5, 0.5, 'hello', blue); redraw;\n"
                "savegraphic('%1'); savegraphic('%2'); savegraphic('%3')")
            .arg(svg, pdf, png));
  EXPECT_TRUE(s.messages().empty());
  // Both flags must be off again after saving, otherwise later drawing would still be meant for a
  // file.
  EXPECT_FALSE(s.out->grc->svg);
  EXPECT_FALSE(s.out->grc->pdf);
  QFile svgfile(svg);
  ASSERT_TRUE(svgfile.open(QIODevice::ReadOnly));
  const QByteArray svgtext = svgfile.readAll();
  EXPECT_TRUE(svgtext.contains(">hello</text>"));
  EXPECT_TRUE(svgtext.contains("rgb(255,0,0)"));
  // Checks that the file is well-formed XML. QProcess::execute gives a negative number if the
  // program cannot be started, so the test needs xmllint to be installed.
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", svg}), 0);
  QFile pdffile(pdf);
  ASSERT_TRUE(pdffile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdffile.readAll().startsWith("%PDF"));
  QImageReader reader(png);
  EXPECT_EQ(reader.format(), "png");
  // The image has the size of the graph's current bitmap, not a fixed one.
  EXPECT_EQ(reader.size(), s.out->grc->bitmap.size());

  // Capitals go to the image writer, which has no SVG: an error of the run naming the extension.
  const QString capital = dir.filePath("OUT.SVG");
  // The extension is compared with its case, so OUT.SVG is not taken as a vector file. Unlike the
  // two situations below, this one ends the run with an error.
  s.run(QString("savegraphic('%1');\ntextout('not reached')").arg(capital));
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_TRUE(s.messages()[0].contains("\".SVG\"")) << s.messages()[0].toStdString();
  EXPECT_TRUE(s.messages()[0].endsWith("; Line 1"));
  EXPECT_FALSE(QFile::exists(capital));

  // One point gives an empty axis range: nothing to draw, so no file.
  const QString point = dir.filePath("point.svg");
  // A script that has nothing to save is told so and continues, which the line 'after' proves.
  s.run(QString("cleargraphic; drawpoints(5, 5, red); redraw; savegraphic('%1');\ntextout('after')")
            .arg(point));
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_TRUE(s.messages()[0].startsWith("Information: Nothing to save")) << s.messages()[0].toStdString();
  EXPECT_FALSE(QFile::exists(point));
  EXPECT_TRUE(s.lines().endsWith("after"));

  // A vector file that cannot be written: one plain message, nothing written, and the script goes on.
  for (const char* name : {"missing/out.svg", "missing/out.pdf"}) {
    SCOPED_TRACE(name);
    const QString path = dir.filePath(name);
    s.run(QString("cleartext; cleargraphic; drawline(0, 0, 1, 1, red); redraw; savegraphic('%1');\n"
                  "textout('after')")
              .arg(path));
    ASSERT_EQ(s.messages().size(), 1u);
    // The system's reason, with the file's name.
    EXPECT_EQ(s.messages()[0], "Information: Could not save \"" + path + "\": No such file or directory");
    // cleartext at the start of the script makes this the whole content of the memo.
    EXPECT_EQ(s.lines(), QStringList{"after"});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(s.out->grc->svg);
    EXPECT_FALSE(s.out->grc->pdf);
  }
}

TEST(ScriptOutput, TableCopyAndSleep) {
  outputbench s;
  // tablesize takes rows and then columns, and tableout takes row, column and text, with both
  // counted from 0.
  s.run("tablesize(2, 3); tableout(0, 0, 'a'); tableout(1, 2, 'b'); textout('line')");
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Copy takes what the current tab shows, so the tab has to be chosen before each click.
  s.out->TabControl1->setCurrentIndex(2);
  s.out->Panel1->copyButton->click();
  // Every cell is followed by a tab, the last one too, and every row ends with a carriage return
  // and a line feed. Row 0 is therefore a and three tabs' worth of cells, and row 1 has b in its
  // third cell.
  EXPECT_EQ(clipboard->text(), "a\t\t\r\n\t\tb\r\n");
  s.out->TabControl1->setCurrentIndex(0);
  s.out->Panel1->copyButton->click();
  EXPECT_EQ(clipboard->text(), "line");
  // The picture as last rendered.
  s.out->TabControl1->setCurrentIndex(1);
  s.out->Panel1->copyButton->click();
  EXPECT_EQ(clipboard->image().size(), s.out->grc->bitmap.size());

  // Whole numbers are read rounded, halves to even: rows 2, columns 4; row 0, column 2.
  s.run("tablesize(2.5, 3.5); tableout(0.5, 2.5, 'c')");
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(s.out->TMSFMXGrid1->rowcount(), 2);
  EXPECT_EQ(s.out->TMSFMXGrid1->colcount(), 4);
  // The grid's cell takes the column first, the reverse of tableout: this is row 0, column 2.
  EXPECT_EQ(s.out->TMSFMXGrid1->cell(2, 0), "c");

  const auto start = std::chrono::steady_clock::now();
  s.run("sleep(40)");
  // There is no upper limit, because a busy machine may take longer than 40 ms to come back.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  EXPECT_TRUE(s.messages().empty());
}

TEST(ScriptOutput, HistogramBoxPlotAndRose) {
  outputbench s;
  // Every script below starts with this text, so that each run declares and fills the array for
  // itself.
  const QString v =
      "var v: array[1..6] of Double;\n"
      "v[1] := 10; v[2] := 20; v[3] := 30; v[4] := 40; v[5] := 200; v[6] := 350;\n";
  s.run(v + "drawhistogram(v, 2, red, False)");
  // Two bins from the data's range 10..350; the second (180..350) holds 200 and 350.
  const auto bars = s.objects(otype::Rec);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_DOUBLE_EQ(bars[0]->x1, 10);
  // Which of y1 and y2 is the upper edge is left open, so the larger one is taken as the height.
  // The first bin, 10 to 180, counts 10, 20, 30 and 40.
  EXPECT_DOUBLE_EQ(std::max(bars[0]->y1, bars[0]->y2), 4);
  EXPECT_DOUBLE_EQ(std::max(bars[1]->y1, bars[1]->y2), 2);
  EXPECT_TRUE(s.objects(otype::Polygon).empty());

  s.run(v + "cleargraphic;\ndrawhistogram(v, 2, red, True)");
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(s.objects(otype::Polygon).size(), 1u);  // the density curve

  // Quarter sectors: 10, 20, 30, 40 in the first, 200 in the third, 350 in the fourth; equal area
  // takes square roots of the counts.
  s.run(v + "cleargraphic;\ndrawrose(v, 4, False, False)");
  auto sectors = s.objects(otype::Sector);
  // Empty sectors are objects too: the second quarter, 90 to 180 degrees, holds no value and is
  // kept with radius 0.
  ASSERT_EQ(sectors.size(), 4u);
  EXPECT_DOUBLE_EQ(sectors[0]->r, 4);
  EXPECT_DOUBLE_EQ(sectors[1]->r, 0);
  EXPECT_DOUBLE_EQ(sectors[2]->r, 1);
  EXPECT_TRUE(s.objects(otype::Polyline).empty());
  s.run(v + "cleargraphic;\ndrawrose(v, 4, True, True)");
  sectors = s.objects(otype::Sector);
  ASSERT_EQ(sectors.size(), 4u);
  // Four values give the radius 2 here instead of 4. The second True adds the one polyline counted
  // below.
  EXPECT_DOUBLE_EQ(sectors[0]->r, 2);
  EXPECT_EQ(s.objects(otype::Polyline).size(), 1u);

  s.run(v + "cleargraphic;\ndrawboxplot(v, 3, True)");
  EXPECT_TRUE(s.messages().empty());
  ASSERT_FALSE(s.out->grc->grobjects.empty());
  // The box stands at position 3 (it spans 3 - 0.25 .. 3 + 0.25 at width 1).
  const auto boxes = s.objects(otype::Rec);
  ASSERT_EQ(boxes.size(), 1u);
  // min and max again make the check independent of which side is stored as x1.
  EXPECT_DOUBLE_EQ(std::min(boxes[0]->x1, boxes[0]->x2), 2.75);
  EXPECT_DOUBLE_EQ(std::max(boxes[0]->x1, boxes[0]->x2), 3.25);
  EXPECT_EQ(boxes[0]->Color, 0xFFD2B48Cu);
}

}  // namespace test_scriptoutput
