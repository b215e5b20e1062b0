// The stereoplot's arithmetic on a large sample: the Kamb density grid (70 x 70 cells, each summing
// the weights of every datum) under its cheapest and its dearest smoothing, and the mean direction
// with Bingham's test.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/spatial/sphericalcore.h"

using namespace lumo;

namespace {

// n lines spread over trends and plunges by two co-prime strides.
TarrayDD lines(int n) {
  TarrayDD data(n, 3);
  for (int k = 0; k < n; ++k) {
    const double tr = (k * 7919) % 3600 * 0.1, pl = (k * 104729) % 900 * 0.1;
    trendplungevector(tr, pl, data[k][0], data[k][1], data[k][2]);
  }
  return data;
}

void BM_gridkamb(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), smooth = static_cast<int>(state.range(1));
  const TarrayDD data = lines(n);
  TarrayDD grid;
  double zMin, zMax;
  for (auto _ : state) {
    GridKamb(data, n, 70, smooth, projequalarea, 3.0, grid, zMin, zMax);
    benchmark::DoNotOptimize(zMax);
  }
}
BENCHMARK(BM_gridkamb)
    ->Args({1000, smoothinversearea})
    ->Args({100000, smoothinversearea})
    ->Args({100000, smoothexponential})
    ->Unit(benchmark::kMillisecond);

void BM_meanandbingham(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayDD polar(n + 1, 4);
  for (int i = 1; i <= n; ++i) {
    polar[i][1] = ((i * 104729) % 900 * 0.1 + 90) * 3.141592653589793 / 180;
    polar[i][2] = (i * 7919) % 3600 * 0.1 * 3.141592653589793 / 180;
  }
  TarrayD p, t;
  int ifault = 0;
  for (auto _ : state) {
    sphstat(polar, n, false, p, t, ifault);
    benchmark::DoNotOptimize(binghamtest(t, n).p);
  }
}
BENCHMARK(BM_meanandbingham)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
