// Principal components of a large selection: the decomposition of a centred 10,000 x 100 block
// (the bulk of a run) and the minimal spanning tree of its rows, which the scatter plot shows on
// request without any 10,000 x 10,000 matrix. R for the same sizes: bench/pca_prcomp.R.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/ordination/pcaUnit.h"
#include "numlib/lapack.h"
#include "numlib/spanningtree.h"
#include "numlib/svd.h"

using namespace lumo;

namespace {

TarrayDD centredblock(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  TarrayDD a(n + 1, m + 1);
  for (int j = 1; j <= m; ++j) {
    double s = 0;
    for (int i = 1; i <= n; ++i)
      s += a[i][j] = normal(gen) + 0.01 * j * i / n;
    for (int i = 1; i <= n; ++i)
      a[i][j] -= s / n;
  }
  return a;
}

void BM_pcasvd(benchmark::State& state) {
  const TarrayDD data = centredblock(10000, 100, 1);
  for (auto _ : state) {
    TarrayDD a = data, v(101, 101);
    TarrayD w(101);
    std::int32_t err = 0;
    svdecompose(a, 10000, 100, w, v, err, false, false);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_pcasvd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's heavy steps at 10^5 x 100 (R: prcomp in bench/pca_prcomp.R): the correlations of
// the columns and the decomposition, the blocked SVD of the library or the written one.
void BM_pcalarge(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1));
  const bool library = state.range(2) != 0;
  const TarrayDD data = centredblock(n, p, 4);
  for (auto _ : state) {
    TarrayDD R;
    benchmark::DoNotOptimize(TpcaForm::correlationkmo(data, n, p, false, R));
    TarrayD w(p + 1);
    TarrayDD v(p + 1, p + 1);
    if (library) {
      lapacksingular(data, n, p, w, v);
    } else {
      TarrayDD a = data;
      std::int32_t err = 0;
      svdecompose(a, n, p, w, v, err, false, false);
    }
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_pcalarge)
    ->Args({100000, 100, 1})
    ->Args({100000, 100, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_pcaspanningtree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
  const TarrayDD a = centredblock(n, m, 2);
  std::vector<Tspanedge> edges;
  for (auto _ : state) {
    densespanningtree(
        n,
        [&](int i, int j) {
          double s = 0;
          for (int k = 1; k <= m; ++k)
            s += (a[i][k] - a[j][k]) * (a[i][k] - a[j][k]);
          return std::sqrt(double(m) * s / m);
        },
        edges);
    benchmark::DoNotOptimize(edges.data());
  }
}
BENCHMARK(BM_pcaspanningtree)
    ->Args({10000, 100})
    ->Args({40000, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
