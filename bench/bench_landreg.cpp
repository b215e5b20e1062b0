#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/common/multivarregression.h"
#include "numlib/allometry.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace {

// Reproducible data: row i, column j from a fixed hash, so R can be given the same numbers.
double cell(int i, int j) { return std::sin(0.37 * i * j + 1.1 * j) + 0.01 * i * (j % 3); }

// The regression of 300 specimens on x with 200 coordinates, fits, cross-products, determinants
// and report, as the landmark regression window computes them.
void BM_landregression300x200(benchmark::State& state) {
  const int n = 300, p = 200;
  TarrayDD arr(n + 1, p + 2);
  TarrayI rows(n + 1);
  for (int i = 1; i <= n; ++i) {
    rows[i] = i;
    arr[i][1] = i;
    for (int j = 1; j <= p; ++j)
      arr[i][j + 1] = cell(i, j) + 0.002 * i * std::cos(j);
  }
  for (auto _ : state) {
    Tmultivarregression r;
    benchmark::DoNotOptimize(multivarregression(arr, rows, n, p, r));
  }
}

// The allometric coefficients of 1000 x 50 positive measurements with their 1999 replicates.
void BM_allometry1000x50(benchmark::State& state) {
  const int M = 1000, N = 50;
  TarrayDD logged(M + 1, N + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      logged[i][j] = std::log(2 + cell(i, j) + 0.001 * i * j);
  for (auto _ : state) {
    secondrandomseed(1);
    TarrayD c, lo, hi;
    double percent = 0;
    allometrycoefficients(logged, M, N, c, percent, true);
    benchmark::DoNotOptimize(allometrybootstrap(logged, M, N, 1999, lo, hi, true));
  }
}

// The common allometric component of 200 specimens of 1000 landmarks in two groups.
void BM_commonallometry200x2000(benchmark::State& state) {
  const int M = 200, N = 2000;
  TarrayDD coords(M + 1, N + 1);
  TarrayD sizes(M + 1);
  TarrayI groups(M + 1);
  for (int i = 1; i <= M; ++i) {
    sizes[i] = std::log(100 + i);
    groups[i] = 1 + i % 2;
    for (int j = 1; j <= N; ++j)
      coords[i][j] = cell(i, j) + 0.01 * sizes[i] * std::cos(j);
  }
  for (auto _ : state) {
    Tcommonallometry r;
    benchmark::DoNotOptimize(commonallometry(coords, 1, M, N, sizes, groups, 2, N - 3, {}, r));
  }
}

}  // namespace

BENCHMARK(BM_landregression300x200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_allometry1000x50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_commonallometry200x2000)->Unit(benchmark::kMillisecond)->Iterations(1);
