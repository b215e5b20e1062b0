#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "analyses/spatial/neighbourUnit.h"
#include "analyses/spatial/pointalignUnit.h"
#include "analyses/spatial/quadratcountUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pointpattern {

const QString neighbours = "Geometry/Point pattern analysis (2D)/Nearest neighbours";
const QString alignments = "Geometry/Point pattern analysis (2D)/Point alignments";
const QString quadrats = "Geometry/Point pattern analysis (2D)/Quadrat counts";

QStringList lines(const Treportview* r) {
  QStringList l = r->plaintext().split("\r\n");
  if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
  return l;
}

QString line(const Treportview* r, const QString& prefix) {
  for (const QString& l : lines(r))
    if (l.startsWith(prefix)) return l;
  return {};
}

double value(const Treportview* r, const QString& prefix) {
  return line(r, prefix).section('\t', 1, 1).toDouble();
}

QString points(const std::vector<std::pair<double, double>>& xy) {
  QStringList x, y;
  for (const auto& [a, b] : xy) {
    x << QString::number(a, 'g', 17);
    y << QString::number(b, 'g', 17);
  }
  return columnsheet({{"x", x}, {"y", y}});
}

// A tab-separated table of R's, its header line as the column names.
QString rtable(const char* file) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList rows = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  QString s = "\t-\t-";
  for (const QString& row : rows)
    s += "\n\t" + row;
  return s;
}

std::vector<const grobject*> objects(grcontextP grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc->grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

QStringList column(const Tresultgrid* g, int c) {
  QStringList l;
  for (int r = 0; r < g->rowcount(); ++r)
    l << g->cell(c, r);
  return l;
}

// Four points at the corners of the unit square: the three edge options against hand calculation.
TEST(neighbour, unitsquare) {
  struct edgecase {
    const char* edge;
    QStringList want;
  } cases[] = {
      {"None",
       {"Number of points:\t4", "Area:\t1", "Mean density:\t4", "Mean distance:\t1",
        "Expected distance:\t0.25", "R :\t4", "Z :\t11.478",
        "There is statistically significant overdispersion"}},
      // delta = 0.5 + (0.0514 + 0.0206) x 4 / 4; se^2 = 0.07 / 16 + 0.037 x 4 x sqrt(1 / 1024).
      {"Donnelly", {"Expected distance:\t0.322", "R :\t3.1056", "Z :\t7.1467"}},
      // Periods 1 + sqrt(1 / 4) = 1.5: the side neighbours 0.5 away across the edge;
      // se = sqrt(0.8584073464102068 / (12.566370614359172 x 16)).
      {"Wrap-around",
       {"Mean distance:\t0.5", "Expected distance:\t0.25", "R :\t2", "Z :\t3.8261",
        "There is statistically significant overdispersion"}},
  };
  for (const edgecase& c : cases) {
    commandbench<TneighbourForm> bench(neighbours);
    bench.sheet(points({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    TneighbourForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Nearest neighbours analysis");
    EXPECT_EQ(w->edgeCombo->currentText(), "Wrap-around");
    bench.setoption("areaCombo", "Smallest rectangle");
    bench.setoption("edgeCombo", c.edge);
    // Z shares its line with p.
    for (const QString& l : c.want)
      EXPECT_TRUE(line(w->TMSFMXHTMLText1, l) == l || line(w->TMSFMXHTMLText1, l + "\t").startsWith(l))
          << c.edge << ": " << l.toStdString() << "\n"
          << w->TMSFMXHTMLText1->plaintext().toStdString();
    EXPECT_TRUE(bench.messages().messages.empty()) << c.edge;
  }
}

// The statistic does not depend on the unit of the coordinates: the square's corners 1e10 apart
// (points in small units) give the same R and Z as at 1 apart.
TEST(neighbour, coordinatesinsmallunits) {
  commandbench<TneighbourForm> bench(neighbours);
  bench.sheet(points({{0, 0}, {1e10, 0}, {0, 1e10}, {1e10, 1e10}}));
  TneighbourForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("areaCombo", "Smallest rectangle");
  bench.setoption("edgeCombo", "None");
  EXPECT_EQ(line(w->TMSFMXHTMLText1, "Mean distance:"), "Mean distance:\t1E10");
  EXPECT_EQ(line(w->TMSFMXHTMLText1, "R :"), "R :\t4");
  EXPECT_TRUE(line(w->TMSFMXHTMLText1, "Z :").startsWith("Z :\t11.478"));
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The expected curve: lambda = (1 / (2 delta))^2 = 4, N = 4, two bins of width 0.5 up to 1;
// y(x) = N b 2 lambda pi x exp(-lambda pi x^2) at x = 50 x 1.1 / 100 = 0.55.
TEST(neighbour, expectedcurve) {
  commandbench<TneighbourForm> bench(neighbours);
  bench.sheet(points({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  TneighbourForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("areaCombo", "Smallest rectangle");
  bench.setoption("edgeCombo", "None");
  EXPECT_EQ(w->binsSpin->value(), 2);
  const auto curves = objects(w->PaintBox1->graph(), otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  const grobject* c = curves[0];
  ASSERT_EQ(c->pointlistx.size(), 100u);
  EXPECT_EQ(c->tag, 2);
  EXPECT_EQ(c->Color, 0xFF000000u);
  EXPECT_DOUBLE_EQ(c->pointlistx[50], 0.55);
  EXPECT_NEAR(c->pointlisty[50], 0.6176424779886234, 1e-12);  // python: the formula at 0.55
  EXPECT_DOUBLE_EQ(c->pointlistx[99], 1.089);
  // All four distances in the last bin of two.
  const auto bars = objects(w->PaintBox1->graph(), otype::Rec);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_DOUBLE_EQ(std::fabs(bars[0]->x2 - bars[0]->x1), 0.5);
  EXPECT_EQ(w->PaintBox1->graph()->title, "Observed and expected nearest neighbour distances");
}

// R's faithful (eruptions, waiting): chull polygon area 87.155; dbscan::kNN(k = 1) distances, mean
// 0.165706, 32 of them 0; on the torus of periods w + a, h + a with a = sqrt(A / N) the mean is
// 0.159039 (scipy cKDTree with boxsize).
TEST(neighbour, faithful) {
  commandbench<TneighbourForm> bench(neighbours);
  bench.sheet(rtable("faithful.txt"));
  TneighbourForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->dmean, 0.159039, 1e-6);
  bench.setoption("edgeCombo", "None");
  const QStringList none = {"Number of points:\t272",
                            "Area:\t87.155",
                            "Mean density:\t3.1209",
                            "Mean distance:\t0.16571",
                            "Expected distance:\t0.28303",
                            "R :\t0.58547",
                            "There is statistically significant clustering"};
  for (const QString& l : none)
    EXPECT_TRUE(lines(w->TMSFMXHTMLText1).contains(l)) << l.toStdString();
  EXPECT_TRUE(line(w->TMSFMXHTMLText1, "Z :").startsWith("Z :\t-13.079\tp (random):\t"));
  int zeros = 0;
  for (int i = 1; i <= w->N; ++i)
    zeros += w->nndists[i] == 0;
  EXPECT_EQ(zeros, 32);
  bench.setoption("edgeCombo", "Donnelly");
  EXPECT_TRUE(lines(w->TMSFMXHTMLText1).contains("Expected distance:\t0.30542"));
  EXPECT_TRUE(lines(w->TMSFMXHTMLText1).contains("R :\t0.54255"));
  EXPECT_TRUE(line(w->TMSFMXHTMLText1, "Z :").startsWith("Z :\t-13.06\t"));
  EXPECT_TRUE(
      lines(w->TMSFMXHTMLText1).contains("Nearest neighbours analysis with Donnelly\u00B4s edge correction"));
}

// Directions are half the angle of the vector from the neighbour to the point; coincident points 0.
TEST(neighbour, directionsandbins) {
  commandbench<TneighbourForm> bench(neighbours);
  // Pairs far apart: one above the other, one beside the other, and two at the same place.
  bench.sheet(points({{0, 0}, {0, 1}, {10, 0}, {11, 0}, {20, 20}, {20, 20}}));
  TneighbourForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("edgeCombo", "None");
  const Tresultgrid* g = w->TMSFMXGrid1;
  EXPECT_EQ(column(g, 0), QStringList({"Direction", "135", "45", "90", "0", "0", "0"}));
  EXPECT_EQ(column(g, 1), QStringList({"Distance", "1", "1", "1", "1", "0", "0"}));
  // sd 0.5164 and IQR 1 of 0, 0, 1, 1, 1, 1: width 3.49 x 0.5164 x 6^(-1/3) = 0.99, one bin, at least 2.
  EXPECT_EQ(w->binsSpin->value(), 2);
  bench.setoption("binsSpin", "7");
  const auto bars = objects(w->PaintBox1->graph(), otype::Rec);
  ASSERT_FALSE(bars.empty());
  EXPECT_NEAR(std::fabs(bars[0]->x2 - bars[0]->x1), 1.0 / 7, 1e-12);
  bench.setoption("areaCombo", "Smallest rectangle");
  EXPECT_EQ(w->binsSpin->value(), 2);
  bench.setoption("binsSpin", "7");
  bench.setoption("edgeCombo", "Donnelly");
  EXPECT_EQ(w->binsSpin->value(), 2);

  // Copy by tab: the table, then the report.
  w->TabControl1->setCurrentIndex(2);
  bench.click("copyButton");
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Direction\tDistance"));
  w->TabControl1->setCurrentIndex(1);
  bench.click("copyButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), w->TMSFMXHTMLText1->plaintext());
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Every point with a twin: all distances 0, no bars, but report and table as usual.
TEST(neighbour, alltwins) {
  commandbench<TneighbourForm> bench(neighbours);
  bench.sheet(points({{0, 0}, {1, 2}, {0, 0}, {1, 2}}));
  TneighbourForm* w = bench.run();
  ASSERT_TRUE(w);
  // Two places make no hull.
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero area"});
  bench.messages().messages.clear();
  bench.setoption("areaCombo", "Smallest rectangle");
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No spread in data"});
  EXPECT_TRUE(objects(w->PaintBox1->graph(), otype::Rec).empty());
  EXPECT_EQ(line(w->TMSFMXHTMLText1, "Mean distance:"), "Mean distance:\t0");
  EXPECT_EQ(column(w->TMSFMXGrid1, 1), QStringList({"Distance", "0", "0", "0", "0"}));
  EXPECT_EQ(column(w->TMSFMXGrid1, 0), QStringList({"Direction", "0", "0", "0", "0"}));
}

// Points on one line have no hull area: the message, and what was shown stays.
TEST(neighbour, zeroarea) {
  commandbench<TneighbourForm> bench(neighbours);
  bench.sheet(points({{0, 0}, {1, 1}, {2, 2}}));
  TneighbourForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero area"});
  EXPECT_TRUE(w->TMSFMXHTMLText1->plaintext().isEmpty());
  bench.messages().messages.clear();
  bench.setoption("areaCombo", "Smallest rectangle");
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString report = w->TMSFMXHTMLText1->plaintext();
  EXPECT_TRUE(lines(w->TMSFMXHTMLText1).contains("Area:\t4"));
  const QStringList table = column(w->TMSFMXGrid1, 1);
  const std::size_t objectcount = w->PaintBox1->graph()->grobjects.size();
  bench.setoption("areaCombo", "Convex hull");
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero area"});
  EXPECT_EQ(w->TMSFMXHTMLText1->plaintext(), report);
  EXPECT_EQ(column(w->TMSFMXGrid1, 1), table);
  EXPECT_EQ(w->PaintBox1->graph()->grobjects.size(), objectcount);
}

// Two points: each is the other's neighbour; on the torus of periods 3 + sqrt(6) and 4 + sqrt(6)
// both differences wrap to sqrt(6), so d = sqrt(12).
TEST(neighbour, twopoints) {
  commandbench<TneighbourForm> bench(neighbours);
  bench.sheet(points({{0, 0}, {3, 4}}));
  TneighbourForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero area"});
  bench.setoption("areaCombo", "Smallest rectangle");
  EXPECT_EQ(column(w->TMSFMXGrid1, 1), QStringList({"Distance", "3.4641", "3.4641"}));
  // Half of atan2(-4, -3) + 180 and half of atan2(4, 3), in degrees.
  EXPECT_EQ(column(w->TMSFMXGrid1, 0), QStringList({"Direction", "116.565", "26.5651"}));
  bench.setoption("edgeCombo", "None");
  EXPECT_EQ(column(w->TMSFMXGrid1, 1), QStringList({"Distance", "5", "5"}));
}

// The hull area: a proper hull; collinear points; two points at one angle from a corner.
TEST(neighbour, convexarea) {
  EXPECT_DOUBLE_EQ(TneighbourForm::convexarea({0, 0, 4, 4, 0, 2}, {0, 0, 0, 3, 3, 1}), 12);
  EXPECT_EQ(TneighbourForm::convexarea({0, 0, 1, 2}, {0, 0, 1, 2}), 0);
  // From (0, 0) the points (1, 1) and (2, 2) lie at one angle; with (1, 1) first the area is still
  // the hull's 2 (by hand: the triangle (0, 0), (2, 2), (0, 2)). Gift wrapping by strictly larger
  // angles skipped (2, 2) here and gave 1.
  EXPECT_DOUBLE_EQ(TneighbourForm::convexarea({0, 0, 1, 2, 0}, {0, 0, 1, 2, 2}), 2);
  // With the farther point first in order the hull is found: (0, 0), (2, 2), (0, 2).
  EXPECT_DOUBLE_EQ(TneighbourForm::convexarea({0, 0, 2, 1, 0}, {0, 0, 2, 1, 2}), 2);
}

// Patterns on a grid of step 0.1, full of collinear and repeated points (R: set.seed(1), (2), (3);
// x, y = sample(0:10, n, replace = TRUE)/10, the second with five more points on y = 0, the third
// with (0.5, 0.5) three times more). Expected: the area of scipy 1.10 ConvexHull(points).volume;
// R and p of R 4.2 spatstat 3.0 clarkevans.test(X, correction = "none", alternative = "two.sided")
// with the window owin(poly = the chull polygon), whose area is the same (also by the hand formula
// of R and Z in R). Gift wrapping by strictly larger angles left out hull points after collinear
// ones, so the area of the first pattern came out smaller.
TEST(neighbour, hullagreeswithspatstat) {
  struct pattern {
    std::vector<std::pair<double, double>> xy;
    double area, R, p;
  };
  const pattern cases[] = {
      {{{0.8, 1},   {0.3, 0},   {0.6, 0.3}, {0, 0.7},   {0.1, 0.8}, {0.6, 0.8}, {1, 0.6},   {0.1, 0.3},
        {1, 0.6},   {0.2, 0.5}, {0, 0},     {0.4, 0.4}, {0.4, 0.5}, {0.9, 0},   {0.5, 0.8}, {0.9, 0.6},
        {0.6, 0.6}, {0.8, 0.2}, {0.4, 0.5}, {0.4, 0.1}, {0.8, 0.9}, {0.8, 1},   {0.4, 0.9}, {0.4, 0.6},
        {0.1, 0.2}, {0.9, 0.1}, {0.8, 0.9}, {0, 0},     {0.3, 1},   {0.2, 1},   {0.5, 0.9}, {0.9, 0.9},
        {0.9, 0.7}, {0.5, 0.9}, {0.3, 0.4}, {0.3, 0.6}, {0.9, 0.7}, {0.8, 0.4}, {0.6, 0.5}, {0.5, 0.7},
        {0.8, 0},   {0.7, 0.2}, {0.8, 0.9}, {0.6, 0.2}, {0.7, 1},   {0.5, 0},   {0.9, 0.5}, {0.6, 0.5},
        {0.2, 0.3}, {0.9, 0.8}, {0.5, 0.4}, {0.7, 0},   {0.1, 0.2}, {0.1, 0.5}, {0.5, 0.2}, {0.5, 0.6},
        {0, 0.2},   {0.2, 0.2}, {0.2, 0},   {0.7, 0.8}, {0.5, 0.1}, {0.6, 0.7}, {0.5, 0.5}, {0.7, 0},
        {0.6, 0.1}},
       0.91,
       1.176523393,
       0.006476633777},
      {{{0.4, 0},   {0.5, 0.1}, {0.5, 0.7}, {0.7, 0.3}, {0, 0.4},   {0, 0.1},   {0.8, 0.4}, {0.1, 0.5},
        {1, 0.6},   {0, 0.1},   {0.2, 0.5}, {0.5, 0.3}, {0.1, 0.3}, {0.2, 0.8}, {0.6, 0.9}, {0.7, 0.1},
        {0.6, 0.5}, {0, 0.5},   {0.5, 0.2}, {0.8, 0.2}, {0.3, 0.7}, {1, 0.5},   {0.5, 0},   {0.8, 0.4},
        {0.7, 0.5}, {0.5, 0},   {0.2, 0.9}, {0.8, 0.8}, {0.6, 0.4}, {0.7, 0.7}, {0.5, 0.3}, {0.1, 0},
        {0.6, 0},   {0.1, 0.4}, {0.2, 1},   {0.3, 0.8}, {0.2, 0.9}, {0, 0.4},   {0.6, 1},   {0.8, 0},
        {0, 0},     {0.3, 0},   {0.6, 0},   {0.9, 0},   {0.2, 0}},
       0.845,
       1.105047965,
       0.1776262057},
      {{{0.4, 0.9}, {0.9, 1},   {0.6, 0.6}, {0.3, 0.2}, {0.9, 0.4}, {0.7, 0.6}, {1, 0.5},
        {0.7, 0.7}, {0.3, 0.9}, {0.9, 0.3}, {0.6, 0},   {0.7, 0.2}, {0.7, 0.5}, {0.7, 0.3},
        {0.4, 0.8}, {0.1, 0.9}, {0.4, 0.6}, {0.7, 0.9}, {0.4, 0},   {0.8, 0.8}, {0.8, 0},
        {0.7, 0.8}, {0.5, 0.4}, {0.1, 0.1}, {0.8, 0.5}, {0.7, 0.7}, {0.5, 1},   {0.2, 0.9},
        {0.5, 0.3}, {0.7, 0.8}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}},
       0.79,
       1.329872676,
       0.0002887419541},
  };
  for (const pattern& c : cases) {
    SCOPED_TRACE(c.xy.size());
    TarrayD x(static_cast<std::ptrdiff_t>(c.xy.size()) + 1), y(x.length());
    for (std::size_t i = 0; i < c.xy.size(); ++i) {
      x[static_cast<std::ptrdiff_t>(i) + 1] = c.xy[i].first;
      y[static_cast<std::ptrdiff_t>(i) + 1] = c.xy[i].second;
    }
    EXPECT_NEAR(TneighbourForm::convexarea(x, y), c.area, 1e-12);
    commandbench<TneighbourForm> bench(neighbours);
    bench.sheet(points(c.xy));
    TneighbourForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("edgeCombo", "None");
    EXPECT_NEAR(value(w->TMSFMXHTMLText1, "Area:"), c.area, 5e-5 * c.area);
    EXPECT_NEAR(value(w->TMSFMXHTMLText1, "R :"), c.R, 5e-5 * c.R);
    const double p = line(w->TMSFMXHTMLText1, "Z :").section('\t', 3, 3).toDouble();
    EXPECT_NEAR(p, c.p, 5e-5 * c.p) << w->TMSFMXHTMLText1->plaintext().toStdString();
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// The check the point windows share, and the quadrat window's own.
TEST(pointpattern, refusals) {
  struct refusal {
    QString command;
    std::vector<std::pair<QString, QStringList>> columns;
    QString message;
  } cases[] = {
      {neighbours, {{"a", {"1", "2", "3"}}}, "Two columns must be selected"},
      {alignments, {{"a", {"1", "2", "3"}}}, "Two columns must be selected"},
      {neighbours,
       {{"a", {"1", "2", "3"}}, {"b", {"1", "2"}}},
       "Equal number of values in the two columns required"},
      {alignments,
       {{"a", {"1", "2", "3"}}, {"b", {"1", "2"}}},
       "Equal number of values in the two columns required"},
      {neighbours, {{"a", {"1", "", "3"}}, {"b", {"1", "2", "?"}}}, "More than one value pair must be given"},
      {alignments, {{"a", {"1", "", "3"}}, {"b", {"1", "2", "?"}}}, "More than one value pair must be given"},
      {quadrats, {{"a", {"1", "2", "3"}}, {"b", {"1", "2", "3"}}}, "One column must be selected"},
      {quadrats, {{"a", {"1", "", "3"}}}, "At least 3 values required"},
  };
  for (const refusal& c : cases) {
    workbench bench;
    bench.fill(columnsheet(c.columns), 3, 1);
    ASSERT_TRUE(bench.select("all"));
    ASSERT_EQ(bench.command(c.command).status, workbench::outcome::ran);
    bench.processevents();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: " + c.message})
        << c.message.toStdString();
    QWidget* w = bench.commandwindow();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible()) << c.message.toStdString();
    auto* nn = qobject_cast<TneighbourForm*>(w);
    auto* pa = qobject_cast<TpointalignForm*>(w);
    EXPECT_TRUE(nn || pa || qobject_cast<TquadratcountForm*>(w));
    EXPECT_FALSE((nn && nn->columns) || (pa && pa->columns));
  }
}

// Seven points with one alignment through (5, 5): its two neighbours at sqrt(2) on either side.
TEST(pointalign, onealignment) {
  taskbench<TpointalignForm> bench(alignments);
  bench.sheet(points({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {4, 4}, {5, 5}, {6, 6}}));
  TpointalignForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  // The defaults: a tenth of the x range, and 0.1.
  EXPECT_EQ(w->radiusEdit->text(), "1");
  EXPECT_EQ(w->alphaEdit->text(), "0.1");
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
  bench.setoption("radiusEdit", "1.5");
  bench.click("computeButton");
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->rowcount(), 2);
  EXPECT_EQ(QStringList({g->cell(0, 0), g->cell(1, 0), g->cell(2, 0)}), QStringList({"x", "y", "Angle"}));
  EXPECT_EQ(QStringList({g->cell(0, 1), g->cell(1, 1), g->cell(2, 1)}), QStringList({"5", "5", "45"}));
  const auto segments = objects(w->PaintBox1->graph(), otype::Line);
  ASSERT_EQ(segments.size(), 1u);
  const double end = 1.5 / std::sqrt(2.0);  // R cos 45
  EXPECT_NEAR(segments[0]->x1, 5 - end, 1e-12);
  EXPECT_NEAR(segments[0]->y1, 5 - end, 1e-12);
  EXPECT_NEAR(segments[0]->x2, 5 + end, 1e-12);
  EXPECT_NEAR(segments[0]->y2, 5 + end, 1e-12);
  EXPECT_EQ(segments[0]->Color, 0xFF0000FFu);
  EXPECT_EQ(segments[0]->tag, 0);
  EXPECT_EQ(objects(w->PaintBox1->graph(), otype::Dot).size(), 7u);

  // The neighbours' mean distance is 2 sqrt 2 / (2 x 1.5) = 0.943: outside (0.6, 0.74).
  bench.setoption("dispersionCheck", "true");
  bench.click("computeButton");
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
  bench.setoption("dispersionCheck", "false");

  // A neighbour at exactly the radius does not count.
  bench.setoption("radiusEdit", "1.4142135623730951");
  bench.click("computeButton");
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(pointalign, invalidinput) {
  taskbench<TpointalignForm> bench(alignments);
  bench.sheet(points({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {4, 4}, {5, 5}, {6, 6}}));
  TpointalignForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("radiusEdit", "1.5");
  bench.click("computeButton");
  ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 2);
  struct bad {
    const char *edit, *text, *message;
  } cases[] = {{"radiusEdit", "abc", "Invalid value for radius"},
               {"alphaEdit", "x", "Invalid value for alpha"}};
  for (const bad& c : cases) {
    bench.messages().messages.clear();
    bench.setoption(c.edit, c.text);
    bench.click("computeButton");
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message});
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 2) << c.message;
    EXPECT_EQ(w->TMSFMXGrid1->cell(2, 1), "45") << c.message;
    bench.setoption("radiusEdit", "1.5");
    bench.setoption("alphaEdit", "0.1");
  }
  // Alpha 0: no p is below it.
  bench.setoption("alphaEdit", "0");
  bench.click("computeButton");
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
}

// Counts 0 .. 4: vegan dispindmorisita 1.111111 (imor), 0.6093798 (muni), 1.793699 (mclu),
// 0.06999579 (imst); scipy 2 * f.sf(1.25, 4, 99999) = 0.574610. The permutation p: the exact
// multinomial chance that |Id - 1| exceeds 1/9 for 10 individuals in 5 quadrats is 0.526912
// (enumerated in python), so 9999 rounds give it within 0.025 all but always.
TEST(quadratcount, morisita) {
  taskbench<TquadratcountForm> bench(quadrats);
  bench.sheet(columnsheet({{"n", {"0", "1", "2", "3", "4"}}}));
  TquadratcountForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Quadrat counts");
  const Treportview* r = w->quadcount_HTMLText;
  EXPECT_EQ(line(r, "Morisita index:"), "Morisita index:\t1.11111");
  EXPECT_EQ(line(r, "F:"), "F:\t1.25");
  EXPECT_EQ(line(r, "p (random):"), "p (random):\t0.57461");
  EXPECT_NEAR(value(r, "Uniform index:"), 0.6093798, 1e-4);
  EXPECT_NEAR(value(r, "Clumped index:"), 1.793699, 5e-4);
  EXPECT_NEAR(value(r, "Standardized Morisita:"), 0.06999579, 1e-4);
  EXPECT_NEAR(value(r, "p (permut):"), 0.526912, 0.025);
  EXPECT_EQ(lines(r).size(), 8);  // seven values and the blank line after the tests
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(quadratcount, edgecases) {
  struct quadratcase {
    const char* what;
    QStringList counts;
    QStringList want;
  } cases[] = {
      // All equal: F = 0 exactly; vegan imst -0.5082992.
      {"even", {"2", "2", "2"}, {"F:\t0", "p (random):\t0", "Morisita index:\t0.6"}},
      {"one individual",
       {"0", "0", "1"},
       {"Morisita index:\t-", "F:\t-", "p (random):\t-", "p (permut):\t-", "Uniform index:\t-",
        "Clumped index:\t-", "Standardized Morisita:\t-"}},
      {"none", {"0", "0", "0"}, {"Morisita index:\t-", "Standardized Morisita:\t-"}},
      // All 20 in one of 5 quadrats: no random round is as clumped, so p is its floor.
      {"clumped", {"0", "0", "0", "0", "20"}, {"Morisita index:\t5", "p (permut):\t0.0001"}},
  };
  for (const quadratcase& c : cases) {
    taskbench<TquadratcountForm> bench(quadrats);
    bench.sheet(columnsheet({{"n", c.counts}}));
    TquadratcountForm* w = bench.run();
    ASSERT_TRUE(w);
    for (const QString& l : c.want)
      EXPECT_TRUE(lines(w->quadcount_HTMLText).contains(l))
          << c.what << ": " << l.toStdString() << "\n"
          << w->quadcount_HTMLText->plaintext().toStdString();
    if (QString(c.what) == "even") {
      EXPECT_NEAR(value(w->quadcount_HTMLText, "Standardized Morisita:"), -0.5082992, 1e-3);
    }
    EXPECT_TRUE(bench.messages().messages.empty()) << c.what;
  }
}

// The permutation rounds as one loop drew them: the second generator's deviates 2^16 at a time, a
// deviate per individual, round after round.
std::int32_t formermorisitarounds(std::int32_t n, std::int64_t total, double Id) {
  std::vector<std::int64_t> counts(static_cast<std::size_t>(n));
  std::vector<double> draws(std::size_t(1) << 16);
  std::size_t used = draws.size();
  const double X = static_cast<double>(total);
  std::int32_t count = 0;
  for (std::int32_t r = 1; r <= morisitaroundcount; ++r) {
    std::fill(counts.begin(), counts.end(), 0);
    double Q = 0;
    for (std::int64_t k = 0; k < total; ++k) {
      if (used == draws.size()) {
        secondrandoms(draws.data(), draws.size());
        used = 0;
      }
      const auto q = std::min<std::int64_t>(static_cast<std::int64_t>(draws[used++] * n), n - 1);
      ++counts[static_cast<std::size_t>(q)];
    }
    for (std::int64_t c : counts)
      Q += static_cast<double>(c) * static_cast<double>(c);
    if (std::fabs(n * (Q - X) / (X * X - X) - 1) > std::fabs(Id - 1)) ++count;
  }
  return count;
}

// The rounds on one worker, on two and on more workers than the machine has cores count the rounds
// of the one loop from the same seed and leave the generator where it left it: rounds within one
// block of draws, rounds across blocks, individuals fewer than four or not a multiple of four (a
// round's draws are counted in four stretches), and a pattern so even or so clumped that few rounds
// pass.
TEST(quadratcount, roundsasoneloop) {
  struct roundcase {
    std::int32_t n;
    std::int64_t total;
    double Id;
  } cases[] = {{5, 10, 1 + 1.0 / 9}, {7, 40, 1.05}, {3, 9, 1.0}, {12, 200, 0.3}, {4, 17, 3.5}, {6, 3, 1.5}};
  for (const int workers : {1, 2, 3 * parallelcores() + 1}) {
    const Tparallelworkers use(workers);
    for (const roundcase& c : cases) {
      SCOPED_TRACE(std::to_string(c.n) + " quadrats, " + std::to_string(c.total) + " individuals on " +
                   std::to_string(parallelworkers()) + " workers");
      secondrandomseed(20261218u + static_cast<std::uint32_t>(c.total));
      std::atomic<int> steps{0};
      const std::int32_t got = morisitarounds(c.n, c.total, c.Id, [&](double done, double total) {
        EXPECT_LT(done, total);
        ++steps;
      });
      EXPECT_EQ(steps, morisitaroundcount);
      const std::uint32_t next = secondrandomtake(1);
      secondrandomseed(20261218u + static_cast<std::uint32_t>(c.total));
      EXPECT_EQ(got, formermorisitarounds(c.n, c.total, c.Id));
      EXPECT_EQ(secondrandomtake(1), next);
    }
  }
}

}  // namespace test_pointpattern
