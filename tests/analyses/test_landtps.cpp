/*
 * Tests the thin-plate spline window end to end: a sheet is loaded, the menu command is run on it,
 * options are set by widget name, and the drawn objects, tables, messages and clipboard are read
 * back. The bench type holds the sheet and the window, and the free helpers pick objects out of a
 * plot by kind and tag, or turn table text into numbers. Expected numbers come from independent
 * calculations or from small shapes worked by hand. A changed option redraws the plots, so objects
 * are collected again after it instead of being kept across it.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>

#include "analyses/landmarks/landTPSUnit.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_landtps {

const QString tpscommand = "Geometry/Landmarks (2D)/Thin-plate splines";

// Reads a table cell back as a number, using the decimal separator in force. Text that does not
// parse completely is recorded as a failure, but the test carries on with whatever v then holds.
double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

// Builds the column-type line of a sheet: n plain columns, each led by a tab, so that the row-name
// column in front stays empty. types(2) gives "\t-\t-", and a sheet of k landmarks needs types(2 *
// k).
QString types(int n) {
  QString s;
  for (int j = 0; j < n; ++j)
    s += "\t-";
  return s;
}

// Each method loads its own sheet and then runs the command on it. The window pointer can be null
// when the command opens nothing, so callers assert it before use.
struct tpsbench : commandbench<TlandTPSForm> {
  tpsbench() : commandbench(tpscommand) {}
  // The unit square with its centre, and the same with the centre at (0.7, 0.5).
  TlandTPSForm* square() {
    sheet(filesheet("tps_square.txt", types(10)));
    return run();
  }
  // R's gorillas (shapes::gorf.dat, gorm.dat): sex, centroid size (typed as text), 8 landmarks. The
  // selection leaves the size out, as a column of numbers typed as text inside it is refused.
  TlandTPSForm* gorillas() {
    // Eighteen columns in all: group, size and 16 coordinates. Without column B the selection is
    // the group column and C to R, which makes 8 x/y pairs.
    sheet(filesheet("gorilla.txt", "\tGroup\tString" + types(16)));
    return run("cols:A,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R");
  }
};

// The grid cells of a plot, in drawing order. Cells are told from linked-landmark polygons by
// their tag: 0 for cells, 1 for links, which layer1 collects.
std::vector<const grobject*> cells(grcontext* grc) {
  std::vector<const grobject*> v;
  for (const grobject* o : objectsof(*grc, otype::Polygon))
    if (o->tag == 0) v.push_back(o);
  return v;
}

// Objects drawn with tag 1: displacement vectors, strain arms and landmark links. All three can be
// lines, so a test that counts lines has to switch the others off or tell them apart by colour or
// length.
std::vector<const grobject*> layer1(grcontext* grc, otype kind) {
  std::vector<const grobject*> v;
  for (const grobject* o : objectsof(*grc, kind))
    if (o->tag == 1) v.push_back(o);
  return v;
}

// The uniform, then the partial-warp score columns as numbers.
std::vector<double> scorecolumn(Tresultgrid* g, int c) {
  std::vector<double> v;
  // Row 0 holds the headings, so the specimens start at row 1. Column 0 holds their names and is
  // not a score column.
  for (int r = 1; r < g->rowcount(); ++r)
    v.push_back(value(g->cell(c, r)));
  return v;
}

// An empty vector gives 0 / 0, which is NaN, so callers pass at least one value.
double mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v)
    s += x;
  return s / static_cast<double>(v.size());
}

// scipy: RBFInterpolator(kernel='thin_plate_spline', degree=1) from the mean shape onto row 2, nodes
// -0.25, 0.125, ..., 1.25 (the landmarks' box widened by a quarter each side); the area factors by
// central differences of that interpolant at the 25 cell centres.
TEST(landtps, deformationgrid) {
  tpsbench bench;
  TlandTPSForm* w = bench.square();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Thin-plate spline deformation");
  EXPECT_EQ(w->TabControl1->tabText(0), "Deformation");
  EXPECT_EQ(w->TabControl1->tabText(1), "Partial warps");
  EXPECT_EQ(w->TabControl1->tabText(2), "Warp scores");
  EXPECT_EQ(w->fromCombo->itemText(0), "Mean shape");
  // The mean shape and the two specimens. The To list has the specimens alone, hence one entry
  // fewer.
  EXPECT_EQ(w->fromCombo->count(), 3);
  EXPECT_EQ(w->toCombo->count(), 2);
  EXPECT_TRUE(bench.messages().messages.empty());
  // n grid lines each way enclose (n - 1) * (n - 1) cells, so 19 x 19 cells stand for 20 lines,
  // and the 5 lines set below leave 4 x 4 = 16.
  EXPECT_EQ(cells(w->grc).size(), 19u * 19u);

  bench.setoption("toCombo", "2");
  bench.setoption("gridlinesSpin", "5");
  auto grid = cells(w->grc);
  ASSERT_EQ(grid.size(), 16u);
  // Cells in the net's order, x outer: the cell of node (2, 2) is the 2 * 4 + 2nd.
  const grobject* c22 = grid[2 * 4 + 2];
  // Node 2 lies at -0.25 + 2 * 0.375 = 0.5 before warping. The centre landmark moves from 0.6 to
  // 0.7, which carries the node along to about 0.597.
  EXPECT_NEAR(c22->pointlistx[0], 0.596844, 1e-5);
  // The two shapes differ in x only, so the spline leaves every y where it was: 0.5 here and 0.125
  // for node (1, 1).
  EXPECT_NEAR(c22->pointlisty[0], 0.5, 1e-9);
  EXPECT_NEAR(grid[1 * 4 + 1]->pointlistx[0], 0.150930, 1e-5);
  EXPECT_NEAR(grid[1 * 4 + 1]->pointlisty[0], 0.125, 1e-9);
  EXPECT_EQ(c22->Color, 0xFF0000FFu);
  EXPECT_TRUE(c22->colormapped);
  // Without the area factors a cell is an outline only: no fill colour, filling suppressed and no
  // colour scale beside the plot.
  EXPECT_TRUE(c22->force_nofill);
  EXPECT_EQ(c22->fillColor, 0u);
  EXPECT_FALSE(w->grc->colorscale);

  bench.setoption("jacobiCheck", "true");
  // The option has redrawn the plot, so the cells are fetched anew; c22 and the old list belong to
  // the previous drawing.
  grid = cells(w->grc);
  // An area factor below 1 means that the cell shrinks, here to about 91 % of its area; above 1 it
  // grows.
  EXPECT_NEAR(grid[2 * 4 + 2]->fillValue, 0.914317, 1e-5);
  EXPECT_EQ(grid[2 * 4 + 2]->fillColor, 0xFF808080u);
  EXPECT_FALSE(grid[2 * 4 + 2]->force_nofill);
  EXPECT_TRUE(w->grc->colorscale);
  EXPECT_NEAR(w->grc->colorscalemin, 0.848528, 1e-5);
  EXPECT_NEAR(w->grc->colorscalemax, 1.12534, 1e-5);

  // Vectors from the mean shape (centre at 0.6) to the To landmarks, black, default width.
  const auto vectors = layer1(w->grc, otype::Line);
  ASSERT_EQ(vectors.size(), 5u);
  // The mean of the two centres, (0.5 + 0.7) / 2. The centre is the fifth landmark, so its vector
  // has index 4.
  EXPECT_DOUBLE_EQ(vectors[4]->x1, 0.6);
  EXPECT_DOUBLE_EQ(vectors[4]->x2, 0.7);
  EXPECT_EQ(vectors[4]->width, -1);
  EXPECT_EQ(vectors[4]->Color, 0xFF000000u);
  EXPECT_EQ(objectsof(*w->grc, otype::Dot).size(), 5u);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// numpy: eigh of the upper-left 5 x 5 block of inv(L) for the mean shape; the uniform pair by hand
// with phi = 0.764257; the partial-warp scores as each row's x and y times the warp's vector.
TEST(landtps, partialwarpsandscores) {
  tpsbench bench;
  TlandTPSForm* w = bench.square();
  ASSERT_TRUE(w);
  // k landmarks give k - 3 partial warps, 2 for the five here, and the affine part comes before
  // them in the list.
  ASSERT_EQ(w->compoCombo->count(), 3);
  EXPECT_EQ(w->compoCombo->itemText(0), "Affine");
  EXPECT_EQ(w->compoCombo->itemText(1), "Warp 1");
  EXPECT_EQ(w->compoCombo->itemText(2), "Warp 2");
  // The eigenvalue of warp w is stored at index k - 2 - w, so a higher warp has a lower index:
  // warp 1 at 2, warp 2 at 1.
  EXPECT_NEAR(w->lambdaprin[5 - 2 - 1], 1.44270, 1e-5);
  EXPECT_NEAR(w->lambdaprin[5 - 2 - 2], 2.48866, 1e-5);

  Tresultgrid* g = w->TMSFMXGrid1;
  // The name column and an x/y pair for the uniform part and each warp: 1 + 2 * (5 - 2) = 7.
  ASSERT_EQ(g->colcount(), 7);
  ASSERT_EQ(g->rowcount(), 3);
  // The heading of a pair stands over its x column, and the y column's heading is left blank.
  const char* headers[] = {"Warp 0", "", "Warp 1", "", "Warp 2", ""};
  for (int c = 1; c <= 6; ++c)
    EXPECT_EQ(g->cell(c, 0), headers[c - 1]) << c;
  EXPECT_EQ(g->cell(0, 0), "");
  EXPECT_EQ(g->cell(0, 1), "1");
  EXPECT_EQ(g->cell(0, 2), "2");
  for (int r = 1; r <= 2; ++r) {
    // Sizes are compared because the two specimens lie on opposite sides of their mean, so their
    // scores differ in sign, and because an eigenvector's sign is arbitrary.
    EXPECT_NEAR(std::fabs(value(g->cell(1, r))), 0.0358696, 1e-6);
    EXPECT_NEAR(std::fabs(value(g->cell(2, r))), 0.0225599, 1e-6);
    // Warp 2 is proportional to (-0.2, -0.3, -0.3, -0.2, 1), as it must be orthogonal to the
    // constant and to the mean shape's x and y. Scaled to unit length its centre entry is 1 /
    // sqrt(1.26) = 0.890871, and the centre's displacement of 0.1 turns that into 0.0890871.
    EXPECT_NEAR(std::fabs(value(g->cell(5, r))), 0.0890871, 1e-6);
    // Warp 1 has weight 0 at the centre, the one landmark that moves, so its x score vanishes. The
    // y scores of both warps vanish because no y differs.
    for (int c : {3, 4, 6})
      EXPECT_LT(std::fabs(value(g->cell(c, r))), 1e-12) << r << " " << c;
  }
  EXPECT_NEAR(value(g->cell(5, 1)) + value(g->cell(5, 2)), 0, 1e-9);
  // Formatting the parsed value again must give the same text, which pins the table to 5 digits.
  EXPECT_EQ(g->cell(1, 1), QString::fromStdString(formatg(value(g->cell(1, 1)), 5)));

  // Amplification 0 puts the displayed target on the reference, -1 mirrors the displacement of 1.
  bench.setoption("toCombo", "2");
  bench.setoption("compoCombo", "Warp 2");
  // Copies the coordinates out of the plot, so that the three drawings can be compared after later
  // redraws have replaced the dots.
  auto dots = [w] {
    std::vector<std::pair<double, double>> v;
    for (const grobject* d : objectsof(*w->grc2, otype::Dot))
      v.emplace_back(d->x1, d->y1);
    return v;
  };
  const auto one = dots();
  ASSERT_EQ(one.size(), 5u);
  // The centre has to have moved visibly; otherwise the mirror comparison below would hold for a
  // warp that does nothing.
  EXPECT_GT(std::fabs(one[4].first - 0.6), 1e-3);
  bench.setoption("scoreSpin", "0");
  const auto zero = dots();
  bench.setoption("scoreSpin", "-1");
  const auto minus = dots();
  const double meanx[] = {0, 1, 1, 0, 0.6}, meany[] = {0, 0, 1, 1, 0.5};
  for (int j = 0; j < 5; ++j) {
    EXPECT_DOUBLE_EQ(zero[j].first, meanx[j]);
    EXPECT_DOUBLE_EQ(zero[j].second, meany[j]);
    EXPECT_NEAR(minus[j].first - meanx[j], -(one[j].first - meanx[j]), 1e-12);
    EXPECT_NEAR(minus[j].second - meany[j], -(one[j].second - meany[j]), 1e-12);
  }
  EXPECT_EQ(cells(w->grc2).size(), 19u * 19u);
  bench.setoption("gridlinesSpin2", "6");
  EXPECT_EQ(cells(w->grc2).size(), 25u);
  bench.setoption("jacobiCheck2", "true");
  EXPECT_TRUE(w->grc2->colorscale);
  bench.setoption("splineCheck2", "false");
  // Turning the spline off takes the colour scale away as well, although the area-factor option is
  // still set.
  EXPECT_TRUE(cells(w->grc2).empty());
  EXPECT_FALSE(w->grc2->colorscale);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// From = To: the identity spline. Affine targets, by hand: y doubled gives S = diag(1, 2), x doubled
// S = diag(1, 1/2).
TEST(landtps, identityandstrains) {
  // One case: the factors that turn specimen a into b, and the two strain labels expected at each
  // landmark, the larger first.
  struct scase {
    const char* name;
    double sx, sy;
    const char *w1, *w2;
  };
  const scase cases[] = {
      {"same", 1, 1, "1", "1"}, {"y doubled", 1, 2, "2", "1"}, {"x doubled", 2, 1, "1", "0.5"}};
  for (const scase& c : cases) {
    tpsbench bench;
    QString sheet = types(8) + "\n\tx1\ty1\tx2\ty2\tx3\ty3\tx4\ty4\na\t0\t0\t3\t0\t1\t2\t2\t1\nb";
    const double p[] = {0, 0, 3, 0, 1, 2, 2, 1};
    for (int j = 0; j < 8; ++j)
      sheet += "\t" + QString::number(p[j] * (j % 2 ? c.sy : c.sx));
    bench.sheet(sheet);
    TlandTPSForm* w = bench.run();
    ASSERT_TRUE(w) << c.name;
    bench.setoption("fromCombo", "a");
    bench.setoption("toCombo", c.sx == 1 && c.sy == 1 ? "a" : "b");
    bench.setoption("strainCheck", "true");
    bench.setoption("jacobiCheck", "true");
    const auto texts = objectsof(*w->grc, otype::Txt);
    // Two labels for each of the four landmarks, the first strain in black followed by the second
    // in maroon, which is why the loop moves in steps of 2.
    ASSERT_EQ(texts.size(), 8u) << c.name;
    for (std::size_t t = 0; t < texts.size(); t += 2) {
      EXPECT_EQ(texts[t]->text, c.w1) << c.name;
      EXPECT_EQ(texts[t]->Color, 0xFF000000u);
      EXPECT_EQ(texts[t + 1]->text, c.w2) << c.name;
      EXPECT_EQ(texts[t + 1]->Color, 0xFF800000u);
    }
    // Each arm is 0.05 w long each side of the To landmark.
    int maroon = 0;
    for (const grobject* l : layer1(w->grc, otype::Line))
      if (l->Color == 0xFF800000u) {
        ++maroon;
        // The line spans both arms: with a second strain of 0.5 its whole length is 2 * 0.05 * 0.5
        // = 0.05.
        EXPECT_NEAR(std::hypot(l->x2 - l->x1, l->y2 - l->y1), 2 * 0.05 * value(c.w2), 1e-6);
      }
    EXPECT_EQ(maroon, 4);
    if (c.sx == 1 && c.sy == 1) {
      for (const grobject* cell : cells(w->grc))
        EXPECT_NEAR(cell->fillValue, 1, 1e-12);
      EXPECT_NEAR(w->grc->colorscalemin, 1, 1e-12);
      EXPECT_NEAR(w->grc->colorscalemax, 1, 1e-12);
      int vectors = 0;
      for (const grobject* l : layer1(w->grc, otype::Line))
        if (l->x1 == l->x2 && l->y1 == l->y2) ++vectors;
      EXPECT_EQ(vectors, 4);
    } else {
      // An affine map scales every area alike.
      EXPECT_NEAR(w->grc->colorscalemin, 2, 1e-9) << c.name;
      EXPECT_NEAR(w->grc->colorscalemax, 2, 1e-9) << c.name;
    }
    EXPECT_TRUE(bench.messages().messages.empty()) << c.name;
  }
}

// The box of the last "Mean shape" drawing; the extend boxes and "Grid" redraw only their own tab.
TEST(landtps, gridboxandoptions) {
  tpsbench bench;
  TlandTPSForm* w = bench.gorillas();
  ASSERT_TRUE(w);
  const double box[] = {w->xstart, w->xend, w->ystart, w->yend};
  auto samebox = [&] {
    return w->xstart == box[0] && w->xend == box[1] && w->ystart == box[2] && w->yend == box[3];
  };
  bench.setoption("toCombo", "5");
  // The box of the drawing from the mean shape to specimen 5. It differs from the first box, so
  // the box depends on the target too.
  const double box5[] = {w->xstart, w->xend, w->ystart, w->yend};
  EXPECT_FALSE(samebox());
  bench.setoption("fromCombo", "3");
  bench.setoption("toCombo", "40");
  // Two redraws from specimen 3 have passed, to targets 5 and 40, and the box is still the one
  // from the mean shape to 5.
  EXPECT_EQ(w->xstart, box5[0]);
  EXPECT_EQ(w->yend, box5[3]);
  bench.setoption("fromCombo", "Mean shape");
  const double box40[] = {w->xstart, w->xend, w->ystart, w->yend};
  // Returning to the mean shape computes the box again, now for target 40.
  EXPECT_FALSE(box40[0] == box5[0] && box40[1] == box5[1] && box40[2] == box5[2] && box40[3] == box5[3]);

  const grobject* warpcell = cells(w->grc2)[0];
  // The coordinate is copied as a number because the cell itself does not outlast the redraws
  // below.
  const double warpfirst = warpcell->pointlistx[0];
  const auto before = cells(w->grc)[0]->pointlistx[0];
  bench.setoption("extendxCheck", "true");
  EXPECT_NE(cells(w->grc)[0]->pointlistx[0], before);
  EXPECT_EQ(cells(w->grc2)[0]->pointlistx[0], warpfirst);
  bench.setoption("scoreSpin", "1.1");
  // The amplification ends where it began, so the changed cell can only come from the extended
  // box, which this plot takes up when it is next drawn. Going through 1.1 makes the value change
  // and so forces that drawing.
  bench.setoption("scoreSpin", "1");
  EXPECT_NE(cells(w->grc2)[0]->pointlistx[0], warpfirst);

  bench.setoption("jacobiCheck", "true");
  EXPECT_TRUE(w->grc->colorscale);
  bench.setoption("splineCheck", "false");
  EXPECT_TRUE(cells(w->grc).empty());
  EXPECT_FALSE(w->grc->colorscale);
  // The options that act on the grid are disabled along with it, and come back when the spline is
  // turned on again. The other tab keeps its cells throughout.
  EXPECT_FALSE(w->jacobiCheck->isEnabled());
  EXPECT_FALSE(w->gridlinesSpin->isEnabled());
  EXPECT_FALSE(cells(w->grc2).empty());
  bench.setoption("splineCheck", "true");
  EXPECT_TRUE(w->jacobiCheck->isEnabled());
  EXPECT_TRUE(w->gridlinesSpin->isEnabled());
  EXPECT_TRUE(bench.messages().messages.empty());
}

// With the mean shape as reference every score column averages 0; from a specimen only the uniform
// pair, which is centred, does.
TEST(landtps, scorecentring) {
  tpsbench bench;
  TlandTPSForm* w = bench.gorillas();
  ASSERT_TRUE(w);
  Tresultgrid* g = w->TMSFMXGrid1;
  // The names and 2 * (8 - 2) = 12 score columns. The 60 rows are the headings and 59 specimens,
  // and the list holds the affine part and five warps.
  ASSERT_EQ(g->colcount(), 2 * 8 - 3);
  ASSERT_EQ(g->rowcount(), 60);
  EXPECT_EQ(w->compoCombo->count(), 6);
  // The table's 5 digits: a mean of 59 values, each rounded by at most 5e-5 of its size.
  for (int c = 1; c <= 12; ++c) {
    const std::vector<double> v = scorecolumn(g, c);
    double largest = 0;
    for (double x : v)
      largest = std::max(largest, std::fabs(x));
    EXPECT_NEAR(mean(v), 0, 1e-9 + 5e-5 * largest) << c;
  }
  // Unrounded, as the window computes them.
  TarrayDD scores;
  // Works from the window's current reference and eigenvectors, so it has to be called again after
  // From changes. The result is indexed from 1, like the table: scores[i][c] belongs to row i,
  // column c.
  tpswarpscores(w->arr->arr, w->M, w->k, w->fx, w->fy, w->gammaprin, scores);
  for (int c = 1; c <= 12; ++c) {
    double s = 0;
    for (int i = 1; i <= 59; ++i)
      s += scores[i][c];
    EXPECT_NEAR(s / 59, 0, 1e-9) << c;
  }
  bench.setoption("fromCombo", "1");
  tpswarpscores(w->arr->arr, w->M, w->k, w->fx, w->fy, w->gammaprin, scores);
  // Counted rather than demanded of every column, since the mean of a single warp column may
  // happen to lie near 0.
  int offcentre = 0;
  for (int c = 1; c <= 12; ++c) {
    double s = 0;
    for (int i = 1; i <= 59; ++i)
      s += scores[i][c];
    if (c <= 2) {
      EXPECT_NEAR(s / 59, 0, 1e-9) << c;
    } else if (std::fabs(s / 59) > 1e-3) {
      ++offcentre;
    }
  }
  EXPECT_GT(offcentre, 0);
  // Ties the table to the scores computed here. Both sides pass through the same rounding and
  // parsing, so they can be compared exactly.
  EXPECT_EQ(value(g->cell(3, 1)), value(QString::fromStdString(formatg(scores[1][3], 5))));
}

// Three landmarks span only the affine part; an odd last column is no landmark.
TEST(landtps, threelandmarksandoddcolumn) {
  tpsbench bench;
  // Seven columns make three pairs and leave z over. The missing value in z brings no refusal, as
  // only the paired columns are used.
  bench.sheet(types(7) +
              "\n\tx1\ty1\tx2\ty2\tx3\ty3\tz\na\t0\t0\t1\t0\t0\t1\t9\nb\t0\t0\t1.2\t0\t0\t1\t?\nc\t0."
              "1\t0\t1\t0.2\t0\t1\t5");
  TlandTPSForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->k, 3);
  // k - 3 = 0 warps remain, so the list has the affine entry alone and the table the names and one
  // uniform pair.
  ASSERT_EQ(w->compoCombo->count(), 1);
  EXPECT_EQ(w->compoCombo->itemText(0), "Affine");
  Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->colcount(), 3);
  EXPECT_EQ(g->cell(1, 0), "Warp 0");
  EXPECT_EQ(g->cell(2, 0), "");
  EXPECT_FALSE(g->cell(1, 1).isEmpty());
  EXPECT_EQ(objectsof(*w->grc, otype::Dot).size(), 3u);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Input the command turns down: fewer than three pairs, or a missing coordinate. Each refusal
// gives exactly one message, leaves no visible window and holds no copy of the data. The last part
// does the same to a window that is already open, which must drop its earlier copy and hide.
TEST(landtps, refusals) {
  struct rcase {
    const char* name;
    QString sheet;
    QString message;
  };
  const rcase cases[] = {
      {"four columns", types(4) + "\n\tx1\ty1\tx2\ty2\na\t0\t0\t1\t0\nb\t0\t1\t1\t1",
       "Error: At least 6 columns required (three x/y pairs)"},
      {"missing", types(6) + "\n\tx1\ty1\tx2\ty2\tx3\ty3\na\t0\t0\t1\t0\t0\t1\nb\t0\t0\t?\t0\t0\t1",
       "Error: Missing values not supported"},
  };
  for (const rcase& c : cases) {
    tpsbench bench;
    bench.sheet(c.sheet);
    TlandTPSForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{c.message}) << c.name;
    // Both outcomes of a refusal are accepted: no window at all, or one that stays hidden.
    EXPECT_TRUE(!w || !w->isVisible()) << c.name;
    if (w) {
      EXPECT_FALSE(w->arr) << c.name;
    }
  }

  // Run again on an open window with a refused selection: the copy goes and the window hides.
  tpsbench again;
  TlandTPSForm* w = again.square();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  // A to D are four columns, two short of the minimum, so this run is refused after a successful
  // one.
  again.run("A1:D2");
  EXPECT_EQ(again.messages().texts(),
            std::vector<QString>{"Error: At least 6 columns required (three x/y pairs)"});
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->arr);
  // Changing an option of the hidden window draws nothing from the released copy.
  const std::size_t objects = w->grc->grobjects.size();
  w->toCombo->setCurrentIndex(1);
  EXPECT_EQ(w->grc->grobjects.size(), objects);
}

// The first two landmarks coincide in every row: the reference's system is singular.
TEST(landtps, singularreference) {
  tpsbench bench;
  // Landmarks are numbered from 1. Two numbers make a line and three or more a polygon, so this
  // asks for one of each.
  bench.mainform().landmarkpolygons = {{1, 3}, {2, 3, 4}};
  bench.sheet(types(8) +
              "\n\tx1\ty1\tx2\ty2\tx3\ty3\tx4\ty4\na\t0\t0\t0\t0\t1\t0\t0\t1\nb\t0\t0\t0\t0\t1.1\t0\t0\t1.2");
  TlandTPSForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  // Counts the messages of either wording, since rounding can make a singular system look merely
  // ill conditioned.
  auto gaussmessages = [&bench] {
    int n = 0;
    for (const QString& t : bench.messages().texts())
      if (t == "Error: Error in Gauss - singular matrix" ||
          t == "Error: Error in Gauss - ill conditioned matrix")
        ++n;
    return n;
  };
  EXPECT_EQ(gaussmessages(), 1);
  EXPECT_EQ(static_cast<int>(bench.messages().messages.size()), 1);
  bench.setoption("strainCheck", "true");
  bench.setoption("jacobiCheck", "true");
  // One message from opening the window and one from each of the two redraws: a drawing reports
  // the failure once, however many parts of it need the spline.
  EXPECT_EQ(gaussmessages(), 3);
  EXPECT_TRUE(cells(w->grc).empty());
  EXPECT_TRUE(objectsof(*w->grc, otype::Txt).empty());
  EXPECT_FALSE(w->grc->colorscale);
  // What needs no spline is still drawn: the landmarks, their vectors and their links.
  EXPECT_EQ(objectsof(*w->grc, otype::Dot).size(), 4u);
  // One link line, one link polygon, four vectors.
  EXPECT_EQ(layer1(w->grc, otype::Line).size(), 5u);
  EXPECT_EQ(layer1(w->grc, otype::Polygon).size(), 1u);
  // The partial-warp plot: the reference alone, with its links.
  EXPECT_TRUE(cells(w->grc2).empty());
  EXPECT_EQ(objectsof(*w->grc2, otype::Dot).size(), 4u);
  EXPECT_EQ(layer1(w->grc2, otype::Polygon).size(), 1u);
  Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->colcount(), 5);
  EXPECT_EQ(g->cell(1, 0), "Warp 0");
  EXPECT_EQ(g->cell(3, 0), "Warp 1");
  EXPECT_EQ(g->cell(0, 2), "b");
  // The headings and specimen names are kept, but the scores are left blank instead of showing
  // numbers from a failed solution.
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 4; ++c)
      EXPECT_TRUE(g->cell(c, r).isEmpty()) << r << " " << c;
  for (const auto& m : bench.messages().texts())
    EXPECT_FALSE(m.contains("Range check")) << m.toStdString();
}

// The landmark lines and polygons on both plots; copy and the exported graphs.
TEST(landtps, linkscopyandexport) {
  struct lcase {
    std::vector<std::vector<int>> polygons;
    std::size_t lines, polygons_;
  };
  // Two landmarks give a line, three a polygon. A link to landmark 7 draws nothing, as the shape
  // has only five, and it does not stop the links listed with it.
  const lcase cases[] = {
      {{{1, 2}}, 1, 0}, {{{1, 2, 3}}, 0, 1}, {{{2, 7}}, 0, 0}, {{{1, 2}, {1, 2, 3}, {2, 7}}, 1, 1}};
  tpsbench bench;
  TlandTPSForm* w = bench.square();
  ASSERT_TRUE(w);
  // With the vectors off in both plots, the tag 1 lines that remain are the links alone.
  bench.setoption("vectorCheck", "false");
  bench.setoption("vectorCheck2", "false");
  for (const lcase& c : cases) {
    bench.mainform().landmarkpolygons = c.polygons;
    // Going to the other target and back makes both plots draw again with the links just set.
    bench.setoption("toCombo", "2");
    bench.setoption("toCombo", "1");
    for (grcontext* grc : {w->grc, w->grc2}) {
      EXPECT_EQ(layer1(grc, otype::Line).size(), c.lines);
      const auto polys = layer1(grc, otype::Polygon);
      ASSERT_EQ(polys.size(), c.polygons_);
      for (const grobject* p : polys) {
        EXPECT_EQ(p->Color, 0xFF000000u);
        EXPECT_EQ(p->fillColor, 0u);
        EXPECT_FALSE(p->colormapped);
        // Three points for three landmarks: the outline is closed without repeating the first.
        EXPECT_EQ(p->pointlistx.size(), 3u);
      }
    }
  }
  bench.mainform().landmarkpolygons = {{1, 2}};
  bench.setoption("toCombo", "2");
  bench.setoption("linkCheck", "false");
  EXPECT_TRUE(layer1(w->grc, otype::Line).empty());
  // The link option of the first tab leaves the second plot's links in place.
  EXPECT_FALSE(layer1(w->grc2, otype::Line).empty());

  QClipboard* clipboard = QGuiApplication::clipboard();
  w->TabControl1->setCurrentIndex(2);
  ASSERT_TRUE(bench.click("copyButton"));
  const QString text = clipboard->text();
  EXPECT_EQ(text, gridtotext(*w->TMSFMXGrid1));
  // The blank y headings show up as doubled tabs. Each row ends in a carriage return and line
  // feed, so headings and two specimens make three.
  EXPECT_TRUE(text.startsWith("\tWarp 0\t\tWarp 1\t\tWarp 2\t\r\n"));
  EXPECT_EQ(text.count("\r\n"), 3);
  for (int tab : {0, 1}) {
    w->TabControl1->setCurrentIndex(tab);
    // Cleared first, so that content left from the previous copy cannot pass for this one.
    clipboard->clear();
    ASSERT_TRUE(bench.click("copyButton"));
    EXPECT_EQ(clipboard->image().size(), (tab ? w->grc2 : w->grc)->bitmap.size()) << tab;
  }

  // Coloured cells and strain labels are switched on so that the exported files contain them too.
  bench.setoption("jacobiCheck", "true");
  bench.setoption("strainCheck", "true");
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(writegraphs(w, dir.path(), &error)) << error.toStdString();
  const QStringList files = QDir(dir.path()).entryList({"*.svg"});
  EXPECT_EQ(files.size(), 2);
  for (const QString& f : files) {
    QProcess lint;
    // Needs xmllint on the path; if it cannot start, the wait below fails. Exit code 0 means that
    // the file is well-formed XML.
    lint.start("xmllint", {"--noout", dir.filePath(f)});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << f.toStdString() << lint.readAllStandardError().toStdString();
  }
}

}  // namespace test_landtps
