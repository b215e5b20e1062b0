// Long computations of the series and point pattern windows as background tasks: the point events
// tests, the simple periodogram, the point events spectrum, autoassociation and the kernel density.
// On inputs of some seconds' work the event loop keeps turning, the bar advances, Stop ends the run
// at once with the earlier outputs kept and the sheet untouched, closing the window stops it, and a
// run to its end shows what the computation gives in the foreground from the same seed.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "analyses/curvefit/changepointUnit.h"
#include "analyses/timeseries/pointeventsUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "longrunstesting.h"
#include "numlib/changepoint.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunsseries {

const char* const pointevents = "Timeseries/Point events";
const char* const periodogram = "Timeseries/Spectral analysis/Simple periodogram";
const char* const eventspectrum = "Timeseries/Spectral analysis/Point events spectrum";
const char* const autoassociation = "Timeseries/Correlation/Autoassociation";
const char* const kerneldensity = "Geometry/Point pattern analysis (2D)/Kernel density";
const char* const quadratcounts = "Geometry/Point pattern analysis (2D)/Quadrat counts";
const char* const runstest = "Timeseries/Runs test";
const char* const quorum = "Diversity/Shareholder quorum subsampling";
const char* const changepoint = "Model/Change-point";

// n event times scattered over 0 .. 1000, the same on every machine.
QStringList eventtimes(int n, unsigned seed) {
  std::mt19937 draw(seed);
  QStringList cells;
  for (int i = 0; i < n; ++i)
    cells << QString::number(draw() / 4294967296.0 * 1000, 'g', 17);
  return cells;
}

// n values of a noisy cycle, for the periodogram.
QString cycle(int n) {
  QStringList cells;
  for (int i = 1; i <= n; ++i)
    cells << QString::number(std::sin(i / 7.0) + ((i * 37) % 11) / 10.0, 'g', 17);
  return columnsheet({{"y", cells}});
}

// n cells of a few nominal states.
QString states(int n) {
  QStringList cells;
  for (int i = 1; i <= n; ++i)
    cells << QString::number(1 + (i * 7 + i / 5) % 4);
  return columnsheet({{"s", cells}});
}

QString points(int n) {
  const QStringList x = eventtimes(n, 5), y = eventtimes(n, 6);
  return columnsheet({{"x", x}, {"y", y}});
}

// n counts of about mean each.
QString counts(int n, int mean) {
  QStringList cells;
  for (int i = 1; i <= n; ++i)
    cells << QString::number(mean / 2 + (i * 7919) % mean);
  return columnsheet({{"n", cells}});
}

// Computes the subsampling with the number of trials given.
std::function<void(workbench&)> trials(const char* count) {
  return [count](workbench& b) {
    EXPECT_TRUE(b.set("trialsEdit", count));
    EXPECT_TRUE(b.click("computeButton"));
  };
}

// rows x columns of a series with steps.
QString steps(int rows, int columns) {
  std::vector<std::pair<QString, QStringList>> block;
  for (int c = 1; c <= columns; ++c) {
    QStringList cells;
    for (int i = 1; i <= rows; ++i)
      cells << QString::number((i * 5 / rows) * 3 + ((i * 37 + c * 11) % 17) / 8.0);
    block.emplace_back(QStringLiteral("c%1").arg(c), cells);
  }
  return columnsheet(block);
}

// Runs the sampler for the number of iterations given.
std::function<void(workbench&)> sampler(const char* count) {
  return [count](workbench& b) {
    EXPECT_TRUE(b.set("nsimNumber", count));
    EXPECT_TRUE(b.click("computeButton"));
  };
}

// Sets the density grid's size and computes.
std::function<void(workbench&)> density(const char* size) {
  return [size](workbench& b) {
    EXPECT_TRUE(b.set("rowNumberBox", size));
    EXPECT_TRUE(b.set("columnNumberBox", size));
    EXPECT_TRUE(b.click("computeButton"));
  };
}

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table = {
      {"point events",
       pointevents,
       [] {
         return columnsheet({{"t", eventtimes(200000, 3)}});
       },
       "ProgressBar1",
       {},
       rerun(pointevents, "A1:A50"),
       rerun(pointevents, "all")},
      {"simple periodogram",
       periodogram,
       [] { return cycle(30000); },
       "TMSFMXProgressBar1",
       {"fLabel", "powLabel", "pLabel"},
       rerun(periodogram, "A1:A100"),
       rerun(periodogram, "all")},
      {"point events spectrum",
       eventspectrum,
       [] {
         return columnsheet({{"t", eventtimes(30000, 4)}});
       },
       "ProgressBar1",
       {},
       rerun(eventspectrum, "A1:A20"),
       rerun(eventspectrum, "all")},
      {"autoassociation",
       autoassociation,
       [] { return states(150000); },
       "AniIndicator1",
       {"expLabel"},
       rerun(autoassociation, "A1:A100"),
       rerun(autoassociation, "all")},
      {"kernel density",
       kerneldensity,
       [] { return points(100000); },
       "TMSFMXProgressBar1",
       {},
       density("5"),
       density("300")},
      {"quadrat counts",
       quadratcounts,
       [] { return counts(1000, 2000); },
       "ProgressBar1",
       {},
       rerun(quadratcounts, "A1:A5"),
       rerun(quadratcounts, "all")},
      {"runs test",
       runstest,
       [] { return cycle(300000); },
       "ProgressBar1",
       {},
       rerun(runstest, "A1:A20"),
       rerun(runstest, "all")},
      {"shareholder quorum subsampling",
       quorum,
       [] { return counts(5000, 40); },
       "ProgressBar1",
       {},
       trials("10"),
       trials("1000000")},
      {"change-point",
       changepoint,
       [] { return steps(3000, 5); },
       "TMSFMXProgressBar1",
       {"nLabel"},
       sampler("50000"),
       sampler("1000000")},
  };
  return table;
}

TEST(longrunsseries, responsivestoppableandclosable) { expectlongcases(cases()); }

// The Monte Carlo p values of U and Z as the point events tests found them in the foreground before
// their replicates were tested on several cores: one replicate after the other, each drawn,
// scaled, sorted and tested in turn.
std::pair<double, double> serialmontecarlo(const TarrayD& x, std::int32_t N) {
  auto mstatistic = [](const double* t, std::int32_t n, double m) {
    double M = 0;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
      const double d = t[i + 1] - t[i];
      if (d < m) M += 1 - d / m;
    }
    return M / (n - 1);
  };
  double span = 0;
  for (std::int32_t i = 1; i < N; ++i)
    span += x[i + 1] - x[i];
  const double m = span / (N - 1);
  const double T = x[N] - x[1] + m;
  const double scale = T * std::sqrt(1.0 / (12.0 * N));
  double sum = 0;
  for (std::int32_t i = 1; i <= N; ++i)
    sum += x[i] - x[1] + m / 2;
  const double U = (sum / N - T / 2) / scale;
  const double EM = 1 / std::exp(1.0) - 0.189 / (N - 1);
  const double sd = 0.2427 / std::sqrt(N - 1.0);
  const double Z = (mstatistic(&x[1], N, m) - EM) / sd;
  std::vector<double> s(static_cast<std::size_t>(N));
  int countU = 0, countZ = 0;
  for (int r = 0; r < 9999; ++r) {
    uniformrandoms(s.data(), N);
    double total = 0;
    for (double& v : s) {
      v *= T;
      total += v;
    }
    std::sort(s.begin(), s.end());
    const double Zs = (mstatistic(s.data(), N, m) - EM) / sd;
    const double Us = (total / N - s[0] + m / 2 - T / 2) / scale;
    if (std::fabs(Zs) >= std::fabs(Z)) ++countZ;
    if (std::fabs(Us) >= std::fabs(U)) ++countU;
  }
  return {(countU + 1) / 10000.0, (countZ + 1) / 10000.0};
}

// The report's two Monte Carlo p values, U's then Z's, as shown.
QStringList montecarlo(const QString& report) {
  const QString mark = QStringLiteral("Monte Carlo:</b><ind x=\"320\">");
  QStringList values;
  for (qsizetype at = report.indexOf(mark); at >= 0; at = report.indexOf(mark, at + 1)) {
    const qsizetype from = at + mark.size();
    values << report.mid(from, report.indexOf(QStringLiteral("<br>"), from) - from);
  }
  return values;
}

QStringList shown(const std::pair<double, double>& p) {
  return {formatnumber(p.first, 5), formatnumber(p.second, 5)};
}

// Batches of 256 replicates on short series, fewer (255, with a remainder) on long ones; the
// generator's stream after the run is where the serial run leaves it. Uniform times, so that the
// Monte Carlo counts are neither none nor all.
TEST(longrunsseries, pointeventsasintheserialrun) {
  for (const std::int32_t N : {3, 40, 8192, 8193}) {
    SCOPED_TRACE(N);
    TarrayD x(N + 1);
    std::mt19937 draw(static_cast<unsigned>(N));
    for (std::int32_t i = 1; i <= N; ++i)
      x[i] = draw() / 4294967296.0 * 500;
    std::sort(&x[1], &x[N] + 1);
    setrandomseed(-11);
    const std::pair<double, double> serial = serialmontecarlo(x, N);
    double next = 0;
    uniformrandoms(&next, 1);
    setrandomseed(-11);
    EXPECT_EQ(montecarlo(pointeventsreport(x, N)), shown(serial));
    double after = 0;
    uniformrandoms(&after, 1);
    EXPECT_EQ(after, next);
  }
}

// The window's report, run to its end, is the routine's in the foreground from the same seed.
TEST(longrunsseries, pointeventstotheendasintheforeground) {
  taskbench<TpointeventsForm> bench(pointevents);
  const QStringList cells = eventtimes(300, 9);
  bench.sheet(columnsheet({{"t", cells}}));
  setrandomseed(-3);
  TpointeventsForm* w = bench.run();
  ASSERT_TRUE(w);
  TarrayD x(cells.size() + 1);
  for (qsizetype i = 0; i < cells.size(); ++i)
    x[static_cast<int>(i) + 1] = cells[i].toDouble();
  std::sort(&x[1], &x[static_cast<int>(cells.size())] + 1);
  setrandomseed(-3);
  EXPECT_EQ(montecarlo(w->pointevents_HTMLText->text()),
            shown(serialmontecarlo(x, static_cast<std::int32_t>(cells.size()))));
}

// The sampler's results in the window, run to the end, are the routine's in the foreground on the
// same block from the same seeds of both generators (and no normal deviate held over).
TEST(longrunsseries, changepointtotheendasintheforeground) {
  taskbench<TchangepointForm> bench(changepoint);
  bench.sheet(steps(60, 2));
  TchangepointForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("nsimNumber", "60000");
  secondrandomseed(21);
  setrandomseed(-21);
  resetnormalcache(0);
  EXPECT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(w->computed);
  Tchangepoints ref;
  secondrandomseed(21);
  setrandomseed(-21);
  resetnormalcache(0);
  computechangepoint(w->arr->arr, 60, 2, w->npointsNumber->value(), 60000, ref);
  EXPECT_EQ(w->res.avchp, ref.avchp);
  EXPECT_EQ(w->res.nupdated, ref.nupdated);
  for (int i = 1; i <= 60; ++i)
    EXPECT_EQ(w->res.histogram[i], ref.histogram[i]) << i;
  for (int i = 1; i <= ref.nhistory; ++i)
    EXPECT_EQ(w->res.history[i], ref.history[i]) << i;
}

}  // namespace test_longrunsseries
