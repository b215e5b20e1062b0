#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

#include "analyses/spatial/griddingUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_gridding {

const QString command = "Geometry/Points with z values (2D+z)/Gridding";

QString points(const std::vector<std::array<double, 3>>& p) {
  QStringList x, y, z;
  for (const auto& v : p) {
    x << QString::number(v[0], 'g', 17);
    y << QString::number(v[1], 'g', 17);
    z << QString::number(v[2], 'g', 17);
  }
  return columnsheet({{"x", x}, {"y", y}, {"z", z}});
}

const char* const methods[] = {"inverseRadio", "splineRadio", "multiRadio", "krigingRadio"};

void computewith(taskbench<TgriddingForm>& bench, const char* method, const QString& rows,
                 const QString& cols) {
  bench.setoption(method, "true");
  bench.setoption("rowEdit", rows);
  bench.setoption("columnEdit", cols);
  ASSERT_TRUE(bench.click("computeButton"));
  bench.processevents();
}

// The plane z = 1 + 2x + 3y through four points: every residual is 0, so each interpolator gives
// the plane at the nodes, which lie on the edges of the square of side 1.05 (-0.025 and 1.025),
// while the table's headers are the cell centres. Kriging has no semivariance to work with.
TEST(gridding, planethroughfourpoints) {
  taskbench<TgriddingForm> bench(command);
  bench.sheet(points({{0, 0, 1}, {1, 0, 3}, {0, 1, 4}, {1, 1, 6}}));
  TgriddingForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Gridding (spatial interpolation)");
  EXPECT_EQ(w->NNEdit->text(), "4");
  EXPECT_TRUE(w->NNEdit->isEnabled());
  for (const char* method : {"inverseRadio", "splineRadio", "multiRadio"}) {
    computewith(bench, method, "2", "2");
    const Tresultgrid* g = w->numbersGrid;
    ASSERT_EQ(g->rowcount(), 3) << method;
    ASSERT_EQ(g->colcount(), 3) << method;
    EXPECT_EQ(g->cell(1, 0), "0.2375");
    EXPECT_EQ(g->cell(2, 0), "0.7625");
    EXPECT_EQ(g->cell(0, 1), "0.7625");
    EXPECT_EQ(g->cell(0, 2), "0.2375");
    const double want[2][2] = {{4.025, 6.125}, {0.875, 2.975}};
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 2; ++c)
        EXPECT_NEAR(g->cell(c, r).toDouble(), want[r - 1][c - 1], 1e-9) << method << " " << r << "," << c;
    EXPECT_EQ(w->NNEdit->isEnabled(), std::string(method) == "inverseRadio");
    EXPECT_FALSE(w->plotGroupBox->isEnabled());
  }
  EXPECT_TRUE(bench.messages().messages.empty());

  const QString before = w->numbersGrid->cell(1, 1);
  computewith(bench, "krigingRadio", "3", "3");
  // Gauss's one message (its words depend on where elimination stops).
  ASSERT_EQ(bench.messages().texts().size(), 1u);
  EXPECT_TRUE(bench.messages().texts()[0].startsWith("Error: Error in Gauss - "));
  EXPECT_EQ(w->numbersGrid->rowcount(), 3);
  EXPECT_EQ(w->numbersGrid->cell(1, 1), before);
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
}

// (0,0,0), (1,0,0), (0,1,0), (1,1,1): the plane -0.25 + 0.5 x + 0.5 y leaves residuals of +-0.25;
// the four pairs at distance 1 have semivariance 0.5 x 0.5^2 = 0.125, the two at sqrt 2 (the
// largest, in no bin) 0. Start values: range 0.8 sqrt 2, scale the largest bin mean.
TEST(gridding, semivariogramofasquare) {
  taskbench<TgriddingForm> bench(command);
  bench.sheet(points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}));
  TgriddingForm* w = bench.run();
  ASSERT_TRUE(w);
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(std::fabs(w->arrz[k]), 0.25, 1e-12);
  EXPECT_NEAR(w->arrz[1], 0.25, 1e-12);
  EXPECT_EQ(w->nuggetEdit->text(), "0");
  EXPECT_EQ(w->rangeEdit->text(), "1.1314");
  EXPECT_EQ(w->scaleEdit->text(), "0.125");
  ASSERT_EQ(w->numbins, 10);
  for (int j = 1; j <= 10; ++j) {
    EXPECT_NEAR(w->bindvec[j], j == 8 ? 1 : 0, 1e-12) << j;
    EXPECT_NEAR(w->binsvec[j], j == 8 ? 0.125 : 0, 1e-12) << j;
  }
  EXPECT_EQ(w->semivarmodel, 0);
  // SSerror of the spherical start model: only bin 8 is off the curve, 0.125 - 0.125 x
  // (1.5 a - 0.5 a^3) at a = 1 / (0.8 sqrt 2).
  const double a = 1 / (0.8 * std::sqrt(2.0)), r = 0.125 - 0.125 * (1.5 * a - 0.5 * a * a * a);
  EXPECT_NEAR(w->r2Label->text().toDouble(), r * r, 1e-5 * r * r);

  // The distance counts: four sides of length 1 in bin trunc(10 / sqrt 2) + 1 = 8, the two
  // diagonals at the largest distance in the last bin; with 5 bins in bins 4 and 5, and the
  // semivariogram's bin 4 [0.8485, 1.1314) then holds the sides.
  struct row {
    const char* bins;
    int first, last;
  };
  for (const row& c : {row{"10", 8, 10}, row{"5", 4, 5}}) {
    bench.setoption("binsEdit", c.bins);
    bench.setoption("countRadio", "true");
    std::vector<std::pair<double, double>> bars;
    for (const auto& o : w->PaintBox1->graph()->grobjects)
      if (o->otyp == otype::Rec) bars.emplace_back(o->x1 * std::atoi(c.bins) / std::sqrt(2.0), o->y1);
    ASSERT_EQ(bars.size(), 2u) << c.bins;
    EXPECT_NEAR(bars[0].first, c.first - 1, 1e-12) << c.bins;
    EXPECT_EQ(bars[0].second, 4) << c.bins;
    EXPECT_NEAR(bars[1].first, c.last - 1, 1e-12) << c.bins;
    EXPECT_EQ(bars[1].second, 2) << c.bins;
    bench.setoption("semiRadio", "true");
  }
  EXPECT_NEAR(w->bindvec[4], 1, 1e-12);
  EXPECT_NEAR(w->binsvec[4], 0.125, 1e-12);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Points at the corners and the centre of a 2 x 2 square; kriging with the start values (nugget
// 0) puts the centre node on the centre point: its value 4 and no error there.
TEST(gridding, krigingreproducesapointwithoutnugget) {
  taskbench<TgriddingForm> bench(command);
  bench.sheet(points({{0, 0, 1}, {2, 0, 2}, {0, 2, 3}, {2, 2, 5}, {1, 1, 4}}));
  TgriddingForm* w = bench.run();
  ASSERT_TRUE(w);
  const double range = w->range, scale = w->scale;
  const int bins = w->numbins;
  // Typed values that the edits do not take: a range of 0 or below, a bin count of 0.
  for (const char* text : {"0", "-1"})
    bench.setoption("rangeEdit", text);
  bench.setoption("binsEdit", "0");
  EXPECT_EQ(w->range, range);
  EXPECT_EQ(w->numbins, bins);
  computewith(bench, "krigingRadio", "3", "3");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->scale, scale);
  EXPECT_TRUE(w->plotGroupBox->isEnabled());
  EXPECT_NEAR(w->grd[2][2], 4, 1e-9);
  EXPECT_LT(w->varians[2][2], 1e-6);
  EXPECT_GT(w->varians[1][1], 0);
  bench.setoption("stdRadio", "true");
  EXPECT_LT(w->numbersGrid->cell(2, 2).toDouble(), 1e-6);
}

// What Compute and the command refuse, each leaving the map and the tables as they were.
TEST(gridding, refusals) {
  const std::vector<std::array<double, 3>> four = {{0, 0, 1}, {1, 0, 3}, {0, 1, 4}, {1, 1, 6}};
  struct refusal {
    const char* option;
    const char* value;
    const char* message;
  } cases[] = {
      {"rowEdit", "x", "Invalid numerical value for rows"},
      {"rowEdit", "1", "Invalid numerical value for rows"},
      {"rowEdit", "-3", "Invalid numerical value for rows"},
      {"columnEdit", "0", "Invalid numerical value for columns"},
      {"NNEdit", "5", "Invalid neighbourhood value"},
      {"NNEdit", "-1", "Invalid neighbourhood value"},
  };
  for (const refusal& c : cases) {
    taskbench<TgriddingForm> bench(command);
    bench.sheet(points(four));
    TgriddingForm* w = bench.run();
    ASSERT_TRUE(w);
    computewith(bench, "inverseRadio", "2", "2");
    const QString table = w->numbersGrid->cell(1, 1);
    bench.setoption(c.option, c.value);
    ASSERT_TRUE(bench.click("computeButton"));
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message})
        << c.option << c.value;
    EXPECT_EQ(w->numbersGrid->rowcount(), 3);
    EXPECT_EQ(w->numbersGrid->cell(1, 1), table);
  }
  struct selection {
    QString sheet;
    const char* message;
  } selections[] = {
      {points({{0, 0, 1}, {1, 0, 3}, {0, 1, 4}}), "At least 4 rows must be selected"},
      {columnsheet({{"x", {"0", "1", "0", "1"}}, {"y", {"0", "0", "1", "1"}}, {"z", {"1", "", "3", "4"}}}),
       "At least 4 rows must be selected"},
      {columnsheet({{"x", {"0", "1", "0", "1"}}, {"y", {"0", "0", "1", "1"}}}),
       "Three columns required (x, y, z)"},
      // Collinear points leave the plane undefined: Gauss says so and the command goes no further.
      {points({{0, 0, 1}, {1, 1, 3}, {2, 2, 4}, {3, 3, 6}}), "Error in Gauss - "},
  };
  for (const selection& s : selections) {
    taskbench<TgriddingForm> bench(command);
    bench.sheet(s.sheet);
    TgriddingForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible()) << s.message;
    EXPECT_FALSE(w->arr) << s.message;
    const std::vector<QString> texts = bench.messages().texts();
    ASSERT_EQ(texts.size(), 1u) << s.message;
    EXPECT_TRUE(texts[0].startsWith(QString("Error: ") + s.message)) << texts[0].toStdString();
  }
}

// A long spline as a background task: Close and Compute are off while it runs; all is back
// afterwards.
TEST(gridding, busywhilecomputing) {
  taskbench<TgriddingForm> bench(command);
  bench.sheet(points({{0, 0, 1}, {3, 0, 2}, {0, 2, 3}, {2, 2, 5}, {1, 1, 4}, {2, 1, 0}}));
  TgriddingForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("splineRadio", "true");
  bench.setoption("rowEdit", "300");
  bench.setoption("columnEdit", "300");
  ASSERT_TRUE(bench.workbench::click("computeButton"));
  EXPECT_TRUE(w->processing);
  EXPECT_FALSE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->computeButton->isEnabled());
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_EQ(w->M, 300);
}

namespace {

// The first 25 points of a soil survey (x, y in metres; z the log of the zinc content, rounded to
// 6 decimals), as bench/gridding_meuse.R writes them.
TgriddingForm* meuse(taskbench<TgriddingForm>& bench) {
  bench.sheet(filesheet("meuse25.txt", "\t-\t-\t-"));
  return bench.run();
}

}  // namespace

// The binned semivariogram of the residuals of the plane and the best-fitting model.
TEST(gridding, meusesemivariogram) {
  taskbench<TgriddingForm> bench(command);
  TgriddingForm* w = meuse(bench);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->arrM, 25);
  // R: gstat variogram(z ~ x + y, d, boundaries = (0:10) * maxd / 10), columns dist and gamma;
  // its last bin also holds the pair at maxd, which here is in no bin.
  const double dist[9] = {81.8772015,  161.5154691, 263.1275851, 375.2444572, 482.0476149,
                          592.4080055, 696.2592477, 803.3414147, 911.3589017};
  const double gamma[9] = {0.01711808502, 0.05515133160, 0.07016204367, 0.07406196004, 0.05172117982,
                           0.05346337463, 0.05226382140, 0.08540413282, 0.08279005215};
  for (int j = 1; j <= 9; ++j) {
    EXPECT_NEAR(w->bindvec[j], dist[j - 1], 1e-6 * dist[j - 1]) << j;
    EXPECT_NEAR(w->binsvec[j], gamma[j - 1], 1e-6 * gamma[j - 1]) << j;
  }
  EXPECT_EQ(w->nuggetEdit->text(), "0");
  EXPECT_EQ(w->rangeEdit->text(), "860.06");
  EXPECT_EQ(w->scaleEdit->text(), "0.085404");
  // 4 models x 1001 ranges of SVD fits of nugget and scale in numpy.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(bench.click("optimButton"));
    EXPECT_EQ(w->modelCombo->currentText(), "Cubic") << run;
    EXPECT_EQ(w->rangeEdit->text(), "537.536") << run;
    EXPECT_EQ(w->nuggetEdit->text(), "0.0266653") << run;
    EXPECT_EQ(w->scaleEdit->text(), "0.0373465") << run;
    EXPECT_EQ(w->r2Label->text(), "0.003011") << run;
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// A field of values near 10^5 (error sums far above 2^31) on a jittered 8 x 8 grid: from every
// start model, Optimize never leaves a larger error sum than the one it started from, and a
// second Optimize keeps the first one's fit.
TEST(gridding, optimizenevermakesthefitworse) {
  std::vector<std::array<double, 3>> p;
  std::uint32_t seed = 12345;
  auto uniform = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed / 4294967296.0;
  };
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const double x = 500 * i + 200 * uniform(), y = 500 * j + 200 * uniform();
      p.push_back({x, y, 1e5 + 4e4 * std::sin(x / 900) * std::cos(y / 1300) + 1e4 * uniform()});
    }
  for (const char* model : {"Spherical", "Exponential", "Gaussian", "Cubic"}) {
    taskbench<TgriddingForm> bench(command);
    bench.sheet(points(p));
    TgriddingForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("modelCombo", model);
    auto errorsum = [w] {
      double s = 0;
      for (int j = 1; j <= w->numbins; ++j) {
        const double r = w->binsvec[j] - w->semimodel(w->bindvec[j], w->modelCombo->currentIndex());
        s += r * r;
      }
      return s;
    };
    const double before = errorsum();
    ASSERT_GT(before, 2147483647.0) << model;
    ASSERT_TRUE(bench.click("optimButton"));
    const double after = errorsum();
    EXPECT_LE(after, before) << model;
    // No negative variance: the nugget and the sill stay at 0 or more.
    EXPECT_GE(w->nugget, 0) << model;
    EXPECT_GE(w->scale, 0) << model;
    EXPECT_EQ(w->semivarmodel, w->modelCombo->currentIndex());
    // The label shows the same error sum.
    EXPECT_NEAR(w->r2Label->text().toDouble(), after, 1e-4 * after) << model;
    const QString range = w->rangeEdit->text(), chosen = w->modelCombo->currentText();
    ASSERT_TRUE(bench.click("optimButton"));
    EXPECT_LE(errorsum(), after * (1 + 1e-12)) << model;
    EXPECT_EQ(w->modelCombo->currentText(), chosen) << model;
    EXPECT_EQ(w->rangeEdit->text(), range) << model;
  }
}

// A 4 km x 4 km field is mapped square in a window of any shape: one metre is as long across as up,
// also with national grid coordinates, whose long tick labels widen the left margin.
TEST(gridding, mapkeepsitsproportions) {
  for (const double origin : {0.0, 1234567.0}) {
    SCOPED_TRACE(origin);
    std::vector<std::array<double, 3>> p;
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j)
        p.push_back({origin + 1000.0 * i, origin + 1000.0 * j, std::sin(i) + std::cos(j)});
    taskbench<TgriddingForm> bench(command);
    bench.sheet(points(p));
    TgriddingForm* w = bench.run();
    ASSERT_TRUE(w);
    for (int t = 0; t < w->TabControl1->count(); ++t)
      if (w->TabControl1->tabText(t) == "Plot") w->TabControl1->setCurrentIndex(t);
    for (const QSize size : {QSize(1300, 690), QSize(700, 1000)}) {
      w->resize(size);
      computewith(bench, "splineRadio", "10", "10");
      bench.processevents();
      grcontextP g = w->PaintBox2->graph();
      // The whole field stays in view, widened at most by what the margins take from the box.
      EXPECT_GE(g->xscaleend - g->xscalestart, 4200 - 1e-6) << size.width();
      EXPECT_GE(g->yscaleend - g->yscalestart, 4200 - 1e-6) << size.width();
      EXPECT_LT(std::max(g->xscaleend - g->xscalestart, g->yscaleend - g->yscalestart), 4200 * 1.25)
          << size.width();
      EXPECT_NEAR(g->scalex / g->scaley, 1, 1e-9) << size.width();
      EXPECT_GT(g->width, 200) << size.width();
    }
  }
}

// The centre node of a 3 x 3 grid, (180972.5, 333137.5), by each method, and the leave-one-out
// mean squared errors.
TEST(gridding, meuseinterpolators) {
  struct method {
    const char* radio;
    double centre;  // plane at the node included
  } cases[] = {
      // R: gstat idw(res ~ 1, nmax = 10, idp = 1) on the residuals of lm(z ~ x + y), plus the plane.
      {"inverseRadio", 5.9503834104},
      // scipy RBFInterpolator(kernel = "thin_plate_spline" / "linear", degree = 1), plus the plane.
      {"splineRadio", 5.8531086207},
      {"multiRadio", 5.8891019881},
  };
  for (const method& c : cases) {
    taskbench<TgriddingForm> bench(command);
    TgriddingForm* w = meuse(bench);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->NNEdit->text(), "10");
    bench.setoption("crossvalCheck", "true");
    computewith(bench, c.radio, "3", "3");
    EXPECT_NEAR(w->grd[2][2], c.centre, 1e-6 * c.centre) << c.radio;
    EXPECT_NEAR(w->numbersGrid->cell(0, 2).toDouble(), 333137.5, 1e-6);
    EXPECT_NEAR(w->numbersGrid->cell(2, 0).toDouble(), 180972.5, 1e-6);
    if (std::string(c.radio) == "inverseRadio") {
      // R: gstat krige.cv(res ~ 1, nmax = 10, set = list(idp = 1)): mean(residual^2) 0.0610083752.
      EXPECT_EQ(w->mseLabel->text(), "0.061008");
    }
    const Tresultgrid* cv = w->crossvalGrid;
    ASSERT_EQ(cv->rowcount(), 26);
    EXPECT_EQ(cv->cell(1, 0), "x");
    EXPECT_EQ(cv->cell(5, 0), "Difference");
    EXPECT_EQ(cv->cell(0, 1), "1");
    EXPECT_EQ(cv->cell(1, 1), "181072");
    EXPECT_EQ(cv->cell(3, 1), "6.929517");
    EXPECT_NEAR(cv->cell(5, 1).toDouble(), 6.929517 - cv->cell(4, 1).toDouble(), 1e-12);
    EXPECT_TRUE(bench.messages().messages.empty()) << c.radio;
  }

  taskbench<TgriddingForm> bench(command);
  TgriddingForm* w = meuse(bench);
  ASSERT_TRUE(w);
  bench.setoption("modelCombo", "Exponential");
  bench.setoption("nuggetEdit", "0.01");
  bench.setoption("rangeEdit", "300");
  bench.setoption("scaleEdit", "0.06");
  bench.setoption("crossvalCheck", "true");
  computewith(bench, "krigingRadio", "3", "3");
  // R: gstat krige(res ~ 1, model = vgm(0.06, "Exp", 300, 0.01)) plus the plane; sqrt(var1.var);
  // krige.cv with the same model: mean(residual^2) 0.0460890490.
  EXPECT_NEAR(w->grd[2][2], 5.9271980092, 1e-6 * 5.9271980092);
  EXPECT_NEAR(w->varians[2][2], 0.1628115708, 1e-6 * 0.1628115708);
  EXPECT_EQ(w->mseLabel->text(), "0.046089");
  bench.setoption("stdRadio", "true");
  EXPECT_NEAR(w->numbersGrid->cell(2, 2).toDouble(), 0.1628115708, 1e-6 * 0.1628115708);
  EXPECT_TRUE(bench.messages().messages.empty());
}

}  // namespace test_gridding
