#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <cmath>
#include <utility>

#include "analyses/timeseries/waveletUnit.h"
#include "numlib/fft.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_wavelet {

const QString wavelet = "Timeseries/Spectral analysis/Wavelet transform";

struct waveletbench : commandbench<TwaveletForm> {
  waveletbench() : commandbench(wavelet) {}
  TwaveletForm* runcolumn(const QStringList& values) {
    sheet(columnsheet({{"A", values}}));
    return run(QString("A1:A%1").arg(values.size()));
  }
};

QStringList sine256() {
  QFile f((QString(LUMO_TEST_DATA) + QStringLiteral("/wavelet_sine.txt")));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList l = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  l.removeFirst();
  return l;
}

int countkind(TwaveletForm* w, otype kind, int tag) {
  int n = 0;
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->otyp == kind && o->tag == tag) ++n;
  return n;
}

TEST(waveletroutines, scalesandpaddedlength) {
  struct row {
    int n, scales, npad;
  };
  for (const row& r : {row{32, 48, 128}, row{64, 64, 256}, row{1000, 127, 2048}, row{65535, 223, 131072}}) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(TwaveletForm::scalecount(r.n), r.scales);
    EXPECT_EQ(TwaveletForm::paddedlength(r.n), r.npad);
  }
  EXPECT_DOUBLE_EQ(TwaveletForm::factoril(0), 1);
  EXPECT_DOUBLE_EQ(TwaveletForm::factoril(7), 5040);
}

// The Fourier factor (period over scale) and cone factor of each wavelet the window offers, and
// where each daughter is filled: Morlet and Paul on the positive wavenumbers only, the DOG
// everywhere, positive at negative wavenumbers for an even order.
TEST(waveletroutines, daughtersfactorsandsupport) {
  const int nk = 64;
  TarrayD kwave(nk + 1), daughter(2 * nk);
  for (int k = 2; k <= nk / 2 + 1; ++k)
    kwave[k] = 2 * M_PI * (k - 1) / nk;
  for (int k = nk / 2 + 2; k <= nk; ++k)
    kwave[k] = -kwave[nk - k + 2];
  struct row {
    int mother;
    double param, fourier, coi1;
    bool negative;
  };
  // Torrence and Compo's table: 4 pi / (w0 + sqrt(2 + w0^2)), 4 pi / (2m + 1), 2 pi sqrt(2 / (2m + 1)).
  const row cases[] = {{0, 6, 1.03304, 0.73047, false},
                       {1, 4, 1.39626, 1.97461, false},
                       {2, 2, 3.97384, 2.80993, true},
                       {2, 6, 2.46447, 1.74264, true}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.mother * 10 + r.param);
    double period = 0, coi1 = 0;
    daughter[2 * nk - 1] = 99;  // an imaginary part the routine must clear
    TwaveletForm::wave_function(nk, 1, r.mother, r.param, 4, kwave, period, coi1, daughter);
    EXPECT_NEAR(period / 4, r.fourier, 5e-6);
    EXPECT_NEAR(coi1, r.coi1, 5e-6);
    EXPECT_EQ(daughter[2 * nk - 1], 0);
    // kwave[nk] = -2 pi / nk: scale 4 times it is about -0.39.
    if (r.negative)
      EXPECT_GT(daughter[2 * nk - 2], 0);
    else
      EXPECT_EQ(daughter[2 * nk - 2], 0);
  }
  // Paul m = 4 at s w = 1: sqrt(2 pi s) 2^4 / sqrt(4 7!) e^-1, the factor 0.112687 by hand.
  double period = 0, coi1 = 0;
  kwave[2] = 0.25;
  TwaveletForm::wave_function(nk, 1, 1, 4, 4, kwave, period, coi1, daughter);
  EXPECT_NEAR(daughter[2], std::sqrt(2 * M_PI * 4) * 0.112687 * std::exp(-1.0), 1e-6);
}

// The scales run on all cores, each as the one loop over the scales computes it: bit for bit the
// same transform, periods and cone as that loop (kept here as the reference) for every mother, on a
// series whose scale count is no multiple of the runs.
TEST(waveletroutines, scalesonallcoresasoneloop) {
  const int n = 1000, J = TwaveletForm::scalecount(n), npad = TwaveletForm::paddedlength(n);
  TarrayD y(n + 1);
  for (int i = 1; i <= n; ++i)
    y[i] = std::sin(i * 0.21) + 0.3 * std::cos(i * 0.013) + 0.001 * i;
  for (const auto& [mother, param] : {std::pair{0, 6.0}, std::pair{1, 4.0}, std::pair{2, 2.0}}) {
    SCOPED_TRACE(mother);
    TarrayDD re(n + 1, J + 1), im(n + 1, J + 1);
    TarrayD scale(J + 1), period(J + 1), coi(n + 1);
    TwaveletForm::WAVELET(n, y, 1, mother, param, 2, 0.0625, J, npad, re, im, scale, period, coi);
    // The one loop: the series' transform, then each scale's daughter times it, transformed back.
    double ymean = 0;
    for (int i = 1; i <= n; ++i)
      ymean += y[i];
    ymean /= n;
    TarrayD yfft(2 * npad), kwave(npad + 1), daughter(2 * npad);
    for (int k = 1; k <= n; ++k)
      yfft[2 * k - 2] = y[k] - ymean;
    fft(yfft, npad, true);
    for (int k = 2; k <= npad / 2 + 1; ++k)
      kwave[k] = 2 * M_PI * (k - 1) / npad;
    for (int k = npad / 2 + 2; k <= npad; ++k)
      kwave[k] = -kwave[npad - k + 2];
    double coi1 = 0;
    for (int j = 1; j <= J; ++j) {
      const double s = 2 * std::pow(2.0, (j - 1) * 0.0625);
      ASSERT_EQ(scale[j], s);
      double period1 = 0;
      TwaveletForm::wave_function(npad, 1, mother, param, s, kwave, period1, coi1, daughter);
      ASSERT_EQ(period[j], period1);
      for (int k = 0; k < npad; ++k) {
        const double d = daughter[2 * k];
        daughter[2 * k] = d * yfft[2 * k];
        daughter[2 * k + 1] = d * yfft[2 * k + 1];
      }
      fft(daughter, npad, false);
      for (int m = 1; m <= n; ++m)
        ASSERT_TRUE(re[m][j] == daughter[2 * m - 2] && im[m][j] == daughter[2 * m - 1]) << j << " " << m;
    }
    EXPECT_EQ(coi[2], coi1);
  }
}

TEST(waveletroutines, coneconstantseriesandsignificance) {
  const int n = 33, J = TwaveletForm::scalecount(n), npad = TwaveletForm::paddedlength(n);
  TarrayD y(n + 1), scale(J + 1), period(J + 1), coi(n + 1);
  for (int i = 1; i <= n; ++i)
    y[i] = 7.5;
  TarrayDD re(n + 1, J + 1), im(n + 1, J + 1);
  TwaveletForm::WAVELET(n, y, 1, 0, 6, 2, 0.0625, J, npad, re, im, scale, period, coi);
  for (int t = 1; t <= n; ++t)
    for (int j = 1; j <= J; ++j) {
      EXPECT_NEAR(re[t][j], 0, 1e-12);
      EXPECT_NEAR(im[t][j], 0, 1e-12);
    }
  EXPECT_DOUBLE_EQ(scale[1], 2);
  EXPECT_NEAR(scale[J], 2 * std::pow(2.0, (J - 1) / 16.0), 1e-12);
  const double coi1 = 4 * M_PI / (6 + std::sqrt(38.0)) / std::sqrt(2.0);
  EXPECT_DOUBLE_EQ(coi[1], 0.00001);
  EXPECT_DOUBLE_EQ(coi[n], 0.00001);
  EXPECT_NEAR(coi[2], coi1, 1e-12);
  EXPECT_NEAR(coi[n - 1], coi1, 1e-12);
  EXPECT_NEAR(coi[17], 16 * coi1, 1e-12);
  // A mother out of the list is the Morlet.
  TarrayDD re2(n + 1, J + 1), im2(n + 1, J + 1);
  TarrayD period2(J + 1);
  for (int i = 1; i <= n; ++i)
    y[i] = std::sin(i * 0.7) + 0.01 * i * i;
  TwaveletForm::WAVELET(n, y, 1, 0, 6, 2, 0.0625, J, npad, re, im, scale, period, coi);
  TwaveletForm::WAVELET(n, y, 1, 7, 6, 2, 0.0625, J, npad, re2, im2, scale, period2, coi);
  EXPECT_DOUBLE_EQ(re2[10][5], re[10][5]);
  EXPECT_DOUBLE_EQ(period2[J], period[J]);

  // y = 1..4 repeated: mean 2.5, variance 1.25 with divisor n.
  const int m = 32;
  TarrayD x(m + 1), dof(4), theor(4), signif(4), per(4), sc(4);
  for (int i = 1; i <= m; ++i)
    x[i] = 1 + (i - 1) % 4;
  per[1] = 2;
  per[2] = 4;
  per[3] = 8;
  struct row {
    int mother;
    double param, lag, siglvl, dofmin, Cdelta, psi0;
  };
  const row cases[] = {{0, 6, 0, 0.05, 2, 0.776, std::pow(M_PI, -0.25)},
                       {0, 5, -0.4, 0, 2, -1, -1},  // lag below 0 and siglvl 0 take 0 and 0.05
                       {1, 4, 0.5, 0.05, 2, 1.132, 1.079},
                       {2, 2, 0.5, 0.05, 1, 3.541, 0.867},
                       {2, 6, 0, 0.05, 1, 1.966, 0.884}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.mother * 10 + r.param);
    double ymean = 0, variance = 0, Cdelta = 0, psi0 = 0;
    std::int32_t ierr = 0;
    TwaveletForm::WAVE_SIGNIF(0, m, x, 1, r.mother, r.param, 0.0625, 3, sc, per, r.lag, r.siglvl, dof, theor,
                              signif, ymean, variance, Cdelta, psi0, ierr);
    EXPECT_DOUBLE_EQ(ymean, 2.5);
    EXPECT_DOUBLE_EQ(variance, 1.25);
    EXPECT_DOUBLE_EQ(Cdelta, r.Cdelta);
    EXPECT_DOUBLE_EQ(psi0, r.psi0);
    const double lag = std::max(r.lag, 0.0);
    for (int j = 1; j <= 3; ++j) {
      const double red = 1.25 * (1 - lag * lag) / (1 - 2 * lag * std::cos(2 * M_PI / per[j]) + lag * lag);
      EXPECT_NEAR(theor[j], red, 1e-12);
      EXPECT_EQ(dof[j], r.dofmin);
      // scipy.stats.chi2.isf(0.05, 2) = 5.99146, isf(0.05, 1) = 3.84146; the bisection stops within 1e-3.
      EXPECT_NEAR(signif[j] / red, r.dofmin == 2 ? 5.99146 / 2 : 3.84146, 2e-3);
    }
  }
  // A mother outside the list leaves everything as it was.
  double ymean = -1, variance = -1, Cdelta = -9, psi0 = -9;
  std::int32_t ierr = 0;
  theor[1] = 42;
  TwaveletForm::WAVE_SIGNIF(0, m, x, 1, 3, 6, 0.0625, 3, sc, per, 0, 0.05, dof, theor, signif, ymean,
                            variance, Cdelta, psi0, ierr);
  EXPECT_EQ(theor[1], 42);
  EXPECT_EQ(ymean, -1);
}

// The numbers below come from a numpy transcription of the transform: the series detrended with
// polyfit, padded to 1024, numpy.fft.fft / npad times each daughter, numpy.fft.ifft * npad.
TEST(wavelet, sinetableandbases) {
  waveletbench bench;
  TwaveletForm* w = bench.runcolumn(sine256());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Continuous wavelet transform");
  EXPECT_TRUE(bench.messages().messages.empty());
  Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 97);
  ASSERT_EQ(g.colcount(), 258);
  EXPECT_EQ(g.cell(0, 0), "log2 scale");
  EXPECT_EQ(g.cell(1, 0), "p=0.05 level");
  EXPECT_EQ(g.cell(2, 0), "1");
  EXPECT_EQ(g.cell(257, 0), "256");
  EXPECT_EQ(g.cell(0, 1), "1");
  EXPECT_EQ(g.cell(0, 96), "6.9375");
  // The detrended variance 0.498843 times the chi-square routine's 5.99288 / 2.
  for (int r = 1; r <= 96; ++r)
    EXPECT_EQ(g.cell(1, r), "1.49476") << r;
  int best = 0;
  double bestmean = -1;
  for (int r = 1; r <= 96; ++r) {
    double sum = 0;
    for (int c = 2; c <= 257; ++c)
      sum += g.cell(c, r).toDouble();
    if (sum > bestmean) {
      bestmean = sum;
      best = r;
    }
  }
  EXPECT_EQ(best, 48);
  EXPECT_EQ(g.cell(129, 48), "13.575");
  EXPECT_DOUBLE_EQ(w->PaintBox1->graph()->colorscalemax - w->PaintBox1->graph()->colorscalemin, 13);

  struct row {
    const char* basis;
    int r;
    const char* power128;  // at time 128
    const char* real100;   // real part at time 100
  };
  const row cases[] = {{"Paul, m=4", 41, "4.7397", "2.1771"},
                       {"DOG, m=2", 17, nullptr, "3.1243"},
                       {"DOG, m=6", 28, nullptr, "4.0067"},
                       {"Morlet", 48, "13.575", "3.6844"}};
  for (const row& k : cases) {
    SCOPED_TRACE(k.basis);
    bench.setoption("powerCheck", "true");
    bench.setoption("basisCombo", k.basis);
    if (k.power128) {
      EXPECT_EQ(g.cell(129, k.r), k.power128);
    }
    bench.setoption("powerCheck", "false");
    ASSERT_EQ(g.colcount(), 257);
    EXPECT_EQ(g.cell(100, k.r), k.real100);
  }
}

TEST(wavelet, recomputeunitsandfilter) {
  waveletbench bench;
  TwaveletForm* w = bench.runcolumn(sine256());
  ASSERT_TRUE(w);
  Tresultgrid& g = *w->TMSFMXGrid1;
  EXPECT_FALSE(w->lagEdit->isEnabled());
  bench.setoption("signifCheck", "true");
  EXPECT_TRUE(w->lagEdit->isEnabled());
  // The contour of power at the 5 % level: black on the first gradient, blue on the others.
  EXPECT_GT(countkind(w, otype::Polyline, 2), 0);
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->tag == 2) {
      EXPECT_EQ(o->Color, 0xFF000000u);
    }
  w->PaintBox1->graph()->colorscheme = 2;
  w->columnsplot();
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->tag == 2) {
      EXPECT_EQ(o->Color, 0xFF0000FFu);
    }
  bench.setoption("powerCheck", "false");
  EXPECT_EQ(countkind(w, otype::Polyline, 2), 0);
  bench.setoption("powerCheck", "true");

  struct row {
    const char *lag, *interval, *message;
  };
  const row cases[] = {{"x", "1", "Invalid numerical value for lag"},
                       {"1", "1", "Lag must be between 0 and 1"},
                       {"-0.1", "1", "Lag must be between 0 and 1"},
                       {"0.5", "y", "Invalid numerical value for sample interval"},
                       {"0.5", "0", "Sample interval must be positive"}};
  for (const row& k : cases) {
    SCOPED_TRACE(k.message);
    bench.messages().messages.clear();
    bench.setoption("lagEdit", k.lag);
    bench.setoption("intervalEdit", k.interval);
    ASSERT_TRUE(bench.click("computeButton"));
    ASSERT_EQ(bench.messages().messages.size(), 1u);
    EXPECT_EQ(bench.messages().messages[0].text, k.message);
    EXPECT_EQ(g.cell(1, 1), "1.49476");
  }
  // The lag 0.5 accepted before the refused interval is used by the next computation.
  // The red-noise factor over the white level, numpy: (1 - 0.25) / (1 - cos(2 pi / period) + 0.25)
  // at the first and last scale, period = 1.03304 times the scale.
  bench.messages().messages.clear();
  bench.setoption("intervalEdit", "0.5");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_NEAR(g.cell(1, 1).toDouble() / 1.49476, 0.334082, 2e-6);
  EXPECT_NEAR(g.cell(1, 96).toDouble() / 1.49476, 2.9853, 2e-5);
  EXPECT_EQ(g.cell(0, 1), "0");
  EXPECT_EQ(g.cell(2, 0), "0.5");
  EXPECT_DOUBLE_EQ(w->PaintBox1->graph()->xscaleend, 128);
  EXPECT_DOUBLE_EQ(w->PaintBox1->graph()->yscaleend, 0);

  bench.setoption("intervalEdit", "1");
  ASSERT_TRUE(bench.click("computeButton"));
  bench.setoption("linearCheck", "true");
  EXPECT_EQ(g.cell(0, 0), "Scale");
  EXPECT_EQ(g.cell(0, 1), "2");
  EXPECT_TRUE(w->PaintBox1->graph()->linearizey);
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "Scale");

  // Track bar at 50 of 96 scales: scale 48, 2 2^(47/16).
  w->scaleTrackBar->setValue(50);
  EXPECT_EQ(w->scaleLabel->text(), "15.322");
  EXPECT_EQ(w->log2scaleLabel->text(), "3.9375");

  // A new run from the menu starts again from lag 0 and interval 1.
  bench.setoption("intervalEdit", "0.5");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.run("A1:A256"), w);
  EXPECT_EQ(g.cell(1, 1), "1.49476");
  EXPECT_EQ(g.cell(2, 0), "1");
}

TEST(wavelet, refusalsgapsandconstant) {
  {
    waveletbench bench;
    QStringList v;
    for (int i = 0; i < 31; ++i)
      v << QString::number(i % 5);
    TwaveletForm* w = bench.runcolumn(v);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(bench.messages().messages.back().text, "At least 32 values must be given");
  }
  {
    waveletbench bench;
    bench.sheet(columnsheet({{"A", {"1", "2"}}, {"B", {"3", "4"}}}));
    bench.select("A1:B2");
    bench.command(wavelet);
    EXPECT_EQ(bench.messages().messages.back().text, "One column must be selected");
  }
  {
    // 32 cells with gaps: all 32 count, the gaps filled; the track bar at 1 gives Trunc(0.48) = 0, taken
    // as 1.
    waveletbench bench;
    QStringList v;
    for (int i = 1; i <= 32; ++i)
      v << (i % 7 == 3 ? QString() : QString::number(std::sin(i * 0.9)));
    TwaveletForm* w = bench.runcolumn(v);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->nscale, 48);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 49);
    EXPECT_EQ(w->scaleLabel->text(), "2");
    EXPECT_EQ(w->log2scaleLabel->text(), "1");
    for (int t = 1; t <= 32; ++t)
      EXPECT_FALSE(std::isnan(w->all[t][1]));
  }
  {
    // A constant series: every power 0, nothing significant, the floor everywhere.
    waveletbench bench;
    QStringList v;
    for (int i = 0; i < 40; ++i)
      v << "3.5";
    TwaveletForm* w = bench.runcolumn(v);
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    bench.setoption("signifCheck", "true");
    for (int r = 1; r <= w->nscale; ++r)
      for (int c = 2; c < w->TMSFMXGrid1->colcount(); ++c)
        ASSERT_EQ(w->TMSFMXGrid1->cell(c, r), "0");
    EXPECT_EQ(countkind(w, otype::Polyline, 2), 0);
    EXPECT_DOUBLE_EQ(w->PaintBox1->graph()->colorscalemin, w->PaintBox1->graph()->colorscalemax);
  }
}

}  // namespace test_wavelet
