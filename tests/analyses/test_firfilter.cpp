#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/timeseries/filterUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_firfilter {

const QString firfilter = "Timeseries/FIR filter";

// scipy.signal.remez(N, bands, desired, weight=w, fs=1.0, grid_density=16), the first half of the
// symmetric taps (h[0 .. (N - 1) div 2]).
// remez(67, [0, 0.1, 0.12, 0.5], [1, 0], weight=[1, 5])
const std::vector<double> lowpass67 = {
    0.00108054047018251,  0.01263210479308237,  0.01035893706678424,  0.01118742687341657,
    0.00845975146995864,  0.00321128790050345,  -0.00297335617721165, -0.00774118700672337,
    -0.00904509584547874, -0.00607130282120114, 0.00021705535495847,  0.00720613060320559,
    0.01166235030696944,  0.01110001808526065,  0.00505592512893405,  -0.00440628016487007,
    -0.01325182000954956, -0.01712709140613356, -0.01331084914452769, -0.00227795279798944,
    0.01198748882320898,  0.02319248354781526,  0.02527065356333969,  0.01517183921250337,
    -0.00512054597776677, -0.02840422242549313, -0.04416043576880633, -0.04216102782485259,
    -0.01641849184305961, 0.03191020329249027,  0.09397675215781222,  0.15536199563839465,
    0.20035327996751298,  0.2168575676309631};
// remez(5, [0, 0.1, 0.12, 0.5], [1, 0], weight=[1, 5])
const std::vector<double> lowpass5 = {0.10485072433229148, 0.05683567146328033, 0.06051435195441274};
// remez(66, [0, 0.1, 0.12, 0.5], [1, 0], weight=[1, 5])
const std::vector<double> lowpass66 = {
    0.00593073629626542,  0.01406507062350947,  0.0090936360045419,   0.01131063492216101,
    0.00551447273213406,  0.00037997908088833,  -0.00582403876992351, -0.00884847162235026,
    -0.00811765334372214, -0.00319429628156527, 0.00380828431337299,  0.00994065501234738,
    0.01208845570800158,  0.00868925276391851,  0.00052853549357519,  -0.00919361556164918,
    -0.01604646561806345, -0.01623611760153763, -0.00852669090797427, 0.00481403456387249,
    0.01839258841898878,  0.02567382515121625,  0.02175870034953711,  0.00595957121126568,
    -0.01700217958415824, -0.03791173381065087, -0.04589303165997438, -0.0323682843940935,
    0.00531155830571286,  0.062035415963062,    0.12576362127464738,  0.18080599404199665,
    0.21265466172018838};
// remez(31, [0, 0.18, 0.2, 0.3, 0.32, 0.5], [0, 1, 0], weight=[5, 1, 5])
const std::vector<double> bandpass31 = {
    -3.5314729886713346e-05, 4.7336614092974183e-02,  4.4330079225821823e-05, -2.0940033617617121e-02,
    -2.0547424257511977e-05, -3.8610579716471501e-03, 1.4122594355421882e-05, 5.3311008514183668e-02,
    -3.9681388710969515e-05, -1.2025946923289402e-01, 2.4404786857402981e-05, 1.8906447508340526e-01,
    -1.1391406122229863e-05, -2.4087035611099900e-01, 2.4077488538653562e-05, 2.6012862571623652e-01};

// h agrees with the first half and is symmetric.
void expecttaps(const std::vector<double>& h, const std::vector<double>& half, int N) {
  ASSERT_EQ(static_cast<int>(h.size()), N);
  for (int n = 0; n < N; ++n)
    EXPECT_NEAR(h[n], half[std::min(n, N - 1 - n)], 1e-10) << n;
}

struct firbench : commandbench<TfilterForm> {
  firbench() : commandbench(firfilter) {}
  TfilterForm* ldeaths() {
    sheet(filesheet("ldeaths.txt", "\t-"));
    return run();
  }
};

// The design routines against scipy's remez at odd and even lengths and for three bands.
TEST(remez, designsagreewithscipy) {
  struct design {
    const char* name;
    int N;
    std::vector<double> bands, des, weight;
    const std::vector<double>* taps;
  };
  const design cases[] = {
      {"lowpass 67", 67, {0, 0.1, 0.12, 0.5}, {1, 0}, {1, 5}, &lowpass67},
      {"lowpass 5", 5, {0, 0.1, 0.12, 0.5}, {1, 0}, {1, 5}, &lowpass5},
      {"lowpass 66", 66, {0, 0.1, 0.12, 0.5}, {1, 0}, {1, 5}, &lowpass66},
      {"bandpass 31", 31, {0, 0.18, 0.2, 0.3, 0.32, 0.5}, {0, 1, 0}, {5, 1, 5}, &bandpass31},
  };
  for (const design& d : cases) {
    SCOPED_TRACE(d.name);
    std::vector<double> h;
    EXPECT_TRUE(remez(h, d.N, static_cast<int>(d.des.size()), d.bands, d.des, d.weight));
    expecttaps(h, *d.taps, d.N);
  }
}

// The pieces on small cases worked by hand.
TEST(remez, gridextremalsandsearch) {
  // N = 5: r = 3, spacing 0.5/48; 0..0.1 gets Trunc(9.6 + 0.5) = 10 points, 0.12..0.5 gets 36, the
  // band 0.3..0.305 (0.48 points) none: its edge moves the last point before it.
  EXPECT_EQ(remezbandpoints(0, 0.1, 3), 10);
  EXPECT_EQ(remezbandpoints(0.12, 0.5, 3), 36);
  EXPECT_EQ(remezbandpoints(0.3, 0.305, 3), 0);
  std::vector<double> Grid, D, W;
  CreateDenseGrid(3, 3, {0, 0.1, 0.3, 0.305, 0.4, 0.5}, {1, 0, 1}, {1, 5, 2}, 10 + 10, Grid, D, W);
  ASSERT_EQ(Grid.size(), 20u);
  EXPECT_DOUBLE_EQ(Grid[1], 0.5 / 48);
  EXPECT_EQ(Grid[9], 0.305);  // the last point of 0..0.1, moved by the empty band
  EXPECT_EQ(Grid[10], 0.4);
  EXPECT_EQ(Grid[19], 0.5);
  EXPECT_EQ(D[9], 1);
  EXPECT_EQ(W[10], 2);
  std::vector<int> Ext;
  InitialGuess(3, Ext, 20);
  EXPECT_EQ(Ext, (std::vector<int>{0, 6, 12, 19}));

  // Errors with extrema at 0 (+), 2 (-), 4 (+), 5 (-, small), 7 (-), 9 (+): r = 3 keeps four.
  // The walk stops at 7 (two minima in a row) with the smallest so far, index 5, removed; then
  // 0, 2, 4, 7, 9 alternate with one too many and the end with the smaller error (0) goes.
  const std::vector<double> E = {1.0, 0.5, -2.0, 0.0, 3.0, -0.1, 0.0, -4.0, 0.0, 5.0};
  std::vector<int> found(4, -1);
  EXPECT_EQ(Search(3, found, 10, E), 6);
  EXPECT_EQ(found, (std::vector<int>{2, 4, 7, 9}));
  EXPECT_FALSE(TestConvergence(3, found, E));
  EXPECT_TRUE(TestConvergence(1, {0, 1}, {1.0, -1.00005}));

  // Too few extrema leave the extremals as they were.
  std::vector<int> kept = {0, 1, 2, 3};
  EXPECT_EQ(Search(3, kept, 4, {1.0, 0.0, 0.0, -1.0}), 2);
  EXPECT_EQ(kept, (std::vector<int>{0, 1, 2, 3}));

  // A constant cosine term A(0) is the flat impulse response 1/N.
  std::vector<double> h;
  FreqSample(5, {1, 0, 0}, h);
  for (double v : h)
    EXPECT_NEAR(v, 0.2, 1e-15);
}

// A fresh window on R's ldeaths: the default lowpass, its gain table from a 4096-point FFT, the
// impulse response, and the stopband ripple one fifth of the passband's (scipy.signal.freqz of the
// scipy taps at the same 2048 frequencies: 0.0708769 / 0.0142105 = 4.98763).
TEST(firfilter, freshwindowonldeaths) {
  firbench bench;
  TfilterForm* w = bench.ldeaths();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "FIR filter");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->tapsSpin->value(), 67);
  EXPECT_EQ(w->toSpin->value(), 0.1);
  EXPECT_EQ(w->transSpin->value(), 0.02);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 2049);
  EXPECT_EQ(g.cell(0, 0), "Freq");
  EXPECT_EQ(g.cell(1, 0), "Gain");
  EXPECT_EQ(g.cell(0, 1), "0");
  EXPECT_EQ(g.cell(1, 1), "1.0707");      // |sum h|
  EXPECT_EQ(g.cell(0, 2048), "0.49976");  // 2047 / 4096
  expecttaps(w->h, lowpass67, 67);
  EXPECT_FALSE(w->filterfailed);
  double pass = 0, stop = 0;
  for (std::int32_t l = 1; l <= w->specN; ++l) {
    const double f = (l - 1) / 4096.0;
    if (f <= 0.1) pass = std::max(pass, std::fabs(w->hspec[l] - 1));
    if (f >= 0.12) stop = std::max(stop, w->hspec[l]);
  }
  EXPECT_NEAR(pass / stop, 4.98763, 1e-4);

  bench.setoption("plotCombo", "Filter response, log");
  EXPECT_EQ(g.cell(1, 0), "Gain (dB)");
  EXPECT_EQ(g.cell(1, 1), "0.59344");  // numpy: 20 log10(|sum h|) = 20 log10(1.0707107)
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "Gain (dB)");

  bench.setoption("plotCombo", "Impulse response");
  ASSERT_EQ(g.rowcount(), 68);
  EXPECT_EQ(g.cell(0, 0), "Tap");
  EXPECT_EQ(g.cell(1, 0), "Coeff.");
  EXPECT_EQ(g.cell(0, 1), "1");
  EXPECT_EQ(g.cell(1, 1), "0.0010805");
  EXPECT_EQ(g.cell(1, 34), "0.21686");
  EXPECT_EQ(g.cell(1, 67), "0.0010805");
  EXPECT_EQ(w->PaintBox1->graph()->xlabeltext, "Tap");

  // Order 5 and a bandpass of order 31 designed in the window.
  bench.setoption("tapsSpin", "5");
  expecttaps(w->h, lowpass5, 5);
  EXPECT_EQ(g.rowcount(), 6);
  bench.setoption("tapsSpin", "31");
  bench.setoption("filtertypeCombo", "Bandpass");
  bench.setoption("fromSpin", "0.2");
  bench.setoption("toSpin", "0.3");
  EXPECT_EQ(w->fromSpin->value(), 0.2);
  EXPECT_EQ(w->toSpin->value(), 0.3);
  expecttaps(w->h, bandpass31, 31);
}

// "Apply filter" centres the taps on the series (numpy.convolve(x, h, 'same') of the scipy taps:
// 1813.1, 2646.5 and 1184.2 at rows 1, 36 and 72); a redesign leaves the filtered series alone.
TEST(firfilter, applyfilter) {
  firbench bench;
  TfilterForm* w = bench.ldeaths();
  ASSERT_TRUE(w);
  bench.setoption("plotCombo", "Filtered data");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 73);
  EXPECT_EQ(g.cell(0, 0), "i");
  EXPECT_EQ(g.cell(1, 0), "Filtered");
  EXPECT_EQ(g.cell(1, 1), "3035");  // the series itself before any filtering
  bench.click("applyButton");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(g.cell(0, 36), "36");
  EXPECT_EQ(g.cell(1, 1), "1813.1");
  EXPECT_EQ(g.cell(1, 36), "2646.5");
  EXPECT_EQ(g.cell(1, 72), "1184.2");
  EXPECT_EQ(w->PaintBox1->graph()->ylabeltext, "ldeaths");
  const std::size_t objects = w->PaintBox1->graph()->grobjects.size();
  bench.setoption("plotCombo", "Original+filtered data");
  EXPECT_GT(w->PaintBox1->graph()->grobjects.size(), objects);

  bench.setoption("tapsSpin", "31");
  EXPECT_EQ(w->h.size(), 31u);
  EXPECT_EQ(g.cell(1, 36), "2646.5");
  bench.click("applyButton");
  EXPECT_NE(g.cell(1, 36), "2646.5");
}

// A blank cell is filled by interpolation before filtering: the result is that of the column with
// the mean of its neighbours typed in.
TEST(firfilter, blankcellinterpolated) {
  QFile f(QString(LUMO_TEST_DATA) + "/ldeaths.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList cells = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
  const double neighbours = (cells[34].toDouble() + cells[36].toDouble()) / 2;
  QStringList filled = cells;
  filled[35] = formatnumber(neighbours, 15);
  cells[35] = "";
  std::vector<double> results[2];
  int k = 0;
  for (const QStringList& column : {cells, filled}) {
    firbench bench;
    bench.sheet(columnsheet({{"ldeaths", column}}));
    TfilterForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->vec[36], neighbours);
    bench.click("applyButton");
    results[k++] = std::vector<double>(w->vecout.begin() + 1, w->vecout.end());
  }
  ASSERT_EQ(results[0].size(), 72u);
  for (int i = 0; i < 72; ++i)
    EXPECT_NEAR(results[0][i], results[1][i], 1e-9) << i;
}

// Designs that do not converge warn when applied and filter anyway, with finite taps: a lowpass
// to 0.01 with transition 0.2 at order 51, whose first exchange gives extremals in coinciding pairs
// (no finite deviation), and a lowpass to 0.45 with transition 0.04 at order 201, whose first search
// finds too few extrema (scipy: "Failure to converge").
TEST(firfilter, designsthatdonotconverge) {
  struct example {
    const char* to;
    const char* transition;
    const char* order;
  };
  for (const example& e : {example{"0.01", "0.2", "51"}, example{"0.45", "0.04", "201"}}) {
    SCOPED_TRACE(e.order);
    firbench bench;
    TfilterForm* w = bench.ldeaths();
    ASSERT_TRUE(w);
    bench.setoption("transSpin", e.transition);
    bench.setoption("toSpin", e.to);
    bench.setoption("tapsSpin", e.order);
    EXPECT_EQ(w->toSpin->value(), QString(e.to).toDouble());
    EXPECT_TRUE(w->filterfailed);
    for (double v : w->h)
      EXPECT_TRUE(std::isfinite(v));
    bench.setoption("plotCombo", "Filtered data");
    bench.click("applyButton");
    EXPECT_EQ(bench.messages().texts(),
              (std::vector<QString>{"Warning: The filter does not seem optimal - another order suggested"}));
    for (int i = 1; i <= 72; ++i)
      EXPECT_NE(w->vecout[i], w->vec[i]) << i;
  }
}

// The band corrections, written back into the spin boxes. Bandpass from 0.45 with transition 0.2
// puts the upper stopband at 0.66..0.5: the edges are held to 0.5 and the design goes on.
TEST(firfilter, bandcorrections) {
  struct step {
    const char* control;
    const char* value;
  };
  struct example {
    const char* name;
    std::vector<step> steps;
    double from, to;
  };
  const example cases[] = {
      {"lowpass near 0.5", {{"toSpin", "0.49"}}, 0, 0.478},
      {"bandpass from below", {{"filtertypeCombo", "Bandpass"}, {"fromSpin", "0.01"}}, 0.022, 0.1},
      {"bandpass crossed",
       {{"filtertypeCombo", "Bandpass"}, {"fromSpin", "0.3"}, {"toSpin", "0.2"}},
       0.3,
       0.31},
      {"bandstop crossed",
       {{"filtertypeCombo", "Bandstop"}, {"fromSpin", "0.3"}, {"toSpin", "0.2"}},
       0.3,
       0.302},
      {"highpass", {{"filtertypeCombo", "Highpass"}}, 0.01, 0.5},
      {"lowpass again",
       {{"filtertypeCombo", "Highpass"}, {"fromSpin", "0.2"}, {"filtertypeCombo", "Lowpass"}},
       0,
       0.5 - 0.02 - 0.002},
      {"bandpass past 0.5",
       {{"filtertypeCombo", "Bandpass"}, {"transSpin", "0.2"}, {"fromSpin", "0.45"}},
       0.45,
       0.46},
      {"bandpass at 0.5",
       {{"filtertypeCombo", "Bandpass"}, {"transSpin", "0.2"}, {"fromSpin", "0.5"}},
       0.5,
       0.5},
  };
  for (const example& e : cases) {
    SCOPED_TRACE(e.name);
    firbench bench;
    TfilterForm* w = bench.ldeaths();
    ASSERT_TRUE(w);
    for (const step& s : e.steps)
      bench.setoption(s.control, s.value);
    EXPECT_NEAR(w->fromSpin->value(), e.from, 1e-12);
    EXPECT_NEAR(w->toSpin->value(), e.to, 1e-12);
    EXPECT_NEAR(w->startfreq, e.from, 1e-12);
    EXPECT_NEAR(w->endfreq, e.to, 1e-12);
    EXPECT_EQ(w->h.size(), 67u);
    for (double v : w->h)
      ASSERT_TRUE(std::isfinite(v));
    for (std::int32_t l = 1; l <= w->specN; ++l)
      ASSERT_TRUE(std::isfinite(w->hspec[l]));
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

TEST(firfilter, refusals) {
  struct refusal {
    std::vector<std::pair<QString, QStringList>> columns;
    const char* message;
  };
  const refusal cases[] = {
      {{{"A", {"1", "2", "3"}}, {"B", {"4", "5", "6"}}}, "Error: One column must be selected"},
      {{{"A", {"1", "2"}}}, "Error: At least 3 values must be given"},
  };
  for (const refusal& r : cases) {
    SCOPED_TRACE(r.message);
    firbench bench;
    bench.sheet(columnsheet(r.columns));
    TfilterForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{r.message}));
  }
}

}  // namespace test_firfilter
