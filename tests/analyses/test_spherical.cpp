#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "analyses/spatial/sphericalUnit.h"
#include "analyses/spatial/sphericalcore.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_spherical {

const QString spherical = "Geometry/Directional analysis/Spherical, one sample";
const QString tenrows = (QString(LUMO_TEST_DATA) + QStringLiteral("/spherical10.dat"));
const QString twelverows = (QString(LUMO_TEST_DATA) + QStringLiteral("/spherical12.dat"));
constexpr double rad = 3.141592653589793 / 180;

std::vector<const grobject*> objects(grcontextP grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc->grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

QStringList cells(const std::vector<double>& v) {
  QStringList l;
  for (double x : v)
    l << QString::number(x, 'g', 17);
  return l;
}

struct stereobench : commandbench<TsphericalForm> {
  stereobench() : commandbench<TsphericalForm>(spherical) {}
  TsphericalForm* pairs(const std::vector<double>& a, const std::vector<double>& b) {
    sheet(columnsheet({{"a", cells(a)}, {"b", cells(b)}}));
    return run();
  }
  TsphericalForm* file(const QString& path) {
    open(path);
    return run("all");
  }
};

// The unit vector (east, north, up) of a trend and a plunge (down positive), in degrees.
std::array<double, 3> lineof(double trend, double plunge) {
  return {std::cos(plunge * rad) * std::sin(trend * rad), std::cos(plunge * rad) * std::cos(trend * rad),
          -std::sin(plunge * rad)};
}

// The lower-hemisphere direction of a point of the unit disc: Lambert's equal-area inverse, or the
// stereographic one.
std::array<double, 3> inverse(double x, double y, bool equalangle) {
  const double a = x * x + y * y;
  if (equalangle) return {2 * x / (1 + a), 2 * y / (1 + a), -(1 - a) / (1 + a)};
  return {x * std::sqrt(2 - a), y * std::sqrt(2 - a), -(1 - a)};
}

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The contour lines of a plot: black or blue Lines inside the net (the net's ticks reach out to 93).
std::vector<const grobject*> contourlines(grcontextP grc) {
  std::vector<const grobject*> v;
  for (const grobject* o : objects(grc, otype::Line))
    if (o->tag == 1 && std::hypot(o->x1, o->y1) <= 90 + 1e-9 && std::hypot(o->x2, o->y2) <= 90 + 1e-9)
      v.push_back(o);
  return v;
}

std::vector<const grobject*> crosslines(grcontextP grc) {
  std::vector<const grobject*> v;
  for (const grobject* o : objects(grc, otype::Line))
    if (o->tag == 2) v.push_back(o);
  return v;
}

TEST(spherical, meannumberroundstothreedigitsfirst) {
  EXPECT_EQ(meannumber(245.37), "245.0");
  EXPECT_EQ(meannumber(12.345), "12.3");
  EXPECT_EQ(meannumber(50.389), "50.4");
  EXPECT_EQ(meannumber(-59.96), "-60.0");
  EXPECT_EQ(meannumber(0), "0.0");
}

// The mean and Bingham's test in each notation.
TEST(spherical, meanandbingham) {
  struct labelcase {
    QString file, format, mean, S, Sstar, p;
  } cases[] = {
      // Ten times 30, 40: S = 7.5 N (1 - 1/3) = 50 > 30, so p from S: scipy chi2.sf(50, 5) = 1.3858e-09.
      {tenrows, "Trend, plunge", "30.0; 40.0", "50", "N/A", "1.386E-9"},
      {tenrows, "Dip azim, dip", "30.0; 40.0", "50", "N/A", "1.386E-9"},
      {tenrows, "Strike, dip (rhr)", "30.0; 40.0", "50", "N/A", "1.386E-9"},
      // numpy: the normalised vector sum (trend 50.389, plunge 70.529), eigvalsh of the orientation
      // matrix 0.1676933, 0.2961661, 0.5361406; S* with 31/42, 41/294, 5/1323; chi2.sf(S*, 5).
      {twelverows, "Trend, plunge", "50.4; 70.5", "6.295", "6.29", "0.279"},
  };
  for (const labelcase& c : cases) {
    stereobench bench;
    TsphericalForm* w = bench.file(c.file);
    ASSERT_TRUE(w) << c.format.toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Spherical data / stereoplot");
    bench.setoption("formatCombo", c.format);
    EXPECT_EQ(w->meanLabel->text(), c.mean) << c.format.toStdString();
    EXPECT_EQ(w->sLabel->text(), c.S) << c.format.toStdString();
    EXPECT_EQ(w->ssLabel->text(), c.Sstar) << c.format.toStdString();
    EXPECT_EQ(w->pLabel->text(), c.p) << c.format.toStdString();
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// Two opposite lines have no vector sum: no mean to show, while the axes still test as usual.
TEST(spherical, vanishingvectorsum) {
  stereobench bench;
  TsphericalForm* w = bench.pairs({0, 180}, {30, -30});
  ASSERT_TRUE(w);
  bench.setoption("meanCheck", "true");
  EXPECT_EQ(w->meanLabel->text(), "-");
  EXPECT_TRUE(crosslines(w->PaintBox1->graph()).empty());
  // One axis twice: S = 7.5 x 2 x 2/3 = 10; S* = 11.3927; scipy chi2.sf(S*, 5) = 0.044127.
  EXPECT_EQ(w->sLabel->text(), "10");
  EXPECT_EQ(w->ssLabel->text(), "11.39");
  EXPECT_EQ(w->pLabel->text(), "0.04413");
}

// Where each pair lands in plot units: radius 90 sqrt 2 sin(t / 2) (equal area) or 90 tan(t / 2)
// (equal angle), t the angle from straight down, at the pair's trend.
TEST(spherical, projections) {
  struct placecase {
    const char *format, *projection;
    double a, b, x, y;
  } cases[] = {
      {"Trend, plunge", "Equal area (Schmidt)", 0, 30, 0, 63.63961030678927},
      {"Trend, plunge", "Equal angle (Wulff)", 0, 30, 0, 51.96152422706631},
      {"Trend, plunge", "Equal area (Schmidt)", 90, 0, 90, 0},
      {"Trend, plunge", "Equal angle (Wulff)", 90, 0, 90, 0},
      {"Trend, plunge", "Equal area (Schmidt)", 123, 90, 0, 0},
      {"Trend, plunge", "Equal area (Schmidt)", 225, 30, -45, -45},
      // An upward line is drawn as its downward opposite.
      {"Trend, plunge", "Equal area (Schmidt)", 45, -30, -45, -45},
      // The plane's pole: trend 270, plunge 60, radius 90 sqrt 2 sin 15.
      {"Strike, dip (rhr)", "Equal area (Schmidt)", 0, 30, -32.94228634059947, 0},
      {"Dip azim, dip", "Equal area (Schmidt)", 90, 30, -32.94228634059947, 0},
      // A horizontal plane's pole is vertical.
      {"Dip azim, dip", "Equal area (Schmidt)", 40, 0, 0, 0},
  };
  for (const placecase& c : cases) {
    stereobench bench;
    TsphericalForm* w = bench.pairs({c.a, c.a}, {c.b, c.b});
    ASSERT_TRUE(w);
    bench.setoption("formatCombo", c.format);
    bench.setoption("projectCombo", c.projection);
    const auto dots = objects(w->PaintBox1->graph(), otype::Dot);
    ASSERT_EQ(dots.size(), 2u) << c.format << " " << c.a << " " << c.b;
    for (const grobject* d : dots) {
      EXPECT_NEAR(d->x1, c.x, 1e-9) << c.format << " " << c.projection << " " << c.a << " " << c.b;
      EXPECT_NEAR(d->y1, c.y, 1e-9) << c.format << " " << c.projection << " " << c.a << " " << c.b;
    }
  }
}

// The net and the points as the rows show them, and the labels that only "Labels" shows.
TEST(spherical, netpointsandlabels) {
  stereobench bench;
  TsphericalForm* w = bench.file(twelverows);
  ASSERT_TRUE(w);
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_FALSE(grc->axes);
  EXPECT_FALSE(grc->frame);
  EXPECT_TRUE(grc->polargrid);
  EXPECT_EQ(grc->title, "Stereoplot");
  EXPECT_EQ(grc->framecol, 0xFFFFFFFFu);
  EXPECT_EQ(grc->xscalestart, -112.5);
  EXPECT_EQ(grc->yscaleend, 112.5);
  const auto circle = objects(grc, otype::Ellipse);
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ(circle[0]->x2, 90);
  EXPECT_EQ(circle[0]->y2, 90);
  EXPECT_EQ(circle[0]->Color, 0xFF000000u);
  std::set<std::pair<double, double>> ticks;
  for (const grobject* o : objects(grc, otype::Line)) {
    EXPECT_EQ(std::hypot(o->x2, o->y2) - std::hypot(o->x1, o->y1), 3);
    ticks.insert({o->x2, o->y2});
  }
  EXPECT_EQ(ticks, (std::set<std::pair<double, double>>{{93, 0}, {-93, 0}, {0, 93}, {0, -93}}));

  // Rows 1 to 4 in the fixture: Dot, Square, Triangle, Star, in their own colours.
  const std::vector<otype> kinds = {otype::Dot, otype::Square, otype::Triangle, otype::Star};
  std::vector<const grobject*> points;
  for (const auto& o : grc->grobjects)
    if (o->tag == 2 && o->otyp != otype::Txt) points.push_back(o.get());
  ASSERT_EQ(points.size(), 12u);
  const auto labels = objects(grc, otype::Txt);
  ASSERT_EQ(labels.size(), 12u);
  const std::vector<Talphacolor> colours = {0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFF008000};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i]->otyp, kinds[i]) << i;
    EXPECT_EQ(points[i]->Color, colours[i]) << i;
    EXPECT_EQ(labels[i]->text, QString("r%1").arg(i + 1));
    EXPECT_EQ(labels[i]->Color, 0xFF0000FFu);
    EXPECT_EQ(labels[i]->x1r, points[i]->x1);
    EXPECT_EQ(labels[i]->y1r, points[i]->y1);
  }
  // Trend 10, plunge 20: 90 sqrt 2 sin 35 at azimuth 10.
  EXPECT_NEAR(std::hypot(points[0]->x1, points[0]->y1), 90 * std::sqrt(2.0) * std::sin(35 * rad), 1e-9);
  EXPECT_NEAR(std::atan2(points[0]->x1, points[0]->y1), 10 * rad, 1e-12);

  struct snapshot {
    otype kind;
    double x, y;
    bool visible;
    QString text;
  };
  const auto take = [&] {
    std::vector<snapshot> s;
    for (const auto& o : grc->grobjects)
      s.push_back({o->otyp, o->otyp == otype::Txt ? o->x1r : o->x1, o->otyp == otype::Txt ? o->y1r : o->y1,
                   o->visible, o->text});
    return s;
  };
  const std::vector<snapshot> off = take();
  for (const grobject* l : labels)
    EXPECT_FALSE(l->visible);
  bench.setoption("labelsCheck", "true");
  const std::vector<snapshot> on = take();
  ASSERT_EQ(on.size(), off.size());
  for (std::size_t k = 0; k < on.size(); ++k) {
    EXPECT_EQ(on[k].kind, off[k].kind);
    EXPECT_EQ(on[k].x, off[k].x);
    EXPECT_EQ(on[k].y, off[k].y);
    EXPECT_EQ(on[k].text, off[k].text);
    EXPECT_EQ(on[k].visible, on[k].kind == otype::Txt);
  }

  // Copy takes the plot's picture; the plot area stays square whatever the window's shape.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
  for (QSize s : {QSize(900, 500), QSize(520, 900)}) {
    w->resize(s);
    bench.processevents();
    EXPECT_EQ(w->PaintBox1->height(), w->PaintBox1->width() + 20) << s.width() << "x" << s.height();
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Planes drawn as their great circles, 61 points each, and nothing else of the rows.
TEST(spherical, planes) {
  struct planecase {
    const char* projection;
    double azimuth, dip;
  } cases[] = {
      {"Equal area (Schmidt)", 90, 90},
      {"Equal area (Schmidt)", 90, 0},
      {"Equal angle (Wulff)", 120, 30},
      {"Equal angle (Wulff)", 300, 75},
  };
  for (const planecase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.projection << " " << c.azimuth << " " << c.dip);
    stereobench bench;
    TsphericalForm* w = bench.pairs({c.azimuth, c.azimuth}, {c.dip, c.dip});
    ASSERT_TRUE(w);
    bench.setoption("formatCombo", "Dip azim, dip");
    bench.setoption("projectCombo", c.projection);
    bench.setoption("labelsCheck", "true");
    bench.setoption("planeCheck", "true");
    grcontextP grc = w->PaintBox1->graph();
    EXPECT_TRUE(objects(grc, otype::Dot).empty());
    EXPECT_TRUE(objects(grc, otype::Txt).empty());
    const auto curves = objects(grc, otype::Polyline);
    ASSERT_EQ(curves.size(), 2u);
    const grobject* p = curves[0];
    ASSERT_EQ(p->pointlistx.size(), 61u);
    EXPECT_EQ(p->tag, 1);
    EXPECT_EQ(p->Color, 0xFF000000u);
    if (c.dip == 90) {
      // A vertical plane: the diameter along its strike (north-south here).
      double lo = 1e9, hi = -1e9;
      for (std::size_t k = 0; k < 61; ++k) {
        EXPECT_NEAR(p->pointlistx[k], 0, 1e-9) << k;
        lo = std::min(lo, p->pointlisty[k]);
        hi = std::max(hi, p->pointlisty[k]);
      }
      EXPECT_NEAR(lo, -90, 1e-9);
      EXPECT_NEAR(hi, 90, 1e-9);
    } else if (c.dip == 0) {
      // A horizontal plane: the half of the primitive circle towards its dip azimuth.
      for (std::size_t k = 0; k < 61; ++k) {
        EXPECT_NEAR(std::hypot(p->pointlistx[k], p->pointlisty[k]), 90, 1e-9) << k;
        EXPECT_GE(p->pointlistx[k], -1e-9) << k;
      }
    } else {
      // Equal angle: every point is a direction in the plane, normal to its pole; the middle one
      // is the line of steepest dip.
      const auto pole = lineof(c.azimuth + 180, 90 - c.dip);
      for (std::size_t k = 0; k < 61; ++k)
        EXPECT_NEAR(dot(inverse(p->pointlistx[k] / 90, p->pointlisty[k] / 90, true), pole), 0, 1e-9) << k;
      const double r = 90 * std::tan((90 - c.dip) / 2 * rad);
      EXPECT_NEAR(p->pointlistx[30], r * std::sin(c.azimuth * rad), 1e-9);
      EXPECT_NEAR(p->pointlisty[30], r * std::cos(c.azimuth * rad), 1e-9);
      EXPECT_NEAR(std::hypot(p->pointlistx[0], p->pointlisty[0]), 90, 1e-9);
      EXPECT_NEAR(std::hypot(p->pointlistx[60], p->pointlisty[60]), 90, 1e-9);
    }
  }
}

// The counting on the grid, against the weights summed directly at the cells (numpy).
TEST(spherical, kambgrid) {
  struct cellcase {
    const char *smoothing, *projection;
    int i, j;
    double value;
  } cases[] = {
      {"Inverse area", "Equal area (Schmidt)", 35, 35, 3.912934894256674},
      {"Inverse area", "Equal area (Schmidt)", 10, 50, 0.7421832445380747},
      {"Inverse area", "Equal angle (Wulff)", 60, 20, 0.9157443418604511},
      {"Inv. area squared", "Equal area (Schmidt)", 35, 35, 4.156632781006758},
      {"Inv. area squared", "Equal angle (Wulff)", 10, 50, 0.1378672692272535},
      {"Exponential", "Equal area (Schmidt)", 60, 20, 1.2314232890917753},
      {"Exponential", "Equal angle (Wulff)", 35, 35, 3.474406138140601},
  };
  {
    stereobench bench;
    TsphericalForm* w = bench.file(twelverows);
    ASSERT_TRUE(w);
    bench.setoption("contourCheck", "true");
    for (const cellcase& c : cases) {
      bench.setoption("smoothCombo", c.smoothing);
      bench.setoption("projectCombo", c.projection);
      const TarrayDD& g = w->kambgrid();
      ASSERT_EQ(g.length(), 70);
      ASSERT_EQ(g.width(), 70);
      EXPECT_NEAR(g.at(c.i, c.j), c.value, 1e-9)
          << c.smoothing << " " << c.projection << " " << c.i << "," << c.j;
    }
  }

  // Ten times one line: s = sqrt(10 A (1 - A)) = 30 / 19 with A = 9/19, the counting circle at
  // cosine 10/19 from the datum.
  stereobench ten;
  TsphericalForm* t = ten.file(tenrows);
  ASSERT_TRUE(t);
  ten.setoption("contourCheck", "true");
  const auto datum = lineof(30, 40);
  const TarrayDD& g = t->kambgrid();
  int outside = 0;
  for (int i = 0; i < 70; ++i)
    for (int j = 0; j < 70; ++j) {
      const double x = -1 + i * 2.0 / 69, y = -1 + j * 2.0 / 69;
      EXPECT_LE(g[i][j], 12.35 + 1e-12);  // (2 N - 0.5) / s
      if (std::fabs(dot(inverse(x, y, false), datum)) < 10.0 / 19 - 1e-9) {
        ++outside;
        EXPECT_NEAR(g[i][j], -0.31666666666666667, 1e-12) << i << "," << j;
      }
    }
  EXPECT_GT(outside, 100);
  // Exponential: c = 38/9, s = 15/19; every cell counts something, so lies above -0.5 / s.
  ten.setoption("smoothCombo", "Exponential");
  for (int i = 0; i < 70; ++i)
    for (int j = 0; j < 70; ++j)
      EXPECT_GT(g[i][j], -0.6333333333333333) << i << "," << j;
}

// Contour levels 2, 4, ... below zMax, their colours, the map beneath them and the mean cross.
TEST(spherical, contoursandmap) {
  stereobench bench;
  TsphericalForm* w = bench.file(tenrows);
  ASSERT_TRUE(w);
  bench.setoption("meanCheck", "true");
  bench.setoption("contourCheck", "true");
  grcontextP grc = w->PaintBox1->graph();
  const auto lines = contourlines(grc);
  ASSERT_FALSE(lines.empty());
  // The level of a point from its direction: (N c (u - d) - 0.5) / s with c = 2 / (1 - d).
  const auto datum = lineof(30, 40);
  const double d = 10.0 / 19, c = 2 / (1 - d), s = 30.0 / 19;
  std::set<int> levels;
  for (const grobject* o : lines) {
    EXPECT_EQ(o->Color, 0xFF000000u);
    for (const auto& [x, y] : {std::pair{o->x1, o->y1}, std::pair{o->x2, o->y2}}) {
      const double u = std::fabs(dot(inverse(x / 90, y / 90, false), datum));
      const double level = (10 * c * (u - d) - 0.5) / s;
      const double even = 2 * std::round(level / 2);
      EXPECT_NEAR(level, even, 0.3) << x << "," << y;
      levels.insert(static_cast<int>(even));
    }
  }
  // numpy: the largest cell 12.3466, so 14 is not drawn.
  EXPECT_EQ(levels, (std::set<int>{2, 4, 6, 8, 10, 12}));
  EXPECT_TRUE(objects(grc, otype::Matrix).empty());
  EXPECT_NEAR(grc->colorscalemin, -0.31666666666666665, 1e-12);
  EXPECT_NEAR(grc->colorscalemax, 12.346578735070889, 1e-9);

  // The mean cross, 10 wide, at 90 sqrt 2 sin 25 towards azimuth 30.
  const double r = 90 * std::sqrt(2.0) * std::sin(25 * rad), mx = r * std::sin(30 * rad),
               my = r * std::cos(30 * rad);
  auto cross = crosslines(grc);
  ASSERT_EQ(cross.size(), 2u);
  for (const grobject* o : cross) {
    EXPECT_EQ(o->Color, 0xFF000000u);
    EXPECT_NEAR((o->x1 + o->x2) / 2, mx, 1e-9);
    EXPECT_NEAR((o->y1 + o->y2) / 2, my, 1e-9);
    EXPECT_NEAR(std::hypot(o->x2 - o->x1, o->y2 - o->y1), 10, 1e-9);
  }

  // Over the "Cold-hot" map the lines and the cross stay black.
  bench.setoption("mapCheck", "true");
  const auto matrices = objects(grc, otype::Matrix);
  ASSERT_EQ(matrices.size(), 1u);
  const grobject* m = matrices[0];
  EXPECT_EQ(m->symbol, 1);
  EXPECT_TRUE(m->colormapped);
  EXPECT_EQ(m->tag, 0);
  EXPECT_EQ(m->x1, -90);
  EXPECT_EQ(m->y2, 90);
  ASSERT_EQ(m->matrix.length(), 71);
  // Row 1 the north edge, column 1 the west edge.
  EXPECT_EQ(m->matrix[1][1], w->kambgrid()[0][69]);
  EXPECT_EQ(m->matrix[70][70], w->kambgrid()[69][0]);
  for (const grobject* o : contourlines(grc))
    EXPECT_EQ(o->Color, 0xFF000000u);
  for (const grobject* o : crosslines(grc))
    EXPECT_EQ(o->Color, 0xFF000000u);

  // Over the grey-scale map: blue lines and a red cross.
  ASSERT_TRUE(bench.click("graphsetButton"));
  bench.setoption("colorCombo", "Grayscale");
  EXPECT_EQ(grc->colorscheme, 1);
  bench.setoption("mapCheck", "false");
  for (const grobject* o : contourlines(grc))
    EXPECT_EQ(o->Color, 0xFF000000u);
  bench.setoption("mapCheck", "true");
  for (const grobject* o : contourlines(grc))
    EXPECT_EQ(o->Color, 0xFF0000FFu);
  for (const grobject* o : crosslines(grc))
    EXPECT_EQ(o->Color, 0xFFFF0000u);

  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(writegraphs(w, dir.path(), &error)) << error.toStdString();
  const QString svg = dir.filePath("PaintBox1.svg");
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", svg}), 0);
  QFile f(svg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("MYCLIP"));
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Three perpendicular axes, smoothed exponentially, leave every cell below 2 (numpy: the largest
// 1.7464): no contour at all.
TEST(spherical, nocontoursbelowthefirstlevel) {
  stereobench bench;
  TsphericalForm* w = bench.pairs({0, 90, 0}, {0, 0, 90});
  ASSERT_TRUE(w);
  bench.setoption("smoothCombo", "Exponential");
  bench.setoption("contourCheck", "true");
  EXPECT_NEAR(w->PaintBox1->graph()->colorscalemax, 1.7463771626271187, 1e-9);
  EXPECT_TRUE(contourlines(w->PaintBox1->graph()).empty());
}

TEST(spherical, marchingsquares) {
  // A saddle: high corners bottom-left and top-right. The level 0.5 crosses every edge at its middle;
  // both pairings are as long, and the rule then joins right-top and left-bottom.
  TarrayDD saddle(2, 2);
  saddle[0][0] = 1;
  saddle[1][0] = 0;
  saddle[1][1] = 1;
  saddle[0][1] = 0;
  std::vector<std::array<double, 4>> segments;
  const auto collect = [&](double a, double b, double c, double d) { segments.push_back({a, b, c, d}); };
  contourgrid(saddle, 2, 0, 0, 2, 2, 0.5, collect);
  EXPECT_EQ(segments, (std::vector<std::array<double, 4>>{{2, 1, 1, 2}, {1, 0, 0, 1}}));
  // Level 0.25: crossings a quarter along from the high corners; the shorter pairing cuts off the
  // low corners.
  segments.clear();
  contourgrid(saddle, 2, 0, 0, 2, 2, 0.25, collect);
  EXPECT_EQ(segments, (std::vector<std::array<double, 4>>{{1.5, 0, 2, 0.5}, {0.5, 2, 0, 1.5}}));
  // A corner on the level counts for the edge that starts there only.
  double x = 9, y = 9;
  EXPECT_TRUE(Interpolate(0, 0, 2, 1, 0, 4, x, y, 2));
  EXPECT_EQ(x, 0);
  EXPECT_FALSE(Interpolate(0, 0, 4, 1, 0, 2, x, y, 2));
  EXPECT_FALSE(Interpolate(0, 0, 3, 1, 0, 4, x, y, 2));

  // Clipping to the circle of radius 1.
  struct clipcase {
    double x1, y1, x2, y2;
    bool kept;
    double cx1, cy1, cx2, cy2;
  } clips[] = {
      {-2, 0, 2, 0, true, -1, 0, 1, 0},
      {0, 0, 2, 0, true, 0, 0, 1, 0},
      {0.2, 0.1, 0.5, 0.1, true, 0.2, 0.1, 0.5, 0.1},
      {2, 0, 3, 0, false, 0, 0, 0, 0},          // beyond the square
      {0.9, 0.9, 1.5, 0.3, false, 0, 0, 0, 0},  // in the square's corner, outside the circle
      {-1, 1, 1, 1, false, 0, 0, 0, 0},         // touching
  };
  for (const clipcase& c : clips) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipLineCircle(x1, y1, x2, y2, 1), c.kept) << c.x1 << "," << c.y1;
    if (!c.kept) continue;
    EXPECT_NEAR(x1, c.cx1, 1e-15);
    EXPECT_NEAR(y1, c.cy1, 1e-15);
    EXPECT_NEAR(x2, c.cx2, 1e-15);
    EXPECT_NEAR(y2, c.cy2, 1e-15);
  }
}

// The checks of the selection, each leaving the window hidden without a copy.
TEST(spherical, refusals) {
  struct refusal {
    std::vector<std::pair<QString, QStringList>> columns;
    QString range, message;
  } cases[] = {
      {{{"a", {"1", "2", "3"}}}, "A1:A3", "Two columns must be selected"},
      {{{"a", {"1", "2", "3"}}, {"b", {"1", "2", ""}}},
       "A1:B3",
       "Equal number of values in the two columns required"},
      {{{"a", {"1", "", "3"}}, {"b", {"1", "2", "?"}}}, "A1:B3", "More than one value pair must be given"},
  };
  for (const refusal& c : cases) {
    stereobench bench;
    TsphericalForm* w = bench.pairs({10, 20}, {30, 40});
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible());
    bench.sheet(columnsheet(c.columns));
    ASSERT_TRUE(bench.select(c.range));
    ASSERT_EQ(bench.command(spherical).status, workbench::outcome::ran);
    bench.processevents();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: " + c.message})
        << c.message.toStdString();
    EXPECT_EQ(bench.commandwindow(), w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
    // The hidden window still answers its graph's settings and a resize.
    w->resize(600, 500);
    ASSERT_TRUE(bench.click("graphsetButton"));
    QWidget* pref = w->PaintBox1->graph()->prefForm.data();
    ASSERT_TRUE(pref);
    EXPECT_TRUE(pref->isVisible());
  }
}

// A run starts from the default graph: what the preferences changed in the last one is gone.
TEST(spherical, everyrunstartsafreshgraph) {
  stereobench bench;
  TsphericalForm* w = bench.pairs({10, 20}, {30, 40});
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.click("graphsetButton"));
  bench.setoption("colorCombo", "Grayscale");
  EXPECT_EQ(w->PaintBox1->graph()->colorscheme, 1);
  EXPECT_EQ(bench.run(), w);
  EXPECT_EQ(w->PaintBox1->graph()->colorscheme, 0);
  EXPECT_EQ(w->PaintBox1->graph()->title, "Stereoplot");
  EXPECT_FALSE(objects(w->PaintBox1->graph(), otype::Dot).empty());
}

}  // namespace test_spherical
