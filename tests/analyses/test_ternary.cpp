// The "Ternary plot" window: compositions as points in the triangle, bubbles of a fourth column,
// and the gridded and density maps laid over the triangle.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

#include "analyses/common/combotrack.h"
#include "analyses/plot/ternaryUnit.h"
#include "graph/graphbox.h"
#include "graph/grpixel.h"
#include "graph/grraster.h"
#include "graph/grscale.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_ternary {

const QString ternarycommand = "Plot/Ternary plot";
using ternarybench = commandbench<TternaryForm>;
constexpr double h = std::numbers::sqrt3 / 2;
constexpr Talphacolor grey = 0xFF808080;
constexpr Talphacolor black = 0xFF000000;

// ternary.dat: top, left, right, v and the group g of six rows:
//   r1 (1, 0, 0) 3 a, r2 (0, 1, 0) 1 a, r3 (0, 0, 1) 2 a, r4 (1, 1, 1) 5 b, r5 (1, 2, 7) 4 b,
//   r6 (10, 20, 70) 6 b.
TternaryForm* runfixture(ternarybench& bench, const QString& range) {
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/ternary.dat")));
  return bench.run(range);
}

std::vector<const grobject*> textsnamed(const grcontext& g, const QString& text) {
  std::vector<const grobject*> v;
  for (const grobject* t : objectsof(g, otype::Txt))
    if (t->text == text) v.push_back(t);
  return v;
}

const grobject* onlymatrix(const grcontext& g) {
  const auto m = objectsof(g, otype::Matrix);
  return m.size() == 1 ? m[0] : nullptr;
}

// Four-column fixtures of rows (a, b, c, v).
QString fourcolumns(const std::vector<std::array<const char*, 4>>& rows) {
  std::vector<std::pair<QString, QStringList>> columns = {{"a", {}}, {"b", {}}, {"c", {}}, {"v", {}}};
  for (const auto& r : rows)
    for (int j = 0; j < 4; ++j)
      columns[j].second << r[j];
  return columnsheet(columns);
}

// Each composition at its point, proportional rows bit for bit on one point; each point in its
// row's symbol and colour, with its name as a text that shows only under "Row labels".
TEST(ternary, points) {
  ternarybench bench(ternarycommand);
  TternaryForm* w = runfixture(bench, "A1:C6");
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->isVisible());
  const grcontext& g = *w->grc;
  EXPECT_TRUE(g.ternary);
  EXPECT_TRUE(g.axes);
  EXPECT_FALSE(g.frame);
  EXPECT_FALSE(g.colorscale);
  EXPECT_FALSE(g.plotcallback);
  EXPECT_EQ(g.ternarylabel1, "top");
  EXPECT_EQ(g.ternarylabel2, "left");
  EXPECT_EQ(g.ternarylabel3, "right");
  // The unit square in view, widened about its centre so that the triangle is equilateral.
  EXPECT_LE(g.xscalestart, 0);
  EXPECT_GE(g.xscaleend, 1);
  EXPECT_LE(g.yscalestart, 0);
  EXPECT_GE(g.yscaleend, 1);
  EXPECT_NEAR(g.xscalestart + g.xscaleend, 1, 1e-12);
  EXPECT_NEAR(g.yscalestart + g.yscaleend, 1, 1e-12);
  EXPECT_NEAR(g.scalex, g.scaley, 1e-9 * g.scaley);
  // Three columns: nothing of the fourth column's controls.
  EXPECT_TRUE(w->GroupBox1->isHidden());
  EXPECT_TRUE(w->bubbleComboTrackBar->isHidden());
  EXPECT_TRUE(w->Label1->isHidden());
  EXPECT_TRUE(w->subtractCheck->isHidden());

  const struct {
    double x, y;
    otype kind;
    Talphacolor colour;
  } expected[] = {
      {0.5, 0.866025, otype::Square, 0xFFFF0000},
      {0, 0, otype::Dot, black},
      {1, 0, otype::Dot, 0xFF0000FF},
      {0.5, 0.288675, otype::Crossx, 0xFF00FF00},
      {0.75, 0.0866025, otype::Dot, black},
      {0.75, 0.0866025, otype::Dot, black},
  };
  const auto symbols = symbolsof(g);
  ASSERT_EQ(symbols.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(symbols[i]->x1, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(symbols[i]->y1, expected[i].y, 1e-6) << i;
    EXPECT_EQ(symbols[i]->otyp, expected[i].kind) << i;
    EXPECT_EQ(symbols[i]->Color, expected[i].colour) << i;
    EXPECT_EQ(symbols[i]->tag, 2);
  }
  EXPECT_EQ(symbols[4]->x1, symbols[5]->x1);
  EXPECT_EQ(symbols[4]->y1, symbols[5]->y1);

  for (bool labels : {false, true}) {
    bench.setoption("labelsCheck", labels ? "true" : "false");
    for (int i = 1; i <= 6; ++i) {
      const auto t = textsnamed(*w->grc, QString("r%1").arg(i));
      ASSERT_EQ(t.size(), 1u) << i;
      EXPECT_EQ(t[0]->visible, labels) << i;
      EXPECT_EQ(t[0]->Color, black);
      EXPECT_EQ(t[0]->x1r, symbolsof(*w->grc)[i - 1]->x1);
    }
  }
}

// The black outline and the grey grid with its black labels.
TEST(ternary, grid) {
  ternarybench bench(ternarycommand);
  TternaryForm* w = runfixture(bench, "A1:C4");
  ASSERT_TRUE(w);
  const struct {
    bool fine;
    std::size_t greylines;
    QStringList labels;
  } cases[] = {{false, 3, {"50"}}, {true, 27, {"20", "40", "60", "80"}}};
  for (const auto& c : cases) {
    bench.setoption("finegridCheck", c.fine ? "true" : "false");
    const grcontext& g = *w->grc;
    std::size_t greys = 0, blacks = 0;
    for (const grobject* l : objectsof(g, otype::Line)) {
      EXPECT_EQ(l->tag, 1);
      EXPECT_EQ(l->width, -1);
      EXPECT_EQ(l->style, Tstrokedash::solid);
      if (l->Color == grey) ++greys;
      if (l->Color == black) ++blacks;
      // Every line stays on the triangle.
      for (auto [x, y] : {std::pair{l->x1, l->y1}, std::pair{l->x2, l->y2}}) {
        EXPECT_GE(y, -1e-12);
        EXPECT_LE(y, std::numbers::sqrt3 * std::min(x, 1 - x) + 1e-12);
      }
    }
    EXPECT_EQ(greys, c.greylines) << c.fine;
    EXPECT_EQ(blacks, 3u) << c.fine;
    std::size_t labels = 0;
    for (const QString& label : c.labels) {
      const auto t = textsnamed(g, label);
      EXPECT_EQ(t.size(), 3u) << label.toStdString();
      for (const grobject* o : t) {
        EXPECT_TRUE(o->visible);
        EXPECT_EQ(o->Color, black);
        EXPECT_EQ(o->tag, 2);
        // In view, so drawn: those under the base too, whatever the shape of the plot area.
        EXPECT_FALSE(outsideview(w->grc, o->x1, o->y1)) << label.toStdString() << " at " << o->y1;
      }
      labels += t.size();
    }
    // Besides the grid's labels only the four row names.
    EXPECT_EQ(objectsof(g, otype::Txt).size(), labels + 4) << c.fine;
  }
  // The coarse grid's lines join the midpoints of the sides.
  bench.setoption("finegridCheck", "false");
  const auto lines = objectsof(*w->grc, otype::Line);
  const grobject* middle = lines[3];
  EXPECT_EQ(middle->x1, 0.25);
  EXPECT_NEAR(middle->y1, h / 2, 1e-15);
  EXPECT_EQ(middle->x2, 0.75);
}

// Radius (v - m) 10^((size - 50)/25)/1000, largest first; a row without a value keeps its name.
TEST(ternary, bubbles) {
  const QString sheet = fourcolumns(
      {{"1", "1", "1", "40"}, {"1", "0", "0", "100"}, {"0", "1", "0", ""}, {"0", "0", "1", "60"}});
  struct {
    const char* size;
    bool subtract;
    double radii[3];  // of the rows with 100, 60 and 40
  } cases[] = {
      {"50", false, {0.1, 0.06, 0.04}},
      {"75", false, {1.0, 0.6, 0.4}},
      {"50", true, {0.06, 0.02, 0}},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.size) + (c.subtract ? " less the minimum" : "");
    ternarybench bench(ternarycommand);
    bench.sheet(sheet);
    TternaryForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->GroupBox1->isHidden());
    EXPECT_FALSE(w->bubbleComboTrackBar->isHidden());
    EXPECT_FALSE(w->Label1->isHidden());
    EXPECT_FALSE(w->subtractCheck->isHidden());
    bench.setoption("bubbleComboTrackBar", c.size);
    if (c.subtract) bench.setoption("subtractCheck", "true");
    const grcontext& g = *w->grc;
    EXPECT_FALSE(g.colorscale);
    EXPECT_TRUE(symbolsof(g).empty()) << what;
    const auto bubbles = objectsof(g, otype::Bubble);
    ASSERT_EQ(bubbles.size(), 3u) << what;
    const double xs[] = {0.5, 1, 0.5};  // the rows with 100, 60 and 40
    const double ys[] = {h, 0, h / 3};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(bubbles[k]->r, c.radii[k], 1e-12) << what << " " << k;
      EXPECT_NEAR(bubbles[k]->x1, xs[k], 1e-12) << what << " " << k;
      EXPECT_NEAR(bubbles[k]->y1, ys[k], 1e-12) << what << " " << k;
      EXPECT_EQ(bubbles[k]->tag, 1);
      EXPECT_TRUE(bubbles[k]->transparent);
      EXPECT_FALSE(bubbles[k]->colormapped);
      EXPECT_EQ(bubbles[k]->fillColor, 0u);
      EXPECT_EQ(bubbles[k]->Color, black);
    }
    EXPECT_EQ(objectsof(g, otype::Txt).size(), 3u + 4u) << what;
  }
}

// "Gridded map" trades the bubble controls for the colour scale, and back.
TEST(ternary, fourthcolumnchoice) {
  ternarybench bench(ternarycommand);
  TternaryForm* w = runfixture(bench, "A1:D4");
  ASSERT_TRUE(w);
  bench.setoption("mapRadio", "true");
  EXPECT_TRUE(w->bubbleComboTrackBar->isHidden());
  EXPECT_TRUE(w->Label1->isHidden());
  EXPECT_TRUE(w->subtractCheck->isHidden());
  EXPECT_FALSE(w->GroupBox1->isHidden());
  EXPECT_TRUE(w->grc->colorscale);
  EXPECT_TRUE(objectsof(*w->grc, otype::Bubble).empty());
  EXPECT_EQ(symbolsof(*w->grc).size(), 4u);
  bench.setoption("bubblesRadio", "true");
  EXPECT_FALSE(w->bubbleComboTrackBar->isHidden());
  EXPECT_FALSE(w->subtractCheck->isHidden());
  EXPECT_FALSE(w->grc->colorscale);
  EXPECT_EQ(objectsof(*w->grc, otype::Bubble).size(), 4u);
  EXPECT_TRUE(onlymatrix(*w->grc) == nullptr);
}

// The gridded map of the four corner-and-centre rows, and of all six rows, whose r5 and r6 stand on
// one point of their mean value 5. Expected nodes: scipy.interpolate.RBFInterpolator(points, z,
// kernel="linear", degree=1) at x = (j - 1)/79, y = (69 - i)(sqrt(3)/2)/68.
TEST(ternary, griddedmap) {
  const struct {
    const char* range;
    int M2;
    double lo, hi;
    std::vector<std::tuple<int, int, double>> nodes;
  } cases[] = {
      {"A1:D4",
       4,
       1,
       5,
       {{69, 1, 1.0},
        {69, 80, 2.0},
        {35, 41, 4.417209005032833},
        {50, 20, 3.207044150822778},
        {60, 60, 3.2779576873016585}}},
      {"A1:D6",
       5,
       1,
       6,
       {{35, 41, 4.458275488354397},
        {50, 20, 3.2245040299133874},
        {60, 60, 4.952303336426775},
        {66, 60, 4.529438844944441}}},
  };
  for (const auto& c : cases) {
    ternarybench bench(ternarycommand);
    TternaryForm* w = runfixture(bench, c.range);
    ASSERT_TRUE(w);
    bench.setoption("mapRadio", "true");
    EXPECT_TRUE(bench.messages().messages.empty()) << c.range;
    EXPECT_EQ(w->M2, c.M2) << c.range;
    const grcontext& g = *w->grc;
    const grobject* m = onlymatrix(g);
    ASSERT_TRUE(m) << c.range;
    EXPECT_EQ(m->matrix.length(), 70);
    EXPECT_EQ(m->matrix.width(), 81);
    EXPECT_EQ(m->tag, 0);
    EXPECT_EQ(m->symbol, rastertriangle);
    EXPECT_TRUE(m->colormapped);  // smooth
    EXPECT_EQ(m->x1, 0);
    EXPECT_EQ(m->y1, 0);
    EXPECT_EQ(m->x2, 1);
    EXPECT_NEAR(m->y2, h, 1e-15);
    EXPECT_TRUE(g.colorscale);
    EXPECT_EQ(g.colorscalemin, c.lo) << c.range;
    EXPECT_EQ(g.colorscalemax, c.hi) << c.range;
    for (const auto& [i, j, v] : c.nodes)
      EXPECT_NEAR(m->matrix[i][j], v, 1e-6) << c.range << " [" << i << "][" << j << "]";
    for (int i = 1; i <= 69; ++i)
      for (int j = 1; j <= 80; ++j) {
        EXPECT_GE(m->matrix[i][j], c.lo);
        EXPECT_LE(m->matrix[i][j], c.hi);
      }
    // The corner far outside the triangle is not evaluated: 0, clamped to the smallest value.
    EXPECT_EQ(m->matrix[1][1], c.lo);
  }
}

// A map that cannot be made says why and leaves the colour scale's range as it was; the rest of
// the plot is drawn.
TEST(ternary, griddedmapfailures) {
  const struct {
    const char* what;
    QString sheet;
    std::vector<QString> messages;
  } cases[] = {
      {"two distinct points",
       fourcolumns({{"1", "2", "7", "1"}, {"10", "20", "70", "2"}, {"3", "3", "3", "3"}}),
       {"Error: Need at least 3 unique points for gridding"}},
      {"three points on the base",
       fourcolumns({{"0", "1", "1", "1"}, {"0", "1", "2", "2"}, {"0", "1", "3", "3"}}),
       {}},
      {"values missing",
       fourcolumns({{"1", "0", "0", "1"}, {"0", "1", "0", ""}, {"0", "0", "1", "3"}, {"1", "1", "1", ""}}),
       {"Error: Need at least 3 unique points for gridding"}},
  };
  for (const auto& c : cases) {
    ternarybench bench(ternarycommand);
    bench.sheet(c.sheet);
    TternaryForm* w = bench.run();
    ASSERT_TRUE(w) << c.what;
    w->grc->colorscalemin = -7;
    w->grc->colorscalemax = 7;
    bench.setoption("mapRadio", "true");
    const auto messages = bench.messages().texts();
    if (c.messages.empty()) {
      // Which of its two failures the solver meets first depends on the pivots.
      ASSERT_EQ(messages.size(), 1u) << c.what;
      EXPECT_TRUE(messages[0] == "Error: Error in Gauss - singular matrix" ||
                  messages[0] == "Error: Error in Gauss - ill conditioned matrix")
          << messages[0].toStdString();
    } else {
      EXPECT_EQ(messages, c.messages) << c.what;
    }
    EXPECT_TRUE(w->isVisible()) << c.what;
    EXPECT_FALSE(onlymatrix(*w->grc)) << c.what;
    EXPECT_EQ(w->grc->colorscalemin, -7) << c.what;
    EXPECT_EQ(w->grc->colorscalemax, 7) << c.what;
    EXPECT_EQ(symbolsof(*w->grc).size(), static_cast<std::size_t>(w->arr->numrows)) << c.what;
    EXPECT_EQ(objectsof(*w->grc, otype::Line).size(), 6u) << c.what;
  }
}

// The density map: sum of exp(-d^2/(2 0.08^2)) over the points, over pi 0.08^2.
TEST(ternary, densitymap) {
  // One row on node [69][1]: its largest value there, 1/(pi 0.08^2), nearly 0 far away.
  {
    ternarybench bench(ternarycommand);
    bench.sheet(columnsheet({{"a", {"0"}}, {"b", {"1"}}, {"c", {"0"}}}));
    TternaryForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("densityCheck", "true");
    const grcontext& g = *w->grc;
    const grobject* m = onlymatrix(g);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tag, 0);
    EXPECT_EQ(m->symbol, rastertriangle);
    EXPECT_TRUE(m->colormapped);
    EXPECT_TRUE(g.colorscale);
    const double peak = 1 / (std::numbers::pi * 0.0064);  // 49.7359...
    EXPECT_NEAR(m->matrix[69][1], peak, 1e-12);
    EXPECT_NEAR(g.colorscalemax, peak, 1e-12);
    EXPECT_GE(g.colorscalemin, 0);
    EXPECT_LT(g.colorscalemin, 1e-20);
    for (int i = 1; i <= 69; ++i)
      for (int j = 1; j <= 80; ++j)
        EXPECT_LE(m->matrix[i][j], g.colorscalemax);
  }
  // Rows r1, r2 and r4, with four columns: "Bubbles" keeps the bubbles and the colour scale off,
  // "Gridded map" gives way to the density map with the scale on. numpy: the sum above at node
  // (x, y) = ((j - 1)/79, (69 - i)(sqrt(3)/2)/68).
  ternarybench bench(ternarycommand);
  bench.sheet(fourcolumns({{"1", "0", "0", "3"}, {"0", "1", "0", "1"}, {"1", "1", "1", "5"}}));
  TternaryForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("densityCheck", "true");
  for (bool map : {false, true}) {
    if (map) bench.setoption("mapRadio", "true");
    const grcontext& g = *w->grc;
    const grobject* m = onlymatrix(g);
    ASSERT_TRUE(m) << map;
    EXPECT_EQ(g.colorscale, map);
    EXPECT_EQ(objectsof(g, otype::Bubble).size(), map ? 0u : 3u);
    EXPECT_NEAR(m->matrix[35][41], 9.73761229484256, 1e-9);
    EXPECT_NEAR(m->matrix[60][20], 0.21845104808563645, 1e-9);
    EXPECT_NEAR(m->matrix[69][1], 49.73591971646103, 1e-9);
    if (map) {
      EXPECT_NEAR(g.colorscalemax, 49.73591971646103, 1e-9);
    }
  }
}

// The density raster lies in the triangle the points are drawn in, whatever the window's shape:
// after a resize to a wide and to a tall window the map colours points just inside each side and
// leaves the plot area outside the triangle white.
TEST(ternary, densityrasterfollowsthetriangle) {
  ternarybench bench(ternarycommand);
  bench.sheet(columnsheet({{"a", {"1", "0", "1"}}, {"b", {"0", "1", "1"}}, {"c", {"0", "0", "1"}}}));
  TternaryForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("densityCheck", "true");
  const double r3 = std::sqrt(3.0) / 2;
  const double inside[][2] = {{0.3, 0.4}, {0.7, 0.4}, {0.5, 0.05}, {0.5, r3 - 0.15}, {0.1, 0.1}, {0.9, 0.1}};
  const double outside[][2] = {{0.05, 0.5}, {0.95, 0.5}, {0.12, 0.35}, {0.88, 0.35}, {0.2, 0.7}, {0.8, 0.7}};
  for (const QSize size : {QSize(1100, 420), QSize(560, 900)}) {
    SCOPED_TRACE(size.width());
    w->resize(size);
    bench.processevents();
    const grcontextP g = w->grc;
    ASSERT_GT(g->bitmap.width(), 0);
    auto pixelat = [&](double x, double y) {
      double px, py;
      EXPECT_TRUE(pointpixel(g, x, y, px, py)) << x << " " << y;
      return g->bitmap.pixel(static_cast<int>(px), static_cast<int>(py));
    };
    for (const auto& p : inside)
      EXPECT_NE(pixelat(p[0], p[1]), 0xFFFFFFFFu) << p[0] << " " << p[1];
    for (const auto& p : outside)
      EXPECT_EQ(pixelat(p[0], p[1]), 0xFFFFFFFFu) << p[0] << " " << p[1];
  }
}

// Convex hulls and names of the groups of the first Group column: r5 and r6 coincide, so group b
// has two distinct points and no hull.
TEST(ternary, groups) {
  ternarybench bench(ternarycommand);
  TternaryForm* w = runfixture(bench, "all");
  ASSERT_TRUE(w);
  bench.setoption("convexCheck", "true");
  bench.setoption("grouplabelsCheck", "true");
  const grcontext& g = *w->grc;
  const auto hulls = objectsof(g, otype::Polygon);
  ASSERT_EQ(hulls.size(), 1u);
  EXPECT_EQ(hulls[0]->Color, 0xFFFF0000u);
  EXPECT_EQ(hulls[0]->tag, 0);
  EXPECT_EQ(hulls[0]->pointlistx.size(), 3u);
  const auto centred = objectsof(g, otype::TxtCenter);
  ASSERT_EQ(centred.size(), 2u);
  EXPECT_NEAR(centred[0]->x1, 0.5, 1e-12);
  EXPECT_NEAR(centred[0]->y1, h / 3, 1e-12);
  EXPECT_EQ(centred[0]->text, "a");
  EXPECT_EQ(centred[1]->text, "b");
  EXPECT_NEAR(centred[1]->x1, (0.5 + 0.75 + 0.75) / 3, 1e-12);
  EXPECT_EQ(centred[1]->tag, 3);
}

// A row of three zeros stops every build before anything is drawn again; a row whose parts only sum
// to 0 is left out without a word.
TEST(ternary, zerorows) {
  ternarybench bench(ternarycommand);
  bench.sheet(columnsheet({{"a", {"1", "0", "2"}}, {"b", {"1", "0", "-2"}}, {"c", {"1", "0", "0"}}}));
  TternaryForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: A row contains all zeros"});
  const QImage before = w->grc->bitmap;
  for (const char* option : {"finegridCheck", "densityCheck", "labelsCheck"}) {
    bench.setoption(option, "true");
    EXPECT_EQ(w->grc->bitmap, before) << option;
    EXPECT_TRUE(objectsof(*w->grc, otype::Matrix).empty()) << option;
  }
  EXPECT_EQ(bench.messages().texts().size(), 4u);

  ternarybench other(ternarycommand);
  other.sheet(columnsheet({{"a", {"1", "2"}}, {"b", {"1", "-2"}}, {"c", {"1", "0"}}}));
  w = other.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(other.messages().messages.empty());
  EXPECT_EQ(symbolsof(*w->grc).size(), 1u);
}

TEST(ternary, threeorfourcolumns) {
  for (int n : {2, 5}) {
    std::vector<std::pair<QString, QStringList>> columns;
    for (int j = 1; j <= n; ++j)
      columns.push_back({QString("c%1").arg(j), {"1", "2"}});
    ternarybench bench(ternarycommand);
    bench.sheet(columnsheet(columns));
    TternaryForm* w = bench.run();
    ASSERT_TRUE(w) << n;
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: 3 or 4 columns required"}) << n;
    EXPECT_FALSE(w->isVisible()) << n;
    EXPECT_FALSE(w->arr) << n;
  }
}

TEST(ternary, graphwidthfollowsthewindow) {
  ternarybench bench(ternarycommand);
  TternaryForm* w = runfixture(bench, "A1:C4");
  ASSERT_TRUE(w);
  for (int width : {541, 700}) {
    w->resize(width, 420);
    bench.processevents();
    EXPECT_EQ(w->PaintBox1->width(), width - 181);
  }
}

// With row labels on, the labels of the rows on one point (r5 and r6) and all other texts are laid
// apart by the label repel: no two boxes overlap after the window's render.
TEST(ternary, labelsdonotoverlap) {
  ternarybench bench(ternarycommand);
  TternaryForm* w = runfixture(bench, "A1:C6");
  ASSERT_TRUE(w);
  bench.setoption("labelsCheck", "true");
  bench.processevents();  // the render that lays the labels out is the box's paint
  grcontextP g = w->grc;
  QFont font(g->font);
  font.setPixelSize(static_cast<int>(g->fontsize));
  const QFontMetricsF m(font);
  std::vector<std::pair<QString, QRectF>> boxes;
  for (const grobject* t : objectsof(*g, otype::Txt)) {
    if (!t->visible) continue;
    double px = t->x1, py = t->y1;
    topixel(g, px, py);
    boxes.push_back({t->text, QRectF(px, py - m.height() / 2, m.horizontalAdvance(t->text), m.height())});
  }
  ASSERT_GE(boxes.size(), 6u);
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const QRectF c = boxes[a].second.intersected(boxes[b].second);
      EXPECT_TRUE(c.isEmpty() || c.width() * c.height() < 1e-9)
          << boxes[a].first.toStdString() << " over " << boxes[b].first.toStdString();
    }
}

}  // namespace test_ternary
