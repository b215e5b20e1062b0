// The distance indices whose cost matters most: Raup-Crick's 1000 trials for every pair of rows,
// Gower, the usual choice for large mixed tables, and Euclidean, the most used.
// R for the Euclidean case: bench/pca_prcomp.R.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "numlib/distances.h"

using namespace lumo;

namespace {

// Abundances where a share of the cells is present (> 0) and the rest 0.
TarrayDD presencematrix(int n, int m, double share, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0, 1);
  TarrayDD a(n + 1, m + 1);
  for (int i = 1; i <= n; i++)
    for (int k = 1; k <= m; k++)
      a[i][k] = u(gen) < share ? 1 + 9 * u(gen) : 0;
  return a;
}

void BM_raupcrickdist(benchmark::State& state) {
  const TarrayDD data = presencematrix(100, 300, 0.3, 1);
  TarrayDD d;
  for (auto _ : state) {
    std::int32_t err = 0;
    raupcrickdist(data, d, 100, 300, err, true);
    benchmark::DoNotOptimize(d.data());
  }
}

void BM_gowerdist(benchmark::State& state) {
  const TarrayDD data = presencematrix(1000, 50, 0.8, 2);
  TarrayDD d;
  for (auto _ : state) {
    std::int32_t err = 0;
    gowerdist(data, d, 1000, 50, err, true);
    benchmark::DoNotOptimize(d.data());
  }
}

// Euclidean distances of 2,000 rows of 50 values, the case the ordinations and clusterings meet.
void BM_euclideandist(benchmark::State& state) {
  const TarrayDD data = presencematrix(2000, 50, 0.9, 3);
  TarrayDD d;
  for (auto _ : state) {
    std::int32_t err = 0;
    euclideandist(data, d, 2000, 50, err);
    benchmark::DoNotOptimize(d.data());
  }
}

}  // namespace

BENCHMARK(BM_euclideandist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raupcrickdist)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_gowerdist)->Unit(benchmark::kMillisecond);
