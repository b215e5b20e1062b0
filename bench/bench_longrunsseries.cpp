// The series and diversity windows that compute as background tasks, at the sizes users have: the
// time the UI thread spends starting a run (ui_ms), the whole run to its hand-over (wall time), and
// with Arg 1 Stop after a second and the time until the work has ended (stop_ms), as windowrun in
// guibench.h measures them. Beside them the
// routines whose code was the cost: beta diversity's pairs and the subsampling's trials at 10^5 x 100.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <algorithm>
#include <functional>
#include <random>

#include "analyses/curvefit/changepointUnit.h"
#include "analyses/timeseries/pointeventsUnit.h"
#include "analyses/timeseries/runsUnit.h"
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

void BM_pointeventswindow(benchmark::State& state) {
  TpointeventsForm w(nullptr);
  w.N = static_cast<std::int32_t>(state.range(1));
  w.vec = sortedtimes(w.N);
  windowrun(state, w, [&] { w.compute(); });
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
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_runswindow)
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// 10^5 rows x 100 columns: only Stop, the run itself is the sampler's method.
void BM_changepointwindow(benchmark::State& state) {
  TchangepointForm w(nullptr);
  const int R = 100000, C = 100;
  w.arr = std::make_unique<Tmyarray>();
  w.arr->numrows = R;
  w.arr->numcolumns = C;
  w.arr->arr = TarrayDD(R + 1, C + 1);
  for (int i = 1; i <= R; ++i)
    for (int c = 1; c <= C; ++c)
      w.arr->arr[i][c] = (i * 5 / R) * 3 + ((i * 37 + c * 11) % 17) / 8.0;
  w.R = R;
  w.C = C;
  windowrun(state, w, [&] { w.compute(); });
}
BENCHMARK(BM_changepointwindow)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
