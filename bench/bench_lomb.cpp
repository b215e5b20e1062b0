// The Lomb periodogram at 8 n frequencies on 5,000 and 20,000 unevenly spaced points, and the Walsh
// transform of 4,096 values in sequency order.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "analyses/timeseries/lombUnit.h"
#include "analyses/timeseries/walshUnit.h"

using namespace lumo;

namespace {

// Times 1..n jittered by up to a quarter step, values a sine and a slower cosine with a ripple.
void unevenseries(int n, TarrayD& x, TarrayD& y) {
  x = TarrayD(n + 1);
  y = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = i + 0.25 * std::sin(1.7 * i);
    y[i] = std::sin(0.37 * x[i]) + 0.5 * std::cos(0.05 * x[i]) + 0.01 * (i % 7);
  }
}

void BM_period(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y;
  unevenseries(n, x, y);
  Tperiodogram result;
  for (auto _ : state) {
    TspectralForm::period(x, y, n, 8, 2, result, [](int) {});
    benchmark::DoNotOptimize(result.py.data());
  }
}
BENCHMARK(BM_period)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_walsh4096(benchmark::State& state) {
  const int a = 4096;
  TarrayI x(a + 1);
  for (int j = 1; j <= a; ++j)
    x[j] = (j * 7919) % 13 - 6;
  TarrayD y(a + 1);
  for (auto _ : state) {
    TwalshForm::WT(x, y, a);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_walsh4096)->Unit(benchmark::kMicrosecond);

}  // namespace
