// Bad input as a user's files hold it (a value of 1e300, a constant column, a negative count, a
// series or a state table too large): every command window answers with a message or a sound
// result, never shows NAN or INF, never hangs or crashes, and leaves the sheet as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/outputscope.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_badinput {

// Whole words only: a name that merely starts like one is no fault.
TEST(nonfinitefault, wholewordsonly) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"NAN", "Invalid floating point operation"},
      {"mean: NAN<br>", "Invalid floating point operation"},
      {"-INF; INF", "Floating point overflow"},
      {"F: INF", "Floating point overflow"},
      {"F: inf", nullptr},
      {"1.5E300", nullptr},
      {"Nancy", nullptr},
      {"Info", nullptr},
      {"INFO NANO", nullptr},
      {"Infinite", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const char* got = nonfinitefault(QString::fromLatin1(c.text));
    EXPECT_EQ(got ? std::string(got) : std::string(), c.fault ? std::string(c.fault) : std::string())
        << c.text;
  }
}

// A window with a grid, a report and a label, as a command window has them.
struct outputwindow {
  QWidget window;
  Tresultgrid* grid = new Tresultgrid(&window);
  Treportview* report = new Treportview(&window);
  QLabel* label = new QLabel(&window);
  outputwindow() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(report);
    layout->addWidget(label);
    grid->setsize(2, 2);
    grid->setcell(1, 1, "0.5");
    report->settext("<b>old</b>");
    label->setText("1.25");
  }
  void write(const QString& cell, const QString& markup, const QString& text) {
    grid->setsize(3, 3);
    grid->setcell(2, 2, cell);
    report->settext(markup);
    label->setText(text);
  }
  void expectold() {
    EXPECT_EQ(grid->colcount(), 2);
    EXPECT_EQ(grid->rowcount(), 2);
    EXPECT_EQ(grid->cell(1, 1), "0.5");
    EXPECT_EQ(report->text(), "<b>old</b>");
    EXPECT_EQ(label->text(), "1.25");
  }
};

// A non-finite value in any one of the outputs ends the command with the floating-point message and
// puts all of them back; finite results stay; an exception puts them back too.
TEST(outputscope, nonfiniteresultsareputback) {
  const struct {
    const char *cell, *markup, *label, *message;
  } cases[] = {
      {"NAN", "new", "2", "Invalid floating point operation"},
      {"1", "t: -INF; INF", "2", "Floating point overflow"},
      {"1", "new", "NAN", "Invalid floating point operation"},
      {"1", "new", "2", nullptr},
  };
  for (const auto& c : cases) {
    outputwindow w;
    scopedcapture capture;
    const bool ran = runguarded([&] { w.write(c.cell, c.markup, c.label); }, {}, fpcheck::off);
    if (!c.message) {
      EXPECT_TRUE(ran);
      EXPECT_TRUE(capture->messages.empty());
      EXPECT_EQ(w.grid->cell(2, 2), "1");
      EXPECT_EQ(w.label->text(), "2");
      continue;
    }
    EXPECT_FALSE(ran) << c.cell << c.markup << c.label;
    ASSERT_EQ(capture->messages.size(), 1u);
    EXPECT_EQ(capture->messages[0].text, c.message);
    w.expectold();
  }
  // A handler of the user's action, such as a button's, is held to the same rule.
  outputwindow w;
  scopedcapture capture;
  EXPECT_FALSE(runhandler([&] { w.write("INF", "x", "y"); }));
  w.expectold();
  EXPECT_FALSE(runhandler([&] {
    w.write("1", "x", "y");
    throw std::bad_alloc();
  }));
  w.expectold();
  ASSERT_EQ(capture->messages.size(), 2u);
  EXPECT_EQ(capture->messages[1].text, "Out of memory");
}

// A scope inside another puts back only what changed inside it.
TEST(outputscope, nestedscopes) {
  outputwindow w;
  scopedcapture capture;
  runhandler([&] {
    w.grid->setcell(1, 1, "7");
    EXPECT_FALSE(runguarded([&] { w.grid->setcell(0, 0, "NAN"); }, {}, fpcheck::off));
    EXPECT_EQ(w.grid->cell(0, 0), "");
    EXPECT_EQ(w.grid->cell(1, 1), "7");
  });
  EXPECT_EQ(w.grid->cell(1, 1), "7");
}

// A graph is held to the rule too: a coordinate that is no number or a text showing one ends the
// command with the floating-point message, and the graph keeps its objects, settings and picture.
// A curve through a point list leaves out the vertices where it has no value, and a computed table
// is checked as written cells are.
TEST(outputscope, graphsandcomputedtables) {
  constexpr Talphacolor black = 0xFF000000;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::function<void(grcontextP)> draw;
    const char* message;
    // For a sound graph: whether it shows a dark disc about the origin.
    bool disc = false;
  } cases[] = {
      {"dot at NaN", [&](grcontextP g) { adddot(g, nan, 1, 1, black); }, "Invalid floating point operation"},
      {"line to INF", [&](grcontextP g) { addline(g, 0, 0, inf, 1, 1, black, Tstrokedash::solid, -1); },
       "Floating point overflow"},
      {"sector of NaN degrees",
       [&](grcontextP g) { addsector(g, 0, nan, 1, 0, 0, 1, black, Tstrokedash::solid, false, false); },
       "Invalid floating point operation"},
      {"text showing NAN", [&](grcontextP g) { addtext(g, 1, 1, 1, black, "mean NAN", true); },
       "Invalid floating point operation"},
      {"title showing -INF", [&](grcontextP g) { g->title = "from -INF"; }, "Floating point overflow"},
      {"curve with a gap",
       [&](grcontextP g) {
         addpolyline(g, TarrayD{0, 1, 2, 3}, TarrayD{0, 1, nan, 3}, 1, black, Tstrokedash::solid, false, -1);
       },
       nullptr},
      // Angles a painter path refuses as they stand: the sector is the whole disc.
      {"sector with huge angles",
       [&](grcontextP g) {
         addsector(g, -1e300, 1e300, 2, 0, 0, 1, black, Tstrokedash::solid, false, false);
       },
       nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* box = new Tgraphbox(&window, &window);
    box->resize(400, 400);
    grcontextP grc = box->graph();
    grc->xscalestart = grc->yscalestart = -5;
    grc->xscaleend = grc->yscaleend = 5;
    adddot(grc, 1, 2, 1, black);
    box->replot();
    const QImage before = grc->bitmap.copy();
    scopedcapture capture;
    const bool ran = runguarded(
        [&] {
          cleargraph(grc);
          grc->xscaleend = grc->yscaleend = 10;
          adddot(grc, 3, 4, 1, black);
          c.draw(grc);
          box->replot();
        },
        {}, fpcheck::off);
    if (!c.message) {
      EXPECT_TRUE(ran);
      EXPECT_TRUE(capture->messages.empty());
      EXPECT_EQ(grc->grobjects.size(), 2u);
      if (c.disc) {
        box->rendernow();  // the window is not shown: its paint would render the graph
        double x = 0, y = 0;
        topixel(grc, x, y);
        for (const auto& [dx, dy] : {std::pair{10, 10}, {-10, 10}, {10, -10}, {-10, -10}})
          EXPECT_LT(qGray(grc->bitmap.pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy)), 128);
      }
      continue;
    }
    EXPECT_FALSE(ran);
    ASSERT_EQ(capture->messages.size(), 1u);
    EXPECT_EQ(capture->messages[0].text, c.message);
    ASSERT_EQ(grc->grobjects.size(), 1u);
    EXPECT_EQ(grc->grobjects[0]->x1, 1);
    EXPECT_EQ(grc->xscaleend, 5);
    EXPECT_EQ(grc->title, "");
    EXPECT_TRUE(grc->bitmap == before);
  }

  // A command whose first change to the graph is a render (its window shown at another size and
  // painted while the command runs): the render saves the picture, the later edits the objects, and
  // a failure puts back both, with the places the label layout gave the labels before the command.
  for (const bool edits : {false, true}) {
    SCOPED_TRACE(edits ? "render, then edits" : "render only");
    QWidget window;
    auto* box = new Tgraphbox(&window, &window);
    window.show();  // so that a resize is drawn at once
    box->resize(400, 400);
    grcontextP grc = box->graph();
    grc->xscalestart = grc->yscalestart = -5;
    grc->xscaleend = grc->yscaleend = 5;
    adddot(grc, 1, 2, 1, black);
    adddot(grc, 1.05, 2.05, 1, black);
    addtext(grc, 1, 2, 1, black, "first label", true);
    addtext(grc, 1.05, 2.05, 1, black, "second label", true);
    box->replot();
    box->rendernow();  // as the box's paint does
    std::vector<std::pair<double, double>> places;
    for (const auto& o : grc->grobjects)
      places.emplace_back(o->x1, o->y1);
    scopedcapture capture;
    bool moved = false;
    const bool ran = runguarded(
        [&] {
          box->resize(230, 170);
          box->rendernow();
          moved = grc->grobjects[2]->x1 != places[2].first;
          if (edits) {
            cleargraph(grc);
            grc->xscaleend = grc->yscaleend = 10;
            adddot(grc, 3, 4, 1, black);
            box->replot();
          }
          grc->title = "from NAN";
          box->replot();
        },
        {}, fpcheck::off);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(moved);  // the render at the new size did lay the labels out anew
    ASSERT_EQ(grc->grobjects.size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(grc->grobjects[i]->x1, places[i].first) << i;
      EXPECT_EQ(grc->grobjects[i]->y1, places[i].second) << i;
    }
    EXPECT_EQ(grc->xscaleend, 5);
    EXPECT_EQ(grc->title, "");
  }

  // A computed table shows what its source makes.
  outputwindow w;
  scopedcapture capture;
  EXPECT_FALSE(runguarded(
      [&] { w.grid->setcellsource(3, 20, [](int c, int r) { return c == 2 && r == 17 ? "NAN" : "1.5"; }); },
      {}, fpcheck::off));
  w.expectold();
  EXPECT_TRUE(
      runguarded([&] { w.grid->setcellsource(3, 20, [](int, int) { return "1.5"; }); }, {}, fpcheck::off));
  EXPECT_EQ(w.grid->cell(2, 17), "1.5");
}

// ---- the windows, each on the input that once failed it ----

QStringList numbers(std::initializer_list<double> values) {
  QStringList cells;
  for (double v : values)
    cells << formatnumber(v, 15);
  return cells;
}

QStringList sequence(int n, const std::function<double(int)>& value) {
  QStringList cells;
  for (int i = 0; i < n; ++i)
    cells << formatnumber(value(i), 15);
  return cells;
}

// Eight rows of three columns whose one cell is 1e300.
QString hugecell() {
  return columnsheet({{"a", numbers({1e300, 2, 3, 4, 5, 6, 7, 8})},
                      {"b", numbers({2, 1, 4, 3, 6, 5, 8, 9})},
                      {"c", numbers({3, 5, 1, 2, 8, 9, 4, 6})}});
}

// Rows of numbers, the first cell 1e300, in columns of the given types ("-" numeric, "Group").
QString hugerows(int rows, const QStringList& types) {
  return typedsheet(types, rows, [&types](int i, int c) {
    if (types[c] == QLatin1String("Group")) {
      // Crossed factors: the first changes every four rows, the second every two.
      const auto factor = static_cast<int>(types.mid(0, c).count(QStringLiteral("Group")));
      return QString(QChar(u'a' + (i >> (2 - factor)) % 2));
    }
    if (i == 0 && c == 0) return QStringLiteral("1E300");
    return formatnumber(1 + (i * 7 + c * 3) % 11 + 0.1 * c, 15);
  });
}

QString grouped() { return hugerows(8, {"-", "-", "-", "Group"}); }
QString twogroups() { return hugerows(8, {"-", "-", "-", "Group", "Group"}); }
QString landmarks2d() { return hugerows(8, {"-", "-", "-", "-", "-", "-"}); }
QString landmarks3d() { return hugerows(8, QStringList(9, "-")); }
// A size column before the landmarks.
QString sized2d() { return hugerows(8, QStringList(7, "-")); }
QString sized3d() { return hugerows(8, QStringList(10, "-")); }
QString outlines() { return hugerows(8, QStringList(24, "-")); }

QString sheettext(workbench& bench) {
  const Tgridmodel& g = bench.mainform().grid();
  QString s;
  for (int r = 0; r < g.rowcount(); ++r) {
    for (int c = 0; c < g.colcount(); ++c)
      s += g.cell(c, r) + u'\t';
    s += u'\n';
  }
  return s;
}

struct windowcase {
  const char* name;
  const char* path;
  std::function<QString()> fixture;
  const char* range = "all";
  // The message expected, or empty for a window that may answer with a sound result.
  const char* message = "";
  // The answer to the window's prompt, if it asks one.
  const char* answer = nullptr;
  // Option changes after the run, as a user makes them, then the buttons pressed.
  std::vector<std::pair<QString, QString>> options = {};
  std::vector<QString> clicks = {};
};

void runcase(const windowcase& c) {
  SCOPED_TRACE(c.name);
  workbench bench;
  bench.fill(c.fixture(), 3, 1);
  const QString before = sheettext(bench);
  QElapsedTimer clock;
  clock.start();
  if (c.answer) bench.messages().queue(QString::fromLatin1(c.answer));
  ASSERT_TRUE(bench.select(QString::fromLatin1(c.range)));
  EXPECT_EQ(bench.command(QString::fromLatin1(c.path)).status, workbench::outcome::ran);
  bench.processevents();
  for (const auto& [name, value] : c.options) {
    QString error;
    // An option may belong to a window the refusal never showed.
    if (bench.control(name)) bench.set(name, value, &error);
  }
  for (const QString& name : c.clicks)
    if (bench.control(name)) bench.click(name);
  EXPECT_TRUE(bench.waitidle(60000));
  // No loop a data value drives runs on: this is far beyond any run here, not a speed goal.
  EXPECT_LT(clock.elapsed(), 60000);
  QStringList messages;
  for (const auto& m : bench.messages().messages)
    messages << m.text;
  if (*c.message) {
    EXPECT_TRUE(messages.contains(QString::fromLatin1(c.message))) << messages.join(" | ").toStdString();
  }
  // One action shows each message once, the results of the runs it started included.
  QStringList distinct = messages;
  EXPECT_EQ(distinct.removeDuplicates(), 0) << messages.join(" | ").toStdString();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w == static_cast<QWidget*>(&bench.mainform())) continue;
    const QString shown = resultstext(w);
    EXPECT_EQ(nonfinitefault(shown), nullptr) << w->objectName().toStdString() << "\n" << shown.toStdString();
  }
  EXPECT_EQ(sheettext(bench), before);
}

// A bare floating-point message says nothing a user can act on: the message names the cell.
const char* const huge = "Column \"a\", row 1: a value of 1E300 is too large for this computation";

const windowcase hugecases[] = {
    {"summary", "Univariate/Summary statistics", hugecell, "all", huge},
    {"onesample",
     "Univariate/One-sample tests (t, Wilcoxon, single-case)",
     hugecell,
     "A1:A8",
     "",
     nullptr,
     {},
     {"tcomputeButton", "wilcox_computeButton", "single_computeButton", "binom_computeButton"}},
    {"twosample", "Univariate/Two-sample tests/Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)", hugecell,
     "A1:B8", huge},
    {"paired", "Univariate/Two-sample tests/Two-sample paired tests", hugecell, "A1:B8", huge},
    {"severalsample", "Univariate/ANOVA etc. (several samples)/Several-sample tests (ANOVA, Kruskal-Wallis)",
     hugecell},
    {"repeatedmeasures", "Univariate/ANOVA etc. (several samples)/Several-sample repeated measures tests",
     hugecell},
    {"pca", "Multivariate/Ordination/Principal components (PCA)", hugecell, "all", huge},
    {"pcoa", "Multivariate/Ordination/Principal coordinates (PCoA)", hugecell},
    {"ca", "Multivariate/Ordination/Correspondence (CA)", hugecell},
    {"dca", "Multivariate/Ordination/Detrended correspondence (DCA)", hugecell, "all", huge},
    // This said only "SVD did not converge"; the cause is the 1e300 cell, which it now names.
    {"pls", "Multivariate/Ordination/Partial Least Squares (PLS)", landmarks2d, "all",
     "Column \"v1\", row 1: a value of 1E300 is too large for this computation", "3"},
    {"similarity", "Multivariate/Similarity and distance indices", hugecell, "all", huge},
    {"permanova", "Multivariate/Tests/One-way PERMANOVA", grouped},
    {"twowaypermanova", "Multivariate/Tests/Two-way PERMANOVA", twogroups},
    {"wa", "Multivariate/Calibration/Weighted average (WA)", hugecell},
    {"wapls", "Multivariate/Calibration/WA-PLS", hugecell},
    {"landpca2d", "Geometry/Landmarks (2D)/2D PCA (relative warps)", landmarks2d},
    {"landpca3d", "Geometry/Landmarks (3D)/3D PCA (relative warps)", landmarks3d},
    {"landcac2d", "Geometry/Landmarks (2D)/2D Common Allometric Component", sized2d},
    {"landcac3d", "Geometry/Landmarks (3D)/Common Allometric Component", sized3d},
    {"efapca", "Geometry/Outlines (2D)/Elliptic Fourier/EFA PCA", outlines},
    {"efacac", "Geometry/Outlines (2D)/Elliptic Fourier/EFA Common Allom. Component", outlines},
    {"eigenshapes", "Geometry/Outlines (2D)/Eigenshapes", outlines},
    {"fandt",
     "Univariate/Two-sample tests/F and t tests from parameters",
     hugecell,
     "A1",
     "",
     nullptr,
     {{"mean1Edit", "1E300"},
      {"var1Edit", "1E300"},
      {"N1Edit", "10"},
      {"mean2Edit", "-1E300"},
      {"var2Edit", "1"},
      {"N2Edit", "10"}},
     {"computeButton"}},
    {"bivariate", "Model/Linear/Bivariate regression", hugecell, "A1:B8", huge},
    {"quadratcounts", "Geometry/Point pattern analysis (2D)/Quadrat counts", hugecell, "A1:A8"},
    {"nearest", "Geometry/Point pattern analysis (2D)/Nearest neighbours", hugecell, "A1:B8"},
    {"circtwo", "Geometry/Directional analysis/Circular, two samples", hugecell, "A1:B8"},
    {"circone", "Geometry/Directional analysis/Circular, one sample", hugecell, "A1:A8"},
    {"circcorr", "Geometry/Directional analysis/Circular correlation", hugecell, "A1:B8"},
    {"spherical", "Geometry/Directional analysis/Spherical, one sample", hugecell, "A1:B8"},
    {"piechart", "Plot/Pie chart", hugecell, "A1:A8"},
    {"polar", "Plot/Polar plot", hugecell, "A1:B8"},
    {"network", "Plot/Network plot", hugecell},
    {"spatautocorr", "Geometry/Points with z values (2D+z)/Spatial autocorrelation", hugecell, "all", huge},
    {"gridding", "Geometry/Points with z values (2D+z)/Gridding", hugecell, "all", huge},
    {"rarefaction", "Diversity/Individual rarefaction", hugecell, "all", "Counts must be at most 1E15"},
    {"walsh", "Timeseries/Spectral analysis/Walsh transform", hugecell, "A1:A8",
     "Values must lie between -1073741823 and 1073741824"},
};

TEST(badinput, hugevalue) {
  for (const windowcase& c : hugecases)
    runcase(c);
}

// Unevenly spaced times, and a value that never changes.
QString constantseries() {
  return columnsheet({{"t", sequence(40, [](int i) { return i * 1.3 + (i % 3) * 0.1; })},
                      {"x", sequence(40, [](int) { return 5; })}});
}

QString constantcoordinate() {
  return columnsheet(
      {{"x", sequence(12, [](int) { return 3; })}, {"y", sequence(12, [](int i) { return i * 1.5; })}});
}

QString negativecount() { return columnsheet({{"a", numbers({10, -30})}, {"b", numbers({5, 7})}}); }

QString distinctstates() {
  return columnsheet({{"s", sequence(40000, [](int i) { return i * 0.25; })}});
}

// Every state followed by another, and a thousand and one of them.
QString manystates() {
  return columnsheet({{"s", sequence(2003, [](int i) { return i % 1001; })}});
}

QString longseries() {
  return columnsheet({{"x", sequence(13108, [](int i) { return std::sin(i * 0.1); })}});
}

QString onecolumn() { return columnsheet({{"x", numbers({1, 2, 3, 4, 5})}}); }

const windowcase othercases[] = {
    {"waveletunequal", "Timeseries/Spectral analysis/Wavelets for unequal spacing", constantseries, "all",
     "Zero variance in column"},
    {"pointalign", "Geometry/Point pattern analysis (2D)/Point alignments", constantcoordinate, "all",
     "Zero variance in column"},
    {"riskodds", "Univariate/Risk/odds", negativecount, "all",
     "Negative counts not allowed for risk/odds analysis"},
    {"markovdistinct", "Timeseries/Markov chain", distinctstates, "all",
     "Found states without successors - exiting"},
    {"markovmany", "Timeseries/Markov chain", manystates, "all",
     "At most 1000 states (the selection has 1001)"},
    {"multitaper", "Timeseries/Spectral analysis/Multitaper", longseries, "all",
     "At most 13,107 values with 5 tapers"},
    {"pgls", "Multivariate/Phylogenetic/PGLS", onecolumn},
};

TEST(badinput, othervalues) {
  for (const windowcase& c : othercases)
    runcase(c);
}

}  // namespace test_badinput
