#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>

#include "analyses/timeseries/pointeventsUnit.h"
#include "analyses/timeseries/pointperiodsUnit.h"
#include "app/bottompanel.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/descriptivestats.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pointevents {

const QString spectrum = "Timeseries/Spectral analysis/Point events spectrum";
const QString pointevents = "Timeseries/Point events";

QStringList texts(std::initializer_list<double> values) {
  QStringList cells;
  for (double v : values)
    cells << formatnumber(v, 15);
  return cells;
}

QStringList row(const Tresultgrid& g, int r) {
  QStringList cells;
  for (int c = 0; c < g.colcount(); ++c)
    cells << g.cell(c, r);
  return cells;
}

QString lasterror(workbench& bench) {
  return bench.messages().messages.empty() ? QString() : bench.messages().messages.back().text;
}

QStringList reportlines(const Treportview& r) { return r.plaintext().split("\r\n", Qt::SkipEmptyParts); }

// The ten event times of tests/data/eventtimes.txt. Expected rows: R circular, rho.circular and
// mean.circular of the phases (t - t1) 2 pi / p, the mean times p / (2 pi) + t1, at the trial
// periods m + i (T/3 - m) / 500; with the wrapping correction the same by hand with the weights
// M / (M + 1) on the phases below U.
TEST(pointspectrum, agreeswithcircularstatistics) {
  commandbench<TpointspectrumForm> bench(spectrum);
  bench.sheet(filesheet("eventtimes.txt", "\t-"));
  TpointspectrumForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Point events spectrum");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 501);
  EXPECT_EQ(row(g, 0), (QStringList{"Period", "R", "95% level", "Phase"}));
  EXPECT_EQ(g.cell(1, 1), "0.684317");
  EXPECT_EQ(g.cell(3, 1), "1.33175");
  EXPECT_EQ(g.cell(1, 250), "0.247572");

  bench.setoption("wrapCheck", "false");
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(row(g, 1).mid(0, 2), (QStringList{"1.52831", "0.680588"}));
  EXPECT_EQ(g.cell(3, 1), "1.33257");
  EXPECT_EQ(row(g, 250).mid(0, 2), (QStringList{"3.04444", "0.210872"}));
  EXPECT_EQ(g.cell(3, 250), "0.497549");
  EXPECT_EQ(row(g, 500).mid(0, 2), (QStringList{"4.56667", "0.104442"}));
  EXPECT_EQ(g.cell(3, 500), "2.47162");
  // Each level is a value R takes in simulation, in (0, 1].
  for (int r : {1, 250, 500}) {
    const double level = g.cell(2, r).toDouble();
    EXPECT_GT(level, 0);
    EXPECT_LE(level, 1);
  }
  // R, and its level with it, is drawn unless the phases are asked for.
  const grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->ylabeltext, "R");
  bench.setoption("phaseCheck", "true");
  EXPECT_EQ(grc->ylabeltext, "Phase");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The level at each period is the 950th of its 1000 simulated R, the simulations drawn from the
// shared generator in the order the computation draws them; k = 2 and 3 series run from 0 to T.
TEST(pointspectrum, levelisthe950thsimulatedR) {
  const TarrayD vec = [] {
    TarrayD v(11);
    const double t[] = {1.3, 2.9, 4.1, 6.2, 7.4, 9.0, 10.7, 12.2, 13.1, 15.0};
    for (int i = 1; i <= 10; ++i)
      v[i] = t[i - 1];
    return v;
  }();
  const std::int32_t N = 10;
  const double T = vec[N] - vec[1], m = T / (N - 1);
  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    setrandomseed(-7);
    Tpointspectrum run;
    std::vector<std::int32_t> reports;
    TpointspectrumForm::compute2(vec, N, k, true, run, [&](std::int32_t sim) { reports.push_back(sim); });
    ASSERT_EQ(run.specN, 500);
    EXPECT_EQ(reports.size(), 20u);
    EXPECT_EQ(reports.front(), 50);

    setrandomseed(-7);
    std::vector<std::vector<double>> sims(501);
    TarrayD s(N + 1);
    for (int sim = 0; sim < 1000; ++sim) {
      TpointspectrumForm::simulatedseries(N, T, k, s);
      if (k > 1) {
        EXPECT_EQ(s[1], 0);
        EXPECT_DOUBLE_EQ(s[N], T);
      }
      for (std::int32_t i = 1; i <= 500; ++i) {
        const double p = m + i * (T / 3 - m) / 500;
        const double M = std::trunc(T / p), U = (T - M * p) * 6.283185307179586 / p;
        double r = 0, angle = 0;
        TpointspectrumForm::meanvector(&s[0], N, 0, p, M, U, true, r, angle);
        sims[i].push_back(r);
      }
    }
    for (std::int32_t i = 1; i <= 500; ++i) {
      std::sort(sims[i].begin(), sims[i].end());
      ASSERT_EQ(run.sigvec[i], sims[i][949]) << i;
    }
  }
}

// R and the mean angle as first computed: the library's sine and cosine of each event's phase, summed
// in event order.
void formermeanvector(const TarrayD& t, std::int32_t N, double origin, double p, double M, double U,
                      bool wrap, double& R, double& angle) {
  const double twopi = 6.283185307179586, light = M / (M + 1);
  double S = 0, C = 0, W = 0;
  for (std::int32_t l = 1; l <= N; ++l) {
    const double a = (t[l] - origin) * twopi / p;
    const double theta = a - twopi * std::trunc(a / twopi);
    const double w = wrap && theta < U ? light : 1.0;
    S += w * std::sin(theta);
    C += w * std::cos(theta);
    W += w;
  }
  R = std::sqrt(S / W * (S / W) + C / W * (C / W));
  angle = std::atan2(S / W, C / W);
}

// The spectrum's R and phase equal those of the former computation to far more than the six digits
// shown: the smallest series, tied times, a series longer than one block of angles and not a whole
// number of blocks, with and without the wrapping correction.
TEST(pointspectrum, sameasformerpath) {
  std::vector<std::pair<const char*, std::vector<double>>> cases = {
      {"four events", {0.5, 1.25, 3.0, 4.0}},
      {"ties", {1, 1, 2, 2, 2, 3.5, 3.5, 7, 9, 9, 9, 12}},
      {"1000 events, not a whole number of blocks", {}},
  };
  setrandomseed(-11);
  double t = 3;
  for (int i = 0; i < 1000; ++i) {
    t += 0.2 + uniformrandom();
    cases[2].second.push_back(t);
  }
  for (const auto& [name, times] : cases) {
    SCOPED_TRACE(name);
    const std::int32_t N = static_cast<std::int32_t>(times.size());
    TarrayD vec(N + 1);
    for (std::int32_t i = 1; i <= N; ++i)
      vec[i] = times[i - 1];
    for (bool wrap : {true, false}) {
      Tpointspectrum run;
      setrandomseed(-4);
      TpointspectrumForm::compute2(vec, N, 1, wrap, run, [](std::int32_t) {});
      ASSERT_EQ(run.specN, 500);
      const double T = vec[N] - vec[1];
      for (std::int32_t i = 1; i <= 500; ++i) {
        const double p = run.periodvec[i];
        const double M = std::trunc(T / p), U = (T - M * p) * 6.283185307179586 / p;
        double R = 0, angle = 0;
        formermeanvector(vec, N, vec[1], p, M, U, wrap, R, angle);
        const double phase = p / 6.283185307179586 * angle + vec[1];
        EXPECT_NEAR(run.Rvec[i], R, 1e-13) << i;
        EXPECT_NEAR(run.phasevec[i], phase, 1e-12 * std::max(1.0, std::abs(phase))) << i;
        EXPECT_EQ(formatnumber(run.Rvec[i], 6), formatnumber(R, 6)) << i;
        EXPECT_EQ(formatnumber(run.phasevec[i], 6), formatnumber(phase, 6)) << i;
      }
      // The levels: the 950th of the former R of the same simulated series (the short series only,
      // for time).
      if (N > 100) continue;
      setrandomseed(-4);
      std::vector<std::vector<double>> sims(501);
      TarrayD sim(N + 1);
      for (int k = 0; k < 1000; ++k) {
        TpointspectrumForm::simulatedseries(N, T, 1, sim);
        for (std::int32_t i = 1; i <= 500; ++i) {
          const double p = run.periodvec[i];
          const double M = std::trunc(T / p), U = (T - M * p) * 6.283185307179586 / p;
          double r = 0, angle = 0;
          formermeanvector(sim, N, 0, p, M, U, wrap, r, angle);
          sims[i].push_back(r);
        }
      }
      for (std::int32_t i = 1; i <= 500; ++i) {
        std::sort(sims[i].begin(), sims[i].end());
        EXPECT_NEAR(run.sigvec[i], sims[i][949], 1e-13) << i;
        EXPECT_EQ(formatnumber(run.sigvec[i], 6), formatnumber(sims[i][949], 6)) << i;
      }
    }
  }
}

// The block sine and cosine against the library's, over whole and part turns, the quarter-turn
// boundaries and their neighbours.
TEST(pointspectrum, sineandcosineofphases) {
  std::vector<double> angles;
  const double quarter = 1.5707963267948966;
  for (int q = 0; q <= 4; ++q)
    for (double d :
         {0.0, 1e-300, 1e-16, -1e-16, 1e-8, -1e-8, 0.5, -0.5, 0.785398163397448, -0.785398163397448})
      if (q * quarter + d >= 0 && q * quarter + d < 6.283185307179586) angles.push_back(q * quarter + d);
  setrandomseed(-6);
  for (int i = 0; i < 5000; ++i)
    angles.push_back(6.283185307179586 * uniformrandom());
  // One event per angle, at period 2 pi from 0: theta is the angle itself; one at a time gives R = 1
  // and the angle back, in sine and cosine.
  for (double a : angles) {
    TarrayD t(2);
    t[1] = a;
    double R = 0, angle = 0;
    TpointspectrumForm::meanvector(&t[0], 1, 0, 6.283185307179586, 0, 0, false, R, angle);
    EXPECT_NEAR(R, 1, 1e-15) << a;
    EXPECT_NEAR(std::sin(angle), std::sin(a), 1e-15) << a;
    EXPECT_NEAR(std::cos(angle), std::cos(a), 1e-15) << a;
  }
}

// The phase vector as the plain arithmetic of one event after the other: the angle reduced by whole
// quarter turns, the polynomial sine and cosine, the sums in event order. The routine runs these
// loops several events at a time where the processor allows, which must give the same bits.
void plainphasevector(const TarrayD& t, std::int32_t N, double origin, double p, double M, double U,
                      bool wrap, double& R, double& angle) {
  const double twopi = 6.283185307179586, light = M / (M + 1);
  const double twobypi = 6.36619772367581382433e-01, pio2hi = 1.57079632673412561417e+00,
               pio2lo = 6.07710050650619224932e-11;
  const double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
               S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
               S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
               C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
               C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  double S = 0, C = 0, W = 0;
  for (std::int32_t l = 1; l <= N; ++l) {
    const double a = (t[l] - origin) * twopi / p;
    const double theta = a - twopi * std::trunc(a / twopi);
    const int q = static_cast<int>(theta * twobypi + 0.5);
    const double qd = q;
    const double r1 = theta - qd * pio2hi;
    const double r = r1 - qd * pio2lo;
    const double z = r * r;
    const double sr = r + r * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    const double hz = 0.5 * z, w1 = 1.0 - hz;
    const double cr =
        w1 + (((1.0 - w1) - hz) + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6))))));
    const double ss = (q & 1) ? cr : sr, cc = (q & 1) ? sr : cr;
    const double sine = (q & 2) ? -ss : ss, cosine = ((q + 1) & 2) ? -cc : cc;
    const double w = wrap && theta < U ? light : 1.0;
    S += w * sine;
    C += w * cosine;
    W += w;
  }
  S /= W;
  C /= W;
  R = std::sqrt(S * S + C * C);
  angle = std::atan2(S, C);
}

// Bit for bit on short and long series, part blocks, ties, and periods both longer and shorter than
// the span, with and without the wrapping correction.
TEST(pointspectrum, phasevectorsameasplainarithmetic) {
  setrandomseed(-13);
  for (std::int32_t N : {1, 3, 4, 255, 256, 257, 1000, 3001}) {
    TarrayD t(N + 1);
    double x = 2;
    for (std::int32_t i = 1; i <= N; ++i) {
      x += i % 7 == 0 ? 0 : 0.1 + uniformrandom();  // every seventh time ties with the one before
      t[i] = x;
    }
    const double T = t[N] - t[1];
    for (double p : {0.37, 1.0, 6.283185307179586, 17.25, T / 3 + 0.01}) {
      const double M = std::trunc(T / p), U = (T - M * p) * 6.283185307179586 / p;
      for (bool wrap : {false, true}) {
        double R = 0, angle = 0, R0 = 0, angle0 = 0;
        TpointspectrumForm::meanvector(&t[0], N, t[1], p, M, U, wrap, R, angle);
        plainphasevector(t, N, t[1], p, M, U, wrap, R0, angle0);
        EXPECT_EQ(R, R0) << N << " " << p << " " << wrap;
        EXPECT_EQ(angle, angle0) << N << " " << p << " " << wrap;
      }
    }
  }
}

TEST(pointspectrum, refusalsandfourevents) {
  struct refusal {
    std::vector<std::pair<QString, QStringList>> columns;
    QString message;  // empty: shown
  };
  const refusal cases[] = {
      {{{"t", texts({1, 2, 4})}}, "At least 4 event times required"},
      {{{"t", {"1", "", "2", "4"}}}, "At least 4 event times required"},
      {{{"t", texts({1, 2, 3, 4})}, {"u", texts({1, 2, 3, 4})}},
       "One column of event times must be selected"},
      {{{"t", texts({5, 5, 5, 5, 5})}}, "Zero variance in column"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    commandbench<TpointspectrumForm> bench(spectrum);
    bench.sheet(columnsheet(c.columns));
    TpointspectrumForm* w = bench.run();
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(lasterror(bench), c.message);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
  // Four events, unsorted: the mean interval is a third of the span, so every period is that.
  commandbench<TpointspectrumForm> bench(spectrum);
  bench.sheet(columnsheet({{"t", texts({7, 1, 4, 10})}}));
  TpointspectrumForm* w = bench.run();
  ASSERT_TRUE(bench.waitidle());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 501);
  for (int r : {1, 2, 250, 500})
    EXPECT_EQ(w->TMSFMXGrid1->cell(0, r), "3");
}

// While a run is held on its hook the bar and Stop show and the plot check boxes draw nothing; the
// menu and a gamma shape start runs that replace it, so the result shown matches the controls.
TEST(pointspectrum, busywhilerunning) {
  commandbench<TpointspectrumForm> bench(spectrum);
  bench.sheet(filesheet("eventtimes.txt", "\t-"));
  TpointspectrumForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  const QString before = w->TMSFMXGrid1->cell(2, 1);

  std::promise<void> opened;
  std::shared_future<void> gate = opened.get_future().share();
  std::atomic<int> runs{0};
  w->taskhook = [gate, &runs] {
    ++runs;
    gate.wait();
  };
  bench.setoption("wrapCheck", "false");
  bench.processevents();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->ProgressBar1->isVisible());
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  ASSERT_TRUE(bench.select("all"));
  EXPECT_EQ(bench.command(spectrum).status, workbench::outcome::ran);
  const std::size_t objects = w->PaintBox1->graph()->grobjects.size();
  bench.setoption("phaseCheck", "true");
  EXPECT_EQ(w->PaintBox1->graph()->grobjects.size(), objects);
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "R");
  bench.setoption("gamma2Radio", "true");
  bench.processevents();
  EXPECT_EQ(w->TMSFMXGrid1->cell(2, 1), before);

  opened.set_value();
  ASSERT_TRUE(bench.waitidle());
  ASSERT_TRUE(bench.waitidle());
  EXPECT_GE(runs, 2);
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w->ProgressBar1->isVisible());
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "Phase");
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 1), "0.680588");  // unwrapped, as the box now says
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->close());
}

// Evenly spaced events: m = 1, T = 10, no waiting time below m, U = 0. Expected M = 1/e - 0.189/9,
// its deviation 0.2427/3, so Z = -0.34688/0.0809; p = erfc(|Z|/sqrt 2) (scipy: 2 * norm.sf(4.2878)).
TEST(pointevents, evenlyspacedreport) {
  taskbench<TpointeventsForm> bench(pointevents);
  bench.sheet(columnsheet({{"t", texts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}}));
  TpointeventsForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Point events");
  const QStringList lines = reportlines(*w->pointevents_HTMLText);
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], "Density trend (Laplace test)");
  EXPECT_EQ(lines[1], "U:\t0\tp (no trend):\t1");
  EXPECT_EQ(lines[2], "\tp Monte Carlo:\t1");  // every replicate's |U*| reaches 0
  EXPECT_EQ(lines[3], "Exp test for Poisson process");
  EXPECT_EQ(lines[4], "Mean waiting time:\t1");
  EXPECT_EQ(lines[5], "M statistic:\t0");
  EXPECT_EQ(lines[6], "Expected M:\t0.34688\tp (Poisson):\t0.000018049");
  ASSERT_TRUE(lines[7].startsWith("Z:\t-4.2878\tp Monte Carlo:\t"));
  const double mc = lines[7].section('\t', 3).toDouble();
  EXPECT_GT(mc, 0);
  EXPECT_LE(mc, 1);
  EXPECT_TRUE(w->pointevents_HTMLText->text().startsWith(
      "<b>Density trend (Laplace test)</b><br><br><b><i>U</i>:</b><ind x=\"120\">0<ind x=\"200\"><b><i>p</i> "
      "(no "
      "trend):</b><ind x=\"320\">1<br><ind x=\"200\"><b><i>p</i> Monte Carlo:</b><ind x=\"320\">1<br>"))
      << w->pointevents_HTMLText->text().toStdString();
}

// Row order and gaps do not matter, apart from the Monte Carlo values; a clustered series by hand:
// times 0, 1, 1.5, 5, 5.5, 6: m = 1.2, M = (1/5)((1 - 1/1.2) + 3 (1 - 0.5/1.2)) = 0.38333.
TEST(pointevents, orderandhandvalues) {
  auto lines = [](const QStringList& cells) {
    taskbench<TpointeventsForm> bench(pointevents);
    bench.sheet(columnsheet({{"t", cells}}));
    TpointeventsForm* w = bench.run();
    EXPECT_TRUE(w);
    return w ? reportlines(*w->pointevents_HTMLText) : QStringList();
  };
  const QStringList sorted = lines({"0", "1", "1.5", "5", "5.5", "6"});
  const QStringList shuffled = lines({"5.5", "1", "", "6", "0", "5", "1.5"});
  ASSERT_EQ(sorted.size(), 8);
  ASSERT_EQ(shuffled.size(), 8);
  EXPECT_EQ(sorted[4], "Mean waiting time:\t1.2");
  EXPECT_EQ(sorted[5], "M statistic:\t0.38333");
  for (int i : {0, 1, 3, 4, 5, 6})
    EXPECT_EQ(sorted[i], shuffled[i]) << i;
  EXPECT_EQ(sorted[7].section('\t', 0, 2), shuffled[7].section('\t', 0, 2));
}

TEST(pointevents, refusals) {
  const std::pair<std::vector<std::pair<QString, QStringList>>, QString> cases[] = {
      {{{"t", texts({4})}}, "Zero variance in column"},
      {{{"t", texts({3, 3, 3, 3, 3, 3, 3, 3, 3, 3})}}, "Zero variance in column"},
      {{{"t", texts({1, 2, 3})}, {"u", texts({1, 2, 3})}}, "One column must be selected"},
  };
  for (const auto& [columns, message] : cases) {
    SCOPED_TRACE(message.toStdString());
    taskbench<TpointeventsForm> bench(pointevents);
    bench.sheet(columnsheet(columns));
    TpointeventsForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: " + message});
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
}

}  // namespace test_pointevents
