// The nonlinear ordinations on seeded normal data of 10 columns: one UMAP gradient evaluation at
// 1,000 rows (its (1 - P) Z product split over two pool tasks), a whole UMAP computation from the
// squared distances at 500 rows with 100 steps, and ISOMAP at 1,000 rows with 10 neighbours from
// the distances to the sorted eigenvectors. Beside them: numpy's 1,000 x 1,000 product `A @ B`
// (OPENBLAS_NUM_THREADS=2) and vegan's isomap(dist(x), ndim = 2, k = 10) on the same sizes.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/ordination/umapUnit.h"
#include "guibench.h"
#include "numlib/distances.h"
#include "numlib/nonlinearembed.h"

using namespace lumo;

namespace {

TarrayDD normaldata(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  TarrayDD a(n + 1, m + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      a[i][j] = normal(gen);
  return a;
}

TarrayDD squareddistances(int n, unsigned seed) {
  const TarrayDD data = normaldata(n, 10, seed);
  TarrayDD d(n + 1, n + 1);
  std::int32_t err = 0;
  euclideandist(data, d, n, 10, err);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      d[i][j] *= d[i][j];
  return d;
}

void BM_umapgradient(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TarrayDD dist = squareddistances(n, 1);
  const TarrayDD P = umap::fuzzygraph(dist, n, 15);
  TarrayDD y(n + 1, 3), g(n + 1, 3);
  umap::SpectralEmbedding(dist, y, n, n / 10 + 1, false);
  for (auto _ : state)
    umap::CE_gradient(g, P, y, 1.2712, 1.0725, n, twotaskproduct);
}
BENCHMARK(BM_umapgradient)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_umapcompute(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TarrayDD dist = squareddistances(n, 2);
  Tumapsettings settings;
  settings.descent = true;
  settings.embedneighbours = n / 10 + 1;
  settings.iterations = 100;
  double a = 0, b = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(umaplayout(dist, n, settings, a, b));
}
BENCHMARK(BM_umapcompute)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_isomap(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TarrayDD data = normaldata(n, 10, 3);
  for (auto _ : state) {
    TarrayDD d(n + 1, n + 1), v;
    TarrayD values;
    std::int32_t err = 0;
    euclideandist(data, d, n, 10, err);
    isomapscaling(d, n, 10, values, v);
    benchmark::DoNotOptimize(values[1]);
  }
}
BENCHMARK(BM_isomap)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
