// The long computations of the spatial windows as background tasks: gridding with cross-validation,
// point alignments, and the simulated envelopes of Ripley's K, correlation length and the minimal
// spanning tree. On inputs of some seconds' work the event loop keeps turning, the bar
// advances, Stop ends the run at once with the earlier outputs kept and the sheet untouched, closing
// the window stops it, and a run to its end shows what the computation gives in the foreground.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "analyses/directional/circoneUnit.h"
#include "analyses/outlines/multAllometryUnit.h"
#include "analyses/spatial/griddingUnit.h"
#include "analyses/spatial/pointalignUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "longrunstesting.h"
#include "numlib/arrays.h"
#include "numlib/numtext.h"
#include "numlib/pointtree.h"
#include "numlib/randomgenerators.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunsspatial {

const QString gridding = "Geometry/Points with z values (2D+z)/Gridding";
const QString alignments = "Geometry/Point pattern analysis (2D)/Point alignments";
const QString ripley = "Geometry/Point pattern analysis (2D)/Ripley's K";
const QString corrlength = "Geometry/Point pattern analysis (2D)/Correlation length analysis";
const QString spantree = "Geometry/Point pattern analysis (2D)/Minimal Spanning Tree";
const QString allometry = "Geometry/Multivariate allometry";
const QString circular = "Geometry/Directional analysis/Circular, one sample";
const QString spatautocorr = "Geometry/Points with z values (2D+z)/Spatial autocorrelation";

// n angles in degrees about two directions.
QString angles(int n) {
  std::mt19937 draw(360);
  QStringList cells;
  for (int i = 0; i < n; ++i)
    cells << QString::number(std::fmod((i % 3 ? 40 : 220) + (draw() / 4294967296.0 - 0.5) * 90 + 360, 360),
                             'g', 17);
  return columnsheet({{"angle", cells}});
}

// Point i (from 1) of points scattered at random over 0 .. 1000 squared, the same on every machine.
std::pair<double, double> scattered(int i) {
  static std::vector<std::pair<double, double>> points;
  static std::mt19937 draw(146);
  while (static_cast<int>(points.size()) < i) {
    const double x = draw() / 4294967296.0 * 1000;
    points.emplace_back(x, draw() / 4294967296.0 * 1000);
  }
  return points[static_cast<std::size_t>(i - 1)];
}

// n points x, y, and for gridding a smooth z with some noise.
QString pointsheet(int n, bool withz) {
  QStringList x, y, z;
  for (int i = 1; i <= n; ++i) {
    const auto [px, py] = scattered(i);
    x << QString::number(px, 'g', 17);
    y << QString::number(py, 'g', 17);
    z << QString::number(std::sin(px / 150) + std::cos(py / 200) + ((i * 37) % 11) / 20.0, 'g', 17);
  }
  std::vector<std::pair<QString, QStringList>> columns = {{"x", x}, {"y", y}};
  if (withz) columns.emplace_back("z", z);
  return columnsheet(columns);
}

// rows x columns of positive measurements that grow with a size at rates of their own.
QString measurements(int rows, int columns) {
  std::mt19937 draw(159);
  std::vector<std::pair<QString, QStringList>> block;
  std::vector<double> size(static_cast<std::size_t>(rows));
  for (double& v : size)
    v = 1 + draw() / 4294967296.0 * 9;
  for (int c = 1; c <= columns; ++c) {
    QStringList cells;
    for (int i = 0; i < rows; ++i)
      cells << QString::number(
          std::pow(size[static_cast<std::size_t>(i)], 0.5 + c / 10.0) * (1 + draw() / 4294967296.0 / 5), 'g',
          17);
    block.emplace_back(QStringLiteral("m%1").arg(c), cells);
  }
  return columnsheet(block);
}

using longcase = longrunwindow;

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table = {
      {"gridding kriging cross-validation",
       gridding,
       [] { return pointsheet(300, true); },
       "TMSFMXProgressBar1",
       {"mseLabel", "r2Label"},
       [](workbench& b) {
         EXPECT_TRUE(b.set("krigingRadio", "true"));
         EXPECT_TRUE(b.set("rowEdit", "5"));
         EXPECT_TRUE(b.set("columnEdit", "5"));
         EXPECT_TRUE(b.click("computeButton"));
         ASSERT_TRUE(b.waitidle());
         // Once with a cross-validation that ends soon, so that its table has something to keep.
         EXPECT_TRUE(b.set("inverseRadio", "true"));
         EXPECT_TRUE(b.set("crossvalCheck", "true"));
         EXPECT_TRUE(b.click("computeButton"));
       },
       [](workbench& b) {
         EXPECT_TRUE(b.set("krigingRadio", "true"));
         EXPECT_TRUE(b.set("crossvalCheck", "true"));
         EXPECT_TRUE(b.click("computeButton"));
       }},
      // The run the window starts with is replaced by the short one.
      {"point alignments",
       alignments,
       [] { return pointsheet(60000, false); },
       "ProgressBar1",
       {},
       [](workbench& b) {
         EXPECT_TRUE(b.set("radiusEdit", "3"));
         EXPECT_TRUE(b.click("computeButton"));
       },
       [](workbench& b) {
         EXPECT_TRUE(b.set("radiusEdit", "100"));
         EXPECT_TRUE(b.click("computeButton"));
       }},
      // These three show the data's own figure (K, the mean distance) as the run starts and the
      // simulated envelope and p when it ends; Stop keeps the envelope, p and the table.
      {"Ripley's K",
       ripley,
       [] { return pointsheet(3000, false); },
       "TMSFMXProgressBar1",
       {},
       rerun(ripley, "A1:B30"),
       rerun(ripley, "all")},
      {"correlation length",
       corrlength,
       [] { return pointsheet(3000, false); },
       "TMSFMXProgressBar1",
       {"expLabel", "pLabel"},
       rerun(corrlength, "A1:B30"),
       rerun(corrlength, "all")},
      {"minimal spanning tree",
       spantree,
       [] { return pointsheet(20000, false); },
       "TMSFMXProgressBar1",
       {"expLabel", "pLabel"},
       rerun(spantree, "A1:B30"),
       rerun(spantree, "all")},
      {"multivariate allometry",
       allometry,
       [] { return measurements(6000, 20); },
       "TMSFMXProgressBar1",
       {"varLabel"},
       rerun(allometry, "A1:C12"),
       rerun(allometry, "all")},
      // Every pair of 50,000 points, twice: the largest distance, then the classes.
      {"spatial autocorrelation",
       spatautocorr,
       [] { return pointsheet(50000, true); },
       "ProgressBar1",
       {},
       rerun(spatautocorr, "A1:C30"),
       rerun(spatautocorr, "all")},
      {"circular, one sample",
       circular,
       [] { return angles(60000); },
       "AniIndicator1",
       {},
       rerun(circular, "A1:A30"),
       rerun(circular, "all")},
  };
  return table;
}

// A long run keeps the event loop turning and its bar moving until Stop, which ends it at once and
// leaves the window and the sheet as they were; then a long run ended by closing the window.
TEST(longrunsspatial, responsivestoppableandclosable) {
  for (const longcase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(c.sheet());
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    auto* bar = w->findChild<QProgressBar*>(c.bar);
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(bar && stop);

    c.shortrun(bench);
    ASSERT_TRUE(bench.waitidle(60000));
    EXPECT_FALSE(stop->isVisible());
    const QString before = shownresults(w, c.labels);
    EXPECT_FALSE(before.isEmpty());
    const QStringList sheet = sheetcells(bench);
    bench.messages().clear();

    c.longrun(bench);
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(bar->isVisible());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // The bar moves on and the timer fires while the work is still going.
    int first = -1;
    EXPECT_TRUE(eventsuntil(
        [&] {
          if (first < 0 && bar->value() > 0) first = bar->value();
          return first >= 0 && bar->value() > first && ticks >= 3;
        },
        60000))
        << "the bar stayed at " << bar->value() << " with " << ticks << " ticks";
    EXPECT_EQ(pendingpooltasks(), 1);

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(bench.click("stopButton"));
    EXPECT_TRUE(bench.waitidle(stoplimitms));
    EXPECT_LT(clock.elapsed(), stoplimitms);
    EXPECT_FALSE(stop->isVisible());
    EXPECT_EQ(shownresults(w, c.labels), before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

    // Closing the window while it computes stops the run and closes it.
    c.longrun(bench);
    EXPECT_TRUE(eventsuntil([&] { return bar->value() > 0; }, 60000));
    clock.restart();
    const QPointer<QWidget> window = w;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(bench.waitidle(stoplimitms));
    EXPECT_LT(clock.elapsed(), stoplimitms);
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(sheetcells(bench), sheet);
  }
}

// The grid and the cross-validation the window shows are those the gridding routine gives in the
// foreground for the same points and options, for every method.
TEST(longrunsspatial, griddingtotheendasintheforeground) {
  taskbench<TgriddingForm> bench(gridding);
  bench.sheet(pointsheet(40, true));
  TgriddingForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("rowEdit", "7");
  bench.setoption("columnEdit", "6");
  bench.setoption("crossvalCheck", "true");
  const std::pair<const char*, Tgriddingrun::method_t> methods[] = {
      {"inverseRadio", Tgriddingrun::idw},
      {"splineRadio", Tgriddingrun::thinplate},
      {"multiRadio", Tgriddingrun::multiquadric},
      {"krigingRadio", Tgriddingrun::kriging}};
  for (const auto& [radio, method] : methods) {
    SCOPED_TRACE(radio);
    bench.setoption(radio, "true");
    EXPECT_TRUE(bench.click("computeButton"));

    Tgriddingrun ref;
    ref.n = w->arrM;
    ref.x = w->arrx;
    ref.y = w->arry;
    ref.z = w->arrz;
    ref.jack = TarrayD(w->arrM + 1, 0.0);
    ref.b0 = w->b0;
    ref.b1 = w->b1;
    ref.b2 = w->b2;
    w->boundgridding(ref.minx, ref.maxx, ref.miny, ref.maxy);
    ref.rows = 7;
    ref.cols = 6;
    ref.method = method;
    ref.nn = 10;
    ref.model = w->semivarmodel;
    ref.nugget = w->nugget;
    ref.scale = w->scale;
    ref.range = w->range;
    ref.crossval = true;
    double last = -1;
    bool ascending = true;
    ASSERT_TRUE(griddingcompute(ref, [&](double done, double total) {
      ascending = ascending && done > last && done < total && total == 7 + 40;
      last = done;
    }));
    EXPECT_TRUE(ascending);
    ASSERT_EQ(w->M, 7);
    ASSERT_EQ(w->N, 6);
    for (int i = 1; i <= 7; ++i)
      for (int j = 1; j <= 6; ++j) {
        EXPECT_EQ(w->grd[i][j], ref.g[i][j]) << i << "," << j;
        EXPECT_EQ(w->varians[i][j], ref.v[i][j]) << i << "," << j;
      }
    for (int l = 1; l <= 40; ++l) {
      EXPECT_EQ(w->arrzjack[l], ref.jack[l]) << l;
      EXPECT_EQ(w->crossvalGrid->cell(4, l), QString::fromStdString(formatg(ref.jack[l], 15))) << l;
    }
    EXPECT_EQ(w->numbersGrid->cell(1, 1), QString::fromStdString(formatg(ref.g[1][1], 15)));
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The alignments the window lists are those the search gives in the foreground on the same points,
// with and without the dispersion filter.
TEST(longrunsspatial, alignmentstotheendasintheforeground) {
  const int n = 3000;
  taskbench<TpointalignForm> bench(alignments);
  bench.sheet(pointsheet(n, false));
  TpointalignForm* w = bench.run();
  ASSERT_TRUE(w);
  for (const bool filter : {false, true}) {
    SCOPED_TRACE(filter);
    bench.setoption("radiusEdit", "60");
    bench.setoption("alphaEdit", "0.2");
    bench.setoption("dispersionCheck", filter ? "true" : "false");
    EXPECT_TRUE(bench.click("computeButton"));

    Tpointalignrun ref;
    ref.vec1 = TarrayD(n + 1);
    ref.vec2 = TarrayD(n + 1);
    for (int i = 1; i <= n; ++i)
      std::tie(ref.vec1[i], ref.vec2[i]) = scattered(i);
    // The sheet holds the coordinates to 17 digits: the same doubles.
    ref.tree = std::make_shared<const Tpointtree>(ref.vec1, ref.vec2);
    ref.xmin = w->xmin;
    ref.xmax = w->xmax;
    ref.ymin = w->ymin;
    ref.ymax = w->ymax;
    ref.R = 60;
    ref.alpha = 0.2;
    ref.filter = filter;
    pointaligncompute(ref, [](double, double) {});
    ASSERT_GT(ref.numlines, 0);
    EXPECT_EQ(w->numlines, ref.numlines);
    ASSERT_EQ(w->TMSFMXGrid1->rowcount(), ref.numlines + 1);
    for (int k = 1; k <= ref.numlines; ++k) {
      EXPECT_EQ(w->alignindex[k], ref.alignindex[k]) << k;
      EXPECT_EQ(w->thetavec[k], ref.thetavec[k]) << k;
      EXPECT_EQ(w->TMSFMXGrid1->cell(0, k), formatnumber(ref.vec1[ref.alignindex[k]], 5)) << k;
    }
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The coefficients, their bootstrap limits and the share on PC1 the window shows, run to the end,
// are those the routine gives in the foreground on the same logged block from the same seed.
TEST(longrunsspatial, allometrytotheendasintheforeground) {
  taskbench<TmultAllometryForm> bench(allometry);
  bench.sheet(measurements(300, 4));
  secondrandomseed(31);
  TmultAllometryForm* w = bench.run();
  ASSERT_TRUE(w && w->logged);
  ASSERT_EQ(w->coeffs.length(), 5);
  TmultAllometryForm::Tresult ref;
  QString message;
  secondrandomseed(31);
  double last = -1;
  bool ascending = true;
  ASSERT_TRUE(TmultAllometryForm::coefficientsandlimits(
      *w->logged, 300, 4, ref, message, [&](double done, double total) {
        ascending = ascending && done >= last && done < total;
        last = done;
      }));
  EXPECT_TRUE(ascending);
  EXPECT_EQ(last, TmultAllometryForm::replicates - 1);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(w->coeffs[i], ref.coeffs[i]) << i;
    EXPECT_EQ(w->perc5[i], ref.perc5[i]) << i;
    EXPECT_EQ(w->perc95[i], ref.perc95[i]) << i;
    EXPECT_EQ(w->TMSFMXGrid1->cell(2, i),
              QString::fromStdString(formatg(2 * ref.coeffs[i] - ref.perc95[i], 4)))
        << i;
  }
  EXPECT_EQ(w->varLabel->text(), QString::fromStdString(formatg(ref.percent, 4)));
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The report and the angles the window shows, run to the end, are the statistics the routine gives
// in the foreground on the same column and options from the same seeds of both generators.
TEST(longrunsspatial, circulartotheendasintheforeground) {
  taskbench<TcirconeForm> bench(circular);
  bench.sheet(angles(200));
  TcirconeForm* w = bench.run();
  ASSERT_TRUE(w && w->column);
  for (const bool axial : {true, false}) {
    SCOPED_TRACE(axial);
    bench.setoption("geoCheck", axial ? "true" : "false");
    // The run that the last change starts draws from these seeds.
    setrandomseed(-9);
    secondrandomseed(9);
    bench.setoption("orientCheck", axial ? "true" : "false");
    setrandomseed(-9);
    secondrandomseed(9);
    Tcirconerun ref;
    TcirconeForm::statistics(*w->column, axial, axial, ref, {});
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), ref.report);
    EXPECT_EQ(w->bconflow, ref.bconflow);
    EXPECT_EQ(w->bconfhigh, ref.bconfhigh);
    ASSERT_EQ(w->n, ref.n);
    for (int i = 1; i <= ref.n; ++i)
      EXPECT_EQ(w->vec[i], ref.vec[i]) << i;
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

}  // namespace test_longrunsspatial
