#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <vector>

#include "analyses/spatial/corrlengthUnit.h"
#include "analyses/spatial/kerneldens2dUnit.h"
#include "analyses/spatial/mstUnit.h"
#include "analyses/spatial/pointsimulation.h"
#include "analyses/spatial/ripleyUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "numlib/descriptivestats.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_pointsimulation {

const QString ripley = "Geometry/Point pattern analysis (2D)/Ripley's K";
const QString corrlength = "Geometry/Point pattern analysis (2D)/Correlation length analysis";
const QString spantree = "Geometry/Point pattern analysis (2D)/Minimal Spanning Tree";
const QString kernel = "Geometry/Point pattern analysis (2D)/Kernel density";

// The first 40 rows of R's quakes: write.table(quakes[1:40, c("long", "lat")]).
QString quakes() { return filesheet("quakes40.txt", "\t-\t-"); }

QStringList row(const Tresultgrid* g, int r) {
  QStringList l;
  for (int c = 0; c < g->colcount(); ++c)
    l << g->cell(c, r);
  return l;
}

QStringList column(const Tresultgrid* g, int c, int from, int to) {
  QStringList l;
  for (int r = from; r <= to; ++r)
    l << g->cell(c, r);
  return l;
}

std::vector<const grobject*> objects(grcontextP grc, otype kind) {
  std::vector<const grobject*> v;
  for (const auto& o : grc->grobjects)
    if (o->otyp == kind) v.push_back(o.get());
  return v;
}

// A task held on a latch until release, counting its runs.
struct latch {
  std::promise<void> opened;
  std::shared_future<void> gate = opened.get_future().share();
  std::atomic<int> runs{0};
  std::function<void()> hook() {
    return [this] {
      ++runs;
      gate.wait();
    };
  }
  void release() { opened.set_value(); }
};

// Every x equal: the simulation windows refuse the zero area and stay hidden; the kernel density
// window opens with a radius of 0, which it refuses, as it refuses any radius not above 0.
TEST(pointsimulation, zeroareaandinvalidradius) {
  const QString sheet = columnsheet({{"x", {"3", "3", "3"}}, {"y", {"1", "2", "5"}}});
  for (const QString& path : {ripley, corrlength, spantree}) {
    SCOPED_TRACE(path.toStdString());
    workbench bench;
    bench.fill(sheet, 3, 1);
    ASSERT_TRUE(bench.select("all"));
    ASSERT_EQ(bench.command(path).status, workbench::outcome::ran);
    ASSERT_TRUE(bench.waitidle());
    ASSERT_EQ(bench.messages().messages.size(), 1u);
    EXPECT_EQ(bench.messages().messages[0].text, "Zero area");
    EXPECT_TRUE(!bench.commandwindow() || !bench.commandwindow()->isVisible());
  }
  commandbench<Tkerneldens2dForm> bench(kernel);
  bench.sheet(sheet);
  Tkerneldens2dForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->radiusEdit->text(), "0");
  for (const char* radius : {"0", "-1", "x", ""}) {
    SCOPED_TRACE(radius);
    bench.messages().clear();
    bench.setoption("radiusEdit", radius);
    ASSERT_TRUE(bench.click("computeButton"));
    EXPECT_FALSE(w->processing);
    ASSERT_TRUE(bench.waitidle());
    ASSERT_EQ(bench.messages().messages.size(), 1u);
    EXPECT_EQ(bench.messages().messages[0].text, "Invalid value for radius");
    EXPECT_FALSE(w->computed);
  }
}

// Ripley's K of the 40 quakes: area and distances from the widened rectangle, K with the edge
// correction against an independent computation.
TEST(ripley, quakes) {
  commandbench<TripleyForm> bench(ripley);
  bench.sheet(quakes());
  TripleyForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Ripley's K");
  EXPECT_EQ(w->curveCombo->currentText(), "L(d) - d");
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "L(d)-d");
  EXPECT_EQ(w->areaEdit->text(), "385.94");
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->rowcount(), 101);
  EXPECT_EQ(row(g, 0), QStringList({"d", "K(d)", "L(d)", "L(d)-d", "K(d) 2.5%", "K(d) 97.5%", "L(d) 2.5%",
                                    "L(d) 97.5%"}));
  // numpy: the rectangle widened by 1.001, d_50 = 50 x (shorter side / 2) / 100, K with A = 385.94.
  EXPECT_EQ(row(g, 50).mid(0, 4), QStringList({"4.8098", "151.22", "6.938", "2.1282"}));
  EXPECT_EQ(row(g, 1).mid(0, 4), QStringList({"0.096196", "0", "0", "-0.096196"}));
  // numpy: each pair weighted by 1 / (share of the circle of radius d_ij about point i inside the
  // rectangle, from 20,000 evenly spaced angles), counted where d_ij < d_k, times A / N^2.
  const double expected[100] = {
      0,         2.412125,  3.8594,    6.271525,  7.7188,    9.6485,    12.060625, 16.650196, 17.132621,
      20.027171, 21.474446, 25.015971, 27.730316, 29.177591, 30.142441, 33.062727, 35.957277, 37.897059,
      40.486337, 43.677303, 48.809853, 52.426598, 55.803573, 57.733273, 59.662973, 64.172937, 67.519622,
      72.280043, 76.621868, 80.555556, 83.556112, 88.558379, 92.159936, 96.019336, 101.42927, 102.99751,
      106.32436, 111.26723, 112.7328,  116.92316, 121.20222, 124.74999, 129.61839, 134.76762, 136.09389,
      138.06336, 140.73768, 141.73503, 146.83139, 151.2217,  152.25935, 155.94234, 160.13953, 163.92364,
      168.27958, 173.30864, 175.25251, 178.60692, 182.75897, 188.1331,  192.35668, 197.30789, 203.56084,
      207.55861, 212.18729, 215.54392, 218.32625, 222.91307, 226.56891, 228.11753, 230.04168, 231.91557,
      233.98631, 237.54431, 239.52409, 240.47166, 244.26751, 244.26751, 245.22331, 247.48577, 252.54565,
      254.69553, 256.58574, 256.58574, 261.79692, 262.76532, 269.14168, 273.67035, 276.98815, 279.12662,
      280.27467, 285.90306, 290.47512, 290.47512, 293.94286, 299.58363, 300.70357, 303.03511, 306.12823,
      308.52168};
  for (int k = 1; k <= 100; ++k)
    EXPECT_NEAR(w->kd[k], expected[k - 1], 1e-4 * expected[k - 1]) << k;
  for (int k = 1; k <= 100; ++k)
    EXPECT_LE(w->kdlo[k], w->kdhi[k]) << k;
  // Under complete spatial randomness K(d) is about pi d^2 (a loose check of the envelope).
  EXPECT_LT(w->kdlo[100], M_PI * w->dist[100] * w->dist[100]);
  EXPECT_GT(w->kdhi[100], M_PI * w->dist[100] * w->dist[100]);

  // Twice the area doubles K; an area that is no positive number keeps the last one.
  const double k50 = w->kd[50];
  bench.setoption("areaEdit", "771.88");
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(bench.waitidle());
  EXPECT_NEAR(w->kd[50], 2 * k50, 1e-9 * k50);
  for (const char* area : {"0", "-3", "x"}) {
    bench.setoption("areaEdit", area);
    ASSERT_TRUE(bench.click("computeButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_NEAR(w->kd[50], 2 * k50, 1e-9 * k50) << area;
  }
  EXPECT_TRUE(bench.messages().messages.empty());

  // The three curves, as graph or as points.
  bench.setoption("curveCombo", "K(d)");
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "K(d)");
  auto lines = objects(w->PaintBox1->graph(), otype::Polyline);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0]->pointlisty[49], w->kd[50]);
  EXPECT_EQ(lines[1]->Color, 0xFFFF0000u);
  bench.setoption("curveCombo", "L(d)");
  EXPECT_DOUBLE_EQ(objects(w->PaintBox1->graph(), otype::Polyline)[0]->pointlisty[49],
                   std::sqrt(w->kd[50] / M_PI));
  bench.setoption("confCheck", "false");
  bench.setoption("plotCombo", "Points");
  EXPECT_TRUE(objects(w->PaintBox1->graph(), otype::Polyline).empty());
  EXPECT_EQ(objects(w->PaintBox1->graph(), otype::Dot).size(), 100u);
}

// The simulations repeat from the reseeded generator; while they run the window is busy and replots
// with the envelope it has (zeros on the first run).
// Coordinates whose rectangle's area overflows: a message naming the span, no "INF" in the Area box.
TEST(ripley, areatoolarge) {
  commandbench<TripleyForm> bench(ripley);
  bench.sheet(
      columnsheet({{"x", {"0", "1e300", "5e299", "2e299"}}, {"y", {"0", "1e300", "3e299", "7e299"}}}));
  TripleyForm* w = bench.run();
  bench.waitidle();
  EXPECT_FALSE(w && w->isVisible());
  ASSERT_EQ(bench.messages().texts().size(), 1u);
  const QString m = bench.messages().texts().front();
  EXPECT_TRUE(m.startsWith("Error: The points span 1") && m.contains("E300 by 1") &&
              m.endsWith("E300: their area is too large for this computation"))
      << m.toStdString();
}

TEST(ripley, simulationtask) {
  std::vector<double> first;
  for (int run = 0; run < 2; ++run) {
    commandbench<TripleyForm> bench(ripley);
    bench.sheet(quakes());
    setrandomseed(-2);
    TripleyForm* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    std::vector<double> envelope;
    for (int k = 1; k <= 100; ++k)
      envelope.insert(envelope.end(), {w->kdlo[k], w->kdhi[k]});
    if (run == 0)
      first = envelope;
    else
      EXPECT_EQ(envelope, first);
  }

  commandbench<TripleyForm> bench(ripley);
  bench.sheet(quakes());
  ASSERT_TRUE(bench.select("all"));
  latch hold;
  // The window exists before the run, so its task can be held from the first run on.
  auto* w = new TripleyForm(&bench.mainform());
  w->taskhook = hold.hook();
  ASSERT_EQ(bench.command(ripley).status, workbench::outcome::ran);
  ASSERT_EQ(bench.commandwindow(), w);
  bench.processevents();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  // The command again replaces the held run; the new one starts once the held one has ended.
  ASSERT_EQ(bench.command(ripley).status, workbench::outcome::ran);
  bench.processevents();
  EXPECT_EQ(hold.runs, 1);
  for (int k = 1; k <= 100; ++k)
    ASSERT_EQ(w->kdhi[k], 0) << k;
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
  bench.setoption("curveCombo", "K(d)");
  auto lines = objects(w->PaintBox1->graph(), otype::Polyline);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0]->pointlisty[49], w->kd[50]);
  for (double v : lines[2]->pointlisty)
    EXPECT_EQ(v, 0);

  hold.release();
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(hold.runs, 2);
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 101);
  EXPECT_GT(w->kdhi[100], 0);
  EXPECT_TRUE(bench.messages().messages.empty());

  // A failing run shows its fault and leaves the table of the last good one.
  const QStringList before = row(w->TMSFMXGrid1, 50);
  w->taskhook = [] { throw std::bad_alloc(); };
  bench.setoption("areaEdit", "1000");
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(bench.waitidle());
  ASSERT_EQ(bench.messages().messages.size(), 1u);
  EXPECT_EQ(bench.messages().messages[0].text, "Out of memory");
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_EQ(row(w->TMSFMXGrid1, 50), before);
  EXPECT_TRUE(w->close());
}

// K as it was first computed: every pair's weight, each point's pairs sorted by distance, one walk
// over the distances. The window's K must give the same numbers.
void formerripley(const TarrayD& x, const TarrayD& y, TarrayD& kd, const TarrayD& dist, std::int32_t N,
                  std::int32_t bins, double A, const Tstudyrect& r) {
  const double twopi = 6.283185307179586;
  for (std::int32_t k = 1; k <= bins; ++k)
    kd[k] = 0;
  TarrayD d(N), w(N);
  for (std::int32_t i = 1; i <= N; ++i) {
    const double xi = x[i], yi = y[i];
    const double a1 = std::atan((r.maxy - yi) / (xi - r.minx)), a2 = std::atan((yi - r.miny) / (xi - r.minx));
    const double a3 = std::atan((r.maxy - yi) / (r.maxx - xi)), a4 = std::atan((yi - r.miny) / (r.maxx - xi));
    const double a5 = std::atan((xi - r.minx) / (yi - r.miny)), a6 = std::atan((r.maxx - xi) / (yi - r.miny));
    const double a7 = std::atan((xi - r.minx) / (r.maxy - yi)), a8 = std::atan((r.maxx - xi) / (r.maxy - yi));
    std::int32_t m = 0;
    for (std::int32_t j = 1; j <= N; ++j) {
      if (j == i) continue;
      const double dij = std::sqrt((xi - x[j]) * (xi - x[j]) + (yi - y[j]) * (yi - y[j]));
      double u = 0;
      if (xi - dij < r.minx) {
        const double t = std::acos((xi - r.minx) / dij), b = dij * std::sin(t);
        u += (yi + b > r.maxy ? a1 : t) + (yi - b < r.miny ? a2 : t);
      }
      if (xi + dij > r.maxx) {
        const double t = std::acos((r.maxx - xi) / dij), b = dij * std::sin(t);
        u += (yi + b > r.maxy ? a3 : t) + (yi - b < r.miny ? a4 : t);
      }
      if (yi - dij < r.miny) {
        const double t = std::acos((yi - r.miny) / dij), b = dij * std::sin(t);
        u += (xi - b < r.minx ? a5 : t) + (xi + b > r.maxx ? a6 : t);
      }
      if (yi + dij > r.maxy) {
        const double t = std::acos((r.maxy - yi) / dij), b = dij * std::sin(t);
        u += (xi - b < r.minx ? a7 : t) + (xi + b > r.maxx ? a8 : t);
      }
      ++m;
      d[m] = dij;
      w[m] = twopi / (twopi - u);
    }
    sortpair(m, d, w);
    double sum = 0;
    std::int32_t pos = 1;
    for (std::int32_t k = 1; k <= bins; ++k) {
      while (pos <= m && d[pos] < dist[k])
        sum += w[pos++];
      kd[k] += sum;
    }
  }
  for (std::int32_t k = 1; k <= bins; ++k)
    kd[k] *= A / (static_cast<double>(N) * N);
}

void expectsameK(const TarrayD& got, const TarrayD& want, std::int32_t bins) {
  for (std::int32_t k = 1; k <= bins; ++k) {
    // Only the order of the sums differs.
    EXPECT_NEAR(got[k], want[k], 1e-12 * std::abs(want[k])) << k;
    EXPECT_EQ(formatnumber(got[k], 5), formatnumber(want[k], 5)) << k;
  }
}

// The binned K against the former sorted walk: the smallest pattern, coincident points, a lattice
// whose pair distances fall exactly on the distances (not counted there), distances that are not
// evenly spaced, random patterns in a wide and in a tall rectangle, and points lying on the edges of
// the rectangle (the bounding box itself, not widened), coincident ones among them.
TEST(ripley, sameasformerpath) {
  struct Tcase {
    const char* name;
    std::vector<std::pair<double, double>> points;
    bool evengrid;
    bool onborder = false;
  };
  std::vector<Tcase> cases = {
      {"two points", {{0, 0}, {3, 4}}, true},
      {"three with two coincident", {{1, 1}, {1, 1}, {4, 2}}, true},
      {"lattice", {}, true},
      {"lattice, uneven distances", {}, false},
      {"random 300", {}, true},
      {"random 300, uneven distances", {}, false},
      {"tall random 200", {}, true},
      {"on the edges",
       {{0, 1},
        {0, 1},
        {0, 2.5},
        {10, 3},
        {10, 0.5},
        {4, 0},
        {6.5, 0},
        {6.5, 0},
        {2, 4},
        {7, 4},
        {5, 2},
        {3, 1.5}},
       true,
       true},
      {"one on each edge", {{0, 2}, {5, 3}, {6, 1.5}, {2.5, 1}}, true, true},
  };
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      cases[2].points.emplace_back(i, j);
      cases[3].points.emplace_back(i, j);
    }
  setrandomseed(-5);
  for (int i = 0; i < 300; ++i) {
    const double px = 30 * uniformrandom(), py = 10 * uniformrandom();
    // Rounded to a coarse grid, so that many pairs share a distance.
    cases[4].points.emplace_back(std::round(px * 4) / 4, std::round(py * 4) / 4);
    cases[5].points.emplace_back(px, py);
  }
  for (int i = 0; i < 200; ++i) {
    const double px = 3 * uniformrandom();
    cases[6].points.emplace_back(px, 40 * uniformrandom());
  }
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t N = static_cast<std::int32_t>(c.points.size());
    TarrayD x(N + 1), y(N + 1);
    for (std::int32_t i = 1; i <= N; ++i) {
      x[i] = c.points[i - 1].first;
      y[i] = c.points[i - 1].second;
    }
    Tstudyrect r = studyrectangle(x, y, N);
    if (c.onborder) {
      r.minx = *std::min_element(x.begin() + 1, x.end());
      r.maxx = *std::max_element(x.begin() + 1, x.end());
      r.miny = *std::min_element(y.begin() + 1, y.end());
      r.maxy = *std::max_element(y.begin() + 1, y.end());
      r.A = (r.maxx - r.minx) * (r.maxy - r.miny);
    }
    const double dmax = std::min(r.maxx - r.minx, r.maxy - r.miny) / 2;
    for (std::int32_t bins : {1, 20, 100}) {
      TarrayD dist(bins + 1), got(bins + 1), want(bins + 1);
      for (std::int32_t k = 1; k <= bins; ++k)
        dist[k] = c.evengrid ? k * dmax / bins : dmax * k * k / (static_cast<double>(bins) * bins);
      if (c.evengrid && N == 121)  // the lattice: the distances 0.25, 0.5, ... hit pair distances exactly
        for (std::int32_t k = 1; k <= bins; ++k)
          dist[k] = k * (5.0 / bins);
      TripleyForm::computeripley(x, y, got, dist, N, bins, r.A, r);
      formerripley(x, y, want, dist, N, bins, r.A, r);
      expectsameK(got, want, bins);
    }
  }
}

// The window with missing cells and its envelope: K of the complete pairs, and the 400 simulations,
// computed side by side, giving the envelope of the former one-after-the-other run.
TEST(ripley, windowsameasformerpath) {
  QStringList xs, ys;
  setrandomseed(-9);
  for (int i = 0; i < 60; ++i) {
    xs << (i % 7 == 3 && i < 59 ? QString() : QString::number(20 * uniformrandom(), 'g', 6));
    ys << (i % 11 == 5 && i < 59 ? QString() : QString::number(8 * uniformrandom(), 'g', 6));
  }
  commandbench<TripleyForm> bench(ripley);
  bench.sheet(columnsheet({{"x", xs}, {"y", ys}}));
  setrandomseed(-3);
  TripleyForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  ASSERT_TRUE(bench.messages().messages.empty()) << bench.messages().messages[0].text.toStdString();

  TarrayD x(61), y(61);
  std::int32_t N = 0;
  for (int i = 0; i < 60; ++i)
    if (!xs[i].isEmpty() && !ys[i].isEmpty()) {
      ++N;
      x[N] = xs[i].toDouble();
      y[N] = ys[i].toDouble();
    }
  ASSERT_EQ(w->N, N);
  const Tstudyrect r = studyrectangle(x, y, N);
  TarrayD want(101);
  formerripley(x, y, want, w->dist, N, 100, w->A, r);
  expectsameK(w->kd, want, 100);

  setrandomseed(-3);
  TarrayDD sims(401, 101);
  TarrayD rx(N + 1), ry(N + 1), k(101), lo(101), hi(101);
  for (int s = 1; s <= 400; ++s) {
    randompoints(r, N, rx, ry);
    formerripley(rx, ry, k, w->dist, N, 100, w->A, r);
    for (int j = 1; j <= 100; ++j)
      sims[s][j] = k[j];
  }
  simulationenvelope(sims, 400, 100, 10, 390, lo, hi);
  expectsameK(w->kdlo, lo, 100);
  expectsameK(w->kdhi, hi, 100);
}

// The pair distances and the spanning-tree edges of the 40 quakes, binned by the window's rule.
TEST(distancepattern, quakes) {
  {
    commandbench<TcorrlengthForm> bench(corrlength);
    bench.sheet(quakes());
    TcorrlengthForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->distLabel->text(), "8.834");
    ASSERT_TRUE(bench.waitidle());
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_EQ(w->windowTitle(), "Correlation length analysis");
    const Tresultgrid* g = w->TMSFMXGrid1;
    ASSERT_EQ(g->rowcount(), 101);
    EXPECT_EQ(row(g, 0), QStringList({"d", "f(d)", "f(d) 2.5%", "f(d) 97.5%", "f(d) mean"}));
    // numpy: pdist binned by Trunc(100 s / D + 1), D = half the diagonal = 13.8835; 208 of the 780
    // distances lie beyond it.
    EXPECT_EQ(column(g, 1, 1, 5), QStringList({"3", "5", "7", "3", "9"}));
    EXPECT_EQ(g->cell(0, 1), "0.069418");
    double counted = 0;
    for (int k = 1; k <= 100; ++k) {
      counted += w->fd[k];
      EXPECT_LE(w->fdlo[k], w->fdhi[k]);
    }
    EXPECT_EQ(counted, 780 - 208);
    EXPECT_GE(w->p, 0.001);
    EXPECT_LE(w->p, 1);
    EXPECT_EQ(w->pLabel->text(), formatnumber(w->p, 4));
    EXPECT_EQ(w->expLabel->text(), formatnumber(w->csr_sbar, 4));
    EXPECT_NE(w->expLabel->text(), "-");
  }
  commandbench<TmstForm> bench(spantree);
  bench.sheet(quakes());
  TmstForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->distLabel->text(), "1.398");
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(w->windowTitle(), "Minimal Spanning Tree analysis");
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->rowcount(), 11);
  EXPECT_EQ(row(g, 0), QStringList({"d", "m(d)", "m(d) 2.5%", "m(d) 97.5%", "m(d) mean"}));
  // scipy minimum_spanning_tree(squareform(pdist)) edge lengths, D = diagonal / 8 = 3.47088; 2 of
  // the 39 beyond it.
  EXPECT_EQ(column(g, 1, 1, 10), QStringList({"9", "6", "4", "7", "3", "4", "1", "0", "1", "2"}));
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "f(d)");
  EXPECT_GE(w->p, 0.001);
  EXPECT_LE(w->p, 1);

  // Residuals take the simulated mean off every curve; the expected mean is then the zero line.
  bench.setoption("residCheck", "true");
  bench.setoption("meanCheck", "true");
  const auto lines = objects(w->PaintBox1->graph(), otype::Polyline);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0]->pointlisty[0], w->fd[1] - w->fdmean[1]);
  const auto zero = objects(w->PaintBox1->graph(), otype::Line);
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0]->y1, 0);
  EXPECT_EQ(zero[0]->Color, 0xFF0000FFu);
  bench.setoption("confCheck", "false");
  EXPECT_EQ(objects(w->PaintBox1->graph(), otype::Polyline).size(), 1u);
}

// Two points: one distance and one edge, both the full diagonal and so past the last bin; the
// mean is that distance.
TEST(distancepattern, twopoints) {
  const QString sheet = columnsheet({{"x", {"0", "3"}}, {"y", {"0", "4"}}});
  {
    commandbench<TcorrlengthForm> bench(corrlength);
    bench.sheet(sheet);
    TcorrlengthForm* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(w->distLabel->text(), "5");
    EXPECT_EQ(w->D, 2.5);
    for (int k = 1; k <= 100; ++k)
      EXPECT_EQ(w->fd[k], 0);
    EXPECT_GE(w->p, 0.001);
    EXPECT_LE(w->p, 1);
  }
  commandbench<TmstForm> bench(spantree);
  bench.sheet(sheet);
  TmstForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->distLabel->text(), "5");
  EXPECT_EQ(w->D, 0.625);
}

// The bin rule at its edges: a distance below D falls in the last bin, one at D in none.
TEST(distancepattern, binedges) {
  TarrayD x(3), y(3), kd(5), dist(5);
  x[1] = 0;
  x[2] = 4;
  double sbar = 0;
  TcorrlengthForm::computecorr(x, y, 2, 4, 4, kd, dist, sbar);
  EXPECT_EQ(elements(kd), std::vector<double>({0, 0, 0, 0}));
  EXPECT_EQ(elements(dist), std::vector<double>({0.5, 1.5, 2.5, 3.5}));
  x[2] = 3.9999999;
  TcorrlengthForm::computecorr(x, y, 2, 4, 4, kd, dist, sbar);
  EXPECT_EQ(elements(kd), std::vector<double>({0, 0, 0, 1}));
  // The spanning tree of the unit square: three sides, no diagonal.
  TarrayD px(5), py(5), md(3), mdist(3);
  const double xs[] = {0, 1, 1, 0}, ys[] = {0, 0, 1, 1};
  for (int i = 1; i <= 4; ++i) {
    px[i] = xs[i - 1];
    py[i] = ys[i - 1];
  }
  Tspantreebuffers buffers;
  double mbar = 0;
  TmstForm::computemst(px, py, 4, 2, 2, md, mdist, mbar, buffers);
  EXPECT_DOUBLE_EQ(mbar, 1);
  EXPECT_EQ(elements(md), std::vector<double>({0, 3}));
}

// The simulations of Ripley's K and of the two distance windows, on one worker, on two and on more
// workers than the machine has cores, are those of one loop drawing and computing pattern after
// pattern from the same seed, over several batches and a part one; the generator ends in the same
// state.
TEST(pointsimulation, simulationsasoneloop) {
  using Tvalues = std::vector<double>;  // what one pattern gives: its counts (or K) and mean
  const std::int32_t N = 300;
  TarrayD px(N + 1), py(N + 1);
  for (std::int32_t i = 1; i <= N; ++i) {
    px[i] = std::fmod(i * 0.618034, 1.0) * 20;
    py[i] = std::fmod(i * 0.414214 + std::sin(i), 1.0) * 10;
  }
  const Tstudyrect rect = studyrectangle(px, py, N);
  struct simulated {
    const char* name;
    // The patterns 1..nsim as the window's task simulates them.
    std::function<std::vector<Tvalues>(std::int32_t nsim, const std::function<void(std::int32_t)>& progress)>
        simulate;
    // One pattern as the loop computes it.
    std::function<Tvalues(const TarrayD& x, const TarrayD& y)> one;
  };
  std::vector<simulated> kinds;
  const Tdistancekind distancekinds[] = {{false, 0.5, 12, "f(d)", false}, {true, 0.125, 10, "m(d)", true}};
  for (const Tdistancekind& kind : distancekinds) {
    const std::int32_t bins = kind.defaultbins;
    const double D = std::hypot(rect.rangex, rect.rangey) * kind.diagonalshare;
    kinds.push_back({kind.counts,
                     [=](std::int32_t nsim, const std::function<void(std::int32_t)>& progress) {
                       TarrayDD counts(nsim + 1, bins + 1);
                       TarrayD means(nsim + 1);
                       TmstForm::simulatedistances(kind, nsim, N, D, bins, rect, counts, means, progress);
                       std::vector<Tvalues> v(nsim + 1);
                       for (std::int32_t s = 1; s <= nsim; ++s) {
                         for (std::int32_t k = 1; k <= bins; ++k)
                           v[s].push_back(counts[s][k]);
                         v[s].push_back(means[s]);
                       }
                       return v;
                     },
                     [=](const TarrayD& x, const TarrayD& y) {
                       TarrayD c(bins + 1), d(bins + 1);
                       Tspantreebuffers buffers;
                       double mean = 0;
                       if (kind.spanningtree)
                         TmstForm::computemst(x, y, N, D, bins, c, d, mean, buffers);
                       else
                         TmstForm::computecorr(x, y, N, D, bins, c, d, mean);
                       Tvalues v(c.begin() + 1, c.end());
                       v.push_back(mean);
                       return v;
                     }});
  }
  const std::int32_t kbins = 100;
  TarrayD dist(kbins + 1);
  for (std::int32_t k = 1; k <= kbins; ++k)
    dist[k] = k * std::min(rect.maxx - rect.minx, rect.maxy - rect.miny) / 2 / kbins;
  kinds.push_back({"K(d)",
                   [&](std::int32_t nsim, const std::function<void(std::int32_t)>& progress) {
                     const TarrayDD K =
                         TripleyForm::simulateripley(nsim, dist, N, kbins, rect.A, rect, progress);
                     std::vector<Tvalues> v(nsim + 1);
                     for (std::int32_t s = 1; s <= nsim; ++s)
                       v[s].assign(K[s] + 1, K[s] + kbins + 1);
                     return v;
                   },
                   [&](const TarrayD& x, const TarrayD& y) {
                     TarrayD k(kbins + 1);
                     TripleyForm::computeripley(x, y, k, dist, N, kbins, rect.A, rect);
                     return Tvalues(k.begin() + 1, k.end());
                   }});

  for (const int workers : {1, 2, 3 * parallelcores() + 1}) {
    const Tparallelworkers use(workers);
    const std::int32_t nsim = 7 * parallelworkers() + 3;
    for (const simulated& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + " on " + std::to_string(parallelworkers()) + " workers");
      setrandomseed(-2);
      std::atomic<std::int32_t> lastdone{0};
      const std::vector<Tvalues> got = kind.simulate(nsim, [&](std::int32_t done) {
        std::int32_t seen = lastdone.load();
        while (done > seen && !lastdone.compare_exchange_weak(seen, done)) {
        }
      });
      EXPECT_EQ(lastdone, nsim);
      const double next = uniformrandom();

      setrandomseed(-2);
      TarrayD x(N + 1), y(N + 1);
      for (std::int32_t s = 1; s <= nsim; ++s) {
        randompoints(rect, N, x, y);
        ASSERT_EQ(got[s], kind.one(x, y)) << "pattern " << s;
      }
      EXPECT_EQ(uniformrandom(), next);
    }
  }
}

// Only a whole number of one or more is a bin count; any other text keeps the count it had.
TEST(distancepattern, binsedit) {
  struct twin {
    QString path;
    int bins;
  } twins[] = {{corrlength, 100}, {spantree, 10}};
  for (const twin& t : twins) {
    SCOPED_TRACE(t.path.toStdString());
    workbench bench;
    bench.fill(quakes(), 3, 1);
    ASSERT_TRUE(bench.select("all"));
    ASSERT_EQ(bench.command(t.path).status, workbench::outcome::ran);
    ASSERT_TRUE(bench.waitidle());
    auto* w = qobject_cast<Tdistancepatternform*>(bench.commandwindow());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->binsEdit->text(), QString::number(t.bins));
    for (const char* text : {"-5", "0", "x", "2.5"}) {
      bench.set("binsEdit", text);
      ASSERT_TRUE(bench.click("computeButton"));
      ASSERT_TRUE(bench.waitidle());
      EXPECT_EQ(w->BINS, t.bins) << text;
      EXPECT_EQ(w->TMSFMXGrid1->rowcount(), t.bins + 1) << text;
    }
    bench.set("binsEdit", "20");
    ASSERT_TRUE(bench.click("computeButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 21);
    EXPECT_TRUE(bench.messages().messages.empty());
    // A new selection returns to the default count.
    ASSERT_EQ(bench.command(t.path).status, workbench::outcome::ran);
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), t.bins + 1);
  }
}

// Two points, uniform kernel of radius 0.5 on 11 x 11 nodes 1.05 apart: only the corner nodes
// (-0.25, -0.25) and (10.25, 10.25) lie within the radius, each of one point: 1 / (pi 0.25).
TEST(kerneldens, uniformcorners) {
  commandbench<Tkerneldens2dForm> bench(kernel);
  bench.sheet(columnsheet({{"x", {"0", "10"}}, {"y", {"0", "10"}}}));
  Tkerneldens2dForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Kernel density map");
  EXPECT_EQ(w->radiusEdit->text(), "0.5");
  bench.setoption("functionCombo", "Uniform");
  bench.setoption("rowNumberBox", "11");
  bench.setoption("columnNumberBox", "11");
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().messages.empty());
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->rowcount(), 11);
  ASSERT_EQ(g->colcount(), 11);
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) {
      const bool corner = (c == 10 && r == 0) || (c == 0 && r == 10);
      EXPECT_EQ(g->cell(c, r), corner ? "1.27323954473516" : "0") << c << "," << r;
    }
  // The compact kernel's colour scale starts at 0; the table follows the last computed grid.
  EXPECT_EQ(w->PaintBox1->graph()->colorscalemin, 0);
  bench.setoption("rowNumberBox", "20");
  EXPECT_EQ(g->rowcount(), 11);
}

// The Gaussian kernel on the 40 quakes against numpy, and cropping to the hull.
TEST(kerneldens, quakesgaussian) {
  commandbench<Tkerneldens2dForm> bench(kernel);
  bench.sheet(quakes());
  Tkerneldens2dForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->radiusEdit->text(), "1.002");
  bench.setoption("rowNumberBox", "10");
  bench.setoption("columnNumberBox", "10");
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().messages.empty());
  // numpy: sum(exp(-D^2 / (2 r^2))) / (pi r^2) at the nodes minx + (j - 1) side / 9 across and
  // miny + (10 - i) side / 9 up, r = 1.002, side 1.05 x the larger range about the centre.
  const double expected[10][10] = {
      {0.22305069533470423, 0.11211604004658536, 0.00039227144763795912, 1.1177383658169096e-08,
       1.9402361997035236e-15, 6.5408970497839623e-13, 2.0001642064199054e-10, 9.2687820821364174e-10,
       7.6574558293373402e-08, 3.9826371210169479e-08},
      {0.51107436490132141, 0.37527949572148123, 0.0032444531671775956, 2.0942773483180271e-07,
       1.2140455353687578e-11, 1.6725419425694327e-07, 3.9183308814204908e-05, 7.1010433751341661e-05,
       0.0020612328534135495, 0.0011500296109162016},
      {0.23926112216821602, 0.40076803457887861, 0.010821352935433537, 2.7164508875056715e-06,
       9.1671776459365657e-08, 0.00050552696201950882, 0.041817052254129294, 0.061049947069179447,
       0.28792777779482354, 0.21136835751439978},
      {0.10807701435452495, 0.20650846737901504, 0.10756694374464942, 0.00096995937534146846,
       3.4314184580372908e-06, 0.015714862228912139, 0.59792254701829162, 1.4260415712295389,
       0.29153843203612195, 0.29158646721039744},
      {0.0015349308623432119, 0.18845457325098219, 0.49521994900153754, 0.0087276200480329701,
       1.852324755047614e-06, 0.0053308433954227978, 0.49871788398064476, 1.7750334156899272,
       0.43689829152864545, 0.030643320700377435},
      {1.4288101692898103e-05, 0.02173452998401143, 0.18253605903175182, 0.007110042013999467,
       1.4655558775140829e-05, 0.03162503204168067, 0.89785272919916082, 1.3631547043656755,
       0.08525001644001147, 0.0033945061676425936},
      {5.0587543496501027e-08, 0.00010743737850141015, 0.00098961474902645565, 3.9415684759778822e-05,
       9.9397385027908205e-06, 0.030292651882209361, 0.80706489829332406, 0.31112747331766832,
       0.053579870014477692, 0.0029602134643971528},
      {1.2119889077833989e-12, 2.5868764907869961e-09, 2.3855022803996531e-08, 9.6820152234794015e-10,
       1.0091611250352238e-05, 0.02477208435887996, 0.27377613199559425, 0.13859279408590933,
       0.29575982382212657, 0.016347123335703498},
      {1.2625144850422735e-19, 2.6948720974369503e-16, 2.4851256986884203e-15, 2.7928257958934179e-13,
       1.5790270410565716e-07, 0.0003983453073108432, 0.047358352751558669, 0.68301249921586005,
       0.056350366840485569, 0.00040656980466042284},
      {5.6821632301258184e-29, 1.2128742568293092e-25, 1.2630966903976086e-24, 1.8941549613090634e-17,
       1.2934681264682868e-11, 2.3060000116964019e-06, 0.010754522628849558, 0.22930855638169811,
       0.02174020853434027, 9.0990318760687152e-06}};
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 10; ++j)
      EXPECT_NEAR(w->grid[i][j], expected[i - 1][j - 1], 1e-12 * expected[i - 1][j - 1]) << i << "," << j;
  EXPECT_EQ(w->TMSFMXGrid1->cell(0, 0), "0.223050695334704");
  EXPECT_EQ(w->TMSFMXGrid1->cell(7, 4), "1.77503341568993");

  grcontextP grc = w->PaintBox1->graph();
  auto matrix = objects(grc, otype::Matrix);
  ASSERT_EQ(matrix.size(), 1u);
  EXPECT_EQ(matrix[0]->matrix[1][1], w->grid[1][1]);
  bench.setoption("cropCheck", "true");
  bench.setoption("contourCheck", "true");
  matrix = objects(grc, otype::Matrix);
  ASSERT_EQ(matrix.size(), 1u);
  // The bottom left cell's centre lies outside the hull of the points (scipy Delaunay.find_simplex),
  // the top left one and the peak's inside; the scale still starts at the cropped cell's value.
  EXPECT_EQ(matrix[0]->matrix[10][1], missingvalue);
  EXPECT_EQ(matrix[0]->matrix[1][1], w->grid[1][1]);
  EXPECT_EQ(matrix[0]->matrix[5][8], w->grid[5][8]);
  EXPECT_EQ(grc->colorscalemin, w->grid[10][1]);
  EXPECT_EQ(grc->colorscalemax, w->grid[5][8]);
  EXPECT_TRUE(grc->colorscale);
  EXPECT_FALSE(objects(grc, otype::Polyline).empty());
  EXPECT_EQ(grc->xscalestart, w->minx);
  EXPECT_EQ(grc->yscaleend, w->maxy);
}

// A row without its x between two others: each point wears its own row's label, group and colour.
// The plot is white until the first density; while the density runs the check boxes do nothing and
// the window does not close.
TEST(kerneldens, ownrowsandbusy) {
  workbench bench;
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/kernelrows.dat")));
  ASSERT_TRUE(bench.select("all"));
  auto* w = new Tkerneldens2dForm(&bench.mainform());
  latch hold;
  w->taskhook = hold.hook();
  ASSERT_EQ(bench.command(kernel).status, workbench::outcome::ran);
  ASSERT_EQ(bench.commandwindow(), w);
  bench.processevents();
  EXPECT_TRUE(bench.messages().messages.empty());
  ASSERT_EQ(w->arrM, 3);
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_TRUE(grc->grobjects.empty());
  const QImage bitmap = grc->bitmap;
  ASSERT_FALSE(bitmap.isNull());
  bool white = true;
  for (int yy = 0; yy < bitmap.height() && white; ++yy)
    for (int xx = 0; xx < bitmap.width() && white; ++xx)
      white = bitmap.pixel(xx, yy) == 0xFFFFFFFFu;
  EXPECT_TRUE(white);

  ASSERT_TRUE(bench.click("computeButton"));
  bench.processevents();
  EXPECT_TRUE(w->processing);
  for (const char* check : {"dataCheck", "labelsCheck", "convexhullCheck"})
    ASSERT_TRUE(bench.set(check, "true"));
  EXPECT_TRUE(grc->grobjects.empty());
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  hold.release();
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(bench.messages().messages.empty());

  QStringList labels;
  for (const grobject* t : objects(grc, otype::Txt))
    if (t->visible) labels << t->text;
  EXPECT_EQ(labels, QStringList({"r1", "r3", "r4"}));
  // Rows 1, 3 and 4 are group a: one hull, in the colour of its first row.
  const auto hulls = objects(grc, otype::Polygon);
  ASSERT_EQ(hulls.size(), 1u);
  EXPECT_EQ(hulls[0]->pointlistx.size(), 3u);
  EXPECT_EQ(hulls[0]->Color, 0xFFFF0000u);
  EXPECT_EQ(objects(grc, otype::Dot).size(), 3u);
  EXPECT_TRUE(w->close());
}

}  // namespace test_pointsimulation
