#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "analyses/timeseries/redfitUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_redfit {

const QString redfitpath = "Timeseries/Spectral analysis/REDFIT";

struct redfitbench : taskbench<TredfitForm> {
  redfitbench() : taskbench(redfitpath) {}
  TredfitForm* ran(const std::vector<std::pair<QString, QStringList>>& columns,
                   const QString& range = "all") {
    sheet(columnsheet(columns));
    return run(range);
  }
};

// R's Nile, as datasets::Nile holds it.
QStringList nile() {
  QFile f((QString(LUMO_TEST_DATA) + QStringLiteral("/nile.txt")));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList l = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  l.removeFirst();
  return l;
}

QStringList numbers(const std::vector<double>& v) {
  QStringList s;
  for (double x : v)
    s << QString::number(x, 'g', 17);
  return s;
}

// A series that an AR(1) fit handles well: Nile's values repeated as often as needed.
QStringList nilelike(int n) {
  const QStringList base = nile();
  QStringList s;
  for (int i = 0; i < n; ++i)
    s << base[i % base.size()];
  return s;
}

QStringList headers(const Tresultgrid& g) {
  QStringList h;
  for (int c = 0; c < g.colcount(); ++c)
    h << g.cell(c, 0);
  return h;
}

bool allwhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != 0xFFFFFFFFu) return false;
  return true;
}

// The Nile series as the window prepares it: times 1..100, values less their mean.
void loadnile(Tredfit& r) {
  const QStringList v = nile();
  r.np = static_cast<std::int32_t>(v.size());
  r.t = TarrayD(r.np + 1);
  r.x = TarrayD(r.np + 1);
  double s = 0;
  for (int i = 1; i <= r.np; ++i) {
    r.t[i] = i;
    r.x[i] = v[i - 1].toDouble();
    s += r.x[i];
  }
  for (int i = 1; i <= r.np; ++i)
    r.x[i] -= s / r.np;
}

// Expected numbers from a numpy transcription of the segment-averaged Lomb-Scargle spectrum and
// of the AR(1) fit (Press's brent on the least-squares function); chi-square factors from scipy:
// chi2.isf(p, 3.2) / 3.2 for p = 0.2, 0.1, 0.05, 0.01 and 1/66.
TEST(redfit, nilespectrumandlevels) {
  redfitbench bench;
  TredfitForm* w = bench.ran({{"Nile", nile()}});
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "REDFIT spectral analysis");
  // Opening computes nothing.
  for (QLabel* l : {w->tauLabel, w->bwLabel, w->alLabel})
    EXPECT_EQ(l->text(), "-") << l->objectName().toStdString();
  EXPECT_TRUE(allwhite(w->PaintBox1->graph()->bitmap));
  EXPECT_EQ(w->shown.nout, 0);

  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_TRUE(bench.messages().messages.empty()) << bench.messages().texts().front().toStdString();
  EXPECT_EQ(w->tauLabel->text(), "0.75462");
  EXPECT_EQ(w->bwLabel->text(), "0.01833");
  EXPECT_EQ(w->alLabel->text(), "98.48");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 68);
  ASSERT_EQ(g.colcount(), 8);
  EXPECT_EQ(headers(g), QStringList({"Freq", "Power", "Theor.AR(1)", "chi2 80%", "chi2 90%", "chi2 95%",
                                     "chi2 99%", "chi2 crit."}));
  EXPECT_EQ(g.cell(0, 1), "0");
  EXPECT_EQ(g.cell(0, 2), "0.0075758");
  EXPECT_EQ(g.cell(1, 2), "6303.4");
  EXPECT_EQ(g.cell(2, 2), "64733");
  const double factors[] = {1.5362, 2.0514, 2.5496, 3.6700, 3.3843};
  for (int r : {2, 30, 67})
    for (int c = 3; c <= 7; ++c)
      EXPECT_NEAR(g.cell(c, r).toDouble() / g.cell(2, r).toDouble() / factors[c - 3], 1, 1e-3)
          << r << " " << c;
  // Without simulations the Monte Carlo lines have nothing to show.
  for (QCheckBox* c : {w->mc80Check, w->mc90Check, w->mc95Check, w->mc99Check}) {
    EXPECT_FALSE(c->isChecked());
    EXPECT_FALSE(c->isEnabled());
  }
  EXPECT_FALSE(w->runsLabel->isVisible());
  EXPECT_FALSE(w->Label7->isEnabled());
  EXPECT_FALSE(allwhite(w->PaintBox1->graph()->bitmap));

  struct variant {
    const char* window;
    int segments;
    const char* tau;  // "" where not checked
    const char* bandwidth;
    const char* power2;
  };
  const variant cases[] = {
      {"Rectangle", 1, "1.0849", "", ""},
      {"Hanning", 2, "", "0.0303", "33398"},
  };
  for (const variant& v : cases) {
    SCOPED_TRACE(std::string(v.window) + " " + std::to_string(v.segments));
    bench.setoption("winCombo", v.window);
    bench.setoption("segSpinBox", QString::number(v.segments));
    ASSERT_TRUE(bench.click("computeButton"));
    if (*v.tau) {
      EXPECT_EQ(w->tauLabel->text(), v.tau);
    }
    if (*v.bandwidth) {
      EXPECT_EQ(w->bwLabel->text(), v.bandwidth);
    }
    if (*v.power2) {
      EXPECT_EQ(g.cell(1, 2), v.power2);
    }
  }
}

// Each Monte Carlo level is an order statistic of the simulated spectra: the simulations are made
// again here from the same seed, one by one, and ranked independently of the computation.
TEST(redfit, montecarlolevelsareorderstatistics) {
  Tredfit a;
  loadnile(a);
  Tredfitoptions options;
  options.mctest = true;
  secondrandomseed(20261215u);
  ASSERT_TRUE(a.compute(options));
  const std::int32_t nout = a.nout;
  ASSERT_EQ(nout, 67);

  secondrandomseed(20261215u);
  a.iset = 0;
  std::vector<std::vector<double>> sims(nout + 1);
  TarrayD red(a.np + 1), frq(nout + 1), g(nout + 1);
  const double df = a.freq[2], varx = df * [&] {
    double s = 0;
    for (int k = 1; k <= nout; ++k)
      s += a.gxx[k];
    return s;
  }();
  for (int iter = 1; iter <= 1000; ++iter) {
    a.makear1(a.t, a.np, a.tau, red);
    a.spectr(false, a.t, red, options.ofac, 1.0, options.n50, options.iwin, frq, g);
    double s = 0;
    for (int k = 1; k <= nout; ++k)
      s += g[k];
    for (int k = 1; k <= nout; ++k)
      sims[k].push_back(g[k] * varx / (df * s));
  }
  for (int k = 1; k <= nout; ++k) {
    std::vector<double>& v = sims[k];
    std::sort(v.begin(), v.end());
    EXPECT_DOUBLE_EQ(a.ci80[k], v[799] / a.corr[k]) << k;
    EXPECT_DOUBLE_EQ(a.ci90[k], v[899] / a.corr[k]) << k;
    EXPECT_DOUBLE_EQ(a.ci95[k], v[949] / a.corr[k]) << k;
    EXPECT_DOUBLE_EQ(a.ci99[k], v[989] / a.corr[k]) << k;
    EXPECT_LE(a.ci80[k], a.ci90[k]);
    EXPECT_LE(a.ci95[k], a.ci99[k]);
    EXPECT_DOUBLE_EQ(a.gxxc[k], a.gxx[k] / a.corr[k]);
  }

  // A second seeded run agrees exactly.
  Tredfit b;
  loadnile(b);
  secondrandomseed(20261215u);
  ASSERT_TRUE(b.compute(options));
  for (int k = 1; k <= nout; ++k) {
    EXPECT_EQ(b.ci95[k], a.ci95[k]);
    EXPECT_EQ(b.gxxc[k], a.gxxc[k]);
  }
}

TEST(redfit, montecarlotableandrunstest) {
  redfitbench bench;
  TredfitForm* w = bench.ran({{"Nile", nilelike(198)}});
  ASSERT_TRUE(w);
  bench.setoption("monteCheck", "true");
  bench.setoption("ofacSpinBox", "1");
  bench.setoption("segSpinBox", "1");
  ASSERT_TRUE(bench.click("computeButton"));
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 12);
  ASSERT_EQ(g.rowcount(), 101);  // 100 frequencies
  EXPECT_EQ(headers(g).mid(8), QStringList({"MoCa 80%", "MoCa 90%", "Moca 95%", "Moca 99%"}));
  EXPECT_TRUE(w->runsLabel->isVisible());
  EXPECT_TRUE(w->Label8->isEnabled());
  EXPECT_EQ(w->runsintLabel->text(), "40-61");
  // The runs of the corrected spectrum above and below the red-noise curve, counted from the table.
  int runs = 1;
  auto side = [&g](int r) { return g.cell(1, r).toDouble() > g.cell(2, r).toDouble(); };
  for (int r = 2; r <= 100; ++r)
    if (side(r) != side(r - 1)) ++runs;
  EXPECT_EQ(w->runsLabel->text(), QString::number(runs));
  for (QCheckBox* c : {w->mc80Check, w->mc90Check, w->mc95Check, w->mc99Check})
    EXPECT_TRUE(c->isEnabled());
  // Monte Carlo levels rise with the level.
  for (int r = 2; r <= 100; r += 7)
    EXPECT_LE(g.cell(8, r).toDouble(), g.cell(11, r).toDouble()) << r;

  // Any other combination greys the test.
  bench.setoption("ofacSpinBox", "2");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_FALSE(w->runsLabel->isVisible());
  EXPECT_FALSE(w->runsintLabel->isVisible());
  for (QLabel* l : {w->Label7, w->Label8, w->Label9})
    EXPECT_FALSE(l->isEnabled());

  redfitbench hundred;
  TredfitForm* h = hundred.ran({{"Nile", nile()}});
  hundred.setoption("monteCheck", "true");
  hundred.setoption("ofacSpinBox", "1");
  hundred.setoption("segSpinBox", "1");
  ASSERT_TRUE(hundred.click("computeButton"));
  EXPECT_EQ(h->TMSFMXGrid1->rowcount(), 52);
  EXPECT_EQ(h->runsintLabel->text(), "18-33");
}

TEST(redfit, refusals) {
  std::vector<double> times(6001), values(6001);
  for (int i = 0; i < 6001; ++i) {
    times[i] = 0.5 * i;
    values[i] = std::sin(i * 0.3) + 0.001 * i;
  }
  struct refusal {
    std::vector<std::pair<QString, QStringList>> columns;
    const char* message;
  };
  const refusal cases[] = {
      {{{"t", numbers(times)}, {"x", numbers(values)}}, "Max N=6000 for REDFIT"},
      {{{"t", {"1", "2", "3", "2"}}, {"x", {"4", "5", "6", "7"}}}, "Duplicate time values not supported"},
      {{{"a", {"1", "2"}}, {"b", {"1", "2"}}, {"c", {"1", "2"}}}, "One or two columns must be selected"},
      {{{"a", {"", "3", ""}}}, "More than one value pair must be given"},
      {{{"t", {"1", "2", "3"}}, {"x", {"4", "5"}}}, "Equal number of values in the two columns required"},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(k.message);
    redfitbench bench;
    TredfitForm* w = bench.ran(k.columns);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + k.message});
  }
  // 6000 complete pairs are accepted; a pair with a missing half does not count.
  redfitbench bench;
  QStringList t = numbers(times);
  t[100] = "";
  TredfitForm* w = bench.ran({{"t", t}, {"x", numbers(values)}});
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->redfit.np, 6000);
  EXPECT_EQ(w->tauLabel->text(), "-");
}

// An alternating series has a negative lag-one autocorrelation: the warning says so once, without
// "Warning:" twice.
TEST(redfit, negativerhowarning) {
  QStringList x;
  for (int i = 0; i < 60; ++i)
    x << QString::number((i % 2 ? -1 : 1) * (1 + 0.01 * (i % 7)));
  redfitbench bench;
  TredfitForm* w = bench.ran({{"x", x}});
  ASSERT_TRUE(w);
  bench.click("computeButton");
  bench.waitidle();
  QStringList rho;
  for (const QString& t : bench.messages().texts()) {
    EXPECT_FALSE(t.startsWith("Warning: Warning:")) << t.toStdString();
    if (t.contains("rho estimation")) rho << t;
  }
  EXPECT_EQ(rho, QStringList{"Warning: rho estimation: < 0"});
}

// A one-column gap keeps the later values at their places; two shuffled columns are sorted by time.
TEST(redfit, seriespreparation) {
  redfitbench gap;
  TredfitForm* w = gap.ran({{"a", {"4", "", "7", "1", "2"}}});
  ASSERT_TRUE(w);
  ASSERT_EQ(w->redfit.np, 4);
  const double t[] = {1, 3, 4, 5}, x[] = {0.5, 3.5, -2.5, -1.5};  // mean 3.5 removed
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(w->redfit.t[i], t[i - 1]);
    EXPECT_EQ(w->redfit.x[i], x[i - 1]);
  }
  redfitbench pairs;
  TredfitForm* p = pairs.ran({{"t", {"3", "1", "2"}}, {"x", {"30", "10", "20"}}});
  ASSERT_TRUE(p);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(p->redfit.t[i], i);
    EXPECT_EQ(p->redfit.x[i], 10.0 * i - 20);
  }
}

// A failed computation keeps what the last good one showed and leaves the window usable.
TEST(redfit, failedcomputationskeeptheresult) {
  redfitbench bench;
  bench.sheet(columnsheet({{"Nile", nile()}, {"Big", nilelike(20000)}}));
  TredfitForm* w = bench.run("A1:A100");
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 68);
  const QString power = w->TMSFMXGrid1->cell(1, 2);

  // Three points a segment: no persistence time.
  ASSERT_EQ(w, bench.run("A1:A20"));
  bench.setoption("segSpinBox", "10");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Error in GETTAU"});
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 68);
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 2), power);
  EXPECT_EQ(w->tauLabel->text(), "0.75462");
  EXPECT_FALSE(w->processing);
  for (QWidget* c : std::initializer_list<QWidget*>{w->bottomPanel->closeButton, w->monteCheck,
                                                    w->ofacSpinBox, w->segSpinBox, w->winCombo})
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());

  // 20,000 points at Oversample 64 would need tables of some 17e9 values each.
  bench.messages().messages.clear();
  ASSERT_EQ(w, bench.run("B1:B20000"));
  bench.setoption("ofacSpinBox", "64");
  bench.setoption("segSpinBox", "2");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Too many frequencies and points for REDFIT"});
  EXPECT_FALSE(w->redfit.havetrig && w->redfit.tcos.depth() > 100);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 68);
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_TRUE(w->ofacSpinBox->isEnabled());

  // A good selection afterwards computes as usual.
  bench.messages().messages.clear();
  ASSERT_EQ(w, bench.run("A1:A100"));
  bench.setoption("ofacSpinBox", "2");
  bench.setoption("segSpinBox", "2");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 2), power);
}

TEST(redfit, routines) {
  // Degrees of freedom 2 n50 / (1 + 2 c^2 - 2 c^2 / n50) and bandwidths df x ofac x factor, by hand.
  double dof = 0;
  Tredfit::getdof(0, 2, dof);
  EXPECT_DOUBLE_EQ(dof, 3.2);
  Tredfit::getdof(2, 1, dof);
  EXPECT_DOUBLE_EQ(dof, 2);
  EXPECT_DOUBLE_EQ(Tredfit::winbw(4, 0.01, 2), 0.0452);
  EXPECT_EQ(Tredfit::winbw(5, 0.01, 2), 0);

  // Every window has unit power: the squared weights sum to the number of points.
  TarrayD t(8);
  for (int j = 1; j <= 7; ++j)
    t[j] = j * j;
  for (int iwin = 0; iwin <= 4; ++iwin) {
    TarrayDD ww(8, 2);
    Tredfit::winwgt(t, 7, iwin, 1, ww);
    double s = 0;
    for (int j = 1; j <= 7; ++j)
      s += ww[j][1] * ww[j][1];
    EXPECT_NEAR(s, 7, 1e-12) << iwin;
  }
  // Welch on even spacing 1..7: jeff = 7 (j - 1) / 6, weight 1 - ((jeff - 3) / 4)^2 before scaling,
  // so point 2 (jeff 7/6) weighs 455/576 and point 4 (jeff 3.5) 63/64.
  TarrayD even(8);
  for (int j = 1; j <= 7; ++j)
    even[j] = j;
  TarrayDD ww(8, 2);
  Tredfit::winwgt(even, 7, 1, 1, ww);
  EXPECT_NEAR(ww[2][1] / ww[4][1], (455.0 / 576) / (63.0 / 64), 1e-12);

  // The least-squares function of an exact AR(1) path on unit steps is smallest at its coefficient.
  TarrayD tt(6), xx(6);
  for (int i = 1; i <= 5; ++i) {
    tt[i] = i;
    xx[i] = std::pow(0.5, i);
  }
  EXPECT_DOUBLE_EQ(Tredfit::ls(0.5, tt, xx, 5), 0);
  Tredfit r;
  double amin = 0;
  const double m = r.brent(-2, 0.367879441, 2, 3e-8, amin, tt, xx, 5);
  EXPECT_NEAR(amin, 0.5, 1e-6);
  EXPECT_NEAR(m, 0, 1e-12);
  EXPECT_EQ(r.ierr, 0);

  // avevar: the sample variance.
  TarrayD d(5);
  d[1] = 1, d[2] = 2, d[3] = 4, d[4] = 9;
  double ave = 0, var = 0;
  Tredfit::avevar(d, 4, ave, var);
  EXPECT_DOUBLE_EQ(ave, 4);
  EXPECT_DOUBLE_EQ(var, 38.0 / 3);

  // A new computation after a failed one starts clear.
  Tredfit f;
  loadnile(f);
  Tredfitoptions o;
  f.np = 20;
  o.n50 = 10;  // 3 points a segment
  EXPECT_FALSE(f.compute(o));
  EXPECT_EQ(f.ierr, 1);
  loadnile(f);
  o.n50 = 2;
  EXPECT_TRUE(f.compute(o));
  EXPECT_EQ(f.ierr, 0);
}

// The computation runs in the background: while it runs the options that shape it are disabled,
// Stop is shown, the significance lines still redraw the earlier result, and a second Compute
// replaces the run, whose result is then the only one shown. The menu command on another block
// ends the run and takes the new series.
TEST(redfit, backgroundwhileitruns) {
  redfitbench bench;
  bench.mainform().show();
  bench.sheet(columnsheet({{"Nile", nile()}, {"Long", nilelike(400)}}));
  QPointer<TredfitForm> w = bench.run("A1:A100");
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(bench.click("Expander1"));
  ASSERT_EQ(w, bench.run("B1:B400"));
  bench.setoption("monteCheck", "true");
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  w->computeButton->click();
  EXPECT_TRUE(w->processing);
  for (QWidget* c :
       std::initializer_list<QWidget*>{w->monteCheck, w->ofacSpinBox, w->segSpinBox, w->winCombo})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(stop->isVisible());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 68);
  const std::size_t objects = w->PaintBox1->graph()->grobjects.size();
  w->chi95Check->setChecked(!w->chi95Check->isChecked());
  EXPECT_NE(w->PaintBox1->graph()->grobjects.size(), objects);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 68);
  ASSERT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(stop->isVisible());
  for (QWidget* c : std::initializer_list<QWidget*>{w->bottomPanel->closeButton, w->monteCheck,
                                                    w->ofacSpinBox, w->segSpinBox, w->winCombo})
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 268);  // Trunc(2 x 400 / 3) = 266 points a segment
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 12);
  EXPECT_TRUE(bench.messages().messages.empty());

  w->computeButton->click();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(bench.select("A1:A100"));
  EXPECT_EQ(bench.command(redfitpath).status, workbench::outcome::ran);
  EXPECT_FALSE(w->processing);
  EXPECT_EQ(w->redfit.np, 100);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 268);
  EXPECT_TRUE(w->close());
}

}  // namespace test_redfit
