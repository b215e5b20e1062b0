// Contouring a 1000 x 1000 grid at 20 levels, as the density and gridding maps do on their finest
// grids. The same grid and levels in R for comparison:
//   z <- outer(1:1000, 1:1000, function(i, j) sin(i / 37) * cos(j / 53) + 0.3 * sin((i + j) / 91))
//   lev <- seq(min(z), max(z), length.out = 22)[2:21]
//   system.time(contourLines(1:1000, 1:1000, z, levels = lev))
#include <benchmark/benchmark.h>

#include <cmath>

#include "graph/grcontour.h"

using namespace lumo;

namespace {

void BM_addcontours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TarrayDD grid(n + 1, n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      grid[i][j] = std::sin(i / 37.0) * std::cos(j / 53.0) + 0.3 * std::sin((i + j) / 91.0);
  const TarrayD hull;
  std::size_t lines = 0;
  for (auto _ : state) {
    grcontext grc;
    addcontours(&grc, grid, 0.5, 0.5, n + 0.5, n + 0.5, false, hull, hull, 20, missingvalue, 0, 0xFF0000FF);
    lines = grc.grobjects.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["polylines"] = static_cast<double>(lines);
}

}  // namespace

BENCHMARK(BM_addcontours)->Arg(1000)->Unit(benchmark::kMillisecond);
