// The series, point pattern and diversity windows that compute as background tasks, at the sizes
// users have: the time the UI thread spends starting a run (ui_ms) and taking its hand-over
// (handover_ms), the whole run to its hand-over (wall time), and with Arg 1 Stop after a second and
// the time until the work has ended (stop_ms): the point events tests, the runs test, change-point,
// radiocarbon calibration of 10^4 dates, wavelets for unequal spacing, autocorrelation of 10^5 x 100,
// the Mantel correlogram of 5,000 x 10 (Stop only: the scalogram of 5,000 rows is minutes of work
// and two 5,000 x 5,000 matrices), and the simulated envelopes of Ripley's K (5,000 points),
// correlation length (5,000) and the minimal spanning tree (10^3, 10^4, 10^5), and the ARMA fit of
// 10^5 values (Args 2 and 3: the orders) with its intervention scan. Beside them
// the routines whose code was the cost: beta diversity's pairs and the subsampling's trials at 10^5 x 100.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "analyses/curvefit/changepointUnit.h"
#include "analyses/spatial/corrlengthUnit.h"
#include "analyses/spatial/mstUnit.h"
#include "analyses/spatial/ripleyUnit.h"
#include "analyses/stratigraphy/radiocarbonUnit.h"
#include "analyses/timeseries/armaUnit.h"
#include "analyses/timeseries/autocorrUnit.h"
#include "analyses/timeseries/mantelcorrUnit.h"
#include "analyses/timeseries/pointeventsUnit.h"
#include "analyses/timeseries/runsUnit.h"
#include "analyses/timeseries/waveletUnequalUnit.h"
#include "app/pooltask.h"
#include "guibench.h"
#include "numlib/betadiversity.h"
#include "numlib/randomgenerators.h"
#include "numlib/rarefaction.h"

using namespace lumo;

namespace {

TarrayD sortedtimes(int n) {
  std::mt19937 draw(3);
  TarrayD x(n + 1);
  for (int i = 1; i <= n; ++i)
    x[i] = draw() / 4294967296.0 * 1000;
  std::sort(&x[1], &x[n] + 1);
  return x;
}

// An AR(2) series with a step halfway; the model is fitted to the first half, the intervention
// scanned over the rest.
void BM_armawindow(benchmark::State& state) {
  TarmaForm w(nullptr);
  const int n = static_cast<int>(state.range(1));
  std::mt19937 draw(2);
  w.dat = TarrayD(n + 1);
  double x1 = 0, x2 = 0;
  for (int i = 1; i <= n; ++i) {
    const double v = 0.5 * x1 - 0.3 * x2 + (draw() / 4294967296.0 - 0.5);
    x2 = x1;
    x1 = v;
    w.dat[i] = v + (i > n / 2 ? 1 : 0);
  }
  w.N = n;
  w.firstsamp = 1;
  w.lastsamp = n / 2;
  {
    QSignalBlocker blockp(w.pSpin), blockq(w.qSpin);
    w.pSpin->setValue(static_cast<int>(state.range(2)));
    w.qSpin->setValue(static_cast<int>(state.range(3)));
  }
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_armawindow)
    ->Args({0, 100000, 2, 0})
    ->Args({1, 100000, 2, 0})
    ->Args({0, 100000, 3, 2})
    ->Args({1, 100000, 3, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_pointeventswindow(benchmark::State& state) {
  TpointeventsForm w(nullptr);
  w.N = static_cast<std::int32_t>(state.range(1));
  w.vec = sortedtimes(w.N);
  windowrun(
      state, w, [&] { w.compute(); }, state.range(0) == 1);
}
BENCHMARK(BM_pointeventswindow)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_runswindow(benchmark::State& state) {
  TrunsForm w(nullptr);
  w.N = static_cast<std::int32_t>(state.range(1));
  w.vec = sortedtimes(w.N);
  for (std::int32_t i = 1; i <= w.N; ++i)
    w.vec[i] = (i * 37) % 11 - 5;
  windowrun(
      state, w, [&] { w.compute(); }, state.range(0) == 1);
}
BENCHMARK(BM_runswindow)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// R rows x C columns of a series with steps, as the selection's copy.
TmyarrayP stepsblock(int R, int C) {
  auto arr = std::make_unique<Tmyarray>();
  arr->numrows = R;
  arr->numcolumns = C;
  arr->arr = TarrayDD(R + 1, C + 1);
  for (int i = 1; i <= R; ++i)
    for (int c = 1; c <= C; ++c)
      arr->arr[i][c] = (i * 5 / R) * 3 + ((i * 37 + c * 11) % 17) / 8.0;
  return arr;
}

// 10^5 rows x 100 columns: only Stop, the run itself is the sampler's method.
void BM_changepointwindow(benchmark::State& state) {
  TchangepointForm w(nullptr);
  const int R = 100000, C = 100;
  w.arr = stepsblock(R, C);
  w.R = R;
  w.C = C;
  windowrun(
      state, w, [&] { w.compute(); }, state.range(0) == 1);
}
BENCHMARK(BM_changepointwindow)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_radiocarbonwindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  TradiocarbonForm w(nullptr);
  w.arr = std::make_unique<Tmyarray>();
  w.arr->numrows = n;
  w.arr->numcolumns = 2;
  w.arr->arr = TarrayDD(n + 1, 3);
  for (int i = 1; i <= n; ++i) {
    w.arr->arr[i][1] = 500 + (i * 7919) % 40000;
    w.arr->arr[i][2] = 20 + (i * 13) % 80;
    w.arr->rownames << QStringLiteral("d%1").arg(i);
  }
  windowrun(state, w, [&] { w.recompute(); });
}
BENCHMARK(BM_radiocarbonwindow)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_unequalwaveletwindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  TwaveletUnequalForm w(nullptr);
  w.dt = sortedtimes(n);
  w.dx = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i)
    w.dx[i] = std::sin(w.dt[i] / 5) + std::cos(w.dt[i] / 23);
  w.numdat = n;
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_unequalwaveletwindow)
    ->Args({0, 10000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_autocorrwindow(benchmark::State& state) {
  const int R = static_cast<int>(state.range(1)), C = 100;
  TautocorrForm w(nullptr);
  w.columns = std::make_unique<Tcolumns>();
  for (int c = 1; c <= C; ++c) {
    auto col = std::make_unique<Tcolumn>();
    col->name = QStringLiteral("c%1").arg(c);
    col->nall = col->n = R;
    col->vec = TarrayD(R + 1);
    for (int i = 1; i <= R; ++i)
      col->vec[i] = std::sin(i / 7.0 + c) + ((i * 37 + c * 11) % 17) / 8.0;
    w.columns->columnlist.push_back(std::move(col));
  }
  w.columns->numcolumns = C;
  w.columns->numrows = R;
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_autocorrwindow)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_mantelcorrwindow(benchmark::State& state) {
  const int R = static_cast<int>(state.range(1)), C = 10;
  TmantelcorrForm w(nullptr);
  w.arr = stepsblock(R, C);
  w.M = R;
  w.N = C;
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_mantelcorrwindow)->Args({1, 5000})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// n points scattered over a square, as a selection of the window would give them.
template <class Form>
void scatter(Form& w, int n) {
  std::mt19937 draw(5);
  w.vec1 = TarrayD(n + 1);
  w.vec2 = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    w.vec1[i] = draw() / 4294967296.0 * 1000;
    w.vec2[i] = draw() / 4294967296.0 * 1000;
  }
  w.N = n;
  w.columns = std::make_unique<Tcolumns>();
  w.rect = studyrectangle(w.vec1, w.vec2, n);
}

void BM_ripleywindow(benchmark::State& state) {
  TripleyForm w(nullptr);
  scatter(w, static_cast<int>(state.range(1)));
  w.BINS = 100;
  w.A = w.rect.A;
  w.areaEdit->setText(QString::number(w.A, 'g', 17));
  w.kd = w.dist = w.kdlo = w.kdhi = TarrayD(101);
  const double dmax = std::min(w.rect.maxx - w.rect.minx, w.rect.maxy - w.rect.miny) / 2;
  for (int k = 1; k <= 100; ++k)
    w.dist[k] = k * dmax / 100;
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_ripleywindow)
    ->Args({0, 5000})
    ->Args({1, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

template <class Form>
void distancepatternrun(benchmark::State& state, double diagonalshare) {
  Form w(nullptr);
  scatter(w, static_cast<int>(state.range(1)));
  w.D = std::sqrt(w.rect.rangex * w.rect.rangex + w.rect.rangey * w.rect.rangey) * diagonalshare;
  w.BINS = w.kind.defaultbins;
  w.binsEdit->setText(QString::number(w.BINS));
  windowrun(state, w, [&] { w.compute(); });
}

void BM_corrlengthwindow(benchmark::State& state) { distancepatternrun<TcorrlengthForm>(state, 0.5); }
BENCHMARK(BM_corrlengthwindow)
    ->Args({0, 5000})
    ->Args({1, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_spantreewindow(benchmark::State& state) { distancepatternrun<TmstForm>(state, 0.125); }
BENCHMARK(BM_spantreewindow)
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

TarrayDD abundances(int rows, int columns) {
  std::mt19937 draw(11);
  TarrayDD a(rows + 1, columns + 1, 0.0);
  for (int t = 1; t <= rows; ++t)
    for (int c = 1; c <= columns; ++c)
      a[t][c] = draw() % 4 == 0 ? static_cast<double>(draw() % 50) : 0.0;
  return a;
}

// Every pair of 100 samples of 10^5 taxa, from bits and (range 1) row by row as the window did.
void BM_betadiversitypairs(benchmark::State& state) {
  const int rows = 100000, M = 100;
  const TarrayDD a = abundances(rows, M);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(pairbetadiversities(a, rows, M).data());
      continue;
    }
    double sum = 0;
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j < i; ++j)
        sum += betadiversity(a, rows, {i, j}).value[bCody];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_betadiversitypairs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One sample of 10^5 taxa, 1000 trials at the quorum 0.5.
void BM_quorumsample(benchmark::State& state) {
  const TarrayDD a = abundances(100000, 1);
  TarrayD counts(100001);
  for (int t = 1; t <= 100000; ++t)
    counts[t] = a[t][1];
  secondrandomseed(5);
  for (auto _ : state)
    benchmark::DoNotOptimize(shareholderquorum(counts, Tsqsoptions{}).sqs);
}
BENCHMARK(BM_quorumsample)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
