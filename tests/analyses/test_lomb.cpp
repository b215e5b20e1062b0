#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <new>

#include "analyses/timeseries/lombUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/graphprefUnit.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_lomb {

const QString periodogram = "Timeseries/Spectral analysis/Simple periodogram";

struct lombbench : commandbench<TspectralForm> {
  lombbench() : commandbench(periodogram) {}
  TspectralForm* ran(const std::vector<std::pair<QString, QStringList>>& columns) {
    sheet(columnsheet(columns));
    TspectralForm* w = run();
    EXPECT_TRUE(waitidle());
    return w;
  }
  QString last() { return messages().messages.empty() ? QString() : messages().messages.back().text; }
};

QStringList lines(const QString& path, bool header) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  QStringList l = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  if (header && !l.isEmpty()) l.removeFirst();
  return l;
}

// R's Nile, as datasets::Nile holds it.
QStringList nile() { return lines((QString(LUMO_TEST_DATA) + QStringLiteral("/nile.txt")), true); }

QStringList sine() {
  QStringList s;
  for (int i = 1; i <= 100; ++i)
    s << QString::number(std::sin(2 * M_PI * i / 10), 'g', 17);
  return s;
}

QStringList count(int from, int to) {
  QStringList s;
  for (int i = from; i <= to; ++i)
    s << QString::number(i);
  return s;
}

QStringList labels(const TspectralForm* w) {
  return {w->fLabel->text(), w->powLabel->text(), w->pLabel->text(), w->Label001->text(),
          w->Label005->text()};
}

QStringList table(const Tresultgrid& g) {
  QStringList rows;
  for (int r = 0; r < g.rowcount(); ++r)
    rows << g.cell(0, r) + "\t" + g.cell(1, r);
  return rows;
}

// The powers of the two series at all 800 frequencies k / (8 T) are checked against scipy; the
// files hold scipy.signal.lombscargle(x, y, 2 pi f, precenter=False) / numpy.var(y, ddof=1) on the
// detrended values, computed once. f = 0.5 and 1 (k = 396, 792) are degenerate for whole-number
// times and left out.
TEST(lomb, sineandnilepowersagreewithscipy) {
  struct series {
    const char* name;
    QStringList values;
    QStringList labels;
    int row;  // a row of the table and its two cells
    QString frequency, power;
  };
  const series cases[] = {
      {"sine", sine(), {"0.09975", "49.12", "9.344E-20", "9.903", "8.269"}, 1, "0.0012626", "0.000030751"},
      {"nile", nile(), {"0.01136", "9.182", "0.02036", "9.903", "8.269"}, 3, "0.0037879", "0.40435"},
  };
  for (const series& s : cases) {
    SCOPED_TRACE(s.name);
    lombbench bench;
    TspectralForm* w = bench.ran({{"A", s.values}});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Lomb periodogram");
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_EQ(labels(w), s.labels);
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.rowcount(), 402);
    ASSERT_EQ(g.colcount(), 2);
    EXPECT_EQ(g.cell(0, 0), "Frequency");
    EXPECT_EQ(g.cell(1, 0), "Power");
    EXPECT_EQ(g.cell(0, 1), "0.0012626");
    EXPECT_EQ(g.cell(0, 401), "0.50631");
    EXPECT_EQ(g.cell(0, s.row), s.frequency);
    EXPECT_EQ(g.cell(1, s.row), s.power);

    const QStringList expected =
        lines((QString(LUMO_TEST_DATA) + QStringLiteral("/lomb_%1.txt")).arg(s.name), true);
    ASSERT_EQ(expected.size(), 800);
    ASSERT_EQ(w->py2.length(), 801);
    for (int k = 1; k <= 800; ++k) {
      EXPECT_NEAR(w->px2[k], k / 792.0, 1e-12) << k;
      if (k % 396 == 0) continue;
      const double want = expected[k - 1].toDouble();
      EXPECT_NEAR(w->py2[k], want, 1e-9 * std::fabs(want) + 1e-300) << k;
    }

    // The plot shows the lower half of the range with the two levels as red dashed lines.
    grcontextP grc = w->PaintBox1->graph();
    EXPECT_EQ(grc->xscalestart, 0);
    EXPECT_NEAR(grc->xscaleend, 0.5 * 100 / 99, 1e-12);
    std::vector<double> levels;
    for (const auto& o : grc->grobjects)
      if (o->otyp == otype::Line && o->Color == 0xFFFF0000 && o->style == Tstrokedash::dash) {
        EXPECT_EQ(o->x1, 0);
        EXPECT_EQ(o->x2, grc->xscaleend);
        levels.push_back(o->y1);
      }
    EXPECT_EQ(levels, (std::vector<double>{w->sig001, w->sig005}));
  }
}

// Time and value columns: the pairs are sorted by time, so a shuffled order gives the same result;
// a blank cell of one column keeps its place as a gap in time, like a pair dropped from two columns.
TEST(lomb, inputlayoutsagree) {
  const QStringList values = nile();
  const QStringList time = count(1, 100);
  lombbench reference;
  TspectralForm* w = reference.ran({{"t", time}, {"y", values}});
  ASSERT_TRUE(w);
  const QStringList labelsinorder = labels(w), tableinorder = table(*w->TMSFMXGrid1);
  EXPECT_EQ(labelsinorder, (QStringList{"0.01136", "9.182", "0.02036", "9.903", "8.269"}));

  QStringList t2, y2;
  for (int i = 0; i < 100; ++i) {
    const int j = (i * 37) % 100;  // 37 is prime to 100: every row once
    t2 << time[j];
    y2 << values[j];
  }
  lombbench shuffled;
  w = shuffled.ran({{"t", t2}, {"y", y2}});
  ASSERT_TRUE(w);
  EXPECT_EQ(labels(w), labelsinorder);
  EXPECT_EQ(table(*w->TMSFMXGrid1), tableinorder);

  QStringList gap = values, t3 = time, y3 = values;
  gap[49] = "";
  t3.removeAt(49);
  y3.removeAt(49);
  lombbench onecolumn, twocolumns;
  TspectralForm* a = onecolumn.ran({{"y", gap}});
  TspectralForm* b = twocolumns.ran({{"t", t3}, {"y", y3}});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(labels(a), labels(b));
  EXPECT_EQ(table(*a->TMSFMXGrid1), table(*b->TMSFMXGrid1));
  // Closing the gap would make 99 evenly spaced values, whose table is shorter.
  EXPECT_EQ(a->TMSFMXGrid1->rowcount(), 99 * 4 + 2);
  EXPECT_EQ(a->TMSFMXGrid1->cell(0, 1), "0.0012626");
}

// Each refusal shows its message and leaves the window hidden; the next good run shows it.
TEST(lomb, refusals) {
  struct refusal {
    std::vector<std::pair<QString, QStringList>> columns;
    const char* message;
  };
  const refusal cases[] = {
      {{{"a", {"1", "2"}}, {"b", {"1", "2"}}, {"c", {"1", "2"}}}, "One or two columns must be selected"},
      {{{"t", {"1", "2", "3"}}, {"y", {"1", "2"}}}, "Equal number of values in the two columns required"},
      {{{"y", {"5"}}}, "More than one value pair must be given"},
      {{{"t", {"1", "", "3"}}, {"y", {"4", "5", "?"}}}, "More than one value pair must be given"},
      {{{"y", {"5", "7"}}}, "Zero variance in column"},
      {{{"t", {"2", "2", "2"}}, {"y", {"1", "5", "3"}}}, "Zero variance in column"},
      {{{"y", {"1", "3.5", "6", "8.5", "11"}}}, "Zero variance in column"},
  };
  for (const refusal& r : cases) {
    SCOPED_TRACE(r.message);
    lombbench bench;
    TspectralForm* w = bench.ran(r.columns);
    EXPECT_EQ(bench.messages().messages.size(), 1u);
    EXPECT_EQ(bench.last(), r.message);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_TRUE(!w || !w->columns);
    EXPECT_TRUE(!w || !w->processing);
    bench.messages().clear();
    bench.sheet(columnsheet({{"y", nile()}}));
    w = bench.run("A1:A100");
    ASSERT_TRUE(bench.waitidle());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_EQ(w->fLabel->text(), "0.01136");
  }
}

// While the periodogram runs (held here on a latch) the bar and Stop show and a second run replaces
// the first. "Graph settings" works before the first plot.
TEST(lomb, busywhiletheperiodogramruns) {
  lombbench bench;
  bench.sheet(columnsheet({{"y", nile()}}));
  ASSERT_TRUE(bench.select("all"));
  ASSERT_EQ(bench.command(periodogram).status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle());
  auto* w = qobject_cast<TspectralForm*>(bench.commandwindow());
  ASSERT_TRUE(w);

  std::promise<void> opened;
  std::shared_future<void> gate = opened.get_future().share();
  std::atomic<int> runs{0};
  w->taskhook = [gate, &runs] {
    ++runs;
    gate.wait();
  };
  w->fLabel->setText("earlier");
  ASSERT_TRUE(bench.select("all"));
  ASSERT_EQ(bench.command(periodogram).status, workbench::outcome::ran);
  bench.processevents();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  // The command again replaces the run under way: the held one is stopped, the new one follows.
  ASSERT_EQ(bench.command(periodogram).status, workbench::outcome::ran);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->fLabel->text(), "earlier");
  EXPECT_TRUE(bench.click("graphsetButton"));
  auto* pref = qobject_cast<TgraphprefForm*>(w->PaintBox1->graph()->prefForm.data());
  ASSERT_TRUE(pref);
  EXPECT_TRUE(pref->isVisible());
  pref->close();

  opened.set_value();
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_EQ(w->fLabel->text(), "0.01136");
  EXPECT_FALSE(w->PaintBox1->graph()->grobjects.empty());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->close());
}

// A run that fails shows the fault at the hand-back and keeps what the last good run showed.
TEST(lomb, afailedrunkeepstheearlierresults) {
  lombbench bench;
  TspectralForm* w = bench.ran({{"y", sine()}});
  ASSERT_TRUE(w);
  const QStringList before = labels(w), rows = table(*w->TMSFMXGrid1);
  const std::size_t objects = w->PaintBox1->graph()->grobjects.size();
  w->taskhook = [] { throw std::bad_alloc(); };
  bench.ran({{"y", nile()}});
  EXPECT_EQ(bench.last(), "Out of memory");
  EXPECT_EQ(bench.messages().messages.size(), 1u);
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_EQ(labels(w), before);
  EXPECT_EQ(table(*w->TMSFMXGrid1), rows);
  EXPECT_EQ(w->PaintBox1->graph()->grobjects.size(), objects);
}

// Progress reaches the window every 100 frequencies: 13 points give 104 frequencies, so one report
// at Trunc(100 x 100 / 104) percent.
TEST(lomb, progresseveryhundredfrequencies) {
  TarrayD x(14), y(14);
  for (int i = 1; i <= 13; ++i) {
    x[i] = i;
    y[i] = (i * 7) % 5;
  }
  Tperiodogram r;
  std::vector<int> reported;
  TspectralForm::period(x, y, 13, 8, 2, r, [&reported](int p) { reported.push_back(p); });
  EXPECT_EQ(r.nout, 104);
  EXPECT_EQ(reported, std::vector<int>{96});
}

// The powers as one scalar recurrence over all frequencies gives them, the routine's form before
// it ran in runs of frequencies on all cores; kept as the reference for the runs and the lanes.
std::vector<double> recurrencepowers(const TarrayD& x, const TarrayD& y, int n, double ofac, double hifac) {
  const int nout = static_cast<int>(ofac * 0.5 * hifac * n);
  double ybar = 0, xmax = x[1], xmin = x[1];
  for (int j = 1; j <= n; ++j) {
    ybar += y[j] / n;
    xmax = std::max(xmax, x[j]);
    xmin = std::min(xmin, x[j]);
  }
  double var = 0;
  for (int j = 1; j <= n; ++j)
    var += (y[j] - ybar) * (y[j] - ybar) / (n - 1);
  const double T = xmax - xmin, xmid = 0.5 * (xmax + xmin);
  double f = 1 / (T * ofac);
  std::vector<double> wr(n + 1), wi(n + 1), wpr(n + 1), wpi(n + 1), v(n + 1), py(nout + 1);
  for (int j = 1; j <= n; ++j) {
    const double theta = 2 * M_PI * (x[j] - xmid) * f;
    const double h = std::sin(0.5 * theta);
    wpr[j] = -2 * h * h;
    wpi[j] = std::sin(theta);
    wr[j] = std::cos(theta);
    wi[j] = wpi[j];
    v[j] = y[j] - ybar;
  }
  for (int i = 1; i <= nout; ++i) {
    double S = 0, C = 0;
    for (int j = 1; j <= n; ++j) {
      S += wi[j] * wr[j];
      C += (wr[j] - wi[j]) * (wr[j] + wi[j]);
    }
    const double wtau = 0.5 * std::atan2(2 * S, C), c = std::cos(wtau), s = std::sin(wtau);
    double sumc = 0, sums = 0, sumcy = 0, sumsy = 0;
    for (int j = 1; j <= n; ++j) {
      const double cc = wr[j] * c + wi[j] * s, ss = wi[j] * c - wr[j] * s;
      sumc += cc * cc;
      sums += ss * ss;
      sumcy += v[j] * cc;
      sumsy += v[j] * ss;
      const double w = wr[j];
      wr[j] = w * wpr[j] - wi[j] * wpi[j] + w;
      wi[j] = wi[j] * wpr[j] + w * wpi[j] + wi[j];
    }
    py[i] = 0.5 * ((sumc > 0 ? sumcy * sumcy / sumc : 0) + (sums > 0 ? sumsy * sumsy / sums : 0)) / var;
  }
  return py;
}

// The power at frequency f straight from the definition, each phase from its own sine and cosine
// in long double: no recurrence to drift, the yardstick for both recurrences at large n.
double directpower(const TarrayD& x, const TarrayD& y, int n, double f) {
  long double ybar = 0, xmax = x[1], xmin = x[1];
  for (int j = 1; j <= n; ++j) {
    ybar += y[j];
    xmax = std::max<long double>(xmax, x[j]);
    xmin = std::min<long double>(xmin, x[j]);
  }
  ybar /= n;
  long double var = 0;
  for (int j = 1; j <= n; ++j)
    var += (y[j] - ybar) * (y[j] - ybar);
  var /= n - 1;
  const long double xmid = 0.5L * (xmax + xmin), w = 2 * 3.141592653589793238462643383279503L * f;
  long double S = 0, C = 0;
  for (int j = 1; j <= n; ++j) {
    S += std::sin(2 * w * (x[j] - xmid));
    C += std::cos(2 * w * (x[j] - xmid));
  }
  const long double tau = 0.5L * std::atan2(S, C) / w;
  long double sumc = 0, sums = 0, sumcy = 0, sumsy = 0;
  for (int j = 1; j <= n; ++j) {
    const long double cc = std::cos(w * (x[j] - xmid) - w * tau), ss = std::sin(w * (x[j] - xmid) - w * tau);
    sumc += cc * cc;
    sums += ss * ss;
    sumcy += (y[j] - ybar) * cc;
    sumsy += (y[j] - ybar) * ss;
  }
  return static_cast<double>(0.5L * (sumcy * sumcy / sumc + sumsy * sumsy / sums) / var);
}

// Runs of frequencies side by side and the point sums in lanes give the powers of the definition,
// and the one recurrence's to its own drift (it carries the phases over all 2n frequencies, some
// 1e-9 of the power by 20,000 steps, where each run restarts from exact phases every 100), across
// many runs, with point counts that fill the lanes and leave one to three over; the progress
// reaches 100 in whole runs.
TEST(lomb, runsoffrequenciesagreewiththeonerecurrence) {
  for (int n : {13, 200, 1001, 2503}) {
    TarrayD x(n + 1), y(n + 1);
    for (int i = 1; i <= n; ++i) {
      x[i] = i + 0.3 * std::sin(2.1 * i);
      y[i] = std::sin(0.2 * x[i]) + 0.4 * std::cos(1.3 * x[i]) + 0.05 * ((i * 17) % 11);
    }
    Tperiodogram r;
    std::atomic<int> last{0};
    TspectralForm::period(x, y, n, 8, 2, r, [&last](int p) { last = std::max(last.load(), p); });
    const std::vector<double> reference = recurrencepowers(x, y, n, 8, 2);
    ASSERT_EQ(r.nout, static_cast<int>(reference.size()) - 1);
    double largest = 0;
    for (int i = 1; i <= r.nout; ++i)
      largest = std::max(largest, std::fabs(r.py[i] - reference[i]) / (1 + reference[i]));
    EXPECT_LT(largest, 1e-8) << n;
    double fromdirect = 0;
    for (int i = 1; i <= r.nout; i += 97) {
      const double d = directpower(x, y, n, r.px[i]);
      fromdirect = std::max(fromdirect, std::fabs(r.py[i] - d) / (1 + d));
    }
    EXPECT_LT(fromdirect, 1e-10) << n;
    EXPECT_EQ(last, r.nout % 100 == 0 ? 100 : r.nout / 100 * 100 * 100 / r.nout) << n;
  }
}

}  // namespace test_lomb
