#include <benchmark/benchmark.h>

#include <cmath>

#include "numlib/lowess.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// n sorted points on a smooth curve with a small deterministic scatter.
void curve(int n, TarrayD& x, TarrayD& y) {
  x = TarrayD(n + 1);
  y = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = i * 0.01;
    y[i] = std::sin(x[i]) + 0.2 * std::sin(37.0 * i);
  }
}

// Side by side: R's lowess(x, y, f = 0.3, iter = 2, delta = 0) on the same 5,000 points. The second
// argument 0: lowess's local fits one at a time; 1: lowess2, the batched fits with the same numbers.
void BM_lowess(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y, ys(n + 1), rw(n + 1), res(n + 1);
  curve(n, x, y);
  for (auto _ : state) {
    if (state.range(1))
      lowess2(x, y, n, 0.3, ys, rw, res);
    else
      lowess(x, y, n, 0.3, 2, 0, ys, rw, res);
    benchmark::DoNotOptimize(ys.data());
  }
}
BENCHMARK(BM_lowess)->Args({5000, 0})->Args({5000, 1})->Unit(benchmark::kMillisecond);

void BM_loessbootstrap(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y, ys(n + 1), rw(n + 1), res(n + 1), lo, hi;
  curve(n, x, y);
  lowess2(x, y, n, 0.3, ys, rw, res);
  setrandomseed(-2);
  for (auto _ : state)
    loessbootstrap(x, y, n, 0.3, ys, res, lo, hi, {});
}
BENCHMARK(BM_loessbootstrap)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

// "Optimize smoothing" as the window runs it: 81 factors x 5 folds on all cores, then the fit at the
// chosen factor. CPU time is that of all threads. For reference, R's loess(y ~ x) fit of the same
// points (lowess_loess.R).
void BM_loesscrossvalidate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y, ys(n + 1), rw(n + 1), res(n + 1);
  curve(n, x, y);
  for (auto _ : state) {
    setrandomseed(-2);
    const double f = loesscrossvalidate(x, y, n);
    lowess2(x, y, n, f, ys, rw, res);
    benchmark::DoNotOptimize(ys.data());
  }
}
BENCHMARK(BM_loesscrossvalidate)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);

}  // namespace
