// The smoothers of one series of 10^5 and 10^6 values: non-local means (Points 3, Search 7), whose
// cost is one pass of running sums per offset whatever the patch, and the moving median of the
// widest window (Points 499). The Parks-McClellan design of the longest filter (255 taps, the
// default lowpass bands); bench/remez_scipy.py times scipy.signal.remez on the same bands.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analyses/timeseries/filterUnit.h"
#include "analyses/timeseries/smoothUnit.h"

using namespace lumo;

namespace {

TarrayD series(std::int32_t n) {
  TarrayD v(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    v[i] = std::sin(0.01 * i) + 0.3 * ((i * 7919) % 101) / 101.0;
  return v;
}

void BM_nonlocalmeans(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const TarrayD v = series(n);
  TsmoothForm::Toptions o;
  o.points = 3;
  o.search = 7;
  o.lambda = 0.1;
  for (auto _ : state) {
    const TarrayD out = TsmoothForm::smoothed(v, n, TsmoothForm::nonlocalmeans, o);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_nonlocalmeans)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_movingmedian499(benchmark::State& state) {
  const std::int32_t n = 100000;
  const TarrayD v = series(n);
  TsmoothForm::Toptions o;
  o.points = 499;
  for (auto _ : state) {
    const TarrayD out = TsmoothForm::smoothed(v, n, TsmoothForm::movingmedian, o);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_movingmedian499)->Unit(benchmark::kMillisecond);

void BM_remez255(benchmark::State& state) {
  const std::vector<double> bands = {0, 0.1, 0.12, 0.5}, des = {1, 0}, weight = {1, 5};
  for (auto _ : state) {
    std::vector<double> h;
    remez(h, 255, 2, bands, des, weight);
    benchmark::DoNotOptimize(h.data());
  }
}
BENCHMARK(BM_remez255)->Unit(benchmark::kMillisecond);

}  // namespace
