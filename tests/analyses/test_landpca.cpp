#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLayout>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>
#include <set>

#include "analyses/landmarks/landpcaUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "graph/grrender.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_landpca {

const QString landpcacommand = "Geometry/Landmarks (2D)/2D PCA (relative warps)";

double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

// R's shapes::gorf.dat and gorm.dat (30 female, 29 male gorilla skulls, 8 landmarks) as a sheet of
// the sex as a Group column and x1 ... y8; the centroid-size column of the fixture is left out.
// edit may change the cells of each row (the sex first, then the 16 coordinates).
QString gorillasheet(const std::function<void(QStringList&)>& edit = {}) {
  QFile f(QString(LUMO_TEST_DATA) + "/gorilla.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  QString s = "\tGroup";
  for (int k = 0; k < 16; ++k)
    s += "\t-";
  for (int i = 0; i < lines.size(); ++i) {
    QStringList cells = lines[i].split('\t');
    cells.removeAt(1);
    if (i > 0 && edit) edit(cells);
    s += "\n" + (i == 0 ? QString() : QString::number(i)) + "\t" + cells.join('\t');
  }
  return s;
}

struct landpcabench : taskbench<TlandpcaForm> {
  landpcabench() : taskbench(landpcacommand) {}
  void recompute() { EXPECT_TRUE(click("recomputeButton")); }
  TlandpcaForm* gorillas(const std::function<void(QStringList&)>& edit = {}) {
    sheet(gorillasheet(edit));
    return run();
  }
};

std::vector<double> gridcolumn(Tresultgrid* g, int c, int rows) {
  std::vector<double> v;
  for (int r = 1; r <= rows; ++r)
    v.push_back(value(g->cell(c, r)));
  return v;
}

void expectnear(const std::vector<double>& got, const std::vector<double>& want, double reltol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], reltol * std::fabs(want[i])) << i;
}

std::vector<double> eigenvalues(TlandpcaForm* w, int n) { return gridcolumn(w->summaryGrid, 1, n); }

int count(const QString& text, const QString& what) { return static_cast<int>(text.count(what)); }

// The graph as the SVG export writes it, after xmllint found it well-formed.
QString exportsvg(grcontext* grc) {
  QTemporaryDir dir;
  grc->svgfile.setFileName(dir.filePath("graph.svg"));
  EXPECT_TRUE(grc->svgfile.open(QIODevice::WriteOnly));
  grc->svg = true;
  drawgraph(grc);
  grc->svg = false;
  grc->svgfile.close();
  QProcess lint;
  lint.start("xmllint", {"--noout", dir.filePath("graph.svg")});
  EXPECT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  QFile in(dir.filePath("graph.svg"));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  return QString::fromLatin1(in.readAll());
}

std::vector<const grobject*> objects(grcontext* grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc->grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

// R: prcomp(X) on the 59 gorillas' x1 ... y8: sdev^2, the rotation with each column's sum made >= 0,
// x[1, ] and x[1, ] / sdev. Between-group: svd() of the centred sex means, d^2 / 1; within-group:
// svd() of the data centred within each sex, d^2 / 58.
TEST(landpca, gorillasbygroupmode) {
  landpcabench bench;
  TlandpcaForm* w = bench.gorillas();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Landmarks PCA");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_FALSE(w->missingCombo->isEnabled());
  EXPECT_TRUE(w->groupsCombo->isEnabled());
  ASSERT_EQ(w->summaryGrid->rowcount(), 17);
  ASSERT_EQ(w->summaryGrid->colcount(), 3);
  EXPECT_EQ(w->summaryGrid->cell(1, 0), "Eigenvalue");
  EXPECT_EQ(w->summaryGrid->cell(2, 0), "% variance");
  expectnear(eigenvalues(w, 4), {2339.29, 630.558, 89.7573, 40.5096}, 2e-6);
  expectnear(gridcolumn(w->summaryGrid, 2, 4), {73.751, 19.88, 2.8298, 1.2772}, 1e-4);
  EXPECT_EQ(w->TMSFMXGrid2->cell(0, 1), "x1");
  EXPECT_EQ(w->TMSFMXGrid2->cell(1, 0), "PC 1");
  expectnear(gridcolumn(w->TMSFMXGrid2, 1, 4), {0.60937, 0.2015, -0.04021, -0.13563}, 1e-4);
  ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 60);
  auto scores = [w] {
    return std::vector<double>{value(w->TMSFMXGrid1->cell(1, 1)), value(w->TMSFMXGrid1->cell(2, 1)),
                               value(w->TMSFMXGrid1->cell(3, 1))};
  };
  expectnear(scores(), {-64.523, -1.3434, 2.1177}, 1e-4);
  bench.setoption("scaleCheck", "true");
  expectnear(scores(), {-1.3341, -0.053497, 0.22352}, 1e-4);
  EXPECT_EQ(w->pc2Combo->currentText(), "PC 2");

  bench.setoption("groupsCombo", "Between-group");
  bench.recompute();
  ASSERT_EQ(w->summaryGrid->rowcount(), 2);
  expectnear(eigenvalues(w, 1), {3150.21}, 2e-6);
  EXPECT_EQ(w->summaryGrid->cell(2, 1), "100");
  // One component: both axes on it.
  EXPECT_EQ(w->pc1Combo->count(), 1);
  EXPECT_EQ(w->pc2Combo->currentText(), "PC 1");

  bench.setoption("groupsCombo", "Within-group");
  bench.recompute();
  ASSERT_EQ(w->summaryGrid->rowcount(), 17);
  expectnear(eigenvalues(w, 3), {1203.99, 182.608, 77.0816}, 2e-6);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Row 1's x1 blank. R: prcomp() after filling the mean of the other 58 values; the iterative
// values from an R transcription of the two-component imputation (centre, svd, rank-2 refill,
// until the change is below 1e-4).
TEST(landpca, missingvalues) {
  struct mcase {
    const char* method;
    std::vector<double> eigenvalues;
  };
  const mcase cases[] = {{"Mean value imputation", {2295.41, 631.496, 95.3615}},
                         {"Iterative imputation", {2338.96, 630.56, 89.7642}},
                         // The decomposition takes the centred blank as its column's mean.
                         {"Pairwise deletion", {2295.41, 631.496, 95.3615}}};
  {
    landpcabench bench;
    TlandpcaForm* w = bench.gorillas([](QStringList& cells) {
      if (cells[1] == "5" && cells[2] == "193") cells[1] = "";
    });
    ASSERT_TRUE(w);
    EXPECT_EQ(w->nmiss, 1);
    EXPECT_TRUE(w->missingCombo->isEnabled());
    for (const mcase& c : cases) {
      bench.setoption("missingCombo", c.method);
      bench.recompute();
      expectnear(eigenvalues(w, 3), c.eigenvalues, 2e-6);
    }
    EXPECT_TRUE(bench.messages().messages.empty());
  }
  // Without a group column the group modes do not apply.
  landpcabench plain;
  plain.sheet(columnsheet({{"x1", {"1", "2", "4"}}, {"y1", {"3", "1", "2"}}}));
  TlandpcaForm* p = plain.run();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->groupsCombo->isEnabled());
  EXPECT_FALSE(p->missingCombo->isEnabled());
}

// R: a loop of 1000 prcomp() on resampled rows, each replicate's components matched to the full
// data's by the largest absolute inner product, percentages of the sum of all 16, the 26th and
// 975th sorted: PC 1 63.2 to 82.8, PC 2 12.0 to 29.9. The same loop in numpy (np.linalg.svd of the
// centred resample) drawing the rows as the second generator does from seed 2 (s := 134775813 s + 1
// mod 2^32, row (59 s) >> 32) gives 63.82904, 82.44406 and 12.12889, 29.20311.
TEST(landpca, bootstrap) {
  landpcabench bench;
  TlandpcaForm* w = bench.gorillas();
  ASSERT_TRUE(w);
  bench.setoption("bootNumber", "1000");
  // The bootstrap runs in the background: Recompute waits for it, Stop is shown.
  secondrandomseed(2);
  w->recomputeButton->click();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->recomputeButton->isEnabled());  // a second Recompute replaces the run
  EXPECT_TRUE(w->findChild<QPushButton*>("stopButton")->isVisible());
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_EQ(w->summaryGrid->colcount(), 5);
  EXPECT_EQ(w->summaryGrid->cell(3, 0), "Eig 2.5%");
  EXPECT_EQ(w->summaryGrid->cell(4, 0), "Eig 97.5%");
  const double r[] = {63.2, 82.8, 12.0, 29.9}, numpy[] = {63.82904, 82.44406, 12.12889, 29.20311};
  for (int k = 0; k < 4; ++k) {
    const double limit = value(w->summaryGrid->cell(3 + k % 2, 1 + k / 2));
    EXPECT_NEAR(limit, r[k], 1.5) << k;
    EXPECT_NEAR(limit, numpy[k], 1e-4 * numpy[k]) << k;
  }
  // The scree plot's bars span the limits.
  const auto bars = objects(w->grc3, otype::Vertbarline);
  ASSERT_EQ(bars.size(), 16u);
  EXPECT_DOUBLE_EQ(bars[0]->y1, w->res.booteiglo[1]);
  EXPECT_DOUBLE_EQ(bars[0]->y2, w->res.booteighi[1]);

  // One replicate: both limits are that replicate's share.
  bench.setoption("bootNumber", "1");
  bench.recompute();
  for (int k = 1; k <= 16; ++k)
    EXPECT_EQ(w->summaryGrid->cell(3, k), w->summaryGrid->cell(4, k)) << k;

  bench.setoption("groupsCombo", "Within-group");
  bench.setoption("bootNumber", "100");
  bench.recompute();
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Bootstrapping not yet supported for within- or between-group PCA"});
  EXPECT_EQ(w->bootNumber->text(), "0");
  EXPECT_EQ(w->summaryGrid->colcount(), 3);
  EXPECT_TRUE(objects(w->grc3, otype::Vertbarline).empty());
}

// One landmark whose loadings are (1, 1)/sqrt 2 and (-1, 1)/sqrt 2, as the replicates' are too:
// matching by correlation across the two entries would divide by zero spread.
TEST(landpca, bootstrapofequalloadings) {
  landpcabench bench;
  bench.sheet(columnsheet(
      {{"x1", {"1", "2", "3", "4", "5", "6", "7", "8"}}, {"y1", {"2", "1", "4", "3", "6", "5", "8", "7"}}}));
  TlandpcaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_NEAR(std::fabs(w->res.V[1][1]), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(std::fabs(w->res.V[2][1]), std::sqrt(0.5), 1e-12);
  // One landmark spans no spline, so the grid is left off: only the bootstrap's messages count.
  bench.setoption("splineCheck", "false");
  bench.messages().messages.clear();
  bench.setoption("bootNumber", "100");
  secondrandomseed(7);
  bench.recompute();
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  for (int k = 1; k <= 2; ++k)
    EXPECT_LE(value(w->summaryGrid->cell(3, k)), value(w->summaryGrid->cell(4, k)));
}

// R: colMeans() of the gorillas' coordinates plus the PC 1 loadings, times sqrt(2339.29) with
// "Eigenvalue scale".
TEST(landpca, deformations) {
  landpcabench bench;
  TlandpcaForm* w = bench.gorillas();
  ASSERT_TRUE(w);
  auto firstdot = [w]() -> std::pair<double, double> {
    const auto dots = objects(w->grc2, otype::Dot);
    EXPECT_EQ(dots.size(), 8u);
    return dots.empty() ? std::pair{0.0, 0.0} : std::pair{dots[0]->x1, dots[0]->y1};
  };
  auto cells = [w] { return objects(w->grc2, otype::Polygon).size(); };
  EXPECT_EQ(w->scoreSpin->value(), 0);
  EXPECT_EQ(cells(), 361u);
  auto [x0, y0] = firstdot();
  EXPECT_NEAR(x0, 44.25424, 1e-5);
  EXPECT_NEAR(y0, 207.7288, 1e-4);
  const double extent[] = {w->xstart, w->xend, w->ystart, w->yend};

  bench.setoption("scoreSpin", "1");
  auto [x1, y1] = firstdot();
  EXPECT_NEAR(x1, 44.86361, 1e-5);
  EXPECT_NEAR(y1, 207.9303, 1e-4);
  EXPECT_EQ((std::vector<double>{w->xstart, w->xend, w->ystart, w->yend}),
            (std::vector<double>(extent, extent + 4)));
  bench.setoption("eigenvalCheck", "true");
  auto [x2, y2] = firstdot();
  EXPECT_NEAR(x2, 73.72714, 1e-4);
  EXPECT_NEAR(y2, 217.4744, 1e-4);
  // Vectors: black, 3 wide, from the mean shape to the target.
  const auto lines = objects(w->grc2, otype::Line);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]->width, 3);
  EXPECT_NEAR(lines[0]->x1, 44.25424, 1e-5);
  EXPECT_NEAR(lines[0]->x2, 73.72714, 1e-4);

  // Expansion factors colour the cells, except at score 0.
  bench.setoption("jacobiCheck", "true");
  EXPECT_TRUE(w->grc2->colorscale);
  EXPECT_FALSE(objects(w->grc2, otype::Polygon)[0]->force_nofill);
  bench.setoption("gridlinesSpin", "10");
  EXPECT_EQ(cells(), 81u);
  bench.setoption("scoreSpin", "0");
  EXPECT_FALSE(w->grc2->colorscale);
  EXPECT_TRUE(objects(w->grc2, otype::Polygon)[0]->force_nofill);

  bench.setoption("splineCheck", "false");
  EXPECT_EQ(cells(), 0u);
  EXPECT_FALSE(w->jacobiCheck->isEnabled());
  EXPECT_FALSE(w->gridlinesSpin->isEnabled());
  bench.setoption("splineCheck", "true");
  EXPECT_TRUE(w->jacobiCheck->isEnabled());

  // Recompute starts again at score 0 over the extent of that shape.
  bench.setoption("scoreSpin", "5");
  bench.recompute();
  EXPECT_EQ(w->scoreSpin->value(), 0);
  EXPECT_EQ((std::vector<double>{w->xstart, w->xend, w->ystart, w->yend}),
            (std::vector<double>(extent, extent + 4)));
  bench.setoption("scoreSpin", "5");
  EXPECT_EQ((std::vector<double>{w->xstart, w->xend, w->ystart, w->yend}),
            (std::vector<double>(extent, extent + 4)));
}

// The landmark lines and polygons, read at each drawing.
TEST(landpca, links) {
  struct lcase {
    std::vector<std::vector<int>> polygons;
    std::size_t lines, polygons_;
  };
  const lcase cases[] = {{{{1, 2}}, 1, 0}, {{{1, 2, 3}}, 0, 1}, {{{1, 9}}, 0, 0},
                         {{{4}}, 0, 0},    {{}, 0, 0},          {{{1, 2}, {3, 4, 5, 6}}, 1, 1}};
  {
    landpcabench bench;
    TlandpcaForm* w = bench.gorillas();
    ASSERT_TRUE(w);
    bench.setoption("splineCheck", "false");
    bench.setoption("vectorCheck", "false");
    for (const lcase& c : cases) {
      bench.mainform().landmarkpolygons = c.polygons;
      bench.setoption("scoreSpin", "0.5");
      bench.setoption("scoreSpin", "0");
      EXPECT_EQ(objects(w->grc2, otype::Line).size(), c.lines);
      const auto polys = objects(w->grc2, otype::Polygon);
      ASSERT_EQ(polys.size(), c.polygons_);
      for (const grobject* p : polys) {
        EXPECT_EQ(p->tag, 1);
        EXPECT_EQ(p->Color, 0xFF000000u);
        EXPECT_EQ(p->fillColor, 0u);
      }
    }
    bench.mainform().landmarkpolygons = {{1, 2, 3}};
    bench.setoption("linkCheck", "false");
    EXPECT_TRUE(objects(w->grc2, otype::Polygon).empty());
    EXPECT_TRUE(bench.messages().messages.empty());
  }

  // x1 ... x8 (15 columns): the last is no landmark, so a link to landmark 8 is left out.
  landpcabench odd;
  odd.sheet(gorillasheet());
  odd.mainform().landmarkpolygons = {{1, 8}, {1, 7}};
  TlandpcaForm* o = odd.run("B1:P59");
  ASSERT_TRUE(o);
  EXPECT_EQ(objects(o->grc2, otype::Dot).size(), 7u);
  std::size_t links = 0;
  for (const grobject* l : objects(o->grc2, otype::Line))
    if (l->width != 3) ++links;
  EXPECT_EQ(links, 1u);
}

// R: chull() of each sex's PC 1/PC 2 scores has 9 and 8 vertices (the path closes on its start);
// the broken stick is (100/16) sum 1/i over i = k..16.
TEST(landpca, graphsandcopy) {
  landpcabench bench;
  TlandpcaForm* w = bench.gorillas();
  ASSERT_TRUE(w);
  QString svg = exportsvg(w->grc1);
  EXPECT_EQ(count(svg, "<circle"), 59);
  EXPECT_TRUE(svg.contains(">Component 1</text>"));
  EXPECT_TRUE(svg.contains(">Component 2</text>"));
  bench.setoption("convexCheck", "true");
  svg = exportsvg(w->grc1);
  const auto hulls = objects(w->grc1, otype::Polygon);
  ASSERT_EQ(hulls.size(), 2u);
  EXPECT_EQ(hulls[0]->pointlistx.size(), 9u);
  EXPECT_EQ(hulls[1]->pointlistx.size(), 8u);
  EXPECT_EQ(count(svg, "<path"), 2);

  // Biplot: 16 green arrows of 0.7 times the PC 2 score range.
  bench.setoption("biplotCheck", "true");
  int arrows = 0;
  for (const grobject* l : objects(w->grc1, otype::Line))
    if (l->Color == 0xFF008000) ++arrows;
  EXPECT_EQ(arrows, 16);

  svg = exportsvg(w->grc3);
  std::vector<std::pair<double, double>> stick;
  bench.setoption("brstickCheck", "true");
  int dots = 0;
  for (const grobject* d : objects(w->grc3, otype::Dot))
    if (d->Color == 0xFF0000FF) ++dots;
  EXPECT_EQ(dots, 16);
  for (const grobject* l : objects(w->grc3, otype::Line))
    if (l->Color == 0xFFFF0000) {
      EXPECT_EQ(l->style, Tstrokedash::dashdot);
      if (stick.empty()) stick.emplace_back(l->x1, l->y1);
      stick.emplace_back(l->x2, l->y2);
    }
  ASSERT_EQ(stick.size(), 16u);
  const double want[] = {21.129556, 14.879556, 11.754556};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(stick[k].second, want[k], 1e-4) << k;
  EXPECT_EQ(w->grc3->xscalestart, 0);
  EXPECT_EQ(w->grc3->xscaleend, 17);
  EXPECT_EQ(w->grc3->mintick, 18);
  exportsvg(w->grc2);

  QClipboard* clipboard = QGuiApplication::clipboard();
  w->TabControl1->setCurrentIndex(2);  // Scores
  ASSERT_TRUE(bench.click("copyButton"));
  const QString text = clipboard->text();
  EXPECT_EQ(text, gridtotext(*w->TMSFMXGrid1));
  EXPECT_EQ(count(text, "\r\n"), 60);
  EXPECT_TRUE(text.startsWith("\tPC 1\tPC 2\t"));
  w->TabControl1->setCurrentIndex(5);  // Scree plot
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), w->grc3->bitmap.size());
}

TEST(landpca, refusals) {
  struct rcase {
    const char* name;
    QString sheet;
    const char* range;
    const char* groups;  // group mode set before the run, "" for none
    const char* missing;
    QString message;
  };
  QString wide = "";
  {
    QString types, names, r1, r2;
    for (int j = 1; j <= 10001; ++j) {
      types += "\t-";
      names += "\tc" + QString::number(j);
      r1 += "\t" + QString::number(j % 7);
      r2 += "\t" + QString::number(j % 5);
    }
    wide = types + "\n" + names + "\n1" + r1 + "\n2" + r2;
  }
  const QString equalwithinsex =
      "\tGroup\t-\t-\t-\t-\t-\t-"
      "\n\tsex\tx1\ty1\tx2\ty2\tx3\ty3\n1\tf\t0\t0\t1\t0\t0\t1\n2\tf\t0\t0\t1\t0\t0\t1\n"
      "3\tm\t0\t0\t2\t0\t0\t2\n4\tm\t0\t0\t2\t0\t0\t2";
  const rcase cases[] = {
      {"one row", gorillasheet(), "A1:Q1", "", "",
       "Error: At least two rows and two columns must be selected"},
      {"too wide", wide, "all", "", "", "Error: PCA handles maximum 10,000 columns"},
      {"no values", columnsheet({{"x1", {"1", "2", "3"}}, {"y1", {"?", "?", "?"}}}), "all", "", "",
       "Error: No values for variable y1"},
      {"no values in group", gorillasheet([](QStringList& c) {
         if (c[0] == "m") c[1] = "";
       }),
       "all", "Within-group", "Pairwise deletion", "Error: No values for variable x1 in group m"},
      {"no variance", equalwithinsex, "all", "Within-group", "", "Error: Total variance is zero"},
  };
  for (const rcase& c : cases) {
    landpcabench bench;
    // Sized once, since growing the sheet a column at a time is slow at 10,001 columns.
    Tgridmodel& grid = bench.mainform().grid();
    if (c.sheet == wide) grid.setsize(std::max(grid.colcount(), 10010), grid.rowcount());
    bench.sheet(c.sheet);
    // The options of a window left open from before.
    if (*c.groups || *c.missing) {
      auto* w = new TlandpcaForm(&bench.mainform());
      if (*c.groups) w->groupsCombo->setCurrentText(c.groups);
      if (*c.missing) w->missingCombo->setCurrentText(c.missing);
    }
    TlandpcaForm* w = bench.run(c.range);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{c.message}) << c.name;
    EXPECT_TRUE(!w || !w->isVisible()) << c.name;
    if (w) {
      EXPECT_FALSE(w->orgarr) << c.name;
    }
  }

  // After "Recompute" fails the earlier tables stay.
  landpcabench bench;
  bench.sheet(equalwithinsex);
  TlandpcaForm* w = bench.run();
  ASSERT_TRUE(w);
  const QString before = gridtotext(*w->summaryGrid);
  bench.setoption("groupsCombo", "Within-group");
  bench.recompute();
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Total variance is zero"});
  EXPECT_EQ(gridtotext(*w->summaryGrid), before);
  EXPECT_TRUE(w->isVisible());
  bench.setoption("convexCheck", "true");
}

// Fewer specimens than coordinates: 8 rows of 12, x[i][j] = (7 i + 3 j^2) mod 11 + 0.1 i j +
// 0.5 j (i mod 3). Each replicate spans at most 7 directions, so only its components with variance
// (singular values above 1e-9 of the largest) are matched. numpy: np.linalg.svd of the centred data
// for the eigenvalues; 200 replicates drawing rows as the second generator does from seed 3
// (s := 134775813 s + 1 mod 2^32, row (8 s) >> 32), each centred and decomposed, the components
// with variance matched greedily by the largest absolute inner product with the full data's, shares
// of the sum of the first 7, the 6th and 195th sorted.
TEST(landpca, bootstrapwithfewerrowsthancolumns) {
  const int M = 8, N = 12;
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = N;
  a.arr = TarrayDD(M + 1, N + 1);
  for (int j = 1; j <= N; ++j)
    a.colnames.append(QString::number(j));
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      a.arr[i][j] = (7 * i + 3 * j * j) % 11 + 0.1 * i * j + (i % 3) * 0.5 * j;
  Tshapepca r;
  TarrayDD from;
  std::int32_t err = 0;
  ASSERT_TRUE(shapepcacompute(a, 1, N, Tshapegroups::disregard, Tshapemissing::mean, r, &from, err));
  const double d[] = {2.04407725e+02, 3.83635821e+01, 2.66615887e+01, 1.51163043e+01,
                      1.15775570e+01, 1.46295864e+00, 1.40641687e-01};
  ASSERT_EQ(r.numcomp, 7);
  for (int k = 1; k <= 7; ++k)
    EXPECT_NEAR(r.d[k], d[k - 1], 1e-8 * d[k - 1]) << k;
  secondrandomseed(3);
  ASSERT_TRUE(shapebootstrap(from, r, 200, [](double, double) {}));
  const double lo[] = {59.244238, 0.51079163, 0.057580695, 0, 0, 0, 0};
  const double hi[] = {90.264363, 29.168729, 20.593735, 10.469091, 5.8990504, 0.49137033, 0};
  for (int k = 1; k <= 7; ++k) {
    EXPECT_NEAR(r.booteiglo[k], lo[k - 1], 1e-6 * lo[k - 1] + 1e-12) << k;
    EXPECT_NEAR(r.booteighi[k], hi[k - 1], 1e-6 * hi[k - 1] + 1e-12) << k;
  }
}

// The options beside the summary table show their longest items whole ("Mean value imputation"):
// the panel is as wide as its combos need, not cut to its design width.
TEST(landpca, optioncombosshowtheirlongestitem) {
  landpcabench bench;
  TlandpcaForm* w = bench.gorillas([](QStringList&) {});
  ASSERT_TRUE(w);
  w->resize(640, 470);
  QApplication::processEvents();
  auto expectwhole = [](QComboBox* combo) {
    combo->parentWidget()->layout()->activate();
    EXPECT_GE(combo->width(), combo->sizeHint().width()) << combo->objectName().toStdString();
    const QFontMetrics m(combo->font());
    for (int i = 0; i < combo->count(); ++i)
      EXPECT_LT(m.horizontalAdvance(combo->itemText(i)), combo->width()) << combo->itemText(i).toStdString();
  };
  expectwhole(w->groupsCombo);
  expectwhole(w->missingCombo);
}

}  // namespace test_landpca
