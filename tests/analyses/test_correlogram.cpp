#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cmath>

#include "analyses/timeseries/autocorrUnit.h"
#include "analyses/timeseries/crosscorrUnit.h"
#include "analyses/timeseries/mantelcorrUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grpalette.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_correlogram {

const QString autocorrelation = "Timeseries/Correlation/Autocorrelation";
const QString crosscorrelation = "Timeseries/Correlation/Cross correlation";
const QString mantelcorrelogram = "Timeseries/Correlation/Mantel correlogram";

QStringList sequence(int n, const std::function<double(int)>& f) {
  QStringList cells;
  for (int i = 1; i <= n; ++i)
    cells << formatnumber(f(i), 15);
  return cells;
}

QString lasterror(workbench& bench) {
  return bench.messages().messages.empty() ? QString() : bench.messages().messages.back().text;
}

// Objects of the graph drawn in one colour.
int objectsincolour(const grcontextP& grc, Talphacolor colour) {
  int n = 0;
  for (const auto& o : grc->grobjects)
    if (o->Color == colour || o->fillColor == colour) ++n;
  return n;
}

// R's lh: the correlations agree with numpy corrcoef(y[:n-k], y[k:]) (no gaps, so the segment
// means are those of the two slices); the band is 1.76 / sqrt(L - k + 2) with L = 24.
TEST(autocorr, lhagreeswithnumpyandtheband) {
  taskbench<TautocorrForm> bench(autocorrelation);
  bench.sheet(filesheet("lh.txt", "\t-"));
  TautocorrForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Autocorrelation");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 25);
  ASSERT_EQ(g.colcount(), 3);
  EXPECT_EQ(g.cell(0, 0), "Lag");
  EXPECT_EQ(g.cell(1, 0), "Correlation");
  EXPECT_EQ(g.cell(2, 0), "Confidence");
  EXPECT_EQ(g.cell(0, 1), "0");
  EXPECT_EQ(g.cell(0, 24), "23");
  // numpy: [np.corrcoef(y[:48-k], y[k:])[0,1] for k in (1,2,3)] = 0.58073216, 0.18600355, -0.15426058
  const QStringList r = {"1", "0.58073", "0.186", "-0.15426"};
  for (int k = 0; k <= 3; ++k)
    EXPECT_EQ(g.cell(1, k + 1), r[k]) << k;
  EXPECT_EQ(g.cell(2, 1), "0.34516");  // 1.76 / sqrt(26)
  EXPECT_EQ(g.cell(2, 24), "1.0161");  // 1.76 / sqrt(3)
  EXPECT_FALSE(w->PaintBox1->graph()->legend);

  // The band is drawn only when asked for, in green dashes.
  const grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(objectsincolour(grc, 0xFF008000), 0);
  bench.setoption("confCheck", "true");
  EXPECT_EQ(objectsincolour(grc, 0xFF008000), 2 * 23);
  bench.setoption("plotCombo", "Bars");
  EXPECT_EQ(objectsincolour(grc, 0xFF008000), 2 * 23);
}

// A second, shorter column: its own lag count, zeros below its last lag, the legend with both names
// in the palette's colours.
TEST(autocorr, columnsofdifferentlengths) {
  taskbench<TautocorrForm> bench(autocorrelation);
  QFile f(QString(LUMO_TEST_DATA) + "/lh.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lh = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
  const QStringList second = sequence(30, [](int i) { return std::sin(i * 0.7) + 0.01 * i; });
  bench.sheet(columnsheet({{"lh", lh}, {"wave", second}}));
  TautocorrForm* w = bench.run();
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 5);
  ASSERT_EQ(g.rowcount(), 25);
  EXPECT_EQ(g.cell(3, 0), "Correlation");
  EXPECT_EQ(g.cell(4, 0), "Confidence");
  EXPECT_EQ(g.cell(3, 1), "1");
  EXPECT_EQ(g.cell(4, 15), "1.0161");  // L = 15: 1.76 / sqrt(15 - 14 + 2)
  for (int k = 15; k <= 23; ++k) {
    EXPECT_EQ(g.cell(3, k + 1), "0") << k;
    EXPECT_EQ(g.cell(4, k + 1), "0") << k;
  }
  EXPECT_NE(g.cell(3, 15), "0");
  const grcontextP grc = w->PaintBox1->graph();
  EXPECT_TRUE(grc->legend);
  ASSERT_TRUE(grc->legendstringlist);
  EXPECT_EQ(*grc->legendstringlist, QStringList({"lh", "wave"}));
  TarrayCol palette;
  makepalette(palette, 2, grc->discretecolorscheme);
  EXPECT_EQ(grc->legendcolors.at(2), palette.at(1));
  EXPECT_EQ(objectsincolour(grc, palette.at(1)), 14);  // 15 lags joined by a line
}

// Gaps stay in place: each segment is centred on its own present values, the cross sum skips broken
// pairs, and a lag whose segment does not vary shows 0.
TEST(autocorr, gapsandconstantsegments) {
  const double m = missingvalue;
  // y = 1, 2, gap, 4, 3, 5, gap, 2. Lag 1 by hand: leading 1, 2, 4, 3, 5 (mean 3), lagged
  // 2, 4, 3, 5, 2 (mean 3.2); pairs (1,2), (4,3), (3,5): sxy = (-2)(-1.2) + (1)(-0.2) + 0 = 2.2,
  // sxx = 10, syy = 6.8: r = 2.2 / sqrt(68).
  TarrayD y(9);
  const double v[8] = {1, 2, m, 4, 3, 5, m, 2};
  for (int i = 1; i <= 8; ++i)
    y[i] = v[i - 1];
  TarrayD r(5);
  TautocorrForm::autocorr(y, 8, r, 4);
  EXPECT_DOUBLE_EQ(r[1], 1);
  EXPECT_NEAR(r[2], 2.2 / std::sqrt(68.0), 1e-14);
  // A lag whose pairs are all broken: 1, gap, 3, gap against itself two apart has no pair.
  TarrayD z(5);
  const double w[4] = {1, m, 3, m};
  for (int i = 1; i <= 4; ++i)
    z[i] = w[i - 1];
  TarrayD rz(3);
  TautocorrForm::autocorr(z, 4, rz, 2);
  EXPECT_EQ(rz[2], 0);
  // 0.1 repeated: the leading segment 0.1, 0.1, 0.1 of lag 1 does not vary and gives 0, not NaN.
  TarrayD c(6);
  const double cv[5] = {0.1, 0.1, 0.1, 0.1, 0.7};
  for (int i = 1; i <= 5; ++i)
    c[i] = cv[i - 1];
  TarrayD rc(4);
  TautocorrForm::autocorr(c, 5, rc, 3);
  EXPECT_EQ(rc[2], 0);  // leading 0.1 x 4 does not vary
  EXPECT_FALSE(std::isnan(rc[3]));
}

// A long series goes by FFT: the same r as the sums at every lag, gaps and all, and a lag whose leading
// segment lies in the constant stretch still exactly 0.
TEST(autocorr, fftroutematchessums) {
  const std::int32_t n = 3000;
  TarrayD y(n + 1);
  for (std::int32_t m = 1; m <= n; ++m) {
    if (m <= 1500)
      y[m] = 0.1;  // lags from 1500 on have a constant leading segment
    else
      y[m] = 40 + std::sin(0.05 * m) + 0.3 * std::cos(0.71 * m * m);
    if (m % 17 == 3 || (m > 2000 && m < 2040)) y[m] = missingvalue;
  }
  const std::int32_t rn = n / 2 + 200;
  TarrayD direct(rn + 1), fast(rn + 1);
  TautocorrForm::autocorrdirect(y, n, direct, rn);
  TautocorrForm::autocorrfft(y, n, fast, rn);
  for (std::int32_t k = 0; k < rn; ++k)
    EXPECT_NEAR(fast[k + 1], direct[k + 1], 1e-10) << "lag " << k;
  for (std::int32_t k = 1500; k < rn; ++k)
    ASSERT_EQ(fast[k + 1], 0) << "lag " << k;
  // Without gaps the pairs are the segments themselves.
  TarrayD z(n + 1);
  for (std::int32_t m = 1; m <= n; ++m)
    z[m] = 1e4 + std::sin(0.013 * m) + 0.1 * std::sin(2.9 * m);
  TautocorrForm::autocorrdirect(z, n, direct, n / 2);
  TautocorrForm::autocorrfft(z, n, fast, n / 2);
  for (std::int32_t k = 0; k < n / 2; ++k)
    EXPECT_NEAR(fast[k + 1], direct[k + 1], 1e-9) << "lag " << k;
}

TEST(autocorr, refusals) {
  taskbench<TautocorrForm> bench(autocorrelation);
  bench.sheet(columnsheet({{"a", {"1", "2", "3", "4"}}, {"b", {"5", "5", "5", "5"}}}));
  TautocorrForm* w = bench.run();
  EXPECT_EQ(lasterror(bench), "Zero variance in column");
  EXPECT_TRUE(!w || !w->isVisible());
  EXPECT_TRUE(!w || !w->columns);
}

// mdeaths and fdeaths of R (write.table of the two series), first column mdeaths: each lag's r and
// p agree with scipy.stats.pearsonr on the pairs (m[j], f[j - lag]).
TEST(crosscorr, deathsagreewithscipy) {
  commandbench<TcrosscorrForm> bench(crosscorrelation);
  bench.sheet(filesheet("deaths.txt", "\t-\t-"));
  TcrosscorrForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Cross correlation");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 74);
  EXPECT_EQ(g.cell(0, 0), "Lag");
  EXPECT_EQ(g.cell(1, 0), "Correlation");
  EXPECT_EQ(g.cell(2, 0), "p");
  EXPECT_EQ(g.cell(0, 1), "-36");
  EXPECT_EQ(g.cell(0, 73), "36");
  auto row = [](int lag) { return lag + 37; };
  // scipy.stats.pearsonr: lag 0 0.97624125, -1 0.76497133, 1 0.74734791, 2 0.37271418
  // (p 0.0014853387), 36 0.85404878 (36 pairs).
  EXPECT_EQ(g.cell(1, row(0)), "0.97624");
  EXPECT_EQ(g.cell(1, row(-1)), "0.76497");
  EXPECT_EQ(g.cell(1, row(1)), "0.74735");
  EXPECT_EQ(g.cell(1, row(2)), "0.37271");
  EXPECT_EQ(g.cell(2, row(2)), "0.0014853");
  EXPECT_EQ(g.cell(1, row(36)), "0.85405");
  EXPECT_EQ(w->leadLabel->text(), "fdeaths leads");

  // The p values join the graph in red; the view stays within -1..1.
  const grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(objectsincolour(grc, 0xFFFF0000), 0);
  bench.setoption("confCheck", "true");
  EXPECT_EQ(objectsincolour(grc, 0xFFFF0000), 72);
  EXPECT_GE(grc->yscalestart, -1);
  EXPECT_LE(grc->yscaleend, 1);
  bench.setoption("plotCombo", "Points");
  EXPECT_EQ(objectsincolour(grc, 0xFF000000), 73);
}

// A lead of two steps peaks at lag 2; series of 8 and 20 values have no pair at lag 10 and eight
// at lag -10; a constant second series correlates with nothing.
TEST(crosscorr, leadslengthsandconstantseries) {
  {
    commandbench<TcrosscorrForm> bench(crosscorrelation);
    const auto f = [](int i) { return std::sin(0.9 * i) + 0.1 * i * i; };
    bench.sheet(
        columnsheet({{"x", sequence(12, f)}, {"ahead", sequence(12, [&](int i) { return f(i + 2); })}}));
    TcrosscorrForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TMSFMXGrid1->cell(0, 9), "2");
    EXPECT_EQ(w->TMSFMXGrid1->cell(1, 9), "1");
    EXPECT_EQ(w->leadLabel->text(), "ahead leads");
  }
  {
    commandbench<TcrosscorrForm> bench(crosscorrelation);
    bench.sheet(columnsheet({{"a", sequence(8, [](int i) { return std::cos(i); })},
                             {"b", sequence(20, [](int i) { return i % 3 + 0.5 * i; })}}));
    TcrosscorrForm* w = bench.run();
    ASSERT_TRUE(w);
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.rowcount(), 22);
    EXPECT_EQ(g.cell(0, 21), "10");
    EXPECT_EQ(g.cell(1, 21), "0");
    EXPECT_EQ(g.cell(2, 21), "1");
    EXPECT_NE(g.cell(1, 1), "0");  // lag -10: pairs (a[j], b[j + 10]) for j = 1..8
  }
  {
    // Constant second series: no lag shows a correlation.
    commandbench<TcrosscorrForm> bench(crosscorrelation);
    bench.sheet(columnsheet({{"a", sequence(10, [](int i) { return i * i % 7; })},
                             {"c", sequence(10, [](int) { return 0.1; })}}));
    TcrosscorrForm* w = bench.run();
    ASSERT_TRUE(w);
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.rowcount(), 12);
    for (int k = 1; k <= 11; ++k) {
      EXPECT_EQ(g.cell(1, k), "0") << k;
      EXPECT_EQ(g.cell(2, k), "1") << k;
    }
  }
}

// Pairs from positions where both values are present; p is 1 below three pairs.
TEST(crosscorr, gapsandfewpairs) {
  const double m = missingvalue;
  TarrayD y1(7), y2(7);
  const double a[6] = {1, 2, m, 4, 6, 5}, b[6] = {2, 1, 3, m, 5, 7};
  for (int i = 1; i <= 6; ++i) {
    y1[i] = a[i - 1];
    y2[i] = b[i - 1];
  }
  TarrayD r(8), p(8);
  TcrosscorrForm::crosscorr(y1, y2, 6, 6, r, 3, p);
  // Lag 0 pairs (1,2), (2,1), (6,5), (5,7): scipy.stats.pearsonr -> 0.83901318, p 0.16098682.
  EXPECT_NEAR(r[4], 0.8390131796985204, 1e-12);
  EXPECT_NEAR(p[4], 0.16098682030147948, 1e-9);
  // Lag 3 pairs (y1[j], y2[j - 3]): (4, 2), (6, 1), (5, 3): pearsonr -0.5, p 0.66666667.
  EXPECT_NEAR(r[7], -0.5, 1e-12);
  EXPECT_NEAR(p[7], 2.0 / 3, 1e-9);
  // Lag -2 pairs (1, 3), (4, 7): a perfect line through two points, and no degree of freedom.
  EXPECT_NEAR(r[2], 1, 1e-12);
  EXPECT_EQ(p[2], 1);
}

// Long series go by FFT: r and p as from each lag's pairs, with gaps, unequal lengths and a second
// series constant where the lags pair it, which gives exactly r = 0 and p = 1 there.
TEST(crosscorr, fftroutematchespairs) {
  const std::int32_t n1 = 2600, n2 = 3100;
  TarrayD y1(n1 + 1), y2(n2 + 1);
  for (std::int32_t m = 1; m <= n1; ++m)
    y1[m] = m % 23 == 5 ? missingvalue : 3 * std::sin(0.02 * m) + std::cos(1.7 * m * m);
  for (std::int32_t m = 1; m <= n2; ++m)
    y2[m] = m % 31 == 7 ? missingvalue : m <= 1800 ? 2.5 : 3 * std::sin(0.02 * m + 0.4) + std::sin(2.3 * m);
  const std::int32_t rn = n2 / 2;
  TarrayD rd(2 * rn + 2), pd(2 * rn + 2), rf(2 * rn + 2), pf(2 * rn + 2);
  TcrosscorrForm::crosscorrdirect(y1, y2, n1, n2, rd, rn, pd);
  TcrosscorrForm::crosscorrfft(y1, y2, n1, n2, rf, rn, pf);
  int constant = 0;
  for (std::int32_t i = 1; i <= 2 * rn + 1; ++i) {
    EXPECT_NEAR(rf[i], rd[i], 1e-10) << "lag " << i - rn - 1;
    EXPECT_NEAR(pf[i], pd[i], 1e-8) << "lag " << i - rn - 1;
    if (rd[i] == 0) {
      ++constant;
      EXPECT_EQ(rf[i], 0);
      EXPECT_EQ(pf[i], 1);
    }
  }
  // Lags from 800 on pair y1 only with the constant 2.5 of y2[1..1800].
  EXPECT_GE(constant, 500);
}

TEST(crosscorr, refusals) {
  const std::pair<std::vector<std::pair<QString, QStringList>>, QString> cases[] = {
      {{{"a", {"1", "2", "3", "4", "5", "6"}}}, "Two columns must be selected"},
      {{{"a", {"1", "2", "3", "4"}}, {"b", {"1", "2", "3", "4", "5", "6"}}}, "Need at least five values"},
  };
  for (const auto& [sheet, message] : cases) {
    commandbench<TcrosscorrForm> bench(crosscorrelation);
    bench.sheet(columnsheet(sheet));
    TcrosscorrForm* w = bench.run();
    EXPECT_EQ(lasterror(bench), message);
    EXPECT_TRUE(!w || (!w->isVisible() && !w->columns));
  }
}

// R's trees: the mean similarities by lag agree with scipy pdist (negated Euclidean, 1 - Bray-Curtis)
// averaged over the pairs k rows apart, and the spectrum with the cosine sum of the centred values.
TEST(mantelcorr, treesagreewithscipy) {
  taskbench<TmantelcorrForm> bench(mantelcorrelogram);
  bench.sheet(filesheet("trees.txt", "\t-\t-\t-"));
  TmantelcorrForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Mantel correlogram");
  EXPECT_EQ(w->indexCombo->count(), 24);
  EXPECT_EQ(w->indexCombo->itemText(21), "Tamura");
  EXPECT_EQ(w->indexCombo->itemText(23), "User-supplied distance");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 17);
  EXPECT_EQ(g.cell(0, 0), "Lag");
  EXPECT_EQ(g.cell(1, 0), "Similarity");
  // numpy over -squareform(pdist(trees)): 0, -7.69412128, -10.5625310, lag 15 -26.6954493
  EXPECT_EQ(g.cell(1, 1), "0");
  EXPECT_EQ(g.cell(1, 2), "-7.6941");
  EXPECT_EQ(g.cell(1, 3), "-10.563");
  EXPECT_EQ(g.cell(1, 16), "-26.695");
  const Tresultgrid& s = *w->specGrid;
  ASSERT_EQ(s.rowcount(), 16);
  EXPECT_EQ(s.cell(0, 0), "Frequency");
  EXPECT_EQ(s.cell(1, 0), "Power");
  EXPECT_EQ(s.cell(0, 15), "14");
  EXPECT_EQ(s.cell(1, 2), "4.3439");  // |sum c[l] cos(pi (l - 1) / 16)| / 16 of the centred values
  const TarrayDD before = w->cmat;

  bench.setoption("indexCombo", "Bray-Curtis");
  EXPECT_EQ(g.cell(1, 1), "1");
  EXPECT_EQ(g.cell(1, 2), "0.95707");  // 1 - pdist(trees, "braycurtis"), lag 1: 0.95707475

  // The style redraws the same values.
  bench.setoption("plotCombo", "Bars");
  EXPECT_EQ(objectsincolour(w->PaintBox1->graph(), 0xFF0000FF), 16);
  EXPECT_EQ(g.cell(1, 2), "0.95707");
  EXPECT_FALSE(w->PaintBox3->graph()->grobjects.empty());
  EXPECT_TRUE(w->PaintBox3->graph()->colorscale);
  EXPECT_EQ(w->PaintBox3->graph()->colorscalemax, 1);
}

// The scalogram cell at position 5, distance 4 of the trees' negated Euclidean distances: rows
// (2, 6), (3, 7), (4, 8) weighted e^-1, 1, e^-1 (numpy: -8.855884663338829). Distances below 4 keep
// each pair's own similarity; cells without a pair stay missing.
TEST(mantelcorr, scalogram) {
  taskbench<TmantelcorrForm> bench(mantelcorrelogram);
  bench.sheet(filesheet("trees.txt", "\t-\t-\t-"));
  TmantelcorrForm* w = bench.run();
  ASSERT_TRUE(w);
  const TarrayDD& w2 = w->w2;
  EXPECT_NEAR(w2[4][5], -8.855884663338829, 1e-9);
  EXPECT_EQ(w2[3][5], w->cmat[7][4]);  // rows 4 and 7: position 5, distance 3
  EXPECT_EQ(w2[1][1], w->cmat[2][1]);
  EXPECT_TRUE(ismissing(w2[4][1]));  // the first pair four apart sits at position 3
  EXPECT_TRUE(ismissing(w2[30][31]));
  EXPECT_EQ(w2[30][16], w->cmat[31][1]);  // distance 30: h = 7.5, but the only pair at its position

  // Two rows: lags 0 and 1, one spectrum value 0, one scalogram cell.
  TarrayDD c(3, 3);
  c[1][1] = c[2][2] = 0;
  c[1][2] = c[2][1] = -3;
  const TarrayD r = TmantelcorrForm::correlogram(c, 2);
  ASSERT_EQ(r.length(), 3);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[2], -3);
  const TarrayD power = TmantelcorrForm::spectrum(r);
  ASSERT_EQ(power.length(), 2);
  EXPECT_EQ(power[1], 0);
  const TarrayDD a = TmantelcorrForm::scalogram(c, 2);
  EXPECT_EQ(a[1][1], -3);
  EXPECT_TRUE(ismissing(a[1][2]) && ismissing(a[2][1]) && ismissing(a[2][2]));
}

// Refusals, and an index that fails: the window keeps what it showed, or stays hidden on a first run.
TEST(mantelcorr, refusalsandfailingindex) {
  {
    taskbench<TmantelcorrForm> bench(mantelcorrelogram);
    bench.sheet(columnsheet({{"a", {"1"}}, {"b", {"2"}}}));
    TmantelcorrForm* w = bench.run();
    EXPECT_EQ(lasterror(bench), "At least 2 rows and 2 columns required");
    EXPECT_TRUE(!w || (!w->isVisible() && !w->arr));
  }
  {
    // Three rows, two columns: the user-supplied similarity needs a square block.
    taskbench<TmantelcorrForm> bench(mantelcorrelogram);
    bench.sheet(columnsheet({{"a", {"1", "2", "4"}}, {"b", {"2", "5", "3"}}}));
    TmantelcorrForm* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible());
    const QString shown = w->TMSFMXGrid1->cell(1, 2);
    const auto before = bench.messages().messages.size();
    bench.setoption("indexCombo", "User-supplied similarity");
    EXPECT_GT(bench.messages().messages.size(), before);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TMSFMXGrid1->cell(1, 2), shown);
    // A new run from the menu with that index fails too: the window keeps its data and displays.
    bench.sheet(columnsheet({{"a", {"7", "2", "4", "1"}}, {"b", {"2", "5", "3", "0"}}}));
    bench.run();
    EXPECT_EQ(w->M, 3);
    EXPECT_EQ(w->TMSFMXGrid1->cell(1, 2), shown);
  }
  {
    // Rows 1 and 2 share no known value: the Euclidean index reports it, and a first run leaves the
    // window hidden without the copy.
    taskbench<TmantelcorrForm> bench(mantelcorrelogram);
    bench.sheet(columnsheet({{"a", {"1", "", "4"}}, {"b", {"", "5", "3"}}}));
    TmantelcorrForm* w = bench.run();
    EXPECT_FALSE(lasterror(bench).isEmpty());
    EXPECT_TRUE(!w || (!w->isVisible() && !w->arr));
  }
}

}  // namespace test_correlogram
