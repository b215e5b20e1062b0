// Ordinary kriging of scattered points onto a grid, the semivariogram the window bins on opening,
// and the distance classes of the spatial autocorrelation, on uniform random points.
// bench/gridding_krige.R times the same kriging, bench/gridding_semivariogram.R the same bins.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/spatial/griddingUnit.h"
#include "analyses/spatial/spatautocorrUnit.h"
#include "guibench.h"
#include "numlib/randomgenerators.h"
#include "numlib/semivariogram.h"

using namespace lumo;

namespace {

void randompoints(int n, TarrayD& x, TarrayD& y, TarrayD& z) {
  setrandomseed(-3);
  x = TarrayD(n + 1);
  y = TarrayD(n + 1);
  z = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = 1000 * uniformrandom();
    y[i] = 1000 * uniformrandom();
    z[i] = std::sin(x[i] / 200) + std::cos(y[i] / 300) + 0.1 * uniformrandom();
  }
}

// An exponential model (nugget 0.01, scale 0.5, range 300) on 500 points, 100 x 100 nodes.
void BM_kriging(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(1));
  Tgriddingrun run;
  randompoints(n, run.x, run.y, run.z);
  run.n = n;
  run.method = Tgriddingrun::kriging;
  run.model = 1;
  run.nugget = 0.01;
  run.scale = 0.5;
  run.range = 300;
  run.minx = run.miny = 0;
  run.maxx = run.maxy = 1000;
  run.rows = run.cols = side;
  for (auto _ : state) {
    benchmark::DoNotOptimize(griddingcompute(run, [](double, double) {}));
    benchmark::DoNotOptimize(run.g[1][1]);
  }
}
BENCHMARK(BM_kriging)->Args({500, 100})->Unit(benchmark::kMillisecond);

// The largest pair distance and 10 bins of every pair, made as they come: memory linear in the
// points (10^5 points are 5 x 10^9 pairs).
void BM_semivariogrambins(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayD x, y, z;
  randompoints(n, x, y, z);
  for (auto _ : state) {
    const double maxd = farthestpair(x, y, n);
    const Tpairbins b = semivariogrambins(x, y, z, n, 10, maxd, false);
    benchmark::DoNotOptimize(b.means[1]);
  }
}
BENCHMARK(BM_semivariogrambins)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_moranclasses(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), bins = static_cast<int>(state.range(1));
  TarrayD x, y, z;
  randompoints(n, x, y, z);
  double s = 0;
  for (int i = 1; i <= n; ++i)
    s += z[i];
  double s2 = 0, s4 = 0;
  for (int i = 1; i <= n; ++i) {
    z[i] -= s / n;
    s2 += z[i] * z[i];
    s4 += z[i] * z[i] * z[i] * z[i];
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(moranclasses(x, y, z, s2 / n, n * s4 / (s2 * s2), 1000 * std::sqrt(2.0), bins));
}
BENCHMARK(BM_moranclasses)->Args({3000, 100})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
