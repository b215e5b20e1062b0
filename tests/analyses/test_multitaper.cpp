#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <cstdint>

#include "analyses/timeseries/multitaper2Unit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_multitaper {

const QString multitaper = "Timeseries/Spectral analysis/Multitaper";

struct multitaperbench : commandbench<Tmultitaper2Form> {
  multitaperbench() : commandbench(multitaper) {}
  Tmultitaper2Form* open(const QStringList& values) {
    sheet(columnsheet({{"A", values}}));
    return run(QString("A1:A%1").arg(values.size()));
  }
  // Messages shown so far.
  size_t shown() { return messages().messages.size(); }
  QString last() { return messages().messages.empty() ? QString() : messages().messages.back().text; }
};

QStringList texts(const std::vector<double>& v) {
  QStringList s;
  for (double x : v)
    s << QString::number(x, 'g', 17);
  return s;
}

// R's Nile, as datasets::Nile holds it.
QStringList nile() {
  QFile f((QString(LUMO_TEST_DATA) + QStringLiteral("/nile.txt")));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  lines.removeFirst();
  return lines;
}

// Uniform noise on [-0.5, 0.5) from the generator x' = (1103515245 x + 12345) mod 2^31, x0 = 12345,
// plus unit cosines at 100/1024 and 3/1024 cycles per sample, i = 1..1024.
std::vector<double> twolinesonnoise() {
  std::int64_t s = 12345;
  std::vector<double> v;
  for (int i = 1; i <= 1024; ++i) {
    s = (1103515245 * s + 12345) % 2147483648LL;
    v.push_back(s / 2147483648.0 - 0.5 + std::cos(2 * M_PI * 100 * i / 1024) +
                std::cos(2 * M_PI * 3 * i / 1024));
  }
  return v;
}

double cellvalue(const Tresultgrid& g, int c, int r) { return g.cell(c, r).toDouble(); }

// Expected numbers of the Nile tests: a numpy transcription of the estimate (tapers
// scipy.signal.windows.dpss(100, p, K) * 10, the concentrations of the asymptotic formulas, the
// adaptive weighting, F test, running median, AR(1) grid fit and reshaping as described), run once.
TEST(multitaper, nileadaptivewithfiveandthreetapers) {
  multitaperbench bench;
  Tmultitaper2Form* w = bench.open(nile());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Multitaper spectral analysis");
  EXPECT_EQ(bench.shown(), 0u);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 513);
  ASSERT_EQ(g.colcount(), 7);
  const char* heads[7] = {"Frequency", "Raw spectrum", "Reshaped", "Harmonic",
                          "90% sig",   "95% sig",      "99% sig"};
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(g.cell(c, 0), heads[c]);
  EXPECT_EQ(g.cell(0, 1), "0");
  EXPECT_EQ(g.cell(0, 2), "0.00097656");
  EXPECT_EQ(g.cell(1, 2), "1.9245E7");
  EXPECT_EQ(g.cell(5, 2), "9.6343E6");
  EXPECT_EQ(g.cell(1, 11), "1.676E7");
  EXPECT_EQ(g.cell(5, 11), "9.5946E6");
  EXPECT_NEAR(w->rho, 0.4, 1e-9);
  // No line: both derived spectra are the raw one.
  for (int r = 1; r <= 512; ++r) {
    EXPECT_EQ(g.cell(2, r), g.cell(1, r)) << r;
    EXPECT_EQ(g.cell(3, r), g.cell(1, r)) << r;
  }

  struct levels {
    const char* tapers;
    double q90, q95, q99;  // the chi-square table's row for 2K degrees of freedom
  };
  for (const levels& l :
       {levels{"taper5Radio", 1.599, 1.831, 2.321}, levels{"taper3Radio", 1.774, 2.099, 2.802}}) {
    SCOPED_TRACE(l.tapers);
    bench.setoption(l.tapers, "true");
    ASSERT_EQ(g.rowcount(), 513);
    for (int r = 1; r <= 512; ++r) {
      const double back = w->specback0[r];
      EXPECT_EQ(g.cell(4, r), formatnumber(l.q90 * back, 5)) << r;
      EXPECT_EQ(g.cell(5, r), formatnumber(l.q95 * back, 5)) << r;
      EXPECT_EQ(g.cell(6, r), formatnumber(l.q99 * back, 5)) << r;
    }
  }
  EXPECT_EQ(bench.shown(), 0u);
}

TEST(multitaper, nilehighresolutionreshapesoneline) {
  multitaperbench bench;
  Tmultitaper2Form* w = bench.open(nile());
  ASSERT_TRUE(w);
  bench.setoption("taper3Radio", "true");
  bench.setoption("hiresRadio", "true");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 513);
  // The line at row 387: its bandwidth (40 steps) takes the mean of rows 366 and 408, its power over
  // the resolution band (rows 381..393) the band's power over 13.
  for (int r = 1; r <= 512; ++r) {
    SCOPED_TRACE(r);
    if (r >= 367 && r <= 407) {
      EXPECT_EQ(g.cell(2, r), "1.1223E6");
      EXPECT_EQ(g.cell(3, r), r >= 381 && r <= 393 ? "6.9802E6" : "1.1223E6");
    } else {
      EXPECT_EQ(g.cell(2, r), g.cell(1, r));
      EXPECT_EQ(g.cell(3, r), g.cell(1, r));
    }
  }
  EXPECT_NEAR(w->amu[387][3], 9.294182932870976, 1e-6);
  // F = 9.29 is below the 99.9 % point of F(2, 4), 61.25: no line at that level.
  bench.setoption("threshCombo", "99.9%");
  for (int r = 1; r <= 512; ++r)
    EXPECT_EQ(g.cell(2, r), g.cell(1, r)) << r;
  EXPECT_EQ(bench.shown(), 0u);
}

// 1024 values with 5 tapers: 512 frequencies, bandwidth 6 steps, resolution 1. The line at row 101
// is flagged; the one at row 4 lies below the bandwidth and is not, strong as it is.
// Expected: the numpy transcription above, reshape level 99.9 %.
TEST(multitaper, linesonwhitenoise) {
  multitaperbench bench;
  Tmultitaper2Form* w = bench.open(texts(twolinesonnoise()));
  ASSERT_TRUE(w);
  bench.setoption("threshCombo", "99.9%");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 513);
  EXPECT_GT(w->amu[101][3], 18.49 * 100);
  EXPECT_GT(w->amu[4][3], 18.49 * 100);
  EXPECT_EQ(g.cell(1, 101), "49345");
  EXPECT_EQ(g.cell(1, 4), "48809");
  for (int r = 1; r <= 512; ++r) {
    SCOPED_TRACE(r);
    if (r >= 98 && r <= 104) {
      // Flat over 3 steps either side; the block of 3 frequencies holds the band's power over 3.
      EXPECT_EQ(g.cell(2, r), "228.68");
      EXPECT_EQ(g.cell(3, r), r >= 100 && r <= 102 ? "85356" : "228.68");
    } else {
      EXPECT_EQ(g.cell(2, r), g.cell(1, r));
      EXPECT_EQ(g.cell(3, r), g.cell(1, r));
    }
  }
  EXPECT_EQ(w->rho, 0);
}

// The tapers: scipy.signal.windows.dpss(N, NW=p, Kmax=K) * sqrt(N) (tests/data/dpss-scipy.txt) up to
// sign. The concentrations: the larger of 1 - 4 sqrt(pi c) exp(-2c) (8c)^(k-1)/(k-1)! and
// 1/(1 + exp(-2 pi^2 (p - (k-1)/2 - 1/4)/(ln(8 N sin(2 pi p/N)) + 0.5772156649))), c = pi p,
// evaluated in Python.
TEST(multitaper, tapersandconcentrations) {
  Tmultitaperestimate form;
  form.sizearrays();
  QFile f((QString(LUMO_TEST_DATA) + QStringLiteral("/dpss-scipy.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  struct run {
    int n, p;
    std::vector<double> el;
  };
  const run runs[] = {
      {100, 2, {0.999938024584584, 0.996884775843631, 0.945587422008399}},
      {100,
       3,
       {0.999999858253492, 0.99998931256509, 0.999597093196023, 0.989873847556348, 0.933992008695196}},
      {1000, 2, {0.999938024584584, 0.996884775843631, 0.945513549897212}},
      {1000,
       3,
       {0.999999858253492, 0.99998931256509, 0.999597093196023, 0.989873847556348, 0.933820370406647}},
  };
  int compared = 0;
  for (const run& r : runs) {
    SCOPED_TRACE(std::to_string(r.n) + " p " + std::to_string(r.p));
    const int K = static_cast<int>(r.el.size());
    form.anpi = r.p;
    TarrayD el(K + 1);
    form.taper2(r.n, K, el);
    for (int k = 1; k <= K; ++k) {
      EXPECT_NEAR(el[k], r.el[k - 1], 1e-13) << k;
      double ss = 0, sum = 0;
      for (int t = 1; t <= r.n; ++t) {
        ss += form.ta[t][k] * form.ta[t][k];
        sum += form.ta[t][k];
      }
      EXPECT_NEAR(ss / r.n, 1, 1e-12) << k;
      EXPECT_NEAR(form.tapsum[k], sum, 1e-9 * r.n) << k;
    }
    for (const QString& line : lines) {
      if (line.startsWith('#')) continue;
      const QStringList v = line.split(' ');
      if (v[0].toInt() != r.n || v[1].toInt() != r.p) continue;
      const int k = v[2].toInt(), stride = v[3].toInt();
      // Pearson correlation of our taper with scipy's at the listed points.
      double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
      const int m = v.size() - 4;
      for (int i = 0; i < m; ++i) {
        const double x = form.ta[1 + i * stride][k], y = v[4 + i].toDouble();
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
      }
      const double cov = sxy - sx * sy / m, corr = cov / std::sqrt((sxx - sx * sx / m) * (syy - sy * sy / m));
      EXPECT_GT(std::fabs(corr), 1 - 1e-9) << "taper " << k;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 16);  // every taper of the file was found
}

TEST(multitaper, seriesshapesandthegrid) {
  multitaperbench bench;
  {
    // 1025 values: the transform doubles to 2048 points, so 1024 frequencies.
    std::vector<double> v;
    for (int i = 1; i <= 1025; ++i)
      v.push_back(std::sin(0.3 * i) + 0.001 * i);
    Tmultitaper2Form* w = bench.open(texts(v));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1025);
    EXPECT_EQ(w->TMSFMXGrid1->cell(0, 2), "0.00048828");
  }
  {
    // Three values with 3 tapers: padded to 1024 points; every number finite.
    Tmultitaper2Form* w = bench.open({"1", "4", "2"});
    bench.setoption("taper3Radio", "true");
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.rowcount(), 513);
    for (int r = 1; r <= 512; ++r)
      for (int c = 1; c < 7; ++c)
        EXPECT_TRUE(std::isfinite(cellvalue(g, c, r)) && g.cell(c, r) != "NAN") << c << " " << r;
    EXPECT_GT(cellvalue(g, 1, 1), 0);
    // Two values with 5 tapers: the three tapers that do not exist stay zero.
    w = bench.open({"1", "4"});
    bench.setoption("taper5Radio", "true");
    ASSERT_EQ(g.rowcount(), 513);
    for (int r = 1; r <= 512; ++r)
      for (int c = 1; c < 7; ++c)
        EXPECT_TRUE(std::isfinite(cellvalue(g, c, r)) && g.cell(c, r) != "NAN") << c << " " << r;
  }
  {
    // A constant series: zero spectra and background, no line, no division by zero.
    Tmultitaper2Form* w = bench.open(QStringList(200, "7.5"));
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.rowcount(), 513);
    for (int r = 1; r <= 512; ++r)
      for (int c = 1; c < 7; ++c)
        EXPECT_EQ(g.cell(c, r), "0") << c << " " << r;
    EXPECT_EQ(w->rho, 0);
  }
  {
    // Missing cells are dropped: the series closes up.
    const QStringList values = nile().mid(0, 60);
    QStringList gaps = values;
    gaps.insert(10, "");
    gaps.insert(30, "");
    Tmultitaper2Form* w = bench.open(values);
    const QString closed = gridtotext(*w->TMSFMXGrid1);
    w = bench.open(gaps);
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), closed);
  }
  EXPECT_EQ(bench.shown(), 0u);
}

// The event table: radio buttons when checked, the combo and the finished edit recompute (a
// recomputation with an unusable interval repeats its message); check boxes only redraw.
TEST(multitaper, optionsandthesampleinterval) {
  multitaperbench bench;
  Tmultitaper2Form* w = bench.open(nile());
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid1;

  bench.setoption("intervalEdit", "0.5");
  EXPECT_EQ(bench.shown(), 0u);
  ASSERT_EQ(g.rowcount(), 513);
  EXPECT_EQ(g.cell(0, 2), "0.0019531");
  EXPECT_EQ(g.cell(0, 512), "0.99805");

  bench.setoption("intervalEdit", "abc");
  ASSERT_EQ(bench.shown(), 1u);
  EXPECT_EQ(bench.last(), "Illegal value for sample interval");
  EXPECT_EQ(g.cell(0, 2), "0.00097656");  // computed with interval 1
  EXPECT_EQ(g.cell(1, 2), "1.9245E7");
  // Finishing the edit again without a change, or typing without finishing, computes nothing.
  bench.setoption("intervalEdit", "abc");
  emit w->intervalEdit->textEdited("ab");
  EXPECT_EQ(bench.shown(), 1u);
  // Redraws do not recompute; each option that recomputes shows the message once more.
  for (const char* box : {"rawCheck", "resCheck", "harmCheck", "c90Check", "c95Check", "c99Check"}) {
    const bool on = w->findChild<QCheckBox*>(box)->isChecked();
    bench.setoption(box, on ? "false" : "true");
  }
  EXPECT_EQ(bench.shown(), 1u);
  bench.setoption("taper3Radio", "true");  // unchecks taper5Radio, which does nothing
  EXPECT_EQ(bench.shown(), 2u);
  bench.setoption("hiresRadio", "true");
  EXPECT_EQ(bench.shown(), 3u);
  bench.setoption("threshCombo", "50%");
  EXPECT_EQ(bench.shown(), 4u);

  bench.setoption("intervalEdit", "-1");
  EXPECT_EQ(bench.shown(), 5u);
  EXPECT_EQ(bench.last(), "Sample interval must be positive");
  EXPECT_EQ(g.cell(0, 2), "0.00097656");
  EXPECT_EQ(g.rowcount(), 513);
}

TEST(multitaper, curvesofthecheckedboxes) {
  multitaperbench bench;
  Tmultitaper2Form* w = bench.open(nile());
  ASSERT_TRUE(w);
  auto curves = [w] {
    std::vector<std::pair<Talphacolor, double>> out;  // colour, the first point's power
    for (const auto& o : w->PaintBox1->graph()->grobjects)
      if (o->otyp == otype::Polyline) {
        EXPECT_EQ(o->pointlistx.size(), 512u);
        out.emplace_back(o->Color, o->pointlisty.at(1));
      }
    return out;
  };
  const double raw = w->specraw0[2], back = w->specback0[2];
  auto c = curves();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].first, 0xFF0000FFu);
  EXPECT_DOUBLE_EQ(c[0].second, raw);
  EXPECT_EQ(c[1].first, 0xFF008000u);
  EXPECT_DOUBLE_EQ(c[1].second, 1.831 * back);
  EXPECT_EQ(w->PaintBox1->graph()->xlabeltext, "Frequency");
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "Power");
  for (const char* box : {"resCheck", "harmCheck", "c90Check", "c99Check"})
    bench.setoption(box, "true");
  c = curves();
  ASSERT_EQ(c.size(), 6u);
  const Talphacolor colours[6] = {0xFF0000FF, 0xFFFF0000, 0xFF000000, 0xFF008000, 0xFF008000, 0xFF008000};
  const double first[6] = {raw, raw, raw, 1.599 * back, 1.831 * back, 2.321 * back};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c[i].first, colours[i]) << i;
    EXPECT_DOUBLE_EQ(c[i].second, first[i]) << i;
  }
  bench.setoption("rawCheck", "false");
  c = curves();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].first, 0xFFFF0000u);
}

TEST(multitaper, refusalsandcapacities) {
  multitaperbench bench;
  bench.sheet(columnsheet({{"A", {"1", "2", "3"}}, {"B", {"4", "5", "6"}}}));
  auto* w = bench.run("A1:B3");
  EXPECT_EQ(bench.last(), "One column must be selected");
  EXPECT_TRUE(!w || !w->isVisible());
  w = bench.open({"", "5", ""});
  EXPECT_EQ(bench.last(), "More than one value must be given");
  EXPECT_TRUE(!w || !w->isVisible());

  auto ramp = [](int n) {
    std::vector<double> v;
    for (int i = 1; i <= n; ++i)
      v.push_back(std::sin(0.01 * i) + (i % 5));
    return texts(v);
  };
  // 5 tapers hold at most 13107 values.
  const size_t before = bench.shown();
  w = bench.open(ramp(13108));
  ASSERT_EQ(bench.shown(), before + 1);
  EXPECT_EQ(bench.last(), "At most 13,107 values with 5 tapers");
  EXPECT_TRUE(!w || !w->isVisible());

  // With 3 tapers 16384 values run (8192 frequencies); one more is too many for the median's window.
  w = bench.open({"1", "2", "4"});
  ASSERT_TRUE(w && w->isVisible());
  bench.setoption("taper3Radio", "true");
  w = bench.open(ramp(16384));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(bench.last(), "At most 13,107 values with 5 tapers");  // nothing new
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 8193);
  const size_t ran = bench.shown();
  w = bench.open(ramp(16385));
  ASSERT_EQ(bench.shown(), ran + 1);
  EXPECT_EQ(bench.last(), "At most 16,384 values with 3 tapers");
}

}  // namespace test_multitaper
