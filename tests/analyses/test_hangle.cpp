#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "analyses/outlines/hangleUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_hangle {

const QString hanglecommand = "Geometry/Outlines (2D)/Hangle Fourier/Hangle coefficients";
constexpr double pi = std::numbers::pi;

using Tpoints = std::vector<std::pair<double, double>>;

QStringList cells(const Tpoints& p) {
  QStringList c;
  for (auto [x, y] : p)
    c << QString::number(x, 'g', 17) << QString::number(y, 'g', 17);
  return c;
}

// Rows named S1, S2, ... of cell texts; shorter rows end in empty cells.
QString namedsheet(const std::vector<QStringList>& rows) {
  qsizetype N = 0;
  for (const QStringList& r : rows)
    N = std::max(N, r.size());
  QString types, names;
  for (qsizetype j = 0; j < N; ++j) {
    types += "\t-";
    names += QString("\t%1%2").arg(j % 2 == 0 ? "x" : "y").arg(j / 2 + 1);
  }
  QString s = types + "\n" + names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    QStringList r = rows[i];
    while (r.size() < N)
      r << QString();
    s += "\nS" + QString::number(i + 1) + "\t" + r.join('\t');
  }
  return s;
}

// R's shapes::sand (tests/data/sand.txt): outline r (1..49) as its 50 points.
Tpoints sandgrain(int r) {
  const QString s = filesheet("sand.txt", "");
  const QStringList row = s.split('\n')[r + 1].split('\t');
  Tpoints p;
  for (int k = 0; k < 50; ++k)
    p.emplace_back(row[2 + 2 * k].toDouble(), row[3 + 2 * k].toDouble());
  return p;
}

Tpoints transformed(const Tpoints& p, const std::function<std::pair<double, double>(double, double)>& f) {
  Tpoints q;
  for (auto [x, y] : p)
    q.push_back(f(x, y));
  return q;
}

Tpoints startedlater(Tpoints p, int k) {
  std::rotate(p.begin(), p.begin() + k, p.end());
  return p;
}

// A smooth star of n points: radius 1 + 0.2 cos 3t + 0.1 sin 5t.
Tpoints star(int n) {
  Tpoints p;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * pi * k / n, r = 1 + 0.2 * std::cos(3 * t) + 0.1 * std::sin(5 * t);
    p.emplace_back(r * std::cos(t), r * std::sin(t));
  }
  return p;
}

struct hanglebench : taskbench<ThangleForm> {
  hanglebench() : taskbench<ThangleForm>(hanglecommand) {}
  ThangleForm* open(const std::vector<Tpoints>& outlines, const QString& start = "None",
                    const QString& smooth = "5") {
    std::vector<QStringList> rows;
    for (const Tpoints& p : outlines)
      rows.push_back(cells(p));
    sheet(namedsheet(rows));
    ThangleForm* w = run();
    if (w && w->isVisible()) {
      setoption("smoothCombo", smooth);
      setoption("startCombo", start);
    }
    return w;
  }
};

// The largest difference between the 46 values of rows r1 and r2.
double rowdifference(const ThangleForm* w, int r1, int r2) {
  double d = 0;
  for (int q = 1; q <= 23; ++q)
    d = std::max({d, std::fabs(w->outcoeffsre[r1][q] - w->outcoeffsre[r2][q]),
                  std::fabs(w->outcoeffsim[r1][q] - w->outcoeffsim[r2][q])});
  return d;
}

TEST(hangle, refusedselections) {
  const QStringList eight = cells(star(4)), nine = eight + QStringList{"1"}, ten = cells(star(5));
  QStringList tenwithgap = ten;
  tenwithgap[3] = QString();
  struct refusal {
    const char* name;
    std::vector<QStringList> rows;
    QString message;
  } cases[] = {
      {"6 columns", {eight.mid(0, 6)}, "Error: At least 8 columns required (four x/y pairs)"},
      {"a row of 6 values",
       {eight, eight, eight.mid(0, 6)},
       "Error: At least 8 columns required (four x/y pairs), rowS3"},
      {"a row of 9 values",
       {eight, eight, nine},
       "Error: Even number of columns required (x/y pairs), rowS3"},
      // This said "Even number of columns required" of an even selection.
      {"a missing y",
       {tenwithgap, tenwithgap, ten},
       "Error: Row S1: a missing value leaves a point without its x or y"},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(k.name);
    taskbench<ThangleForm> bench(hanglecommand);
    bench.sheet(namedsheet(k.rows));
    ThangleForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{k.message});
    if (w) {
      EXPECT_FALSE(w->isVisible());
      EXPECT_FALSE(w->arr2);
    }
  }
}

// Cells left empty between the values of a row are skipped: the row is its values packed left.
TEST(hangle, blanksinsidearowarepacked) {
  QStringList gaps = cells(star(20));
  gaps.insert(7, "");
  gaps.insert(20, "");
  hanglebench bench;
  bench.sheet(namedsheet({cells(star(20)), gaps}));
  ThangleForm* w = bench.run();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->Nsthisrow[2], 40);
  EXPECT_EQ(w->coeffGrid->colcount(), 47);
  EXPECT_EQ(w->coeffGrid->cell(1, 0), "cos 2");
  EXPECT_EQ(w->coeffGrid->cell(46, 0), "sin 24");
  for (int c = 1; c < 47; ++c)
    EXPECT_EQ(w->coeffGrid->cell(c, 1), w->coeffGrid->cell(c, 2)) << c;

  // Copy takes the table, and nothing while the shape is in view.
  QGuiApplication::clipboard()->setText("kept");
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("\tcos 2\tsin 2\tcos 3"));
  QGuiApplication::clipboard()->setText("kept");
  w->TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// Coefficients of tangent angles do not see position, size, rotation or the direction of travel.
TEST(hangle, sandgraininvariances) {
  const Tpoints g = sandgrain(1);
  const Tpoints reversed(g.rbegin(), g.rend());
  const double c = std::cos(0.7), s = std::sin(0.7);
  hanglebench bench;
  ThangleForm* w = bench.open({g,
                               transformed(g,
                                           [](double x, double y) {
                                             return std::pair{2.5 * x + 100, 2.5 * y - 50};
                                           }),
                               transformed(g,
                                           [c, s](double x, double y) {
                                             return std::pair{c * x - s * y, s * x + c * y};
                                           }),
                               reversed, transformed(reversed, [](double x, double y) {
                                 return std::pair{-x, y};
                               })});
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_LT(rowdifference(w, 1, 2), 1e-12);
  EXPECT_LT(rowdifference(w, 1, 3), 1e-12);
  EXPECT_LT(rowdifference(w, 4, 5), 1e-12);
  // Not all alike for want of a shape.
  EXPECT_GT(std::fabs(w->outcoeffsre[1][1]) + std::fabs(w->outcoeffsim[1][1]), 1e-3);
}

// A circle has nothing but its steady turn; a figure eight turns not at all and is refused for
// each outline, but still tabulated.
TEST(hangle, regularpolygonandfigureeight) {
  Tpoints gon, eight;
  for (int k = 0; k < 200; ++k)
    gon.emplace_back(std::cos(2 * pi * k / 200), std::sin(2 * pi * k / 200));
  for (int k = 0; k < 40; ++k) {
    const double t = 2 * pi * k / 40;
    eight.emplace_back(std::sin(t), std::sin(t) * std::cos(t));
  }
  hanglebench bench;
  ThangleForm* w = bench.open({gon, eight});
  ASSERT_TRUE(w && w->isVisible());
  double largest = 0;
  for (int q = 1; q <= 23; ++q)
    largest = std::max({largest, std::fabs(w->outcoeffsre[1][q]), std::fabs(w->outcoeffsim[1][q])});
  EXPECT_LT(largest, 1e-12);
  const auto texts = bench.messages().texts();
  EXPECT_NE(
      std::find(texts.begin(), texts.end(), "Error: Error: Approach will fail as this is not a simple loop"),
      texts.end());
  EXPECT_FALSE(w->coeffGrid->cell(1, 2).isEmpty());
}

// A harmonic normalisation puts that frequency on the negative imaginary axis.
TEST(hangle, startpointsbyharmonic) {
  std::vector<Tpoints> grains;
  for (int r = 1; r <= 49; ++r)
    grains.push_back(sandgrain(r));
  hanglebench bench;
  ThangleForm* w = bench.open(grains, "3rd harmonic");
  ASSERT_TRUE(w && w->isVisible());
  for (auto [item, q] : {std::pair{"3rd harmonic", 1}, std::pair{"4th harmonic", 2}}) {
    SCOPED_TRACE(item);
    bench.setoption("startCombo", item);
    for (int r = 1; r <= 49; ++r) {
      EXPECT_LT(std::fabs(w->outcoeffsre[r][q]), 1e-12) << r;
      EXPECT_LT(w->outcoeffsim[r][q], 0) << r;
    }
  }
}

// Copies of one outline that start elsewhere are matched onto each other; identical outlines are
// left exactly as they are.
TEST(hangle, startpointsbymatching) {
  const Tpoints g = sandgrain(1);
  {
    hanglebench bench;
    ThangleForm* w = bench.open({g, startedlater(g, 2)}, "Match all (Hmatch)");
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_LT(rowdifference(w, 1, 2), 1e-3);
    bench.setoption("startCombo", "None");
    EXPECT_GT(rowdifference(w, 1, 2), 2e-3);
  }
  {
    hanglebench bench;
    ThangleForm* w = bench.open({g, startedlater(g, 20)}, "Match all (Htree)");
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_LT(rowdifference(w, 1, 2), 1e-4);
  }
  // Hmatch matches the coefficients of "None" and finds nothing to move; Htree matches those
  // normalised on frequency 5 and leaves that normalisation as it is.
  hanglebench bench;
  ThangleForm* w = bench.open({g, g, g}, "None");
  ASSERT_TRUE(w && w->isVisible());
  const TarrayDD re = w->outcoeffsre, im = w->outcoeffsim;
  bench.setoption("startCombo", "Match all (Hmatch)");
  for (int r = 1; r <= 3; ++r)
    for (int q = 1; q <= 23; ++q) {
      EXPECT_EQ(w->outcoeffsre[r][q], re[r][q]);
      EXPECT_EQ(w->outcoeffsim[r][q], im[r][q]);
    }
  bench.setoption("startCombo", "Match all (Htree)");
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(rowdifference(w, 1, r), 0);
    EXPECT_LT(std::fabs(w->outcoeffsre[r][4]), 1e-12);
    EXPECT_LT(w->outcoeffsim[r][4], 0);
  }
}

// Repeats inside the point lists warn once per computation (rows S1 and S2), a last point repeating
// the first once for each such outline (S3, S4 and the four equal points of S5); an outline left
// without three distinct points is reported and drawn as the circle of its zero coefficients.
// Unsmoothed, the 12-point star turns by 92.7 degrees at its point at 240 degrees: every star row
// has that corner, and the error box about it comes once, for the first row.
TEST(hangle, duplicatewarningsandacircle) {
  Tpoints a = star(12), b = star(12), c = star(12), d = star(12);
  a.insert(a.begin() + 3, a[3]);
  b.insert(b.begin() + 5, b[5]);
  c.push_back(c.front());
  d.push_back(d.front());
  const Tpoints one(4, {2.0, 3.0});
  hanglebench bench;
  ThangleForm* w = bench.open({a, b, c, d, one});
  ASSERT_TRUE(w && w->isVisible());
  bench.messages().clear();
  bench.setoption("smoothCombo", "0");
  const QString duplicate = "Warning: Warning: Have discarded duplicate of point";
  // Four outlines discard a duplicate point; one action says that once (it said it four times).
  const std::vector<QString> expected{duplicate,
                                      "Error: Warning: Angle between segments exceeds 90 degrees, row S1",
                                      "Error: Fewer than 3 distinct points, row S5"};
  EXPECT_EQ(bench.messages().texts(), expected);
  for (int q = 1; q <= 23; ++q)
    EXPECT_EQ(std::hypot(w->outcoeffsre[5][q], w->outcoeffsim[5][q]), 0);

  // "Shape:" and "Modes:" only redraw: no computation, so no message.
  bench.messages().clear();
  bench.setoption("shapeCombo", "S5");
  bench.setoption("modeSpin", "23");
  EXPECT_TRUE(bench.messages().messages.empty());
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->title, "Shape 5");
  ASSERT_EQ(grc->grobjects.size(), 1u);
  const grobject& o = *grc->grobjects[0];
  EXPECT_EQ(o.otyp, otype::Polygon);
  EXPECT_EQ(o.Color, 0xFF0000FFu);
  EXPECT_EQ(o.tag, 0);
  EXPECT_EQ(o.fillColor, 0u);
  EXPECT_TRUE(grc->filledpoly);
  ASSERT_EQ(o.pointlistx.size(), 1025u);
  for (std::size_t k = 0; k < 1025; ++k)
    EXPECT_NEAR(std::hypot(o.pointlistx[k], o.pointlisty[k]), 1, 1e-12) << k;
  EXPECT_NEAR(grc->xscaleend - grc->xscalestart, grc->yscaleend - grc->yscalestart, 1e-12);
  // The option lists compute again.
  bench.setoption("startCombo", "2nd harmonic");
  EXPECT_EQ(bench.messages().texts(), expected);
}

// The computation runs in the background: meanwhile the option lists stay available, a change of
// one starts a run that replaces the current one, Stop is shown, and the menu command on another
// block replaces the run with one on the new copy.
TEST(hangle, backgroundwhilecomputing) {
  hanglebench bench;
  ThangleForm* w = bench.open({star(30), star(40), startedlater(star(30), 3)});
  ASSERT_TRUE(w && w->isVisible());
  const QString before = w->coeffGrid->cell(1, 1);
  w->startCombo->setCurrentIndex(w->startCombo->count() - 1);  // the tree match, the longest
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->startCombo->isEnabled());
  EXPECT_TRUE(w->smoothCombo->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->AniIndicator1->isVisible());
  EXPECT_TRUE(w->findChild<QPushButton*>("stopButton")->isVisible());
  EXPECT_EQ(w->coeffGrid->cell(1, 1), before);
  w->smoothCombo->setCurrentIndex(0);
  EXPECT_TRUE(bench.select("A1:H2"));
  bench.command(hanglecommand);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(w->Marr, 2);
  EXPECT_EQ(w->coeffGrid->rowcount(), 3);
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(w->AniIndicator1->isVisible());
}

// A failed run on an open window hides it with its copy given up, so the option lists have
// nothing left to compute from.
TEST(hangle, failedrunreleasesthewindow) {
  hanglebench bench;
  ThangleForm* w = bench.open({star(30), star(40)});
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.select("A1:F2"));
  bench.command(hanglecommand);
  EXPECT_EQ(bench.messages().texts().back(), "Error: At least 8 columns required (four x/y pairs)");
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->arr2);
  EXPECT_EQ(w->coeffGrid->rowcount(), 0);
  bench.messages().clear();
  w->smoothCombo->setCurrentIndex(3);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_FALSE(w->computed);
}

}  // namespace test_hangle
