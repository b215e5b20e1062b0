// Long computations of the series and point pattern windows as background tasks: the point events
// tests, the simple periodogram, the point events spectrum, wavelets for unequal spacing,
// autoassociation, the kernel density, the radiocarbon calibration, autocorrelation, the Mantel
// correlogram and the ARMA fit.
// On inputs of some seconds' work the event loop keeps turning, the bar advances, Stop ends the run
// at once with the earlier outputs kept and the sheet untouched, closing the window stops it, and a
// run to its end shows what the computation gives in the foreground from the same seed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "analyses/curvefit/changepointUnit.h"
#include "analyses/stratigraphy/radiocarbonUnit.h"
#include "analyses/timeseries/armaUnit.h"
#include "analyses/timeseries/autocorrUnit.h"
#include "analyses/timeseries/mantelcorrUnit.h"
#include "analyses/timeseries/pointeventsUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "longrunstesting.h"
#include "numlib/changepoint.h"
#include "numlib/distances.h"
#include "numlib/radiocarbon.h"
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
const char* const unequalwavelets = "Timeseries/Spectral analysis/Wavelets for unequal spacing";
const char* const radiocarbon = "Stratigraphy/Radiocarbon calibration";
const char* const autocorrelation = "Timeseries/Correlation/Autocorrelation";
const char* const mantelcorrelogram = "Timeseries/Correlation/Mantel correlogram";
const char* const arma = "Timeseries/ARMA";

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

// n unevenly spaced times and the noisy cycle at them.
QString unevencycle(int n) {
  const QStringList t = eventtimes(n, 7);
  QStringList y;
  for (const QString& v : t)
    y << QString::number(std::sin(v.toDouble() / 5) + std::cos(v.toDouble() / 23), 'g', 17);
  return columnsheet({{"t", t}, {"y", y}});
}

// n radiocarbon ages over the curve's range with their errors.
QString dates(int n) {
  QStringList ages, sigmas;
  for (int i = 0; i < n; ++i) {
    ages << QString::number(500 + (i * 7919) % 40000);
    sigmas << QString::number(20 + (i * 13) % 80);
  }
  return columnsheet({{"age", ages}, {"sigma", sigmas}});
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

using longcase = longrunwindow;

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
      {"wavelets for unequal spacing",
       unequalwavelets,
       [] { return unevencycle(4000); },
       "TMSFMXProgressBar1",
       {},
       rerun(unequalwavelets, "A1:B40"),
       rerun(unequalwavelets, "all")},
      {"radiocarbon calibration",
       radiocarbon,
       [] { return dates(3000); },
       "ProgressBar1",
       {},
       rerun(radiocarbon, "A1:B5"),
       rerun(radiocarbon, "all")},
      {"autocorrelation",
       autocorrelation,
       [] { return steps(2896, 150); },
       "TMSFMXProgressBar1",
       {},
       rerun(autocorrelation, "A1:B30"),
       rerun(autocorrelation, "all")},
      {"Mantel correlogram",
       mantelcorrelogram,
       [] { return steps(2200, 10); },
       "TMSFMXProgressBar1",
       {},
       rerun(mantelcorrelogram, "A1:J20"),
       rerun(mantelcorrelogram, "all")},
      {"ARMA",
       arma,
       [] { return cycle(100000); },
       "ProgressBar1",
       {"lhoodLabel", "akaLabel", "magLabel", "errLabel", "deltaLabel"},
       rerun(arma, "A1:A50"),
       rerun(arma, "all")},
  };
  return table;
}

TEST(longrunsseries, responsivestoppableandclosable) { expecttablestoppableandclosable(cases()); }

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

// The fit the window shows, run to the end, is the routine's in the foreground on the same range
// and options: before an intervention in the range that ends it, and after one in the range that
// starts at it; orders changed while a fit runs replace that fit with their own.
TEST(longrunsseries, armatotheendasintheforeground) {
  taskbench<TarmaForm> bench(arma);
  bench.sheet(cycle(400));
  TarmaForm* w = bench.run();
  ASSERT_TRUE(w && w->N == 400);
  auto expectfit = [w](int first, int last, int p, int q, bool pulse) {
    Tarmaestimate ref;
    const int code = ref.fitmodel(w->dat, w->N, first, last, p, q, pulse);
    ASSERT_LE(code, 0);
    EXPECT_EQ(w->am2ll, ref.am2ll);
    EXPECT_EQ(w->lhoodLabel->text(), formatnumber(-ref.am2ll / 2, 4));
    ASSERT_EQ(w->alpha.length(), p + 1);
    ASSERT_EQ(w->beta.length(), q + 1);
    for (int i = 1; i <= p; ++i)
      EXPECT_EQ(w->alpha[i], ref.alpha[i]) << i;
    for (int i = 1; i <= q; ++i)
      EXPECT_EQ(w->beta[i], ref.beta[i]) << i;
    for (int i = 1; i <= w->N; ++i) {
      EXPECT_EQ(w->e[i], ref.e[i]) << i;
      EXPECT_EQ(w->indicator[i], ref.indicator[i]) << i;
    }
    for (int l = 1; l <= 1001; ++l)
      EXPECT_EQ(w->sevec[l], ref.sevec[l]) << l;
    EXPECT_EQ(w->estimated, ref.estimated);
    EXPECT_EQ(w->magnitude, ref.magnitude);
    EXPECT_EQ(w->bestdelta, ref.bestdelta);
  };
  expectfit(1, 400, 2, 0, false);
  bench.setoption("lastNEdit", "300");
  expectfit(1, 300, 2, 0, false);
  // Three changes at once: each run replaces the one before, and the last one's fit shows.
  EXPECT_TRUE(bench.set("qSpin", "2"));
  EXPECT_TRUE(bench.set("pSpin", "3"));
  EXPECT_TRUE(bench.set("RadioButton2", "true"));
  ASSERT_TRUE(bench.waitidle());
  expectfit(1, 300, 3, 2, true);
  bench.setoption("lastNEdit", "400");
  bench.setoption("firstNedit", "120");
  expectfit(120, 400, 3, 2, true);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The table the window shows, run to the end, gives each row's calibration as the routine makes it
// in the foreground, in both output formats and both interval kinds.
TEST(longrunsseries, radiocarbontotheendasintheforeground) {
  taskbench<TradiocarbonForm> bench(radiocarbon);
  bench.sheet(dates(25));
  TradiocarbonForm* w = bench.run();
  ASSERT_TRUE(w);
  for (const bool levelset : {false, true}) {
    SCOPED_TRACE(levelset);
    bench.setoption(levelset ? "levelsetRadio" : "percentileRadio", "true");
    bench.setoption("bceRadio", levelset ? "true" : "false");
    bench.setoption("bp1950Radio", levelset ? "false" : "true");
    EXPECT_TRUE(bench.click("computeButton"));
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.rowcount(), 26);
    for (int i = 1; i <= 25; ++i) {
      const radiocarbon::Tcalibration c =
          radiocarbon::calibrate(intcal20curve(), 500 + ((i - 1) * 7919) % 40000, 20 + ((i - 1) * 13) % 80, 0,
                                 0, levelset ? radiocarbon::Tcalformat::ce : radiocarbon::Tcalformat::bp1950);
      ASSERT_TRUE(c.valid) << i;
      const auto year = [&](double v) { return formatnumber(levelset ? v : std::fabs(v), 15); };
      EXPECT_EQ(g.cell(2, i), year(c.mode)) << i;
      EXPECT_EQ(g.cell(3, i), year(c.median)) << i;
      if (levelset) {
        const radiocarbon::Tlevelinterval& iv = c.intervals[c.largest[0]];
        EXPECT_EQ(g.cell(4, i), year(iv.start)) << i;
        EXPECT_EQ(g.cell(5, i), year(iv.end)) << i;
      } else {
        EXPECT_EQ(g.cell(4, i), year(c.low)) << i;
        EXPECT_EQ(g.cell(5, i), year(c.high)) << i;
      }
    }
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The correlograms and bands the window shows, run to the end, are those the routine gives in the
// foreground on the same columns, a gap and a shorter column among them.
TEST(longrunsseries, autocorrelationtotheendasintheforeground) {
  taskbench<TautocorrForm> bench(autocorrelation);
  QString sheet = steps(300, 3);
  sheet.replace(QStringLiteral("\t3.375\t"), QStringLiteral("\t\t"));
  bench.sheet(sheet);
  TautocorrForm* w = bench.run();
  ASSERT_TRUE(w && w->columns);
  std::vector<TarrayD> series(4);
  TarrayI lengths(4);
  int gaps = 0;
  for (int i = 1; i <= 3; ++i) {
    const Tcolumn& c = *w->columns->columnlist[static_cast<std::size_t>(i - 1)];
    gaps += c.nall - c.n;
    series[static_cast<std::size_t>(i)] = TarrayD(c.nall + 1);
    for (int j = 1; j <= c.nall; ++j)
      series[static_cast<std::size_t>(i)][j] = j < c.vec.length() ? c.vec[j] : missingvalue;
    lengths[i] = c.nall / 2;
  }
  TarrayDD r2, conf2;
  EXPECT_GT(gaps, 0);
  TautocorrForm::correlograms(series, lengths, w->cmax, 3, r2, conf2, {});
  ASSERT_EQ(w->cmax, 150);
  for (int k = 1; k <= 150; ++k)
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(w->cvec2[k][i], r2[k][i]) << k << "," << i;
      EXPECT_EQ(w->confvec2[k][i], conf2[k][i]) << k << "," << i;
    }
  EXPECT_EQ(w->TMSFMXGrid1->cell(3, 2), formatnumber(r2[2][2], 5));
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The graph's objects handed over, made on the pool thread with the correlograms, are those the
// window draws from the correlograms it shows, in each plot style with the band and without.
TEST(longrunsseries, autocorrelationpicturehandedoverasdrawn) {
  taskbench<TautocorrForm> bench(autocorrelation);
  bench.sheet(steps(120, 3));
  TautocorrForm* w = bench.run();
  ASSERT_TRUE(w);
  using Tobject = std::tuple<int, double, double, double, double, Talphacolor, Talphacolor, int>;
  auto picture = [w] {
    const grcontextP grc = w->PaintBox1->graph();
    std::vector<Tobject> objects;
    for (const auto& o : grc->grobjects)
      objects.emplace_back(static_cast<int>(o->otyp), o->x1, o->y1, o->x2, o->y2, o->Color, o->fillColor,
                           static_cast<int>(o->style));
    return std::tuple(objects, grc->legendstringlist ? *grc->legendstringlist : QStringList(), grc->legend,
                      grc->xscalestart, grc->xscaleend, grc->yscalestart, grc->yscaleend);
  };
  for (int style = 0; style < w->plotCombo->count(); ++style)
    for (const bool band : {true, false}) {
      SCOPED_TRACE(style * 2 + band);
      {
        const QSignalBlocker blockstyle(w->plotCombo), blockband(w->confCheck);
        w->plotCombo->setCurrentIndex(style);
        w->confCheck->setChecked(band);
      }
      w->compute();
      ASSERT_TRUE(bench.waitidle());
      const auto handed = picture();
      EXPECT_FALSE(std::get<0>(handed).empty());
      w->columnsplot();
      EXPECT_TRUE(picture() == handed);
    }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The correlogram, spectrum and scalogram the window shows, run to the end, are the routines' in the
// foreground on the similarities of the same rows.
TEST(longrunsseries, mantelcorrelogramtotheendasintheforeground) {
  taskbench<TmantelcorrForm> bench(mantelcorrelogram);
  bench.sheet(steps(60, 4));
  TmantelcorrForm* w = bench.run();
  ASSERT_TRUE(w && w->arr && w->computed);
  Tmantelcorrelogram ref;
  std::int32_t err = 0;
  distanceindices(distancelist::withoutmixed)[static_cast<std::size_t>(w->indexCombo->currentIndex())]
      .similarity(w->arr->arr, ref.cmat, 60, 4, err, distanceoptions{});
  ASSERT_EQ(err, 0);
  double last = -1;
  bool ascending = true;
  TmantelcorrForm::correlograms(60, ref, [&](double done, double total) {
    ascending = ascending && done > last && done < total;
    last = done;
  });
  EXPECT_TRUE(ascending);
  ASSERT_EQ(w->r.length(), ref.r.length());
  for (std::ptrdiff_t k = 1; k < ref.r.length(); ++k)
    EXPECT_EQ(w->r[k], ref.r[k]) << k;
  for (std::ptrdiff_t k = 1; k < ref.specy.length(); ++k)
    EXPECT_EQ(w->specy[k], ref.specy[k]) << k;
  for (int d = 1; d <= 60; ++d)
    for (int m = 1; m <= 60; ++m)
      EXPECT_EQ(w->w2[d][m], ref.w2[d][m]) << d << "," << m;
  EXPECT_EQ(w->minsim, ref.minsim);
  EXPECT_EQ(w->maxsim, ref.maxsim);
  EXPECT_TRUE(bench.messages().messages.empty());
}

}  // namespace test_longrunsseries
